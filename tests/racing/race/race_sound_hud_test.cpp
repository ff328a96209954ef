// The racing sound settings and the single reachable HUD.
#include <gtest/gtest.h>

#include "engine/cvar/cvar_manager.h"
#include "engine/game/base_object.h"
#include "racing/race/hud_base.h"
#include "racing/race/race_sound_settings.h"

namespace Arvenne::Racing::Test {
namespace {

TEST(RaceSoundSettings, FourVariablesInRacingSound) {
  struct Row {
    const char* pPath;
    const Core::ICVar* pVariable;
  };
  Tz5RaceSoundSettings& settings = Tz5RaceSoundSettings::Get();
  const Row rows[] = {{"Racing.Sound.CrowdMaxDistanceForUpdate", &settings.m_fCrowdMaxDistanceForUpdate},
                      {"Racing.Sound.WooshEventDebug", &settings.m_bWooshEventDebug},
                      {"Racing.Sound.WooshMaxDistanceForUpdate", &settings.m_fWooshMaxDistanceForUpdate},
                      {"Racing.Sound.WooshEventMaxSpeed", &settings.m_fWooshEventMaxSpeed}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.pPath);
    EXPECT_EQ(Core::CVarManager::FindCVar(String(row.pPath)), row.pVariable);
    EXPECT_EQ(row.pVariable->GetFlag(), 1u);
  }
  EXPECT_EQ(settings.m_fCrowdMaxDistanceForUpdate.Get(), 50.0f);
  EXPECT_FALSE(settings.m_bWooshEventDebug.Get());
  EXPECT_EQ(settings.m_fWooshMaxDistanceForUpdate.Get(), 50.0f);
  EXPECT_EQ(settings.m_fWooshEventMaxSpeed.Get(), 200.0f);
  EXPECT_EQ(*settings.m_fWooshEventMaxSpeed.GetMax(), 400.0f);
  EXPECT_EQ(*settings.m_fWooshMaxDistanceForUpdate.GetMax(), 5000.0f);

  // The crowd distance is kept within 0 and 5000 metres.
  settings.m_fCrowdMaxDistanceForUpdate = -3.0f;
  EXPECT_EQ(settings.m_fCrowdMaxDistanceForUpdate.Get(), 0.0f);
  settings.m_fCrowdMaxDistanceForUpdate = 9000.0f;
  EXPECT_EQ(settings.m_fCrowdMaxDistanceForUpdate.Get(), 5000.0f);
  settings.m_fCrowdMaxDistanceForUpdate = 50.0f;
}

class Hud : public Tz5HudBase {};

TEST(HudBase, ThePointerNamesTheLastCreatedUntilAnyIsDestroyed) {
  EXPECT_EQ(Tz5HudBase::GetInstance(), nullptr);
  const Game::BaseObject::Desc desc(StringId("HUD"), Game::E_STACK_LEVEL_GAME);
  Core::StrongPtr<Hud> first(new Hud());
  Core::StrongPtr<Hud> second(new Hud());
  ASSERT_EQ(first->Create(nullptr, &desc), 0);
  EXPECT_EQ(Tz5HudBase::GetInstance(), first.Get());
  ASSERT_EQ(second->Create(nullptr, &desc), 0);
  EXPECT_EQ(Tz5HudBase::GetInstance(), second.Get());
  // Destroying the older one clears the pointer all the same.
  EXPECT_EQ(first->Destroy(), 0);
  EXPECT_EQ(Tz5HudBase::GetInstance(), nullptr);
  EXPECT_EQ(second->Destroy(), 0);

  // A failed creation (no description) does not make the HUD reachable.
  Core::StrongPtr<Hud> third(new Hud());
  EXPECT_NE(third->Create(nullptr, nullptr), 0);
  EXPECT_EQ(Tz5HudBase::GetInstance(), nullptr);

  // A HUD freed while reachable leaves no dangling pointer.
  ASSERT_EQ(third->Create(nullptr, &desc), 0);
  EXPECT_EQ(Tz5HudBase::GetInstance(), third.Get());
  third = nullptr;
  EXPECT_EQ(Tz5HudBase::GetInstance(), nullptr);
}

}  // namespace
}  // namespace Arvenne::Racing::Test
