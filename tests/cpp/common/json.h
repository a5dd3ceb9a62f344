// A small JSON reader for the test vectors (RFC 8259: objects, arrays,
// strings with every escape, numbers, true, false, null). Malformed input, a
// repeated key and every access of the wrong kind throw, so a vector file that
// is not what a test expects fails the test instead of being skipped.
// Test-only; uses the heap.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "tests/cpp/common/hex.h"

namespace kv::test {

struct Json {
    enum Kind { Null, Bool, Number, String, Array, Object };
    Kind kind = Null;
    bool b = false;                   // Bool
    double num = 0;                   // Number
    std::string str;                  // String: the decoded text; Number: the literal
    std::vector<Json> arr;            // Array
    std::map<std::string, Json> obj;  // Object

    // The value of the whole text / of the file at path (throws when it does
    // not parse or cannot be read).
    static Json parse(const std::string &text);
    static Json load(const std::string &path);

    // True when this is an object with member key.
    bool has(const std::string &key) const;
    // Member key of an object, element i of an array.
    const Json &operator[](const std::string &key) const;
    const Json &operator[](size_t i) const;
    // Elements of an array, or members of an object.
    size_t size() const;
    // The elements of an array.
    const std::vector<Json> &list() const;
    // A string; an integer that fits in 64 bits; a boolean; a hex string as bytes.
    const std::string &s() const;
    int64_t i64() const;
    bool boolean() const;
    Bytes bytes() const;
    // True when this is an object and each of its keys is one of allowed (a
    // record with a field a test does not know holds a case it does not handle).
    bool keys_within(std::initializer_list<const char *> allowed) const;
};

}  // namespace kv::test
