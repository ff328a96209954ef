#include "engine/core/origin_shift.h"

#include <gtest/gtest.h>

using Arvenne::Core::OriginShift;
using Arvenne::Math::Vector3;

TEST(OriginShiftTest, HoldsTheTotalShiftCopiedComponentWise) {
  EXPECT_EQ(OriginShift::GetTotalShift().x, 0.0f);
  EXPECT_EQ(OriginShift::GetTotalShift().y, 0.0f);
  EXPECT_EQ(OriginShift::GetTotalShift().z, 0.0f);
  const Vector3& total = OriginShift::GetTotalShift();
  OriginShift::SetTotalShift(Vector3{500.0f, -1000.0f, 2.5f});
  // The reference given out follows every change.
  EXPECT_EQ(total.x, 500.0f);
  EXPECT_EQ(total.y, -1000.0f);
  EXPECT_EQ(total.z, 2.5f);
  OriginShift::SetTotalShift(Vector3{0.0f, 0.0f, 0.0f});
  EXPECT_EQ(total.x, 0.0f);
}
