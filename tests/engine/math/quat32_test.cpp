#include <gtest/gtest.h>

#include <cmath>

#include "engine/math/quat32.h"
#include "engine/math/transform.h"
#include "tests/engine/math/math_expect.h"

using namespace Arvenne::Math;

TEST(Quat32Normalized, XyzComponentCodes) {
  struct Case {
    float in;
    uint32_t code;
    float decoded;
  };
  const Case cases[] = {
      {0.75f, 96, 0.75f},          {-0.75f, 608, -0.75f}, {0.005f, 0, 0.0f},   {0.7071068f, 90, 0.703125f},
      {1.0f, 1, 1.0f},             {-1.0f, 513, -1.0f},   {0.0f, 0, 0.0f},     {1.0f / 128, 7 * 64, 1.0f / 128},
      {0.5f, 64 * 1, 0.5f},        {0.99f, 64 + 62, 0.984375f},               {2.0f, 0, 0.0f},
      {F_INFINITY, 0, 0.0f},       {F_MATH_NAN, 0, 0.0f},
  };
  for (const Case& c : cases) {
    const uint32_t code = Quat32Normalized::Encode10bitXYZComponent(c.in);
    EXPECT_EQ(code, c.code) << c.in;
    EXPECT_EQ(Quat32Normalized::Decode10bitXYZComponent(code), c.decoded) << c.in;
  }
}

TEST(Quat32Normalized, WComponentCodes) {
  struct Case {
    float in;
    uint32_t code;
    float decoded;
  };
  const Case cases[] = {
      {1.0f, 0, 1.0f},     {-1.0f, 512, -1.0f},   {0.5f, 64, 0.5f},  {-0.5f, 576, -0.5f},
      {0.0f, 1, -0.0f},    {0.75f, 128, 0.75f},   {-0.99f, 512 + 7 * 64 + 17, -0.9901123f},
  };
  for (const Case& c : cases) {
    const uint32_t code = Quat32Normalized::Encode10bitWComponent(c.in);
    EXPECT_EQ(code, c.code) << c.in;
    EXPECT_NEAR(Quat32Normalized::Decode10bitWComponent(code), c.decoded, 1e-6f) << c.in;
  }
  EXPECT_TRUE(std::signbit(Quat32Normalized::Decode10bitWComponent(1)));
}

TEST(Quat32Normalized, PacksAndUnpacksRotations) {
  const Quaternion cases[] = {
      QuaternionFromEuler(Vector3(0.1f, 0.2f, 0.3f)),   // w largest
      QuaternionFromEuler(Vector3(3.0f, 0.2f, -0.3f)),  // x largest
      QuaternionFromEuler(Vector3(0.2f, -2.9f, 0.1f)),  // y largest
      QuaternionFromEuler(Vector3(0.1f, 0.3f, 3.1f)),   // z largest
      Q_QUATERNION_IDENTITY,
      Quaternion(0, 0, 0, -1),
  };
  for (const Quaternion& q : cases) {
    const Quat32Normalized packed(q);
    const Quat32Normalized negated(-q);
    EXPECT_EQ(packed.m_uiPacked, negated.m_uiPacked);
    const Quaternion back(packed);
    EXPECT_NEAR(back.Length(), 1.0f, 0.02f);
    EXPECT_TRUE(Arvenne::Math::Test::SameRotation(back, q, 0.02f));
    // The dropped component is rebuilt non-negative.
    const float c[4] = {back.x, back.y, back.z, back.w};
    EXPECT_GE(c[packed.m_uiPacked >> 30], 0.0f);
  }
}
