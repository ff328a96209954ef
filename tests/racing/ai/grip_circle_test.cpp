#include "racing/ai/grip_circle.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Arvenne::Racing::Tz5GripCircle;

TEST(Tz5GripCircle, SplitsTheBudgetBetweenTurnAndAcceleration) {
  const float fStraight = Tz5GripCircle::c_fStraightRadius;
  struct Case {
    const char* szName;
    float fSpeed, fRadius, fX;
    float fExpectedRatio, fExpectedReturn;
  };
  // Budget 12 m/s² throughout; the lateral demand is v² / R.
  const Case cases[] = {
      {"straight keeps the whole budget", 30.0f, fStraight, 0.0f, 1.0f, 12.0f},
      {"straight while braking keeps the whole budget", 30.0f, fStraight, -5.0f, 1.0f, 12.0f},
      {"no radius means no turn", 30.0f, 0.0f, 0.0f, 1.0f, 12.0f},
      {"a turn of 8 leaves sqrt(80)", 20.0f, 50.0f, 0.0f, std::sqrt(80.0f) / 12.0f, std::sqrt(80.0f)},
      {"a right turn counts the same", 20.0f, -50.0f, 0.0f, std::sqrt(80.0f) / 12.0f, std::sqrt(80.0f)},
      {"a demand of 18 goes negative", 30.0f, 50.0f, 0.0f, -std::sqrt(108.0f) / 12.0f, std::sqrt(108.0f)},
      {"a demand of twice the budget gives -1", 20.0f, 400.0f / 24.0f, 0.0f, -1.0f, 12.0f},
      {"accelerating in a turn is limited by the turn", 20.0f, 50.0f, 6.0f, std::sqrt(80.0f) / 12.0f,
       std::sqrt(108.0f)},
      {"accelerating straight is limited by the acceleration", 0.0f, fStraight, 6.0f, std::sqrt(108.0f) / 12.0f,
       std::sqrt(108.0f)},
      {"accelerating at the budget leaves nothing", 0.0f, fStraight, 12.0f, 0.0f, 0.0f},
      {"accelerating above the budget leaves nothing", 0.0f, fStraight, 20.0f, 0.0f, 0.0f},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.szName);
    float fRatio = 99.0f;
    const float fLeft = Tz5GripCircle::ComputeFrom(12.0f, tc.fSpeed, tc.fRadius, tc.fX, fRatio);
    EXPECT_NEAR(fRatio, tc.fExpectedRatio, 1e-3f);
    EXPECT_NEAR(fLeft, tc.fExpectedReturn, 1e-3f);
  }
  float fRatio = 0.0f;
  Tz5GripCircle::ComputeFrom(12.0f, 20.0f, 50.0f, 0.0f, fRatio);
  EXPECT_NEAR(fRatio, 0.745f, 5e-4f);
}

TEST(Tz5GripCircle, NegativeRatioGrowsWithTheExcess) {
  float fPrevious = 1.0f;
  for (float fDemand = 12.5f; fDemand <= 24.0f; fDemand += 0.5f) {
    float fRatio = 0.0f;
    Tz5GripCircle::ComputeFrom(12.0f, 10.0f, 100.0f / fDemand, 0.0f, fRatio);
    EXPECT_LT(fRatio, 0.0f) << fDemand;
    EXPECT_LT(fRatio, fPrevious) << fDemand;
    fPrevious = fRatio;
  }
}

TEST(Tz5GripCircle, WithoutAVehicleTheFixedBudgetStandsStill) {
  Tz5GripCircle circle(nullptr, true);
  EXPECT_FLOAT_EQ(circle.m_fBudget, 12.0f);
  EXPECT_FLOAT_EQ(circle.m_fBudgetScale, 1.2f);
  float fRatio = 0.0f;
  EXPECT_FLOAT_EQ(circle.Compute(0.0f, fRatio), 12.0f);
  EXPECT_FLOAT_EQ(fRatio, 1.0f);
  Tz5GripCircle derived(nullptr, false);
  EXPECT_FLOAT_EQ(derived.GetBudget(), 12.0f);
}

}  // namespace
