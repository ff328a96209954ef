// The racing spline's queries work on the chords between control points and
// on the base spline's distance table; none allocates except the sample
// rebuilds. Every index that comes from a caller or from level data is
// clamped before a table is read, so a spline left with fewer than two
// points, or whose tables are shorter than its points, answers "nothing".
#include "racing/track/track_spline.h"

#include <cmath>
#include <utility>

#include "engine/core/log.h"
#include "engine/gameservices/actor.h"

namespace Arvenne::Racing {

using Math::Vector3;
using Math::Vector4;

namespace {

constexpr const char* c_szAddCheckedCp = "Arvenne::Racing::Tz5CatmullSpline::AddCheckedCp";
constexpr const char* c_szSetCheckedRoadNormals = "Arvenne::Racing::Tz5CatmullSpline::SetCheckedRoadNormals";
constexpr float c_fKmhPerMs = 3.6f;

bool IsUnset(const Vector4& v) { return v == Vector4(0.0f, 0.0f, 0.0f, 0.0f); }

float Clamp01(float t) { return t > 0.0f ? (t < 1.0f ? t : 1.0f) : 0.0f; }

const char* NameOr(const char* name) { return name != nullptr ? name : "?"; }

const Tz5TrackOuterBorders* OuterBordersOf(const GameServices::Actor* actor) {
  return actor != nullptr ? actor->GetComponent<Tz5TrackOuterBorders>() : nullptr;
}

const Tz5TrackAINodeMarker* MarkerOf(const GameServices::Actor* actor) {
  return actor != nullptr ? actor->GetComponent<Tz5TrackAINodeMarker>() : nullptr;
}

// The widths that projections use where no outer border is placed.
Tz5BorderOffset DefaultOuterBorders() {
  return Tz5BorderOffset{true, Tz5CatmullSpline::c_fDefaultOuterWidth, Tz5CatmullSpline::c_fDefaultOuterWidth};
}

}  // namespace

// ---- life cycle ---------------------------------------------------------------------

Tz5CatmullSpline::Tz5CatmullSpline() : m_vStartPoint(0.0f, 0.0f, 0.0f, 0.0f), m_vEndPoint(0.0f, 0.0f, 0.0f, 0.0f) {}

Tz5CatmullSpline::Tz5CatmullSpline(const Tz5CatmullSpline& other) = default;

Tz5CatmullSpline& Tz5CatmullSpline::operator=(const Tz5CatmullSpline& other) = default;

Tz5CatmullSpline::~Tz5CatmullSpline() = default;

const Vector4* Tz5CatmullSpline::GetLocalCPSimd(int i) const {
  if (i < 0 && !IsUnset(m_vStartPoint)) return &m_vStartPoint;
  if (i >= GetCpCount() && !IsUnset(m_vEndPoint)) return &m_vEndPoint;
  return CatmullSpline::GetLocalCPSimd(i);
}

int Tz5CatmullSpline::ClampIndex(int i) const {
  const int n = GetCpCount();
  if (n == 0 || i < 0) return 0;
  return i < n ? i : n - 1;
}

GameServices::Actor* Tz5CatmullSpline::GetCPActor(int i) const {
  if (i < 0 || i >= GetCpCount()) return nullptr;
  return m_aCPDatas[i].m_pActor.Get();
}

// ---- building -------------------------------------------------------------------------

bool Tz5CatmullSpline::AddCheckedCp(GameServices::Actor* actor, const char* partName) {
  if (actor == nullptr) {
    QV_LOG_WARNING(Core::LOG_GAME, c_szAddCheckedCp, "Part %s: a control point without actor is left out",
                   NameOr(partName));
    return false;
  }
  if (!AcceptsPoint(actor->GetWorldMatrix().GetTranslation(), partName, actor->GetName().c_str())) return false;
  AddCp(actor);
  // The flags follow the points even when an owner added points directly.
  m_aOptional.resize(GetCpCount(), 0);
  return true;
}

bool Tz5CatmullSpline::AddCheckedCp(const Vector3& worldPos, const char* partName, const char* actorName,
                                    float corner) {
  if (!AcceptsPoint(worldPos, partName, actorName)) return false;
  AddCp(worldPos, corner);
  m_aOptional.resize(GetCpCount(), 0);
  return true;
}

bool Tz5CatmullSpline::AcceptsPoint(const Vector3& worldPos, const char* partName, const char* actorName) const {
  if (!worldPos.IsValid()) {
    QV_LOG_WARNING(Core::LOG_GAME, c_szAddCheckedCp, "Part %s: control point %s is not finite: left out",
                   NameOr(partName), NameOr(actorName));
    return false;
  }
  const int n = GetCpCount();
  const float spacing = c_fMinimumPointSpacing;
  if (n > 0 && (worldPos - GetCP(n - 1)).LengthSquare() < spacing * spacing) {
    QV_LOG_WARNING(Core::LOG_GAME, c_szAddCheckedCp,
                   "Part %s: control point %s lies within %.2f m of the previous one: left out", NameOr(partName),
                   NameOr(actorName), static_cast<double>(spacing));
    return false;
  }
  return true;
}

void Tz5CatmullSpline::ClearControlPoints() {
  Clear();
  m_aOptional.clear();
  m_aTrackDistances.clear();
  m_aCurvatureInfos.clear();
}

bool Tz5CatmullSpline::AreRoadNormalsConsistent(const Array<Vector3>& normals, const Array<float>& distances) {
  if (normals.size() < distances.size()) return false;
  for (int i = 0; i < distances.size(); ++i) {
    if (!std::isfinite(distances[i])) return false;
    if (i > 0 && !(distances[i] > distances[i - 1])) return false;
  }
  for (const Vector3& normal : normals) {
    if (!normal.IsValid() || normal.IsZero()) return false;
  }
  return true;
}

bool Tz5CatmullSpline::SetCheckedRoadNormals(const Array<Vector3>& normals, const Array<float>& distances,
                                             const char* partName) {
  if (normals.empty() && distances.empty()) {
    ClearRoadNormalsInfos();
    return true;
  }
  if (!AreRoadNormalsConsistent(normals, distances) || distances.empty()) {
    QV_LOG_WARNING(Core::LOG_GAME, c_szSetCheckedRoadNormals,
                   "Part %s: road normals unusable (%d normals, %d distances; distances must ascend, normals be "
                   "finite and not zero): ignored",
                   NameOr(partName), normals.size(), distances.size());
    ClearRoadNormalsInfos();
    return false;
  }
  SetRoadNormalsInfos(normals, distances);
  return true;
}

// ---- virtual end points ------------------------------------------------------------------

void Tz5CatmullSpline::SetStartPoint(const Vector3& worldPos) {
  m_vStartPoint = Vector4(worldPos - GetWorldTransform(), 0.0f);
}

void Tz5CatmullSpline::SetEndPoint(const Vector3& worldPos) {
  m_vEndPoint = Vector4(worldPos - GetWorldTransform(), 0.0f);
}

bool Tz5CatmullSpline::IsStartPointAt(const Vector3& worldPos, float tolerance) const {
  return m_vStartPoint.Equals(Vector4(worldPos - GetWorldTransform(), 0.0f), tolerance);
}

bool Tz5CatmullSpline::IsEndPointAt(const Vector3& worldPos, float tolerance) const {
  return m_vEndPoint.Equals(Vector4(worldPos - GetWorldTransform(), 0.0f), tolerance);
}

// ---- optional flags ----------------------------------------------------------------------

void Tz5CatmullSpline::SetOptional(int index, bool optional) {
  if (index < 0 || index >= m_aOptional.size()) return;
  m_aOptional[index] = optional ? 1 : 0;
}

bool Tz5CatmullSpline::IsOptional(int index) const {
  if (index < 0 || index >= m_aOptional.size()) return false;
  return m_aOptional[index] != 0;
}

// ---- path and track distances ---------------------------------------------------------------

void Tz5CatmullSpline::ComputeTrackDistances() {
  m_aTrackDistances.clear();
  const Tz5CatmullSpline* track = m_pTrackSpline;
  const int n = GetCpCount();
  if (track == nullptr || n < 2 || track->GetCpCount() < 2) return;
  const int trackCount = track->GetCpCount();
  m_aTrackDistances.reserve(n);

  int start = 0;
  for (int j = 0; j < n; ++j) {
    const Vector3 pathDir = j + 1 < n ? GetLocalCP(j + 1) - GetLocalCP(j) : GetLocalCP(j) - GetLocalCP(j - 1);
    const Vector3 point = GetCP(j);
    bool kept = false;
    float best = Math::c_fFloatMax;
    float bestDistance = 0.0f;
    int bestSegment = start;
    for (int i = start; i < trackCount; ++i) {
      const Vector3 trackDir = i + 1 < trackCount ? track->GetLocalCP(i + 1) - track->GetLocalCP(i)
                                                  : track->GetLocalCP(i) - track->GetLocalCP(i - 1);
      const bool agree = pathDir.Dot(trackDir) > 0.0f;
      if (agree) {
        float e = Math::c_fFloatMax;
        const float distance = track->ProjectOnSegment(point, i, &e);
        if (!kept || e < best) {
          best = e;
          bestDistance = distance;
          bestSegment = i;
          kept = true;
        }
      }
      if (!agree && kept) break;
    }
    const float value = kept ? bestDistance : (j > 0 ? m_aTrackDistances[j - 1] : 0.0f);
    m_aTrackDistances.push_back(value);
    if (kept) start = bestSegment;
  }
}

float Tz5CatmullSpline::PathToTrackDistance(int segment, float d) const {
  const int trackCount = m_aTrackDistances.size();
  const int i = segment < 0 ? 0 : segment;
  if (i >= trackCount) return 0.0f;
  const float start = m_aTrackDistances[i];
  if (i == GetCpCount() - 1) return start;
  // A table that ends here, or a path span that is empty or reversed, leaves
  // nothing to interpolate: the segment's start answers.
  if (i + 1 >= trackCount || i + 1 >= m_aCPDistances.size()) return start;
  const float pathStart = m_aCPDistances[i];
  const float span = m_aCPDistances[i + 1] - pathStart;
  if (!(span > 0.0f)) return start;
  return start + (d - pathStart) / span * (m_aTrackDistances[i + 1] - start);
}

float Tz5CatmullSpline::TrackToPathDistance(int segment, float d) const {
  const int pathCount = m_aCPDistances.size();
  if (pathCount == 0) return 0.0f;
  const int i = segment < 0 ? 0 : (segment < pathCount ? segment : pathCount - 1);
  const float start = m_aCPDistances[i];
  if (i == GetCpCount() - 1) return start;
  const int trackCount = m_aTrackDistances.size();
  if (i + 1 >= trackCount || i + 1 >= pathCount) return start;
  const float trackSpan = m_aTrackDistances[i + 1] - m_aTrackDistances[i];
  if (!(trackSpan > 0.0f)) return start;
  const float f = (d - m_aTrackDistances[i]) / trackSpan;
  return start + (m_aCPDistances[i + 1] - start) * f;
}

int Tz5CatmullSpline::FindTrackDistanceSegment(int hint, float d) const {
  const int trackCount = m_aTrackDistances.size();
  if (trackCount == 0) return hint;
  const int n = GetCpCount();
  // Both the table and the points bound the walk.
  const int last = (trackCount < n ? trackCount : n) - 1;
  if (last < 0) return 0;
  int i = hint < 0 || hint >= trackCount ? 0 : hint;
  if (i > last) i = last;
  if (d > m_aTrackDistances[i]) {
    while (i < last && d > m_aTrackDistances[i + 1]) ++i;
  } else {
    while (i > 0 && d < m_aTrackDistances[i]) --i;
  }
  return i;
}

// ---- projections ------------------------------------------------------------------------------

float Tz5CatmullSpline::ProjectOnSegment(const Vector3& worldPos, int segment, float* outDistSq) const {
  const int n = GetCpCount();
  if (n < 2) {
    if (outDistSq != nullptr) *outDistSq = Math::c_fFloatMax;
    return 0.0f;
  }
  const int i = ClampIndex(segment);
  if (i == n - 1) {
    if (outDistSq != nullptr) *outDistSq = (worldPos - GetCP(i)).LengthSquare();
    return GetCPDistanceClamped(i);
  }
  const Vector3 a = GetCP(i);
  const Vector3 ab = GetCP(i + 1) - a;
  const float length2 = ab.LengthSquare();
  float t = 0.0f;
  Vector3 projection = a;
  if (!(length2 < 0.0001f)) {
    t = Clamp01((worldPos - a).Dot(ab) / length2);
    projection = a + ab * t;
  }
  if (outDistSq != nullptr) *outDistSq = (worldPos - projection).LengthSquare();
  const float start = GetCPDistanceClamped(i);
  return start + t * (GetCPDistanceClamped(i + 1) - start);
}

float Tz5CatmullSpline::ProjectFromSegment(const Vector3& worldPos, int& segment) const {
  const int n = GetCpCount();
  if (n < 2) return 0.0f;
  int s = ClampIndex(segment);
  float r = ProjectOnSegment(worldPos, s);
  while (s < n - 1 && r >= GetCPDistanceClamped(s + 1)) {
    ++s;
    r = ProjectOnSegment(worldPos, s);
  }
  while (s > 0 && r <= GetCPDistanceClamped(s)) {
    r = ProjectOnSegment(worldPos, s - 1);
    --s;
  }
  segment = s;
  return r;
}

void Tz5CatmullSpline::ProjectRange(Tz5SplineProjection& out, const Vector3& worldPos, int first, int last,
                                    float* outDistSq, bool stopAtFirstMinimum) const {
  out = Tz5SplineProjection();
  const int n = GetCpCount();
  if (n < 2) return;
  first = ClampIndex(first);
  last = ClampIndex(last);
  const Vector3 q = worldPos - GetWorldTransform();
  float best = Math::c_fFloatMax;
  bool accepted = false;
  int bestSegment = -1;
  float bestT = 0.0f;
  // No border is wider than the widest one placed (or the default): chords
  // farther than that are passed over without looking their borders up.
  float widestSq = -1.0f;

  for (int i = first; i < last; ++i) {
    const Vector3& a = GetLocalCP(i);
    const Vector3 d = GetLocalCP(i + 1) - a;
    const float length2 = d.LengthSquare();
    float t = 0.0f;
    Vector3 candidate = a;
    if (length2 > 0.0001f) {
      t = Clamp01((q - a).Dot(d) / length2);
      candidate = a + d * t;
    }
    const float e = (candidate - q).LengthSquare();
    if (stopAtFirstMinimum && accepted && !(e < best)) break;
    if (!(e < best)) continue;
    if (widestSq < 0.0f) {
      const float widest = GetWidestOuterBorder();
      widestSq = widest * widest;
    }
    if (!(e < widestSq)) continue;

    const float start = GetCPDistanceClamped(i);
    const float s = start + t * (GetCPDistanceClamped(i + 1) - start);
    const Tz5BorderOffset border = GetOuterBordersAt(s);
    // The side in the ground plane, from the chord towards the position.
    const bool left = (candidate.x - a.x) * (q.y - a.y) > (candidate.y - a.y) * (q.x - a.x);
    const float width = left ? border.m_fLeft : border.m_fRight;
    if (width * width > e) {
      best = e;
      accepted = true;
      bestSegment = i;
      bestT = t;
    }
  }

  if (!accepted) return;
  const float start = GetCPDistanceClamped(bestSegment);
  out.m_iSegment = bestSegment;
  out.m_fT = bestT;
  out.m_fDistance = start + bestT * (GetCPDistanceClamped(bestSegment + 1) - start);
  out.m_bValid = true;
  if (outDistSq != nullptr) *outDistSq = best;
}

void Tz5CatmullSpline::Project(Tz5SplineProjection& out, const Vector3& worldPos, float* outDistSq) const {
  ProjectRange(out, worldPos, 0, GetCpCount() - 1, outDistSq, false);
}

// ---- borders -------------------------------------------------------------------------------------

void Tz5CatmullSpline::FindOuterBorders(float d, const Tz5TrackOuterBorders** previous,
                                        const Tz5TrackOuterBorders** next, float* factor, bool smooth, int hint,
                                        int* previousIndex, int* nextIndex) const {
  if (previous != nullptr) *previous = nullptr;
  if (next != nullptr) *next = nullptr;
  if (factor != nullptr) *factor = 0.0f;
  const int n = GetCpCount();
  if (n == 0) return;
  const float length = GetDistance();
  d = d > 0.0f ? (d < length ? d : length) : 0.0f;

  const Tz5TrackOuterBorders* before = nullptr;
  const Tz5TrackOuterBorders* after = nullptr;
  int beforeIndex = -1;
  int afterIndex = -1;
  if (hint >= 0) {
    const int h = hint < n ? hint : n - 1;
    if (previousIndex != nullptr && nextIndex != nullptr && *previousIndex >= 0 && *nextIndex >= 0 &&
        *previousIndex <= h && h < *nextIndex && *nextIndex < n) {
      beforeIndex = *previousIndex;
      afterIndex = *nextIndex;
      before = OuterBordersOf(GetCPActor(beforeIndex));
      after = OuterBordersOf(GetCPActor(afterIndex));
    } else {
      for (int i = h; i >= 0 && before == nullptr; --i) {
        before = OuterBordersOf(GetCPActor(i));
        if (before != nullptr) beforeIndex = i;
      }
      for (int i = h + 1; i < n && after == nullptr; ++i) {
        after = OuterBordersOf(GetCPActor(i));
        if (after != nullptr) afterIndex = i;
      }
    }
  } else {
    for (int i = 0; i < n; ++i) {
      const Tz5TrackOuterBorders* borders = OuterBordersOf(GetCPActor(i));
      if (borders == nullptr) continue;
      if (d > GetCPDistanceClamped(i)) {
        before = borders;
        beforeIndex = i;
      } else {
        after = borders;
        afterIndex = i;
        break;
      }
    }
    if (after == nullptr) afterIndex = 0;
  }

  if (before == nullptr) {
    if (after == nullptr) return;
    beforeIndex = afterIndex > 0 ? afterIndex - 1 : 0;
    if (beforeIndex == afterIndex) before = after;
  } else if (after == nullptr) {
    afterIndex = beforeIndex + 1 < n - 1 ? beforeIndex + 1 : n - 1;
  }
  if (previousIndex != nullptr) *previousIndex = beforeIndex;
  if (nextIndex != nullptr) *nextIndex = afterIndex;

  const float from = GetCPDistanceClamped(beforeIndex);
  const float span = GetCPDistanceClamped(afterIndex) - from;
  float f = span > 0.0f ? Clamp01((d - from) / span) : 0.0f;
  if (smooth) f = std::sin(f * Math::c_fPi - Math::c_fPi * 0.5f) * 0.5f + 0.5f;
  if (previous != nullptr) *previous = before;
  if (next != nullptr) *next = after;
  if (factor != nullptr) *factor = f;
}

float Tz5CatmullSpline::GetWidestOuterBorder() const {
  float widest = c_fDefaultOuterWidth;
  for (int i = 0; i < GetCpCount(); ++i) {
    const Tz5TrackOuterBorders* borders = OuterBordersOf(GetCPActor(i));
    if (borders == nullptr) continue;
    if (borders->GetLeftBorderWidth() > widest) widest = borders->GetLeftBorderWidth();
    if (borders->GetRightBorderWidth() > widest) widest = borders->GetRightBorderWidth();
  }
  return widest;
}

Tz5BorderOffset Tz5CatmullSpline::GetOuterBordersAt(float d) const {
  const Tz5TrackOuterBorders* previous = nullptr;
  const Tz5TrackOuterBorders* next = nullptr;
  float factor = 0.0f;
  FindOuterBorders(d, &previous, &next, &factor, false);
  const Tz5BorderOffset a = previous != nullptr ? previous->GetBorders() : DefaultOuterBorders();
  const Tz5BorderOffset b = next != nullptr ? next->GetBorders() : DefaultOuterBorders();
  if (factor <= 0.0f) return a;
  if (factor >= 1.0f) return b;
  Tz5BorderOffset out = a;
  Tz5BorderOffset::Lerp(out, a, b, factor);
  return out;
}

// ---- samples ----------------------------------------------------------------------------------------

void Tz5CatmullSpline::StampAIData(Sample& sample, int& cursor, float radius) const {
  const int n = GetCpCount();
  if (n == 0) return;
  if (cursor < 0) cursor = 0;
  const int from = sample.m_iIndex < n ? sample.m_iIndex : n - 1;
  const Tz5TrackAINodeMarker* marker = nullptr;
  int i = from;
  for (; i >= cursor; --i) {
    marker = MarkerOf(GetCPActor(i));
    if (marker != nullptr) break;
  }
  if (marker == nullptr) return;
  cursor = i + 1;
  const Tz5TrackAINodeData& data = marker->GetData();
  sample.m_fSpare1 = data.m_fRatioCurveSensitivity;
  sample.m_fSpare3 = data.m_fMaxDistanceJumps;
  sample.m_fBankAngle = data.m_fAngle;
  if (std::fabs(sample.m_fDistance - GetCPDistanceClamped(i)) <= radius) {
    sample.m_fSpare2 = data.m_fMaxSpeed / c_fKmhPerMs;
  } else if (i + 1 < n && std::fabs(sample.m_fDistance - GetCPDistanceClamped(i + 1)) <= radius) {
    if (const Tz5TrackAINodeMarker* following = MarkerOf(GetCPActor(i + 1))) {
      sample.m_fSpare2 = following->GetData().m_fMaxSpeed / c_fKmhPerMs;
    }
  }
}

void Tz5CatmullSpline::RebuildSamples(bool densify, float step) {
  if (densify && !(step > 0.0f && std::isfinite(step))) return;
  m_aCurvatureInfos.clear();
  if (GetCpCount() < 2) return;
  const Vector3 world = GetWorldTransform();
  Iterator it(this, 0);
  int lastSegment = 0;
  int cursor = 0;
  while (!it.IsEnded()) {
    if (it.GetCurrentIndex() != lastSegment) {
      lastSegment = it.GetCurrentIndex();
      it.ComputeCurvatureInfos(it.GetCurrentSubStep());
      Sample sample = it.GetCurvatureInfos();
      StampAIData(sample, cursor, c_fStampRadius);
      sample.m_vPosition += world;
      m_aCurvatureInfos.push_back(sample);
    }
    it.Move(-1.0f, false);
  }
  if (densify) Densify(step, true);
}

void Tz5CatmullSpline::Densify(float step, bool stamp) {
  if (!(step > 0.0f && std::isfinite(step))) return;
  if (m_aCurvatureInfos.empty() || GetCpCount() < 2) return;
  Array<Sample> previous(std::move(m_aCurvatureInfos));
  m_aCurvatureInfos.clear();
  m_aCurvatureInfos.reserve(previous.size());
  const Vector3 world = GetWorldTransform();

  // The kept samples and the new ones are two ascending streams, each
  // stamped with its own search cursor.
  int keptCursor = 0;
  int newCursor = 0;
  int k = 0;
  auto keepUpTo = [&](float distance) {
    while (k < previous.size() && previous[k].m_fDistance <= distance) {
      Sample sample = previous[k++];
      if (stamp) StampAIData(sample, keptCursor, c_fStampRadius);
      m_aCurvatureInfos.push_back(sample);
    }
  };

  Iterator it(this, 0);
  int lastSegment = 0;
  while (!it.IsEnded()) {
    const float before = it.GetCurrentDistance();
    it.MoveForward(step, false, true);
    if (it.GetCurrentIndex() != lastSegment) {
      lastSegment = it.GetCurrentIndex();
      Sample sample = it.GetCurvatureInfos();
      keepUpTo(sample.m_fDistance);
      StampAIData(sample, newCursor, c_fStampRadius);
      sample.m_vPosition += world;
      m_aCurvatureInfos.push_back(sample);
    }
    // A step too small to move the iterator would never end the walk.
    if (!(it.GetCurrentDistance() > before)) break;
  }
  keepUpTo(Math::c_fFloatMax);
}

float Tz5CatmullSpline::GetCorneringSpeedKmh(const Sample& sample, float friction, float gravity) {
  const float tanAngle = std::tan(sample.m_fBankAngle);
  const float denominator = 1.0f - friction * tanAngle;
  const float square =
      gravity * sample.m_fRadius * GetRatioCurveSensitivity(sample) * (tanAngle + friction) / denominator;
  float speed = square >= 0.0f ? std::sqrt(square) * c_fKmhPerMs : 0.0f;
  if (std::isnan(speed)) speed = 0.0f;
  const float stamped = GetMaxSpeed(sample) * c_fKmhPerMs;
  if (GetMaxSpeed(sample) > 0.0f && stamped <= speed) speed = stamped;
  return speed;
}

}  // namespace Arvenne::Racing
