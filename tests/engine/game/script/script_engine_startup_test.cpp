// The script engine as the engine's start-up makes it: the settings the game
// runs with, its place among the managers and its end with them.
#include <gtest/gtest.h>

#include "engine/game/game_context.h"
#include "engine/game/game_engine.h"
#include "engine/game/lua_engine.h"
#include "engine/lua/lua_script.h"
#include "tests/engine/game/engine_fixture.h"

namespace {

using Arvenne::GameServices::IScriptEngine;
using Arvenne::GameServices::LUA::LUAEngine;

class ScriptEngineStartup : public EngineFixture::EngineTest {};

TEST_F(ScriptEngineStartup, TheEngineCollectsAsTheGameRunsIt) {
  Arvenne::Game::GameEngine engine;
  ASSERT_EQ(Start(engine), 0);
  LUAEngine* scriptEngine = LUAEngine::GetInstance();
  ASSERT_NE(scriptEngine, nullptr);
  EXPECT_EQ(engine.GetScriptEngine(), scriptEngine);
  EXPECT_EQ(IScriptEngine::GetDefaultInstance(), engine.GetScriptEngine());
  EXPECT_STREQ(scriptEngine->GetName(), "LUAEngine");
  EXPECT_EQ(scriptEngine->GetParent(), &engine);
  EXPECT_FALSE(scriptEngine->GetGCFrameCollect());
  EXPECT_EQ(scriptEngine->GetGCStepSize(), 10);
  EXPECT_EQ(scriptEngine->GetGCThreshold(), 4194304);
  EXPECT_EQ(scriptEngine->GetLuaState(), Arvenne::Core::LuaScript::GetInstance()->GetLuaState());
  EXPECT_EQ(scriptEngine->ExecuteString("StartupProbe = GameContext ~= nil and Time ~= nil"), 0);
  bool probe = false;
  EXPECT_TRUE(Arvenne::Core::LuaScript::GetInstance()->GetBoolean("StartupProbe", probe));
  EXPECT_TRUE(probe);
  // Frames run the engine's pass: the engine's memory stays under its
  // threshold, so nothing is collected.
  for (int frame = 0; frame < 3; ++frame) ASSERT_EQ(engine.GetGameContext()->RenderOneFrame(), 0);
  EXPECT_EQ(scriptEngine->GetGCStepCount(), 0u);
  EXPECT_EQ(engine.Destroy(), 0);
  EXPECT_EQ(IScriptEngine::GetDefaultInstance(), nullptr);
  EXPECT_EQ(engine.GetScriptEngine(), nullptr);
  const std::string log = Log();
  EXPECT_NE(log.find("Creating script engine"), std::string::npos);
  EXPECT_EQ(log.find("CreateScriptEngine skipped"), std::string::npos);
}

}  // namespace
