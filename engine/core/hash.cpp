#include "engine/core/hash.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstring>

#include "engine/core/assertion.h"

namespace Arvenne::Core {

namespace {

static_assert(std::endian::native == std::endian::little, "the word-wise CRC reads little-endian");

// Table k advances a byte by k further zero bytes, so four bytes fold in one
// step (slicing by four).
using CrcTables = std::array<std::array<uint32_t, 256>, 4>;

constexpr CrcTables MakeCrcTables() {
  CrcTables t{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    t[0][i] = c;
  }
  for (uint32_t i = 0; i < 256; ++i)
    for (int k = 1; k < 4; ++k) t[k][i] = t[0][t[k - 1][i] & 0xFF] ^ (t[k - 1][i] >> 8);
  return t;
}

constexpr CrcTables c_axCrcTables = MakeCrcTables();

inline uint32_t CrcByte(uint32_t crc, uint8_t byte) {
  return c_axCrcTables[0][(crc ^ byte) & 0xFF] ^ (crc >> 8);
}

uint32_t CrcBytes(uint32_t crc, const uint8_t* p, size_t n) {
  while (n && (reinterpret_cast<uintptr_t>(p) & 3)) {
    crc = CrcByte(crc, *p++);
    --n;
  }
  for (; n >= 4; n -= 4, p += 4) {
    uint32_t word;
    std::memcpy(&word, p, 4);
    crc ^= word;
    crc = c_axCrcTables[3][crc & 0xFF] ^ c_axCrcTables[2][(crc >> 8) & 0xFF] ^
          c_axCrcTables[1][(crc >> 16) & 0xFF] ^ c_axCrcTables[0][crc >> 24];
  }
  while (n--) crc = CrcByte(crc, *p++);
  return crc;
}

inline uint8_t AsciiUpper(uint8_t c) { return (c >= 'a' && c <= 'z') ? c - ('a' - 'A') : c; }

constexpr uint32_t c_uiFnvPrime32 = 0x01000193u;
constexpr uint64_t c_uiFnvPrime64 = 0x100000001B3ull;

template <class Hash, Hash Prime, bool Fold>
Hash FnvText(const char* text, Hash seed) {
  Hash hash = seed;
  if (!text) return hash;
  for (const auto* p = reinterpret_cast<const uint8_t*>(text); *p; ++p)
    hash = (hash * Prime) ^ (Fold ? AsciiUpper(*p) : *p);
  return hash;
}

template <class Hash, Hash Prime>
Hash FnvData(const void* data, uint32_t count, Hash seed) {
  Hash hash = seed;
  if (!data) return hash;
  const auto* p = static_cast<const uint8_t*>(data);
  for (uint32_t i = 0; i < count; ++i) hash = (hash * Prime) ^ p[i];
  return hash;
}

// MD5 of RFC 1321.
struct Md5State {
  uint32_t a = 0x67452301u, b = 0xEFCDAB89u, c = 0x98BADCFEu, d = 0x10325476u;

  void Block(const uint8_t* block) {
    static constexpr uint32_t c_auiK[64] = {
        0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613,
        0xfd469501, 0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193,
        0xa679438e, 0x49b40821, 0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d,
        0x02441453, 0xd8a1e681, 0xe7d3fbc8, 0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed,
        0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a, 0xfffa3942, 0x8771f681, 0x6d9d6122,
        0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70, 0x289b7ec6, 0xeaa127fa,
        0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665, 0xf4292244,
        0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
        0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb,
        0xeb86d391};
    static constexpr int c_aiShift[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                                          5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                                          4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                                          6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};
    uint32_t m[16];
    std::memcpy(m, block, 64);  // little-endian words, as the static_assert above requires
    uint32_t aa = a, bb = b, cc = c, dd = d;
    for (int i = 0; i < 64; ++i) {
      uint32_t f;
      int g;
      if (i < 16) {
        f = (bb & cc) | (~bb & dd);
        g = i;
      } else if (i < 32) {
        f = (dd & bb) | (~dd & cc);
        g = (5 * i + 1) & 15;
      } else if (i < 48) {
        f = bb ^ cc ^ dd;
        g = (3 * i + 5) & 15;
      } else {
        f = cc ^ (bb | ~dd);
        g = (7 * i) & 15;
      }
      uint32_t next = dd;
      dd = cc;
      cc = bb;
      bb = bb + std::rotl(aa + f + c_auiK[i] + m[g], c_aiShift[i]);
      aa = next;
    }
    a += aa;
    b += bb;
    c += cc;
    d += dd;
  }
};

}  // namespace

uint32_t Crc32Init() { return 0xFFFFFFFFu; }

uint32_t Crc32Update(uint32_t crc, const void* data, int count) {
  if (count <= 0 || !data) return crc;
  return CrcBytes(crc, static_cast<const uint8_t*>(data), static_cast<size_t>(count));
}

uint32_t Crc32Finish(uint32_t crc) { return ~crc; }

uint32_t Crc32Compute(const void* data, int count) {
  return Crc32Finish(Crc32Update(Crc32Init(), data, count));
}

uint32_t Crc32StringCompute(const char* text) {
  if (!text) return Crc32Finish(Crc32Init());
  return Crc32Finish(CrcBytes(Crc32Init(), reinterpret_cast<const uint8_t*>(text), std::strlen(text)));
}

uint64_t FNVHash64(const char* text, uint64_t seed) {
  return FnvText<uint64_t, c_uiFnvPrime64, false>(text, seed);
}
uint32_t FNVHashData(const void* data, uint32_t count, uint32_t seed) {
  return FnvData<uint32_t, c_uiFnvPrime32>(data, count, seed);
}
uint64_t FNVHashData64(const void* data, uint32_t count, uint64_t seed) {
  return FnvData<uint64_t, c_uiFnvPrime64>(data, count, seed);
}
uint32_t FNVHashInsensitive(const char* text, uint32_t seed) {
  return FnvText<uint32_t, c_uiFnvPrime32, true>(text, seed);
}
uint64_t FNVHashInsensitive64(const char* text, uint64_t seed) {
  return FnvText<uint64_t, c_uiFnvPrime64, true>(text, seed);
}

void MD5Compute(MD5Hash& out, const void* data, int count) {
  size_t length = (count > 0 && data) ? static_cast<size_t>(count) : 0;
  const auto* p = static_cast<const uint8_t*>(data);
  Md5State state;
  size_t whole = length & ~size_t{63};
  for (size_t i = 0; i < whole; i += 64) state.Block(p + i);

  // The tail, the 0x80 marker, zeros and the bit length fill one or two blocks.
  uint8_t tail[128] = {};
  size_t rest = length - whole;
  if (rest) std::memcpy(tail, p + whole, rest);
  tail[rest] = 0x80;
  size_t tailSize = rest < 56 ? 64 : 128;
  uint64_t bits = static_cast<uint64_t>(length) * 8;
  std::memcpy(tail + tailSize - 8, &bits, 8);
  for (size_t i = 0; i < tailSize; i += 64) state.Block(tail + i);

  const uint32_t words[4] = {state.a, state.b, state.c, state.d};
  std::memcpy(out.m_auiBytes, words, 16);
}

}  // namespace Arvenne::Core

namespace crnlib {

uint32_t fast_hash(const void* data, int count) {
  if (!data || count <= 0) return 0;
  const auto* p = static_cast<const uint8_t*>(data);
  auto get16 = [](const uint8_t* q) { return static_cast<uint32_t>(q[0] | (q[1] << 8)); };
  // Tail bytes are read as signed, as the published algorithm does.
  auto signedByte = [](uint8_t b) { return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(b))); };

  uint32_t hash = static_cast<uint32_t>(count);
  int rem = count & 3;
  for (int n = count >> 2; n > 0; --n, p += 4) {
    hash += get16(p);
    uint32_t tmp = (get16(p + 2) << 11) ^ hash;
    hash = (hash << 16) ^ tmp;
    hash += hash >> 11;
  }
  switch (rem) {
    case 3:
      hash += get16(p);
      hash ^= hash << 16;
      hash ^= signedByte(p[2]) << 18;
      hash += hash >> 11;
      break;
    case 2:
      hash += get16(p);
      hash ^= hash << 11;
      hash += hash >> 17;
      break;
    case 1:
      hash += signedByte(p[0]);
      hash ^= hash << 10;
      hash += hash >> 1;
      break;
  }
  hash ^= hash << 3;
  hash += hash >> 5;
  hash ^= hash << 4;
  hash += hash >> 17;
  hash ^= hash << 25;
  hash += hash >> 6;
  return hash;
}

void crnlib_assert(const char* message, const char* file, unsigned line) {
  // The message is data, never a format.
  Arvenne::QvError(false, "CRNLIB ASSERT", file, static_cast<int>(line), nullptr, "%s",
                   message ? message : "");
}

}  // namespace crnlib
