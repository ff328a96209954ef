#include "engine/core/value_tracker.h"

#include <gtest/gtest.h>

#include <limits>

namespace Arvenne::Core {
// Tracking is off in this build; the tests switch it on to reach the sampling.
struct ValueTrackerTestAccess {
  static void Enable(bool on) { ValueTracker::s_bTrackingEnabled = on; }
  static void Update(ValueTracker& tracker, ValueTracker::E_TRACKED_FREQUENCY f, float seconds) {
    tracker._Update(f, seconds);
  }
};
}  // namespace Arvenne::Core

using namespace Arvenne;
using namespace Arvenne::Core;

namespace {

class ValueTrackerTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(ValueTracker::CreateInstance(), 0); }
  void TearDown() override {
    ValueTrackerTestAccess::Enable(false);
    ValueTracker::DestroyInstance();
  }
  ValueTracker& Tracker() { return *ValueTracker::GetInstance(); }
};

TEST_F(ValueTrackerTest, SingletonLifecycleAndSwitchedOffTracking) {
  EXPECT_EQ(ValueTracker::CreateInstance(), 0x10000);
  EXPECT_FALSE(ValueTracker::IsEnabled());
  EXPECT_FALSE(ValueTracker::IsValueTrackingEnabled());
  float speed = 3.0f;
  Tracker().AddVar(&speed, "Car", "Speed", ValueTracker::E_TRACKED_FRAME);
  Tracker().CreateGroup("Empty", ValueTracker::E_TRACKED_FRAME);
  Tracker().FrameUpdate(0.5f);
  EXPECT_EQ(Tracker().GetTrackerVar("Car", "Speed"), nullptr);
  EXPECT_EQ(Tracker().GetGroups(ValueTracker::E_TRACKED_FRAME).size(), 0);
  EXPECT_EQ(Tracker().GetClock(ValueTracker::E_TRACKED_FRAME), 0u);

  ValueTracker* kept = ValueTracker::GetInstance();
  ValueTracker other;
  EXPECT_EQ(ValueTracker::ReplaceInstance(&other), 0);
  EXPECT_EQ(ValueTracker::GetInstance(), &other);
  EXPECT_EQ(ValueTracker::ReplaceInstance(kept), 0);
  EXPECT_EQ(ValueTracker::DestroyInstance(), 0);
  EXPECT_TRUE(ValueTracker::IsNull());
  EXPECT_EQ(ValueTracker::DestroyInstance(), 0x10000);
  EXPECT_EQ(ValueTracker::ReplaceInstance(&other), 0x10000);
}

TEST_F(ValueTrackerTest, NonPositiveTimesChangeNothing) {
  ValueTrackerTestAccess::Enable(true);
  int gear = 2;
  Tracker().AddVar(&gear, "Car", "Gear", ValueTracker::E_TRACKED_INPUT);
  for (float seconds : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), 1e30f})
    ValueTrackerTestAccess::Update(Tracker(), ValueTracker::E_TRACKED_INPUT, seconds);
  EXPECT_EQ(Tracker().GetClock(ValueTracker::E_TRACKED_INPUT), 0u);
  EXPECT_EQ(Tracker().GetTrackerVar("Car", "Gear")->m_uiValidCount, 0u);
  Tracker().InputUpdate(0.25f);
  const TrackedVar* var = Tracker().GetTrackerVar("Car", "Gear");
  ASSERT_EQ(var->m_uiValidCount, 1u);
  EXPECT_EQ(var->GetSample(0).m_fValue, 2.0f);  // an int, read as float
  EXPECT_EQ(var->GetSample(0).m_uiStamp, 250u);
}

TEST_F(ValueTrackerTest, SamplesOlderThanThirtySecondsGoOldestFirst) {
  ValueTrackerTestAccess::Enable(true);
  float value = 0.0f;
  Tracker().AddVar(&value, "G", "Slow", ValueTracker::E_TRACKED_FRAME);
  // 125 ms steps (exact in binary) for 40 seconds.
  for (int step = 1; step <= 320; ++step) {
    value = float(step);
    Tracker().FrameUpdate(0.125f);
  }
  const TrackedVar* var = Tracker().GetTrackerVar("G", "Slow");
  ASSERT_EQ(var->m_uiValidCount, 241u);
  EXPECT_EQ(var->GetSample(0).m_uiStamp, 10000u);
  EXPECT_EQ(var->GetSample(240).m_uiStamp, 40000u);
  EXPECT_EQ(var->GetSample(240).m_fValue, 320.0f);

  // Faster than the ring: it keeps its last 30000 samples.
  float fast = 0.0f;
  Tracker().AddVar(&fast, "Fast", "One", ValueTracker::E_TRACKED_PHYSIC_STEP);
  for (int step = 1; step <= 40000; ++step) {
    fast = float(step);
    Tracker().PhysicStepUpdate(0.001f);
  }
  const TrackedVar* one = Tracker().GetTrackerVar("Fast", "One");
  ASSERT_EQ(one->m_uiValidCount, 30000u);
  EXPECT_EQ(one->GetSample(0).m_fValue, 10001.0f);
  EXPECT_EQ(one->GetSample(29999).m_fValue, 40000.0f);
}

TEST_F(ValueTrackerTest, LookupPrefersTheFirstRateAndRemovalKeepsOrder) {
  ValueTrackerTestAccess::Enable(true);
  float a = 1.0f, b = 2.0f, c = 3.0f;
  Tracker().AddVar(&a, "G", "A", ValueTracker::E_TRACKED_PHYSIC_STEP);
  Tracker().AddVar(&b, "G", "A", ValueTracker::E_TRACKED_INPUT);
  Tracker().AddVar(&c, "G", "C", ValueTracker::E_TRACKED_INPUT);
  EXPECT_EQ(Tracker().GetTrackerVar("G", "A")->m_pValue, &b);
  EXPECT_EQ(Tracker().GetTrackerVar("G", "Z"), nullptr);
  EXPECT_EQ(Tracker().GetTrackerVar("Missing", "A"), nullptr);

  Tracker().RemoveVar(&b);
  const TrackedGroup& group = Tracker().GetGroups(ValueTracker::E_TRACKED_INPUT)[0];
  ASSERT_EQ(group.m_aVars.size(), 1);
  EXPECT_EQ(group.m_aVars[0]->m_pValue, &c);
  Tracker().DestroyGroup("G", ValueTracker::E_TRACKED_INPUT);
  EXPECT_EQ(Tracker().GetTrackerVar("G", "A")->m_pValue, &a);
}

TEST(TrackedGroup, CopiesAreDeepAndMovesTakeOver) {
  float value = 1.0f;
  TrackedGroup group("G");
  group.m_aVars.push_back(QV_NEW(Memory::OT_CoreLib) TrackedVar(&value, "V", true));
  group.Update(5);
  TrackedGroup copy(group);
  ASSERT_EQ(copy.m_aVars.size(), 1);
  EXPECT_NE(copy.m_aVars[0], group.m_aVars[0]);
  EXPECT_EQ(copy.m_aVars[0]->m_uiValidCount, 1u);
  TrackedGroup moved(std::move(copy));
  EXPECT_EQ(moved.m_aVars.size(), 1);
  EXPECT_EQ(copy.m_aVars.size(), 0);
  moved = group;
  EXPECT_EQ(moved.m_aVars.size(), 1);
}

}  // namespace
