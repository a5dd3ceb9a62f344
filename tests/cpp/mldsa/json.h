// A small JSON reader for the test vectors (RFC 8259 subset: no \u escapes
// outside ASCII are needed by our files, but they are decoded as UTF-8), and
// hex helpers. Test-only: uses the heap freely and throws on malformed input.
#pragma once
#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace kv::test {

// Reads JSON text into a tree of Json values that own their data, and converts between bytes and
// hex text. load_json reads a whole file and hands the text to JsonParser, which builds the tree
// by recursive descent; callers then walk it with operator[] and the typed accessors. The kind
// field says which of the other members holds the value, and an accessor used on the wrong kind
// throws instead of returning a default. A new Json is null until the parser sets its kind.
struct Json {
    enum Kind { Null, Bool, Number, String, Array, Object } kind = Null;
    bool b = false;
    double num = 0;
    std::string str;
    std::vector<Json> arr;
    std::map<std::string, Json> obj;

    bool has(const std::string &k) const { return kind == Object && obj.count(k) != 0; }
    // Throws both for a missing key and for a value that is not an object, so a lookup never adds
    // an entry. Use has() first for an optional field.
    const Json &operator[](const std::string &k) const {
        auto it = obj.find(k);
        if (kind != Object || it == obj.end()) throw std::runtime_error("missing key " + k);
        return it->second;
    }
    const std::string &s() const {
        if (kind != String) throw std::runtime_error("not a string");
        return str;
    }
    // Numbers are held as double, so integers are exact up to 2^53 in magnitude and a fraction is
    // cut towards zero: 2.9 gives 2.
    long i() const {
        if (kind != Number) throw std::runtime_error("not a number");
        return static_cast<long>(num);
    }
    // True when every key of this object is one of `allowed` (a file with a
    // field we do not know holds a case kind we do not handle).
    bool keys_within(std::initializer_list<const char *> allowed) const {
        for (const auto &kv : obj) {
            bool ok = false;
            for (const char *a : allowed) ok = ok || kv.first == a;
            if (!ok) return false;
        }
        // The loop finds nothing to reject in an array or a scalar, so the kind decides there. An
        // empty object passes: the check is for unknown keys, not for missing ones.
        return kind == Object;
    }
    bool boolean() const {
        if (kind != Bool) throw std::runtime_error("not a bool");
        return b;
    }
};

// Recursive descent over one string with a single cursor, p_. Each method starts at p_ and leaves
// it just past what it consumed; errors throw through fail(), which adds the cursor's offset.
class JsonParser {
public:
    explicit JsonParser(const std::string &text) : t_(text) {}
    Json parse() {
        Json v = value();
        ws();
        // value() stops at the end of the first complete value, so text such as "{} x" is rejected
        // only here.
        if (p_ != t_.size()) fail("trailing data");
        return v;
    }

private:
    // A reference, not a copy: the text has to outlive the parser. The Json returned by parse()
    // does not refer to it.
    const std::string &t_;
    size_t p_ = 0;

    [[noreturn]] void fail(const char *what) const {
        throw std::runtime_error(std::string("json: ") + what + " at " + std::to_string(p_));
    }
    void ws() {
        while (p_ < t_.size() && (t_[p_] == ' ' || t_[p_] == '\n' || t_[p_] == '\r' || t_[p_] == '\t')) p_++;
    }
    // Skips whitespace and returns the next character without consuming it; callers advance p_
    // themselves. The end of the text throws, so the result is always a real character.
    char peek() {
        ws();
        if (p_ >= t_.size()) fail("unexpected end");
        return t_[p_];
    }
    void expect(char c) {
        if (peek() != c) fail("unexpected character");
        p_++;
    }
    // Moves p_ only on a match, which lets value() try one word after another. compare() stops at
    // the end of the text, so a cut-off "tru" simply does not match.
    bool literal(const char *w) {
        size_t n = std::char_traits<char>::length(w);
        if (t_.compare(p_, n, w) == 0) {
            p_ += n;
            return true;
        }
        return false;
    }
    Json value() {
        Json v;
        char c = peek();
        if (c == '{') {
            v.kind = Json::Object;
            p_++;
            if (peek() == '}') {
                p_++;
                return v;
            }
            for (;;) {
                std::string k = string();
                expect(':');
                // emplace keeps an existing entry, so of two equal keys the first value stays. The
                // second is still parsed, which carries p_ past it.
                v.obj.emplace(std::move(k), value());
                if (peek() == ',') {
                    p_++;
                    continue;
                }
                expect('}');
                return v;
            }
        }
        if (c == '[') {
            v.kind = Json::Array;
            p_++;
            if (peek() == ']') {
                p_++;
                return v;
            }
            for (;;) {
                v.arr.push_back(value());
                if (peek() == ',') {
                    p_++;
                    continue;
                }
                expect(']');
                return v;
            }
        }
        if (c == '"') {
            v.kind = Json::String;
            v.str = string();
            return v;
        }
        if (literal("true")) {
            v.kind = Json::Bool;
            v.b = true;
            return v;
        }
        if (literal("false")) {
            v.kind = Json::Bool;
            return v;
        }
        if (literal("null")) return v;
        // Anything left has to be a number. Its characters are gathered first and then converted,
        // so 1.5e3 becomes 1500. If none is found, as at the ']' after a trailing comma, parsing
        // fails.
        size_t start = p_;
        while (p_ < t_.size() && std::string("+-0123456789.eE").find(t_[p_]) != std::string::npos) p_++;
        if (start == p_) fail("bad value");
        v.kind = Json::Number;
        v.num = std::stod(t_.substr(start, p_ - start));
        return v;
    }
    // expect() skips whitespace before the opening quote. After it the characters are read
    // directly from t_, since peek() would drop spaces that belong to the string.
    std::string string() {
        expect('"');
        std::string out;
        for (;;) {
            if (p_ >= t_.size()) fail("unterminated string");
            char c = t_[p_++];
            if (c == '"') return out;
            if (c != '\\') {
                out += c;
                continue;
            }
            // After a backslash at the very end this reads the null character at t_[size()], which
            // falls to the bad escape case.
            char e = t_[p_++];
            switch (e) {
                case '"': out += '"'; break;
                case '\\': out += '\\'; break;
                case '/': out += '/'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'u': {
                    unsigned cp = static_cast<unsigned>(std::stoul(t_.substr(p_, 4), nullptr, 16));
                    p_ += 4;
                    if (cp < 0x80) {
                        out += static_cast<char>(cp);
                    } else if (cp < 0x800) {
                        out += static_cast<char>(0xC0 | (cp >> 6));
                        out += static_cast<char>(0x80 | (cp & 0x3F));
                    } else {
                        out += static_cast<char>(0xE0 | (cp >> 12));
                        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
                        out += static_cast<char>(0x80 | (cp & 0x3F));
                    }
                    break;
                }
                default: fail("bad escape");
            }
        }
    }
};

inline Json load_json(const std::string &path) {
    std::ifstream f(path, std::ios::binary);
    if (!f) throw std::runtime_error("cannot open " + path);
    std::stringstream ss;
    ss << f.rdbuf();
    std::string text = ss.str();
    return JsonParser(text).parse();
}

using Bytes = std::vector<uint8_t>;

// Takes digits of either case, two per byte, high digit first: "3f" gives 3 * 16 + 15 = 63. An
// empty string gives an empty vector.
inline Bytes unhex(const std::string &s) {
    if (s.size() % 2) throw std::invalid_argument("odd hex length");
    auto nib = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        throw std::invalid_argument("bad hex digit");
    };
    Bytes out(s.size() / 2);
    for (size_t i = 0; i < out.size(); i++) out[i] = static_cast<uint8_t>(nib(s[2 * i]) * 16 + nib(s[2 * i + 1]));
    return out;
}

// Writes lower case only, so text compared with the result has to be lower case too.
inline std::string hex(const uint8_t *p, size_t n) {
    static const char *d = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; i++) {
        s += d[p[i] >> 4];
        s += d[p[i] & 15];
    }
    return s;
}
inline std::string hex(const Bytes &b) { return hex(b.data(), b.size()); }

}  // namespace kv::test
