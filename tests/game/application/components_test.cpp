// The game's component table: each area's registration runs once the
// engine's and the racing framework's components are registered, under the
// game's category.
#include <gtest/gtest.h>

#include <string>

#include "engine/gameservices/object_factory.h"
#include "game/application/hyl_game_engine.h"
#include "tests/game/application/game_fixture.h"

namespace {

int s_iCalls = 0;
std::string s_sCategory;

QV_HYL_COMPONENTS(RegisterTestComponents) {
  ++s_iCalls;
  s_sCategory = factory->GetComponentCategoryName().c_str();
}

class ComponentsTest : public GameFixture::GameTest {};

}  // namespace

TEST_F(ComponentsTest, TheGamesTableRegistersAfterTheEngineAndTheRacingFramework) {
  EXPECT_GE(HylGameComponents::GetCount(), 1);
  s_iCalls = 0;
  HylGameEngine engine;
  ASSERT_EQ(Start(engine), 0) << Log();
  EXPECT_EQ(s_iCalls, 1);
  EXPECT_EQ(s_sCategory, "Game");
  ASSERT_NE(Arvenne::GameServices::ObjectFactory::GetInstance(), nullptr);
  EXPECT_EQ(Arvenne::GameServices::ObjectFactory::GetInstance()->GetComponentCategoryName(), "Misc");
  // A null factory registers nothing.
  engine.RegisterComponents(nullptr);
  EXPECT_EQ(s_iCalls, 1);
  EXPECT_EQ(engine.Destroy(), 0);
}
