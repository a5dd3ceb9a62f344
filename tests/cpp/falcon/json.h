// A small JSON reader for the test vectors (objects, arrays, strings without
// unicode escapes, integers, booleans, null). Tests only: uses the heap.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kv::test {

struct Json {
    enum class Kind { Null, Bool, Number, String, Array, Object } kind = Kind::Null;
    bool b = false;
    double num = 0;
    std::string str;
    std::vector<Json> arr;
    std::map<std::string, Json> obj;

    const Json &operator[](const std::string &key) const;  // throws when absent
    const Json &operator[](size_t i) const { return arr.at(i); }
    bool has(const std::string &key) const { return obj.count(key) != 0; }
    size_t size() const { return kind == Kind::Array ? arr.size() : obj.size(); }
    int64_t i64() const { return static_cast<int64_t>(num); }
    std::vector<uint8_t> hex() const;  // a hex string as bytes
};

Json json_parse(const std::string &text);
Json json_load(const std::string &path);

}  // namespace kv::test
