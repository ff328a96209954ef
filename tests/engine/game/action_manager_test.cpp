// The undo history: recording, undoing, redoing, groups, clearing, failing
// callbacks, and callbacks that record or clear while they run.
#include "engine/game/action_manager.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace Arvenne::Game {
namespace {

// A callback that logs and counts its calls and answers what it is told;
// `m_fnDuring` runs inside the call.
class CountingCallback : public CallbackBase {
 public:
  CountingCallback(std::string label, std::vector<std::string>* log, int result)
      : m_sLabel(std::move(label)), m_pLog(log), m_iResult(result) {
    ++LiveCount();
  }
  ~CountingCallback() override { --LiveCount(); }
  int Call() override {
    ++m_iCalls;
    m_pLog->push_back(m_sLabel);
    if (m_fnDuring) m_fnDuring();
    return m_iResult;
  }
  static int& LiveCount() {
    static int s_iLive = 0;
    return s_iLive;
  }

  std::string m_sLabel;
  std::vector<std::string>* m_pLog;
  int m_iResult;
  int m_iCalls = 0;
  std::function<void()> m_fnDuring;
};

// Runs a script of operations separated by spaces:
//   +X   record action X (undo logs "uX", redo logs "rX")
//   +X!  ... whose undo fails (0x10000)      +X#  ... whose redo fails
//   +X*  ... whose redo records a new action Y
//   +X%  ... whose undo clears the history
//   u r c [ ]   Undo, Redo, Clear, BeginMultiAction, EndMultiAction
struct Outcome {
  std::vector<std::string> aLog;
  int iCount = 0;
  int iPosition = 0;
  bool bGroupOpen = false;
};

Outcome Play(const std::string& script) {
  Outcome run;
  {
    ActionManager manager;
    std::istringstream in(script);
    std::string op;
    while (in >> op) {
      if (op == "u") {
        manager.Undo();
      } else if (op == "r") {
        manager.Redo();
      } else if (op == "c") {
        manager.Clear();
      } else if (op == "[") {
        manager.BeginMultiAction();
      } else if (op == "]") {
        manager.EndMultiAction();
      } else if (op[0] == '+') {
        const std::string name = op.substr(1, 1);
        const char mode = op.size() > 2 ? op[2] : ' ';
        auto* undo = new CountingCallback("u" + name, &run.aLog, mode == '!' ? 0x10000 : 0);
        auto* redo = new CountingCallback("r" + name, &run.aLog, mode == '#' ? 0x10000 : 0);
        if (mode == '*') {
          redo->m_fnDuring = [&manager, &run] {
            manager.AddAction(new CountingCallback("uY", &run.aLog, 0), new CountingCallback("rY", &run.aLog, 0));
          };
        }
        if (mode == '%') undo->m_fnDuring = [&manager] { manager.Clear(); };
        manager.AddAction(undo, redo);
      } else {
        ADD_FAILURE() << "unknown operation " << op;
      }
    }
    run.iCount = manager.GetActionCount();
    run.iPosition = manager.GetCurrentAction();
    run.bGroupOpen = manager.IsMultiActionOpen();
  }
  // The manager let go of every callback.
  EXPECT_EQ(CountingCallback::LiveCount(), 0) << script;
  return run;
}

std::string Joined(const std::vector<std::string>& log) {
  std::string text;
  for (const std::string& entry : log) text += (text.empty() ? "" : " ") + entry;
  return text;
}

TEST(ActionManagerTest, HistoryGroupsAndFailures) {
  struct Case {
    const char* pScript;
    const char* pCalls;
    int iCount;
    int iPosition;
    bool bGroupOpen;
  };
  const Case cases[] = {
      // Recording while actions are undone discards them for good.
      {"+A +B u u +C", "uB uA", 1, 1, false},
      {"+A +B u u +C r r u", "uB uA uC", 1, 0, false},
      // Redo applies the undone action again.
      {"+A +B u r", "uB rB", 2, 2, false},
      {"+A r", "", 1, 1, false},
      {"u r", "", 0, 0, false},
      // A group is one step: newest first backwards, oldest first forwards.
      {"[ +A +B ] u", "uB uA", 1, 0, false},
      {"[ +A +B ] u r", "uB uA rA rB", 1, 1, false},
      // An empty group records nothing.
      {"+A [ ]", "", 1, 1, false},
      // Groups do not nest; a second close does nothing.
      {"[ [ +A ] ] u", "uA", 1, 0, false},
      {"[ +A", "", 0, 0, true},
      // A failing undo leaves the position, every time.
      {"+A +B! u u u", "uB uB uB", 2, 2, false},
      {"+A# u r r", "uA rA rA", 1, 0, false},
      // Clearing empties the history; the open group stays open and keeps
      // what it holds.
      {"+A [ +B c +C", "", 0, 0, true},
      {"+A [ +B c +C ] u", "uC uB", 1, 0, false},
      // Recording inside a group still discards the undone actions at once.
      {"+A u [ +B", "uA", 0, 0, true},
  };
  for (const Case& c : cases) {
    const Outcome run = Play(c.pScript);
    EXPECT_EQ(Joined(run.aLog), c.pCalls) << c.pScript;
    EXPECT_EQ(run.iCount, c.iCount) << c.pScript;
    EXPECT_EQ(run.iPosition, c.iPosition) << c.pScript;
    EXPECT_EQ(run.bGroupOpen, c.bGroupOpen) << c.pScript;
  }
}

TEST(ActionManagerTest, AGroupThatStopsAtAFailureResumesThereAndNeverRepeatsAnEntry) {
  // B's undo fails: C stays undone, A applied; the next undo tries B again
  // instead of undoing C a second time.
  Outcome run = Play("[ +A +B! +C ] u u");
  EXPECT_EQ(Joined(run.aLog), "uC uB uB");
  EXPECT_EQ(run.iPosition, 1);
  // Redo alike: A is not applied twice while B keeps failing.
  run = Play("[ +A +B# +C ] u r r");
  EXPECT_EQ(Joined(run.aLog), "uC uB uA rA rB rB");
  EXPECT_EQ(run.iPosition, 0);
}

TEST(ActionManagerTest, ACallbackThatRecordsOrClearsDoesNotDestroyTheRunningAction) {
  // R's redo records Y, which discards the undone R while its callback runs.
  Outcome run = Play("+A +R* u r");
  EXPECT_EQ(Joined(run.aLog), "uR rR");
  EXPECT_EQ(run.iCount, 2);
  EXPECT_EQ(run.iPosition, 2);
  // K's undo clears the whole history, K included.
  run = Play("+A +K% u u r");
  EXPECT_EQ(Joined(run.aLog), "uK");
  EXPECT_EQ(run.iCount, 0);
  EXPECT_EQ(run.iPosition, 0);
}

TEST(ActionManagerTest, MissingCallbacksMakeTheirDirectionFail) {
  ActionManager manager;
  std::vector<std::string> log;
  manager.AddAction(nullptr, new CountingCallback("rA", &log, 0));
  manager.Undo();
  EXPECT_EQ(manager.GetCurrentAction(), 1);
  manager.AddAction(new CountingCallback("uB", &log, 0), nullptr);
  manager.Undo();
  EXPECT_EQ(manager.GetCurrentAction(), 1);
  manager.Redo();
  EXPECT_EQ(manager.GetCurrentAction(), 1);
  EXPECT_EQ(Joined(log), "uB");
}

}  // namespace
}  // namespace Arvenne::Game
