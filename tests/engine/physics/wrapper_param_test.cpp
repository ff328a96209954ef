#include "engine/physics/wrapper_param.h"

#include <gtest/gtest.h>

#include "tests/support/log_capture.h"

using Arvenne::Physics::WrapperParam;

TEST(WrapperParam, NeverSetGivesTheFallbackAndWarnsOncePerRead) {
  LogCapture log;
  WrapperParam<float> value;
  const float fallback = 2.5f;
  EXPECT_EQ(&value.GetIfValid(fallback), &fallback);
  EXPECT_EQ(value.GetIfValid(fallback), 2.5f);
  EXPECT_EQ(CountOccurrences(log.Take(), "a physics parameter is not valid"), 2);

  WrapperParam<bool> flag;
  EXPECT_TRUE(flag.GetIfValid(true));
  EXPECT_EQ(CountOccurrences(log.Take(), "a physics parameter is not valid"), 1);
}

TEST(WrapperParam, UseFallbackGivesTheFallbackSilently) {
  LogCapture log;
  WrapperParam<float> value(7.0f);
  value.SetUseFallback(true);
  EXPECT_EQ(value.GetIfValid(1.0f), 1.0f);
  WrapperParam<bool> flag(false);
  flag.SetUseFallback(true);
  EXPECT_TRUE(flag.GetIfValid(true));
  EXPECT_TRUE(log.Take().empty());
}

TEST(WrapperParam, SetValueWinsOverADifferentFallback) {
  LogCapture log;
  WrapperParam<float> value;
  value = 3.0f;
  EXPECT_EQ(value.GetIfValid(9.0f), 3.0f);
  WrapperParam<bool> flag(false);
  EXPECT_FALSE(flag.GetIfValid(true));
  EXPECT_TRUE(log.Take().empty());
  value.Invalidate();
  EXPECT_EQ(value.GetIfValid(9.0f), 9.0f);
}
