// Reader for the reference's intermediate-value files: "name = value" lines
// grouped under "#### Keygen / Sign / Verify" headers; values are decimal
// lists "[a,b,...]", hex strings or single integers.
#pragma once
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace kvtest {

struct IvSection {
    std::map<std::string, std::string> raw;
    std::vector<std::string> repeated_qnt;  // the two "qnt" lines of the verify section

    bool has(const std::string &k) const { return raw.count(k) != 0; }
    const std::string &at(const std::string &k) const {
        auto it = raw.find(k);
        if (it == raw.end()) throw std::runtime_error("missing " + k);
        return it->second;
    }
    std::vector<long> list(const std::string &k) const {
        std::string v = at(k);
        if (v.size() < 2 || v.front() != '[' || v.back() != ']') throw std::runtime_error("not a list: " + k);
        std::vector<long> out;
        size_t p = 1;
        while (p < v.size() - 1) {
            size_t e = v.find(',', p);
            if (e == std::string::npos) e = v.size() - 1;
            out.push_back(std::stol(v.substr(p, e - p)));
            p = e + 1;
        }
        return out;
    }
};

inline std::map<std::string, IvSection> read_intermediate(const std::string &path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot open " + path);
    std::map<std::string, IvSection> out;
    std::string line, section;
    while (std::getline(in, line)) {
        if (line.rfind("#### ", 0) == 0) {
            section = line.substr(5, line.find(' ', 5) - 5);  // Keygen, Sign, Verify
            continue;
        }
        if (line.empty() || line[0] == '#') continue;
        const size_t eq = line.find(" = ");
        if (eq == std::string::npos) throw std::runtime_error("bad line: " + line);
        const std::string k = line.substr(0, eq), v = line.substr(eq + 3);
        IvSection &s = out[section];
        if (k == "qnt") s.repeated_qnt.push_back(v);
        else s.raw[k] = v;
    }
    return out;
}

}  // namespace kvtest
