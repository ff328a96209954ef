// The AI driver base on its own: the cornering-speed rule, the point
// classification around a car, the up vector without ground, the request
// timer and the neighbour flags.
#include "racing/ai/ai_base.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "racing/ai/ai_driver.h"

namespace Arvenne::Racing::Test {
namespace {

constexpr float c_fDeg = 3.14159265358979f / 180.0f;

TEST(Tz5AiBaseCornering, OneRuleForEveryBank) {
  struct Case {
    const char* name;
    float friction, radius, bank;
    bool towards;
    float maxSpeed, expected;
  };
  const float flat = std::sqrt(1.2f * 9.81f * 10.0f);
  const float t10 = std::tan(10.0f * c_fDeg);
  const float in10 = std::sqrt((1.2f + t10) / (1.0f - 1.2f * t10) * 9.81f * 50.0f);
  const float out10 = std::sqrt((1.2f - t10) / (1.2f * t10 + 1.0f) * 9.81f * 50.0f);
  const float outNeg10 = std::sqrt((1.2f + t10) / (1.0f - 1.2f * t10) * 9.81f * 50.0f);
  const Case cases[] = {
      {"flat, no cap", 1.2f, 10.0f, 0.0f, false, 0.0f, flat},
      {"flat, cap above", 1.2f, 10.0f, 0.0f, true, 20.0f, flat},
      {"flat, cap below", 1.2f, 10.0f, 0.0f, true, 5.0f, 5.0f},
      {"10 degrees towards the inside", 1.2f, 50.0f, 10.0f * c_fDeg, true, 0.0f, in10},
      {"10 degrees away from the inside", 1.2f, 50.0f, 10.0f * c_fDeg, false, 0.0f, out10},
      {"-10 degrees away is 10 towards", 1.2f, 50.0f, -10.0f * c_fDeg, false, 0.0f, outNeg10},
      {"a bank leaving no grip stops the car", 0.1f, 50.0f, 10.0f * c_fDeg, false, 0.0f, 0.0f},
      {"a bank steeper than the grip", 1.0f, 50.0f, 50.0f * c_fDeg, false, 30.0f, 0.0f},
      {"an inward bank that holds any speed: the cap", 1.2f, 50.0f, 45.0f * c_fDeg, true, 60.0f, 60.0f},
      {"an inward bank that holds any speed: no cap", 1.2f, 50.0f, 45.0f * c_fDeg, true, 0.0f, FLT_MAX},
      {"no radius", 1.2f, 0.0f, 0.0f, false, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    const float speed = Tz5AiBase::CorneringSpeed(c.friction, 9.81f, c.radius, c.bank, c.towards, c.maxSpeed);
    EXPECT_FALSE(std::isnan(speed)) << c.name;
    EXPECT_NEAR(speed, c.expected, c.expected * 1e-5f) << c.name;
  }
  EXPECT_NEAR(flat, 10.85f, 0.01f);
}

class BaseDriver : public ::testing::Test {
 protected:
  Tz5Ai m_oDriver{nullptr, true};
};

TEST_F(BaseDriver, WithoutGroundTheUpVectorIsWorldZ) {
  EXPECT_EQ(m_oDriver.GetUpVector(), Math::Vector3(0.0f, 0.0f, 1.0f));
  // Without a car the friction is the fixed one, and the cornering speed
  // on it that of the flat case.
  EXPECT_EQ(m_oDriver.GetFriction(), 1.2f);
  EXPECT_NEAR(m_oDriver.GetCorneringSpeed(10.0f, 0.0f, false, 0.0f), 10.85f, 0.01f);
}

TEST_F(BaseDriver, ClassifiesPointsAroundTheCar) {
  // A car without actor stands at the origin facing -Y, its left on +X.
  m_oDriver.m_vFootprint = Math::Vector3(1.8f, 4.0f, 1.4f);
  // Front and rear limit: 4 * 0.5 * 1.2 * 0.75 = 1.8 m.
  struct Case {
    Math::Vector3 point;
    int expected;
  };
  const Case cases[] = {
      {{0.5f, -3.0f, 0.0f}, E_POINT_FRONT | E_POINT_LEFT},
      {{-0.5f, -3.0f, 0.0f}, E_POINT_FRONT | E_POINT_RIGHT},
      {{0.5f, 3.0f, 0.0f}, E_POINT_REAR | E_POINT_LEFT},
      {{-0.5f, 1.9f, 2.0f}, E_POINT_REAR | E_POINT_RIGHT},
      {{2.0f, 1.0f, 0.0f}, E_POINT_ALONGSIDE | E_POINT_LEFT},
      {{-2.0f, -1.0f, 0.0f}, E_POINT_ALONGSIDE | E_POINT_RIGHT},
  };
  for (const Case& c : cases)
    EXPECT_EQ(m_oDriver.ClassifyPoint(c.point, Math::Vector3(0.0f, 0.0f, 0.0f)), c.expected)
        << c.point.x << ", " << c.point.y;
}

TEST_F(BaseDriver, RequestTimerRefusesWhileRunning) {
  EXPECT_TRUE(m_oDriver.Tz5AiBase::RequestTimer(2.0f, false));
  EXPECT_TRUE(m_oDriver.m_bTimerActive);
  EXPECT_FALSE(m_oDriver.Tz5AiBase::RequestTimer(5.0f, true));
  EXPECT_EQ(m_oDriver.m_fTimerDuration, 2.0f);
  EXPECT_FALSE(m_oDriver.m_bTimerFlag);
  m_oDriver.Tz5AiBase::Reset();
  EXPECT_FALSE(m_oDriver.m_bTimerActive);
  EXPECT_EQ(m_oDriver.m_fTimerDuration, -1.0f);
  EXPECT_EQ(m_oDriver.GetForcedMaxSpeed(), FLT_MAX);
  m_oDriver.SetForcedMaxSpeed(0.0f);
  EXPECT_EQ(m_oDriver.GetForcedMaxSpeed(), 0.0f);
}

TEST_F(BaseDriver, NeighbourFlagsAreTheUnionOfTheEntries) {
  Tz5Ai other(nullptr, true);
  m_oDriver.m_aNeighbours.push_back({&other, E_POINT_FRONT | E_POINT_LEFT});
  m_oDriver.m_aNeighbours.push_back({nullptr, E_POINT_REAR});
  m_oDriver.UpdateNeighbourFlags();
  EXPECT_TRUE(m_oDriver.HasNeighbourFlags(E_POINT_FRONT | E_POINT_REAR));
  EXPECT_FALSE(m_oDriver.HasNeighbourFlags(E_POINT_RIGHT));
  EXPECT_TRUE(m_oDriver.HasNeighbour(&other));
  m_oDriver.ClearNeighbours();
  EXPECT_FALSE(m_oDriver.HasNeighbour(&other));
  EXPECT_FALSE(m_oDriver.HasNeighbourFlags(E_POINT_FRONT));
}

TEST(Tz5AiCommands, SteerDelayReverseGearAndBounds) {
  // 0.05 s delay, 0.01 s step: at most 0.2 per step.
  EXPECT_NEAR(Tz5Ai::ApplySteerDelay(1.0f, 0.0f, 0.01f, 0.05f), 0.2f, 1e-6f);
  EXPECT_NEAR(Tz5Ai::ApplySteerDelay(-1.0f, 0.5f, 0.01f, 0.05f), 0.3f, 1e-6f);
  EXPECT_NEAR(Tz5Ai::ApplySteerDelay(0.1f, 0.0f, 0.01f, 0.05f), 0.1f, 1e-6f);
  EXPECT_EQ(Tz5Ai::ApplySteerDelay(0.7f, 0.0f, 0.01f, 0.0f), 0.7f);
  Tz5Ai driver(nullptr, true);
  driver.m_SkillPerformance.fMaxAccelerator = 0.6f;
  EXPECT_EQ(driver.ApplySpeedBounds(0.9f), 0.6f);
  EXPECT_EQ(driver.ApplySpeedBounds(-1.0f), -1.0f);
  EXPECT_EQ(driver.ApplySpeedBounds(-0.3f), -0.3f);
  // Without a car there is no reverse gear.
  EXPECT_EQ(driver.ApplyReverseGear(-0.4f), -0.4f);
}

}  // namespace
}  // namespace Arvenne::Racing::Test
