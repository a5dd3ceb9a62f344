// The AES-256 CTR_DRBG of the NIST PQC KAT generator (rng.c of the NIST
// signature API: no derivation function, no personalisation), over
// BearSSL's AES. Test-only: reproduces the random draws behind the KAT files.
#pragma once
#include <bearssl.h>

#include <cstdint>
#include <cstring>

namespace kvtest {

class NistDrbg {
public:
    explicit NistDrbg(const uint8_t seed[48]) {
        std::memset(key_, 0, sizeof key_);
        std::memset(v_, 0, sizeof v_);
        update(seed);
    }
    void randombytes(uint8_t *out, size_t len) {
        uint8_t block[16];
        while (len > 0) {
            increment_v();
            aes_ecb(v_, block);
            const size_t k = len < 16 ? len : 16;
            std::memcpy(out, block, k);
            out += k;
            len -= k;
        }
        update(nullptr);
    }

private:
    uint8_t key_[32];
    uint8_t v_[16];

    void increment_v() {
        for (int j = 15; j >= 0; j--) {
            if (v_[j] == 0xff) {
                v_[j] = 0;
            } else {
                v_[j]++;
                break;
            }
        }
    }
    void aes_ecb(const uint8_t in[16], uint8_t out[16]) const {
        br_aes_big_cbcenc_keys k;
        br_aes_big_cbcenc_init(&k, key_, 32);
        uint8_t iv[16] = {0};
        std::memcpy(out, in, 16);
        br_aes_big_cbcenc_run(&k, iv, out, 16);
    }
    void update(const uint8_t *provided) {
        uint8_t temp[48];
        for (int i = 0; i < 3; i++) {
            increment_v();
            aes_ecb(v_, temp + 16 * i);
        }
        if (provided)
            for (int i = 0; i < 48; i++) temp[i] ^= provided[i];
        std::memcpy(key_, temp, 32);
        std::memcpy(v_, temp + 32, 16);
    }
};

}  // namespace kvtest
