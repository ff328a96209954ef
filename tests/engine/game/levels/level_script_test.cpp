// The level script through a real load and unload: the actor cache lives
// while the level is loaded, and the level's Stop runs at the start of the
// unload, while its actors still live.
#include <gtest/gtest.h>

#include "engine/game/level_chunk.h"
#include "engine/lua/lua_script.h"
#include "tests/engine/game/levels/level_load_fixture.h"

namespace LevelTest {
namespace {

using namespace Arvenne;

std::string GlobalText(const char* expression) {
  Core::LuaScript* host = Core::LuaScript::GetInstance();
  host->DoString((std::string("__probe = tostring(") + expression + ")").c_str());
  String value;
  host->GetStringVar("__probe", value);
  return value.c_str();
}

TEST_F(LevelLoadTest, TheLevelScriptStopsAtBeginUnloadWhileItsActorsLive) {
  LoadMainLevel();
  EXPECT_EQ(GlobalText("type(ActorInstances)"), "table");
  EXPECT_EQ(GlobalText("ObjectFactory.GetActor('Rock') == ObjectFactory.GetActor('Rock')"), "true");
  ASSERT_EQ(Core::LuaScript::GetInstance()->DoString(
                "stopped = 'no' Level = { Stop = function() "
                "local rock = ObjectFactory.GetActor('Rock') stopped = rock and rock:GetName() or 'gone' end }"),
            0);
  Core::StrongPtr<GameServices::Level> level(CurrentLevel());
  Core::StrongPtr<Game::LevelChunk> main(level->GetMainLevelChunk());
  level->PrepareUnload();
  RunUntil([&]() { return main->GetState() == Game::LevelChunk::E_STATE_UNLOADED && !level->IsLoading(); });
  ASSERT_EQ(m_iLastResult, 0);
  EXPECT_EQ(GlobalText("stopped"), "Rock");
  EXPECT_EQ(GlobalText("ActorInstances"), "nil");
  EXPECT_EQ(GlobalText("Level"), "nil");
}

}  // namespace
}  // namespace LevelTest
