// SHA-256 and HMAC-SHA256, used to sign the tokens of the back-end requests.
// Self-contained and allocation-free: every state lives on the caller's stack.
#pragma once

#include <cstdint>

namespace Arvenne::Core {

constexpr uint32_t c_uiSha256DigestSize = 32;
constexpr uint32_t c_uiSha256BlockSize = 64;

struct Sha256State {
  uint64_t uiCompressedBytes;  // whole blocks already folded into the chaining words
  uint32_t uiPendingBytes;     // bytes waiting in the block buffer
  uint8_t aBlock[c_uiSha256BlockSize];
  uint32_t aHash[8];
};

void Sha256Init(Sha256State& state);
void Sha256Update(Sha256State& state, const void* bytes, uint32_t length);
// Writes the 32-byte digest. The state must be initialised again before reuse.
void Sha256Final(Sha256State& state, uint8_t* digest);
// One-shot form.
void Sha256(const void* bytes, uint32_t length, uint8_t* digest);

// Writes the first `outputLength` bytes (at most 32) of the HMAC-SHA256 of the
// message under the key. A longer output length fails and writes nothing.
int HmacSha256(const void* key, uint32_t keyLength, const void* message, uint32_t messageLength,
               uint8_t* output, uint32_t outputLength);

}  // namespace Arvenne::Core
