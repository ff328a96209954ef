// Hash functions of the engine core: CRC-32 (zlib/PNG), the FNV-1 family over
// texts and byte ranges with case-insensitive forms, and MD5. Pure functions,
// safe on any thread.
//
// The FNV seed replaces FNV's offset basis: callers pass 0 for names (string
// identifiers, package and biome names), and the member registry chains 64-bit
// hashes by passing the previous hash as the seed. Case-insensitive forms fold
// ASCII a-z only, whatever the process locale, so stored hashes never depend on
// it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Arvenne::Core {

uint32_t Crc32Init();
// Adds count bytes to a running value; a count of 0 or less leaves it unchanged.
uint32_t Crc32Update(uint32_t crc, const void* data, int count);
uint32_t Crc32Finish(uint32_t crc);
uint32_t Crc32Compute(const void* data, int count);
// The CRC-32 of the text's bytes, its terminating NUL excluded.
uint32_t Crc32StringCompute(const char* text);

constexpr uint32_t c_uiFNVPrime = 16777619u;

// A null text hashes like the empty text: the seed comes back. Inline and
// constexpr: the string-identifier table hashes every interned text with it.
constexpr uint32_t FNVHash(const char* text, uint32_t seed) {
  uint32_t hash = seed;
  if (text)
    for (; *text; ++text) hash = (hash * c_uiFNVPrime) ^ static_cast<uint8_t>(*text);
  return hash;
}
// The same hash over a text whose length is already known: the loop carries
// nothing but the hash, and a text known when compiling hashes at compile time.
constexpr uint32_t FNVHashText(const char* text, size_t length, uint32_t seed) {
  uint32_t hash = seed;
  for (size_t i = 0; i < length; ++i) hash = (hash * c_uiFNVPrime) ^ static_cast<uint8_t>(text[i]);
  return hash;
}
uint64_t FNVHash64(const char* text, uint64_t seed);
uint32_t FNVHashData(const void* data, uint32_t count, uint32_t seed);
uint64_t FNVHashData64(const void* data, uint32_t count, uint64_t seed);
uint32_t FNVHashInsensitive(const char* text, uint32_t seed);
uint64_t FNVHashInsensitive64(const char* text, uint64_t seed);

// The 16-byte digest, in RFC 1321 byte order.
struct MD5Hash {
  uint8_t m_auiBytes[16];
};
// A count of 0 or less (or null data) gives the digest of no bytes.
void MD5Compute(MD5Hash& out, const void* data, int count);

}  // namespace Arvenne::Core

namespace crnlib {

// SuperFastHash over count bytes; 0 for null data or a count of 0 or less.
uint32_t fast_hash(const void* data, int count);
// Reports a failed check of the texture-container code as an error.
void crnlib_assert(const char* message, const char* file, unsigned line);

}  // namespace crnlib
