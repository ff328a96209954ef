// The car's managers among the game's: the parameter modifiers' manager made
// with the other game managers and gone with them.
#include <gtest/gtest.h>

#include "engine/filesystem/host_path.h"
#include "game/application/hyl_game_engine.h"
#include "game/vehicle/hyl_dyna_modifier.h"
#include "tests/game/application/game_fixture.h"

namespace {

class CarManagersTest : public GameFixture::GameTest {};

TEST_F(CarManagersTest, TheModifierManagerLivesWithTheGameManagers) {
  HylGameEngine engine;
  const Arvenne::String root = Arvenne::Core::HostPath::FromPosix(m_oRoot.c_str()).AsString();
  ASSERT_EQ(engine.Create(nullptr, root, Arvenne::Core::E_DEFAULT), 0) << Log();
  HylDynaModifierManager* manager = HylDynaModifierManager::GetInstance();
  ASSERT_NE(manager, nullptr);
  EXPECT_STREQ(manager->GetName(), "HylDynaModifierManager");
  {
    HylDynaModifier set;
    EXPECT_EQ(manager->GetModifiers().size(), 1);
  }
  EXPECT_TRUE(manager->GetModifiers().empty());
  EXPECT_EQ(engine.Destroy(), 0);
  EXPECT_EQ(HylDynaModifierManager::GetInstance(), nullptr);
}

}  // namespace
