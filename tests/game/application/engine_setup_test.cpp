// The game's adjustments of the engine's set-up: the input description, the
// physics description, and the physics rate that follows the display.
#include <gtest/gtest.h>

#include "engine/cvar/cvar.h"
#include "engine/cvar/cvar_manager.h"
#include "engine/gameservices/physics/physics_manager.h"
#include "engine/input/input_definitions.h"
#include "game/application/hyl_game_engine.h"
#include "tests/game/application/game_fixture.h"

using Arvenne::GameServices::PhysicsManager;

namespace {

// A display the test chooses.
class DisplayEngine : public HylGameEngine {
 public:
  bool GetVideoMode(bool& vsync, uint32_t& refreshRate) const override {
    vsync = m_bVSync;
    refreshRate = m_uiRefreshRate;
    return m_bDevice;
  }
  bool m_bDevice = true;
  bool m_bVSync = true;
  uint32_t m_uiRefreshRate = 60;
};

class EngineSetupTest : public GameFixture::GameTest {};

}  // namespace

TEST(HylEngineSetupTest, TheInputLeavesTheKeyboardToTheDesktop) {
  HylGameEngine engine;
  Arvenne::Input::InputDriverDesc desc;
  ASSERT_EQ(desc.m_bKeyboardExclusive, 1);
  EXPECT_EQ(engine.ConfigureInput(&desc), 0);
  EXPECT_EQ(desc.m_bKeyboardExclusive, 0);
  EXPECT_EQ(desc.m_bKeyboardMouseReadEnabled, 1);
}

TEST(HylEngineSetupTest, APhysicsSetUpWithoutDescriptionFails) {
  HylGameEngine engine;
  EXPECT_EQ(engine.ConfigurePhysics(nullptr), 0x10003);
}

TEST(HylEngineSetupTest, TheHundredAndTwentyHertzRule) {
  const struct {
    bool bHigh, bVSync;
    uint32_t uiRate;
    bool bWanted;
  } cases[] = {
      {true, true, 60, true},    {true, true, 50, false},   {true, true, 100, false}, {true, true, 144, true},
      {true, false, 50, true},   {true, false, 100, true},  {true, false, 60, true},  {false, true, 60, false},
      {false, false, 60, false}, {false, true, 50, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(HylGameEngine::WantsHighPhysicUpdate(c.bHigh, c.bVSync, c.uiRate), c.bWanted)
        << c.bHigh << " " << c.bVSync << " " << c.uiRate;
}

TEST_F(EngineSetupTest, TheVariableSetsThePhysicsRateOnlyWithAVideoDevice) {
  DisplayEngine engine;
  ASSERT_EQ(Start(engine), 0) << Log();
  ASSERT_FALSE(PhysicsManager::IsNull());
  auto* high = dynamic_cast<Arvenne::Core::CVar<bool>*>(
      Arvenne::Core::CVarManager::FindCVar(HylGameEngine::c_szHighPhysicSimulationPath));
  ASSERT_NE(high, nullptr);
  PhysicsManager* physics = PhysicsManager::GetInstance();
  const float step120 = PhysicsManager::c_f120HzStep;
  ASSERT_EQ(physics->GetFixedStep(), step120);

  high->SetSetting(false);  // 60 Hz with vertical synchronisation
  EXPECT_NE(physics->GetFixedStep(), step120);
  high->SetSetting(true);
  EXPECT_EQ(physics->GetFixedStep(), step120);
  engine.m_uiRefreshRate = 50;
  high->SetSetting(false);
  high->SetSetting(true);
  EXPECT_NE(physics->GetFixedStep(), step120);

  // No video device: nothing changes.
  engine.m_bDevice = false;
  high->SetSetting(false);
  engine.m_uiRefreshRate = 60;
  high->SetSetting(true);
  EXPECT_NE(physics->GetFixedStep(), step120);
  EXPECT_EQ(engine.Destroy(), 0);
}
