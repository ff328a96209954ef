#include "engine/math/curve.h"

namespace Arvenne::Math {

float CurveFloat::Evaluate(float time) const {
  float value;
  CurveMultiFloat<1>::Evaluate(time, &value);
  return value;
}
bool CurveFloat::InsertKeyAtTime(float time, float value) {
  return InsertKeyAtTime(time, Point::FromValues(&value), true);
}

Vector2 CurveVector2::Evaluate(float time) const {
  float v[2];
  CurveMultiFloat<2>::Evaluate(time, v);
  return {v[0], v[1]};
}
bool CurveVector2::InsertKeyAtTime(float time, const Vector2& value) {
  const float v[2] = {value.x, value.y};
  return InsertKeyAtTime(time, Point::FromValues(v), true);
}

Vector3 CurveVector3::Evaluate(float time) const {
  float v[3];
  CurveMultiFloat<3>::Evaluate(time, v);
  return {v[0], v[1], v[2]};
}
bool CurveVector3::InsertKeyAtTime(float time, const Vector3& value) {
  const float v[3] = {value.x, value.y, value.z};
  return InsertKeyAtTime(time, Point::FromValues(v), true);
}

Vector4 CurveVector4::Evaluate(float time) const {
  float v[4];
  CurveMultiFloat<4>::Evaluate(time, v);
  return {v[0], v[1], v[2], v[3]};
}
bool CurveVector4::InsertKeyAtTime(float time, const Vector4& value) {
  const float v[4] = {value.x, value.y, value.z, value.w};
  return InsertKeyAtTime(time, Point::FromValues(v), true);
}

namespace {

constexpr char c_acInterpolationLetters[] = {'S', 'L', 'C'};
constexpr char c_acTangentLetters[] = {'A', 'F', 'B'};

char Letter(const char* letters, int32_t value) { return value >= 0 && value < 3 ? letters[value] : '?'; }
int LetterIndex(const char* letters, char c) {
  for (int i = 0; i < 3; ++i)
    if (letters[i] == c) return i;
  return -1;
}

bool Expect(const char** cursor, char c) {
  Detail::SkipTextSpace(cursor);
  if (**cursor != c) return false;
  ++*cursor;
  return true;
}

// "[" letters ";[" in ";" out "];" value "]"
bool ReadChannel(CurvePointData& data, const char** cursor) {
  if (!Expect(cursor, '[')) return false;
  Detail::SkipTextSpace(cursor);
  data.m_eInterpolation = CURVE_SMOOTH;
  data.m_eTangentMode = TANGENT_AUTO;
  if (const int kind = LetterIndex(c_acInterpolationLetters, **cursor); kind >= 0) {
    data.m_eInterpolation = kind;
    ++*cursor;
    if (const int mode = LetterIndex(c_acTangentLetters, **cursor); mode >= 0) {
      data.m_eTangentMode = mode;
      ++*cursor;
    }
  } else if (const int mode = LetterIndex(c_acTangentLetters, **cursor); mode >= 0) {
    data.m_eTangentMode = mode;
    ++*cursor;
  } else {
    return false;
  }
  return Expect(cursor, ';') && Expect(cursor, '[') && Core::StringReader::ReadFloat(data.m_fTangentIn, cursor) &&
         Expect(cursor, ';') && Core::StringReader::ReadFloat(data.m_fTangentOut, cursor) && Expect(cursor, ']') &&
         Expect(cursor, ';') && Core::StringReader::ReadFloat(data.m_fValue, cursor) && Expect(cursor, ']');
}

template <class Curve>
bool SerializeCurve(const Curve& curve, String& out) {
  curve.Serialize(out, &WriteCurvePoint<Curve::c_iChannels>);
  return true;
}

template <class Curve>
bool DeserializeCurve(Curve& curve, const String& text) {
  if (!curve.Deserialize(text, &ReadCurvePoint<Curve::c_iChannels>)) return false;
  curve.GenerateTangents();
  return true;
}

}  // namespace

template <int N>
void WriteCurvePoint(const CurvePoint<N>& point, Core::StringBuilder& out) {
  out.Append('[');
  for (int c = 0; c < N; ++c) {
    const CurvePointData& data = point.m_axData[c];
    if (c > 0) out.Append(';');
    out.AppendF("[%c%c;[%g;%g];%g]", Letter(c_acInterpolationLetters, data.m_eInterpolation),
                Letter(c_acTangentLetters, data.m_eTangentMode), static_cast<double>(data.m_fTangentIn),
                static_cast<double>(data.m_fTangentOut), static_cast<double>(data.m_fValue));
  }
  out.Append(']');
}

template <int N>
bool ReadCurvePoint(CurvePoint<N>& point, const char** cursor) {
  if (!Expect(cursor, '[')) return false;
  for (int c = 0; c < N; ++c) {
    if (c > 0 && !Expect(cursor, ';')) return false;
    if (!ReadChannel(point.m_axData[c], cursor)) return false;
  }
  return Expect(cursor, ']');
}

template void WriteCurvePoint<1>(const CurvePoint<1>&, Core::StringBuilder&);
template void WriteCurvePoint<2>(const CurvePoint<2>&, Core::StringBuilder&);
template void WriteCurvePoint<3>(const CurvePoint<3>&, Core::StringBuilder&);
template void WriteCurvePoint<4>(const CurvePoint<4>&, Core::StringBuilder&);
template bool ReadCurvePoint<1>(CurvePoint<1>&, const char**);
template bool ReadCurvePoint<2>(CurvePoint<2>&, const char**);
template bool ReadCurvePoint<3>(CurvePoint<3>&, const char**);
template bool ReadCurvePoint<4>(CurvePoint<4>&, const char**);

bool SerializeCurveFloat(const CurveFloat& curve, String& out) { return SerializeCurve(curve, out); }
bool SerializeCurveVector2(const CurveVector2& curve, String& out) { return SerializeCurve(curve, out); }
bool SerializeCurveVector3(const CurveVector3& curve, String& out) { return SerializeCurve(curve, out); }
bool SerializeCurveVector4(const CurveVector4& curve, String& out) { return SerializeCurve(curve, out); }
bool DeserializeCurveFloat(CurveFloat& curve, const String& text) { return DeserializeCurve(curve, text); }
bool DeserializeCurveVector2(CurveVector2& curve, const String& text) { return DeserializeCurve(curve, text); }
bool DeserializeCurveVector3(CurveVector3& curve, const String& text) { return DeserializeCurve(curve, text); }
bool DeserializeCurveVector4(CurveVector4& curve, const String& text) { return DeserializeCurve(curve, text); }

}  // namespace Arvenne::Math
