#include "engine/reflection/runtime_platform.h"

#include <gtest/gtest.h>

using namespace Arvenne::Core;

namespace {

TEST(RuntimePlatform, ConversionsFollowTheTables) {
  EXPECT_STREQ(ConvertToPlateform(RuntimePlatform::XBoxOneScorpio).GetName(), "XBOXONE");
  EXPECT_STREQ(ConvertToRuntimePlatformFamily(RuntimePlatform(RuntimePlatform::Value(7))).GetName(), "ScarlettLockhart");
  EXPECT_STREQ(RuntimePlatform(RuntimePlatform::PS4Neo).GetDescription(), "PlayStation 4 PRO");
  EXPECT_STREQ(Platform(Platform::PS5).GetDescription(), "PlayStation 5");
  // Out of range maps to the enumerations' counts.
  RuntimePlatform outside;
  outside.SetIndex(12);
  EXPECT_EQ(ConvertToPlateform(outside).GetValue(), Platform::Count);
  EXPECT_EQ(ConvertToRuntimePlatformFamily(outside).GetValue(), RuntimePlatform::Count);
  EXPECT_EQ(Platform::GetCount(), 7u);
  EXPECT_STREQ(Platform(Platform::Count).GetName(), "The end");
  EXPECT_EQ(RuntimePlatform::GetCount(), 10u);
  EXPECT_STREQ(RuntimePlatform(RuntimePlatform::ScarlettAnaconda).GetName(), "ScarlettAnaconda");
  EXPECT_STREQ(RuntimePlatform(RuntimePlatform::ScarlettAnaconda).GetDescription(), "Scarlett Anaconda");

  EXPECT_EQ(GetHardwarePlatform().GetValue(), Platform::PC);
  EXPECT_EQ(GetHardwareRuntimePlatform().GetValue(), RuntimePlatform::PC);
  EXPECT_EQ(GetHardwareRuntimePlatformFamily().GetValue(), RuntimePlatform::PC);
  EXPECT_TRUE(IsCurrentHardwarePlatform(Platform::PC));
  EXPECT_FALSE(IsCurrentHardwarePlatform(Platform::SWITCH));
}

TEST(RuntimePlatform, VirtualPlatformFollowsTheChosenRuntime) {
  EXPECT_EQ(GetVirtualRuntimePlatform().GetValue(), RuntimePlatform::PC);
  SetVirtualRuntimePlatform(RuntimePlatform::PS4Neo);
  EXPECT_STREQ(GetVirtualPlatform().GetName(), "PS4");
  EXPECT_STREQ(GetVirtualRuntimePlatformFamily().GetName(), "PS4");
  EXPECT_STREQ(GetVirtualRuntimePlatform().GetName(), "PS4Neo");
  EXPECT_TRUE(IsCurrentDefaultRuntimePlatform(RuntimePlatform::PS4));
  EXPECT_FALSE(IsCurrentDefaultRuntimePlatform(RuntimePlatform::PC));
  SetVirtualRuntimePlatform(RuntimePlatform::PC);
  EXPECT_TRUE(IsCurrentDefaultRuntimePlatform(RuntimePlatform::PC));
}

}  // namespace
