// Targets: creation, reset, placement and the per-frame tracking of the
// track manager.
#include "racing/track/track_target.h"

#include <cfloat>
#include <cmath>

#include "engine/core/log.h"
#include "engine/gameservices/actor.h"
#include "racing/track/spline_track_part.h"
#include "racing/track/track_manager.h"
#include "racing/track/track_part.h"
#include "racing/track/track_spline.h"

namespace Arvenne::Racing {

namespace {

using GameServices::Actor;

// Bits of the boundary flags.
constexpr uint32_t c_uiFirstSegment = 1u << 0;
constexpr uint32_t c_uiLastSegment = 1u << 1;
constexpr uint32_t c_uiNearStart = 1u << 2;
constexpr uint32_t c_uiNearEnd = 1u << 3;

// Crossing codes of a part change.
enum Crossing : int32_t {
  E_CROSSING_NONE = 0,
  E_CROSSING_BACKWARD = 1,
  E_CROSSING_FORWARD = 2,
  E_CROSSING_START_ALTERNATIVE = 3,
  E_CROSSING_END_ALTERNATIVE = 4,
};

struct BoundaryFlags {
  uint32_t m_uiBits = 0;
  int32_t m_iSegment = -1;
  bool Has(uint32_t bit) const { return (m_uiBits & bit) != 0; }
};

const Tz5CatmullSpline* TrackSplineOf(const Tz5TrackNode* node) {
  if (node == nullptr || node->m_pPart == nullptr) return nullptr;
  const Tz5SplineTrackPart* part = node->m_pPart->AsSplineTrackPart();
  return part != nullptr ? part->GetTrackSpline() : nullptr;
}

const Tz5SplineTrackPart* SplinePartOf(const Tz5TrackNode* node) {
  return node != nullptr && node->m_pPart != nullptr ? node->m_pPart->AsSplineTrackPart() : nullptr;
}

bool Contains(const Tz5TrackNodeArray& nodes, const Tz5TrackNode* node) {
  for (const Tz5TrackNode* n : nodes)
    if (n == node) return true;
  return false;
}

void AddUnique(Tz5TrackNodeArray& nodes, Tz5TrackNode* node) {
  if (node != nullptr && !Contains(nodes, node)) nodes.push_back(node);
}

bool IsAncestorOrSelf(const Tz5TrackNode* ancestor, const Tz5TrackNode* node) {
  for (const Tz5TrackNode* n = node; n != nullptr; n = n->m_pParent)
    if (n == ancestor) return true;
  return false;
}

// The node and its ancestors up to and including `top` (nothing when top is
// not on the chain).
void AddChainUpTo(Tz5TrackNodeArray& out, Tz5TrackNode* node, const Tz5TrackNode* top) {
  if (!IsAncestorOrSelf(top, node)) return;
  for (Tz5TrackNode* n = node; n != nullptr; n = n->m_pParent) {
    AddUnique(out, n);
    if (n == top) return;
  }
}

// The node's ancestors, not the node itself, up to and including `top`.
void AddAncestorsUpTo(Tz5TrackNodeArray& out, Tz5TrackNode* node, const Tz5TrackNode* top) {
  if (node == top || !IsAncestorOrSelf(top, node)) return;
  AddChainUpTo(out, node->m_pParent, top);
}

void SetCounter(Tz5TrackNode* node, int32_t value) {
  if (node != nullptr && !node->IsCounterExempt()) node->m_iPassCounter = value;
}

bool IsFinite(const Math::Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool HasRotation(const Math::Matrix34& matrix) { return !Math::Matrix33(matrix).IsIdentity(); }

const Math::Matrix34 c_mIdentity(0.0f, 0.0f, 0.0f);

// Candidate positions a target keeps room for.
constexpr int c_iCandidateReserve = 8;

}  // namespace

// The working state of one target's update; kept by the manager so that the
// arrays stop allocating once warm.
struct Tz5TrackManager::TargetUpdate {
  BoundaryFlags m_oFlags;
  // Boundary candidates.
  Tz5TrackNode* m_pCurrent = nullptr;
  Tz5TrackNode* m_pStartSide = nullptr;
  Tz5TrackNode* m_pEndSide = nullptr;
  Tz5TrackNodeArray m_aAcrossStart;
  Tz5TrackNodeArray m_aAcrossEnd;
  Tz5TrackNodeArray m_aEndAlternatives;
  Tz5TrackNodeArray m_aStartAlternatives;
  // Projections of a part change, per set.
  Array<Tz5TrackTargetCandidate> m_aFirstList;
  Array<Tz5TrackTargetCandidate> m_aSecondList;
  // Pass-counter event arrays.
  Tz5TrackNodeArray m_aLeftForward;
  Tz5TrackNodeArray m_aEnteredForward;
  Tz5TrackNodeArray m_aLeftBackward;
  Tz5TrackNodeArray m_aEnteredBackward;
  // The part events to send, collected before any listener runs.
  struct PartEvent {
    Tz5TrackPart* m_pPart;
    int32_t m_iCode;
  };
  Array<PartEvent> m_aPartEvents;
  Tz5TrackNodeArray m_aFiltered;

  // Room enough for the crossings of ordinary tracks, so that frames
  // without a crossing allocate nothing.
  TargetUpdate() {
    for (Tz5TrackNodeArray* nodes : {&m_aAcrossStart, &m_aAcrossEnd, &m_aEndAlternatives, &m_aStartAlternatives,
                                     &m_aLeftForward, &m_aEnteredForward, &m_aLeftBackward, &m_aEnteredBackward,
                                     &m_aFiltered})
      nodes->reserve(c_iReserve);
    m_aFirstList.reserve(c_iReserve);
    m_aSecondList.reserve(c_iReserve);
    m_aPartEvents.reserve(c_iReserve);
  }
  static constexpr int c_iReserve = 16;

  void ClearBoundary() {
    m_pCurrent = m_pStartSide = m_pEndSide = nullptr;
    m_aAcrossStart.clear();
    m_aAcrossEnd.clear();
    m_aEndAlternatives.clear();
    m_aStartAlternatives.clear();
  }
};

void Tz5TrackManager::DeleteTargetUpdate() {
  delete m_pUpdate;
  m_pUpdate = nullptr;
}

// ---- Creation and release ---------------------------------------------------------

int32_t Tz5TrackManager::CreateTarget(Actor* object, int32_t track, const Math::Matrix34& start, Tz5TrackPart* hint,
                                      float step) {
  const int32_t count = m_aTracks.size();
  if (object == nullptr || count == 0) return -1;
  track = ((track % count) + count) % count;
  Tz5TrackPart* root = m_aTracks[track];
  if (root == nullptr) return -1;

  int32_t index = -1;
  for (int32_t t = std::max(m_iFirstFreeTarget, 0); t < m_aTargets.size(); ++t) {
    if (m_aTargets[t]->m_pObject == nullptr) {
      index = t;
      break;
    }
  }
  Tz5TrackTarget* target = nullptr;
  if (index >= 0) {
    target = m_aTargets[index];
  } else {
    target = QV_NEW(Memory::OT_RacingLib) Tz5TrackTarget();
    m_aTargets.push_back(target);
    index = m_aTargets.size() - 1;
  }
  ClearTarget(*target);
  target->m_aCandidates.reserve(c_iCandidateReserve);
  m_iFirstFreeTarget = index + 1;

  target->m_pObject = object;
  target->m_iTrack = track;
  target->BuildTree(root);
  if (step > 0.0f) target->m_fStep = step;
  target->m_mReference = start;
  target->m_pPlacementHint = hint;
  if (HasRotation(start)) PlaceTarget(*target);
  target->m_iLinkedFollower = CreateFollower(track, false, -1, -1.0f);
  return index;
}

void Tz5TrackManager::ClearTarget(Tz5TrackTarget& target) {
  target.Reset();
  target.m_pObject = nullptr;
  target.m_bLost = false;
  target.m_fStartDelay = 0.0f;
  target.m_aCandidates.clear();
  ++target.m_uiGeneration;
}

void Tz5TrackManager::ReleaseTarget(int32_t index) {
  Tz5TrackTarget* target = GetTarget(index);
  if (target == nullptr) return;
  target->m_pObject = nullptr;
  ++target->m_uiGeneration;
  if (index < m_iFirstFreeTarget) m_iFirstFreeTarget = index;
  const int32_t probe = target->m_iLinkedFollower;
  target->m_iLinkedFollower = -1;
  if (probe >= 0) ReleaseFollower(probe);
}

bool Tz5TrackManager::SetTargetObject(int32_t index, Actor* object) {
  Tz5TrackTarget* target = GetTarget(index);
  if (target == nullptr) return false;
  target->m_pObject = object;
  return true;
}

bool Tz5TrackManager::SetTargetStartDelay(int32_t index, float seconds) {
  Tz5TrackTarget* target = GetTarget(index);
  if (target == nullptr) return false;
  target->m_fStartDelay = seconds;
  return true;
}

bool Tz5TrackManager::ClearTargetStartDelay(int32_t index) { return SetTargetStartDelay(index, 0.0f); }

// ---- Reset and placement ----------------------------------------------------------

void Tz5TrackManager::ResetTargetState(Tz5TrackTarget& target, bool recomputeDistances) {
  ++target.m_uiGeneration;
  target.m_bLost = true;
  for (int kind = 0; kind < E_TRACK_SPLINE_KIND_COUNT; ++kind) {
    target.m_afDistances[kind] = 0.0f;
    target.m_aMatrices[kind] = c_mIdentity;
    target.m_aiSegments[kind] = 0;
    target.m_aIterators[kind] = GameServices::CatmullSpline::FixedStepIterator();
  }
  if (target.m_pTree != nullptr) ClearPassCounters(target.m_pTree);
  target.m_pCurrentNode = nullptr;
  target.m_aCandidates.clear();
  if (HasRotation(target.m_mReference)) PlaceTarget(target);
  if (recomputeDistances && target.m_pTree != nullptr) ResetDistances(target.m_pTree);
}

void Tz5TrackManager::ResetTarget(int32_t index) {
  if (Tz5TrackTarget* target = GetTarget(index)) ResetTargetState(*target, false);
}

void Tz5TrackManager::ResetTargets(int32_t track) {
  for (Tz5TrackTarget* target : m_aTargets)
    if (target->m_pObject != nullptr && (track == -1 || target->m_iTrack == track)) ResetTargetState(*target, true);
  ResetFollowers(track);
}

void Tz5TrackManager::PlaceTarget(Tz5TrackTarget& target) {
  Tz5TrackNode* root = target.m_pTree;
  Tz5TrackNodeArray candidates;
  if (root != nullptr) {
    if (target.m_pPlacementHint != nullptr) {
      if (Tz5TrackNode* node = FindNodeByPart(root, target.m_pPlacementHint))
        CollectLeaves(node, candidates, E_LEAVES_ALL);
    } else if (root->IsLeaf()) {
      candidates.push_back(root);
    } else {
      for (Tz5TrackNode* child : root->m_aChildren) {
        if (!child->m_aPredecessors.empty()) continue;
        if (child->IsLeaf())
          AddUnique(candidates, child);
        else
          CollectLeaves(child, candidates, E_LEAVES_FIRST);
      }
    }
  }

  target.m_bLost = true;
  const Math::Vector3 origin = target.m_mReference.GetO();
  float best = FLT_MAX;
  for (Tz5TrackNode* node : candidates) {
    const Tz5CatmullSpline* spline = TrackSplineOf(node);
    if (spline == nullptr) continue;
    Tz5SplineProjection projection;
    float distSq = FLT_MAX;
    spline->Project(projection, origin, &distSq);
    if (!projection.m_bValid || !(distSq < best)) continue;
    best = distSq;
    target.m_pCurrentNode = node;
    target.m_afDistances[E_TRACK_SPLINE] = projection.m_fDistance;
    target.m_aiSegments[E_TRACK_SPLINE] = std::max(projection.m_iSegment, 0);
    target.m_bLost = false;
  }
  if (target.m_bLost && !candidates.empty()) {
    target.m_pCurrentNode = candidates[0];
    target.m_afDistances[E_TRACK_SPLINE] = 0.0f;
    target.m_aiSegments[E_TRACK_SPLINE] = 0;
    target.m_bLost = false;
  }
  target.RebuildElementList(E_ELEMENTS_BY_DISTANCE);
  SyncTargetPathDistances(target, origin);
}

// ---- Other operations -------------------------------------------------------------

bool Tz5TrackManager::SetTargetSplineKind(int32_t index, int32_t kind) {
  Tz5TrackTarget* target = GetTarget(index);
  if (target == nullptr) return false;
  if (kind < 0 || kind >= E_TRACK_SPLINE_KIND_COUNT) return false;
  target->SetSplineKind(kind, true, &m_aFollowers);
  return true;
}

bool Tz5TrackManager::SaveTargetState(int32_t index) {
  Tz5TrackTarget* target = GetTarget(index);
  if (target == nullptr) return false;
  target->SaveState(target->m_oSavedState);
  return true;
}

bool Tz5TrackManager::RestoreTargetState(int32_t index) {
  Tz5TrackTarget* target = GetTarget(index);
  if (target == nullptr) return false;
  ++target->m_uiGeneration;
  target->RestoreState(target->m_oSavedState);
  return true;
}

bool Tz5TrackManager::MoveTarget(int32_t index, float distance) {
  Tz5TrackTarget* target = GetTarget(index);
  if (target == nullptr) return false;
  if (!std::isfinite(distance)) return true;
  const int32_t probeIndex = target->m_iLinkedFollower;
  if (GetFollower(probeIndex) == nullptr) return true;
  ++target->m_uiGeneration;
  CopyTargetToFollower(probeIndex, index);
  AdvanceFollower(probeIndex, distance, &m_oSearchContext, E_TRACK_SPLINE, false);
  if (Tz5TrackFollower* probe = GetFollower(probeIndex)) Tz5TrackCursor::CopyCursor(target, probe, &m_aFollowers);
  return true;
}

bool Tz5TrackManager::IsTargetLost(int32_t index, bool& lost) const {
  const Tz5TrackTarget* target = GetTarget(index);
  if (target == nullptr) return false;
  lost = target->m_bLost;
  return true;
}

bool Tz5TrackManager::IsTargetBackwards(int32_t index, bool& backwards) const {
  const Tz5TrackTarget* target = GetTarget(index);
  if (target == nullptr) return false;
  backwards = target->m_bBackwards;
  return true;
}

// ---- Per-frame tracking -----------------------------------------------------------

void Tz5TrackManager::UpdateTargets(float deltaTime) {
  if (m_pUpdate == nullptr) m_pUpdate = QV_NEW(Memory::OT_RacingLib) TargetUpdate();
  // By index, re-reading the count: a listener may create targets.
  for (int t = 0; t < m_aTargets.size(); ++t) UpdateTarget(*m_aTargets[t], deltaTime);
}

void Tz5TrackManager::SyncTargetPathDistances(Tz5TrackTarget& target, const Math::Vector3& position) {
  if (target.m_bLost || !target.IsOnTrack()) return;
  const auto sync = [&](const Tz5TrackNode* node, float* distances, int32_t* segments) {
    const Tz5SplineTrackPart* part = SplinePartOf(node);
    const Tz5CatmullSpline* track = part != nullptr ? part->GetTrackSpline() : nullptr;
    if (track != nullptr) segments[0] = std::max(track->GetLowerBoundCPIndex(segments[0], distances[0]), 0);
    for (int kind = E_PATH_SPLINE_01; kind < E_TRACK_SPLINE_KIND_COUNT; ++kind) {
      const Tz5CatmullSpline* path = part != nullptr ? part->GetSpline(kind) : nullptr;
      if (path == nullptr || path->GetCpCount() < 2) {
        distances[kind] = distances[0];
        segments[kind] = segments[0];
        continue;
      }
      int segment = path->FindTrackDistanceSegment(segments[kind], distances[0]);
      distances[kind] = path->ProjectFromSegment(position, segment);
      segments[kind] = std::max(path->GetLowerBoundCPIndex(segments[kind], distances[kind]), 0);
    }
  };
  sync(target.m_pCurrentNode, target.m_afDistances, target.m_aiSegments);
  for (Tz5TrackTargetCandidate& candidate : target.m_aCandidates)
    sync(candidate.m_pNode, candidate.m_afDistances, candidate.m_aiSegments);
}

void Tz5TrackManager::UpdateCurrentSplineByTarget(Tz5TrackTarget& target, int32_t boundarySegment, float& best,
                                                  bool wideSearch) {
  if (!target.IsOnTrack() || target.m_pObject == nullptr) return;
  const Tz5CatmullSpline* spline = TrackSplineOf(target.m_pCurrentNode);
  if (spline == nullptr) return;
  const Math::Vector3 position = target.m_pObject->GetWorldPos();
  if (!IsFinite(position)) return;
  const int32_t n = spline->GetCpCount();
  int32_t first = std::max(boundarySegment - 1, 0);
  while (first > 0 && spline->IsOptional(first)) --first;
  int32_t last = std::min(boundarySegment + 2, n - 1);
  while (last < n - 1 && spline->IsOptional(last - 1)) ++last;

  Tz5SplineProjection projection;
  float distSq = FLT_MAX;
  spline->ProjectRange(projection, position, first, last, &distSq, false);
  if (!projection.m_bValid && wideSearch) {
    const int32_t from = std::max(first - 2, 0);
    spline->ProjectRange(projection, position, from, n - 1, &distSq, true);
    if (Core::IsLogLineTaken(Core::LOG_INFO, Core::LOG_COMMON))
      Core::LogFormattedMessage(Core::LOG_INFO, Core::LOG_COMMON,
                                "runtime/common/arvenne/common/racing/track/tz5trackmanager",
                                "Tz5TrackManager::UpdateCurrentSplineByTarget", 2903,
                                "Search failed, try on all the spline between %d and %d, result %d at %d", from, n - 1,
                                projection.m_bValid ? 1 : 0, projection.m_iSegment);
  }
  if (!projection.m_bValid || !(distSq < best)) return;
  float& distance = target.m_afDistances[E_TRACK_SPLINE];
  if (distance < projection.m_fDistance)
    target.m_bBackwards = false;
  else if (distance > projection.m_fDistance)
    target.m_bBackwards = true;
  best = distSq;
  distance = projection.m_fDistance;
  target.m_bLost = false;
}

namespace {

// Flags of the target's position on its current part.
BoundaryFlags ComputeBoundaryFlags(const Tz5TrackTarget& target) {
  BoundaryFlags flags;
  const Tz5SplineTrackPart* part = SplinePartOf(target.m_pCurrentNode);
  const Tz5CatmullSpline* spline = part != nullptr ? part->GetTrackSpline() : nullptr;
  if (spline == nullptr) return flags;
  const int32_t s =
      spline->GetLowerBoundCPIndex(target.m_aiSegments[E_TRACK_SPLINE], target.m_afDistances[E_TRACK_SPLINE]);
  flags.m_iSegment = s;
  if (s == -1) return flags;
  const int32_t n = spline->GetCpCount();
  if (s < part->GetSegmentsAtStart()) {
    flags.m_uiBits |= c_uiNearStart;
    if (s == 0) flags.m_uiBits |= c_uiFirstSegment;
  } else if (s >= n - part->GetSegmentsAtEnd() - 1) {
    flags.m_uiBits |= c_uiNearEnd;
    if (s >= n - 2) flags.m_uiBits |= c_uiLastSegment;
  }
  return flags;
}

// The side of the line through the last control point of the node's track
// spline the position lies on: true before it (always true for a part
// without "Transition By Line").
bool TransitionTest(const Tz5TrackNode* node, const Math::Vector3& position) {
  const Tz5SplineTrackPart* part = SplinePartOf(node);
  if (part == nullptr || !part->IsTransitionByLine()) return true;
  const Tz5CatmullSpline* spline = part->GetTrackSpline();
  if (spline == nullptr || spline->GetCpCount() == 0) return true;
  const Actor* actor = spline->GetCPActor(spline->GetCpCount() - 1);
  if (actor == nullptr) return true;
  const Math::Matrix34& matrix = actor->GetWorldMatrix();
  const Math::Vector3 origin = matrix.GetO();
  const Math::Vector3 axis = matrix.GetI();
  return axis.y * (position.x - origin.x) > axis.x * (position.y - origin.y);
}

}  // namespace

void Tz5TrackManager::UpdateTarget(Tz5TrackTarget& target, float deltaTime) {
  Actor* object = target.m_pObject;
  if (object == nullptr) return;
  if (target.m_fStartDelay > 0.0f) {
    target.m_fStartDelay -= deltaTime;
    return;
  }
  TargetUpdate& work = *m_pUpdate;
  const uint32_t generation = target.m_uiGeneration;
  // False once a listener released, reset, restored or moved the target.
  const auto alive = [&]() { return target.m_uiGeneration == generation && target.m_pObject == object; };

  const bool wasLost = target.m_bLost;
  target.m_bLost = true;
  target.m_aCandidates.clear();
  float best = FLT_MAX;
  work.ClearBoundary();
  work.m_oFlags = BoundaryFlags();

  // A position that is not finite places nothing: the target stays lost.
  const Math::Vector3 position = object->GetWorldPos();
  if (!IsFinite(position)) return;

  work.m_oFlags = ComputeBoundaryFlags(target);
  UpdateCurrentSplineByTarget(target, work.m_oFlags.m_iSegment, best, wasLost && object->GetNetworkOwnership());
  UpdateAreaAlternatives(target, work, position, best);
  work.m_oFlags = ComputeBoundaryFlags(target);
  CollectBoundaryCandidates(target, work);

  if (work.m_oFlags.Has(c_uiLastSegment)) {
    const Tz5SplineTrackPart* part = SplinePartOf(target.m_pCurrentNode);
    if (part != nullptr && part->IsTransitionByLine()) {
      if (TransitionTest(target.m_pCurrentNode, position))
        work.m_aAcrossEnd.clear();
      else
        best = FLT_MAX;
    }
  }

  const int32_t crossing = ChangePart(target, work, position, best, alive);
  if (!alive()) return;
  FireTargetElementEvents(target, alive);
  if (!alive()) return;
  UpdatePassCounters(target, work, crossing);
  for (const TargetUpdate::PartEvent& event : work.m_aPartEvents) {
    NotifyTargetPart(event.m_pPart, event.m_iCode, object);
    if (!alive()) return;
  }
  SyncTargetPathDistances(target, position);
  if (!target.m_bLost) target.UpdateMatrices(&m_aFollowers, false);
}

template <class Alive>
void Tz5TrackManager::FireTargetElementEvents(Tz5TrackTarget& target, const Alive& alive) {
  Actor* object = target.m_pObject;
  target.UpdateElementFlags([&](Tz5TrackTrigger* trigger, float past, int32_t direction) {
    NotifyTargetElement(trigger, past, direction, object);
    return alive();
  });
}

void Tz5TrackManager::UpdateAreaAlternatives(Tz5TrackTarget& target, TargetUpdate& work,
                                             const Math::Vector3& position, float& best) {
  Tz5TrackNode* current = target.m_pCurrentNode;
  if (current == nullptr || current->m_aAreaAlternatives.empty()) return;
  work.m_aFiltered.clear();
  FilterByChannel(current->m_aAreaAlternatives, target.m_oChannel, work.m_aFiltered);
  int32_t winner = -1;
  for (Tz5TrackNode* node : work.m_aFiltered) {
    const Tz5CatmullSpline* spline = TrackSplineOf(node);
    if (spline == nullptr) continue;
    Tz5SplineProjection projection;
    float distSq = FLT_MAX;
    spline->Project(projection, position, &distSq);
    if (!projection.m_bValid) continue;
    const int32_t n = spline->GetCpCount();
    const int32_t segment = spline->GetLowerBoundCPIndex(projection.m_fDistance);
    if (current->m_aPredecessors.empty() && work.m_oFlags.Has(c_uiFirstSegment) && node->m_aSuccessors.empty() &&
        segment >= n - 2)
      continue;
    if (current->m_aSuccessors.empty() && work.m_oFlags.Has(c_uiLastSegment) && node->m_aPredecessors.empty() &&
        segment < 1)
      continue;
    Tz5TrackTargetCandidate& candidate = target.m_aCandidates.emplace_back();
    candidate.m_pNode = node;
    for (int kind = 0; kind < E_TRACK_SPLINE_KIND_COUNT; ++kind) {
      candidate.m_afDistances[kind] = projection.m_fDistance;
      candidate.m_aiSegments[kind] = std::max(projection.m_iSegment, 0);
    }
    if (distSq < best) {
      best = distSq;
      winner = target.m_aCandidates.size() - 1;
    }
  }
  if (winner < 0) return;
  const Tz5TrackTargetCandidate won = target.m_aCandidates[winner];
  target.m_aCandidates.erase(target.m_aCandidates.begin() + winner, target.m_aCandidates.begin() + winner + 1);
  Tz5TrackTargetCandidate& old = target.m_aCandidates.emplace_back();
  old.m_pNode = current;
  for (int kind = 0; kind < E_TRACK_SPLINE_KIND_COUNT; ++kind) {
    old.m_afDistances[kind] = target.m_afDistances[E_TRACK_SPLINE];
    old.m_aiSegments[kind] = target.m_aiSegments[E_TRACK_SPLINE];
  }
  target.m_pCurrentNode = won.m_pNode;
  target.m_afDistances[E_TRACK_SPLINE] = won.m_afDistances[E_TRACK_SPLINE];
  target.m_aiSegments[E_TRACK_SPLINE] = won.m_aiSegments[E_TRACK_SPLINE];
  target.m_bLost = false;
  target.RebuildElementList(E_ELEMENTS_BY_DISTANCE);
}

void Tz5TrackManager::CollectBoundaryCandidates(Tz5TrackTarget& target, TargetUpdate& work) {
  Tz5TrackNode* current = target.m_pCurrentNode;
  work.m_pCurrent = current;
  if (current == nullptr) return;
  const BoundaryFlags& flags = work.m_oFlags;
  const Tz5TrackChannel& channel = target.m_oChannel;
  if (flags.Has(c_uiNearStart)) {
    Tz5TrackNode* node = current;
    while (node != nullptr && node->m_aPredecessors.empty() && node->m_iPassCounter == 0 && node->GetTimes() != -1)
      node = node->m_pParent;
    work.m_pStartSide = node;
    if (node != nullptr) {
      if (node->m_iPassCounter > 0 && node->GetTimes() != -1) {
        if (flags.Has(c_uiFirstSegment)) FilterByChannel(node->m_aLastLeaves, channel, work.m_aAcrossStart);
        FilterByChannel(node->m_aFirstLeaves, channel, work.m_aStartAlternatives);
      } else if (!node->m_aPredecessors.empty()) {
        if (flags.Has(c_uiFirstSegment)) FilterByChannel(node->m_aPreviousLeaves, channel, work.m_aAcrossStart);
        FilterByChannel(node->m_aStartAlternatives, channel, work.m_aStartAlternatives);
      }
    }
  }
  if (flags.Has(c_uiNearEnd)) {
    Tz5TrackNode* node = current;
    while (node != nullptr && node->m_aSuccessors.empty() && node->GetTimes() >= 1 &&
           node->m_iPassCounter == node->GetTimes() - 1)
      node = node->m_pParent;
    work.m_pEndSide = node;
    if (node != nullptr) {
      const int32_t times = node->GetTimes();
      if ((node->m_iPassCounter >= times - 1 && times != 0) || times == -1) {
        if (!node->m_aSuccessors.empty()) {
          if (flags.Has(c_uiLastSegment)) FilterByChannel(node->m_aNextLeaves, channel, work.m_aAcrossEnd);
          FilterByChannel(node->m_aEndAlternatives, channel, work.m_aEndAlternatives);
        }
      } else {
        if (flags.Has(c_uiLastSegment)) FilterByChannel(node->m_aFirstLeaves, channel, work.m_aAcrossEnd);
        FilterByChannel(node->m_aLastLeaves, channel, work.m_aEndAlternatives);
      }
    }
  }
}

template <class Alive>
int32_t Tz5TrackManager::ChangePart(Tz5TrackTarget& target, TargetUpdate& work, const Math::Vector3& position,
                                    float& best, const Alive& alive) {
  const BoundaryFlags& flags = work.m_oFlags;
  Tz5TrackNode* current = target.m_pCurrentNode;
  work.m_aFirstList.clear();
  work.m_aSecondList.clear();
  if (current == nullptr || !(flags.Has(c_uiNearStart) || flags.Has(c_uiNearEnd))) return E_CROSSING_NONE;
  const Tz5TrackPart* currentPart = current->m_pPart;
  const bool freeArea = currentPart != nullptr && currentPart->IsFreeArea();
  const Tz5TrackNode* parent = current->m_pParent;

  Tz5TrackNode* winner = nullptr;
  int32_t code = E_CROSSING_NONE;
  float winnerDistance = 0.0f;
  int32_t winnerSegment = 0;

  const auto record = [](Array<Tz5TrackTargetCandidate>& list, Tz5TrackNode* node,
                         const Tz5SplineProjection& projection) {
    Tz5TrackTargetCandidate& candidate = list.emplace_back();
    candidate.m_pNode = node;
    for (int kind = 0; kind < E_TRACK_SPLINE_KIND_COUNT; ++kind) {
      candidate.m_afDistances[kind] = projection.m_fDistance;
      candidate.m_aiSegments[kind] = std::max(projection.m_iSegment, 0);
    }
  };

  // First set: across the end (forward) or the start alternatives.
  const bool nearEnd = flags.Has(c_uiNearEnd);
  const Tz5TrackNodeArray& firstSet = nearEnd ? work.m_aAcrossEnd : work.m_aStartAlternatives;
  const int32_t firstCode = nearEnd ? E_CROSSING_FORWARD : E_CROSSING_START_ALTERNATIVE;
  for (Tz5TrackNode* node : firstSet) {
    if (flags.Has(c_uiNearStart) && node == current) continue;
    if (freeArea && node->m_pParent == parent && !(firstCode == E_CROSSING_FORWARD && node->m_aPredecessors.empty()))
      continue;
    const Tz5CatmullSpline* spline = TrackSplineOf(node);
    if (spline == nullptr) continue;
    const int32_t last =
        firstCode == E_CROSSING_START_ALTERNATIVE ? SplinePartOf(node)->GetSegmentsAtStart() : 1;
    Tz5SplineProjection projection;
    float distSq = FLT_MAX;
    spline->ProjectRange(projection, position, 0, last, &distSq, false);
    if (!projection.m_bValid) continue;
    record(work.m_aFirstList, node, projection);
    if (distSq < best) {
      best = distSq;
      winner = node;
      code = firstCode;
      winnerDistance = projection.m_fDistance;
      winnerSegment = std::max(projection.m_iSegment, 0);
    }
  }

  // Second set: the end alternatives or across the start (backward).
  const Tz5TrackNodeArray& secondSet = nearEnd ? work.m_aEndAlternatives : work.m_aAcrossStart;
  const int32_t secondCode = nearEnd ? E_CROSSING_END_ALTERNATIVE : E_CROSSING_BACKWARD;
  for (Tz5TrackNode* node : secondSet) {
    if (nearEnd && node == current) continue;
    if (freeArea && node->m_pParent == parent && !(secondCode == E_CROSSING_BACKWARD && node->m_aSuccessors.empty()))
      continue;
    const Tz5CatmullSpline* spline = TrackSplineOf(node);
    if (spline == nullptr) continue;
    const int32_t n = spline->GetCpCount();
    const int32_t from =
        secondCode == E_CROSSING_END_ALTERNATIVE ? n - 1 - SplinePartOf(node)->GetSegmentsAtEnd() : n - 2;
    Tz5SplineProjection projection;
    float distSq = FLT_MAX;
    spline->ProjectRange(projection, position, std::max(from, 0), n - 1, &distSq, false);
    if (!projection.m_bValid) continue;
    record(work.m_aSecondList, node, projection);
    bool wins = distSq < best;
    if (SplinePartOf(node)->IsTransitionByLine())
      wins = TransitionTest(node, position) && (distSq < best || (winner == nullptr && flags.Has(c_uiFirstSegment)));
    if (wins) {
      best = distSq;
      winner = node;
      code = secondCode;
      winnerDistance = projection.m_fDistance;
      winnerSegment = std::max(projection.m_iSegment, 0);
    }
  }

  const auto keepOthers = [&](const Array<Tz5TrackTargetCandidate>& list, const Tz5TrackNode* except) {
    for (const Tz5TrackTargetCandidate& candidate : list)
      if (candidate.m_pNode != except) target.m_aCandidates.push_back(candidate);
  };

  if (winner == nullptr) {
    keepOthers(flags.Has(c_uiNearStart) ? work.m_aFirstList : work.m_aSecondList, current);
    return E_CROSSING_NONE;
  }

  float& distance = target.m_afDistances[E_TRACK_SPLINE];
  if (code == E_CROSSING_FORWARD) {
    distance = winnerDistance + current->GetPartLength(E_TRACK_SPLINE);
    FireTargetElementEvents(target, alive);
    if (!alive()) return E_CROSSING_NONE;
  } else if (code == E_CROSSING_BACKWARD) {
    distance = -(winner->GetPartLength(E_TRACK_SPLINE) - winnerDistance);
    FireTargetElementEvents(target, alive);
    if (!alive()) return E_CROSSING_NONE;
  }
  keepOthers(code == E_CROSSING_FORWARD || code == E_CROSSING_START_ALTERNATIVE ? work.m_aFirstList
                                                                               : work.m_aSecondList,
             winner);
  if (code == E_CROSSING_START_ALTERNATIVE || code == E_CROSSING_END_ALTERNATIVE) {
    Tz5TrackTargetCandidate& old = target.m_aCandidates.emplace_back();
    old.m_pNode = current;
    for (int kind = 0; kind < E_TRACK_SPLINE_KIND_COUNT; ++kind) {
      old.m_afDistances[kind] = distance;
      old.m_aiSegments[kind] = target.m_aiSegments[E_TRACK_SPLINE];
    }
  }
  target.m_pCurrentNode = winner;
  distance = winnerDistance;
  target.m_aiSegments[E_TRACK_SPLINE] = winnerSegment;
  target.m_bLost = false;
  target.RebuildElementList(code == E_CROSSING_FORWARD    ? E_ELEMENTS_NONE_PASSED
                            : code == E_CROSSING_BACKWARD ? E_ELEMENTS_ALL_PASSED
                                                          : E_ELEMENTS_BY_DISTANCE);
  return code;
}

void Tz5TrackManager::UpdatePassCounters(Tz5TrackTarget& target, TargetUpdate& work, int32_t crossing) {
  work.m_aLeftForward.clear();
  work.m_aEnteredForward.clear();
  work.m_aLeftBackward.clear();
  work.m_aEnteredBackward.clear();
  work.m_aPartEvents.clear();
  Tz5TrackNode* old = work.m_pCurrent;
  Tz5TrackNode* node = target.m_pCurrentNode;
  if (crossing == E_CROSSING_NONE || old == nullptr || node == nullptr) return;

  switch (crossing) {
    case E_CROSSING_BACKWARD: {
      Tz5TrackNode* side = work.m_pStartSide;
      if (side == nullptr) break;
      if (side->m_iPassCounter < 1) {
        AddChainUpTo(work.m_aLeftBackward, old, side);
        AddUnique(work.m_aEnteredBackward, node);
        for (Tz5TrackNode* previous : side->m_aPredecessors) {
          if (!Contains(previous->m_aLastLeaves, node)) continue;
          SetCounter(previous, std::max(previous->GetTimes() - 1, 0));
          PrepareEntryFromEnd(previous, true);
          AddAncestorsUpTo(work.m_aEnteredBackward, node, previous);
        }
      } else {
        SetCounter(side, side->m_iPassCounter - 1);
        PrepareEntryFromEnd(side, true);
        AddChainUpTo(work.m_aLeftBackward, old, side);
        AddChainUpTo(work.m_aEnteredBackward, node, side);
      }
      break;
    }
    case E_CROSSING_FORWARD: {
      Tz5TrackNode* side = work.m_pEndSide;
      if (side == nullptr) break;
      if (side->m_iPassCounter < side->GetTimes() - 1 || side->GetTimes() < 1) {
        SetCounter(side, side->m_iPassCounter + 1);
        ResetPassCounters(side);
        AddChainUpTo(work.m_aLeftForward, old, side);
        AddChainUpTo(work.m_aEnteredForward, node, side);
      } else {
        for (Tz5TrackNode* n = old; n != nullptr; n = n->m_pParent) {
          SetCounter(n, n->GetTimes());
          AddUnique(work.m_aLeftForward, n);
          if (n == side) break;
        }
        AddUnique(work.m_aEnteredForward, node);
        for (Tz5TrackNode* next : side->m_aSuccessors) {
          if (!Contains(next->m_aFirstLeaves, node)) continue;
          SetCounter(next, 0);
          ResetPassCounters(next);
          AddAncestorsUpTo(work.m_aEnteredForward, node, next);
        }
      }
      break;
    }
    case E_CROSSING_START_ALTERNATIVE: {
      Tz5TrackNode* side = work.m_pStartSide;
      if (side == nullptr) break;
      if (side->m_iPassCounter < 1) {
        for (Tz5TrackNode* previous : side->m_aPredecessors)
          for (Tz5TrackNode* next : previous->m_aSuccessors) {
            if (!Contains(next->m_aFirstLeaves, node)) continue;
            SetCounter(next, 0);
            ResetPassCounters(next);
          }
      } else {
        ResetPassCounters(side);
      }
      break;
    }
    case E_CROSSING_END_ALTERNATIVE: {
      Tz5TrackNode* side = work.m_pEndSide;
      if (side == nullptr) break;
      if (side->m_iPassCounter < side->GetTimes() - 1 || side->GetTimes() < 1) {
        PrepareEntryFromEnd(side, true);
      } else {
        for (Tz5TrackNode* next : side->m_aSuccessors)
          for (Tz5TrackNode* previous : next->m_aPredecessors) {
            if (!Contains(previous->m_aLastLeaves, node)) continue;
            SetCounter(previous, std::max(previous->GetTimes() - 1, 0));
            PrepareEntryFromEnd(previous, true);
          }
      }
      break;
    }
    default:
      break;
  }

  // Part events, collected before any listener runs.
  for (Tz5TrackNode* n : work.m_aLeftForward)
    work.m_aPartEvents.push_back(
        {n->m_pPart, Contains(work.m_aEnteredForward, n) ? E_PART_PASSED_AGAIN_FORWARD : E_PART_LEFT_AT_END});
  for (Tz5TrackNode* n : work.m_aEnteredForward)
    if (!Contains(work.m_aLeftForward, n)) work.m_aPartEvents.push_back({n->m_pPart, E_PART_ENTERED_AT_START});
  for (Tz5TrackNode* n : work.m_aLeftBackward)
    work.m_aPartEvents.push_back(
        {n->m_pPart, Contains(work.m_aEnteredBackward, n) ? E_PART_PASSED_AGAIN_BACKWARD : E_PART_LEFT_AT_START});
  for (Tz5TrackNode* n : work.m_aEnteredBackward)
    if (!Contains(work.m_aLeftBackward, n)) work.m_aPartEvents.push_back({n->m_pPart, E_PART_ENTERED_AT_END});
}

}  // namespace Arvenne::Racing
