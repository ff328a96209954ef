#include "engine/math/random.h"

#include <cstring>

#include "engine/core/log.h"

namespace Arvenne::Math {

namespace {

constexpr int c_iN = 156;         // 128-bit words of state
constexpr int c_iN32 = c_iN * 4;  // 624
constexpr int c_iPos1 = 122;
constexpr int c_iSL1 = 18;
constexpr int c_iSL2 = 1;
constexpr int c_iSR1 = 11;
constexpr int c_iSR2 = 1;
constexpr uint32_t c_auiMask[4] = {0xdfffffefu, 0xddfecb7fu, 0xbffaffffu, 0xbffffff6u};
constexpr uint32_t c_auiParity[4] = {0x00000001u, 0x00000000u, 0x00000000u, 0x13c9e684u};

struct W128 {
  uint32_t u[4];
};

struct Generator {
  alignas(16) W128 state[c_iN];
  int iIndex;
  bool bInitialised;
};

// Zero-initialised: an unseeded generator draws zeros.
Generator g_xGenerator;

inline W128 Shift128Left(const W128& in, int iBytes) {
  const uint64_t th = (uint64_t(in.u[3]) << 32) | in.u[2];
  const uint64_t tl = (uint64_t(in.u[1]) << 32) | in.u[0];
  const int s = iBytes * 8;
  const uint64_t oh = (th << s) | (tl >> (64 - s));
  const uint64_t ol = tl << s;
  return {{uint32_t(ol), uint32_t(ol >> 32), uint32_t(oh), uint32_t(oh >> 32)}};
}

inline W128 Shift128Right(const W128& in, int iBytes) {
  const uint64_t th = (uint64_t(in.u[3]) << 32) | in.u[2];
  const uint64_t tl = (uint64_t(in.u[1]) << 32) | in.u[0];
  const int s = iBytes * 8;
  const uint64_t oh = th >> s;
  const uint64_t ol = (tl >> s) | (th << (64 - s));
  return {{uint32_t(ol), uint32_t(ol >> 32), uint32_t(oh), uint32_t(oh >> 32)}};
}

inline void Recursion(W128* r, const W128& a, const W128& b, const W128& c, const W128& d) {
  const W128 x = Shift128Left(a, c_iSL2);
  const W128 y = Shift128Right(c, c_iSR2);
  W128 out;
  for (int i = 0; i < 4; ++i) {
    out.u[i] = a.u[i] ^ x.u[i] ^ ((b.u[i] >> c_iSR1) & c_auiMask[i]) ^ y.u[i] ^ (d.u[i] << c_iSL1);
  }
  *r = out;
}

void RegenerateAll(W128* s) {
  const W128* r1 = &s[c_iN - 2];
  const W128* r2 = &s[c_iN - 1];
  for (int i = 0; i < c_iN; ++i) {
    Recursion(&s[i], s[i], s[(i + c_iPos1) % c_iN], *r1, *r2);
    r1 = r2;
    r2 = &s[i];
  }
}

// The caller's array is reached through byte copies, so any element type and
// alignment is served without aliasing its storage as another type.
inline W128 Load(const unsigned char* p, int i) {
  W128 w;
  std::memcpy(&w, p + 16 * i, sizeof(w));
  return w;
}

inline void Store(unsigned char* p, int i, const W128& w) { std::memcpy(p + 16 * i, &w, sizeof(w)); }

// Writes iSize 128-bit words of output, advancing the state as the recursion does.
void GenerateArray(W128* s, unsigned char* a, int iSize) {
  W128 r1 = s[c_iN - 2];
  W128 r2 = s[c_iN - 1];
  W128 w;
  int i = 0;
  for (; i < c_iN - c_iPos1; ++i) {
    Recursion(&w, s[i], s[i + c_iPos1], r1, r2);
    Store(a, i, w);
    r1 = r2;
    r2 = w;
  }
  for (; i < c_iN; ++i) {
    Recursion(&w, s[i], Load(a, i + c_iPos1 - c_iN), r1, r2);
    Store(a, i, w);
    r1 = r2;
    r2 = w;
  }
  for (; i < iSize - c_iN; ++i) {
    Recursion(&w, Load(a, i - c_iN), Load(a, i + c_iPos1 - c_iN), r1, r2);
    Store(a, i, w);
    r1 = r2;
    r2 = w;
  }
  int j = 0;
  for (; j < 2 * c_iN - iSize; ++j) s[j] = Load(a, j + iSize - c_iN);
  for (; i < iSize; ++i, ++j) {
    Recursion(&w, Load(a, i - c_iN), Load(a, i + c_iPos1 - c_iN), r1, r2);
    Store(a, i, w);
    r1 = r2;
    r2 = w;
    s[j] = w;
  }
}

uint32_t& Word32(int i) { return g_xGenerator.state[i / 4].u[i % 4]; }

void CertifyPeriod() {
  uint32_t uiInner = 0;
  for (int i = 0; i < 4; ++i) uiInner ^= Word32(i) & c_auiParity[i];
  for (int i = 16; i > 0; i >>= 1) uiInner ^= uiInner >> i;
  if (uiInner & 1u) return;
  for (int i = 0; i < 4; ++i) {
    for (uint32_t uiBit = 1; uiBit != 0; uiBit <<= 1) {
      if (uiBit & c_auiParity[i]) {
        Word32(i) ^= uiBit;
        return;
      }
    }
  }
}

uint32_t Mix1(uint32_t x) { return (x ^ (x >> 27)) * 1664525u; }
uint32_t Mix2(uint32_t x) { return (x ^ (x >> 27)) * 1566083941u; }

}  // namespace

void init_gen_rand(uint32_t uiSeed) {
  Word32(0) = uiSeed;
  for (int i = 1; i < c_iN32; ++i) {
    const uint32_t p = Word32(i - 1);
    Word32(i) = 1812433253u * (p ^ (p >> 30)) + uint32_t(i);
  }
  g_xGenerator.iIndex = c_iN32;
  CertifyPeriod();
  g_xGenerator.bInitialised = true;
}

void init_by_array(const uint32_t* pKey, int iLength) {
  if (iLength < 0 || (iLength > 0 && !pKey)) {
    QV_LOG_ERROR(0, "init_by_array", "invalid key (%d words)", iLength);
    return;
  }
  constexpr int c_iLag = 11;
  constexpr int c_iMid = (c_iN32 - c_iLag) / 2;
  std::memset(g_xGenerator.state, 0x8B, sizeof(g_xGenerator.state));
  int iCount = iLength + 1 > c_iN32 ? iLength + 1 : c_iN32;

  uint32_t r = Mix1(Word32(0) ^ Word32(c_iMid) ^ Word32(c_iN32 - 1));
  Word32(c_iMid) += r;
  r += uint32_t(iLength);
  Word32(c_iMid + c_iLag) += r;
  Word32(0) = r;
  --iCount;
  int i = 1;
  int j = 0;
  for (; j < iCount; ++j) {
    r = Mix1(Word32(i) ^ Word32((i + c_iMid) % c_iN32) ^ Word32((i + c_iN32 - 1) % c_iN32));
    Word32((i + c_iMid) % c_iN32) += r;
    r += (j < iLength ? pKey[j] : 0u) + uint32_t(i);
    Word32((i + c_iMid + c_iLag) % c_iN32) += r;
    Word32(i) = r;
    i = (i + 1) % c_iN32;
  }
  for (j = 0; j < c_iN32; ++j) {
    r = Mix2(Word32(i) + Word32((i + c_iMid) % c_iN32) + Word32((i + c_iN32 - 1) % c_iN32));
    Word32((i + c_iMid) % c_iN32) ^= r;
    r -= uint32_t(i);
    Word32((i + c_iMid + c_iLag) % c_iN32) ^= r;
    Word32(i) = r;
    i = (i + 1) % c_iN32;
  }
  g_xGenerator.iIndex = c_iN32;
  CertifyPeriod();
  g_xGenerator.bInitialised = true;
}

uint32_t gen_rand32() {
  if (g_xGenerator.iIndex >= c_iN32) {
    RegenerateAll(g_xGenerator.state);
    g_xGenerator.iIndex = 0;
  }
  return Word32(g_xGenerator.iIndex++);
}

uint64_t gen_rand64() {
  if (g_xGenerator.iIndex >= c_iN32) {
    RegenerateAll(g_xGenerator.state);
    g_xGenerator.iIndex = 0;
  }
  const int i = g_xGenerator.iIndex & ~1;
  const uint64_t r = uint64_t(Word32(i)) | (uint64_t(Word32(i + 1)) << 32);
  g_xGenerator.iIndex += 2;
  return r;
}

void fill_array32(uint32_t* pArray, int iSize) {
  if (!pArray || iSize < c_iN32 || iSize % 4 != 0) {
    QV_LOG_ERROR(0, "fill_array32", "refused a fill of %d values (need a multiple of 4, at least %d)", iSize,
                 c_iN32);
    return;
  }
  GenerateArray(g_xGenerator.state, reinterpret_cast<unsigned char*>(pArray), iSize / 4);
  g_xGenerator.iIndex = c_iN32;
}

void fill_array64(uint64_t* pArray, int iSize) {
  if (!pArray || iSize < c_iN32 / 2 || iSize % 2 != 0) {
    QV_LOG_ERROR(0, "fill_array64", "refused a fill of %d values (need a multiple of 2, at least %d)", iSize,
                 c_iN32 / 2);
    return;
  }
  GenerateArray(g_xGenerator.state, reinterpret_cast<unsigned char*>(pArray), iSize / 2);
  g_xGenerator.iIndex = c_iN32;
}

const char* get_idstring() { return "SFMT-19937:122-18-1-11-1:dfffffef-ddfecb7f-bffaffff-bffffff6"; }

}  // namespace Arvenne::Math
