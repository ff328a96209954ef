#include "engine/core/byte_order.h"

#include <cstdint>
#include <cstring>

namespace Arvenne::Core {

namespace {

// Words go through memcpy, so unaligned blocks are read and written safely;
// the compiler turns each into a plain load or store and a byte swap.
void SwapCopy16(const uint8_t* from, uint8_t* to, uint32_t byteCount) {
  uint32_t i = 0;
  for (; i + 4 <= byteCount; i += 4) {
    uint32_t word;
    std::memcpy(&word, from + i, 4);
    word = ((word & 0x00FF00FFu) << 8) | ((word >> 8) & 0x00FF00FFu);
    std::memcpy(to + i, &word, 4);
  }
  for (; i + 2 <= byteCount; i += 2) {
    const uint8_t low = from[i];
    to[i] = from[i + 1];
    to[i + 1] = low;
  }
  if (i < byteCount && to != from) to[i] = from[i];
}

uint32_t Reverse(uint32_t word) { return __builtin_bswap32(word); }
uint64_t Reverse(uint64_t word) { return __builtin_bswap64(word); }

template <typename Word>
void SwapCopyWords(const uint8_t* from, uint8_t* to, uint32_t byteCount) {
  uint32_t i = 0;
  for (; i + sizeof(Word) <= byteCount; i += sizeof(Word)) {
    Word word;
    std::memcpy(&word, from + i, sizeof(Word));
    word = Reverse(word);
    std::memcpy(to + i, &word, sizeof(Word));
  }
  if (i < byteCount && to != from) std::memcpy(to + i, from + i, byteCount - i);
}

}  // namespace

void EndianSwap16(unsigned short* data, unsigned int byteCount) {
  auto* bytes = reinterpret_cast<uint8_t*>(data);
  SwapCopy16(bytes, bytes, byteCount & ~1u);
}

void EndianSwap32(unsigned int* data, unsigned int byteCount) {
  auto* bytes = reinterpret_cast<uint8_t*>(data);
  SwapCopyWords<uint32_t>(bytes, bytes, byteCount & ~3u);
}

void EndianSwapCopy16(const void* from, void* to, int byteCount) {
  if (byteCount <= 0) return;
  SwapCopy16(static_cast<const uint8_t*>(from), static_cast<uint8_t*>(to), static_cast<uint32_t>(byteCount));
}

void EndianSwapCopy32(const void* from, void* to, int byteCount) {
  if (byteCount <= 0) return;
  SwapCopyWords<uint32_t>(static_cast<const uint8_t*>(from), static_cast<uint8_t*>(to),
                       static_cast<uint32_t>(byteCount));
}

void EndianSwapCopy64(const void* from, void* to, int byteCount) {
  if (byteCount <= 0) return;
  SwapCopyWords<uint64_t>(static_cast<const uint8_t*>(from), static_cast<uint8_t*>(to),
                       static_cast<uint32_t>(byteCount));
}

}  // namespace Arvenne::Core
