// A minimal JSON reader for the test vectors (objects, arrays, strings without
// unicode escapes, numbers, booleans, null). Test-only; uses the heap.
#pragma once
#include <cstdint>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace kvtest {

// Parses a whole JSON text into a tree of values by recursive descent and gives read access to it,
// with helpers alongside that turn hex text into bytes and back. load reads a file and hands its
// text to parse, which calls parse_value once for the root; parse_value then calls itself for
// nested values. The parsing helpers share one position, passed by reference, and each leaves it
// just past what it consumed. Errors they detect are thrown, so a caller gets a complete tree or
// an exception.
struct Json {
    enum Kind { Null, Bool, Number, String, Array, Object } kind = Null;
    bool b = false;
    double num = 0;
    std::string str;
    std::vector<Json> arr;
    std::map<std::string, Json> obj;

    const Json &operator[](const std::string &k) const {
        auto it = obj.find(k);
        if (kind != Object || it == obj.end()) throw std::runtime_error("missing key " + k);
        return it->second;
    }
    const Json &operator[](size_t i) const { return arr.at(i); }
    bool has(const std::string &k) const { return kind == Object && obj.count(k) != 0; }
    // Scalars keep obj empty and so report 0; for a string this is not its length.
    size_t size() const { return kind == Array ? arr.size() : obj.size(); }
    // The cast drops any fraction toward zero, and since num is a double, integers are exact only
    // up to 2^53.
    long as_int() const { return static_cast<long>(num); }

    static Json parse(const std::string &text) {
        size_t pos = 0;
        Json j = parse_value(text, pos);
        // Whitespace after the root value, such as a final newline, must go first or the check
        // below would reject it.
        skip_ws(text, pos);
        if (pos != text.size()) throw std::runtime_error("trailing data in JSON");
        return j;
    }
    static Json load(const std::string &path) {
        std::ifstream in(path, std::ios::binary);
        if (!in) throw std::runtime_error("cannot open " + path);
        std::stringstream ss;
        ss << in.rdbuf();
        return parse(ss.str());
    }

private:
    static void skip_ws(const std::string &t, size_t &p) {
        while (p < t.size() && (t[p] == ' ' || t[p] == '\n' || t[p] == '\r' || t[p] == '\t')) p++;
    }
    static void expect(const std::string &t, size_t &p, char c) {
        skip_ws(t, p);
        if (p >= t.size() || t[p] != c) throw std::runtime_error(std::string("JSON: expected ") + c);
        p++;
    }
    static std::string parse_string(const std::string &t, size_t &p) {
        expect(t, p, '"');
        std::string s;
        // Also stops at the end of the text; the closing expect then throws for an unterminated
        // string.
        while (p < t.size() && t[p] != '"') {
            if (t[p] == '\\') {
                p++;
                // at() throws if the text ends right after the backslash.
                const char e = t.at(p);
                if (e == 'n') s += '\n';
                else if (e == 't') s += '\t';
                else if (e == 'u') throw std::runtime_error("JSON: unicode escapes unsupported");
                else s += e;
                p++;
            } else {
                s += t[p++];
            }
        }
        expect(t, p, '"');
        return s;
    }
    static Json parse_value(const std::string &t, size_t &p) {
        skip_ws(t, p);
        Json j;
        if (p >= t.size()) throw std::runtime_error("JSON: unexpected end");
        const char c = t[p];
        if (c == '{') {
            j.kind = Object;
            p++;
            skip_ws(t, p);
            if (t.at(p) == '}') { p++; return j; }
            for (;;) {
                std::string k = parse_string(t, p);
                expect(t, p, ':');
                // A repeated key overwrites the earlier value, so the last one wins.
                j.obj[k] = parse_value(t, p);
                skip_ws(t, p);
                if (t.at(p) == ',') { p++; continue; }
                expect(t, p, '}');
                return j;
            }
        }
        if (c == '[') {
            j.kind = Array;
            p++;
            skip_ws(t, p);
            if (t.at(p) == ']') { p++; return j; }
            for (;;) {
                j.arr.push_back(parse_value(t, p));
                skip_ws(t, p);
                // After a comma another value is required: in "[1,]" the next parse_value meets
                // ']' and throws.
                if (t.at(p) == ',') { p++; continue; }
                expect(t, p, ']');
                return j;
            }
        }
        if (c == '"') {
            j.kind = String;
            j.str = parse_string(t, p);
            return j;
        }
        // compare clamps to the text that is left, so a truncated "tru" just fails to match and
        // ends in the "bad value" error below.
        if (t.compare(p, 4, "true") == 0) { j.kind = Bool; j.b = true; p += 4; return j; }
        if (t.compare(p, 5, "false") == 0) { j.kind = Bool; p += 5; return j; }
        // kind is already Null by default.
        if (t.compare(p, 4, "null") == 0) { p += 4; return j; }
        // Takes the longest run of characters a number can contain and leaves its grammar to stod:
        // "-12.5e3," yields seven characters, stops at the comma and gives -12500.
        size_t end = p;
        while (end < t.size() && std::string("+-0123456789.eE").find(t[end]) != std::string::npos) end++;
        if (end == p) throw std::runtime_error("JSON: bad value");
        j.kind = Number;
        j.num = std::stod(t.substr(p, end - p));
        p = end;
        return j;
    }
};

inline std::vector<uint8_t> unhex(const std::string &h) {
    if (h.size() % 2) throw std::runtime_error("odd hex length");
    std::vector<uint8_t> out(h.size() / 2);
    auto nib = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        throw std::runtime_error("bad hex digit");
    };
    // The first digit of each pair is the high nibble: "1f" gives 1 * 16 + 15 = 31.
    for (size_t i = 0; i < out.size(); i++) out[i] = static_cast<uint8_t>(nib(h[2 * i]) * 16 + nib(h[2 * i + 1]));
    return out;
}

inline std::string hex(const uint8_t *p, size_t n) {
    static const char d[] = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; i++) { s += d[p[i] >> 4]; s += d[p[i] & 15]; }
    return s;
}

}  // namespace kvtest
