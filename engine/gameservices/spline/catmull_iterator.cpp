// The three spline iterators. A walk keeps the current segment's cubic in
// four coefficient vectors and steps its parameter by increments derived from
// the chord, so moving along the curve costs a polynomial evaluation per
// sub-step and never allocates.
#include <cmath>

#include "engine/core/assertion.h"
#include "engine/game/game_engine.h"
#include "engine/gameservices/spline/catmull_spline.h"
#include "engine/gameservices/spline/spline_math.h"
#include "engine/math/transform.h"

namespace Arvenne::GameServices {

using Math::Vector3;
using Math::Vector4;
using SplineMath::Clamp01;
using SplineMath::Normalized;
using SplineMath::ToVector4;

namespace {

constexpr Vector3 c_vUp{0.0f, 0.0f, 1.0f};

// The engine's unit scale, 1 without an engine or with a value no step can be
// divided by.
float UnitScale() {
  const Game::GameEngine* engine = Game::GameEngine::GetInstance();
  const float scale = engine != nullptr ? engine->GetUnitScale() : 1.0f;
  return SplineMath::IsUsableStep(scale) ? scale : 1.0f;
}

}  // namespace

float CatmullSpline::GetDefaultFixedStep() { return 0.1f / UnitScale(); }
float CatmullSpline::GetDefaultSubStepDistance() { return 0.2f / UnitScale(); }

// ---- CatmullIterator ---------------------------------------------------------------

CatmullSpline::CatmullIterator::CatmullIterator()
    : m_fSubStepDistance(GetDefaultSubStepDistance()),
      m_mStartMatrix(Math::M_MATRIX34_IDENTITY),
      m_mEndMatrix(Math::M_MATRIX34_IDENTITY) {}

CatmullSpline::CatmullIterator::CatmullIterator(const CatmullSpline* spline, int index) : CatmullIterator() {
  m_pSpline = spline;
  if (spline == nullptr) return;
  spline->RebuildSimd();
  CatmullIterator::Reset(index);
}

void CatmullSpline::CatmullIterator::Reset(int index) {
  m_fSubStep = 0.0f;
  m_fDistance = 0.0f;
  m_fPreviousDistance = -1.0f;
  m_iIndex = index;
  m_bEnded = false;
  m_bAtStart = index == 0;
  m_fSubStepSize = m_fSubStepDistance;
  for (const Vector4*& point : m_aPoints) point = nullptr;
  m_mStartMatrix = Math::M_MATRIX34_IDENTITY;
  m_mEndMatrix = Math::M_MATRIX34_IDENTITY;

  if (m_pSpline == nullptr) {
    m_bEnded = true;
    return;
  }
  const CatmullSpline& spline = *m_pSpline;
  const int n = spline.GetCpCount();
  if (n <= 1) {
    m_bEnded = true;
    return;
  }
  if (index < 0 || index >= n) {
    QV_ASSERT_MSG(index >= 0 && index < n, "spline iterator reset at point %d of %d", index, n);
    index = index < 0 ? 0 : n - 1;
    m_iIndex = index;
    m_bAtStart = index == 0;
  }

  m_fDistance = spline.GetCPDistanceClamped(index);
  LoadSegment(index);
  m_vPos = m_aPoints[1]->XYZ();

  const Vector3 ahead = EvaluatePosition(m_fSubStep + 0.001f);
  m_vDir = Normalized(ahead - m_vPos, {0.0f, 1.0f, 0.0f});
  m_vUp = c_vUp;
  if (index == 0 && spline.m_bHasStartAnchor) {
    m_vDir = Normalized(spline.m_mStartAnchor.GetJ(), m_vDir);
    m_vUp = Normalized(spline.m_mStartAnchor.GetK(), m_vUp);
  } else if (index == n - 1 && spline.m_bHasEndAnchor) {
    m_vDir = Normalized(spline.m_mEndAnchor.GetJ(), m_vDir);
    m_vUp = Normalized(spline.m_mEndAnchor.GetK(), m_vUp);
  }

  m_oCurvatureInfos.m_iNormalSearchIndex = 0;
  ComputeCurvatureInfos(0.0f);
}

void CatmullSpline::CatmullIterator::SetSubStepDistance(float distance) {
  m_fSubStepDistance = SplineMath::IsUsableStep(distance) ? distance : GetDefaultSubStepDistance();
  m_fSubStepSize = SplineMath::SubStepSizeForChord(GetChordLength(), m_fSubStepDistance);
}

float CatmullSpline::CatmullIterator::GetSubStepSize(const Vector3& a, const Vector3& b) const {
  const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return SplineMath::SubStepSizeForChord(std::sqrt(dy * dy + dx * dx + dz * dz), m_fSubStepDistance);
}

float CatmullSpline::CatmullIterator::GetChordLength() const {
  if (m_aPoints[1] == nullptr || m_aPoints[2] == nullptr) return 0.0f;
  return (*m_aPoints[2] - *m_aPoints[1]).Length();
}

void CatmullSpline::CatmullIterator::LoadSegment(int index) {
  const CatmullSpline& spline = *m_pSpline;
  for (int k = 0; k < 4; ++k) m_aPoints[k] = spline.GetLocalCPSimd(index - 1 + k);
  const CPData& a = spline.m_aCPDatas[spline.GetRealIndex(index)];
  const CPData& b = spline.m_aCPDatas[spline.GetRealIndex(index + 1)];
  ComputeBezierCubicSIMDCoefs(a.m_vLocalPos, a.m_vOutControl, b.m_vInControl, b.m_vLocalPos);
  SetPMatrices(index);
  m_fSubStepSize = SplineMath::SubStepSizeForChord(GetChordLength(), m_fSubStepDistance);
}

void CatmullSpline::CatmullIterator::ComputeBezierCubicSIMDCoefs(const Vector3& p0, const Vector3& p1,
                                                                 const Vector3& p2, const Vector3& p3) {
  const Vector4 a = ToVector4(p0), b = ToVector4(p1), c = ToVector4(p2), d = ToVector4(p3);
  m_vC0 = a;
  m_vC1 = b * 3.0f - a * 3.0f;
  m_vC2 = c * 3.0f - b * 6.0f + a * 3.0f;
  m_vC3 = d - c * 3.0f + b * 3.0f - a;
}

Vector3 CatmullSpline::CatmullIterator::EvaluatePosition(float t) const {
  return (((m_vC3 * t + m_vC2) * t + m_vC1) * t + m_vC0).XYZ();
}

Vector4 CatmullSpline::CatmullIterator::EvaluateFirstDerivative(float t) const {
  return m_vC1 + m_vC2 * (2.0f * t) + m_vC3 * (3.0f * t * t);
}

Vector4 CatmullSpline::CatmullIterator::EvaluateSecondDerivative(float t) const {
  return m_vC2 * 2.0f + m_vC3 * (6.0f * t);
}

void CatmullSpline::CatmullIterator::EvaluateBezier(float t, Vector3* p, Vector3* upOut) const {
  if (p == nullptr || upOut == nullptr) return;
  *p = EvaluatePosition(t);
  *upOut = c_vUp;
}

void CatmullSpline::CatmullIterator::EvaluateBezierDir(float t, Vector3* d) const {
  if (d != nullptr) *d = EvaluateFirstDerivative(t).XYZ();
}

void CatmullSpline::CatmullIterator::SetPMatrices(int index) {
  const CatmullSpline& spline = *m_pSpline;
  m_mStartMatrix = spline.ComputeCPMatrix(index, true);
  m_mEndMatrix = index + 1 == spline.GetCpCount() ? m_mStartMatrix : spline.ComputeCPMatrix(index + 1, false);
}

void CatmullSpline::CatmullIterator::MoveStep(float dt) {
  if (m_bEnded || m_pSpline == nullptr) return;
  if (!(dt > 0.0f)) dt = m_fSubStepSize;
  m_bAtStart = false;
  m_fSubStep += dt;
  if (m_fSubStep <= 1.0f) return;
  const int n = m_pSpline->GetCpCount();
  const int segments = m_pSpline->m_bClosed ? n : n - 1;
  if (m_iIndex + 1 >= segments) {
    m_bEnded = true;
    m_fSubStep = 1.0f;
    return;
  }
  ++m_iIndex;
  m_fSubStep -= 1.0f;
  LoadSegment(m_iIndex);
}

void CatmullSpline::CatmullIterator::MoveCurrentPosition(const Vector3& p) {
  const Vector3 chord = p - m_vPos;
  m_vPos = p;
  const float length = chord.Length();
  if (length != 0.0f) {
    m_fDistance += length;
    m_vDir = chord / length;
    m_bAtStart = false;
  } else {
    m_bEnded = true;
  }
}

void CatmullSpline::CatmullIterator::Move(float dt, bool curvature) {
  if (m_pSpline == nullptr || !HasSegment()) return;
  MoveStep(dt);
  MoveCurrentPosition(EvaluatePosition(m_fSubStep));
  m_vUp = c_vUp;
  if (curvature) ComputeCurvatureInfos(m_fSubStep);
}

bool CatmullSpline::CatmullIterator::IsLastPoint() const {
  if (m_pSpline == nullptr) return false;
  const int n = m_pSpline->GetCpCount();
  return m_iIndex + 1 == (m_pSpline->m_bClosed ? n : n - 1);
}

Vector3 CatmullSpline::CatmullIterator::GetWorldPos() const {
  if (m_pSpline == nullptr) return m_vPos;
  return m_vPos + m_pSpline->m_vWorldTransform;
}

void CatmullSpline::CatmullIterator::ComputeCurvatureInfos(float t) {
  ComputeCurvatureInfos(EvaluateFirstDerivative(t), EvaluateSecondDerivative(t));
}

void CatmullSpline::CatmullIterator::ComputeCurvatureInfos(float t, const Vector4& first) {
  ComputeCurvatureInfos(first, EvaluateSecondDerivative(t));
}

void CatmullSpline::CatmullIterator::ComputeCurvatureInfos(const Vector4& first, const Vector4& second) {
  if (m_pSpline == nullptr || !HasSegment()) return;
  CurvatureInfos& record = m_oCurvatureInfos;

  // The up vector follows the road normals where the owner gave them: the
  // bracket around the current distance is searched forward only, from where
  // the last search stopped.
  Vector3 up = c_vUp;
  const Array<Vector3>* normals = m_pSpline->m_pRoadNormals;
  const Array<float>* distances = m_pSpline->m_pRoadNormalDistances;
  if (normals != nullptr && distances != nullptr && !normals->empty() && !distances->empty()) {
    const int count = distances->size() < normals->size() ? distances->size() : normals->size();
    const float d = m_fDistance;
    bool found = false;
    for (int i = record.m_iNormalSearchIndex < 0 ? 0 : record.m_iNormalSearchIndex; i < count - 1; ++i) {
      const float a = (*distances)[i], b = (*distances)[i + 1];
      if (d >= a && d <= b) {
        record.m_iNormalSearchIndex = i;
        up = Normalized(Math::VectorSlerp(Clamp01((d - a) / (b - a)), (*normals)[i], (*normals)[i + 1]), c_vUp);
        found = true;
        break;
      }
    }
    if (!found && d > (*distances)[count - 1]) {
      const Vector3 last = count >= 2 ? Math::VectorSlerp(1.0f, (*normals)[count - 2], (*normals)[count - 1])
                                      : (*normals)[count - 1];
      up = Normalized(last, c_vUp);
    }
  }

  const Vector3 f = first.XYZ(), g = second.XYZ();
  const Vector3 h = f - up * up.Dot(f);
  const float hLength = h.Length();
  float v = h.LengthSquare();
  if (v == 0.0f) v = 0.000001f;
  const Vector3 a = g - up * up.Dot(g);
  const float c = a.Dot(h) / v;
  const Vector3 w = a - h * c;
  const float wLength = w.Length();
  // A derivative that is zero or along the up vector has no direction in the
  // plane of the curvature: the record then describes a straight.
  const bool hasTangent = hLength > 0.0f && std::isfinite(hLength);

  record.m_fDistance = m_fDistance;
  record.m_iIndex = m_iIndex;
  record.m_vPosition = m_vPos;
  record.m_vTangent = hasTangent ? h / hLength : Math::V_VECTOR3_0;
  record.m_vUp = up;
  record.m_vAcceleration = a;
  record.m_vNormal = wLength > 0.0f ? w / wLength : Math::V_VECTOR3_0;
  record.m_fNormalAcceleration = wLength;
  record.m_fRadius = (hasTangent && wLength > 0.0f) ? v / wLength : Math::c_fFloatMax;

  record.m_fBankAngle = 0.0f;
  if (hasTangent) {
    const Vector3 level = Normalized({record.m_vTangent.x, record.m_vTangent.y, 0.0f}, Math::V_VECTOR3_0);
    const Vector3 across = Normalized(up - level * up.Dot(level), Math::V_VECTOR3_0);
    if (!level.IsZero() && !across.IsZero()) {
      const float z = across.Dot(c_vUp);
      record.m_fBankAngle = z >= 1.0f ? 0.0f : (z <= -1.0f ? Math::c_fPi : std::acos(z));
    }
  }
  record.m_bBankInward = true;
  if (wLength > 0.0f) {
    const Vector3 inward = Normalized({record.m_vNormal.x, record.m_vNormal.y, 0.0f}, Math::V_VECTOR3_0);
    if (!inward.IsZero()) record.m_bBankInward = inward.Dot(up) >= 0.0f;
  }
  record.m_bRelevant = CurvInfosAreRelevant();
}

// ---- Iterator ------------------------------------------------------------------------

void CatmullSpline::Iterator::MoveForward(float d, bool wholeStepsOnly, bool curvature) {
  if (m_pSpline == nullptr || !HasSegment()) return;
  if (!(d > 0.001f) || m_bEnded) {
    if (!wholeStepsOnly && curvature) ComputeCurvatureInfos(m_fSubStep);
    return;
  }
  float step = m_fSubStepSize;
  const float minimumStep = step * 0.001f;
  float previous = m_fPreviousDistance < 0.0f ? m_fDistance - GetChordLength() * step : m_fPreviousDistance;
  float current = m_fDistance;
  const float start = m_fDistance;
  float remaining = d;
  while (remaining > 0.001f && !m_bEnded) {
    if (remaining < current - previous) {
      if (wholeStepsOnly) {
        m_fPreviousDistance = previous;
        return;
      }
      step = remaining * step / (current - previous);
      if (step < minimumStep) step = minimumStep;
    }
    MoveStep(step);
    MoveCurrentPosition(EvaluatePosition(m_fSubStep));
    m_vUp = c_vUp;
    previous = current;
    current = m_fDistance;
    remaining = d - (current - start);
  }
  m_fPreviousDistance = wholeStepsOnly ? previous : -1.0f;
  if (!wholeStepsOnly && curvature) ComputeCurvatureInfos(m_fSubStep);
}

// ---- FixedStepIterator -------------------------------------------------------------

CatmullSpline::FixedStepIterator::FixedStepIterator() : m_fFixedStep(GetDefaultFixedStep()) {}

CatmullSpline::FixedStepIterator::FixedStepIterator(const CatmullSpline* spline, float step, int index)
    : CatmullIterator(spline, index),
      m_fFixedStep(SplineMath::IsUsableStep(step) ? step : GetDefaultFixedStep()) {
  if (m_pSpline == nullptr || m_bEnded) return;
  ResetSamples();
  m_fSubStepDistance = m_fFixedStep;
  m_fSubStepSize = SplineMath::SubStepSizeForChord(GetChordLength(), m_fFixedStep);
}

CatmullSpline::FixedStepIterator::FixedStepIterator(const FixedStepIterator& other, float step)
    : FixedStepIterator(other) {
  m_fFixedStep = SplineMath::IsUsableStep(step) ? step : GetDefaultFixedStep();
  if (m_pSpline == nullptr) return;
  m_fSubStepDistance = m_fFixedStep;
  m_fSubStepSize = SplineMath::SubStepSizeForChord(GetChordLength(), m_fFixedStep);
}

void CatmullSpline::FixedStepIterator::ResetSamples() {
  const Vector3& point = m_pSpline->m_aCPDatas[m_pSpline->GetRealIndex(m_iIndex)].m_vLocalPos;
  const float distance = m_pSpline->GetCPDistanceClamped(m_iIndex);
  m_vPrevSamplePos = point;
  m_vCurSamplePos = point;
  m_fPrevSampleDistance = distance;
  m_fCurSampleDistance = distance;
}

void CatmullSpline::FixedStepIterator::Reset(int index) {
  CatmullIterator::Reset(index);
  m_fPrevSampleT = m_fCurSampleT = 0.0f;
  m_fPrevSampleDistance = m_fCurSampleDistance = 0.0f;
  m_vPrevSamplePos = m_vCurSamplePos = Math::V_VECTOR3_0;
  m_fCarry = 0.0f;
  m_bPendingForward = m_bPendingBackward = false;
  if (m_pSpline == nullptr || m_bEnded) return;
  ResetSamples();
  SetSubStepDistance(m_fFixedStep);
}

void CatmullSpline::FixedStepIterator::MoveForward(float d, bool curvature) {
  if (m_pSpline == nullptr || !HasSegment()) return;
  if (!(d > 0.0f) || m_bEnded) {
    if (curvature) ComputeCurvatureInfos(m_fSubStep);
    return;
  }
  const int n = m_pSpline->GetCpCount();
  const int segments = m_pSpline->m_bClosed ? n : n - 1;
  const float target = m_fDistance + d;
  float chord = GetChordLength();
  while ((target > m_fCurSampleDistance || m_bPendingForward) && !m_bEnded) {
    bool changed = false;
    float s;
    if (m_bPendingForward) {
      if (m_iIndex + 1 >= segments) {
        m_bEnded = true;
        m_bPendingForward = false;
        break;
      }
      ++m_iIndex;
      LoadSegment(m_iIndex);
      chord = GetChordLength();
      changed = true;
      // An empty segment is skipped: the pending change carries on to the next.
      if (chord == 0.0f) continue;
      s = m_fCarry / chord;
      m_fCarry = 0.0f;
      m_bPendingForward = false;
    } else {
      s = m_fSubStep + m_fSubStepSize;
    }
    m_fSubStep = s;
    if (s > 1.0f) {
      m_fSubStep = 1.0f;
      m_bPendingForward = true;
      m_fCarry = (s - 1.0f) * chord;
    }
    m_fPrevSampleT = changed ? 0.0f : m_fCurSampleT;
    m_fPrevSampleDistance = m_fCurSampleDistance;
    m_vPrevSamplePos = m_vCurSamplePos;
    m_fCurSampleT = m_fSubStep;
    m_vCurSamplePos = EvaluatePosition(m_fCurSampleT);
    m_fCurSampleDistance = m_fPrevSampleDistance + (m_vCurSamplePos - m_vPrevSamplePos).Length();
  }

  const float span = m_fCurSampleDistance - m_fPrevSampleDistance;
  const float m = Clamp01((target - m_fPrevSampleDistance) / span);
  const float a = m_fPrevSampleT + (m_fCurSampleT - m_fPrevSampleT) * m;
  m_vPos = EvaluatePosition(a);
  m_vUp = c_vUp;
  const Vector3 derivative = EvaluateFirstDerivative(a).XYZ();
  m_vDir = Normalized(derivative, derivative);
  m_fDistance = m_fPrevSampleDistance + span * m;
  if (curvature) ComputeCurvatureInfos(a);
  m_bAtStart = false;
}

void CatmullSpline::FixedStepIterator::MoveBackward(float d, bool curvature) {
  if (m_pSpline == nullptr || !HasSegment()) return;
  if (!(d > 0.0f) || m_bAtStart) {
    if (curvature) ComputeCurvatureInfos(m_fSubStep);
    return;
  }
  const float target = m_fDistance - d;
  float chord = GetChordLength();
  bool hasLastStep = false;
  Vector3 lastStep = Math::V_VECTOR3_0;
  while ((m_fCurSampleDistance > target || m_bPendingBackward) && !m_bAtStart) {
    bool changed = false;
    float s;
    if (m_bPendingBackward) {
      if (m_iIndex <= 0) {
        m_bAtStart = true;
        m_bPendingBackward = false;
        m_iIndex = 0;
        break;
      }
      --m_iIndex;
      LoadSegment(m_iIndex);
      chord = GetChordLength();
      changed = true;
      if (chord == 0.0f) continue;
      s = 1.0f + m_fCarry / chord;
      m_fCarry = 0.0f;
      m_bPendingBackward = false;
    } else {
      s = m_fSubStep - m_fSubStepSize;
    }
    m_fSubStep = s;
    if (s < 0.0f) {
      m_fSubStep = 0.0f;
      m_bPendingBackward = true;
      m_fCarry = s * chord;
    }
    m_fPrevSampleT = changed ? 1.0f : m_fCurSampleT;
    m_fPrevSampleDistance = m_fCurSampleDistance;
    m_vPrevSamplePos = m_vCurSamplePos;
    m_fCurSampleT = m_fSubStep;
    m_vCurSamplePos = EvaluatePosition(m_fCurSampleT);
    const Vector3 delta = m_vPrevSamplePos - m_vCurSamplePos;
    m_fCurSampleDistance = m_fPrevSampleDistance - delta.Length();
    if (std::fabs(delta.x) > 0.00001f || std::fabs(delta.y) > 0.00001f || std::fabs(delta.z) > 0.00001f) {
      lastStep = delta;
      hasLastStep = true;
    }
  }

  const float span = m_fCurSampleDistance - m_fPrevSampleDistance;
  const float m = Clamp01((target - m_fPrevSampleDistance) / span);
  const float a = m_fPrevSampleT + (m_fCurSampleT - m_fPrevSampleT) * m;
  m_vPos = EvaluatePosition(a);
  m_vUp = c_vUp;

  // The direction comes from the samples, so it points along increasing
  // distance like the forward walk's; on top of the previous sample the last
  // step of this walk stands in for it.
  const Vector3 gap = m_vPrevSamplePos - m_vPos;
  const bool onSample = (std::fabs(gap.x) <= 0.00001f && std::fabs(gap.y) <= 0.00001f &&
                         std::fabs(gap.z) <= 0.00001f) ||
                        (std::fabs(gap.x) < 0.00001f && std::fabs(gap.y) < 0.00001f);
  Vector3 dir = m_vDir;
  if (!onSample) {
    // Samples taken by a forward walk run the other way round.
    dir = m_fCurSampleT > m_fPrevSampleT ? -gap : gap;
  } else if (hasLastStep && lastStep.IsValid()) {
    dir = lastStep;
  }
  m_vDir = Normalized(dir, dir);

  m_fDistance = m_fPrevSampleDistance + span * m;
  m_bEnded = false;
  if (curvature) ComputeCurvatureInfos(a);
}

}  // namespace Arvenne::GameServices
