// The event managers: the core event manager's owner on the object stack, and
// the deferred callbacks of game code and Lua.
#include "engine/game/event_manager.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/events/core_event_manager.h"
#include "engine/core/result.h"
#include "engine/devtools/deferred_callback.h"
#include "engine/lua/lua_core.h"
#include "engine/lua/lua_script.h"
#include "tests/engine/game/levels/level_test_support.h"

using namespace Arvenne;
using namespace Arvenne::Game;

namespace {

// Records its number in a shared journal and answers a chosen result.
class JournalCallback : public CallbackBase {
 public:
  JournalCallback(std::vector<int>* journal, int id, int result = 0)
      : m_pJournal(journal), m_iId(id), m_iResult(result) {}
  int Call() override {
    m_pJournal->push_back(m_iId);
    return m_iResult;
  }

 private:
  std::vector<int>* m_pJournal;
  int m_iId;
  int m_iResult;
};

Core::StrongPtr<CallbackBase> Journal(std::vector<int>* journal, int id, int result = 0) {
  return Core::StrongPtr<CallbackBase>(new JournalCallback(journal, id, result));
}

}  // namespace

TEST(EventManagerTest, OwnsTheCoreEventManagerFromCreateToDestroy) {
  BaseObject root;
  const BaseObject::Desc rootDesc(StringId("Root", StringId::ST_Copy), E_STACK_LEVEL_GAME);
  ASSERT_EQ(root.Create(nullptr, &rootDesc), c_iResultOk);
  EventManager* manager = new EventManager();
  const BaseObject::Desc desc(StringId("EventManager", StringId::ST_Copy), E_STACK_LEVEL_GAME);
  ASSERT_EQ(manager->Create(&root, &desc), c_iResultOk);
  EXPECT_EQ(Core::CoreEventManager::GetInstance(), manager->GetCoreEventManager());
  EXPECT_EQ(root.FindChild(StringId("EventManager", StringId::ST_Copy)), manager);
  // Delayed events age by the clock's own frame time, not the game's.
  static const Core::EventDef s_evProbe("EventManagerTestProbe");
  struct Listener : Core::EventListener {
    int m_iCount = 0;
    void OnEvent(Core::EventChannelID, const Core::Event&) override { ++m_iCount; }
  } listener;
  manager->GetCoreEventManager()->RegisterListener(&listener, 0);
  manager->GetCoreEventManager()->Send(Core::Event(&s_evProbe), 0, 0.1f);
  LevelTest::ClockedContext context;
  context.SetTimeFactor(0.0f);
  context.Frame(125);
  EXPECT_EQ(manager->OnManage(&context), c_iResultOk);
  EXPECT_EQ(listener.m_iCount, 0);
  context.Frame(125);
  EXPECT_EQ(manager->OnManage(&context), c_iResultOk);
  EXPECT_EQ(listener.m_iCount, 1);
  manager->GetCoreEventManager()->UnregisterListener(&listener);
  EXPECT_EQ(root.Destroy(), c_iResultOk);
  EXPECT_EQ(Core::CoreEventManager::GetInstance(), nullptr);
}

TEST(ScriptEventManagerTest, CountsDownInGameOrRealTime) {
  // Frames of 1/8 s with the game running at half speed: two seconds of game
  // time take 32 frames, two real seconds 16.
  struct Case {
    bool bRealTime;
    int iFrame;
  };
  for (const Case& c : {Case{false, 32}, Case{true, 16}}) {
    LevelTest::ClockedContext context;
    context.SetTimeFactor(0.5f);
    ScriptEventManager manager;
    std::vector<int> journal;
    manager.AddTimedEvent(2.0f, Journal(&journal, 1), c.bRealTime, false);
    int fired = 0;
    for (int frame = 1; frame <= 40 && fired == 0; ++frame) {
      context.Frame(125);
      ASSERT_EQ(manager.OnManage(&context), c_iResultOk);
      if (!journal.empty()) fired = frame;
    }
    EXPECT_EQ(fired, c.iFrame) << "real time " << c.bRealTime;
    EXPECT_EQ(manager.GetTimedEventCount(), 0);
  }
}

TEST(ScriptEventManagerTest, ExpiredCallbacksRunInListOrderUntilOneFails) {
  LevelTest::ClockedContext context;
  ScriptEventManager manager;
  std::vector<int> journal;
  manager.AddTimedEvent(0.0f, Journal(&journal, 1), false, false);
  manager.AddTimedEvent(0.0f, Journal(&journal, 2, 0x10000), false, false);
  manager.AddTimedEvent(0.0f, Journal(&journal, 3), false, false);
  manager.AddTimedEvent(5.0f, Journal(&journal, 4), false, false);
  context.Frame(16);
  EXPECT_EQ(manager.OnManage(&context), 0x10000);
  EXPECT_EQ(journal, (std::vector<int>{1, 2}));
  // The third was dropped with the others of its frame; the fourth waits.
  EXPECT_EQ(manager.GetTimedEventCount(), 1);
  context.Frame(16);
  EXPECT_EQ(manager.OnManage(&context), c_iResultOk);
  EXPECT_EQ(journal, (std::vector<int>{1, 2}));
}

TEST(ScriptEventManagerTest, ARecordAddedByACallbackWaitsForTheNextFrame) {
  LevelTest::ClockedContext context;
  ScriptEventManager manager;
  std::vector<int> journal;
  struct Adder : CallbackBase {
    ScriptEventManager* m_pManager;
    std::vector<int>* m_pJournal;
    int Call() override {
      m_pJournal->push_back(1);
      m_pManager->AddTimedEvent(0.0f, Journal(m_pJournal, 2), false, false);
      return 0;
    }
  };
  auto* adder = new Adder();
  adder->m_pManager = &manager;
  adder->m_pJournal = &journal;
  manager.AddTimedEvent(0.0f, Core::StrongPtr<CallbackBase>(adder), false, false);
  context.Frame(16);
  manager.OnManage(&context);
  EXPECT_EQ(journal, (std::vector<int>{1}));
  context.Frame(16);
  manager.OnManage(&context);
  EXPECT_EQ(journal, (std::vector<int>{1, 2}));
}

TEST(ScriptEventManagerTest, SuspendedRecordsKeepTheirTime) {
  LevelTest::ClockedContext context;
  ScriptEventManager manager;
  std::vector<int> journal;
  TimedEvent* event = manager.AddTimedEvent(0.1f, Journal(&journal, 1), true, false);
  event->m_bSuspended = true;
  for (int i = 0; i < 5; ++i) {
    context.Frame(125);
    manager.OnManage(&context);
  }
  EXPECT_TRUE(journal.empty());
  EXPECT_FLOAT_EQ(event->m_fTime, 0.1f);
  event->m_bSuspended = false;
  context.Frame(125);
  manager.OnManage(&context);
  EXPECT_EQ(journal, (std::vector<int>{1}));
}

TEST(ScriptEventManagerTest, RemovalAndClearingRunOnlyTheCallOnRemovalCallbacks) {
  ScriptEventManager manager;
  std::vector<int> journal;
  manager.AddTimedEvent(9.0f, Journal(&journal, 1), false, true);
  TimedEvent* second = manager.AddTimedEvent(9.0f, Journal(&journal, 2), false, false);
  manager.AddTimedEvent(9.0f, Journal(&journal, 3), false, true);
  TimedEvent* fourth = manager.AddTimedEvent(9.0f, Journal(&journal, 4), false, true);
  manager.RemoveTimedEvent(second);
  EXPECT_TRUE(journal.empty());
  manager.RemoveTimedEvent(fourth);
  EXPECT_EQ(journal, (std::vector<int>{4}));
  // A record no longer listed is ignored.
  manager.RemoveTimedEvent(fourth);
  EXPECT_EQ(manager.GetTimedEventCount(), 2);
  manager.ClearAllTimedEvents();
  EXPECT_EQ(journal, (std::vector<int>{4, 1, 3}));
  EXPECT_EQ(manager.GetTimedEventCount(), 0);
}

TEST(ScriptEventManagerTest, DestructionClearsAndForgetsTheInstance) {
  std::vector<int> journal;
  {
    ScriptEventManager manager;
    EXPECT_EQ(g_pScriptEventManager, &manager);
    manager.AddTimedEvent(9.0f, Journal(&journal, 7), false, true);
  }
  EXPECT_EQ(journal, (std::vector<int>{7}));
  EXPECT_EQ(g_pScriptEventManager, nullptr);
}

// ---- Lua --------------------------------------------------------------------------

namespace {

struct PopUpCall {
  String sIdentifier;
  uint8_t uiUser;
  int iFirst, iSecond;
  bool bFirstCallback, bSecondCallback;
  String sFirst, sSecond;
};
std::vector<PopUpCall> g_aPopUps;

String ScriptOf(const Core::StrongPtr<CallbackBase>& callback) {
  const auto* script = dynamic_cast<const ScriptCallback*>(callback.Get());
  return script != nullptr ? script->GetScript() : String("<none>");
}

void RecordPopUp(const String& identifier, uint8_t user, int first, int second,
                 const Core::StrongPtr<CallbackBase>& a, const Core::StrongPtr<CallbackBase>& b) {
  g_aPopUps.push_back(PopUpCall{identifier, user, first, second, bool(a), bool(b), ScriptOf(a), ScriptOf(b)});
}

class ScriptEventLuaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(Core::LuaScript::CreateGlobalInstance(), 0);
    ScriptEventManager::BindLuaFunctions(Script().GetLuaState());
    ScriptEventManager::SetPopUpFunction(&RecordPopUp);
    ScriptEventManager::SetCurrentUserFunction([]() -> uint8_t { return 3; });
    g_aPopUps.clear();
  }
  void TearDown() override {
    ScriptEventManager::SetPopUpFunction(nullptr);
    ScriptEventManager::SetCurrentUserFunction(nullptr);
    Core::LuaScript::DestroyGlobalInstance();
  }
  static Core::LuaScript& Script() { return *Core::LuaScript::GetInstance(); }
  // Runs the text; the number of values it left in the global "r".
  int Results(const char* text) {
    EXPECT_EQ(Script().DoString(text), 0) << text;
    double n = -1;
    EXPECT_EQ(Script().DoString("return #r", 1, n), 0);
    return int(n);
  }

  ScriptEventManager m_oManager;
};

}  // namespace

TEST_F(ScriptEventLuaTest, AddTimedEventChecksItsArgumentTypes) {
  struct Case {
    const char* pCall;
    int iResults;
  };
  const Case cases[] = {
      {"r = {ScriptEventManager.AddTimedEvent(0.5, 'x = 1')}", 1},
      {"r = {ScriptEventManager.AddTimedEvent(0.5, 'x = 1', true)}", 1},
      {"r = {ScriptEventManager.AddTimedEvent(0.5, 'x = 1', 1)}", 0},
      {"r = {ScriptEventManager.AddTimedEvent('0.5', 'x = 1')}", 0},
      {"r = {ScriptEventManager.AddTimedEvent(0.5)}", 0},
  };
  int queued = 0;
  for (const Case& c : cases) {
    EXPECT_EQ(Results(c.pCall), c.iResults) << c.pCall;
    queued += c.iResults;
    EXPECT_EQ(m_oManager.GetTimedEventCount(), queued) << c.pCall;
  }
}

TEST_F(ScriptEventLuaTest, AQueuedSourceRunsOnTheHostWhenDue) {
  LevelTest::ClockedContext context;
  ASSERT_EQ(Script().DoString("ScriptEventManager.AddTimedEvent(0, 'fired = 42', true)"), 0);
  m_oManager.CallNextFrame("nextFrame = 7");
  context.Frame(16);
  EXPECT_EQ(m_oManager.OnManage(&context), c_iResultOk);
  double fired = 0, next = 0;
  EXPECT_EQ(Script().DoString("return fired", 1, fired), 0);
  EXPECT_EQ(Script().DoString("return nextFrame", 1, next), 0);
  EXPECT_EQ(fired, 42);
  EXPECT_EQ(next, 7);
  ASSERT_EQ(Script().DoString("ScriptEventManager.AddTimedEvent(5, 'x = 1')"), 0);
  ASSERT_EQ(Script().DoString("ScriptEventManager.ClearTimedEvents()"), 0);
  EXPECT_EQ(m_oManager.GetTimedEventCount(), 0);
}

TEST_F(ScriptEventLuaTest, PopUpOpensAMessageBoxOnlyForWellTypedArguments) {
  struct Case {
    const char* pCall;
    bool bOpens;
    uint8_t uiUser;
    const char* pSecond;
  };
  const Case cases[] = {
      {"ScriptEventManager.PopUp('QUIT', 1, 2, 'a = 1')", true, 3, ""},
      {"ScriptEventManager.PopUp('QUIT', 1, 2, 'a = 1', 'b = 2')", true, 3, "b = 2"},
      {"ScriptEventManager.PopUp('QUIT', 1, 2, 'a = 1', 5)", false, 0, nullptr},
      {"ScriptEventManager.PopUp('QUIT', '1', 2)", false, 0, nullptr},
      {"ScriptEventManager.PopUpPlayer('QUIT', -1, 1, 2)", true, 255, ""},
      {"ScriptEventManager.PopUpPlayer('QUIT', 1, 2)", false, 0, nullptr},
  };
  for (const Case& c : cases) {
    g_aPopUps.clear();
    ASSERT_EQ(Script().DoString(c.pCall), 0) << c.pCall;
    ASSERT_EQ(g_aPopUps.size(), c.bOpens ? 1u : 0u) << c.pCall;
    if (!c.bOpens) continue;
    EXPECT_EQ(g_aPopUps[0].sIdentifier, String("QUIT"));
    EXPECT_EQ(g_aPopUps[0].uiUser, c.uiUser) << c.pCall;
    EXPECT_EQ(g_aPopUps[0].iFirst, 1);
    EXPECT_EQ(g_aPopUps[0].iSecond, 2);
    // An absent source gives an empty callback, not none.
    EXPECT_TRUE(g_aPopUps[0].bSecondCallback);
    EXPECT_EQ(g_aPopUps[0].sSecond, String(c.pSecond)) << c.pCall;
  }
}
