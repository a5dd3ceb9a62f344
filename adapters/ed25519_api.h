// Deterministic twin of Ed25519 key generation, for known-answer tests.
#pragma once
#include <cstdint>

namespace kv::ed25519 {

// sk[0..32) holds the seed (the RFC 8032 private key). Writes the public key
// A = a B to pk[0..32) and a copy of it to sk[32..64) (RFC 8032 section
// 5.1.5). Secrets derived from the seed are wiped.
void keypair_from_seed(uint8_t pk[32], uint8_t sk[64]);

}  // namespace kv::ed25519
