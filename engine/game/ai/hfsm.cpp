#include "engine/game/ai/hfsm.h"

#include "engine/core/log.h"

namespace Arvenne::Game::AI {

// --- State -------------------------------------------------------------------

State::State(HFSM* pHfsm, int iId, const char* szName, bool bIsRoot)
    : m_iId(iId), m_pHfsm(pHfsm), m_sName(szName != nullptr ? szName : ""), m_bIsRoot(bIsRoot) {}

State::~State() {
  for (TransitionState* pTransition : m_aTransitions) delete pTransition;
}

void State::AddTransition(TransitionState* pTransition) { m_aTransitions.push_back(pTransition); }

void State::RemoveTransition(int iTargetId) {
  for (int i = 0; i < m_aTransitions.size(); ++i) {
    if (m_aTransitions[i]->GetTargetStateID() == iTargetId) {
      TransitionState* pTransition = m_aTransitions[i];
      m_aTransitions.erase(m_aTransitions.begin() + i);
      delete pTransition;
      return;
    }
  }
}

void State::RemoveTransition(TransitionState* pTransition) {
  for (int i = 0; i < m_aTransitions.size(); ++i) {
    if (m_aTransitions[i] == pTransition) {
      m_aTransitions.erase(m_aTransitions.begin() + i);
      delete pTransition;
      return;
    }
  }
}

bool State::EvaluateTransitions() {
  for (TransitionState* pTransition : m_aTransitions) {
    if (pTransition->IsTriggered()) {
      m_pHfsm->GoToNextState(pTransition->GetTargetState());
      return true;
    }
  }
  return false;
}

void State::RetrieveTargetStateForTransitions() {
  Array<int> aMissing;
  for (TransitionState* pTransition : m_aTransitions) {
    State* pTarget = m_pHfsm->FindStateFromID(pTransition->GetTargetStateID());
    pTransition->SetTargetState(pTarget);
    if (pTarget == nullptr) aMissing.push_back(pTransition->GetTargetStateID());
  }
  for (int iId : aMissing) {
    QV_LOG_ERROR(Core::LOG_GAME, "Arvenne::Game::AI::State::RetrieveTargetStateForTransitions",
                 "State %s: transition to unknown state %d dropped", m_sName.c_str(), iId);
    RemoveTransition(iId);
  }
}

// --- HFSM --------------------------------------------------------------------

HFSM::HFSM(const char* szName) : m_szName(szName) {
  m_pRoot = new State(this, -1, "Root", true);
  m_aStates.push_back(m_pRoot);
}

HFSM::~HFSM() {
  for (State* pState : m_aStates) delete pState;
  m_aCache.clear();
}

void HFSM::AddState(State* pParent, State* pChild, bool bParentIsRoot) {
  if (bParentIsRoot) m_pRoot = pParent;
  pChild->SetParent(pParent);
  if (pParent != nullptr) pParent->SetChild(pChild);
  m_aStates.push_back(pChild);
}

void HFSM::Init() {
  for (int i = 0; i < m_aStates.size(); ++i) {
    m_aStates[i]->RetrieveTargetStateForTransitions();
    m_aStates[i]->Init();
  }
}

void HFSM::RetrieveTargetStateForTransitions() {
  for (int i = 0; i < m_aStates.size(); ++i) m_aStates[i]->RetrieveTargetStateForTransitions();
}

State* HFSM::FindStateFromID(int iId) const {
  for (State* pState : m_aStates)
    if (pState->GetID() == iId) return pState;
  return nullptr;
}

bool HFSM::FindState(const State* pState) const {
  for (State* p : m_aStates)
    if (p == pState) return true;
  return false;
}

bool HFSM::FindState(const State* pAncestor, const State* pState) const {
  if (pAncestor == nullptr) return false;
  if (pAncestor == pState) return true;
  for (State* pChild : pAncestor->GetChilds())
    if (FindState(pChild, pState)) return true;
  return false;
}

State* HFSM::FindCommonParent(State* pA, State* pB) {
  m_aExits.clear();
  m_aEnters.clear();
  for (State* p = pA; p != nullptr; p = p->GetParent()) m_aExits.push_back(p);
  for (State* p = pB; p != nullptr; p = p->GetParent()) m_aEnters.push_back(p);
  State* pCommon = nullptr;
  int iA = m_aExits.size() - 1;
  int iB = m_aEnters.size() - 1;
  while (iA >= 0 && iB >= 0 && m_aExits[iA] == m_aEnters[iB]) {
    pCommon = m_aExits[iA];
    --iA;
    --iB;
  }
  if (pCommon != nullptr && pCommon == pB) return pB->GetParent();
  return pCommon;
}

bool HFSM::GetNewExitsAndEnters(State* pA, State* pB) {
  State* pCommon = FindCommonParent(pA, pB);
  if (pCommon == nullptr) return false;
  m_aExits.clear();
  m_aEnters.clear();
  for (State* p = pA; p != nullptr && p != pCommon; p = p->GetParent()) m_aExits.push_back(p);
  for (State* p = pB; p != nullptr && p != pCommon; p = p->GetParent()) m_aEnters.push_back(p);
  return true;
}

bool HFSM::FindDataCacheTransition(const State* pFrom, const State* pTo, st_DataCacheForTransition& out) const {
  for (const st_DataCacheForTransition& record : m_aCache) {
    if (record.pFrom == pFrom && record.pTo == pTo) {
      out.pFrom = record.pFrom;
      out.pTo = record.pTo;
      out.aExits.assign(record.aExits.begin(), record.aExits.end());
      out.aEnters.assign(record.aEnters.begin(), record.aEnters.end());
      return true;
    }
  }
  return false;
}

State* HFSM::FindCommonParentBis(State* pNode, State* pA, State* pB, bool& bFound) const {
  if (pNode == nullptr || pNode == pA || pNode == pB) return pNode;
  if (pNode->GetCountOfChilds() == 0) return nullptr;
  int iHits = 0;
  State* pKept = nullptr;
  for (State* pChild : pNode->GetChilds()) {
    State* pResult = FindCommonParentBis(pChild, pA, pB, bFound);
    if (pResult != nullptr) {
      ++iHits;
      pKept = pResult;
    }
    if (bFound) break;
  }
  if (iHits >= 2) {
    bFound = true;
    return pNode;
  }
  return pKept;
}

void HFSM::GoToNextState(State* pState) {
  // The machine needs a target: a missing one (an unknown id) leaves it
  // where it is rather than exiting into nothing.
  if (pState == nullptr) {
    QV_LOG_ERROR(Core::LOG_GAME, "Arvenne::Game::AI::HFSM::GoToNextState", "No target state: transition ignored");
    return;
  }
  bool bCached = false;
  for (const st_DataCacheForTransition& record : m_aCache) {
    if (record.pFrom == m_pCurrent && record.pTo == pState) {
      m_aExits.assign(record.aExits.begin(), record.aExits.end());
      m_aEnters.assign(record.aEnters.begin(), record.aEnters.end());
      bCached = true;
      break;
    }
  }
  if (!bCached) {
    GetNewExitsAndEnters(m_pCurrent, pState);
    st_DataCacheForTransition& record = m_aCache.emplace_back();
    record.pFrom = m_pCurrent;
    record.pTo = pState;
    record.aExits.assign(m_aExits.begin(), m_aExits.end());
    record.aEnters.assign(m_aEnters.begin(), m_aEnters.end());
  }
  m_pPrevious = m_pCurrent;
  m_pCurrent = pState;

  bool bSuspend = false;
  for (State* p : m_aEnters)
    if (p->HasToSuspendPrevStates()) bSuspend = true;
  for (State* p : m_aExits) {
    p->Suspend(bSuspend);
    if (!p->IsSuspended()) p->OnExit();
  }
  for (int i = m_aEnters.size() - 1; i >= 0; --i) {
    State* p = m_aEnters[i];
    if (p->IsSuspended())
      p->Suspend(false);
    else
      p->OnEnter();
  }
}

void HFSM::GoToNextStateId(int iId) {
  State* pState = FindStateFromID(iId);
  if (pState == nullptr) {
    QV_LOG_ERROR(Core::LOG_GAME, "Arvenne::Game::AI::HFSM::GoToNextStateId", "No state with id %d: ignored", iId);
    return;
  }
  GoToNextState(pState);
}

void HFSM::GoToFirstState(State* pState) {
  m_pCurrent = pState;
  m_pPrevious = nullptr;
  m_aEnters.clear();
  for (State* p = pState; p != nullptr; p = p->GetParent()) m_aEnters.push_back(p);
  for (int i = m_aEnters.size() - 1; i >= 0; --i) m_aEnters[i]->OnEnter();
}

void HFSM::Update(State* pState, bool& bStop) {
  if (pState == nullptr) return;
  Update(pState->GetParent(), bStop);
  if (bStop) return;
  pState->OnUpdate();
  if (pState->EvaluateTransitions()) bStop = true;
}

void HFSM::Update() {
  if (m_pCurrent == nullptr) return;
  bool bStop = false;
  Update(m_pCurrent, bStop);
}

void HFSM::Reset() {
  for (State* p = m_pCurrent; p != nullptr; p = p->GetParent()) p->OnExit();
  m_pCurrent = nullptr;
  m_pPrevious = nullptr;
}

}  // namespace Arvenne::Game::AI
