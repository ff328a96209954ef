// Keyed curves of N float channels: camera paths, field of view, shakes and
// every other animated parameter edited in the curve editor.
//
// Each key stores, per channel, how the segment to the next key is drawn
// (cubic through tangents, linear or constant), how its tangents are kept
// (automatic or set by hand) and the tangents themselves. Automatic tangents
// are the clamped tangents of the neighbouring keys, so a curve never
// overshoots at a local extremum; they are regenerated after every typed
// insertion and after reading the curve from text.
#pragma once

#include <cstdint>

#include "engine/math/tangent.h"
#include "engine/math/timed_value.h"
#include "engine/math/vector.h"

namespace Arvenne::Math {

enum CurveInterpolation : int32_t { CURVE_SMOOTH = 0, CURVE_LINEAR = 1, CURVE_CONSTANT = 2 };
enum CurveTangentMode : int32_t { TANGENT_AUTO = 0, TANGENT_FREE = 1, TANGENT_FREE_BREAK = 2 };

struct CurvePointData {
  int32_t m_eInterpolation = CURVE_SMOOTH;
  int32_t m_eTangentMode = TANGENT_AUTO;
  float m_fValue = 0.0f;
  float m_fTangentIn = 0.0f;
  float m_fTangentOut = 0.0f;
};

template <int N>
struct CurvePoint {
  CurvePointData m_axData[N];

  // A smooth, automatic key with flat tangents.
  static CurvePoint FromValues(const float* values) {
    CurvePoint point;
    for (int c = 0; c < N; ++c) point.m_axData[c].m_fValue = values[c];
    return point;
  }
};

template <int N>
class CurveMultiFloat : public TimedValueArray<CurvePoint<N>> {
  using Base = TimedValueArray<CurvePoint<N>>;

 public:
  using Point = CurvePoint<N>;
  static constexpr int c_iChannels = N;

  void SetKeyTime(int index, float time) override {
    Base::SetKeyTime(index, time);
    GenerateTangents();
  }
  void RemoveKeyAtIndex(int index) override {
    Base::RemoveKeyAtIndex(index);
    GenerateTangents();
  }
  // The new key lies on the curve: it holds the evaluated values.
  void InsertKeyAtTime(float time) override {
    float values[N];
    Evaluate(time, values);
    InsertKeyAtTime(time, Point::FromValues(values), true);
  }
  bool InsertKeyAtTime(float time, const Point& point, bool generate) {
    if (!Base::InsertKeyAtTime(time, point)) return false;
    if (generate) GenerateTangents();
    return true;
  }
  bool SetKeyValue(int index, const Point& point) {
    if (!Base::SetKeyValue(index, point)) return false;
    GenerateTangents();
    return true;
  }

  // Tangents of the keys whose interpolation and tangent mode are both
  // automatic: flat at the ends, clamped between the neighbours inside.
  void GenerateTangents() {
    const int count = this->m_aKeys.size();
    if (count < 2) return;
    for (int i = 0; i < count; ++i) {
      auto& key = this->m_aKeys[i];
      for (int c = 0; c < N; ++c) {
        CurvePointData& data = key.m_xValue.m_axData[c];
        if (data.m_eInterpolation != CURVE_SMOOTH || data.m_eTangentMode != TANGENT_AUTO) continue;
        float tangent = 0.0f;
        if (i > 0 && i < count - 1) {
          const auto& previous = this->m_aKeys[i - 1];
          const auto& next = this->m_aKeys[i + 1];
          tangent = CalculateClampedTangent(previous.m_xValue.m_axData[c].m_fValue, previous.m_fTime, data.m_fValue,
                                            key.m_fTime, next.m_xValue.m_axData[c].m_fValue, next.m_fTime);
        }
        data.m_fTangentIn = tangent;
        data.m_fTangentOut = tangent;
      }
    }
  }

  // Values between key `index` and the next at `frac` (clamped to [0, 1]);
  // zeros when the index designates no key.
  void EvaluateByIndex(int index, float frac, float* out) const {
    const int count = this->m_aKeys.size();
    if (index < 0 || index >= count) {
      for (int c = 0; c < N; ++c) out[c] = 0.0f;
      return;
    }
    frac = frac < 0.0f ? 0.0f : (frac > 1.0f ? 1.0f : frac);
    const auto& key = this->m_aKeys[index];
    for (int c = 0; c < N; ++c) {
      const CurvePointData& a = key.m_xValue.m_axData[c];
      if (frac == 0.0f || index == count - 1) {
        out[c] = a.m_fValue;
        continue;
      }
      const auto& next = this->m_aKeys[index + 1];
      const CurvePointData& b = next.m_xValue.m_axData[c];
      switch (a.m_eInterpolation) {
        case CURVE_LINEAR:
          out[c] = a.m_fValue + (b.m_fValue - a.m_fValue) * frac;
          break;
        case CURVE_CONSTANT:
          out[c] = a.m_fValue;
          break;
        default: {
          // Cubic Bézier by repeated blending (de Casteljau).
          const float third = (next.m_fTime - key.m_fTime) / 3.0f;
          const float p0 = a.m_fValue, p1 = a.m_fValue + a.m_fTangentOut * third;
          const float p2 = b.m_fValue - b.m_fTangentIn * third, p3 = b.m_fValue;
          const float q0 = p0 + (p1 - p0) * frac, q1 = p1 + (p2 - p1) * frac, q2 = p2 + (p3 - p2) * frac;
          const float r0 = q0 + (q1 - q0) * frac, r1 = q1 + (q2 - q1) * frac;
          out[c] = r0 + (r1 - r0) * frac;
          break;
        }
      }
    }
  }
  // Before the first key the first key's values, after the last the last's.
  void Evaluate(float time, float* out) const {
    float frac = 0.0f;
    const int index = this->GetIndexForTime(time, &frac);
    EvaluateByIndex(index, frac, out);
  }

  // Smallest and largest key value over the channels whose bit is set in
  // `channels`; tangents and the curve between keys are not considered.
  void CalculateCurveMinMax(float* min, float* max, unsigned char channels) const {
    *min = c_fFloatMax;
    *max = -c_fFloatMax;
    for (const auto& key : this->m_aKeys) {
      for (int c = 0; c < N; ++c) {
        if ((channels & (1u << c)) == 0) continue;
        const float value = key.m_xValue.m_axData[c].m_fValue;
        if (value < *min) *min = value;
        if (value > *max) *max = value;
      }
    }
  }
};

class CurveFloat : public CurveMultiFloat<1> {
 public:
  using CurveMultiFloat<1>::InsertKeyAtTime;
  float Evaluate(float time) const;
  bool InsertKeyAtTime(float time, float value);
};

class CurveVector2 : public CurveMultiFloat<2> {
 public:
  using CurveMultiFloat<2>::InsertKeyAtTime;
  Vector2 Evaluate(float time) const;
  bool InsertKeyAtTime(float time, const Vector2& value);
};

class CurveVector3 : public CurveMultiFloat<3> {
 public:
  using CurveMultiFloat<3>::InsertKeyAtTime;
  Vector3 Evaluate(float time) const;
  bool InsertKeyAtTime(float time, const Vector3& value);
};

class CurveVector4 : public CurveMultiFloat<4> {
 public:
  using CurveMultiFloat<4>::InsertKeyAtTime;
  Vector4 Evaluate(float time) const;
  bool InsertKeyAtTime(float time, const Vector4& value);
};

// Point texts: "[[SA;[0;0];1.5]]" for one channel, one bracketed record per
// channel separated by ";".
template <int N>
void WriteCurvePoint(const CurvePoint<N>& point, Core::StringBuilder& out);
template <int N>
bool ReadCurvePoint(CurvePoint<N>& point, const char** cursor);

// Whole curves: "[0=<point>;1=<point>]". Reading regenerates the automatic
// tangents; a rejected text leaves the curve as it was.
bool SerializeCurveFloat(const CurveFloat& curve, String& out);
bool SerializeCurveVector2(const CurveVector2& curve, String& out);
bool SerializeCurveVector3(const CurveVector3& curve, String& out);
bool SerializeCurveVector4(const CurveVector4& curve, String& out);
bool DeserializeCurveFloat(CurveFloat& curve, const String& text);
bool DeserializeCurveVector2(CurveVector2& curve, const String& text);
bool DeserializeCurveVector3(CurveVector3& curve, const String& text);
bool DeserializeCurveVector4(CurveVector4& curve, const String& text);

}  // namespace Arvenne::Math
