// The uniform signing interface of every family: sizes and entry points.
// Results: 0 success, -1 failure (verification: 0 means valid). Arguments:
// outputs first, key last. Keys carry no length: exactly the family's key size
// is read from the key pointer.
#pragma once
#include <cstddef>
#include <cstdint>

namespace kv {
inline constexpr size_t ED25519_PUBLICKEYBYTES = 32;
inline constexpr size_t ED25519_SECRETKEYBYTES = 64;
inline constexpr size_t ED25519_BYTES = 64;
inline constexpr size_t FALCON512_PUBLICKEYBYTES = 897;
inline constexpr size_t FALCON512_SECRETKEYBYTES = 1281;
inline constexpr size_t FALCON512_BYTES = 666;
inline constexpr size_t FALCON1024_PUBLICKEYBYTES = 1793;
inline constexpr size_t FALCON1024_SECRETKEYBYTES = 2305;
inline constexpr size_t FALCON1024_BYTES = 1280;
inline constexpr size_t HAWK512_PUBLICKEYBYTES = 1024;
inline constexpr size_t HAWK512_SECRETKEYBYTES = 184;
inline constexpr size_t HAWK512_BYTES = 555;
inline constexpr size_t HAWK1024_PUBLICKEYBYTES = 2440;
inline constexpr size_t HAWK1024_SECRETKEYBYTES = 360;
inline constexpr size_t HAWK1024_BYTES = 1221;
inline constexpr size_t MLDSA44_PUBLICKEYBYTES = 1312;
inline constexpr size_t MLDSA44_SECRETKEYBYTES = 2560;
inline constexpr size_t MLDSA44_BYTES = 2420;
inline constexpr size_t MLDSA65_PUBLICKEYBYTES = 1952;
inline constexpr size_t MLDSA65_SECRETKEYBYTES = 4032;
inline constexpr size_t MLDSA65_BYTES = 3309;
inline constexpr size_t MLDSA87_PUBLICKEYBYTES = 2592;
inline constexpr size_t MLDSA87_SECRETKEYBYTES = 4896;
inline constexpr size_t MLDSA87_BYTES = 4627;
inline constexpr size_t RSA2048PSS_PUBLICKEYBYTES = 256;
inline constexpr size_t RSA2048PSS_SECRETKEYBYTES = 640;
inline constexpr size_t RSA2048PSS_BYTES = 256;
inline constexpr size_t RSA3072PSS_PUBLICKEYBYTES = 384;
inline constexpr size_t RSA3072PSS_SECRETKEYBYTES = 960;
inline constexpr size_t RSA3072PSS_BYTES = 384;
inline constexpr size_t RSA2048E3PSS_PUBLICKEYBYTES = 256;
inline constexpr size_t RSA2048E3PSS_SECRETKEYBYTES = 640;
inline constexpr size_t RSA2048E3PSS_BYTES = 256;
inline constexpr size_t RSA3072E3PSS_PUBLICKEYBYTES = 384;
inline constexpr size_t RSA3072E3PSS_SECRETKEYBYTES = 960;
inline constexpr size_t RSA3072E3PSS_BYTES = 384;
}  // namespace kv

extern "C" {
// ed25519
[[nodiscard]] int ed25519_crypto_sign_keypair(uint8_t *pk, uint8_t *sk);
[[nodiscard]] int ed25519_crypto_sign_signature(uint8_t *sig, size_t *siglen, const uint8_t *m, size_t mlen, const uint8_t *sk);
[[nodiscard]] int ed25519_crypto_sign_verify(const uint8_t *sig, size_t siglen, const uint8_t *m, size_t mlen, const uint8_t *pk);
[[nodiscard]] int ed25519_crypto_sign(uint8_t *sm, size_t *smlen, const uint8_t *m, size_t mlen, const uint8_t *sk);
[[nodiscard]] int ed25519_crypto_sign_open(uint8_t *m, size_t *mlen, const uint8_t *sm, size_t smlen, const uint8_t *pk);

// falcon512
[[nodiscard]] int PQCLEAN_FALCON512_CLEAN_crypto_sign_keypair(uint8_t *pk, uint8_t *sk);
[[nodiscard]] int PQCLEAN_FALCON512_CLEAN_crypto_sign_signature(uint8_t *sig, size_t *siglen, const uint8_t *m, size_t mlen, const uint8_t *sk);
[[nodiscard]] int PQCLEAN_FALCON512_CLEAN_crypto_sign_verify(const uint8_t *sig, size_t siglen, const uint8_t *m, size_t mlen, const uint8_t *pk);
[[nodiscard]] int PQCLEAN_FALCON512_CLEAN_crypto_sign(uint8_t *sm, size_t *smlen, const uint8_t *m, size_t mlen, const uint8_t *sk);
[[nodiscard]] int PQCLEAN_FALCON512_CLEAN_crypto_sign_open(uint8_t *m, size_t *mlen, const uint8_t *sm, size_t smlen, const uint8_t *pk);

// falcon1024
[[nodiscard]] int PQCLEAN_FALCON1024_CLEAN_crypto_sign_keypair(uint8_t *pk, uint8_t *sk);
[[nodiscard]] int PQCLEAN_FALCON1024_CLEAN_crypto_sign_signature(uint8_t *sig, size_t *siglen, const uint8_t *m, size_t mlen, const uint8_t *sk);
[[nodiscard]] int PQCLEAN_FALCON1024_CLEAN_crypto_sign_verify(const uint8_t *sig, size_t siglen, const uint8_t *m, size_t mlen, const uint8_t *pk);
[[nodiscard]] int PQCLEAN_FALCON1024_CLEAN_crypto_sign(uint8_t *sm, size_t *smlen, const uint8_t *m, size_t mlen, const uint8_t *sk);
[[nodiscard]] int PQCLEAN_FALCON1024_CLEAN_crypto_sign_open(uint8_t *m, size_t *mlen, const uint8_t *sm, size_t smlen, const uint8_t *pk);

// hawk512
[[nodiscard]] int hawk512_crypto_sign_keypair(uint8_t *pk, uint8_t *sk);
[[nodiscard]] int hawk512_crypto_sign_signature(uint8_t *sig, size_t *siglen, const uint8_t *m, size_t mlen, const uint8_t *sk);
[[nodiscard]] int hawk512_crypto_sign_verify(const uint8_t *sig, size_t siglen, const uint8_t *m, size_t mlen, const uint8_t *pk);
[[nodiscard]] int hawk512_crypto_sign(uint8_t *sm, size_t *smlen, const uint8_t *m, size_t mlen, const uint8_t *sk);
[[nodiscard]] int hawk512_crypto_sign_open(uint8_t *m, size_t *mlen, const uint8_t *sm, size_t smlen, const uint8_t *pk);
size_t hawk512_crypto_publickeybytes(void);
size_t hawk512_crypto_secretkeybytes(void);
size_t hawk512_crypto_bytes(void);
const char *hawk512_crypto_algname(void);

// hawk1024
[[nodiscard]] int hawk1024_crypto_sign_keypair(uint8_t *pk, uint8_t *sk);
[[nodiscard]] int hawk1024_crypto_sign_signature(uint8_t *sig, size_t *siglen, const uint8_t *m, size_t mlen, const uint8_t *sk);
[[nodiscard]] int hawk1024_crypto_sign_verify(const uint8_t *sig, size_t siglen, const uint8_t *m, size_t mlen, const uint8_t *pk);
[[nodiscard]] int hawk1024_crypto_sign(uint8_t *sm, size_t *smlen, const uint8_t *m, size_t mlen, const uint8_t *sk);
[[nodiscard]] int hawk1024_crypto_sign_open(uint8_t *m, size_t *mlen, const uint8_t *sm, size_t smlen, const uint8_t *pk);
size_t hawk1024_crypto_publickeybytes(void);
size_t hawk1024_crypto_secretkeybytes(void);
size_t hawk1024_crypto_bytes(void);
const char *hawk1024_crypto_algname(void);

// mldsa44
[[nodiscard]] int PQCLEAN_MLDSA44_CLEAN_crypto_sign_keypair(uint8_t *pk, uint8_t *sk);
[[nodiscard]] int PQCLEAN_MLDSA44_CLEAN_crypto_sign_signature(uint8_t *sig, size_t *siglen, const uint8_t *m, size_t mlen, const uint8_t *sk);
[[nodiscard]] int PQCLEAN_MLDSA44_CLEAN_crypto_sign_verify(const uint8_t *sig, size_t siglen, const uint8_t *m, size_t mlen, const uint8_t *pk);
[[nodiscard]] int PQCLEAN_MLDSA44_CLEAN_crypto_sign(uint8_t *sm, size_t *smlen, const uint8_t *m, size_t mlen, const uint8_t *sk);
[[nodiscard]] int PQCLEAN_MLDSA44_CLEAN_crypto_sign_open(uint8_t *m, size_t *mlen, const uint8_t *sm, size_t smlen, const uint8_t *pk);
[[nodiscard]] int PQCLEAN_MLDSA44_CLEAN_crypto_sign_signature_ctx(uint8_t *sig, size_t *siglen, const uint8_t *m, size_t mlen, const uint8_t *ctx, size_t ctxlen, const uint8_t *sk);
[[nodiscard]] int PQCLEAN_MLDSA44_CLEAN_crypto_sign_verify_ctx(const uint8_t *sig, size_t siglen, const uint8_t *m, size_t mlen, const uint8_t *ctx, size_t ctxlen, const uint8_t *pk);
[[nodiscard]] int PQCLEAN_MLDSA44_CLEAN_crypto_sign_ctx(uint8_t *sm, size_t *smlen, const uint8_t *m, size_t mlen, const uint8_t *ctx, size_t ctxlen, const uint8_t *sk);
[[nodiscard]] int PQCLEAN_MLDSA44_CLEAN_crypto_sign_open_ctx(uint8_t *m, size_t *mlen, const uint8_t *sm, size_t smlen, const uint8_t *ctx, size_t ctxlen, const uint8_t *pk);

// mldsa65
[[nodiscard]] int PQCLEAN_MLDSA65_CLEAN_crypto_sign_keypair(uint8_t *pk, uint8_t *sk);
[[nodiscard]] int PQCLEAN_MLDSA65_CLEAN_crypto_sign_signature(uint8_t *sig, size_t *siglen, const uint8_t *m, size_t mlen, const uint8_t *sk);
[[nodiscard]] int PQCLEAN_MLDSA65_CLEAN_crypto_sign_verify(const uint8_t *sig, size_t siglen, const uint8_t *m, size_t mlen, const uint8_t *pk);
[[nodiscard]] int PQCLEAN_MLDSA65_CLEAN_crypto_sign(uint8_t *sm, size_t *smlen, const uint8_t *m, size_t mlen, const uint8_t *sk);
[[nodiscard]] int PQCLEAN_MLDSA65_CLEAN_crypto_sign_open(uint8_t *m, size_t *mlen, const uint8_t *sm, size_t smlen, const uint8_t *pk);
[[nodiscard]] int PQCLEAN_MLDSA65_CLEAN_crypto_sign_signature_ctx(uint8_t *sig, size_t *siglen, const uint8_t *m, size_t mlen, const uint8_t *ctx, size_t ctxlen, const uint8_t *sk);
[[nodiscard]] int PQCLEAN_MLDSA65_CLEAN_crypto_sign_verify_ctx(const uint8_t *sig, size_t siglen, const uint8_t *m, size_t mlen, const uint8_t *ctx, size_t ctxlen, const uint8_t *pk);
[[nodiscard]] int PQCLEAN_MLDSA65_CLEAN_crypto_sign_ctx(uint8_t *sm, size_t *smlen, const uint8_t *m, size_t mlen, const uint8_t *ctx, size_t ctxlen, const uint8_t *sk);
[[nodiscard]] int PQCLEAN_MLDSA65_CLEAN_crypto_sign_open_ctx(uint8_t *m, size_t *mlen, const uint8_t *sm, size_t smlen, const uint8_t *ctx, size_t ctxlen, const uint8_t *pk);

// mldsa87
[[nodiscard]] int PQCLEAN_MLDSA87_CLEAN_crypto_sign_keypair(uint8_t *pk, uint8_t *sk);
[[nodiscard]] int PQCLEAN_MLDSA87_CLEAN_crypto_sign_signature(uint8_t *sig, size_t *siglen, const uint8_t *m, size_t mlen, const uint8_t *sk);
[[nodiscard]] int PQCLEAN_MLDSA87_CLEAN_crypto_sign_verify(const uint8_t *sig, size_t siglen, const uint8_t *m, size_t mlen, const uint8_t *pk);
[[nodiscard]] int PQCLEAN_MLDSA87_CLEAN_crypto_sign(uint8_t *sm, size_t *smlen, const uint8_t *m, size_t mlen, const uint8_t *sk);
[[nodiscard]] int PQCLEAN_MLDSA87_CLEAN_crypto_sign_open(uint8_t *m, size_t *mlen, const uint8_t *sm, size_t smlen, const uint8_t *pk);
[[nodiscard]] int PQCLEAN_MLDSA87_CLEAN_crypto_sign_signature_ctx(uint8_t *sig, size_t *siglen, const uint8_t *m, size_t mlen, const uint8_t *ctx, size_t ctxlen, const uint8_t *sk);
[[nodiscard]] int PQCLEAN_MLDSA87_CLEAN_crypto_sign_verify_ctx(const uint8_t *sig, size_t siglen, const uint8_t *m, size_t mlen, const uint8_t *ctx, size_t ctxlen, const uint8_t *pk);
[[nodiscard]] int PQCLEAN_MLDSA87_CLEAN_crypto_sign_ctx(uint8_t *sm, size_t *smlen, const uint8_t *m, size_t mlen, const uint8_t *ctx, size_t ctxlen, const uint8_t *sk);
[[nodiscard]] int PQCLEAN_MLDSA87_CLEAN_crypto_sign_open_ctx(uint8_t *m, size_t *mlen, const uint8_t *sm, size_t smlen, const uint8_t *ctx, size_t ctxlen, const uint8_t *pk);

// rsa2048pss
[[nodiscard]] int rsa2048pss_crypto_sign_keypair(uint8_t *pk, uint8_t *sk);
[[nodiscard]] int rsa2048pss_crypto_sign_signature(uint8_t *sig, size_t *siglen, const uint8_t *m, size_t mlen, const uint8_t *sk);
[[nodiscard]] int rsa2048pss_crypto_sign_verify(const uint8_t *sig, size_t siglen, const uint8_t *m, size_t mlen, const uint8_t *pk);

// rsa3072pss
[[nodiscard]] int rsa3072pss_crypto_sign_keypair(uint8_t *pk, uint8_t *sk);
[[nodiscard]] int rsa3072pss_crypto_sign_signature(uint8_t *sig, size_t *siglen, const uint8_t *m, size_t mlen, const uint8_t *sk);
[[nodiscard]] int rsa3072pss_crypto_sign_verify(const uint8_t *sig, size_t siglen, const uint8_t *m, size_t mlen, const uint8_t *pk);

// rsa2048e3pss
[[nodiscard]] int rsa2048e3pss_crypto_sign_keypair(uint8_t *pk, uint8_t *sk);
[[nodiscard]] int rsa2048e3pss_crypto_sign_signature(uint8_t *sig, size_t *siglen, const uint8_t *m, size_t mlen, const uint8_t *sk);
[[nodiscard]] int rsa2048e3pss_crypto_sign_verify(const uint8_t *sig, size_t siglen, const uint8_t *m, size_t mlen, const uint8_t *pk);

// rsa3072e3pss
[[nodiscard]] int rsa3072e3pss_crypto_sign_keypair(uint8_t *pk, uint8_t *sk);
[[nodiscard]] int rsa3072e3pss_crypto_sign_signature(uint8_t *sig, size_t *siglen, const uint8_t *m, size_t mlen, const uint8_t *sk);
[[nodiscard]] int rsa3072e3pss_crypto_sign_verify(const uint8_t *sig, size_t siglen, const uint8_t *m, size_t mlen, const uint8_t *pk);

}  // extern "C"
