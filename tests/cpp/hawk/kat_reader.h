// Reader for NIST KAT response files (count, seed, mlen, msg, pk, sk, smlen, sm).
#pragma once
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/cpp/common/hex.h"

namespace kvtest {

// Loads a response file into one record per test case, in file order. read_kat goes line by line:
// a count line opens a new record, and the fields after it fill that record until the next count.
// The stated lengths are stored as read, without comparing them to the decoded bytes.
struct KatEntry {
    long count = -1;
    std::vector<uint8_t> seed, msg, pk, sk, sm;
    size_t mlen = 0, smlen = 0;
};

inline std::vector<KatEntry> read_kat(const std::string &path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot open " + path);
    std::vector<KatEntry> out;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        // The separator includes both spaces, so an empty value still needs the space after '='.
        const size_t eq = line.find(" = ");
        if (eq == std::string::npos) throw std::runtime_error("bad KAT line: " + line);
        const std::string k = line.substr(0, eq), v = line.substr(eq + 3);
        if (k == "count") {
            out.emplace_back();
            out.back().count = std::stol(v);
            continue;
        }
        if (out.empty()) throw std::runtime_error("KAT field before count");
        // Looked up afresh for each line, because emplace_back may move the records and invalidate
        // older references.
        KatEntry &e = out.back();
        if (k == "seed") e.seed = kv::test::unhex(v);
        else if (k == "mlen") e.mlen = std::stoul(v);
        else if (k == "msg") e.msg = kv::test::unhex(v);
        else if (k == "pk") e.pk = kv::test::unhex(v);
        else if (k == "sk") e.sk = kv::test::unhex(v);
        else if (k == "smlen") e.smlen = std::stoul(v);
        else if (k == "sm") e.sm = kv::test::unhex(v);
        else throw std::runtime_error("unknown KAT field " + k);
    }
    return out;
}

}  // namespace kvtest
