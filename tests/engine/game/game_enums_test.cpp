#include "engine/game/game_enums.h"

#include <gtest/gtest.h>

#include "engine/lua/lua_script.h"
#include "engine/renderer/graphics_enums.h"
#include "engine/system/system_info.h"

using namespace Arvenne;

TEST(GameEnums, PlayerBindStateNamesItsStates) {
  const char* const names[] = {"None", "WaitingPressStart", "ProfileBinding", "Done", "DeviceLost", "ManualBind",
                               "The end"};
  ASSERT_EQ(PlayerBindState::GetCount(), 7u);
  for (int i = 0; i < 7; ++i) {
    EXPECT_STREQ(PlayerBindState(i).GetName(), names[i]);
    EXPECT_EQ(PlayerBindState(i).GetEnumerator()->m_iValue, i);
  }
  EXPECT_EQ(PlayerBindState().GetIndex(), 0u);
  EXPECT_STREQ(PlayerBindState::c_pClassName, "PlayerBindState");
}

TEST(GameEnums, LoopingAndNameLookUpOfTheEngineEnumerations) {
  using SystemInfo::SystemLanguages;
  EXPECT_STREQ(SystemLanguages(SystemLanguages::ARA).GetNextAndLoop().GetName(), "EN");
  EXPECT_STREQ(SystemLanguages(SystemLanguages::EN).GetPreviousAndLoop().GetName(), "ARA");
  EXPECT_STREQ(Graphics::CubemapViewMode(1).GetNextAndLoop().GetName(), "Cubic");
  EXPECT_STREQ(Graphics::NormalsTexViewMode(0).GetPreviousAndLoop().GetName(), "Converted");
  EXPECT_STREQ(PlayerBindState(5).GetNextAndLoop().GetName(), "None");

  const Core::StringEnumerator* end = PlayerBindState::FindName("The end");
  ASSERT_NE(end, nullptr);
  EXPECT_EQ(end - PlayerBindState::GetStart(), 6);
  EXPECT_EQ(PlayerBindState::FindName("Lost"), nullptr);
  EXPECT_EQ(SystemInfo::SystemRegions::FindName("ATLANTIS"), nullptr);
  EXPECT_NE(Graphics::ImGUITheme::FindName("light"), nullptr);
}

TEST(GameEnums, LaunchModesAndOnlinePlatformsArePublishedToScriptsByName) {
  using Arvenne::Core::LuaScript;
  using Arvenne::Game::LaunchMode;
  using Arvenne::Game::OnlineServicePlatform;
  ASSERT_EQ(LuaScript::CreateGlobalInstance(), 0);
  EXPECT_EQ(LaunchMode::LuaRegister(), 0);
  EXPECT_EQ(OnlineServicePlatform::LuaRegister(), 0);
  EXPECT_EQ(LuaScript::GetInstance()->DoString("assert(LaunchMode.None == 0 and LaunchMode.LoadLevel == 1 "
                                               "and LaunchMode.RaceTest == 5 and LaunchMode.VehicleTest == 7)"),
            0);
  EXPECT_EQ(LuaScript::GetInstance()->DoString("assert(OnlineServicePlatform.Steam == 0 and "
                                               "OnlineServicePlatform.Epic == 1)"),
            0);
  LuaScript::DestroyGlobalInstance();
  EXPECT_EQ(LaunchMode::GetCount(), 9u);
  EXPECT_STREQ(LaunchMode(6).GetName(), "AITrainerTest");
  EXPECT_STREQ(OnlineServicePlatform(2).GetName(), "");
}
