#include "engine/game/ai/hfsm.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Arvenne::Game::AI::HFSM;
using Arvenne::Game::AI::State;
using Arvenne::Game::AI::TransitionState;

// A state that writes every call it receives to a shared log.
class RecordingState : public State {
 public:
  RecordingState(HFSM* pHfsm, int iId, const char* szName, std::vector<std::string>* pLog, bool bSuspends)
      : State(pHfsm, iId, szName), m_pLog(pLog) {
    m_bHasToSuspendPrevStates = bSuspends;
  }
  void OnEnter() override { m_pLog->push_back("enter " + Name()); }
  void OnExit() override { m_pLog->push_back("exit " + Name()); }
  void OnUpdate() override { m_pLog->push_back("update " + Name()); }
  void Init() override { m_pLog->push_back("init " + Name()); }

 private:
  std::string Name() const { return GetName().c_str(); }
  std::vector<std::string>* m_pLog;
};

class FlagTransition : public TransitionState {
 public:
  FlagTransition(State* pOwner, int iTarget, const bool* pFlag) : TransitionState(pOwner, iTarget), m_pFlag(pFlag) {}
  bool CheckCondition() override { return *m_pFlag; }

 private:
  const bool* m_pFlag;
};

// Root R with children A and B, and C under A. A carries transitions to an
// id no state has (99), to B and to C, each firing on its own flag.
struct Machine {
  enum { c_iA = 1, c_iB = 2, c_iC = 3 };
  explicit Machine(bool bBSuspends) {
    a = new RecordingState(&hfsm, c_iA, "A", &log, false);
    b = new RecordingState(&hfsm, c_iB, "B", &log, bBSuspends);
    c = new RecordingState(&hfsm, c_iC, "C", &log, false);
    hfsm.AddState(hfsm.GetRootState(), a);
    hfsm.AddState(hfsm.GetRootState(), b);
    hfsm.AddState(a, c);
    a->AddTransition(new FlagTransition(a, 99, &bFireMissing));
    a->AddTransition(new FlagTransition(a, c_iB, &bFireB));
    a->AddTransition(new FlagTransition(a, c_iC, &bFireC));
    hfsm.Init();
  }
  State* Named(char ch) const { return ch == 'A' ? a : ch == 'B' ? b : c; }

  HFSM hfsm{"test"};
  std::vector<std::string> log;
  State* a;
  State* b;
  State* c;
  bool bFireMissing = true;
  bool bFireB = false;
  bool bFireC = false;
};

struct HfsmCase {
  const char* szName;
  bool bBSuspends;
  // Commands: "first X", "go X", "clear", "update", "fireB", "targets",
  // "suspended", "cache", "reset".
  std::vector<std::string> script;
  std::vector<std::string> expected;
};

void RunCommand(Machine& m, const std::string& command) {
  std::istringstream in(command);
  std::string verb, arg;
  in >> verb >> arg;
  if (verb == "first") {
    m.hfsm.GoToFirstState(m.Named(arg[0]));
  } else if (verb == "go") {
    m.hfsm.GoToNextState(m.Named(arg[0]));
  } else if (verb == "clear") {
    m.log.clear();
  } else if (verb == "update") {
    m.hfsm.Update();
  } else if (verb == "fireB") {
    m.bFireB = true;
  } else if (verb == "targets") {
    std::string s = "targets";
    for (TransitionState* t : m.a->GetTransitions())
      s += " " + std::to_string(t->GetTargetStateID()) + (t->GetTargetState() ? "" : "?");
    m.log.push_back(s);
  } else if (verb == "suspended") {
    std::string s = "suspended";
    for (State* p : {m.a, m.b, m.c})
      if (p->IsSuspended()) s += " " + std::string(p->GetName().c_str());
    m.log.push_back(s);
  } else if (verb == "cache") {
    m.log.push_back("cache " + std::to_string(m.hfsm.GetCachedTransitionCount()));
  } else if (verb == "current") {
    State* p = m.hfsm.GetCurrentState();
    m.log.push_back(std::string("current ") + (p ? p->GetName().c_str() : "none"));
  } else if (verb == "reset") {
    m.hfsm.Reset();
  } else {
    FAIL() << "unknown command " << command;
  }
}

TEST(Hfsm, TransitionsEnterAndExitThroughTheCommonAncestor) {
  const std::vector<HfsmCase> cases = {
      {"init runs every state's Init once, after dropping unknown targets", false,
       {"targets"},
       {"init A", "init B", "init C", "targets 2 3"}},
      {"first state enters from the root down", false,
       {"clear", "first C", "current"},
       {"enter A", "enter C", "current C"}},
      {"C to B exits C then A, enters B", false,
       {"first C", "clear", "go B", "current"},
       {"exit C", "exit A", "enter B", "current B"}},
      {"B to C exits B, enters A then C", false,
       {"first B", "clear", "go C"},
       {"exit B", "enter A", "enter C"}},
      {"C to its ancestor A exits C and A, enters A", false,
       {"first C", "clear", "go A"},
       {"exit C", "exit A", "enter A"}},
      {"A to its descendant C only enters C", false,
       {"first A", "clear", "go C"},
       {"enter C"}},
      {"a state to itself exits and enters it", false,
       {"first B", "clear", "go B"},
       {"exit B", "enter B"}},
      {"the second C to B comes from the cache with the same calls", false,
       {"first C", "go B", "go C", "clear", "cache", "go B", "go C", "cache"},
       {"cache 2", "exit C", "exit A", "enter B", "exit B", "enter A", "enter C", "cache 2"}},
      {"a suspending B suspends C and A without exiting them", true,
       {"first C", "clear", "go B", "suspended"},
       {"enter B", "suspended A C"}},
      {"back from a suspending B resumes A and C without entering them", true,
       {"first C", "go B", "clear", "go C", "suspended", "current"},
       {"exit B", "suspended", "current C"}},
      {"update runs root to leaf", false,
       {"first C", "clear", "update"},
       {"update A", "update C"}},
      {"a transition firing in A skips the update of C below it", false,
       {"first C", "fireB", "clear", "update", "current"},
       {"update A", "exit C", "exit A", "enter B", "current B"}},
      {"reset exits from the current state upwards", false,
       {"first C", "clear", "reset", "current"},
       {"exit C", "exit A", "current none"}},
  };
  for (const HfsmCase& tc : cases) {
    SCOPED_TRACE(tc.szName);
    Machine m(tc.bBSuspends);
    for (const std::string& command : tc.script) RunCommand(m, command);
    EXPECT_EQ(m.log, tc.expected);
  }
}

TEST(Hfsm, MissingTargetsLeaveTheMachineWhereItIs) {
  Machine m(false);
  m.hfsm.GoToFirstState(m.c);
  m.log.clear();
  m.hfsm.GoToNextStateId(42);
  m.hfsm.GoToNextState(nullptr);
  EXPECT_EQ(m.hfsm.GetCurrentState(), m.c);
  EXPECT_TRUE(m.log.empty());
  m.hfsm.GoToNextStateId(Machine::c_iB);
  EXPECT_EQ(m.hfsm.GetCurrentState(), m.b);
  EXPECT_EQ(m.hfsm.GetPreviousState(), m.c);
  EXPECT_EQ(m.hfsm.FindStateFromID(-1), m.hfsm.GetRootState());
  EXPECT_TRUE(m.hfsm.FindState(m.a, m.c));
  EXPECT_FALSE(m.hfsm.FindState(m.b, m.c));
}

}  // namespace
