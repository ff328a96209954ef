// 32-bit FNV-1 over a zero-terminated text: for each byte, multiply by the FNV
// prime and then fold the byte in. Callers choose the seed; the string
// identifier table starts from 0, which also makes the empty text hash to 0.
#pragma once

#include <cstdint>

namespace Arvenne::Core {

constexpr uint32_t c_uiFNVPrime = 16777619u;

constexpr uint32_t FNVHash(const char* text, uint32_t seed) {
  uint32_t hash = seed;
  if (text)
    for (; *text; ++text) hash = (hash * c_uiFNVPrime) ^ static_cast<uint8_t>(*text);
  return hash;
}

}  // namespace Arvenne::Core
