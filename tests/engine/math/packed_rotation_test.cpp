#include <gtest/gtest.h>

#include <bit>
#include <cmath>

#include "engine/math/half_float.h"
#include "engine/math/quat32.h"
#include "engine/math/transform.h"
#include "tests/engine/math/math_expect.h"

using namespace Arvenne::Math;
using Arvenne::Math::Test::Near;
using Arvenne::Math::Test::SameRotation;

namespace {

uint32_t Field(uint32_t uiWord, int iShift) { return (uiWord >> iShift) & 0x3FFu; }

// Unit quaternions spread over the sphere, reproducible from run to run.
Quaternion SpreadRotation(int i) {
  const float a = 0.37f * i, b = 1.91f * i + 0.2f, c = 0.77f * i - 1.0f;
  return QuaternionFromEuler(Vector3(std::fmod(a, 6.2f), std::fmod(b, 6.2f), std::fmod(c, 6.2f))).Normalize();
}

}  // namespace

TEST(Quat32Normalized, IdentityPacksToTheDroppedWAlone) {
  const Quat32Normalized packed(Q_QUATERNION_IDENTITY);
  EXPECT_EQ(packed.m_uiPacked, 0xC0000000u);
  Quaternion back;
  back = packed;
  EXPECT_EQ(back, Quaternion(0, 0, 0, 1));
}

TEST(Quat32Normalized, DroppedComponentIsTheLargestWithTiesToTheLowerIndex) {
  struct Case {
    Quaternion q;
    uint32_t dropped;
  };
  const Case cases[] = {
      {Quaternion(0.5f, 0.5f, 0.5f, 0.5f), 0},    {Quaternion(-0.5f, 0.5f, -0.5f, 0.5f), 0},
      {Quaternion(0, 0.6f, -0.6f, 0.52915f), 1},  {Quaternion(0.1f, -0.7f, 0.7f, 0.1f), 1},
      {Quaternion(0.1f, 0.1f, -0.9f, 0.41f), 2},  {Quaternion(0.6f, 0, 0, -0.8f), 3},
  };
  for (const Case& c : cases) EXPECT_EQ(Quat32Normalized(c.q).m_uiPacked >> 30, c.dropped) << c.q.x << " " << c.q.w;
}

TEST(Quat32Normalized, OppositeQuaternionsPackAlikeAndDecodeToTheSameRotation) {
  for (int i = 0; i < 200; ++i) {
    const Quaternion q = SpreadRotation(i);
    const Quat32Normalized packed(q);
    EXPECT_EQ(packed.m_uiPacked, Quat32Normalized(-q).m_uiPacked) << i;
    const Quaternion back(packed);
    EXPECT_TRUE(SameRotation(back, q, 0.02f)) << i;
    EXPECT_GE(back[static_cast<int>(packed.m_uiPacked >> 30)], 0.0f);
  }
}

TEST(Quat32Normalized, WCodesNearZeroAndNearAFullTurn) {
  // x dropped; w kept as exactly 0: its distance to 1 is 1, code 1, decoded 0.
  const Quat32Normalized zeroW(Quaternion(0.8f, 0.6f, 0, 0));
  EXPECT_EQ(Field(zeroW.m_uiPacked, 0), 1u);
  EXPECT_EQ(Quaternion(zeroW).w, 0.0f);

  // A w within 2^-7 of ±1 codes as 0 or 512 and comes back as exactly ±1.
  for (float w : {0.995f, 0.9999f, 1.0f}) {
    EXPECT_EQ(Quat32Normalized::Encode10bitWComponent(w), 0u) << w;
    EXPECT_EQ(Quat32Normalized::Encode10bitWComponent(-w), 512u) << w;
    EXPECT_EQ(Quat32Normalized::Decode10bitWComponent(0), 1.0f);
    EXPECT_EQ(Quat32Normalized::Decode10bitWComponent(512), -1.0f);
  }
  // Just outside that band the distance gets a code of its own.
  EXPECT_NE(Quat32Normalized::Encode10bitWComponent(0.99f), 0u);
}

TEST(Quat32Normalized, TinyKeptComponentKeepsItsSignBitButDecodesToZero) {
  const Quaternion q = Quaternion(0.001f, -0.002f, 0.6f, 0.8f).Normalize();  // w dropped
  const Quat32Normalized packed(q);
  ASSERT_EQ(packed.m_uiPacked >> 30, 3u);
  EXPECT_EQ(Field(packed.m_uiPacked, 20), 0u);
  EXPECT_EQ(Field(packed.m_uiPacked, 10), 512u);  // sign only
  const Quaternion back(packed);
  EXPECT_EQ(back.x, 0.0f);
  EXPECT_EQ(back.y, 0.0f);
  EXPECT_FALSE(std::signbit(back.y));
}

TEST(Quat3Normalized, DecodeRebuildsANonNegativeW) {
  Quat3Normalized packed;
  packed.x = 0.6f;
  packed.y = 0;
  packed.z = 0;
  Quaternion q;
  q = packed;
  EXPECT_EQ(q, Quaternion(0.6f, 0, 0, 0.8f));
  packed.x = 0.8f;
  packed.y = 0.8f;  // sum above 1: w is 0, not NaN
  q = packed;
  EXPECT_EQ(q.w, 0.0f);

  const Quaternion turned = SpreadRotation(7);
  q = Quat3Normalized(turned.w < 0 ? turned : -turned);  // the writer stores the w ≥ 0 form
  EXPECT_TRUE(SameRotation(q, turned, 1e-5f));
  EXPECT_GE(q.w, 0.0f);
}

TEST(Quat3s16Normalized, IntegersAndTheSignOfWInTheLowestBitOfZ) {
  Quat3s16Normalized packed;
  packed.x = 32767;
  packed.y = 0;
  packed.z = 0;
  Quaternion q;
  q = packed;
  EXPECT_EQ(q, Quaternion(1, 0, 0, 0));

  packed.x = 0;
  packed.z = 1;
  q = packed;
  const float fUnit = 1.0f / 32767.0f;
  EXPECT_EQ(q.z, fUnit);  // the bit still counts in z
  EXPECT_EQ(q.w, -std::sqrt(1.0f - fUnit * fUnit));

  for (int i = 0; i < 50; ++i) {
    const Quaternion source = SpreadRotation(i);
    Quaternion back;
    back = Quat3s16Normalized(source);
    // w rebuilt from the others loses precision near 0, but keeps its sign.
    EXPECT_TRUE(Near(back, source, 2e-3f)) << i;
  }
}

TEST(HalfFloat, DecodesExactlyIncludingSubnormalsAndInfinities) {
  struct Case {
    uint16_t half;
    float value;
  };
  const Case cases[] = {{0x3C00, 1.0f},         {0xC000, -2.0f},       {0x7C00, F_INFINITY},
                        {0xFC00, -F_INFINITY}, {0x0001, 0x1p-24f},    {0x03FF, 0x3FFp-24f},
                        {0x0400, 0x1p-14f},    {0x7BFF, 65504.0f},    {0x3555, 0x1.554p-2f}};
  for (const Case& c : cases) EXPECT_EQ(HalfToFloat(c.half), c.value) << std::hex << c.half;
  EXPECT_TRUE(std::signbit(HalfToFloat(0x8000)));
  EXPECT_TRUE(std::isnan(HalfToFloat(0x7E00)));

  Vector3::Vector3F16 h;
  h.x = 0x3C00;
  h.y = 0x7C00;
  h.z = 0x0001;
  EXPECT_EQ(Vector3(h), Vector3(1.0f, F_INFINITY, 0x1p-24f));
}

TEST(HalfFloat, EveryHalfSurvivesARoundTripAndEncodingRoundsToEven) {
  for (uint32_t h = 0; h < 0x10000; ++h) {
    const float f = HalfToFloat(static_cast<uint16_t>(h));
    if (std::isnan(f)) {
      EXPECT_TRUE(std::isnan(HalfToFloat(FloatToHalf(f))));
      continue;
    }
    ASSERT_EQ(FloatToHalf(f), h) << std::hex << h;
  }
  struct Case {
    float value;
    uint16_t half;
  };
  const Case cases[] = {
      {1.0f + 0x1p-11f, 0x3C00},           // halfway, to the even neighbour below
      {1.0f + 3 * 0x1p-11f, 0x3C02},       // halfway, to the even neighbour above
      {1.0f + 0x1p-11f + 0x1p-20f, 0x3C01},  // just above halfway
      {65520.0f, 0x7C00},                  // rounds past the largest half
      {0x1p-25f, 0x0000},                  // halfway to the smallest subnormal: even is 0
      {0x1.8p-25f, 0x0001},
      {-0x1p-30f, 0x8000},
  };
  for (const Case& c : cases) EXPECT_EQ(FloatToHalf(c.value), c.half) << c.value;
}

TEST(HalfFloat, UnitVectorFromTwoHalves) {
  Vector3::Vector3F16Normalize n;
  n.x = FloatToHalf(0.8f);
  n.y = FloatToHalf(0.8f);
  EXPECT_EQ(Vector3(n).z, 0.0f);  // sum above 1 gives 0, not NaN

  const Vector3 v = Vector3(0.3f, -0.4f, 0.5f).Normalize();
  Vector3 back;
  back = Vector3::Vector3F16Normalize(v);
  EXPECT_TRUE(Near(back, v, 1e-3f));
  back = Vector3::Vector3F16Normalize(-v);
  EXPECT_TRUE(Near(back, Vector3(-v.x, -v.y, v.z), 1e-3f));  // z comes back non-negative
  back = Vector3::Vector3F16(Vector3(1.5f, -1000, 0.1f));
  EXPECT_TRUE(Near(back, Vector3(1.5f, -1000, 0.1f), 1e-4f));
}
