// SHA-3 and SHAKE (FIPS 202): the Keccak-f[1600] permutation and an
// incremental sponge (init, absorb any number of pieces, finalize, squeeze any
// number of pieces). Constant time: nothing depends on the data's values.
#pragma once
#include <cstddef>
#include <cstdint>

namespace kv::keccak {

inline constexpr uint32_t SHAKE128_RATE = 168;
inline constexpr uint32_t SHAKE256_RATE = 136;
inline constexpr uint32_t SHA3_256_RATE = 136;
inline constexpr uint32_t SHA3_512_RATE = 72;

// Keccak-f[1600] on 25 lanes (lane x + 5y at index x + 5y, FIPS 202 section 3.1).
// Chooses the BMI1/BMI2 twin of the same code at run time where available
// (native/x86_64/kernels.h).
void f1600(uint64_t st[25]);

// Absorbs the whole blocks at the start of in (rate bytes each) into st, a
// sponge state at a block boundary: each block XORed into the first rate / 8
// lanes, then permuted. Returns the number of bytes taken, a multiple of the
// rate; rates other than 168, 136 and 72 take nothing. Chooses the BMI1/BMI2
// twin at run time where available (native/x86_64/kernels.h).
[[nodiscard]] size_t absorb_blocks(uint64_t st[25], const uint8_t *in, size_t len, uint32_t rate);

// A sponge: the state, the byte position inside the current block (absorbing,
// then squeezing) and the rate in bytes.
struct Ctx {
    uint64_t st[25];
    uint32_t pos;
    uint32_t rate;
};

void init(Ctx &c, uint32_t rate);
void absorb(Ctx &c, const uint8_t *in, size_t len);
// Pads with the domain bits ds (0x1F for SHAKE, 0x06 for SHA-3) and switches
// the sponge to squeezing.
void finalize(Ctx &c, uint8_t ds);
// Output is one continuous stream over all calls.
void squeeze(Ctx &c, uint8_t *out, size_t len);
void wipe(Ctx &c);

void shake128(uint8_t *out, size_t outlen, const uint8_t *in, size_t inlen);
void shake256(uint8_t *out, size_t outlen, const uint8_t *in, size_t inlen);
void sha3_256(uint8_t out[32], const uint8_t *in, size_t inlen);
void sha3_512(uint8_t out[64], const uint8_t *in, size_t inlen);

}  // namespace kv::keccak
