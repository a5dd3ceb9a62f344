// A small JSON reader for the test vectors (see json.h; grammar of RFC 8259).
#include "tests/cpp/common/json.h"

#include <charconv>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string_view>

namespace kv::test {

namespace {

const char *kind_name(Json::Kind k) {
    // Indexed by Kind, so the order here must follow the enum in json.h.
    static const char *names[] = {"null", "boolean", "number", "string", "array", "object"};
    return names[k];
}

[[noreturn]] void wrong_kind(const Json &j, Json::Kind want) {
    throw std::runtime_error(std::string("json: ") + kind_name(want) + " expected, " + kind_name(j.kind) +
                             " found");
}

// Recursive descent with one cursor, p_: value() calls itself for nested arrays and objects, and a
// routine that succeeds leaves p_ just past what it consumed. The text is held by reference and
// must outlive the parser.
class Parser {
public:
    explicit Parser(const std::string &text) : t_(text) {}

    Json document() {
        Json v = value();
        // value() stops right after its last character. Whitespace may follow, but in "1 1" the
        // second 1 is an error.
        ws();
        if (p_ != t_.size()) fail("trailing data");
        return v;
    }

private:
    const std::string &t_;
    size_t p_ = 0;

    [[noreturn]] void fail(const std::string &what) const {
        throw std::runtime_error("json: " + what + " at offset " + std::to_string(p_));
    }
    void ws() {
        while (p_ < t_.size() && (t_[p_] == ' ' || t_[p_] == '\n' || t_[p_] == '\r' || t_[p_] == '\t')) p_++;
    }
    // Skips whitespace, so it serves between tokens only; number() and the body of string() read
    // t_ directly, because a space there is significant.
    char peek() {
        ws();
        if (p_ >= t_.size()) fail("unexpected end");
        return t_[p_];
    }
    void expect(char c) {
        if (peek() != c) fail(std::string("'") + c + "' expected");
        p_++;
    }
    // Moves p_ only on a full match, so value() can try one word after another. compare() clips at
    // the end of the text, which makes a cut-off "tru" a plain mismatch.
    bool literal(std::string_view w) {
        if (t_.compare(p_, w.size(), w) != 0) return false;
        p_ += w.size();
        return true;
    }
    bool digit_at(size_t i) const { return i < t_.size() && t_[i] >= '0' && t_[i] <= '9'; }

    Json value() {
        Json v;
        const char c = peek();
        if (c == '{') {
            v.kind = Json::Object;
            p_++;
            if (peek() == '}') {
                p_++;
                return v;
            }
            for (;;) {
                // Also reached after a comma, so {"a":1,} fails here on the closing brace.
                if (peek() != '"') fail("member name expected");
                std::string k = string();
                expect(':');
                // emplace() refuses a key that is already present, and its result is the only sign
                // of that. k is passed as an lvalue and is still intact for the message.
                if (!v.obj.emplace(k, value()).second) fail("repeated key \"" + k + "\"");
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
                // A comma must be followed by a value: in [1,] the bracket falls through value()
                // to number(), which reports "bad value".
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
        // A new Json already has kind Null, so nothing needs to be set.
        if (literal("null")) return v;
        return number();
    }

    // -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
    Json number() {
        const size_t start = p_;
        if (p_ < t_.size() && t_[p_] == '-') p_++;
        if (!digit_at(p_)) fail("bad value");
        // A leading zero stands alone: in 012 the number ends after the 0, and the caller then
        // rejects the 1 as trailing data or a missing separator.
        if (t_[p_] == '0') p_++;
        else
            while (digit_at(p_)) p_++;
        if (p_ < t_.size() && t_[p_] == '.') {
            p_++;
            if (!digit_at(p_)) fail("bad number");
            while (digit_at(p_)) p_++;
        }
        if (p_ < t_.size() && (t_[p_] == 'e' || t_[p_] == 'E')) {
            p_++;
            if (p_ < t_.size() && (t_[p_] == '+' || t_[p_] == '-')) p_++;
            if (!digit_at(p_)) fail("bad number");
            while (digit_at(p_)) p_++;
        }
        Json v;
        v.kind = Json::Number;
        // The literal is kept beside the double because a double cannot hold every 64-bit integer;
        // i64() reads these characters instead of num.
        v.str = t_.substr(start, p_ - start);
        v.num = std::stod(v.str);
        return v;
    }

    unsigned hex4() {
        if (p_ + 4 > t_.size()) fail("short \\u escape");
        unsigned cp = 0;
        for (int k = 0; k < 4; k++) {
            const char c = t_[p_++];
            // Needs no initial value: the last branch below calls fail(), which does not return.
            unsigned d;
            if (c >= '0' && c <= '9') d = static_cast<unsigned>(c - '0');
            else if (c >= 'a' && c <= 'f') d = static_cast<unsigned>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F') d = static_cast<unsigned>(c - 'A' + 10);
            else fail("bad \\u escape");
            cp = cp * 16 + d;
        }
        return cp;
    }

    // Cuts the code point into six-bit groups behind a lead byte: U+20AC takes the three-byte
    // branch and gives E2 82 AC. string() has already joined or rejected surrogates, so cp is at
    // most 0x10FFFF.
    static void put_utf8(std::string &out, unsigned cp) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }

    std::string string() {
        expect('"');
        std::string out;
        for (;;) {
            if (p_ >= t_.size()) fail("unterminated string");
            const char c = t_[p_++];
            if (c == '"') return out;
            // The cast matters where char is signed: bytes from 0x80 up, as in raw UTF-8 text,
            // would be negative and count as control characters.
            if (static_cast<unsigned char>(c) < 0x20) fail("control character in string");
            if (c != '\\') {
                out += c;
                continue;
            }
            if (p_ >= t_.size()) fail("unterminated string");
            switch (t_[p_++]) {
                case '"': out += '"'; break;
                case '\\': out += '\\'; break;
                case '/': out += '/'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'u': {
                    unsigned cp = hex4();
                    if (cp >= 0xD800 && cp < 0xDC00) {  // high surrogate: a low one must follow
                        if (!literal("\\u")) fail("lone surrogate");
                        const unsigned lo = hex4();
                        if (lo < 0xDC00 || lo >= 0xE000) fail("lone surrogate");
                        // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) +
                        // 0x200 = 0x1F600.
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
                    } else if (cp >= 0xDC00 && cp < 0xE000) {
                        fail("lone surrogate");
                    }
                    put_utf8(out, cp);
                    break;
                }
                default: fail("bad escape");
            }
        }
    }
};

}  // namespace

Json Json::parse(const std::string &text) { return Parser(text).document(); }

Json Json::load(const std::string &path) {
    // Binary mode keeps line ends untranslated, so the offsets in error messages match the bytes
    // of the file.
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open " + path);
    std::stringstream ss;
    ss << in.rdbuf();
    try {
        return parse(ss.str());
    } catch (const std::runtime_error &e) {
        // Puts the path in front, since the parser's message knows only an offset.
        throw std::runtime_error(path + ": " + e.what());
    }
}

// Any other kind answers false instead of throwing, unlike the accessors below.
bool Json::has(const std::string &key) const { return kind == Object && obj.count(key) != 0; }

const Json &Json::operator[](const std::string &key) const {
    if (kind != Object) wrong_kind(*this, Object);
    // find() rather than the map's own operator[], which would insert a missing key and cannot be
    // used on a const map.
    auto it = obj.find(key);
    if (it == obj.end()) throw std::runtime_error("json: missing key \"" + key + "\"");
    return it->second;
}

const Json &Json::operator[](size_t i) const {
    if (kind != Array) wrong_kind(*this, Array);
    if (i >= arr.size())
        throw std::runtime_error("json: index " + std::to_string(i) + " past " + std::to_string(arr.size()));
    return arr[i];
}

size_t Json::size() const {
    if (kind == Array) return arr.size();
    if (kind == Object) return obj.size();
    // Does not return, so no value is needed here. The message asks for an array although an
    // object would also do.
    wrong_kind(*this, Array);
}

const std::vector<Json> &Json::list() const {
    if (kind != Array) wrong_kind(*this, Array);
    return arr;
}

const std::string &Json::s() const {
    if (kind != String) wrong_kind(*this, String);
    return str;
}

int64_t Json::i64() const {
    if (kind != Number) wrong_kind(*this, Number);
    int64_t v = 0;
    const char *end = str.data() + str.size();
    const auto r = std::from_chars(str.data(), end, v);
    // The whole literal must be consumed: 2.0 and 1e3 stop early at '.' and 'e' and throw,
    // although their values are whole. 9223372036854775808, one past the maximum, fails through
    // ec.
    if (r.ec != std::errc() || r.ptr != end) throw std::runtime_error("json: not a 64-bit integer: " + str);
    return v;
}

bool Json::boolean() const {
    if (kind != Bool) wrong_kind(*this, Bool);
    return b;
}

Bytes Json::bytes() const { return unhex(s()); }

bool Json::keys_within(std::initializer_list<const char *> allowed) const {
    if (kind != Object) return false;
    for (const auto &member : obj) {
        bool ok = false;
        // member.first is a std::string, so this compares text and not pointers. An empty object
        // has nothing to reject and passes.
        for (const char *a : allowed) ok = ok || member.first == a;
        if (!ok) return false;
    }
    return true;
}

}  // namespace kv::test
