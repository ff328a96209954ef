// Text forms of math values as they appear in data files, console variables
// and editors: vectors and matrices as ";"-separated numbers with four
// decimals, rotations in degrees, arrays of vectors as "count,v,v,...".
//
// Readers accept white space before each ";" and report failure with false;
// a failing vector reader leaves the components it did read written.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "engine/core/array.h"
#include "engine/core/string.h"
#include "engine/math/matrix.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"

namespace Arvenne::Math {

// "%.4f;%.4f..." with values within 0.00001 of zero written as 0.
bool Vector2ToString(const Vector2& value, String& out);
bool Vector3ToString(const Vector3& value, String& out);
bool Vector4ToString(const Vector4& value, String& out);
// The empty text is the zero vector.
bool StringToVector2(const String& text, Vector2& out);
bool StringToVector3(const String& text, Vector3& out);
bool StringToVector4(const String& text, Vector4& out);

inline bool SerializeVector2(const Vector2& value, String& out) { return Vector2ToString(value, out); }
inline bool SerializeVector3(const Vector3& value, String& out) { return Vector3ToString(value, out); }
inline bool SerializeVector4(const Vector4& value, String& out) { return Vector4ToString(value, out); }
inline bool DeserializeVector2(Vector2& value, const String& text) { return StringToVector2(text, value); }
inline bool DeserializeVector3(Vector3& value, const String& text) { return StringToVector3(text, value); }
inline bool DeserializeVector4(Vector4& value, const String& text) { return StringToVector4(text, value); }

// Sixteen entries column by column (m0, m4, m8, m12, m1, ...); the empty text
// is the identity.
bool MatrixToString(const Matrix44& value, String& out);
bool StringToMatrix(const String& text, Matrix44& out);

// Written as (z, x, y), each rounded to four decimals and brought into
// (-180, 180]; read as degrees (a, b, c) into radians x = b, y = c, z = a.
bool SerializeXYZRotation(const XYZRotation& value, String& out);
bool DeserializeXYZRotation(XYZRotation& value, const String& text);

// ---- Reflected members --------------------------------------------------
// `Member` is the reflection layer's accessor of one member of one object:
// `value_type`, `Read(value_type&) const` and `Write(const value_type&)`.
// A member is written back only when its text was read successfully.

template <typename Member>
bool SerializeVector2Property(const Member& member, String& out) {
  Vector2 value;
  member.Read(value);
  return Vector2ToString(value, out);
}
template <typename Member>
bool SerializeVector3Property(const Member& member, String& out) {
  Vector3 value;
  member.Read(value);
  return Vector3ToString(value, out);
}
template <typename Member>
bool SerializeVector4Property(const Member& member, String& out) {
  Vector4 value;
  member.Read(value);
  return Vector4ToString(value, out);
}
template <typename Member>
bool DeserializeVector2Property(Member& member, const String& text) {
  Vector2 value(0.0f);
  if (!StringToVector2(text, value)) return false;
  member.Write(value);
  return true;
}
template <typename Member>
bool DeserializeVector3Property(Member& member, const String& text) {
  Vector3 value(0.0f);
  if (!StringToVector3(text, value)) return false;
  member.Write(value);
  return true;
}
template <typename Member>
bool DeserializeVector4Property(Member& member, const String& text) {
  Vector4 value(0.0f);
  if (!StringToVector4(text, value)) return false;
  member.Write(value);
  return true;
}
template <typename Member>
bool SerializeXYZRotationProperty(const Member& member, String& out) {
  XYZRotation value;
  member.Read(value);
  return SerializeXYZRotation(value, out);
}
// The member's setter takes the text's order (b, c, a) in the text's unit.
template <typename Member>
bool DeserializeXYZRotationProperty(Member& member, const String& text) {
  Vector3 abc(0.0f);
  if (!StringToVector3(text, abc)) return false;
  member.Write(XYZRotation(abc.y, abc.z, abc.x));
  return true;
}

// ---- Arrays of vectors: "3,x;y,x;y,x;y" ---------------------------------

namespace Detail {
void AppendVectorText(const Vector2& value, String& out);
void AppendVectorText(const Vector3& value, String& out);
void AppendVectorText(const Vector4& value, String& out);
// One token (not zero-terminated) over the previous element's components.
void ReadVectorToken(const char* token, uint64_t length, Vector2& value);
void ReadVectorToken(const char* token, uint64_t length, Vector3& value);
void ReadVectorToken(const char* token, uint64_t length, Vector4& value);
// The count before the first ",", bounded by the tokens really there.
int ReadVectorArrayCount(const char* text, const char* comma);
}  // namespace Detail

template <typename V, int O, uint32_t T>
bool SerializeVectorArray(const Array<V, O, T>& values, String& out) {
  char count[16];
  std::snprintf(count, sizeof(count), "%u", static_cast<unsigned>(values.size()));
  out = count;
  for (const V& value : values) {
    out += ',';
    Detail::AppendVectorText(value, out);
  }
  return true;
}

// Every token after the count is one element; components a token does not
// give keep the previous element's value (zero for the first), an empty
// token is the zero vector. The count only sizes the storage.
template <typename V, int O, uint32_t T>
bool DeserializeVectorArray(Array<V, O, T>& values, const String& text) {
  values.clear();
  const char* p = text.c_str();
  const char* comma = std::strchr(p, ',');
  if (comma == nullptr) return true;
  values.reserve(Detail::ReadVectorArrayCount(p, comma));
  V current(0.0f);
  for (const char* token = comma + 1;;) {
    const char* end = std::strchr(token, ',');
    const uint64_t length = end ? uint64_t(end - token) : std::strlen(token);
    if (length == 0) {
      current = V(0.0f);
    } else {
      Detail::ReadVectorToken(token, length, current);
    }
    values.push_back(current);
    if (end == nullptr) break;
    token = end + 1;
  }
  return true;
}

}  // namespace Arvenne::Math
