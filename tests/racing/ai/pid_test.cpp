#include "racing/ai/pid.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/support/allocation_counter.h"

namespace {

using Arvenne::Racing::Tz5Pid;

// Exposes the ring for the tests that look at what a sample stored.
class OpenPid : public Tz5Pid {
 public:
  using Tz5Pid::Tz5Pid;
  float StoredError(int i) const { return m_afErrors[i]; }
  float StoredDelta(int i) const { return m_afDeltas[i]; }
  int Head() const { return m_iHead; }
  float WindowLeft() const { return m_fWindowLeft; }
};

TEST(Tz5Pid, SamplesThroughTheDeadZoneAndTheWindow) {
  struct Case {
    const char* szName;
    float fDeadZone;
    int iSize;
    int iSamples;  // samples of the error below, 0.01 s apart
    float fError;
    float fKp, fKi, fKd;
    float fExpectedStored;  // in the newest slot
    float fExpectedIntegral;
    float fExpectedCompute;
    bool bExpectedFull;
  };
  const Case cases[] = {
      {"dead zone swallows a small negative error", 0.5f, 16, 1, -0.3f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, false},
      {"dead zone keeps the sign of a large error", 0.5f, 16, 1, -2.0f, 1.0f, 0.0f, 0.0f, -1.5f, -0.015f, -1.5f, false},
      {"three samples give P + I only", 0.0f, 16, 3, 2.0f, 1.0f, 10.0f, 100.0f, 2.0f, 0.06f, 2.0f + 0.6f, false},
      // Five 0.01 s samples in a ring of four: the fifth overwrites the first
      // slot and scales the integral up to the 0.3 s window.
      {"a ring filled before the window elapses is scaled to it", 0.0f, 4, 5, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f,
       0.05f * 0.3f / 0.05f, 0.3f, true},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.szName);
    OpenPid pid(tc.fKp, tc.fKi, tc.fKd, tc.iSize);
    pid.SetDeadZone(tc.fDeadZone);
    for (int i = 0; i < tc.iSamples; ++i) pid.AddSample(tc.fError, 0.01f);
    EXPECT_FLOAT_EQ(pid.StoredError(pid.Head()), tc.fExpectedStored);
    EXPECT_NEAR(pid.GetIntegral(), tc.fExpectedIntegral, 1e-5f);
    EXPECT_NEAR(pid.Compute(), tc.fExpectedCompute, 1e-4f);
    EXPECT_EQ(pid.IsWindowFull(), tc.bExpectedFull);
  }
}

TEST(Tz5Pid, SampleWithoutTimeChangesNothing) {
  OpenPid pid(1.0f, 1.0f, 1.0f, 8);
  pid.AddSample(1.0f, 0.01f);
  const float fLeft = pid.WindowLeft();
  pid.AddSample(5.0f, 0.0f);
  pid.AddSample(5.0f, -0.01f);
  EXPECT_EQ(pid.Head(), 0);
  EXPECT_FLOAT_EQ(pid.GetError(), 1.0f);
  EXPECT_FLOAT_EQ(pid.GetIntegral(), 0.01f);
  EXPECT_FLOAT_EQ(pid.WindowLeft(), fLeft);
  EXPECT_FLOAT_EQ(pid.StoredDelta(1), 0.0f);
}

// A constant error: P 1, the integral held at the window (0.3 s of error 1;
// the window keeps the sample that crosses its end, so up to one 0.01 s
// sample more) and no derivative, across several window restarts (which put
// the ring back at slot 0) and without allocating.
TEST(Tz5Pid, ConstantErrorHoldsSteadyAcrossWindowRestarts) {
  Tz5Pid pid(1.0f, 0.5f, 0.5f, 1300);
  float afOut[100], afIntegral[100], afD[100];
  int iAllocations = 0;
  {
    Arvenne::Test::AllocationCounter allocations;
    for (int i = 0; i < 100; ++i) {
      pid.AddSample(1.0f, 0.01f);
      afOut[i] = pid.Compute();
      afIntegral[i] = pid.GetIntegral();
      afD[i] = pid.GetLastD();
    }
    iAllocations = allocations.Get();
  }
  EXPECT_EQ(iAllocations, 0);
  for (int i = 29; i < 100; ++i) {
    SCOPED_TRACE(i + 1);
    EXPECT_NEAR(afOut[i], 1.15f, 0.0051f);
    EXPECT_GE(afIntegral[i], 0.3f - 1e-4f);
    EXPECT_LE(afIntegral[i], 0.31f + 1e-4f);
    EXPECT_NEAR(afD[i], 0.0f, 1e-4f);
  }
}

TEST(Tz5Pid, RampGivesItsSlopeAsDerivative) {
  Tz5Pid pid(0.0f, 0.0f, 1.0f, 1300);
  float fDerivative = 0.0f;
  for (int i = 1; i <= 25; ++i) {
    pid.AddSample(0.01f * static_cast<float>(i), 0.01f);
    fDerivative = pid.Compute();
  }
  EXPECT_NEAR(fDerivative, 1.0f, 0.01f);
  // Past a window restart the derivative still reads the newest samples.
  for (int i = 26; i <= 80; ++i) {
    pid.AddSample(0.01f * static_cast<float>(i), 0.01f);
    fDerivative = pid.Compute();
    EXPECT_NEAR(fDerivative, 1.0f, 0.01f) << i;
  }
}

TEST(Tz5Pid, RingSizeBelowOneIsRefused) {
  for (int iSize : {0, -5}) {
    OpenPid pid(1.0f, 1.0f, 0.0f, iSize);
    EXPECT_EQ(pid.GetSize(), 1);
    pid.AddSample(2.0f, 0.01f);
    pid.AddSample(3.0f, 0.01f);
    EXPECT_EQ(pid.Head(), 0);
    EXPECT_FLOAT_EQ(pid.GetError(), 3.0f);
  }
}

TEST(Tz5Pid, ResetForgetsTheSamples) {
  OpenPid pid(1.0f, 0.0f, 1.0f, 8);
  for (int i = 0; i < 6; ++i) pid.AddSample(static_cast<float>(i), 0.01f);
  pid.Reset();
  EXPECT_EQ(pid.Head(), -1);
  EXPECT_FLOAT_EQ(pid.GetError(), 0.0f);
  EXPECT_FLOAT_EQ(pid.GetDerivative(), 0.0f);
  EXPECT_FLOAT_EQ(pid.StoredError(3), 0.0f);
  EXPECT_FLOAT_EQ(pid.WindowLeft(), 0.3f);
}

}  // namespace
