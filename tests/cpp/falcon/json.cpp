// A small JSON reader for the test vectors.
#include "tests/cpp/falcon/json.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace kv::test {

namespace {

// Recursive-descent parser over a borrowed string: the text must outlive the parser, and i is the
// one cursor that every method advances. Errors leave as exceptions, so no partial result is
// returned.
struct Parser {
    const std::string &s;
    size_t i = 0;

    void ws() {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\n' || s[i] == '\r' || s[i] == '\t')) i++;
    }
    [[noreturn]] void fail(const char *what) {
        throw std::runtime_error(std::string("json: ") + what + " at " + std::to_string(i));
    }
    // Skips whitespace before it compares, so callers need no ws() of their own ahead of a
    // required character.
    void expect(char c) {
        ws();
        if (i >= s.size() || s[i] != c) fail("unexpected character");
        i++;
    }
    std::string string() {
        expect('"');
        std::string out;
        while (i < s.size() && s[i] != '"') {
            char c = s[i++];
            if (c == '\\') {
                if (i >= s.size()) fail("bad escape");
                char e = s[i++];
                switch (e) {
                    case 'n': out += '\n'; break;
                    case 't': out += '\t'; break;
                    case 'r': out += '\r'; break;
                    case 'b': out += '\b'; break;
                    case 'f': out += '\f'; break;
                    // The code unit becomes one to three UTF-8 bytes: 0x41 stays one byte, 0xE9
                    // gives C3 A9, and 0x20AC gives E2 82 AC.
                    case 'u': {
                        unsigned v = static_cast<unsigned>(std::stoul(s.substr(i, 4), nullptr, 16));
                        i += 4;
                        if (v < 0x80) {
                            out += static_cast<char>(v);
                        } else if (v < 0x800) {
                            out += static_cast<char>(0xC0 | (v >> 6));
                            out += static_cast<char>(0x80 | (v & 0x3F));
                        } else {
                            out += static_cast<char>(0xE0 | (v >> 12));
                            out += static_cast<char>(0x80 | ((v >> 6) & 0x3F));
                            out += static_cast<char>(0x80 | (v & 0x3F));
                        }
                        break;
                    }
                    // Covers the escapes that stand for themselves: quote, backslash and slash.
                    default: out += e;
                }
            } else {
                out += c;
            }
        }
        // The loop stops at a closing quote or at the end of the text; this call consumes the
        // first and throws on the second.
        expect('"');
        return out;
    }
    // Parses one value at the cursor, calling itself for members and elements, and leaves the
    // cursor just past it. Whitespace after the value is left to the caller.
    Json value() {
        ws();
        if (i >= s.size()) fail("end of input");
        Json j;
        char c = s[i];
        if (c == '{') {
            j.kind = Json::Kind::Object;
            i++;
            ws();
            // Reading s[i] when i equals s.size() yields a null character, so text that ends here
            // matches no bracket or comma and fails in a later check.
            if (s[i] == '}') {
                i++;
                return j;
            }
            for (;;) {
                std::string k = string();
                expect(':');
                // A repeated key overwrites the earlier value, so the last one wins.
                j.obj[k] = value();
                ws();
                if (s[i] == ',') {
                    i++;
                    // After a comma another key is required, so a trailing comma before the brace
                    // throws.
                    continue;
                }
                expect('}');
                return j;
            }
        }
        if (c == '[') {
            j.kind = Json::Kind::Array;
            i++;
            ws();
            if (s[i] == ']') {
                i++;
                return j;
            }
            for (;;) {
                j.arr.push_back(value());
                ws();
                if (s[i] == ',') {
                    i++;
                    continue;
                }
                expect(']');
                return j;
            }
        }
        if (c == '"') {
            j.kind = Json::Kind::String;
            j.str = string();
            return j;
        }
        // compare() clamps the length at the end of the text, so a cut-off word such as "tru" is
        // simply unequal.
        if (s.compare(i, 4, "true") == 0) {
            j.kind = Json::Kind::Bool;
            j.b = true;
            i += 4;
            return j;
        }
        if (s.compare(i, 5, "false") == 0) {
            j.kind = Json::Kind::Bool;
            i += 5;
            return j;
        }
        // Kind is left alone because a new Json already starts as Null.
        if (s.compare(i, 4, "null") == 0) {
            i += 4;
            return j;
        }
        char *end = nullptr;
        j.kind = Json::Kind::Number;
        j.num = std::strtod(s.c_str() + i, &end);
        // strtod leaves end at its start when it converts nothing, which is how stray characters
        // are caught.
        if (end == s.c_str() + i) fail("bad value");
        i = static_cast<size_t>(end - s.c_str());
        return j;
    }
};

}  // namespace

// Looks up with find() because the object is const; a value that is not an object has an empty map
// and so throws as well.
const Json &Json::operator[](const std::string &key) const {
    auto it = obj.find(key);
    if (it == obj.end()) throw std::runtime_error("json: missing key " + key);
    return it->second;
}

// Two digits make one byte, so "0aff" gives 10 and 255; an empty string gives an empty vector.
std::vector<uint8_t> Json::hex() const {
    if (kind != Kind::String || str.size() % 2) throw std::runtime_error("json: not a hex string");
    std::vector<uint8_t> out(str.size() / 2);
    for (size_t k = 0; k < out.size(); k++) out[k] = static_cast<uint8_t>(std::stoul(str.substr(2 * k, 2), nullptr, 16));
    return out;
}

Json json_parse(const std::string &text) {
    Parser p{text};
    Json j = p.value();
    p.ws();
    // Without this check, text such as "1 2" would be accepted as 1.
    if (p.i != text.size()) p.fail("trailing data");
    return j;
}

Json json_load(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open " + path);
    std::stringstream ss;
    ss << in.rdbuf();
    return json_parse(ss.str());
}

}  // namespace kv::test
