// What the race, the cameras, the driving AI and the game read from the
// track manager: parts, distances, matrices and curvatures of followers and
// targets, distances between them and to markers, and the search for one
// car along the track from another. Distances between two moving things use
// a search context: its scratch arrays, and its probe cursors, whose pass
// counters the searches may rewrite.
#include <cmath>

#include "engine/gameservices/actor.h"
#include "engine/math/vector.h"
#include "engine/memory/memory.h"
#include "racing/track/spline_track_part.h"
#include "racing/track/track_manager.h"
#include "racing/track/track_part.h"
#include "racing/track/track_spline.h"

namespace Arvenne::Racing {

using GameServices::CatmullSpline;

namespace {

// Squared distance within which another car's projection on a spline counts.
constexpr float c_fSearchRadiusSquared = 225.0f;

// A search crosses at most this many part ends.
constexpr int c_iMaxSearchCrossings = 4096;

bool IsKind(int kind) { return kind >= 0 && kind < E_TRACK_SPLINE_KIND_COUNT; }

const Tz5TrackCursor* OnTrack(const Tz5TrackCursor* cursor) {
  return cursor != nullptr && cursor->IsOnTrack() ? cursor : nullptr;
}

// The current part's spline of the cursor's own kind (flag set), the track
// spline when the part has none of it or the flag is clear.
const Tz5CatmullSpline* OwnOrTrackSpline(const Tz5TrackCursor& cursor, bool ownKind) {
  const Tz5CatmullSpline* spline = ownKind ? cursor.GetSpline(cursor.GetSplineKind()) : nullptr;
  return spline != nullptr ? spline : cursor.GetSpline(E_TRACK_SPLINE);
}

Tz5TrackPart* PartOf(const Tz5TrackCursor* cursor, Tz5TrackSplineKind* outKind, float* outDistance) {
  if (OnTrack(cursor) == nullptr) return nullptr;
  if (outKind != nullptr) *outKind = cursor->m_oSplineKind;
  if (outDistance != nullptr) *outDistance = cursor->m_afDistances[cursor->GetSplineKind()];
  return cursor->GetCurrentPart();
}

float DistanceOnPart(const Tz5TrackCursor* cursor, bool ownKind) {
  if (OnTrack(cursor) == nullptr) return 0.0f;
  return cursor->m_afDistances[ownKind ? cursor->GetSplineKind() : E_TRACK_SPLINE];
}

float FromPartStart(const Tz5TrackCursor* cursor, const Tz5TrackPart* part, bool laps, int kind) {
  if (OnTrack(cursor) == nullptr || part == nullptr || !IsKind(kind)) return -1.0f;
  return GetDistanceFromStart(cursor->m_pCurrentNode, cursor->m_afDistances[kind], part, laps, kind);
}

float ToPartEnd(const Tz5TrackCursor* cursor, const Tz5TrackPart* part, bool laps, int kind) {
  if (OnTrack(cursor) == nullptr || part == nullptr || !IsKind(kind)) return -1.0f;
  return GetDistanceToEnd(cursor->m_pCurrentNode, cursor->m_afDistances[kind], part, laps, kind);
}

float SplineLength(const Tz5TrackCursor* cursor, bool ownKind) {
  if (OnTrack(cursor) == nullptr) return -1.0f;
  const Tz5CatmullSpline* spline = OwnOrTrackSpline(*cursor, ownKind);
  return spline != nullptr ? spline->GetDistance() : -1.0f;
}

int32_t CurvatureCount(const Tz5TrackCursor* cursor) {
  if (OnTrack(cursor) == nullptr) return -1;
  const Tz5CatmullSpline* spline = OwnOrTrackSpline(*cursor, true);
  return spline != nullptr ? spline->GetCurvatureInfosCount() : -1;
}

const Tz5CurvatureInfos* CurvatureAt(const Tz5TrackCursor* cursor, int32_t index) {
  if (OnTrack(cursor) == nullptr) return nullptr;
  const Tz5CatmullSpline* spline = OwnOrTrackSpline(*cursor, true);
  if (spline == nullptr || index < 0 || index >= spline->GetCurvatureInfosCount()) return nullptr;
  return &spline->GetCurvatureInfos(index);
}

bool IteratorOf(const Tz5TrackCursor* cursor, CatmullSpline::FixedStepIterator& out, bool ownKind) {
  if (OnTrack(cursor) == nullptr) return false;
  const int kind = cursor->GetSplineKind();
  out = ownKind && cursor->m_aIterators[kind].IsValid() ? cursor->m_aIterators[kind]
                                                        : cursor->m_aIterators[E_TRACK_SPLINE];
  return true;
}

bool SplineMatrixOf(const Tz5TrackCursor* cursor, Math::Matrix34& out, bool ownKind) {
  if (OnTrack(cursor) == nullptr) return false;
  const int kind = cursor->GetSplineKind();
  out = ownKind && !cursor->m_aMatrices[kind].IsIdentity() ? cursor->m_aMatrices[kind]
                                                           : cursor->m_aMatrices[E_TRACK_SPLINE];
  return true;
}

// Both cursors on the track of the same root part.
bool SameTrack(const Tz5TrackCursor* a, const Tz5TrackCursor* b) {
  return OnTrack(a) != nullptr && OnTrack(b) != nullptr && a->GetRootPart() == b->GetRootPart();
}

Tz5CursorDistanceMode CursorMode(int32_t mode) {
  if (mode == E_CURSOR_DISTANCE_BACKWARD || mode == E_CURSOR_DISTANCE_FORWARD) return Tz5CursorDistanceMode(mode);
  return E_CURSOR_DISTANCE_NEAREST;
}

// The projection lies on the spline, not before its first or after its last
// control point.
bool IsWithinSpline(const Tz5CatmullSpline& spline, const CatmullSpline::SplinePosition& position) {
  const int last = spline.GetCpCount() - 2;
  if (position.m_iIndex < 0 || position.m_iIndex > last) return false;
  if (position.m_iIndex == 0 && position.m_fRatio <= 0.0f) return false;
  if (position.m_iIndex == last && position.m_fRatio >= 1.0f) return false;
  return true;
}

// Projects p on a part's spline of that kind (the track spline when it has
// none); `counts` when the projection is near enough and within the spline.
bool ProjectOnPart(const Tz5TrackNode* node, const Math::Vector3& p, int kind, CatmullSpline::SplinePosition& out,
                   float& distanceSquared, bool& counts) {
  counts = false;
  const Tz5SplineTrackPart* part = node->m_pPart != nullptr ? node->m_pPart->AsSplineTrackPart() : nullptr;
  if (part == nullptr) return false;
  const Tz5CatmullSpline* spline = part->GetSpline(kind);
  if (spline == nullptr) spline = part->GetTrackSpline();
  if (spline == nullptr || spline->GetCpCount() < 2) return false;
  distanceSquared = Math::c_fFloatMax;
  out = spline->GetPositionOnSpline(p, Math::c_fFloatMax, 0, 0xFFFFFFFFu, &distanceSquared);
  if (!out.m_bValid) return false;
  counts = distanceSquared < c_fSearchRadiusSquared && IsWithinSpline(*spline, out);
  return true;
}

// The candidate whose spline passes nearest to p; null when none projects.
Tz5TrackNode* ChooseNearestCandidate(const Tz5TrackNodeArray& candidates, const Math::Vector3& p, int kind,
                                     bool& counts, float& distance) {
  Tz5TrackNode* winner = nullptr;
  float best = Math::c_fFloatMax;
  counts = false;
  for (Tz5TrackNode* candidate : candidates) {
    CatmullSpline::SplinePosition position;
    float distanceSquared = 0.0f;
    bool near = false;
    if (!ProjectOnPart(candidate, p, kind, position, distanceSquared, near)) continue;
    if (winner == nullptr || distanceSquared < best) {
      winner = candidate;
      best = distanceSquared;
      counts = near;
      distance = position.m_fDistance;
    }
  }
  return winner;
}

}  // namespace

// ---- Search contexts -------------------------------------------------------------------

Tz5TrackSearchContext* Tz5TrackManager::CreateSearchContext() {
  auto* context = QV_NEW(Memory::OT_RacingLib) Tz5TrackSearchContext();
  context->Reserve();
  return context;
}

void Tz5TrackManager::DestroySearchContext(Tz5TrackSearchContext** context) {
  if (context == nullptr || *context == nullptr) return;
  delete *context;
  *context = nullptr;
}

bool Tz5TrackManager::AddProbeCursor(Tz5TrackSearchContext* context, int32_t target) {
  const Tz5TrackTarget* record = GetTarget(target);
  if (context == nullptr || record == nullptr) return false;
  const int32_t track = record->m_iTrack;
  if (track < 0 || track >= m_oSearchContext.m_aProbes.size() || m_oSearchContext.m_aProbes[track] == nullptr)
    return false;
  for (const Tz5TrackCursor* probe : context->m_aProbes)
    if (probe != nullptr && probe->m_iTrack == track) return false;
  auto* probe = QV_NEW(Memory::OT_RacingLib) Tz5TrackCursor();
  probe->m_iTrack = track;
  probe->BuildTree(GetTrackRoot(track));
  context->m_aProbes.push_back(probe);
  return true;
}

bool Tz5TrackManager::RemoveProbeCursor(Tz5TrackSearchContext* context, int32_t target) {
  const Tz5TrackTarget* record = GetTarget(target);
  if (context == nullptr || record == nullptr) return false;
  const int32_t track = record->m_iTrack;
  if (track < 0 || track >= m_oSearchContext.m_aProbes.size() || m_oSearchContext.m_aProbes[track] == nullptr)
    return false;
  Array<Tz5TrackCursor*>& probes = context->m_aProbes;
  for (int i = 0; i < probes.size(); ++i) {
    if (probes[i] == nullptr || probes[i]->m_iTrack != track) continue;
    Tz5TrackCursor* probe = probes[i];
    probes.erase(probes.begin() + i, probes.begin() + i + 1);
    delete probe;
    return true;
  }
  return false;
}

Tz5TrackCursor* Tz5TrackManager::FindProbe(const Tz5TrackCursor& cursor, Tz5TrackSearchContext* context, int kind) {
  if (!cursor.IsOnTrack() || !IsKind(kind)) return nullptr;
  Array<Tz5TrackCursor*>& probes = ContextOr(context).m_aProbes;
  for (int i = probes.size() - 1; i >= 0; --i) {
    Tz5TrackCursor* probe = probes[i];
    if (probe == nullptr || probe->m_iTrack != cursor.m_iTrack) continue;
    Tz5TrackNode* node = FindNodeByPart(probe->m_pTree, cursor.GetCurrentPart());
    if (node == nullptr) return nullptr;
    probe->m_pCurrentNode = node;
    probe->m_afDistances[kind] = cursor.m_afDistances[kind];
    return probe;
  }
  return nullptr;
}

// ---- Follower queries ------------------------------------------------------------------

bool Tz5TrackManager::GetFollowerSplineKind(int32_t follower, Tz5TrackSplineKind& outKind) const {
  const Tz5TrackCursor* cursor = OnTrack(GetFollower(follower));
  if (cursor == nullptr) return false;
  outKind = cursor->m_oSplineKind;
  return true;
}

Tz5TrackPart* Tz5TrackManager::GetFollowerPart(int32_t follower, Tz5TrackSplineKind* outKind,
                                               float* outDistance) const {
  return PartOf(GetFollower(follower), outKind, outDistance);
}

float Tz5TrackManager::GetFollowerDistanceOnPart(int32_t follower, bool ownKind) const {
  return DistanceOnPart(GetFollower(follower), ownKind);
}

float Tz5TrackManager::GetFollowerDistanceFromTrackStart(int32_t follower, int kind) const {
  const Tz5TrackFollower* record = GetFollower(follower);
  return FromPartStart(record, record != nullptr ? record->GetRootPart() : nullptr, true, kind);
}

float Tz5TrackManager::GetFollowerDistanceFromPartStart(int32_t follower, const Tz5TrackPart* part, bool laps,
                                                        int kind) const {
  return FromPartStart(GetFollower(follower), part, laps, kind);
}

float Tz5TrackManager::GetFollowerDistanceToTrackEnd(int32_t follower, int kind) const {
  const Tz5TrackFollower* record = GetFollower(follower);
  return ToPartEnd(record, record != nullptr ? record->GetRootPart() : nullptr, true, kind);
}

float Tz5TrackManager::GetFollowerDistanceToPartEnd(int32_t follower, const Tz5TrackPart* part, bool laps,
                                                    int kind) const {
  return ToPartEnd(GetFollower(follower), part, laps, kind);
}

float Tz5TrackManager::GetFollowerSplineLength(int32_t follower, bool ownKind) const {
  return SplineLength(GetFollower(follower), ownKind);
}

int32_t Tz5TrackManager::GetFollowerCurvatureInfoCount(int32_t follower) const {
  return CurvatureCount(GetFollower(follower));
}

const Tz5CurvatureInfos* Tz5TrackManager::GetFollowerCurvatureInfo(int32_t follower, int32_t index) const {
  return CurvatureAt(GetFollower(follower), index);
}

bool Tz5TrackManager::GetFollowerCurvatures(int32_t follower, Array<Tz5CurvatureInfos>& out, bool ownKind) const {
  const Tz5TrackCursor* cursor = OnTrack(GetFollower(follower));
  if (cursor == nullptr) return false;
  out.clear();
  const Tz5CatmullSpline* spline = OwnOrTrackSpline(*cursor, ownKind);
  if (spline == nullptr) return false;
  out.reserve(spline->GetCurvatureInfosCount());
  for (int i = 0; i < spline->GetCurvatureInfosCount(); ++i) out.push_back(spline->GetCurvatureInfos(i));
  return true;
}

bool Tz5TrackManager::GetFollowerIterator(int32_t follower, CatmullSpline::FixedStepIterator& out,
                                          bool ownKind) const {
  return IteratorOf(GetFollower(follower), out, ownKind);
}

bool Tz5TrackManager::GetFollowerSplineMatrix(int32_t follower, Math::Matrix34& out, bool ownKind) const {
  return SplineMatrixOf(GetFollower(follower), out, ownKind);
}

bool Tz5TrackManager::GetFollowerMatrixAhead(int32_t follower, float distance, Math::Matrix34& out,
                                             Tz5TrackSearchContext* context, bool ownKind) {
  Tz5TrackFollower* record = GetFollower(follower);
  if (record == nullptr || !std::isfinite(distance)) return false;
  if (distance == 0.0f) return GetFollowerSplineMatrix(follower, out, ownKind);
  const int kind = ownKind ? record->GetSplineKind() : E_TRACK_SPLINE;
  const int32_t ahead = record->m_iLinkedFollower;
  if (ahead != follower && GetFollower(ahead) != nullptr) {
    Tz5TrackCursor::CopyCursor(GetFollower(ahead), record, &m_aFollowers);
    AdvanceFollower(ahead, distance, context, kind, false);
    GetFollowerSplineMatrix(ahead, out, ownKind);
  }
  return true;
}

bool Tz5TrackManager::GetDistanceFollowerToFollower(int32_t a, int32_t b, float& outDistance,
                                                    Tz5TrackSearchContext* context, float limit, int32_t mode,
                                                    int kind) {
  const Tz5TrackFollower* from = GetFollower(a);
  const Tz5TrackFollower* to = GetFollower(b);
  if (from == nullptr || to == nullptr || !IsKind(kind)) return false;
  return GetDistanceCursorToCursor(*from, *to, outDistance, context, limit, mode, kind);
}

bool Tz5TrackManager::GetDistanceCursorToCursor(const Tz5TrackCursor& from, const Tz5TrackCursor& to,
                                                float& outDistance, Tz5TrackSearchContext* context, float limit,
                                                int32_t mode, int kind) {
  Tz5TrackSearchContext& scratch = ContextOr(context);
  if (mode == 0) {
    if (!SameTrack(&from, &to)) return false;
    return GetSignedDistance(from.m_pCurrentNode, from.m_afDistances[kind], to.m_pCurrentNode,
                             to.m_afDistances[kind], &scratch.m_oChains, limit, outDistance, kind);
  }
  if (!from.IsOnTrack()) return false;
  Tz5TrackCursor* probe = FindProbe(to, context, kind);
  if (probe == nullptr) return false;
  return GetSignedDistanceToCursor(from.m_pCurrentNode, from.m_afDistances[kind], probe->m_pCurrentNode,
                                   probe->m_afDistances[kind], &scratch.m_oChains, CursorMode(mode), limit,
                                   outDistance, kind);
}

// ---- Target queries --------------------------------------------------------------------

bool Tz5TrackManager::GetTargetSplineKind(int32_t target, Tz5TrackSplineKind& outKind) const {
  const Tz5TrackTarget* record = GetTarget(target);
  if (record == nullptr) return false;
  outKind = record->m_oSplineKind;
  return true;
}

bool Tz5TrackManager::GetTargetChannel(int32_t target, Tz5TrackChannel& outChannel) const {
  const Tz5TrackTarget* record = GetTarget(target);
  if (record == nullptr) return false;
  outChannel = record->m_oChannel;
  return true;
}

Tz5TrackPart* Tz5TrackManager::GetTargetPart(int32_t target, Tz5TrackSplineKind* outKind, float* outDistance) const {
  return PartOf(GetTarget(target), outKind, outDistance);
}

float Tz5TrackManager::GetTargetDistanceOnPart(int32_t target, bool ownKind) const {
  return DistanceOnPart(GetTarget(target), ownKind);
}

float Tz5TrackManager::GetTargetDistanceFromPartStart(int32_t target, const Tz5TrackPart* part, bool laps,
                                                      int kind) const {
  return FromPartStart(GetTarget(target), part, laps, kind);
}

float Tz5TrackManager::GetTargetDistanceToPartEnd(int32_t target, const Tz5TrackPart* part, bool laps,
                                                  int kind) const {
  return ToPartEnd(GetTarget(target), part, laps, kind);
}

float Tz5TrackManager::GetTargetSplineLength(int32_t target, bool ownKind) const {
  return SplineLength(GetTarget(target), ownKind);
}

int32_t Tz5TrackManager::GetTargetCurvatureInfoCount(int32_t target) const {
  return CurvatureCount(GetTarget(target));
}

const Tz5CurvatureInfos* Tz5TrackManager::GetTargetCurvatureInfo(int32_t target, int32_t index) const {
  return CurvatureAt(GetTarget(target), index);
}

bool Tz5TrackManager::GetTargetIterator(int32_t target, CatmullSpline::FixedStepIterator& out, bool ownKind) const {
  return IteratorOf(GetTarget(target), out, ownKind);
}

bool Tz5TrackManager::GetTargetSplineMatrix(int32_t target, Math::Matrix34& out, bool ownKind) const {
  return SplineMatrixOf(GetTarget(target), out, ownKind);
}

bool Tz5TrackManager::GetTargetMatrixAhead(int32_t target, float distance, Math::Matrix34& out,
                                           Tz5TrackSearchContext* context, bool ownKind) {
  const Tz5TrackTarget* record = GetTarget(target);
  if (record == nullptr || !std::isfinite(distance)) return false;
  if (distance == 0.0f) return GetTargetSplineMatrix(target, out, ownKind);
  const int32_t probe = record->m_iLinkedFollower;
  if (GetFollower(probe) != nullptr && CopyTargetToFollower(probe, target)) {
    AdvanceFollower(probe, distance, context, ownKind ? record->GetSplineKind() : E_TRACK_SPLINE, false);
    GetFollowerSplineMatrix(probe, out, ownKind);
  }
  return true;
}

bool Tz5TrackManager::GetTargetStartMatrix(int32_t target, Math::Matrix34& out) const {
  const Tz5TrackTarget* record = GetTarget(target);
  if (record == nullptr) return false;
  out = record->m_mReference;
  return true;
}

bool Tz5TrackManager::GetTargetCandidateDistance(int32_t target, const Tz5TrackPart* part, float& outDistance,
                                                 Tz5TrackSplineKind* outKind) const {
  const Tz5TrackTarget* record = GetTarget(target);
  if (OnTrack(record) == nullptr) return false;
  for (const Tz5TrackTargetCandidate& candidate : record->m_aCandidates) {
    if (candidate.m_pNode == nullptr || candidate.m_pNode->m_pPart != part) continue;
    outDistance = candidate.m_afDistances[record->GetSplineKind()];
    if (outKind != nullptr) *outKind = record->m_oSplineKind;
    return true;
  }
  return false;
}

bool Tz5TrackManager::GetTargetLateralInfo(Tz5TrackLateralInfo& out, int32_t target, const Math::Vector3& up,
                                           bool ownKind) const {
  const Tz5TrackTarget* record = GetTarget(target);
  if (record == nullptr || record->m_pObject == nullptr) return false;
  const int own = record->GetSplineKind();
  const int kind = ownKind && !record->m_aMatrices[own].IsIdentity() ? own : E_TRACK_SPLINE;
  const CatmullSpline::FixedStepIterator& iterator = record->m_aIterators[kind];
  const Math::Vector3 object = record->m_pObject->GetWorldPos();
  out.m_vPosition = record->m_aMatrices[kind].GetO();
  out.m_vDirection = iterator.GetDir();
  out.m_iSegment = iterator.GetCurrentIndex();
  out.m_fDistanceSquared = Math::VectorDistanceSquare(object, out.m_vPosition);
  out.m_bValid = !out.m_vDirection.IsZero();
  const Math::Vector3 side = up.Cross(out.m_vDirection);
  const Math::Vector3 offset = object - out.m_vPosition;
  const Math::Vector3 flat = offset - up * up.Dot(offset);
  out.m_fLateralOffset = side.Dot(flat);
  return true;
}

bool Tz5TrackManager::GetDistanceTargetToFollower(int32_t target, int32_t follower, float& outDistance,
                                                  Tz5TrackSearchContext* context, float limit, int32_t mode,
                                                  int kind) {
  const Tz5TrackTarget* from = GetTarget(target);
  const Tz5TrackFollower* to = GetFollower(follower);
  if (from == nullptr || to == nullptr || !IsKind(kind)) return false;
  return GetDistanceCursorToCursor(*from, *to, outDistance, context, limit, mode, kind);
}

bool Tz5TrackManager::GetDistanceTargetToMarker(int32_t target, int32_t marker, float& outDistance,
                                                Tz5TrackSearchContext* context, int32_t mode, float limit, int kind) {
  const Tz5TrackTarget* from = GetTarget(target);
  const Tz5TrackMarker* point = GetMarker(marker);
  if (from == nullptr || point == nullptr || point->m_iTrack < 0 || point->m_pNode == nullptr || !IsKind(kind))
    return false;
  if (!from->IsOnTrack()) return false;
  Tz5TrackSearchContext& scratch = ContextOr(context);
  // The probe of the marker's track: at the track's index in the manager's
  // context, the last one of that track in a caller's.
  Array<Tz5TrackCursor*>& probes = scratch.m_aProbes;
  Tz5TrackCursor* probe = nullptr;
  if (point->m_iTrack < probes.size() && probes[point->m_iTrack] != nullptr &&
      probes[point->m_iTrack]->m_iTrack == point->m_iTrack)
    probe = probes[point->m_iTrack];
  for (int i = probes.size() - 1; probe == nullptr && i >= 0; --i)
    if (probes[i] != nullptr && probes[i]->m_iTrack == point->m_iTrack) probe = probes[i];
  if (probe == nullptr) return false;
  // The marker's node belongs to the reference tree; a caller's probe has a
  // tree of its own.
  Tz5TrackNode* node = FindNodeByPart(probe->m_pTree, point->m_pPart);
  if (node == nullptr) return false;
  probe->m_pCurrentNode = node;
  probe->m_afDistances[kind] = point->m_fDistance;
  return GetSignedDistanceToCursor(from->m_pCurrentNode, from->m_afDistances[kind], node, point->m_fDistance,
                                   &scratch.m_oChains, CursorMode(mode), limit, outDistance, kind);
}

bool Tz5TrackManager::GetDistanceTargetToFollowerCandidates(int32_t target, int32_t follower, float& outDistance,
                                                            Tz5TrackSearchContext* context, float limit,
                                                            int32_t mode, int kind) {
  const Tz5TrackTarget* from = GetTarget(target);
  const Tz5TrackFollower* to = GetFollower(follower);
  if (from == nullptr || to == nullptr || !IsKind(kind)) return false;
  Tz5TrackSearchContext& scratch = ContextOr(context);
  Tz5TrackCursor* probe = FindProbe(*to, context, kind);
  const bool sameTrack = SameTrack(from, to);
  bool anyPositive = false;
  bool anyNegative = false;
  float positive = 0.0f;
  float negative = 0.0f;
  for (const Tz5TrackTargetCandidate& candidate : from->m_aCandidates) {
    if (candidate.m_pNode == nullptr) continue;
    const float x = candidate.m_afDistances[kind];
    float d = 0.0f;
    bool found = mode == 0 && sameTrack &&
                 GetSignedDistance(candidate.m_pNode, x, to->m_pCurrentNode, to->m_afDistances[kind],
                                   &scratch.m_oChains, limit, d, kind);
    if (!found && probe != nullptr)
      found = GetSignedDistanceToCursor(candidate.m_pNode, x, probe->m_pCurrentNode, probe->m_afDistances[kind],
                                        &scratch.m_oChains, CursorMode(mode), limit, d, kind);
    if (!found) continue;
    if (d >= 0.0f) {
      if (!anyPositive || d < positive) positive = d;
      anyPositive = true;
    } else {
      if (!anyNegative || d > negative) negative = d;
      anyNegative = true;
    }
  }
  if (anyPositive && positive < limit) {
    outDistance = positive;
    return true;
  }
  if (anyNegative && negative > -limit) {
    outDistance = negative;
    return true;
  }
  return false;
}

// ---- Searching one car from another ----------------------------------------------------

bool Tz5TrackManager::FindTargetFromTarget(int32_t a, int32_t b, float distance, float& outDistance,
                                           Tz5TrackSearchContext* context) {
  if (GetTarget(b) == nullptr) return false;
  const Tz5TrackTarget* from = GetTarget(a);
  const int kind = from != nullptr ? from->GetSplineKind() : E_TRACK_SPLINE;
  ProjectionCache cache;
  float ahead = Math::c_fFloatMax;
  float behind = Math::c_fFloatMax;
  const bool foundAhead = SearchTargetAlongTrack(a, b, distance, ahead, cache, context, kind);
  const bool foundBehind = SearchTargetAlongTrack(a, b, -distance, behind, cache, context, kind);
  outDistance = std::fabs(ahead) <= std::fabs(behind) ? ahead : -std::fabs(behind);
  return foundAhead || foundBehind;
}

bool Tz5TrackManager::SearchTargetAlongTrack(int32_t a, int32_t b, float x, float& outDistance,
                                             ProjectionCache& cache, Tz5TrackSearchContext* context, int kind) {
  outDistance = Math::c_fFloatMax;
  const Tz5TrackTarget* from = GetTarget(a);
  const Tz5TrackTarget* sought = GetTarget(b);
  if (OnTrack(from) == nullptr || OnTrack(sought) == nullptr || !IsKind(kind) || !std::isfinite(x)) return false;
  if (sought->m_pObject == nullptr) return false;
  const int32_t probeIndex = from->m_iLinkedFollower;
  Tz5TrackFollower* probe = GetFollower(probeIndex);
  if (probe == nullptr || !CopyTargetToFollower(probeIndex, a) || !probe->IsOnTrack()) return false;
  if (kind != E_TRACK_SPLINE) probe->PathToTrack(kind);
  Tz5TrackSearchContext& scratch = ContextOr(context);

  const float u = probe->m_afDistances[kind];
  const Math::Vector3 p = sought->m_pObject->GetWorldPos();

  // Where b stands on the probe's part, when it can be told.
  bool onPart = false;
  float d = 0.0f;
  if (sought->GetCurrentPart() == probe->GetCurrentPart()) {
    onPart = true;
    d = sought->m_afDistances[kind];
  } else {
    if (!cache.m_bComputed) {
      float distanceSquared = 0.0f;
      cache.m_bComputed = true;
      ProjectOnPart(probe->m_pCurrentNode, p, kind, cache.m_oPosition, distanceSquared, cache.m_bCounts);
    }
    if (cache.m_bCounts) {
      onPart = true;
      d = cache.m_oPosition.m_fDistance;
    }
  }
  if (onPart && d >= 0.0f && ((x > 0.0f && d > u && d < u + x) || (x < 0.0f && d < u && d > u + x))) {
    outDistance = d - u;
    return true;
  }

  const bool forward = x > 0.0f;
  float covered = forward ? probe->GetCurrentLength(kind) - u : u;
  float& position = probe->m_afDistances[kind];
  position += x;
  for (int crossings = 0; crossings < c_iMaxSearchCrossings; ++crossings) {
    const bool beyond = forward ? position > probe->GetCurrentLength(kind) : position < 0.0f;
    if (!beyond) break;
    const Tz5TrackNodeArray* candidates = nullptr;
    if (forward) {
      if (!probe->CollectForwardCrossing(scratch)) break;
      Tz5TrackCursor::ApplyForwardCounters(scratch);
      candidates = &scratch.m_aForwardCandidates;
    } else {
      if (!probe->CollectBackwardCrossing(scratch)) break;
      Tz5TrackCursor::PrepareBackwardCounters(scratch);
      candidates = &scratch.m_aBackwardCandidates;
    }
    bool counts = false;
    float projected = 0.0f;
    Tz5TrackNode* next = ChooseNearestCandidate(*candidates, p, kind, counts, projected);
    if (next == nullptr) break;
    const float left = probe->GetCurrentLength(kind);
    probe->m_pCurrentNode = next;
    const float length = probe->GetCurrentLength(kind);
    if (forward)
      position -= left;
    else
      position += length;
    if (counts) {
      const float result = forward ? covered + projected : -(covered + length - projected);
      if (std::fabs(result) > std::fabs(x)) return false;
      outDistance = result;
      return true;
    }
    // A part of no length cannot be walked through: the search ends there.
    if (!(length > 0.0f)) break;
    covered += length;
  }
  return false;
}

}  // namespace Arvenne::Racing
