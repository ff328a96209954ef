// The game state stack: pushes, pops, saved stacks and deferred requests,
// with transitions driven by fixed frames of a game context.
#include "engine/game/game_state_manager.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/events/core_event_manager.h"
#include "engine/core/result.h"
#include "engine/game/game_context.h"
#include "engine/game/game_engine.h"

using namespace Arvenne;
using namespace Arvenne::Game;

namespace {

// A state that writes each callback it receives into a shared journal.
class JournalState : public GameState {
 public:
  JournalState(std::string name, int id, std::vector<std::string>& journal)
      : m_sName(std::move(name)), m_iId(id), m_rJournal(journal) {
    SetName(String(m_sName.c_str()));
  }
  void OnPush() override { Note("Push"); }
  void OnPushTransitionFinished() override { Note("Shown"); }
  void OnPushBack(int id) override { Note("Back" + std::to_string(id)); }
  void OnPop() override { Note("Pop"); }
  void OnPopAllState() override { Note("PopAll"); }
  void OnStartExiting() override { Note("Exit"); }
  void OnEnterHistory() override { Note("History"); }
  void Update(GameContext*) override { ++m_iUpdates; }
  int GetStateID() const override { return m_iId; }

  int m_iUpdates = 0;

 private:
  void Note(const std::string& what) { m_rJournal.push_back(m_sName + "." + what); }
  std::string m_sName;
  int m_iId;
  std::vector<std::string>& m_rJournal;
};

// A context whose clock runs fixed frames of 5 ms.
class FrameDriver {
 public:
  FrameDriver() {
    m_oClock.Create();
    m_oClock.SetFixedFrameTime(5);
    Core::SetClock(&m_oClock);
    GameContext::Desc desc;
    desc.pGameEngine = &m_oEngine;
    m_oContext.Create(&desc);
    Core::SetClock(nullptr);
  }
  void Frames(GameStateManager& manager, int count) {
    for (int i = 0; i < count; ++i) {
      m_oClock.FrameTick(0.0f, 0.0f);
      manager.Update(&m_oContext);
    }
  }
  GameContext& Context() { return m_oContext; }

 private:
  Core::Clock m_oClock;
  GameEngine m_oEngine;
  GameContext m_oContext;
};

struct Fixture {
  std::vector<std::string> journal;
  GameStateManager manager;
  JournalState a{"A", 1, journal}, b{"B", 2, journal}, c{"C", 3, journal}, s{"S", 4, journal},
      t{"T", 5, journal};

  std::string Journal() {
    std::string text;
    for (const std::string& line : journal) text += (text.empty() ? "" : " ") + line;
    journal.clear();
    return text;
  }
  static std::string Names(const Array<GameState*>& stack) {
    std::string text;
    for (const GameState* state : stack) text += state->GetName();
    return text;
  }
  // "main|secondary", then the exiting state after a slash when there is one.
  std::string Stacks() const {
    std::string text = Names(manager.GetMainStack()) + "|" + Names(manager.GetSecondaryStack());
    if (manager.GetExitingState() != nullptr) text += std::string("/") + manager.GetExitingState()->GetName();
    return text;
  }
};

}  // namespace

TEST(GameStateManagerTest, StackOperationsTable) {
  struct Case {
    const char* pName;
    std::function<void(Fixture&)> fnSetup;  // journal cleared after it
    std::function<void(Fixture&)> fnAct;
    const char* pJournal;
    const char* pStacks;
  };
  const Case cases[] = {
      {"push covers the top", [](Fixture& f) { f.manager.PushState(&f.a); },
       [](Fixture& f) { f.manager.PushState(&f.b); }, "A.Exit A.History B.Push", "AB|/A"},
      {"push a state again while it leaves",
       [](Fixture& f) {
         f.manager.PushState(&f.a);
         f.manager.PushState(&f.b);
       },
       [](Fixture& f) { f.manager.PushState(&f.a); }, "B.Exit B.History A.Push", "ABA|/B"},
      {"push the top on itself",
       [](Fixture& f) { f.manager.PushState(&f.a); },
       [](Fixture& f) { f.manager.PushState(&f.a); }, "A.Exit A.History A.Push", "AA|"},
      {"secondary push empties the secondary stack",
       [](Fixture& f) {
         f.manager.PushState(&f.a);
         f.b.SetPushOnSecondary(true);
         f.c.SetPushOnSecondary(true);
         f.manager.PushNoTransition(&f.b);
         f.manager.PushNoTransition(&f.c);
         f.s.SetPushOnSecondary(true);
       },
       [](Fixture& f) { f.manager.PushState(&f.s); }, "C.Exit C.History C.Pop B.Pop S.Push", "A|S"},
      {"a secondary push without transition keeps the secondary stack",
       [](Fixture& f) {
         f.b.SetPushOnSecondary(true);
         f.s.SetPushOnSecondary(true);
         f.manager.PushNoTransition(&f.a);
         f.manager.PushNoTransition(&f.b);
       },
       [](Fixture& f) { f.manager.PushNoTransition(&f.s); }, "B.History S.Push", "A|BS"},
      {"a plain push lands on a secondary stack that is not empty",
       [](Fixture& f) {
         f.manager.PushState(&f.a);
         f.s.SetPushOnSecondary(true);
         f.manager.PushNoTransition(&f.s);
       },
       [](Fixture& f) { f.manager.PushNoTransition(&f.b); }, "S.History B.Push", "A|SB"},
      {"pop without transition uncovers at once",
       [](Fixture& f) {
         f.manager.PushNoTransition(&f.a);
         f.manager.PushNoTransition(&f.b);
       },
       [](Fixture& f) { f.manager.PopState(false); }, "B.Pop A.Back2 A.Shown", "A|"},
      {"pop with transition animates both",
       [](Fixture& f) {
         f.manager.PushNoTransition(&f.a);
         f.manager.PushNoTransition(&f.b);
       },
       [](Fixture& f) { f.manager.PopState(); }, "B.Pop A.Back2", "A|/B"},
      {"pops on an empty stack do nothing", [](Fixture&) {},
       [](Fixture& f) {
         f.manager.PopState();
         f.manager.PopState(false);
         f.manager.PopAllState();
         f.manager.PopToState(nullptr);
       },
       "", "|"},
      {"pop to a state pops the ones above",
       [](Fixture& f) {
         for (GameState* state : {&f.a, &f.b, &f.c}) f.manager.PushNoTransition(state);
       },
       [](Fixture& f) { f.manager.PopToState(&f.a); }, "C.Pop B.Back3 B.Shown B.Pop A.Back2 A.Shown", "A|"},
      {"pop to a state on no stack ends with both stacks empty",
       [](Fixture& f) {
         f.manager.PushNoTransition(&f.a);
         f.s.SetPushOnSecondary(true);
         f.manager.PushNoTransition(&f.s);
       },
       [](Fixture& f) { f.manager.PopToState(&f.t); }, "S.Pop A.Back4 A.Shown A.Pop", "|"},
      {"pop all empties secondary then main, uncovering nobody",
       [](Fixture& f) {
         f.manager.PushNoTransition(&f.a);
         f.manager.PushState(&f.b);
         f.s.SetPushOnSecondary(true);
         f.manager.PushNoTransition(&f.s);
       },
       [](Fixture& f) { f.manager.PopAllState(); }, "S.PopAll B.PopAll A.PopAll", "|/A"},
      {"null pushes are ignored", [](Fixture& f) { f.manager.PushState(&f.a); },
       [](Fixture& f) {
         f.manager.PushState(nullptr);
         f.manager.PushNoTransition(nullptr);
       },
       "", "A|"},
      {"remove drops every occurrence silently, the exiting state too",
       [](Fixture& f) {
         f.manager.PushState(&f.a);
         f.manager.PushState(&f.b);
         f.manager.PushNoTransition(&f.a);
       },
       [](Fixture& f) {
         f.manager.RemoveFromStacks(&f.a, false);
         f.manager.RemoveFromStacks(&f.b, true);
       },
       "", "B|"},
      {"restore pushes the saved stacks, only the last with a transition",
       [](Fixture& f) {
         f.manager.AddToSaveStack(&f.a, false);
         f.manager.AddToSaveStack(&f.b, false);
         f.manager.AddToSaveStack(&f.c, true);
         f.manager.PushNoTransition(&f.t);
       },
       [](Fixture& f) { f.manager.RestoreSavedStacks(); },
       "T.PopAll A.Push A.History B.Push B.Exit B.History C.Push", "ABC|/B"},
      {"restore with nothing saved only pops", [](Fixture& f) { f.manager.PushNoTransition(&f.a); },
       [](Fixture& f) { f.manager.RestoreSavedStacks(); }, "A.PopAll", "|"},
      {"save then restore brings the secondary stack back",
       [](Fixture& f) {
         f.manager.PushNoTransition(&f.a);
         f.s.SetPushOnSecondary(true);
         f.manager.PushNoTransition(&f.s);
         f.manager.SaveStacks();
         f.manager.PopAllState();
       },
       [](Fixture& f) { f.manager.RestoreSavedStacks(); }, "A.Push A.Exit A.History S.Push", "A|S/A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pName);
    Fixture f;
    c.fnSetup(f);
    f.journal.clear();
    c.fnAct(f);
    EXPECT_EQ(f.Journal(), c.pJournal);
    EXPECT_EQ(f.Stacks(), c.pStacks);
  }
}

TEST(GameStateManagerTest, QueriesOverBothStacks) {
  Fixture f;
  EXPECT_EQ(f.manager.GetTop(), nullptr);
  EXPECT_EQ(f.manager.GetPrevious(), nullptr);
  f.manager.PushNoTransition(&f.a);
  EXPECT_EQ(f.manager.GetPrevious(), nullptr);
  f.manager.PushNoTransition(&f.b);
  EXPECT_EQ(f.manager.GetPrevious(), &f.a);
  f.s.SetPushOnSecondary(true);
  f.manager.PushNoTransition(&f.s);
  // One state on the secondary stack: the main stack's top comes before it.
  EXPECT_EQ(f.manager.GetTop(), &f.s);
  EXPECT_EQ(f.manager.GetPrevious(), &f.b);
  f.manager.PushNoTransition(&f.c);
  EXPECT_EQ(f.manager.GetPrevious(), &f.s);
  EXPECT_EQ(f.manager.GetStateCountOnStack(), 4u);
  EXPECT_TRUE(f.manager.IsStateOnStack(&f.a));
  EXPECT_FALSE(f.manager.IsStateOnStack(&f.t));
  EXPECT_TRUE(f.c.IsActive());
  EXPECT_FALSE(f.a.IsActive());
  EXPECT_FALSE(f.t.IsActive());
  // Saved stacks answer apart.
  f.manager.SaveStacks();
  EXPECT_EQ(f.manager.GetTop(true), &f.c);
  EXPECT_EQ(f.manager.GetStateCountOnStack(true), 4u);
  EXPECT_TRUE(f.manager.ReplaceStateOnSavedStack(&f.b, &f.t));
  EXPECT_EQ(f.manager.GetSavedMainStack()[1], &f.t);
  // Only the saved main stack is searched.
  EXPECT_FALSE(f.manager.ReplaceStateOnSavedStack(&f.c, &f.t));
}

TEST(GameStateManagerTest, TransitionsRunOnFixedFramesAndStopWithTheDebugPause) {
  FrameDriver driver;
  Fixture f;
  f.manager.SetTransitionSpeed(2.0f);  // half a second: 100 frames of 5 ms
  f.manager.PushState(&f.a);
  driver.Frames(f.manager, 110);
  EXPECT_EQ(f.a.GetTransition(), 1.0f);
  EXPECT_FALSE(f.a.IsEntering());
  f.journal.clear();

  f.manager.PushState(&f.b);
  f.journal.clear();
  driver.Frames(f.manager, 50);
  // A leaves while B comes in, both still updated.
  EXPECT_NEAR(f.a.GetTransition(), 0.5f, 1e-4f);
  EXPECT_NEAR(f.b.GetTransition(), 0.5f, 1e-4f);
  EXPECT_TRUE(f.a.IsExiting());
  EXPECT_EQ(f.a.m_iUpdates, 110 + 50);
  EXPECT_NEAR(f.b.GetTimeOnTop(), 0.25f, 1e-4f);
  EXPECT_FLOAT_EQ(f.b.GetLastDeltaTime(), 0.005f);

  // The debug pause freezes both transitions; the game time factor does not.
  driver.Context().SetDebugTimeFactor(0.0f);
  driver.Frames(f.manager, 30);
  EXPECT_NEAR(f.b.GetTransition(), 0.5f, 1e-4f);
  EXPECT_NEAR(f.a.GetTransition(), 0.5f, 1e-4f);
  driver.Context().SetDebugTimeFactor(1.0f);
  driver.Context().SetTimeFactor(0.0f);
  driver.Frames(f.manager, 60);
  EXPECT_EQ(f.b.GetTransition(), 1.0f);
  EXPECT_EQ(f.a.GetTransition(), 0.0f);
  EXPECT_FALSE(f.a.IsExiting());
  EXPECT_EQ(f.manager.GetExitingState(), nullptr);
  EXPECT_EQ(f.Journal(), "B.Shown");  // once
  const int updates = f.a.m_iUpdates;
  driver.Frames(f.manager, 5);
  EXPECT_EQ(f.a.m_iUpdates, updates);  // no longer exiting, not on top
}

TEST(GameStateManagerTest, DeferredRequestsWaitForTheEventManager) {
  Core::CoreEventManager events;
  ASSERT_EQ(events.Create(), 0);
  Fixture f;
  GameStateManager other;
  auto send = [&](const Core::EventDef& definition, GameStateManager* manager, GameState* state) {
    Core::Event event(&definition);
    event.SetParam(0, Core::Variant(static_cast<void*>(manager)));
    if (definition.GetArgumentCount() > 1) event.SetParam(1, Core::Variant(static_cast<void*>(state)));
    events.Send(event, Core::EventChannelID::evChannelDefault, 0.0f);
  };
  send(GameStateManager::GetPushStateEvent(), &f.manager, &f.a);
  send(GameStateManager::GetPushStateEvent(), &f.manager, nullptr);  // ignored
  send(GameStateManager::GetPushStateEvent(), &other, &f.b);        // another manager's
  EXPECT_EQ(f.Stacks(), "|");                                        // nothing until delivery
  events.OnManage(0.0f);
  EXPECT_EQ(f.Stacks(), "A|");
  EXPECT_EQ(Fixture::Names(other.GetMainStack()), "B");
  EXPECT_TRUE(f.a.IsEntering());

  send(GameStateManager::GetPushStateEvent(), &f.manager, &f.b);
  send(GameStateManager::GetPopStateEvent(), &other, nullptr);
  events.OnManage(0.0f);
  EXPECT_EQ(f.Stacks(), "AB|/A");
  EXPECT_EQ(Fixture::Names(other.GetMainStack()), "");
  send(GameStateManager::GetPopStateEvent(), &f.manager, nullptr);
  events.OnManage(0.0f);
  EXPECT_EQ(f.Stacks(), "A|/B");
  send(GameStateManager::GetPopAllStateEvent(), &f.manager, nullptr);
  events.OnManage(0.0f);
  EXPECT_EQ(f.Stacks(), "|/B");
  events.Destroy();
}
