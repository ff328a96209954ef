#include "engine/core/tracked_value.h"

#include <gtest/gtest.h>

using namespace Arvenne::Core;

TEST(TrackedVar, HistoryIsSizedExactlyOnceAtConstruction) {
  float speed = 0.0f;
  TrackedVar var(&speed, "Car/Speed", true);
  EXPECT_EQ(var.m_aHistory.size(), 30000);
  EXPECT_EQ(var.m_aHistory.capacity(), 30000);
  EXPECT_EQ(var.m_uiHistoryLength, 30000u);
  EXPECT_EQ(var.m_uiSampleIndex, 0u);
  EXPECT_STREQ(var.m_sName.c_str(), "Car/Speed");

  TrackedGroup group("Car");
  EXPECT_STREQ(group.m_sName.c_str(), "Car");
  EXPECT_EQ(group.m_aVars.size(), 0);
}
