// The Lua engine: its published tables, the "GameContext" and
// "ObjectFactory" functions, actor tables and their cache, the per-frame
// collection, the level hooks and the protected calls.
#include "engine/game/lua_engine.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>

#include "engine/game/level_chunk.h"
#include "engine/game/level_chunk_data.h"
#include "engine/lua/script_debugger.h"
#include "tests/engine/game/script/script_fixture.h"
#include "tests/support/log_capture.h"

namespace Arvenne::GameServices::ScriptTest {
namespace {

using Set = std::set<std::string>;

TEST_F(ScriptFixture, EachPublishedTableHoldsExactlyItsEntries) {
  const struct {
    const char* path;
    Set keys;
  } cases[] = {
      {"GameContext",
       {"Pause", "Unpause", "SetActiveCamera", "GetLastDeltaTime", "GetCurrentClock", "ChangeLevel", "GetLevelPath",
        "ExitGame", "DefineEngineVar"}},
      {"ObjectFactory", {"GetActor", "GetActorByID", "GetActorChildren"}},
      {"Actor_mt",
       {"__index", "GetValue", "SetValue", "Start", "Stop", "GetName", "SetPos", "GetPos", "SetRot", "GetRot",
        "IsStarted", "LinkToCam"}},
      {"Time", {"GetDeltaTime", "GetTotalTime", "GetLevelTime"}},
      {"Audio",
       {"Bus", "InvalidInstance", "Play2D", "Play3D", "Play3DAtt", "PlayStream2D", "PlayStream2DCallback",
        "PlayStream3D", "PlayStream3DAtt", "Stop", "IsPlaying", "Pause", "Unpause", "IsValid"}},
      {"Audio.Bus", {"Music", "Fx", "Voice", "Gui"}},
      {"RenderUtils", {"Print", "TimedPrint", "Print16", "Print2D", "Print2D16"}},
      {"Localisation", {"LoadLanguage", "UnloadLanguage", "GetString16", "GetLocalString16", "Printf"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Keys(c.path), c.keys) << c.path;
  EXPECT_EQ(Eval("Audio.Bus.Music .. Audio.Bus.Fx .. Audio.Bus.Voice .. Audio.Bus.Gui .. Audio.InvalidInstance"),
            "01230");
  EXPECT_EQ(Eval("Actor_mt.__index == Actor_mt"), "true");
  EXPECT_EQ(IScriptEngine::GetDefaultInstance(), m_pScriptEngine);
  EXPECT_EQ(LUA::LUAEngine::GetInstance(), m_pScriptEngine);
  EXPECT_EQ(m_pScriptEngine->GetLuaState(), L);
}

TEST_F(ScriptFixture, GameContextFunctionsDriveTheContextAndTheLevelManager) {
  EXPECT_EQ(Run("GameContext.Pause()"), "");
  EXPECT_TRUE(m_oContext.IsScriptPause());
  EXPECT_EQ(Run("GameContext.Unpause()"), "");
  EXPECT_FALSE(m_oContext.IsScriptPause());

  // Without an argument: an argument error, the next level unchanged.
  EXPECT_NE(Run("GameContext.ChangeLevel()").find("bad argument #1"), std::string::npos);
  EXPECT_TRUE(m_oLevels.m_asNextLevels.empty());
  EXPECT_EQ(Run("GameContext.ChangeLevel('DATA:/LEVELS/B/B.QLM')"), "");
  ASSERT_EQ(m_oLevels.m_asNextLevels.size(), 1u);
  EXPECT_EQ(m_oLevels.m_asNextLevels[0], "DATA:/LEVELS/B/B.QLM");

  // No current level: an empty path.
  EXPECT_EQ(Eval("GameContext.GetLevelPath() == ''"), "true");
  m_oLevels.StartLoad("DATA:/LEVELS/A/A.QLM");
  EXPECT_EQ(Eval("GameContext.GetLevelPath()"), "DATA:/LEVELS/A/A.QLM");

  // An unknown camera changes nothing.
  EXPECT_EQ(Run("GameContext.SetActiveCamera('Nobody')"), "");

  EXPECT_EQ(Run("GameContext.DefineEngineVar('Stage', 'Wales')"), "");
  EXPECT_EQ(m_oEngine.GetMountVar("Stage"), "Wales");
  EXPECT_EQ(Run("GameContext.ExitGame()"), "");
  EXPECT_TRUE(m_oContext.IsQuit());
}

TEST_F(ScriptFixture, ObjectFactoryFindsActorsAndEveryPushGivesTheSameTable) {
  Actor* car = MakeActor("A");
  Actor* first = MakeActor("Child1", car);
  Actor* second = MakeActor("Child2", car);
  ASSERT_EQ(m_pScriptEngine->OnLoaded(&m_oContext, nullptr), 0);

  EXPECT_EQ(Eval("ObjectFactory.GetActor('Nobody')"), "nil");
  EXPECT_EQ(Eval("ObjectFactory.GetActor('A') == ObjectFactory:GetActor('A')"), "true");
  EXPECT_EQ(Eval("ObjectFactory.GetActor('A'):GetName()"), "A");
  EXPECT_EQ(Eval("ObjectFactory.GetActorByID(" + std::to_string(car->GetUID()) + ") == ObjectFactory.GetActor('A')"),
            "true");
  EXPECT_EQ(Eval("ActorInstances['" + std::to_string(car->GetUID()) + "'] == ObjectFactory.GetActor('A')"), "true");

  // Ids that name no 32-bit id exactly find nothing.
  for (const char* id : {"-1", "1.5", "0/0", "2^40", "1/0", "-1/0"})
    EXPECT_EQ(Eval(std::string("ObjectFactory.GetActorByID(") + id + ")"), "nil") << id;

  EXPECT_EQ(Run("local c = ObjectFactory.GetActorChildren(ObjectFactory.GetActor('A')) "
                "assert(#c == 2 and c[1]:GetName() == 'Child1' and c[2]:GetName() == 'Child2')"),
            "");
  EXPECT_EQ(Eval("ObjectFactory.GetActorChildren(ObjectFactory.GetActor('A'))[1] == ObjectFactory.GetActor('Child1')"),
            "true");
  (void)first;
  (void)second;

  // Not an actor: the message, no result.
  LogCapture log;
  for (const char* argument : {"5", "{}", "{ __object = 3 }"}) {
    EXPECT_EQ(Eval(std::string("select('#', ObjectFactory.GetActorChildren(") + argument + "))"), "0") << argument;
  }
  EXPECT_EQ(log.Errors().size(), 3u);
  for (const std::string& error : log.Errors()) EXPECT_EQ(error, "GetActorChildren expected an actor");
}

TEST_F(ScriptFixture, AnActorTableHoldsItsComponentsUnderTheirClassNames) {
  Actor* car = MakeActor("Car");
  AddComponent<Wheel>(car);
  AddComponent<Engine>(car);
  EXPECT_EQ(Run("Wheel_mt.IsWheel = true Engine_mt.IsEngine = true"), "");
  EXPECT_EQ(Keys("ObjectFactory.GetActor('Car')"), (Set{"__object", "Wheel", "Engine"}));
  EXPECT_EQ(Eval("getmetatable(ObjectFactory.GetActor('Car').Wheel) == Wheel_mt"), "true");
  EXPECT_EQ(Eval("getmetatable(ObjectFactory.GetActor('Car').Engine) == Engine_mt"), "true");
  EXPECT_EQ(Eval("ObjectFactory.GetActor('Car').Wheel:GetValue('Grip')"), "1.5");
}

// Tables hold raw pointers: a destroyed actor or component leaves tables
// without an object, and using them is a script error.
TEST_F(ScriptFixture, DestroyingAnActorOrAComponentEmptiesItsTables) {
  Actor* car = MakeActor("Car");
  Wheel* wheel = AddComponent<Wheel>(car);
  AddComponent<Engine>(car);
  ASSERT_EQ(m_pScriptEngine->OnLoaded(&m_oContext, nullptr), 0);
  const std::string uid = std::to_string(car->GetUID());
  ASSERT_EQ(Run("car = ObjectFactory.GetActor('Car') wheel = car.Wheel engine = car.Engine"), "");

  Factory().RemoveComponent(car, wheel);
  EXPECT_EQ(Eval("wheel.__object"), "nil");
  EXPECT_NE(Eval("engine.__object"), "nil");
  EXPECT_NE(Run("return wheel:GetValue('Grip')"), "");

  Factory().DestroyActor(car, true);
  EXPECT_EQ(Eval("car.__object"), "nil");
  EXPECT_EQ(Eval("engine.__object"), "nil");
  EXPECT_EQ(Eval("ActorInstances['" + uid + "']"), "nil");
  EXPECT_NE(Run("return car:GetName()"), "");
  EXPECT_EQ(Eval("ObjectFactory.GetActorByID(" + uid + ")"), "nil");
}

TEST_F(ScriptFixture, TheCacheLivesFromTheMainChunksLoadToItsUnload) {
  Actor* car = MakeActor("Car");
  const std::string uid = std::to_string(car->GetUID());
  Game::LevelChunkData tileData;
  tileData.m_eType = Game::E_LEVEL_CHUNK_TYPE_TILE;
  Core::StrongPtr<Game::LevelChunk> tile(new Game::LevelChunk(tileData));

  // Another chunk's hooks change nothing.
  EXPECT_EQ(m_pScriptEngine->OnLoaded(&m_oContext, tile.Get()), 0);
  EXPECT_EQ(Eval("ActorInstances"), "nil");
  EXPECT_EQ(m_pScriptEngine->OnLoaded(&m_oContext, nullptr), 0);
  EXPECT_EQ(Eval("type(ActorInstances)"), "table");
  EXPECT_EQ(Run("car = ObjectFactory.GetActor('Car') Level = {}"), "");
  EXPECT_EQ(Eval("ActorInstances['" + uid + "'] == car"), "true");
  EXPECT_EQ(m_pScriptEngine->OnUnLoaded(&m_oContext, tile.Get()), 0);
  EXPECT_EQ(Eval("type(ActorInstances)"), "table");
  EXPECT_EQ(m_pScriptEngine->OnUnLoaded(&m_oContext, nullptr), 0);
  EXPECT_EQ(Eval("ActorInstances"), "nil");
  EXPECT_EQ(Eval("Level"), "nil");
  // Outside the window a table is made afresh each time.
  EXPECT_EQ(Eval("ObjectFactory.GetActor('Car') == ObjectFactory.GetActor('Car')"), "false");
}

TEST_F(ScriptFixture, BeginUnloadRunsTheLevelsStopOnlyWhenItIsAFunction) {
  Core::LuaScript* host = Core::LuaScript::GetInstance();
  const struct {
    const char* script;
    bool editor;
    int result;
    const char* stopped;
  } cases[] = {
      {"Level = { Stop = function() stopped = 'yes' end }", false, 0, "yes"},
      {"Level = { Stop = 5 }", false, 0, "nil"},
      {"Level = 5", false, 0, "nil"},
      {"Level = { Stop = function() stopped = 'yes' end }", true, 0, "nil"},
      {"Level = { Stop = function() stopped = 'yes' error('no') end }", false, 0x10000, "yes"},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(Run(std::string("stopped = nil ") + c.script), "");
    m_oContext.SetEditor(c.editor);
    const int top = lua_gettop(L);
    const unsigned opened = host->GetOpenedTableCount();
    EXPECT_EQ(m_pScriptEngine->OnBeginUnload(&m_oContext, nullptr), c.result) << c.script;
    EXPECT_EQ(Eval("stopped"), c.stopped) << c.script;
    EXPECT_EQ(lua_gettop(L), top) << c.script;
    EXPECT_EQ(host->GetOpenedTableCount(), opened) << c.script;
  }
}

TEST_F(ScriptFixture, PCallReportsTheErrorText) {
  const struct {
    const char* function;
    int result;
    const char* report;
  } cases[] = {
      {"return function() end", 0, nullptr},
      {"return function() error('broken', 0) end", 0x10000, "LUA error: broken"},
      {"return function() error({}) end", 0x10000, "LUA error: unknown error on executing pcall statement."},
  };
  for (const auto& c : cases) {
    LogCapture log;
    ASSERT_EQ(luaL_dostring(L, c.function), 0);
    const int top = lua_gettop(L) - 1;
    EXPECT_EQ(m_pScriptEngine->PCall(0, 0), c.result);
    EXPECT_EQ(lua_gettop(L), top);
    if (c.report != nullptr) {
      ASSERT_EQ(log.Records().size(), 1u);
      EXPECT_EQ(log.Records()[0].sText, c.report);
      EXPECT_EQ(log.Records()[0].iCategory, Core::LOG_SCRIPT);
    } else {
      EXPECT_TRUE(log.Errors().empty());
    }
  }
}

TEST_F(ScriptFixture, WithoutFrameCollectOnlyMemoryAboveTheThresholdIsCollected) {
  EXPECT_TRUE(m_pScriptEngine->GetGCFrameCollect());
  m_pScriptEngine->SetGCFrameCollect(false);
  EXPECT_EQ(m_pScriptEngine->GetGCThreshold(), 4194304);
  EXPECT_EQ(m_pScriptEngine->GetGCStepSize(), 10);
  // The collector waits while the state fills to a known size.
  ASSERT_EQ(Run("collectgarbage('stop') fill = {} "
                "function FillTo(kb) local i = #fill while collectgarbage('count') < kb do "
                "i = i + 1 fill[i] = string.rep('x', 200) .. i end end"),
            "");
  ASSERT_EQ(Run("FillTo(3990)"), "");
  const int below = lua_gc(L, LUA_GCCOUNT, 0);
  ASSERT_LE(below, 4000);
  EXPECT_EQ(m_pScriptEngine->OnManage(&m_oContext), 0);
  EXPECT_EQ(m_pScriptEngine->GetGCStepCount(), 0u) << below;
  ASSERT_EQ(Run("FillTo(4097)"), "");
  EXPECT_EQ(m_pScriptEngine->OnManage(&m_oContext), 0);
  EXPECT_EQ(m_pScriptEngine->GetGCStepCount(), 1u);
  // With the switch on, a step every frame whatever the memory.
  ASSERT_EQ(Run("fill = nil collectgarbage('collect')"), "");
  m_pScriptEngine->SetGCFrameCollect(true);
  for (int frame = 0; frame < 3; ++frame) EXPECT_EQ(m_pScriptEngine->OnManage(&m_oContext), 0);
  EXPECT_EQ(m_pScriptEngine->GetGCStepCount(), 4u);
}

TEST_F(ScriptFixture, StatisticsFlagsRecordTheStackAndTheMemory) {
  LUA::LUAEngine::s_iStackTop = -1;
  LUA::LUAEngine::s_iGCCount = -1;
  m_pScriptEngine->OnManage(&m_oContext);
  EXPECT_EQ(LUA::LUAEngine::s_iStackTop, -1);
  EXPECT_EQ(LUA::LUAEngine::s_iGCCount, -1);
  lua_pushnil(L);
  lua_pushnil(L);
  m_pScriptEngine->SetStatisticsFlags(LUA::LUAEngine::c_uiStatStackTop | LUA::LUAEngine::c_uiStatMemory);
  m_pScriptEngine->OnManage(&m_oContext);
  EXPECT_EQ(LUA::LUAEngine::s_iStackTop, lua_gettop(L));
  EXPECT_GT(LUA::LUAEngine::s_iGCCount, 0);
  lua_pop(L, 2);
}

// The script time is the sum of the clock's frames: a long frame under the
// fixed step reads the same as any other.
TEST_F(ScriptFixture, ScriptTimesCountFixedStepsWhateverTheFramesTook) {
  const auto run = [&](bool sleepOnce) {
    Core::Clock clock;
    EXPECT_EQ(clock.Create(), 0);
    clock.SetFixedFrameTime(16);
    Core::SetClock(&clock);
    Game::GameContext::Desc desc;
    desc.pGameEngine = &m_oEngine;
    ScriptContext context;
    EXPECT_EQ(context.Create(&desc), 0);
    for (int frame = 0; frame < 5; ++frame) {
      if (sleepOnce && frame == 2) usleep(50000);
      clock.FrameTick(0.0f, 0.0f);
      if (frame == 1) m_oEngine.OnReady(&context, nullptr);
    }
    const std::string times = Eval("Time.GetTotalTime() .. ' ' .. Time.GetLevelTime() .. ' ' .. "
                                   "GameContext.GetCurrentClock() .. ' ' .. Time.GetDeltaTime()");
    Core::SetClock(m_pClock);
    return times;
  };
  const std::string plain = run(false);
  EXPECT_EQ(run(true), plain);
  float total = 0, level = 0, clock = 0, delta = 0;
  ASSERT_EQ(std::sscanf(plain.c_str(), "%f %f %f %f", &total, &level, &clock, &delta), 4) << plain;
  EXPECT_NEAR(total, 0.080f, 1e-5f);
  EXPECT_NEAR(level, 0.048f, 1e-5f);
  EXPECT_NEAR(clock, 0.080f, 1e-5f);
  EXPECT_NEAR(delta, 0.016f, 1e-6f);
}

// The engine's own steps into Lua run protected: an error is logged and the
// process goes on.
TEST_F(ScriptFixture, ErrorsRaisedUnderTheEnginesCallsAreLogged) {
  LogCapture log;
  ASSERT_EQ(Run("local p = newproxy(true) getmetatable(p).__gc = function() error('finaliser') end p = nil "
                "ActorInstances = 'x' Level = 5"),
            "");
  m_pScriptEngine->SetGCFrameCollect(true);
  for (int frame = 0; frame < 200; ++frame) m_pScriptEngine->OnManage(&m_oContext);
  m_pScriptEngine->OnLoaded(&m_oContext, nullptr);
  EXPECT_EQ(Eval("ActorInstances"), "x");
  MakeActor("Car");
  EXPECT_EQ(Eval("ObjectFactory.GetActor('Car'):GetName()"), "Car");
  EXPECT_EQ(m_pScriptEngine->OnBeginUnload(&m_oContext, nullptr), 0);
  ASSERT_EQ(Run("local p = newproxy(true) getmetatable(p).__gc = function() error('second') end p = nil"), "");
  EXPECT_EQ(m_pScriptEngine->OnUnLoaded(&m_oContext, nullptr), 0);
  bool finaliser = false;
  bool second = false;
  for (const LogCapture::Record& record : log.Records()) {
    if (record.sText.find("finaliser") != std::string::npos) finaliser = record.iCategory == Core::LOG_SCRIPT;
    if (record.sText.find("second") != std::string::npos) second = record.iCategory == Core::LOG_SCRIPT;
  }
  EXPECT_TRUE(finaliser);
  EXPECT_TRUE(second);
}

// Whatever the script debugger does runs before the engine's collection, in
// the engine's manage pass.
class RecordingConnection final : public Core::IScriptDebuggerConnection {
 public:
  uint64_t* GetChannelSocket(const char*) override { return nullptr; }
  void SendCommand(const char*, const char*) override {}
  void Update(Game::GameContext*) override { ++m_iUpdates; }
  void Release(int) override {}
  int m_iUpdates = 0;
};

TEST_F(ScriptFixture, AnAttachedDebuggerGetsItsTurnEveryFrame) {
  RecordingConnection connection;
  Core::SetScriptDebuggerConnection(&connection);
  m_pScriptEngine->OnManage(&m_oContext);
  m_pScriptEngine->OnManage(&m_oContext);
  Core::SetScriptDebuggerConnection(nullptr);
  EXPECT_EQ(connection.m_iUpdates, 2);
}

}  // namespace
}  // namespace Arvenne::GameServices::ScriptTest
