#include "racing/track/track_cursor.h"

#include <algorithm>
#include <cmath>

#include "engine/gameservices/actor.h"
#include "engine/memory/memory.h"
#include "engine/resource/resource_manager.h"
#include "racing/track/spline_track_part.h"
#include "racing/track/track_follower.h"
#include "racing/track/track_part.h"
#include "racing/track/track_search_context.h"
#include "racing/track/track_spline.h"
#include "racing/track/track_trigger.h"

namespace Arvenne::Racing {

using GameServices::CatmullSpline;

namespace {

// Walks the tree in pre-order, numbering from 0; `visit(node, index)`
// returns false to stop.
template <class Visit>
bool WalkPreOrder(Tz5TrackNode* node, int32_t& index, Visit& visit) {
  if (node == nullptr) return true;
  if (!visit(node, index++)) return false;
  for (Tz5TrackNode* child : node->m_aChildren)
    if (!WalkPreOrder(child, index, visit)) return false;
  return true;
}

// The cursor, then the followers linked from it in turn; a chain that loops
// back (a corrupt table) is cut after as many links as there are followers.
template <class Visit>
void ForEachInChain(Tz5TrackCursor* cursor, const Tz5TrackFollowerArray* followers, Visit&& visit) {
  int guard = followers != nullptr ? followers->size() : 0;
  for (Tz5TrackCursor* c = cursor; c != nullptr; --guard) {
    visit(*c);
    if (followers == nullptr || guard <= 0) break;
    c = c->GetLinkedFollower(followers);
  }
}

}  // namespace

Tz5TrackCursorState::Tz5TrackCursorState() {
  for (int k = 0; k < E_TRACK_SPLINE_KIND_COUNT; ++k) {
    m_afDistances[k] = 0.0f;
    m_aMatrices[k] = Math::M_MATRIX34_IDENTITY;
    m_aiSegments[k] = 0;
  }
  for (int32_t& counter : m_aiPassCounters) counter = 0;
}

Tz5TrackCursor::Tz5TrackCursor() : m_mReference(Math::M_MATRIX34_IDENTITY), m_oChannel(0) {
  for (Math::Matrix34& matrix : m_aMatrices) matrix = Math::M_MATRIX34_IDENTITY;
}

Tz5TrackCursor::~Tz5TrackCursor() { delete m_pTree; }

void Tz5TrackCursor::Reset() {
  m_iTrack = -1;
  SetTree(nullptr);
  m_mReference = Math::M_MATRIX34_IDENTITY;
  m_pPlacementHint = nullptr;
  m_pCurrentNode = nullptr;
  m_bBackwards = false;
  m_fStep = c_fDefaultStep;
  m_oChannel = Tz5TrackChannel(0);
  m_oSplineKind = Tz5TrackSplineKind(0);
  m_iLinkedFollower = -1;
  m_aElements.clear();
  for (int k = 0; k < E_TRACK_SPLINE_KIND_COUNT; ++k) {
    m_afDistances[k] = 0.0f;
    m_aMatrices[k] = Math::M_MATRIX34_IDENTITY;
    m_aiSegments[k] = 0;
    m_aIterators[k].Invalidate();
  }
  m_oSavedState = Tz5TrackCursorState();
}

void Tz5TrackCursor::SetTree(Tz5TrackNode* tree) {
  if (tree == m_pTree) return;
  delete m_pTree;
  m_pTree = tree;
  m_pCurrentNode = nullptr;
}

void Tz5TrackCursor::BuildTree(Tz5TrackPart* rootPart) {
  if (rootPart == nullptr) {
    SetTree(nullptr);
    return;
  }
  auto* tree = QV_NEW(Memory::OT_RacingLib) Tz5TrackNode();
  BuildNodeTree(tree, rootPart);
  SetTree(tree);
}

Tz5TrackPart* Tz5TrackCursor::GetCurrentPart() const {
  return m_pCurrentNode != nullptr ? m_pCurrentNode->m_pPart : nullptr;
}

Tz5SplineTrackPart* Tz5TrackCursor::GetCurrentSplinePart() const {
  Tz5TrackPart* part = GetCurrentPart();
  return part != nullptr ? part->AsSplineTrackPart() : nullptr;
}

Tz5CatmullSpline* Tz5TrackCursor::GetSpline(int kind) const {
  Tz5SplineTrackPart* part = GetCurrentSplinePart();
  return part != nullptr ? part->GetSpline(kind) : nullptr;
}

float Tz5TrackCursor::GetCurrentLength(int kind) const {
  return m_pCurrentNode != nullptr ? m_pCurrentNode->GetPartLength(kind) : 0.0f;
}

Tz5TrackPart* Tz5TrackCursor::GetRootPart() const { return m_pTree != nullptr ? m_pTree->m_pPart : nullptr; }

void Tz5TrackCursor::PathToTrack(int kind) {
  if (kind <= E_TRACK_SPLINE || kind >= E_TRACK_SPLINE_KIND_COUNT) return;
  const float length = GetCurrentLength(kind);
  float& track = m_afDistances[E_TRACK_SPLINE];
  const float path = m_afDistances[kind];
  if (path < 0.0f) {
    track = path;
    return;
  }
  if (path > length) {
    track = path - length + GetCurrentLength(E_TRACK_SPLINE);
    return;
  }
  const Tz5CatmullSpline* spline = GetSpline(kind);
  if (spline == nullptr) {
    track = path;
    m_aiSegments[E_TRACK_SPLINE] = m_aiSegments[kind];
    return;
  }
  m_aiSegments[kind] = spline->GetLowerBoundCPIndex(m_aiSegments[kind], path);
  track = spline->PathToTrackDistance(m_aiSegments[kind], path);
  if (const Tz5CatmullSpline* trackSpline = GetSpline(E_TRACK_SPLINE))
    m_aiSegments[E_TRACK_SPLINE] = trackSpline->GetLowerBoundCPIndex(m_aiSegments[E_TRACK_SPLINE], track);
}

void Tz5TrackCursor::TrackToPath(int kind) {
  if (kind <= E_TRACK_SPLINE || kind >= E_TRACK_SPLINE_KIND_COUNT) return;
  const Tz5CatmullSpline* spline = GetSpline(kind);
  if (spline == nullptr) {
    m_afDistances[kind] = m_afDistances[E_TRACK_SPLINE];
    m_aiSegments[kind] = m_aiSegments[E_TRACK_SPLINE];
    return;
  }
  const int segment = spline->FindTrackDistanceSegment(m_aiSegments[kind], m_afDistances[E_TRACK_SPLINE]);
  m_afDistances[kind] = spline->TrackToPathDistance(segment, m_afDistances[E_TRACK_SPLINE]);
  m_aiSegments[kind] = spline->GetLowerBoundCPIndex(m_aiSegments[kind], m_afDistances[kind]);
}

void Tz5TrackCursor::SyncSegmentsAfterMove() {
  if (const Tz5CatmullSpline* track = GetSpline(E_TRACK_SPLINE))
    m_aiSegments[E_TRACK_SPLINE] = track->GetLowerBoundCPIndex(m_aiSegments[E_TRACK_SPLINE],
                                                               m_afDistances[E_TRACK_SPLINE]);
  TrackToPath(E_PATH_SPLINE_01);
  TrackToPath(E_PATH_SPLINE_02);
}

Tz5TrackFollower* Tz5TrackCursor::GetLinkedFollower(const Tz5TrackFollowerArray* followers) const {
  if (followers == nullptr || m_iLinkedFollower < 0 || m_iLinkedFollower >= followers->size()) return nullptr;
  Tz5TrackFollower* linked = (*followers)[m_iLinkedFollower];
  return linked != static_cast<const void*>(this) ? linked : nullptr;
}

void Tz5TrackCursor::UpdateIterators(const Tz5TrackFollowerArray* followers) {
  ForEachInChain(this, followers, [](Tz5TrackCursor& cursor) {
    const int kinds[2] = {E_TRACK_SPLINE, cursor.GetSplineKind()};
    for (int i = 0; i < 2; ++i) {
      const int kind = kinds[i];
      if (i == 1 && kind == E_TRACK_SPLINE) break;
      CatmullSpline::FixedStepIterator& iterator = cursor.m_aIterators[kind];
      const Tz5CatmullSpline* spline = cursor.GetSpline(kind);
      if (spline == nullptr) {
        iterator.Invalidate();
      } else if (iterator.GetCatmullSpline() == spline) {
        if (std::abs(iterator.GetCurrentIndex() - cursor.m_aiSegments[kind]) > 1)
          iterator.Reset(cursor.m_aiSegments[kind]);
      } else {
        iterator = CatmullSpline::FixedStepIterator(spline, cursor.m_fStep, cursor.m_aiSegments[kind]);
      }
    }
  });
}

bool Tz5TrackCursor::UpdateSplineMatrix(int kind) {
  if (kind < 0 || kind >= E_TRACK_SPLINE_KIND_COUNT) return false;
  m_aMatrices[kind] = Math::M_MATRIX34_IDENTITY;
  CatmullSpline::FixedStepIterator& iterator = m_aIterators[kind];
  const Tz5CatmullSpline* spline = GetSpline(kind);
  if (spline == nullptr || iterator.GetCatmullSpline() != spline) return false;
  const float delta = m_afDistances[kind] - iterator.GetCurrentDistance();
  if (delta >= 0.0f)
    iterator.MoveForward(delta, true);
  else
    iterator.MoveBackward(-delta, true);
  Math::Vector3 position = iterator.GetWorldPos();
  Math::Vector3 direction = iterator.GetDir();
  Math::Vector3 up = iterator.GetUp();
  m_aMatrices[kind] = CatmullSpline::GetMatrix(position, direction, up, true, true);
  return true;
}

void Tz5TrackCursor::UpdateMatrices(const Tz5TrackFollowerArray* followers, bool skipTrack) {
  if (m_pCurrentNode == nullptr || m_pTree == nullptr) return;
  if (m_iMatrixMode != E_MATRIX_NONE) UpdateIterators(followers);
  const int kind = GetSplineKind();
  if (!skipTrack && m_iMatrixMode == E_MATRIX_TRACK_AND_OWN) UpdateSplineMatrix(E_TRACK_SPLINE);
  if (m_iMatrixMode == E_MATRIX_OWN_ONLY && kind == E_TRACK_SPLINE) {
    // The own kind is the track spline: the one matrix this mode keeps.
    if (!skipTrack) UpdateSplineMatrix(E_TRACK_SPLINE);
  } else if (kind != E_TRACK_SPLINE && m_iMatrixMode != E_MATRIX_NONE) {
    if (!UpdateSplineMatrix(kind) && m_iMatrixMode == E_MATRIX_OWN_ONLY) UpdateSplineMatrix(E_TRACK_SPLINE);
  }
}

void Tz5TrackCursor::SetSplineKind(int kind, bool update, const Tz5TrackFollowerArray* followers) {
  if (kind < 0 || kind >= E_TRACK_SPLINE_KIND_COUNT || kind == GetSplineKind()) return;
  m_oSplineKind = Tz5TrackSplineKind(kind);
  if (update && m_aMatrices[kind].IsIdentity() && IsOnTrack()) UpdateMatrices(followers, true);
  for (int k = E_PATH_SPLINE_01; k < E_TRACK_SPLINE_KIND_COUNT; ++k)
    if (k != kind) m_aMatrices[k] = Math::M_MATRIX34_IDENTITY;
  if (Tz5TrackFollower* linked = GetLinkedFollower(followers)) {
    // The chain is walked by index; a loop back here stops at the kind check.
    linked->SetSplineKind(kind, false, followers);
  }
}

void Tz5TrackCursor::SetChannel(const Tz5TrackChannel& channel, const Tz5TrackFollowerArray* followers) {
  ForEachInChain(this, followers, [&](Tz5TrackCursor& cursor) { cursor.m_oChannel = channel; });
}

void Tz5TrackCursor::SetMatrixMode(int32_t mode, bool update, const Tz5TrackFollowerArray* followers) {
  ForEachInChain(this, followers, [&](Tz5TrackCursor& cursor) { cursor.m_iMatrixMode = mode; });
  if (update) UpdateMatrices(followers, false);
}

bool Tz5TrackCursor::CopyCursor(Tz5TrackCursor* destination, const Tz5TrackCursor* source,
                                const Tz5TrackFollowerArray* followers) {
  if (destination == nullptr || source == nullptr) return false;
  if (destination->m_pTree == nullptr || source->m_pTree == nullptr) return false;
  if (destination == source) return true;
  if (!CopyPassCounters(source->m_pTree, destination->m_pTree)) return false;
  if (source->IsOnTrack() && (!destination->IsOnTrack() || destination->GetCurrentPart() != source->GetCurrentPart()))
    destination->m_pCurrentNode = FindNodeByPart(destination->m_pTree, source->GetCurrentPart());
  for (int k = 0; k < E_TRACK_SPLINE_KIND_COUNT; ++k) {
    destination->m_afDistances[k] = source->m_afDistances[k];
    destination->m_aiSegments[k] = source->m_aiSegments[k];
    destination->m_aMatrices[k] = source->m_aMatrices[k];
    destination->m_aIterators[k] = CatmullSpline::FixedStepIterator(source->m_aIterators[k], destination->m_fStep);
  }
  destination->m_aElements = source->m_aElements;
  if (destination->m_aMatrices[E_TRACK_SPLINE].IsIdentity()) destination->UpdateMatrices(followers, false);
  return true;
}

void Tz5TrackCursor::SaveState(Tz5TrackCursorState& state) const {
  for (int k = 0; k < E_TRACK_SPLINE_KIND_COUNT; ++k) {
    state.m_afDistances[k] = m_afDistances[k];
    state.m_aMatrices[k] = m_aMatrices[k];
    state.m_aiSegments[k] = m_aiSegments[k];
  }
  state.m_iNodeIndex = -1;
  int32_t index = 0;
  auto visit = [&](Tz5TrackNode* node, int32_t i) {
    if (i < c_iSavedPassCounters) state.m_aiPassCounters[i] = node->m_iPassCounter;
    if (node == m_pCurrentNode) state.m_iNodeIndex = i;
    return true;
  };
  WalkPreOrder(m_pTree, index, visit);
}

void Tz5TrackCursor::RestoreState(const Tz5TrackCursorState& state) {
  for (int k = 0; k < E_TRACK_SPLINE_KIND_COUNT; ++k) {
    m_afDistances[k] = state.m_afDistances[k];
    m_aMatrices[k] = state.m_aMatrices[k];
    m_aiSegments[k] = state.m_aiSegments[k];
  }
  int32_t index = 0;
  auto visit = [&](Tz5TrackNode* node, int32_t i) {
    if (i < c_iSavedPassCounters) node->m_iPassCounter = state.m_aiPassCounters[i];
    if (i == state.m_iNodeIndex) m_pCurrentNode = node;
    return true;
  };
  WalkPreOrder(m_pTree, index, visit);
  RebuildElementList(E_ELEMENTS_BY_DISTANCE);
}

bool Tz5TrackCursor::CollectBackwardCrossing(Tz5TrackSearchContext& context) const {
  context.m_aBackwardCandidates.clear();
  context.m_aBackwardReentered.clear();
  context.m_aBackwardPassed.clear();
  context.m_aBackwardNeighbours.clear();
  Tz5TrackNode* node = m_pCurrentNode;
  while (node != nullptr && node->m_aPredecessors.empty() && node->m_iPassCounter == 0 && node->GetTimes() != -1) {
    context.m_aBackwardPassed.push_back(node);
    node = node->m_pParent;
  }
  if (node == nullptr) return false;
  context.m_aBackwardPassed.push_back(node);
  if (node->m_iPassCounter > 0 && node->GetTimes() != -1) {
    // The previous pass of a looping part lies behind.
    FilterByChannel(node->m_aLastLeaves, m_oChannel, context.m_aBackwardCandidates);
    context.m_aBackwardReentered.push_back(node);
  } else if (!node->m_aPredecessors.empty()) {
    FilterByChannel(node->m_aPreviousLeaves, m_oChannel, context.m_aBackwardCandidates);
    context.m_aBackwardNeighbours.Append(node->m_aPredecessors);
  }
  return true;
}

void Tz5TrackCursor::PrepareBackwardCounters(Tz5TrackSearchContext& context) {
  for (Tz5TrackNode* neighbour : context.m_aBackwardNeighbours) {
    if (!neighbour->IsCounterExempt()) neighbour->m_iPassCounter = std::max(neighbour->GetTimes() - 1, 0);
    PrepareEntryFromEnd(neighbour, true);
  }
  for (Tz5TrackNode* node : context.m_aBackwardReentered) {
    if (!node->IsCounterExempt()) node->m_iPassCounter -= 1;
    PrepareEntryFromEnd(node, true);
  }
}

bool Tz5TrackCursor::CollectForwardCrossing(Tz5TrackSearchContext& context) const {
  context.m_aForwardCandidates.clear();
  context.m_aForwardPassed.clear();
  context.m_aForwardEntered.clear();
  context.m_aForwardNeighbours.clear();
  Tz5TrackNode* node = m_pCurrentNode;
  while (node != nullptr && node->m_aSuccessors.empty() && node->GetTimes() >= 1 &&
         node->m_iPassCounter == node->GetTimes() - 1) {
    context.m_aForwardPassed.push_back(node);
    node = node->m_pParent;
  }
  if (node == nullptr) return false;
  context.m_aForwardPassed.push_back(node);
  const int32_t times = node->GetTimes();
  if ((node->m_iPassCounter >= times - 1 && times != 0) || times == -1) {
    // No pass of this part left: on to the parts that follow it.
    if (!node->m_aSuccessors.empty()) {
      FilterByChannel(node->m_aNextLeaves, m_oChannel, context.m_aForwardCandidates);
      context.m_aForwardNeighbours.Append(node->m_aSuccessors);
    }
  } else {
    FilterByChannel(node->m_aFirstLeaves, m_oChannel, context.m_aForwardCandidates);
    context.m_aForwardNeighbours.push_back(node);
  }
  return true;
}

void Tz5TrackCursor::ApplyForwardCounters(Tz5TrackSearchContext& context) {
  for (Tz5TrackNode* node : context.m_aForwardPassed)
    if (!node->IsCounterExempt()) node->m_iPassCounter += 1;
  for (Tz5TrackNode* neighbour : context.m_aForwardNeighbours) ResetPassCounters(neighbour);
}

void Tz5TrackCursor::ClampAtStart(int kind) {
  m_afDistances[kind] = 0.0f;
  if (kind != E_TRACK_SPLINE) m_afDistances[E_TRACK_SPLINE] = 0.0f;
}

void Tz5TrackCursor::ClampAtEnd(int kind) {
  m_afDistances[kind] = GetCurrentLength(kind);
  if (kind != E_TRACK_SPLINE) m_afDistances[E_TRACK_SPLINE] = GetCurrentLength(E_TRACK_SPLINE);
}

float GetTriggerDistance(const Tz5TrackTrigger* trigger) {
  return trigger != nullptr ? trigger->GetDistance() : 0.0f;
}

void Tz5TrackCursor::RebuildElementList(Tz5ElementListMode mode) {
  m_aElements.clear();
  const Tz5SplineTrackPart* part = GetCurrentSplinePart();
  if (part == nullptr) return;
  for (Tz5TrackTrigger* trigger : part->GetTriggers()) {
    if (trigger == nullptr) continue;
    bool passed = mode == E_ELEMENTS_ALL_PASSED;
    if (mode == E_ELEMENTS_BY_DISTANCE) passed = m_afDistances[E_TRACK_SPLINE] > trigger->GetDistance();
    m_aElements.push_back({trigger, passed});
  }
}

int32_t Tz5TrackCursor::GetNodeIndex(const Tz5TrackNode* node) const {
  int32_t found = -1;
  int32_t index = 0;
  auto visit = [&](Tz5TrackNode* n, int32_t i) {
    if (n != node) return true;
    found = i;
    return false;
  };
  WalkPreOrder(m_pTree, index, visit);
  return found;
}

}  // namespace Arvenne::Racing
