// Arvenne::Game::AI::HFSM - a hierarchical finite state machine for AI
// behaviour.
//
// States form a tree under a root; being in a state means being in all of its
// ancestors, so a transition exits the states it leaves and enters the states
// it reaches through their common ancestor. The exit and enter lists of every
// (from, to) pair taken are kept, so a behaviour that bounces between the same
// states stops computing and allocating once warm. A state may ask that the
// states it replaces be suspended instead of exited (a short interruption such
// as a jump): they are then resumed silently when entered again.
//
// Single-threaded: the thread that updates the AI owns the machine.
#pragma once

#include "engine/core/array.h"
#include "engine/core/string.h"

namespace Arvenne::Game::AI {

class HFSM;
class TransitionState;

class State {
 public:
  State(HFSM* pHfsm, int iId, const char* szName, bool bIsRoot = false);
  virtual ~State();
  State(const State&) = delete;
  State& operator=(const State&) = delete;

  virtual void OnEnter() {}
  virtual void OnUpdate() {}
  virtual void OnExit() {}
  virtual void Init() {}
  virtual void DisplayDebug() {}

  // The state owns its transitions.
  void AddTransition(TransitionState* pTransition);
  void RemoveTransition(int iTargetId);
  void RemoveTransition(TransitionState* pTransition);

  // Asks the transitions in order; the first that holds moves the machine.
  bool EvaluateTransitions();
  // Resolves every transition's target; those naming no state are dropped.
  void RetrieveTargetStateForTransitions();

  void SetParent(State* pParent) { m_pParent = pParent; }
  void SetChild(State* pChild) { m_aChildren.push_back(pChild); }
  State* GetChild(int i) const { return m_aChildren[i]; }
  const Array<State*>& GetChilds() const { return m_aChildren; }
  int GetCountOfChilds() const { return m_aChildren.size(); }
  State* GetParent() const { return m_pParent; }
  int GetID() const { return m_iId; }
  const Basic_string<char>& GetName() const { return m_sName; }
  HFSM* GetHfsm() const { return m_pHfsm; }
  void Suspend(bool bSuspend) { m_bSuspended = bSuspend; }
  bool IsSuspended() const { return m_bSuspended; }
  bool HasToSuspendPrevStates() const { return m_bHasToSuspendPrevStates; }
  const Array<TransitionState*>& GetTransitions() const { return m_aTransitions; }

 protected:
  State* m_pParent = nullptr;
  Array<State*> m_aChildren;
  Array<TransitionState*> m_aTransitions;
  int m_iId;
  HFSM* m_pHfsm;
  Basic_string<char> m_sName;
  bool m_bIsRoot;
  bool m_bSuspended = false;
  bool m_bHasToSuspendPrevStates = false;
};

class TransitionState {
 public:
  TransitionState(State* pOwner, int iTargetStateId) : m_iTargetStateId(iTargetStateId), m_pOwner(pOwner) {}
  virtual ~TransitionState() = default;
  TransitionState(const TransitionState&) = delete;
  TransitionState& operator=(const TransitionState&) = delete;

  virtual bool CheckCondition() = 0;

  bool IsTriggered() { return CheckCondition(); }
  int GetTargetStateID() const { return m_iTargetStateId; }
  State* GetTargetState() const { return m_pTargetState; }
  void SetTargetState(State* pState) { m_pTargetState = pState; }
  State* GetOwner() const { return m_pOwner; }

 protected:
  int m_iTargetStateId;
  State* m_pTargetState = nullptr;
  State* m_pOwner;
};

class HFSM {
 public:
  struct st_DataCacheForTransition {
    State* pFrom = nullptr;
    State* pTo = nullptr;
    Array<State*> aExits;
    Array<State*> aEnters;
  };

  explicit HFSM(const char* szName = nullptr);
  ~HFSM();
  HFSM(const HFSM&) = delete;
  HFSM& operator=(const HFSM&) = delete;

  // The machine takes ownership of the child.
  void AddState(State* pParent, State* pChild, bool bParentIsRoot = false);
  void Init();
  void RetrieveTargetStateForTransitions();

  void GoToFirstState(State* pState);
  void GoToNextState(State* pState);
  void GoToNextStateId(int iId);
  void Update();
  void Reset();

  State* FindStateFromID(int iId) const;
  bool FindState(const State* pState) const;
  bool FindState(const State* pAncestor, const State* pState) const;
  State* GetRootState() const { return m_pRoot; }
  State* GetCurrentState() const { return m_pCurrent; }
  State* GetPreviousState() const { return m_pPrevious; }
  const char* GetName() const { return m_szName; }
  int GetCachedTransitionCount() const { return m_aCache.size(); }

 private:
  State* FindCommonParent(State* pA, State* pB);
  bool GetNewExitsAndEnters(State* pA, State* pB);
  bool FindDataCacheTransition(const State* pFrom, const State* pTo, st_DataCacheForTransition& out) const;
  State* FindCommonParentBis(State* pNode, State* pA, State* pB, bool& bFound) const;
  void Update(State* pState, bool& bStop);

  Array<st_DataCacheForTransition> m_aCache;
  Array<State*> m_aExits;
  Array<State*> m_aEnters;
  Array<State*> m_aStates;
  State* m_pRoot = nullptr;
  State* m_pCurrent = nullptr;
  State* m_pPrevious = nullptr;
  const char* m_szName;
};

}  // namespace Arvenne::Game::AI
