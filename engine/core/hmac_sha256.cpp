#include "engine/core/hmac_sha256.h"

#include <cstring>

#include "engine/core/log.h"
#include "engine/core/result.h"

namespace Arvenne::Core {

namespace {

constexpr uint32_t c_auiRoundConstants[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

inline uint32_t Rotr(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

void Compress(uint32_t* hash, const uint8_t* block) {
  uint32_t w[64];
  for (int i = 0; i < 16; ++i)
    w[i] = uint32_t(block[4 * i]) << 24 | uint32_t(block[4 * i + 1]) << 16 |
           uint32_t(block[4 * i + 2]) << 8 | block[4 * i + 3];
  for (int i = 16; i < 64; ++i) {
    uint32_t s0 = Rotr(w[i - 15], 7) ^ Rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
    uint32_t s1 = Rotr(w[i - 2], 17) ^ Rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
    w[i] = w[i - 16] + s0 + w[i - 7] + s1;
  }
  uint32_t a = hash[0], b = hash[1], c = hash[2], d = hash[3];
  uint32_t e = hash[4], f = hash[5], g = hash[6], h = hash[7];
  for (int i = 0; i < 64; ++i) {
    uint32_t t1 = h + (Rotr(e, 6) ^ Rotr(e, 11) ^ Rotr(e, 25)) + ((e & f) ^ (~e & g)) +
                  c_auiRoundConstants[i] + w[i];
    uint32_t t2 = (Rotr(a, 2) ^ Rotr(a, 13) ^ Rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
    h = g; g = f; f = e; e = d + t1;
    d = c; c = b; b = a; a = t1 + t2;
  }
  hash[0] += a; hash[1] += b; hash[2] += c; hash[3] += d;
  hash[4] += e; hash[5] += f; hash[6] += g; hash[7] += h;
}

}  // namespace

void Sha256Init(Sha256State& state) {
  static constexpr uint32_t c_auiInitialHash[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                                   0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
  state.uiCompressedBytes = 0;
  state.uiPendingBytes = 0;
  std::memcpy(state.aHash, c_auiInitialHash, sizeof state.aHash);
}

void Sha256Update(Sha256State& state, const void* bytes, uint32_t length) {
  const auto* p = static_cast<const uint8_t*>(bytes);
  while (length > 0) {
    if (state.uiPendingBytes == 0 && length >= c_uiSha256BlockSize) {
      Compress(state.aHash, p);
      state.uiCompressedBytes += c_uiSha256BlockSize;
      p += c_uiSha256BlockSize;
      length -= c_uiSha256BlockSize;
      continue;
    }
    uint32_t take = c_uiSha256BlockSize - state.uiPendingBytes;
    if (take > length) take = length;
    std::memcpy(state.aBlock + state.uiPendingBytes, p, take);
    state.uiPendingBytes += take;
    p += take;
    length -= take;
    if (state.uiPendingBytes == c_uiSha256BlockSize) {
      Compress(state.aHash, state.aBlock);
      state.uiCompressedBytes += c_uiSha256BlockSize;
      state.uiPendingBytes = 0;
    }
  }
}

void Sha256Final(Sha256State& state, uint8_t* digest) {
  const uint64_t bitLength = (state.uiCompressedBytes + state.uiPendingBytes) * 8;
  uint32_t n = state.uiPendingBytes;
  state.aBlock[n++] = 0x80;
  if (n > c_uiSha256BlockSize - 8) {
    std::memset(state.aBlock + n, 0, c_uiSha256BlockSize - n);
    Compress(state.aHash, state.aBlock);
    n = 0;
  }
  std::memset(state.aBlock + n, 0, c_uiSha256BlockSize - 8 - n);
  for (int i = 0; i < 8; ++i) state.aBlock[56 + i] = uint8_t(bitLength >> (56 - 8 * i));
  Compress(state.aHash, state.aBlock);
  for (int i = 0; i < 8; ++i) {
    digest[4 * i] = uint8_t(state.aHash[i] >> 24);
    digest[4 * i + 1] = uint8_t(state.aHash[i] >> 16);
    digest[4 * i + 2] = uint8_t(state.aHash[i] >> 8);
    digest[4 * i + 3] = uint8_t(state.aHash[i]);
  }
}

void Sha256(const void* bytes, uint32_t length, uint8_t* digest) {
  Sha256State state;
  Sha256Init(state);
  Sha256Update(state, bytes, length);
  Sha256Final(state, digest);
}

int HmacSha256(const void* key, uint32_t keyLength, const void* message, uint32_t messageLength,
               uint8_t* output, uint32_t outputLength) {
  if (outputLength > c_uiSha256DigestSize) {
    QV_LOG_ERROR(0, "HmacSha256", "Output length %u exceeds the %u-byte digest", outputLength,
                 c_uiSha256DigestSize);
    return c_iResultFail;
  }
  uint8_t pad[c_uiSha256BlockSize] = {};
  if (keyLength > c_uiSha256BlockSize) {
    Sha256(key, keyLength, pad);
  } else if (keyLength > 0) {
    std::memcpy(pad, key, keyLength);
  }
  for (uint8_t& b : pad) b ^= 0x36;
  uint8_t inner[c_uiSha256DigestSize];
  Sha256State state;
  Sha256Init(state);
  Sha256Update(state, pad, sizeof pad);
  Sha256Update(state, message, messageLength);
  Sha256Final(state, inner);

  for (uint8_t& b : pad) b ^= 0x36 ^ 0x5C;
  uint8_t digest[c_uiSha256DigestSize];
  Sha256Init(state);
  Sha256Update(state, pad, sizeof pad);
  Sha256Update(state, inner, sizeof inner);
  Sha256Final(state, digest);
  if (outputLength > 0) std::memcpy(output, digest, outputLength);
  return c_iResultOk;
}

}  // namespace Arvenne::Core
