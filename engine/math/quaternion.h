// Rotation value types: the quaternion (vector part first, scalar w last), the
// angle-axis pair and the three-angle rotation kept for editing and text forms.
#pragma once

#include "engine/math/vector.h"

namespace Arvenne::Math {

struct Quat32Normalized;
struct Matrix44;

struct Quaternion {
  float x, y, z, w;

  Quaternion() = default;
  constexpr Quaternion(float fX, float fY, float fZ, float fW) : x(fX), y(fY), z(fZ), w(fW) {}
  constexpr Quaternion(const Vector3& v, float fW) : x(v.x), y(v.y), z(v.z), w(fW) {}
  // Unpacks the 32-bit compressed form (see Quat32Normalized).
  explicit Quaternion(const Quat32Normalized& q);

  constexpr Quaternion operator+(const Quaternion& o) const { return {x + o.x, y + o.y, z + o.z, w + o.w}; }
  constexpr Quaternion operator-(const Quaternion& o) const { return {x - o.x, y - o.y, z - o.z, w - o.w}; }
  constexpr Quaternion operator-() const { return {-x, -y, -z, -w}; }
  constexpr Quaternion operator*(float f) const { return {x * f, y * f, z * f, w * f}; }
  // Hamilton product: the right operand is applied first.
  Quaternion operator*(const Quaternion& o) const;
  constexpr bool operator==(const Quaternion& o) const {
    return x == o.x && y == o.y && z == o.z && w == o.w;
  }

  constexpr Vector3 XYZ() const { return {x, y, z}; }
  constexpr float Dot(const Quaternion& o) const { return x * o.x + y * o.y + z * o.z + w * o.w; }
  constexpr float LengthSquared() const { return Dot(*this); }
  float Length() const { return std::sqrt(LengthSquared()); }
  Quaternion& Normalize() { return *this = *this * (1.0f / Length()); }
  constexpr Quaternion GetConjugate() const { return {-x, -y, -z, w}; }
};

struct AngleAxis {
  float x, y, z;  // axis, expected to be unit length; nothing normalises it
  float angle;    // radians

  AngleAxis() = default;
  constexpr AngleAxis(const Vector3& axis, float fAngle) : x(axis.x), y(axis.y), z(axis.z), angle(fAngle) {}
  explicit constexpr AngleAxis(const Vector4& v) : x(v.x), y(v.y), z(v.z), angle(v.w) {}
  // The rotation of q (normalised here); a rotation too small to name an
  // axis gives the axis (0, 0, 0) and angle 0.
  explicit AngleAxis(const Quaternion& q) { Set(q); }
  // The rotation part of m.
  explicit AngleAxis(const Matrix44& m) { Set(m); }
  AngleAxis& Set(const Quaternion& q);
  AngleAxis& Set(const Matrix44& m);
  constexpr Vector3 Axis() const { return {x, y, z}; }
};

// Three rotation angles in radians, stored in the order given; their text form
// speaks degrees.
struct XYZRotation {
  float x, y, z;

  XYZRotation() = default;
  constexpr XYZRotation(float fX, float fY, float fZ) : x(fX), y(fY), z(fZ) {}
  explicit constexpr XYZRotation(const Vector3& v) : x(v.x), y(v.y), z(v.z) {}
  explicit constexpr XYZRotation(const Vector2& v) : x(v.x), y(v.y), z(0.0f) {}
  constexpr Vector3 AsVector3() const { return {x, y, z}; }
};

extern const Quaternion Q_QUATERNION_IDENTITY;

}  // namespace Arvenne::Math
