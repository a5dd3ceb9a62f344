// Test-side model of EMSA-PSS (RFC 8017 section 9.1.1) with any salt length,
// written from the RFC over BearSSL's SHA-256 alone, with knobs to break each
// part of the encoding. Independent of the library's encoder.
#pragma once
#include <bearssl.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace kv::test {

inline std::vector<uint8_t> sha256(std::initializer_list<std::pair<const uint8_t *, size_t>> parts) {
    br_sha256_context c;
    br_sha256_init(&c);
    for (auto [p, n] : parts) br_sha224_update(&c, p, n);
    std::vector<uint8_t> d(32);
    br_sha256_out(&c, d.data());
    return d;
}

inline std::vector<uint8_t> mgf1(const uint8_t *seed, size_t seed_len, size_t len) {
    std::vector<uint8_t> out;
    for (uint32_t c = 0; out.size() < len; c++) {
        uint8_t cb[4] = {uint8_t(c >> 24), uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)};
        auto t = sha256({{seed, seed_len}, {cb, 4}});
        out.insert(out.end(), t.begin(), t.end());
    }
    out.resize(len);
    return out;
}

// What to break in an otherwise correct encoding.
struct Tweak {
    int ps_byte = -1;           // index in PS to set to 0x01 (-1: none)
    uint8_t separator = 0x01;   // the byte between PS and the salt
    uint8_t trailer = 0xbc;
    bool set_top_bits = false;  // set the bits above emBits after masking
    int flip_h_bit = -1;        // bit of H to flip after masking (-1: none)
};

// EM for digest mhash with salt[0..slen), emBits em_bits, emLen em_len.
inline std::vector<uint8_t> pss_encode_model(const uint8_t *mhash, const uint8_t *salt, size_t slen,
                                             size_t em_len, unsigned em_bits, const Tweak &t = {}) {
    const uint8_t zeros[8] = {};
    auto h = sha256({{zeros, 8}, {mhash, 32}, {salt, slen}});
    size_t db_len = em_len - 32 - 1, ps_len = em_len - slen - 32 - 2;
    std::vector<uint8_t> db(db_len, 0);
    if (t.ps_byte >= 0) db[size_t(t.ps_byte)] = 0x01;
    db[ps_len] = t.separator;
    if (slen > 0) std::memcpy(db.data() + ps_len + 1, salt, slen);
    auto mask = mgf1(h.data(), 32, db_len);
    for (size_t i = 0; i < db_len; i++) db[i] ^= mask[i];
    unsigned excess = unsigned(8 * em_len - em_bits);
    uint8_t top = uint8_t((0xff00u >> excess) & 0xff);
    db[0] &= uint8_t(~top);
    if (t.set_top_bits) db[0] |= top;
    std::vector<uint8_t> em(em_len);
    std::memcpy(em.data(), db.data(), db_len);
    std::memcpy(em.data() + db_len, h.data(), 32);
    if (t.flip_h_bit >= 0) em[db_len + size_t(t.flip_h_bit) / 8] ^= uint8_t(1u << (t.flip_h_bit % 8));
    em[em_len - 1] = t.trailer;
    return em;
}

}  // namespace kv::test
