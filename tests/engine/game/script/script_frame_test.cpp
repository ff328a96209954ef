// The script engine and the triggers in the frame: the engine's pass runs
// before the world's, triggers call the level script in the world's order,
// and script errors of any of them leave the frames running.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/game/game_context_debug.h"
#include "engine/game/world.h"
#include "engine/gameservices/trigger_base.h"
#include "engine/lua/script_debugger.h"
#include "tests/engine/game/script/script_fixture.h"
#include "tests/support/log_capture.h"

namespace Arvenne::GameServices::ScriptTest {
namespace {

// Writes "lua" into the script journal each time the engine's pass runs.
class JournalConnection final : public Core::IScriptDebuggerConnection {
 public:
  explicit JournalConnection(lua_State* L) : m_pState(L) {}
  uint64_t* GetChannelSocket(const char*) override { return nullptr; }
  void SendCommand(const char*, const char*) override {}
  void Update(Game::GameContext*) override { luaL_dostring(m_pState, "journal[#journal + 1] = 'lua'"); }
  void Release(int) override {}

 private:
  lua_State* m_pState;
};

class ScriptFrame : public ScriptFixture {
 protected:
  void SetUp() override {
    ScriptFixture::SetUp();
    Factory().RegisterComponent<TriggerBase>(StringId("Test"));
    Factory().RegisterComponent<ScriptTriggerAction>(StringId("Test"));
    Factory().RegisterComponent<TriggeringType>(StringId("Test"));
    m_pWorld = new Game::World();
    m_oEngine.SetWorld(m_pWorld);
    m_pWorld->Start();
    ASSERT_EQ(m_pScriptEngine->OnLoaded(&m_oContext, nullptr), 0);
  }
  void TearDown() override {
    Core::SetScriptDebuggerConnection(nullptr);
    if (!ObjectFactory::IsNull()) {
      EXPECT_EQ(ObjectFactory::DestroyInstance(), 0);
    }
    m_oEngine.SetWorld(nullptr);
    delete m_pWorld;
    ScriptFixture::TearDown();
  }
  Actor* Started(Actor* actor) {
    CreationDesc desc;
    actor->PostObjectInit(desc);
    EXPECT_EQ(actor->Start(), 0);
    return actor;
  }
  // A trigger box around the origin calling Level.<its name>.
  TriggerBase* Gate(const char* name) {
    Actor* actor = MakeActor(name);
    AddComponent<ScriptTriggerAction>(actor);
    auto* trigger = AddComponent<TriggerBase>(actor);
    trigger->SetFlags(true, true, true);
    Started(actor);
    actor->SetWorldMatrix(Math::Matrix34(Math::Vector3(0, 0, 0), Math::Vector3(5, 5, 5)));
    m_pWorld->RegisterCallbacks(trigger);
    return trigger;
  }
  Actor* Car(const char* name) {
    Actor* actor = MakeActor(name);
    AddComponent<TriggeringType>(actor);
    return Started(actor);
  }
  std::string Journal() {
    return Eval("table.concat(journal, ' ')");
  }

  Game::World* m_pWorld = nullptr;
};

TEST_F(ScriptFrame, TheEnginesPassRunsBeforeTheTriggersWhichFollowTheWorldsOrder) {
  ASSERT_EQ(Run("journal = {} local function log(own, other, flags) "
                "journal[#journal + 1] = own:GetName() .. '>' .. other:GetName() .. flags end "
                "Level = { G1 = log, G2 = log }"),
            "");
  Gate("G1");
  Gate("G2");
  Car("A");
  Car("B");
  JournalConnection connection(L);
  Core::SetScriptDebuggerConnection(&connection);
  ASSERT_EQ(m_oContext.RenderOneFrame(), 0);
  ASSERT_EQ(m_oContext.RenderOneFrame(), 0);
  EXPECT_EQ(Journal(), "lua G1>A1 G1>B1 G2>A1 G2>B1 lua G1>A2 G1>B2 G2>A2 G2>B2");

  // A script pause and the debug switch silence the triggers.
  ASSERT_EQ(Run("journal = {} GameContext.Pause()"), "");
  ASSERT_EQ(m_oContext.RenderOneFrame(), 0);
  ASSERT_EQ(Run("GameContext.Unpause()"), "");
  m_oContext.GetDebugContext()->m_bDisableTriggers = true;
  ASSERT_EQ(m_oContext.RenderOneFrame(), 0);
  m_oContext.GetDebugContext()->m_bDisableTriggers = false;
  ASSERT_EQ(m_oContext.RenderOneFrame(), 0);
  EXPECT_EQ(Journal(), "lua lua lua G1>A2 G1>B2 G2>A2 G2>B2");
}

// In a process of its own: a broken level script, a cache that is no table
// and a raising finaliser give logged script errors, and the frames go on.
TEST_F(ScriptFrame, ScriptErrorsNeverEndTheProcess) {
  const auto child = [&] {
        Gate("G1");
        Car("A");
        m_pScriptEngine->SetGCFrameCollect(true);
        LogCapture log;
        const char* setups[] = {
            "Level = { G1 = function() error('gate broke') end }",
            "local p = newproxy(true) getmetatable(p).__gc = function() error('finaliser broke') end p = nil",
            "ActorInstances = 'x'",
            "Level = 5",
        };
        int frames = 0;
        for (const char* setup : setups) {
          if (!Run(setup).empty()) std::_Exit(2);
          for (int i = 0; i < 50; ++i) frames += m_oContext.RenderOneFrame() == 0 ? 1 : 0;
        }
        int scriptErrors = 0;
        for (const LogCapture::Record& record : log.Records())
          scriptErrors += record.iLevel == 2 && record.iCategory == Core::LOG_SCRIPT ? 1 : 0;
        std::_Exit(frames == 200 && scriptErrors >= 3 ? 0 : 1);
  };
  EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace Arvenne::GameServices::ScriptTest
