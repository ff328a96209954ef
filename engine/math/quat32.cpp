#include "engine/math/quat32.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace Arvenne::Math {

namespace {

constexpr uint32_t c_uiSignBit = 1u << 9;

// Magnitude code (bits 0-8) of |f|, before the sign is applied.
uint32_t MagnitudeCode(float f) {
  const uint32_t uiBits = std::bit_cast<uint32_t>(f) & 0x7FFFFFFFu;
  const uint32_t e = uiBits >> 23;
  if (e == 127) return 1;
  if (e >= 120 && e <= 126) return (127 - e) * 64 + ((uiBits >> 17) & 63u);
  return 0;  // zero, denormals, below 1/128, 2 and above, infinity and NaN
}

// The signed value of a code with k != 0.
float DecodeNormal(uint32_t uiCode) {
  const uint32_t k = (uiCode >> 6) & 7u, m = uiCode & 63u;
  const uint32_t uiSign = (uiCode & c_uiSignBit) ? 0x80000000u : 0u;
  return std::bit_cast<float>(uiSign | ((127 - k) << 23) | (m << 17));
}

}  // namespace

uint32_t Quat32Normalized::Encode10bitXYZComponent(float f) {
  uint32_t uiCode = MagnitudeCode(f);
  if (f < 0.0f) uiCode |= c_uiSignBit;
  return uiCode;
}

float Quat32Normalized::Decode10bitXYZComponent(uint32_t uiCode) {
  const uint32_t k = (uiCode >> 6) & 7u, m = uiCode & 63u;
  if (k == 0) {
    if (m == 0) return 0.0f;
    // Magnitude 1 keeps its sign, so -1 survives the round trip.
    return (uiCode & c_uiSignBit) ? -1.0f : 1.0f;
  }
  return DecodeNormal(uiCode);
}

uint32_t Quat32Normalized::Encode10bitWComponent(float w) {
  const float a = w >= 0.0f ? 1.0f : -1.0f;
  const float y = a - w;
  uint32_t uiCode = MagnitudeCode(y);
  // The sign follows the side of w, not of y: w = -1 gives y = 0 and must
  // still decode as -1.
  if (y < 0.0f || a < 0.0f) uiCode |= c_uiSignBit;
  return uiCode;
}

float Quat32Normalized::Decode10bitWComponent(uint32_t uiCode) {
  const uint32_t k = (uiCode >> 6) & 7u, m = uiCode & 63u;
  if (k == 0) {
    if (m == 0) return (uiCode & c_uiSignBit) ? -1.0f : 1.0f;
    return -0.0f;
  }
  const float d = DecodeNormal(uiCode);
  return d > 0.0f ? 1.0f - d : -1.0f - d;
}

Quat32Normalized& Quat32Normalized::operator=(const Quaternion& q) {
  const float c[4] = {q.x, q.y, q.z, q.w};
  uint32_t uiDropped = 0;
  for (uint32_t i = 1; i < 4; ++i) {
    if (std::fabs(c[i]) > std::fabs(c[uiDropped])) uiDropped = i;
  }
  const float fSign = c[uiDropped] < 0.0f ? -1.0f : 1.0f;
  uint32_t uiPacked = uiDropped << 30;
  int iShift = 20;
  for (uint32_t i = 0; i < 4; ++i) {
    if (i == uiDropped) continue;
    const float f = c[i] * fSign;
    const uint32_t uiCode = i == 3 ? Encode10bitWComponent(f) : Encode10bitXYZComponent(f);
    uiPacked |= (uiCode & 0x3FFu) << iShift;
    iShift -= 10;
  }
  m_uiPacked = uiPacked;
  return *this;
}

Quaternion::Quaternion(const Quat32Normalized& q) {
  const uint32_t uiDropped = q.m_uiPacked >> 30;
  float c[4];
  float fSum = 0.0f;
  int iShift = 20;
  for (uint32_t i = 0; i < 4; ++i) {
    if (i == uiDropped) continue;
    const uint32_t uiCode = (q.m_uiPacked >> iShift) & 0x3FFu;
    c[i] = i == 3 ? Quat32Normalized::Decode10bitWComponent(uiCode)
                  : Quat32Normalized::Decode10bitXYZComponent(uiCode);
    fSum += c[i] * c[i];
    iShift -= 10;
  }
  // Truncated codes can push the sum a hair past 1; never take the root of a negative.
  c[uiDropped] = std::sqrt(fSum < 1.0f ? 1.0f - fSum : 0.0f);
  x = c[0];
  y = c[1];
  z = c[2];
  w = c[3];
}

Quat3Normalized& Quat3Normalized::operator=(const Quaternion& q) {
  const float fSign = q.w < 0.0f ? -1.0f : 1.0f;
  x = q.x * fSign;
  y = q.y * fSign;
  z = q.z * fSign;
  return *this;
}

Quaternion::Quaternion(const Quat3Normalized& q)
    : x(q.x), y(q.y), z(q.z), w(std::sqrt(1.0f - std::min(1.0f, q.x * q.x + q.y * q.y + q.z * q.z))) {}

namespace {
int16_t ToS16(float f) { return static_cast<int16_t>(std::lrint(std::clamp(f, -1.0f, 1.0f) * 32767.0f)); }
}  // namespace

Quat3s16Normalized& Quat3s16Normalized::operator=(const Quaternion& q) {
  x = ToS16(q.x);
  y = ToS16(q.y);
  z = static_cast<int16_t>((ToS16(q.z) & ~1) | (q.w < 0.0f ? 1 : 0));
  return *this;
}

Quaternion::Quaternion(const Quat3s16Normalized& q) {
  const float k = 1.0f / 32767.0f;
  x = q.x * k;
  y = q.y * k;
  z = q.z * k;
  const float s = x * x + y * y + z * z;
  w = s < 1.0f ? std::sqrt(1.0f - s) : 0.0f;
  if (q.z & 1) w = -w;
}

}  // namespace Arvenne::Math
