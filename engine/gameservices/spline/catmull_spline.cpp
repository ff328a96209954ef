// Building and querying the engine's Catmull-Rom spline. Rebuild is the only
// operation that allocates (tables, curvature records, the SIMD copy of the
// points); the queries walk iterators on the stack.
#include "engine/gameservices/spline/catmull_spline.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>

#include "engine/core/assertion.h"
#include "engine/core/log.h"
#include "engine/gameservices/actor.h"
#include "engine/gameservices/spline/spline_control_point.h"
#include "engine/gameservices/spline/spline_data.h"
#include "engine/gameservices/spline/spline_math.h"
#include "engine/memory/memory.h"

namespace Arvenne::GameServices {

using Math::Matrix34;
using Math::Vector3;
using Math::Vector4;
using SplineMath::Normalized;

namespace {

constexpr Vector3 c_vUp{0.0f, 0.0f, 1.0f};
constexpr float c_fSixth = 0.16666667f;
constexpr float c_fThird = 0.33333334f;
// The SIMD copy of the points is accounted to the spline library's tag.
constexpr uint32_t c_uiLocalCPSimdTag = Memory::OT_DevaZir;
constexpr const char* c_szGetLocalMatrixAtDistance = "CatmullSpline::GetLocalMatrixAtDistance";

// A distance outside [0, length] of a closed spline brought back into it, as
// repeatedly adding or subtracting the length would (a positive multiple of
// the length lands on the end), in one step whatever its size.
float WrapClosedDistance(float d, float length) {
  float r = std::fmod(d, length);
  if (r < 0.0f) r += length;
  if (r == 0.0f && d > 0.0f) r = length;
  return r;
}

// A frame cannot be built from a direction along the up vector, nor, levelled,
// from one without horizontal part.
bool IsFrameDegenerate(const Vector3& dir, const Vector3& up, bool threeD) {
  const Vector3 d = threeD ? dir : Vector3(dir.x, dir.y, 0.0f);
  return !(d.Cross(up).Length() > 0.0f);
}

const CatmullSpline::CPData& EmptyCPData() {
  static const CatmullSpline::CPData s_oEmpty;
  return s_oEmpty;
}

// The corner value of a control-point actor: its control-point component's,
// 0 (smooth) for an actor without one.
float ControlPointCorner(const Actor& actor) {
  // Road control points derive from spline control points.
  const SplineControlPoint* point = actor.GetComponent<SplineControlPoint>();
  return point != nullptr ? point->GetCorner() : 0.0f;
}

}  // namespace

// ---- control points -------------------------------------------------------------------

CatmullSpline::CPData::CPData() = default;
CatmullSpline::CPData::CPData(const CPData& other) = default;
CatmullSpline::CPData& CatmullSpline::CPData::operator=(const CPData& other) = default;
CatmullSpline::CPData::~CPData() = default;

// ---- life cycle -------------------------------------------------------------------

CatmullSpline::CatmullSpline()
    : m_mStartAnchor(Math::M_MATRIX34_IDENTITY), m_mEndAnchor(Math::M_MATRIX34_IDENTITY) {}

CatmullSpline::CatmullSpline(const CatmullSpline& other)
    : m_bUseSplineFixes(other.m_bUseSplineFixes),
      m_bClosed(other.m_bClosed),
      m_fDistance(other.m_fDistance),
      m_aCPDistances(other.m_aCPDistances),
      m_aCurvatureInfos(other.m_aCurvatureInfos),
      m_aCPDatas(other.m_aCPDatas),
      m_pSplineDatas(other.m_pSplineDatas),
      m_vWorldTransform(other.m_vWorldTransform),
      m_mStartAnchor(other.m_mStartAnchor),
      m_mEndAnchor(other.m_mEndAnchor),
      m_bHasEndAnchor(other.m_bHasEndAnchor),
      m_bHasStartAnchor(other.m_bHasStartAnchor),
      m_bMalformed(other.m_bMalformed),
      m_pRoadNormals(other.m_pRoadNormals),
      m_pRoadNormalDistances(other.m_pRoadNormalDistances),
      m_pPreviousSplineAtStart(other.m_pPreviousSplineAtStart),
      m_pPreviousSplineAtEnd(other.m_pPreviousSplineAtEnd),
      m_pNextSpline(other.m_pNextSpline) {
  CopySimdFrom(other);
}

CatmullSpline::CatmullSpline(CatmullSpline&& other) noexcept
    : m_bUseSplineFixes(other.m_bUseSplineFixes),
      m_bClosed(other.m_bClosed),
      m_fDistance(other.m_fDistance),
      m_aCPDistances(std::move(other.m_aCPDistances)),
      m_aCurvatureInfos(std::move(other.m_aCurvatureInfos)),
      m_aCPDatas(std::move(other.m_aCPDatas)),
      m_pSplineDatas(other.m_pSplineDatas),
      m_vWorldTransform(other.m_vWorldTransform),
      m_mStartAnchor(other.m_mStartAnchor),
      m_mEndAnchor(other.m_mEndAnchor),
      m_pLocalCPSimd(std::exchange(other.m_pLocalCPSimd, nullptr)),
      m_iLocalCPSimdCount(std::exchange(other.m_iLocalCPSimdCount, 0)),
      m_bSimdDirty(other.m_bSimdDirty),
      m_bHasEndAnchor(other.m_bHasEndAnchor),
      m_bHasStartAnchor(other.m_bHasStartAnchor),
      m_bMalformed(other.m_bMalformed),
      m_pRoadNormals(other.m_pRoadNormals),
      m_pRoadNormalDistances(other.m_pRoadNormalDistances),
      m_pPreviousSplineAtStart(other.m_pPreviousSplineAtStart),
      m_pPreviousSplineAtEnd(other.m_pPreviousSplineAtEnd),
      m_pNextSpline(other.m_pNextSpline) {
  // The source keeps its points' count but lost their copy.
  other.m_bSimdDirty = true;
}

CatmullSpline& CatmullSpline::operator=(const CatmullSpline& other) {
  if (this == &other) return *this;
  m_bUseSplineFixes = other.m_bUseSplineFixes;
  m_bClosed = other.m_bClosed;
  m_fDistance = other.m_fDistance;
  m_aCPDistances = other.m_aCPDistances;
  m_aCurvatureInfos = other.m_aCurvatureInfos;
  m_aCPDatas = other.m_aCPDatas;
  m_pSplineDatas = other.m_pSplineDatas;
  m_vWorldTransform = other.m_vWorldTransform;
  m_mStartAnchor = other.m_mStartAnchor;
  m_mEndAnchor = other.m_mEndAnchor;
  m_bHasEndAnchor = other.m_bHasEndAnchor;
  m_bHasStartAnchor = other.m_bHasStartAnchor;
  m_bMalformed = other.m_bMalformed;
  m_pRoadNormals = other.m_pRoadNormals;
  m_pRoadNormalDistances = other.m_pRoadNormalDistances;
  m_pPreviousSplineAtStart = other.m_pPreviousSplineAtStart;
  m_pPreviousSplineAtEnd = other.m_pPreviousSplineAtEnd;
  m_pNextSpline = other.m_pNextSpline;
  CopySimdFrom(other);
  return *this;
}

CatmullSpline& CatmullSpline::operator=(CatmullSpline&& other) noexcept {
  if (this == &other) return *this;
  m_bUseSplineFixes = other.m_bUseSplineFixes;
  m_bClosed = other.m_bClosed;
  m_fDistance = other.m_fDistance;
  m_aCPDistances = std::move(other.m_aCPDistances);
  m_aCurvatureInfos = std::move(other.m_aCurvatureInfos);
  m_aCPDatas = std::move(other.m_aCPDatas);
  m_pSplineDatas = other.m_pSplineDatas;
  m_vWorldTransform = other.m_vWorldTransform;
  m_mStartAnchor = other.m_mStartAnchor;
  m_mEndAnchor = other.m_mEndAnchor;
  FreeSimd();
  m_pLocalCPSimd = std::exchange(other.m_pLocalCPSimd, nullptr);
  m_iLocalCPSimdCount = std::exchange(other.m_iLocalCPSimdCount, 0);
  m_bSimdDirty = other.m_bSimdDirty;
  other.m_bSimdDirty = true;
  m_bHasEndAnchor = other.m_bHasEndAnchor;
  m_bHasStartAnchor = other.m_bHasStartAnchor;
  m_bMalformed = other.m_bMalformed;
  m_pRoadNormals = other.m_pRoadNormals;
  m_pRoadNormalDistances = other.m_pRoadNormalDistances;
  m_pPreviousSplineAtStart = other.m_pPreviousSplineAtStart;
  m_pPreviousSplineAtEnd = other.m_pPreviousSplineAtEnd;
  m_pNextSpline = other.m_pNextSpline;
  return *this;
}

CatmullSpline::~CatmullSpline() { FreeSimd(); }

void CatmullSpline::FreeSimd() const {
  QV_FREE(m_pLocalCPSimd);
  m_pLocalCPSimd = nullptr;
  m_iLocalCPSimdCount = 0;
}

void CatmullSpline::CopySimdFrom(const CatmullSpline& other) {
  FreeSimd();
  m_bSimdDirty = true;
  if (other.m_bSimdDirty || other.m_pLocalCPSimd == nullptr) return;
  const int count = other.m_iLocalCPSimdCount;
  void* block = QV_ALLOC(static_cast<uint64_t>(count) * sizeof(Vector4), 16, c_uiLocalCPSimdTag);
  if (block == nullptr) return;
  m_pLocalCPSimd = static_cast<Vector4*>(block);
  Memory::Copy(m_pLocalCPSimd, other.m_pLocalCPSimd, static_cast<uint64_t>(count) * sizeof(Vector4));
  m_iLocalCPSimdCount = count;
  m_bSimdDirty = false;
}

void CatmullSpline::RebuildSimd() const {
  if (!m_bSimdDirty) return;
  const int n = m_aCPDatas.size();
  // A copy of the same size is refilled in place, so iterators left on the
  // spline across a rebuild never point into freed memory.
  if (n != m_iLocalCPSimdCount) {
    FreeSimd();
    if (n > 0) {
      void* block = QV_ALLOC(static_cast<uint64_t>(n) * sizeof(Vector4), 16, c_uiLocalCPSimdTag);
      if (block == nullptr) throw std::bad_alloc();
      m_pLocalCPSimd = static_cast<Vector4*>(block);
      m_iLocalCPSimdCount = n;
    }
  }
  for (int i = 0; i < n; ++i) m_pLocalCPSimd[i] = SplineMath::ToVector4(m_aCPDatas[i].m_vLocalPos);
  m_bSimdDirty = false;
}

const Vector4* CatmullSpline::GetLocalCPSimd(int i) const {
  if (m_aCPDatas.empty()) return nullptr;
  RebuildSimd();
  return m_pLocalCPSimd + GetRealIndex(i);
}

// ---- building ------------------------------------------------------------------------

void CatmullSpline::AddCp(const Vector3& worldPos, float corner) {
  CPData& cp = m_aCPDatas.emplace_back();
  cp.m_vLocalPos = worldPos - m_vWorldTransform;
  cp.m_fCorner = corner;
  m_bSimdDirty = true;
}

void CatmullSpline::AddCp(Actor* actor) {
  if (actor == nullptr) {
    QV_LOG_ERROR(Core::LOG_GAME, "CatmullSpline::AddCp", "no actor for a control point: none added");
    return;
  }
  CPData& cp = m_aCPDatas.emplace_back();
  cp.m_vLocalPos = actor->GetWorldMatrix().GetTranslation() - m_vWorldTransform;
  cp.m_vRotRad = actor->GetWorldRotRad();
  cp.m_pActor = actor;
  cp.m_fCorner = ControlPointCorner(*actor);
  m_bSimdDirty = true;
}

void CatmullSpline::ReserveControlPoint(int n) { m_aCPDatas.reserve(n); }

void CatmullSpline::RemoveCpAt(int i) {
  if (i < 0 || i >= m_aCPDatas.size()) {
    QV_ASSERT_MSG(i >= 0 && i < m_aCPDatas.size(), "no control point %d of %d to remove", i, m_aCPDatas.size());
    return;
  }
  m_aCPDatas.RemoveAt(i);
  m_bSimdDirty = true;
}

void CatmullSpline::RemoveLastCp() {
  if (!m_aCPDatas.empty()) m_aCPDatas.pop_back();
}

void CatmullSpline::Clear() {
  m_fDistance = 0.0f;
  m_aCPDistances.clear();
  m_aCPDatas.clear();
  m_bSimdDirty = true;
  m_bHasStartAnchor = false;
  m_bHasEndAnchor = false;
}

void CatmullSpline::AddStartAnchor(const Matrix34& m) {
  m_mStartAnchor = m;
  m_mStartAnchor.Translate(-m_vWorldTransform);
  m_bHasStartAnchor = true;
}

void CatmullSpline::AddEndAnchor(const Matrix34& m) {
  m_mEndAnchor = m;
  m_mEndAnchor.Translate(-m_vWorldTransform);
  m_bHasEndAnchor = true;
}

void CatmullSpline::SetRoadNormalsInfos(const Array<Vector3>& normals, const Array<float>& distances) {
  m_pRoadNormals = &normals;
  m_pRoadNormalDistances = &distances;
}

void CatmullSpline::ClearRoadNormalsInfos() {
  m_pRoadNormals = nullptr;
  m_pRoadNormalDistances = nullptr;
}

void CatmullSpline::Rebuild(int /*startIndex*/, const Actor* /*owner*/, bool /*flag*/, const float* step) {
  const int n = m_aCPDatas.size();
  if (n == 0) {
    ClearKeyDistances();
    return;
  }
  m_bMalformed = false;
  m_fDistance = 0.0f;
  m_aCPDistances.resize(n);
  m_bSimdDirty = true;
  RebuildSimd();

  for (int i = 0; i < n; ++i) {
    const Vector3& p = m_aCPDatas[i].m_vLocalPos;
    const bool joinsNext = i + 1 < n || (m_bClosed && n >= 2);
    if (!p.IsValid() || (joinsNext && p == m_aCPDatas[(i + 1) % n].m_vLocalPos)) m_bMalformed = true;
  }

  if (n >= 2) {
    if (m_bHasStartAnchor) {
      const Vector3& p0 = m_aCPDatas[0].m_vLocalPos;
      const Vector3& p1 = m_aCPDatas[1].m_vLocalPos;
      const float f = (p1 - p0).Length();
      const Vector3 ys = m_mStartAnchor.GetJ();
      CPData& cp = m_aCPDatas[0];
      cp.m_vOutControl = (p1 - (p1 - ys * (2.0f * f))) * c_fSixth;
      cp.m_vInControl = -cp.m_vOutControl;
    }
    if (m_bHasEndAnchor) {
      const Vector3& pa = m_aCPDatas[n - 2].m_vLocalPos;
      const Vector3& pb = m_aCPDatas[n - 1].m_vLocalPos;
      const float e = (pb - pa).Length();
      const Vector3 ye = m_mEndAnchor.GetJ();
      CPData& cp = m_aCPDatas[n - 1];
      cp.m_vOutControl = (pa - ye * (2.0f * e) - pa) * c_fSixth;
      cp.m_vInControl = -cp.m_vOutControl;
    }
    // Neighbours come through the virtual read, so a derived spline's own
    // points before the first and after the last shape the end handles.
    for (int i = 0; i < n; ++i) {
      CPData& cp = m_aCPDatas[i];
      const Vector3 p = cp.m_vLocalPos;
      const Vector3 prev = GetLocalCPSimd(i - 1)->XYZ();
      const Vector3 next = GetLocalCPSimd(i + 1)->XYZ();
      if (cp.m_vOutControl.IsZero()) {
        cp.m_vOutControl = (next - prev) * c_fSixth;
        cp.m_vInControl = -cp.m_vOutControl;
      }
      if (cp.m_fCorner > 0.0f && (m_bClosed || (i > 0 && i < n - 1))) {
        cp.m_vOutControl += ((next - p) * c_fThird - cp.m_vOutControl) * cp.m_fCorner;
        cp.m_vInControl += ((prev - p) * c_fThird - cp.m_vInControl) * cp.m_fCorner;
      }
      cp.m_vOutControl += p;
      cp.m_vInControl += p;
    }
  }

  m_aCPDistances[0] = 0.0f;
  FixedStepIterator it(this, step != nullptr ? *step : -1.0f, 0);
  m_aCurvatureInfos.clear();
  ClearKeyDistances();

  // One sample per fixed step: the first sample inside each segment gives
  // that control point's distance and curvature record.
  int previousSegment = 0;
  float distance = 0.0f;
  for (;;) {
    distance = it.m_fDistance;
    const int segment = it.m_iIndex;
    FillKeyDistances(distance, segment, it.m_fSubStep);
    if (it.m_bEnded) break;
    if (segment != previousSegment) {
      m_aCPDistances[segment] = distance;
      if (it.m_oCurvatureInfos.m_bRelevant) m_aCurvatureInfos.push_back(it.m_oCurvatureInfos);
    }
    it.MoveStep(it.m_fSubStepSize);
    const bool reachedEnd = it.m_bEnded;
    it.MoveCurrentPosition(it.EvaluatePosition(it.m_fSubStep));
    it.m_vUp = c_vUp;
    // A sample that does not move before the end stops the sampling there:
    // the tables describe only the part before it.
    if (it.m_bEnded && !reachedEnd) m_bMalformed = true;
    // Only the record of a segment's first sample is kept; the others would
    // be overwritten unread.
    if (it.m_iIndex != segment) it.ComputeCurvatureInfos(it.m_fSubStep);
    previousSegment = segment;
  }
  m_fDistance = distance;
  if (!m_bClosed) m_aCPDistances[n - 1] = m_fDistance;
  if (!std::isfinite(m_fDistance)) m_bMalformed = true;
}

// ---- data keys ---------------------------------------------------------------------------

void CatmullSpline::ClearKeyDistances() {
  if (m_pSplineDatas == nullptr) return;
  for (Core::MemberRegistryArray::Element& element : *m_pSplineDatas) {
    auto* data = dynamic_cast<SplineData*>(element.Get());
    if (data != nullptr) data->GetDistances().clear();
  }
}

void CatmullSpline::FillKeyDistances(float distance, int segment, float t) {
  if (m_pSplineDatas == nullptr) return;
  // At most one key per record and sample: keys are ordered along the curve.
  for (Core::MemberRegistryArray::Element& element : *m_pSplineDatas) {
    auto* data = dynamic_cast<SplineData*>(element.Get());
    if (data == nullptr) continue;
    Array<float>& distances = data->GetDistances();
    const SplineKey* key = data->GetKey(distances.size());
    if (key == nullptr) continue;
    if (key->m_iStartIndex < segment || (key->m_iStartIndex == segment && t >= key->m_fInterCPRatio))
      distances.push_back(distance);
  }
}

SplineData* CatmullSpline::GetSplineData(Core::MemberRegistryArray& registry, const TYPE_INFO* type) {
  if (type == nullptr) return nullptr;
  for (Core::MemberRegistryArray::Element& element : registry) {
    auto* data = dynamic_cast<SplineData*>(element.Get());
    if (data == nullptr) continue;
    const TYPE_INFO* dataType = data->GetDataType();
    if (dataType != nullptr && dataType->IsKindOf(type)) return data;
  }
  return nullptr;
}

SplineData* CatmullSpline::GetSplineData(const TYPE_INFO* type) const {
  return m_pSplineDatas != nullptr ? GetSplineData(*m_pSplineDatas, type) : nullptr;
}

namespace {

// The record at i of a record's "Datas" (the caller checked the range).
const BaseCPData& DataAt(const SplineData& data, int i) {
  return *static_cast<const BaseCPData*>(data.GetDatas().at(static_cast<unsigned>(i)).Get());
}

// Whether the record can answer: it has key distances and a record of data
// for each of them. One with fewer records than distances is refused with an
// error, never read past its end.
bool IsUsable(const SplineData& data) {
  const int c = data.GetDistances().size();
  if (c == 0) return false;
  const int v = data.GetDatas().size();
  bool complete = v >= c;
  for (int i = 0; complete && i < v; ++i)
    complete = dynamic_cast<const BaseCPData*>(data.GetDatas().at(static_cast<unsigned>(i)).Get()) != nullptr;
  if (!complete)
    QV_LOG_ERROR(Core::LOG_COMMON, "Arvenne::GameServices::CatmullSpline::GetInterpolatedCPData",
                 "SplineData %s has %d data records for %d keys: skipped", data.GetDatasTypeName().c_str(), v,
                 c);
  return complete;
}

// The first usable record of the spline whose data type out's type is kind of.
const SplineData* FindUsableData(const CatmullSpline& spline, const TYPE_INFO* outType) {
  Core::MemberRegistryArray* registry = spline.GetSplineDatas();
  if (registry == nullptr) return nullptr;
  for (const Core::MemberRegistryArray::Element& element : *registry) {
    const auto* data = dynamic_cast<const SplineData*>(element.Get());
    if (data == nullptr) continue;
    const TYPE_INFO* dataType = data->GetDataType();
    if (dataType == nullptr || !outType->IsKindOf(dataType)) continue;
    if (data->GetDistances().empty()) return nullptr;
    if (IsUsable(*data)) return data;
  }
  return nullptr;
}

}  // namespace

bool CatmullSpline::GetInterpolatedCPData(float x, BaseCPData& out, bool fourPoint, bool smooth) const {
  if (m_pSplineDatas == nullptr) return false;
  const TYPE_INFO* outType = out.GetTypeInfo();
  const SplineData* record = FindUsableData(*this, outType);
  if (record == nullptr) return false;
  const Array<float>& d = record->GetDistances();
  const int c = d.size();
  const int last = c - 1;
  const int v = record->GetDatas().size();
  const SplineData& r = *record;

  if (x <= d[0]) {
    const SplineData* prev =
        (m_pPreviousSplineAtStart != nullptr && x != d[0]) ? FindUsableData(*m_pPreviousSplineAtStart, outType)
                                                           : nullptr;
    if (prev != nullptr) {
      const Array<float>& dp = prev->GetDistances();
      const int m = dp.size();
      const float gap = m_pPreviousSplineAtStart->GetDistance() - dp[m - 1];
      const float f = (gap + x) / (gap + d[0]);
      if (fourPoint)
        out.Interpolate(out, DataAt(*prev, std::max(m - 2, 0)), DataAt(*prev, m - 1), DataAt(r, 0),
                        DataAt(r, std::min(1, c - 1)), f);
      else
        out.Interpolate(out, DataAt(*prev, m - 1), DataAt(r, 0), f);
    } else {
      out.Interpolate(out, DataAt(r, 0), DataAt(r, 0), 0.0f);
    }
    return true;
  }

  if (x < d[last]) {
    int j = c - 2;
    for (int i = 0; i <= c - 2; ++i)
      if (x < d[i + 1]) {
        j = i;
        break;
      }
    float f = (x - d[j]) / (d[j + 1] - d[j]);
    if (fourPoint) {
      out.Interpolate(out, DataAt(r, std::max(j - 1, 0)), DataAt(r, j), DataAt(r, j + 1),
                      DataAt(r, std::min(j + 2, v - 1)), f);
    } else {
      if (smooth) f = 0.5f + 0.5f * std::sin(3.1415927f * f - 1.5707964f);
      out.Interpolate(out, DataAt(r, j), DataAt(r, j + 1), f);
    }
    return true;
  }

  const float length = m_fDistance;
  if (m_pPreviousSplineAtEnd != nullptr && x != d[last]) {
    const SplineData* prev = FindUsableData(*m_pPreviousSplineAtEnd, outType);
    if (prev != nullptr) {
      const Array<float>& dp = prev->GetDistances();
      const int m = dp.size();
      const float gap = m_pPreviousSplineAtEnd->GetDistance() - dp[m - 1];
      const float g = (length - x + gap) / (length - d[last] + gap);
      if (fourPoint)
        out.Interpolate(out, DataAt(*prev, std::max(m - 2, 0)), DataAt(*prev, m - 1), DataAt(r, v - 1),
                        DataAt(r, std::max(c - 2, 0)), g);
      else
        out.Interpolate(out, DataAt(*prev, m - 1), DataAt(r, v - 1), g);
      return true;
    }
  } else if (m_pNextSpline != nullptr && x != d[last]) {
    const SplineData* next = FindUsableData(*m_pNextSpline, outType);
    if (next != nullptr) {
      const Array<float>& dn = next->GetDistances();
      const int m = dn.size();
      const float t = (x - d[last]) / (length - d[last] + dn[0]);
      if (fourPoint)
        out.Interpolate(out, DataAt(r, std::max(c - 2, 0)), DataAt(r, v - 1), DataAt(*next, 0),
                        DataAt(*next, std::min(1, m - 1)), t);
      else
        out.Interpolate(out, DataAt(r, v - 1), DataAt(*next, 0), t);
      return true;
    }
  }
  out.Interpolate(out, DataAt(r, v - 1), DataAt(r, v - 1), 0.0f);
  return true;
}

// ---- points ----------------------------------------------------------------------------

int CatmullSpline::GetCpCountWithClosed() const {
  const int n = m_aCPDatas.size();
  if (m_bClosed) return n;
  return n > 0 ? n - 1 : 0;
}

int CatmullSpline::GetRealIndex(int i) const {
  const int n = m_aCPDatas.size();
  if (n <= 0) return 0;
  if (m_bClosed) {
    const int r = i % n;
    return r < 0 ? r + n : r;
  }
  return i < 0 ? 0 : (i >= n ? n - 1 : i);
}

const CatmullSpline::CPData& CatmullSpline::GetCPData(int i) const {
  if (m_aCPDatas.empty()) {
    QV_ASSERT_MSG(!m_aCPDatas.empty(), "control point %d of an empty spline", i);
    return EmptyCPData();
  }
  return m_aCPDatas[GetRealIndex(i)];
}

CatmullSpline::CPData& CatmullSpline::GetModifiableCPData(int i) {
  if (m_aCPDatas.empty()) {
    QV_ASSERT_MSG(!m_aCPDatas.empty(), "control point %d of an empty spline", i);
    // Writes to the point of an empty spline land in a scratch record.
    static CPData s_oScratch;
    s_oScratch = CPData();
    return s_oScratch;
  }
  return m_aCPDatas[GetRealIndex(i)];
}

Vector3 CatmullSpline::GetCP(int i) const { return GetCPData(i).m_vLocalPos + m_vWorldTransform; }

const Vector3& CatmullSpline::GetLocalCP(int i) const { return GetCPData(i).m_vLocalPos; }

Vector3 CatmullSpline::GetCPRotRad(int i) const { return GetCPData(i).m_vRotRad; }

const Vector3& CatmullSpline::GetLocalEndCp() const {
  if (m_aCPDatas.empty()) return EmptyCPData().m_vLocalPos;
  return m_bClosed ? m_aCPDatas[0].m_vLocalPos : m_aCPDatas.back().m_vLocalPos;
}

Vector3 CatmullSpline::GetEndCp() const { return GetLocalEndCp() + m_vWorldTransform; }

float CatmullSpline::GetCPDistanceClamped(int i) const {
  const int count = m_aCPDistances.size();
  if (count == 0) return 0.0f;
  return m_aCPDistances[i < 0 ? 0 : (i >= count ? count - 1 : i)];
}

float CatmullSpline::GetCPDistance(int i) const {
  const int count = m_aCPDistances.size();
  QV_ASSERT_MSG(i >= 0 && i < count, "distance of control point %d of %d", i, count);
  return GetCPDistanceClamped(i);
}

Matrix34 CatmullSpline::ComputeCPMatrix(int i, bool out) const {
  const CPData& cp = m_aCPDatas[i];
  // Built handles are absolute positions: the axis runs from the point to
  // its handle, so the frame does not turn when the whole curve moves.
  const Vector3 handle = out ? cp.m_vOutControl : cp.m_vInControl;
  const Vector3 y = Normalized(handle - cp.m_vLocalPos, {0.0f, 1.0f, 0.0f});
  const Vector3 x = y.Cross(c_vUp);
  const Vector3 z = x.Cross(y);
  return Matrix34(x, y, z, cp.m_vLocalPos);
}

Matrix34 CatmullSpline::GetCPMatrix(int i, bool out) const {
  const int n = m_aCPDatas.size();
  if (i < 0 || i >= n) {
    QV_ASSERT_MSG(i >= 0 && i < n, "frame of control point %d of %d", i, n);
    if (n == 0) return Math::M_MATRIX34_IDENTITY;
    i = i < 0 ? 0 : n - 1;
  }
  return ComputeCPMatrix(i, out);
}

const CatmullSpline::CatmullIterator::CurvatureInfos& CatmullSpline::GetCurvatureInfos(int i) const {
  const int count = m_aCurvatureInfos.size();
  if (i < 0 || i >= count) {
    QV_ASSERT_MSG(i >= 0 && i < count, "curvature record %d of %d", i, count);
    static const CatmullIterator::CurvatureInfos s_oDefault;
    if (count == 0) return s_oDefault;
    i = i < 0 ? 0 : count - 1;
  }
  return m_aCurvatureInfos[i];
}

// ---- distance queries --------------------------------------------------------------------

void CatmullSpline::GetLocalPosDirAtDistance(int startIndex, float d, Vector3* pos, Vector3* dir, Vector3* up,
                                             const float* step, CatmullIterator::CurvatureInfos* infos,
                                             FixedStepIterator* cache) const {
  const int n = m_aCPDatas.size();
  if (n < 2) return;
  if (m_bClosed && m_fDistance > 0.0f && (d < 0.0f || d > m_fDistance)) d = WrapClosedDistance(d, m_fDistance);
  const float c = d > 0.0f ? (d < m_fDistance ? d : m_fDistance) : 0.0f;

  int i = startIndex >= 0 && startIndex < m_aCPDistances.size() ? startIndex : 0;
  if (c > GetCPDistanceClamped(i)) {
    while (i < n - 1 && c > GetCPDistanceClamped(i + 1)) ++i;
  } else {
    while (i > 0 && c < GetCPDistanceClamped(i)) --i;
  }

  FixedStepIterator it(this, step != nullptr ? *step : -1.0f, i);
  if (cache != nullptr && cache->m_pSpline == this && it.m_fDistance <= cache->m_fDistance &&
      cache->m_fDistance <= d) {
    it = *cache;
  }
  if (cache != nullptr) *cache = it;
  it.MoveForward(d - it.m_fDistance, infos != nullptr);

  if (pos != nullptr) *pos = it.m_vPos;
  if (dir != nullptr) *dir = it.m_vDir;
  if (up != nullptr) *up = it.m_vUp;
  if (infos != nullptr) *infos = it.m_oCurvatureInfos;
}

void CatmullSpline::GetPosDirAtDistance(int startIndex, float d, Vector3* pos, Vector3* dir, Vector3* up,
                                        const float* step, CatmullIterator::CurvatureInfos* infos) const {
  if (m_aCPDatas.size() < 2) return;
  GetLocalPosDirAtDistance(startIndex, d, pos, dir, up, step, infos, nullptr);
  if (pos != nullptr) *pos += m_vWorldTransform;
  if (infos != nullptr) infos->m_vPosition += m_vWorldTransform;
}

void CatmullSpline::GetPosDirAtDistance(float d, Vector3* pos, Vector3* dir, Vector3* up, const float* step,
                                        CatmullIterator::CurvatureInfos* infos) const {
  GetPosDirAtDistance(0, d, pos, dir, up, step, infos);
}

void CatmullSpline::GetPosDirAtDistance(int startIndex, float d, CatmullIterator::CurvatureInfos* infos,
                                        const float* step) const {
  GetPosDirAtDistance(startIndex, d, nullptr, nullptr, nullptr, step, infos);
}

void CatmullSpline::GetLocalMatrixAtDistance(int startIndex, float d, Matrix34* out, bool threeD, bool orthonormal,
                                             const float* step, CatmullIterator::CurvatureInfos* infos,
                                             FixedStepIterator* cache) const {
  Vector3 pos(0.0f, 0.0f, 0.0f);
  Vector3 dir(0.0f, 1.0f, 0.0f);
  Vector3 up = c_vUp;
  GetLocalPosDirAtDistance(startIndex, d, &pos, &dir, &up, step, infos, cache);
  if (IsFrameDegenerate(dir, up, threeD)) {
    QV_LOG_WARNING(Core::LOG_GAME, c_szGetLocalMatrixAtDistance, "Spline malformed");
    dir = Vector3(1.0f, 0.0f, 0.0f);
    if (IsFrameDegenerate(dir, up, threeD)) up = c_vUp;
  }
  if (out != nullptr) *out = GetMatrix(pos, dir, up, threeD, orthonormal);
}

void CatmullSpline::GetLocalMatrixAtDistance(float d, Matrix34* out, bool threeD, bool orthonormal,
                                             const float* step, CatmullIterator::CurvatureInfos* infos,
                                             FixedStepIterator* cache) const {
  GetLocalMatrixAtDistance(0, d, out, threeD, orthonormal, step, infos, cache);
}

void CatmullSpline::GetMatrixAtDistance(int startIndex, float d, Matrix34* out, bool threeD, bool orthonormal,
                                        const float* step, CatmullIterator::CurvatureInfos* infos) const {
  GetLocalMatrixAtDistance(startIndex, d, out, threeD, orthonormal, step, infos, nullptr);
  if (out != nullptr) out->Translate(m_vWorldTransform);
  if (infos != nullptr && m_aCPDatas.size() >= 2) infos->m_vPosition += m_vWorldTransform;
}

void CatmullSpline::GetMatrixAtDistance(float d, Matrix34* out, bool threeD, bool orthonormal, const float* step,
                                        CatmullIterator::CurvatureInfos* infos) const {
  GetMatrixAtDistance(0, d, out, threeD, orthonormal, step, infos);
}

Matrix34 CatmullSpline::GetMatrix(Vector3& pos, Vector3& dir, Vector3& up, bool threeD, bool orthonormal) {
  Vector3 x, z;
  if (!threeD) {
    dir = Normalized({dir.x, dir.y, 0.0f}, Math::V_VECTOR3_0);
    x = Normalized(dir.Cross(up), Math::V_VECTOR3_0);
    up = Normalized(up, Math::V_VECTOR3_0);
    z = up;
  } else if (orthonormal) {
    dir = Normalized(dir, Math::V_VECTOR3_0);
    x = Normalized(dir.Cross(up), Math::V_VECTOR3_0);
    z = Normalized(x.Cross(dir), Math::V_VECTOR3_0);
  } else {
    x = dir.Cross(up);
    z = x.Cross(dir);
  }
  return Matrix34(x, dir, z, pos);
}

int CatmullSpline::GetLowerBoundCPIndex(float d) const {
  const int count = m_aCPDistances.size();
  if (count == 0) return 0;
  const float c = d > 0.0f ? (d < m_fDistance ? d : m_fDistance) : 0.0f;
  if (c <= m_aCPDistances[0]) return 0;
  for (int i = 0; i < count - 1; ++i) {
    if (c <= m_aCPDistances[i + 1]) return i;
  }
  return count - 1;
}

int CatmullSpline::GetLowerBoundCPIndex(int hint, float d) const {
  const int count = m_aCPDistances.size();
  if (count == 0) return 0;
  const float c = d > 0.0f ? (d < m_fDistance ? d : m_fDistance) : 0.0f;
  int i = hint >= 0 && hint < count ? hint : 0;
  if (c > m_aCPDistances[i]) {
    while (i < count - 1 && c > m_aCPDistances[i + 1]) ++i;
  } else {
    while (i > 0 && c < m_aCPDistances[i]) --i;
  }
  return i;
}

// ---- projections ---------------------------------------------------------------------------

CatmullSpline::SplinePosition CatmullSpline::GetLocalPositionOnSpline(const Vector3& p, const float& budget,
                                                                      unsigned first, unsigned last,
                                                                      float* outDistSq) const {
  SplinePosition answer;
  answer.m_bValid = true;
  const int n = m_aCPDatas.size();
  // Projections read the SIMD copy that a build or an iterator made: a spline
  // never built has no table to place the answer in. A copy left stale by
  // later point changes is refreshed rather than read at its old size.
  if (n == 0 || m_pLocalCPSimd == nullptr) {
    answer.m_bValid = false;
    return answer;
  }
  RebuildSimd();
  const unsigned count = static_cast<unsigned>(n);

  // The chords to scan: [first, last) by index, across the join of a closed
  // spline when first lies beyond last.
  if (first >= count) first = 0;
  unsigned segments = 0;
  if (m_bClosed) {
    if (last > count) last = count;
    segments = first > last ? count - first + last : last - first;
  } else {
    if (last > count - 1) last = count - 1;
    if (last < first) last = count - 1;
    segments = last - first;
  }

  const Vector4 point = SplineMath::ToVector4(p);
  float best = Math::c_fFloatMax;
  float bestRatio = 0.0f;
  int bestSegment = -1;
  float scanned = 0.0f;
  for (unsigned k = 0; k < segments && scanned < budget; ++k) {
    const int i = static_cast<int>((first + k) % count);
    const int j = m_bClosed ? (i + 1) % n : i + 1;
    const Vector4& a = m_pLocalCPSimd[i];
    const Vector4 ab = m_pLocalCPSimd[j] - a;
    const float length2 = ab.LengthSquare();
    float r = 0.0f;
    Vector4 q = a;
    if (length2 > 0.0001f) {
      r = SplineMath::Clamp01((point - a).Dot(ab) / length2);
      q = a + ab * r;
    }
    const float e = (q - point).LengthSquare();
    if (e < best) {
      best = e;
      bestRatio = r;
      bestSegment = i;
    }
    const float table = GetCPDistanceClamped(j) - GetCPDistanceClamped(i);
    scanned += table * table;
  }

  if (bestSegment >= 0) {
    const float start = GetCPDistanceClamped(bestSegment);
    const float end = (m_bClosed && bestSegment == n - 1) ? m_fDistance : GetCPDistanceClamped(bestSegment + 1);
    answer.m_iIndex = bestSegment;
    answer.m_fRatio = bestRatio;
    answer.m_fDistance = start + (end - start) * bestRatio;
  }
  if (outDistSq != nullptr) *outDistSq = best;
  return answer;
}

CatmullSpline::SplinePosition CatmullSpline::GetPositionOnSpline(const Vector3& p, const float& budget,
                                                                 unsigned first, unsigned last,
                                                                 float* outDistSq) const {
  return GetLocalPositionOnSpline(p - m_vWorldTransform, budget, first, last, outDistSq);
}

float CatmullSpline::GetProjectedDistanceOnSegment(const Vector4& p, const Vector4& a, const Vector4& b) {
  const Vector4 ab = b - a;
  const float length2 = ab.LengthSquare();
  if (length2 <= 0.0001f) return 0.0f;
  return (p - a).Dot(ab) / length2;
}

}  // namespace Arvenne::GameServices
