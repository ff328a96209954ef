// The track manager's followers: creation and release, the move along the
// track across part ends, the choice at branches, and the events of moving
// followers.
#include <cmath>
#include <utility>

#include "engine/core/random.h"
#include "engine/math/vector.h"
#include "engine/gameservices/actor.h"
#include "engine/memory/memory.h"
#include "racing/track/spline_track_part.h"
#include "racing/track/track_manager.h"
#include "racing/track/track_part.h"
#include "racing/track/track_spline.h"

namespace Arvenne::Racing {

namespace {

bool Contains(const Tz5TrackNodeArray& nodes, const Tz5TrackNode* node) {
  for (const Tz5TrackNode* n : nodes)
    if (n == node) return true;
  return false;
}

template <class T>
bool ContainsPart(const Array<T*>& parts, const Tz5TrackPart* part) {
  for (const T* p : parts)
    if (p == part) return true;
  return false;
}

// A move crosses at most this many part ends: beyond, the track is taken to
// loop without end (parts of no length) and the move stops.
constexpr int c_iMaxCrossings = 4096;

// Keeps the first `count` entries of the array for which keep(entry) holds,
// in order; returns how many remain.
template <class Keep>
int KeepIf(Tz5TrackNodeArray& nodes, Keep&& keep) {
  int kept = 0;
  for (int i = 0; i < nodes.size(); ++i)
    if (keep(nodes[i])) nodes[kept++] = nodes[i];
  nodes.resize(kept);
  return kept;
}

}  // namespace

// ---- Creation and release ----------------------------------------------------------------

int32_t Tz5TrackManager::CreateFollower(int32_t track, bool lookAhead, int32_t parent, float step) {
  const int32_t count = m_aTracks.size();
  if (count == 0) return -1;
  const int32_t slot = ((track % count) + count) % count;
  Tz5TrackPart* root = m_aTracks[slot];
  if (root == nullptr) return -1;

  auto* follower = QV_NEW(Memory::OT_RacingLib) Tz5TrackFollower();
  int32_t index = -1;
  for (int32_t i = std::max(m_iFirstFreeFollower, 0); i < m_aFollowers.size(); ++i) {
    if (m_aFollowers[i] == nullptr) {
      index = i;
      break;
    }
  }
  if (index < 0) {
    index = m_aFollowers.size();
    m_aFollowers.push_back(nullptr);
  }
  m_aFollowers[index] = follower;
  if (Tz5TrackFollower* parentFollower = GetFollower(parent); parentFollower != nullptr && parent != index) {
    follower->m_pParent = parentFollower;
    parentFollower->m_aChildren.push_back(follower);
  }
  follower->m_iTrack = slot;
  follower->BuildTree(root);
  if (step > 0.0f && std::isfinite(step)) follower->m_fStep = step;
  PlaceFollowerAtStart(follower);
  if (lookAhead) follower->m_iLinkedFollower = CreateFollowerLike(index, false, -1.0f);
  follower->UpdateMatrices(&m_aFollowers, false);
  m_iFirstFreeFollower = index + 1;
  return index;
}

int32_t Tz5TrackManager::CreateFollowerOnTrack(int32_t track, float step) {
  return CreateFollower(track, true, -1, step);
}

int32_t Tz5TrackManager::CreateFollowerLike(int32_t follower, bool lookAhead, float step) {
  const Tz5TrackFollower* model = GetFollower(follower);
  if (model == nullptr) return -1;
  const Tz5TrackPart* root = model->GetRootPart();
  for (int32_t t = 0; t < m_aTracks.size(); ++t)
    if (m_aTracks[t] != nullptr && m_aTracks[t] == root) return CreateFollower(t, lookAhead, -1, step);
  return -1;
}

int32_t Tz5TrackManager::CreateFollowerForTarget(int32_t target, int32_t parent, float step) {
  const Tz5TrackTarget* record = GetTarget(target);
  if (record == nullptr || record->m_iTrack < 0) return -1;
  return CreateFollower(record->m_iTrack, true, parent, step);
}

void Tz5TrackManager::PlaceFollowerAtStart(Tz5TrackFollower* follower) {
  Tz5TrackNode* root = follower->m_pTree;
  if (root == nullptr) return;
  Tz5TrackNode* first = nullptr;
  if (root->IsLeaf()) {
    first = root;
  } else {
    for (Tz5TrackNode* child : root->m_aChildren) {
      if (!child->m_aPredecessors.empty()) continue;
      first = child->IsLeaf() ? child : (child->m_aFirstLeaves.empty() ? nullptr : child->m_aFirstLeaves[0]);
      if (first != nullptr) break;
    }
  }
  if (first == nullptr) return;
  follower->m_pCurrentNode = first;
  const Tz5CatmullSpline* spline = follower->GetSpline(E_TRACK_SPLINE);
  if (spline == nullptr) return;
  spline->GetMatrixAtDistance(0.0f, &follower->m_mReference, true, true);
  follower->RebuildElementList(E_ELEMENTS_BY_DISTANCE);
  if (!follower->m_aChildren.empty()) {
    follower->m_oRoute.clear();
    follower->m_oRoute.push_back(follower->GetCurrentSplinePart());
    for (Tz5TrackFollower* child : follower->m_aChildren) child->m_iRouteIndex = -1;
  }
}

void Tz5TrackManager::ReleaseFollower(int32_t index) {
  Tz5TrackFollower* follower = GetFollower(index);
  if (follower == nullptr) return;
  if (Tz5TrackFollower* parent = follower->m_pParent) {
    Array<Tz5TrackFollower*>& siblings = parent->m_aChildren;
    for (int i = siblings.size() - 1; i >= 0; --i) {
      if (siblings[i] == follower) {
        siblings.erase(siblings.begin() + i, siblings.begin() + i + 1);
        break;
      }
    }
  }
  // The children outlive their parent: they must not follow a freed record.
  for (Tz5TrackFollower* child : follower->m_aChildren) {
    child->m_pParent = nullptr;
    child->m_iRouteIndex = -1;
  }
  follower->m_aChildren.clear();
  const int32_t linked = follower->m_iLinkedFollower;
  follower->m_iLinkedFollower = -1;
  // The slot is emptied first: a chain of links leading back here ends.
  m_aFollowers[index] = nullptr;
  // The slot may go to another follower: nothing may still link to it.
  for (Tz5TrackFollower* other : m_aFollowers)
    if (other != nullptr && other->m_iLinkedFollower == index) other->m_iLinkedFollower = -1;
  for (Tz5TrackTarget* target : m_aTargets)
    if (target != nullptr && target->m_iLinkedFollower == index) target->m_iLinkedFollower = -1;
  if (index < m_iFirstFreeFollower) m_iFirstFreeFollower = index;
  ReleaseFollower(linked);
  // A listener may release the follower it is told about during its move:
  // the move ends, then deletes the record.
  if (follower->m_iMoveDepth > 0)
    follower->m_bReleasePending = true;
  else
    delete follower;
}

void Tz5TrackManager::ResetFollower(int32_t index) {
  Tz5TrackFollower* follower = GetFollower(index);
  if (follower == nullptr) return;
  for (int k = 0; k < E_TRACK_SPLINE_KIND_COUNT; ++k) {
    follower->m_afDistances[k] = 0.0f;
    follower->m_aMatrices[k] = Math::M_MATRIX34_IDENTITY;
    follower->m_aiSegments[k] = 0;
    follower->m_aIterators[k].Invalidate();
  }
  follower->m_pCurrentNode = nullptr;
  ClearPassCounters(follower->m_pTree);
  PlaceFollowerAtStart(follower);
  ResetDistances(follower->m_pTree);
  if (follower->IsOnTrack()) follower->UpdateMatrices(&m_aFollowers, false);
}

void Tz5TrackManager::ResetFollowers(int32_t track) {
  for (int32_t i = 0; i < m_aFollowers.size(); ++i)
    if (m_aFollowers[i] != nullptr && (track == -1 || m_aFollowers[i]->m_iTrack == track)) ResetFollower(i);
}

// ---- Setters and copies ----------------------------------------------------------------

bool Tz5TrackManager::CopyFollower(int32_t destination, int32_t source) {
  Tz5TrackFollower* to = GetFollower(destination);
  const Tz5TrackFollower* from = GetFollower(source);
  if (to == nullptr || from == nullptr) return false;
  return Tz5TrackCursor::CopyCursor(to, from, &m_aFollowers);
}

bool Tz5TrackManager::CopyTargetToFollower(int32_t follower, int32_t target) {
  Tz5TrackFollower* to = GetFollower(follower);
  const Tz5TrackTarget* from = GetTarget(target);
  if (to == nullptr || from == nullptr) return false;
  RebuildRoute(to);
  return Tz5TrackCursor::CopyCursor(to, from, &m_aFollowers);
}

bool Tz5TrackManager::SetFollowerSplineKind(int32_t follower, int kind) {
  Tz5TrackFollower* record = GetFollower(follower);
  if (record == nullptr) return false;
  record->SetSplineKind(kind, true, &m_aFollowers);
  return true;
}

bool Tz5TrackManager::SetFollowerChannel(int32_t follower, const Tz5TrackChannel& channel) {
  Tz5TrackFollower* record = GetFollower(follower);
  if (record == nullptr) return false;
  record->SetChannel(channel, &m_aFollowers);
  return true;
}

bool Tz5TrackManager::SetFollowerMatrixMode(int32_t follower, int32_t mode, bool update) {
  Tz5TrackFollower* record = GetFollower(follower);
  if (record == nullptr) return false;
  record->SetMatrixMode(mode, update, &m_aFollowers);
  return true;
}

bool Tz5TrackManager::SetFollowerLeader(int32_t follower, int32_t target) {
  Tz5TrackFollower* record = GetFollower(follower);
  Tz5TrackTarget* leader = GetTarget(target);
  if (record == nullptr || leader == nullptr) return false;
  record->m_pLeader = leader;
  return true;
}

bool Tz5TrackManager::SetFollowerBehaviour(int32_t follower, const Tz5TrackPointBehaviour& behaviour) {
  Tz5TrackFollower* record = GetFollower(follower);
  if (record == nullptr) return false;
  record->m_oBehaviour = behaviour;
  return true;
}

bool Tz5TrackManager::CopyCursor(Tz5TrackCursor* destination, const Tz5TrackCursor* source) {
  return Tz5TrackCursor::CopyCursor(destination, source, &m_aFollowers);
}

void Tz5TrackManager::SaveCursorState(const Tz5TrackCursor* cursor, Tz5TrackCursorState& state) const {
  if (cursor != nullptr) cursor->SaveState(state);
}

void Tz5TrackManager::RestoreCursorState(Tz5TrackCursor* cursor, const Tz5TrackCursorState& state) const {
  if (cursor != nullptr) cursor->RestoreState(state);
}

void Tz5TrackManager::UpdateMatrices(Tz5TrackCursor* cursor, bool skipTrack) const {
  if (cursor != nullptr) cursor->UpdateMatrices(&m_aFollowers, skipTrack);
}

void Tz5TrackManager::RebuildRoute(Tz5TrackFollower* follower) {
  if (follower == nullptr || follower->m_aChildren.empty()) return;
  follower->m_oRoute.clear();
  follower->m_iRouteIndex = -1;
  if (follower->m_pLeader != nullptr)
    if (Tz5SplineTrackPart* part = follower->m_pLeader->GetCurrentSplinePart()) follower->m_oRoute.push_back(part);
  for (Tz5TrackFollower* child : follower->m_aChildren) {
    RebuildRoute(child);
    child->m_iRouteIndex = -1;
  }
}

// ---- Moving ----------------------------------------------------------------------------

void Tz5TrackManager::AdvanceFollower(int32_t index, float distance, Tz5TrackSearchContext* context, int kind,
                                      bool notify) {
  Tz5TrackFollower* follower = GetFollower(index);
  if (follower == nullptr || !follower->IsOnTrack()) return;
  if (!std::isfinite(distance) || kind < 0 || kind >= E_TRACK_SPLINE_KIND_COUNT) return;
  Tz5TrackSearchContext& scratch = ContextOr(context);

  ++follower->m_iMoveDepth;
  follower->m_bBackwards = distance < 0.0f;
  follower->m_afDistances[kind] += distance;
  if (kind != E_TRACK_SPLINE) follower->PathToTrack(kind);
  bool alive = FireFollowerElementEvents(follower, index, notify);

  for (int crossings = 0; alive; ++crossings) {
    CrossingResult result = CrossingResult::E_CLAMPED;
    if (follower->m_afDistances[kind] < 0.0f) {
      result = crossings < c_iMaxCrossings
                   ? CrossBackward(*follower, follower, index, distance, scratch, kind, notify)
                   : (follower->ClampAtStart(kind), CrossingResult::E_CLAMPED);
    } else if (follower->m_afDistances[kind] > follower->GetCurrentLength(kind)) {
      result = crossings < c_iMaxCrossings ? CrossForward(*follower, follower, index, distance, scratch, kind, notify)
                                           : (follower->ClampAtEnd(kind), CrossingResult::E_CLAMPED);
    }
    if (result == CrossingResult::E_GONE) alive = false;
    if (result != CrossingResult::E_CROSSED) break;
  }

  if (alive) {
    follower->SyncSegmentsAfterMove();
    follower->UpdateMatrices(&m_aFollowers, false);
  }
  if (--follower->m_iMoveDepth == 0 && follower->m_bReleasePending) delete follower;
}

Tz5TrackManager::CrossingResult Tz5TrackManager::CrossBackward(Tz5TrackCursor& cursor, Tz5TrackFollower* follower,
                                                               int32_t index, float x, Tz5TrackSearchContext& context,
                                                               int kind, bool notify) {
  if (!cursor.CollectBackwardCrossing(context) || context.m_aBackwardCandidates.empty()) {
    cursor.ClampAtStart(kind);
    return CrossingResult::E_CLAMPED;
  }
  const bool leaderFlag = ComputeLeaderFlag(follower, x, context, kind);
  Tz5TrackCursor::PrepareBackwardCounters(context);
  Tz5TrackNode* next = ChooseByRoute(follower, context.m_aBackwardCandidates);
  if (next == nullptr) next = ChooseNextNode(follower, context.m_aBackwardCandidates, context, true, leaderFlag, kind);
  if (next == nullptr) {
    cursor.ClampAtStart(kind);
    return CrossingResult::E_CLAMPED;
  }
  cursor.m_pCurrentNode = next;
  const float length = cursor.GetCurrentLength(kind);
  cursor.m_afDistances[kind] += length;
  if (kind != E_TRACK_SPLINE) cursor.PathToTrack(kind);
  cursor.RebuildElementList(E_ELEMENTS_ALL_PASSED);
  if (follower == nullptr) return CrossingResult::E_CROSSED;

  // The nodes left and entered, kept apart from the context before any
  // listener runs: a listener may move followers with the same context.
  Tz5TrackNodeArray passed;
  Tz5TrackNodeArray entered;
  if (notify) {
    passed = context.m_aBackwardPassed;
    entered.push_back(next);
    for (const Tz5TrackNodeArray* from : {&context.m_aBackwardNeighbours, &context.m_aBackwardReentered})
      for (Tz5TrackNode* node : *from)
        if (node != next && Contains(node->m_aLastLeaves, next)) CollectAncestors(next, node, entered);
  }
  if (!FireFollowerElementEvents(follower, index, notify)) return CrossingResult::E_GONE;
  if (notify && !FireFollowerPartEvents(follower, index, passed, entered, E_PART_LEFT_AT_START,
                                        E_PART_PASSED_AGAIN_BACKWARD, E_PART_ENTERED_AT_END))
    return CrossingResult::E_GONE;
  // A part of no length holds the move at its end: crossing it again and
  // again would never end (a looping part of no length).
  if (!(length > 0.0f)) {
    cursor.ClampAtStart(kind);
    return CrossingResult::E_CLAMPED;
  }
  return CrossingResult::E_CROSSED;
}

Tz5TrackManager::CrossingResult Tz5TrackManager::CrossForward(Tz5TrackCursor& cursor, Tz5TrackFollower* follower,
                                                              int32_t index, float x, Tz5TrackSearchContext& context,
                                                              int kind, bool notify) {
  if (!cursor.CollectForwardCrossing(context) || context.m_aForwardCandidates.empty()) {
    cursor.ClampAtEnd(kind);
    return CrossingResult::E_CLAMPED;
  }
  const bool leaderFlag = ComputeLeaderFlag(follower, x, context, kind);
  Tz5TrackCursor::ApplyForwardCounters(context);
  Tz5TrackNode* next = ChooseByRoute(follower, context.m_aForwardCandidates);
  if (next == nullptr) next = ChooseNextNode(follower, context.m_aForwardCandidates, context, false, leaderFlag, kind);
  if (next == nullptr) {
    cursor.ClampAtEnd(kind);
    return CrossingResult::E_CLAMPED;
  }
  const float oldLength = cursor.GetCurrentLength(kind);
  cursor.m_pCurrentNode = next;
  cursor.m_afDistances[kind] -= oldLength;
  if (kind != E_TRACK_SPLINE) cursor.PathToTrack(kind);

  if (follower != nullptr && !follower->m_aChildren.empty()) {
    int32_t smallest = follower->m_aChildren[0]->m_iRouteIndex;
    for (const Tz5TrackFollower* child : follower->m_aChildren) smallest = std::min(smallest, child->m_iRouteIndex);
    follower->m_oRoute.pop_front(smallest + 1);
    for (Tz5TrackFollower* child : follower->m_aChildren) child->m_iRouteIndex -= smallest + 1;
    if (follower->m_oRoute.size() > Tz5TrackRoute::c_iCapacity - 1) follower->m_oRoute.pop_front(1);
    if (Tz5SplineTrackPart* part = follower->GetCurrentSplinePart()) follower->m_oRoute.push_back(part);
  }

  cursor.RebuildElementList(E_ELEMENTS_NONE_PASSED);
  if (follower == nullptr) return CrossingResult::E_CROSSED;

  Tz5TrackNodeArray passed;
  Tz5TrackNodeArray entered;
  if (notify) {
    passed = context.m_aForwardPassed;
    entered.push_back(next);
    for (Tz5TrackNode* neighbour : context.m_aForwardNeighbours)
      if (neighbour != next && Contains(neighbour->m_aFirstLeaves, next)) CollectAncestors(next, neighbour, entered);
  }
  if (!FireFollowerElementEvents(follower, index, notify)) return CrossingResult::E_GONE;
  if (notify && !FireFollowerPartEvents(follower, index, passed, entered, E_PART_LEFT_AT_END,
                                        E_PART_PASSED_AGAIN_FORWARD, E_PART_ENTERED_AT_START))
    return CrossingResult::E_GONE;
  if (!(cursor.GetCurrentLength(kind) > 0.0f)) {
    cursor.ClampAtStart(kind);
    return CrossingResult::E_CLAMPED;
  }
  return CrossingResult::E_CROSSED;
}

bool Tz5TrackManager::ComputeLeaderFlag(const Tz5TrackFollower* follower, float x, Tz5TrackSearchContext& context,
                                        int kind) {
  if (follower == nullptr || follower->m_pLeader == nullptr) return false;
  const Tz5TrackTarget* leader = follower->m_pLeader;
  if (!leader->IsOnTrack() || leader->GetRootPart() != follower->GetRootPart()) return false;
  float d = 0.0f;
  if (!GetSignedDistance(follower->m_pCurrentNode, follower->m_afDistances[kind], leader->m_pCurrentNode,
                         leader->m_afDistances[kind], &context.m_oChains, Math::c_fFloatMax, d, kind))
    return false;
  return (d + x) * x > 0.0f;
}

bool Tz5TrackManager::ReachesLeader(const Tz5TrackFollower* follower, const Tz5TrackNode* candidate,
                                    Tz5TrackSearchContext& context, int kind) {
  const Tz5TrackTarget* leader = follower->m_pLeader;
  if (leader == nullptr || !leader->IsOnTrack()) return false;
  float d = 0.0f;
  return GetSignedDistance(candidate, 0.0f, leader->m_pCurrentNode, leader->m_afDistances[kind], &context.m_oChains,
                           Math::c_fFloatMax, d, kind);
}

Tz5TrackNode* Tz5TrackManager::ChooseByRoute(Tz5TrackFollower* follower, const Tz5TrackNodeArray& candidates) {
  if (follower == nullptr || follower->m_pParent == nullptr) return nullptr;
  const Tz5TrackRoute& route = follower->m_pParent->m_oRoute;
  const int count = route.size();
  const Tz5TrackPart* current = follower->GetCurrentPart();
  for (int i = 0; i + 1 < count; ++i) {
    if (route[i] != current) continue;
    for (Tz5TrackNode* candidate : candidates) {
      if (candidate->m_pPart == route[i + 1]) {
        follower->m_iRouteIndex = i;
        return candidate;
      }
    }
  }
  Tz5TrackNode* chosen = nullptr;
  for (Tz5TrackNode* candidate : candidates) {
    for (int j = 0; j < count; ++j) {
      if (route[j] == candidate->m_pPart) {
        chosen = candidate;
        follower->m_iRouteIndex = j - 1;
        break;
      }
    }
  }
  return chosen;
}

Tz5TrackNode* Tz5TrackManager::ChooseNextNode(Tz5TrackFollower* follower, Tz5TrackNodeArray& candidates,
                                              Tz5TrackSearchContext& context, bool backward, bool leaderFlag,
                                              int kind) {
  if (candidates.empty()) return nullptr;
  if (candidates.size() == 1) return candidates[0];
  if (follower != nullptr) {
    KeepIf(candidates, [&](const Tz5TrackNode* node) { return !ContainsPart(follower->m_aExcludedParts, node->m_pPart); });
    bool anyPreferred = false;
    for (const Tz5TrackNode* node : candidates)
      anyPreferred = anyPreferred || ContainsPart(follower->m_aPreferredParts, node->m_pPart);
    if (anyPreferred)
      KeepIf(candidates, [&](const Tz5TrackNode* node) { return ContainsPart(follower->m_aPreferredParts, node->m_pPart); });
  }
  if (candidates.empty()) return nullptr;
  if (candidates.size() == 1) return candidates[0];

  const int behaviour = follower != nullptr ? int(follower->m_oBehaviour.GetIndex()) : 0;
  const bool withLeader = leaderFlag && follower != nullptr && follower->m_pLeader != nullptr;
  if (behaviour == 2) {
    int remaining = candidates.size();
    for (;;) {
      const uint32_t draw = uint32_t(Core::Random::s_oInstance.Next() & 0xFFFFFFFFu);
      const int i = int(draw % uint32_t(remaining));
      if (!withLeader || remaining <= 1 || ReachesLeader(follower, candidates[i], context, kind)) return candidates[i];
      std::swap(candidates[i], candidates[remaining - 1]);
      --remaining;
    }
  }

  const bool longest = behaviour == 1;
  int best = -1;
  int bestLeader = -1;
  float bestMeasure = 0.0f;
  float bestLeaderMeasure = 0.0f;
  auto beats = [&](float measure, float than) { return longest ? measure > than : measure < than; };
  for (int i = 0; i < candidates.size(); ++i) {
    const Tz5TrackNode* candidate = candidates[i];
    const Tz5TrackNode* reference = candidate->m_pParent != nullptr ? candidate->m_pParent : candidate;
    while (reference->m_pParent != nullptr && reference->GetTimes() > 0) reference = reference->m_pParent;
    const float measure =
        backward ? GetDistanceFromStart(candidate, candidate->GetPartLength(kind), reference->m_pPart, false, kind)
                 : GetDistanceToEnd(candidate, 0.0f, reference->m_pPart, false, kind);
    if (best < 0 || beats(measure, bestMeasure)) {
      best = i;
      bestMeasure = measure;
    }
    if (withLeader && (bestLeader < 0 || beats(measure, bestLeaderMeasure)) &&
        ReachesLeader(follower, candidate, context, kind)) {
      bestLeader = i;
      bestLeaderMeasure = measure;
    }
  }
  return candidates[bestLeader >= 0 ? bestLeader : best];
}

// ---- Events ----------------------------------------------------------------------------

bool Tz5TrackManager::FireFollowerElementEvents(Tz5TrackFollower* follower, int32_t index, bool notify) {
  follower->UpdateElementFlags([&](Tz5TrackTrigger* trigger, float past, int32_t direction) {
    if (notify) NotifyFollowerElement(trigger, past, direction, index);
    return !follower->m_bReleasePending;
  });
  return !follower->m_bReleasePending;
}

bool Tz5TrackManager::FireFollowerPartEvents(Tz5TrackFollower* follower, int32_t index,
                                             const Tz5TrackNodeArray& passed, const Tz5TrackNodeArray& entered,
                                             int leftCode, int reenteredCode, int enteredCode) {
  const Tz5TrackNodeArray& left = passed;
  const Tz5TrackNodeArray& came = entered;
  for (const Tz5TrackNode* node : left) {
    NotifyFollowerPart(node->m_pPart, Contains(came, node) ? reenteredCode : leftCode, index);
    if (follower->m_bReleasePending) return false;
  }
  for (const Tz5TrackNode* node : came) {
    if (Contains(left, node)) continue;
    NotifyFollowerPart(node->m_pPart, enteredCode, index);
    if (follower->m_bReleasePending) return false;
  }
  return true;
}

}  // namespace Arvenne::Racing
