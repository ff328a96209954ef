// Rotation value types: the quaternion (vector part first, scalar w last), the
// angle-axis pair and the three-angle rotation kept for editing and text forms.
//
// Products are Hamilton products with the left operand first, and a
// quaternion q turns a column vector as q·v·q*, so the matrix of p·q is
// R(p)·R(q): the right operand is applied first, as with matrices.
#pragma once

#include "engine/math/vector.h"

namespace Arvenne::Math {

struct Quat32Normalized;
struct Quat3Normalized;
struct Quat3s16Normalized;
struct AngleAxis;
struct Matrix33;
struct Matrix34;
struct Matrix44;

struct Quaternion {
  float x, y, z, w;

  Quaternion() = default;
  constexpr Quaternion(float fX, float fY, float fZ, float fW) : x(fX), y(fY), z(fZ), w(fW) {}
  // The four floats x, y, z, w.
  explicit constexpr Quaternion(const float* p) : x(p[0]), y(p[1]), z(p[2]), w(p[3]) {}
  // The rotation by fAngle radians about axis: (axis·sin(angle/2), cos(angle/2));
  // the axis is taken as it is, not normalised.
  Quaternion(const Vector3& axis, float fAngle);
  explicit Quaternion(const AngleAxis& r);
  // The rotation of the upper-left 3×3 part.
  explicit Quaternion(const Matrix33& m);
  explicit Quaternion(const Matrix34& m);
  explicit Quaternion(const Matrix44& m);
  // Unpacks the packed forms of quat32.h.
  explicit Quaternion(const Quat32Normalized& q);
  explicit Quaternion(const Quat3Normalized& q);
  explicit Quaternion(const Quat3s16Normalized& q);

  // Templates, so that `q = {}` keeps meaning the zero quaternion.
  template <OneOf<AngleAxis, Matrix33, Matrix34, Matrix44, Quat32Normalized, Quat3Normalized, Quat3s16Normalized> T>
  Quaternion& operator=(const T& o) { return *this = Quaternion(o); }
  template <OneOf<float> T>
  Quaternion& operator=(const T* p) { return *this = Quaternion(p); }

  constexpr Quaternion operator+(const Quaternion& o) const { return {x + o.x, y + o.y, z + o.z, w + o.w}; }
  constexpr Quaternion operator-(const Quaternion& o) const { return {x - o.x, y - o.y, z - o.z, w - o.w}; }
  constexpr Quaternion operator+() const { return *this; }
  constexpr Quaternion operator-() const { return {-x, -y, -z, -w}; }
  constexpr Quaternion operator*(float f) const { return {x * f, y * f, z * f, w * f}; }
  // Hamilton product: the right operand is applied first.
  Quaternion operator*(const Quaternion& o) const;
  Quaternion& operator*=(const Quaternion& o) { return *this = *this * o; }
  Quaternion& operator+=(const Quaternion& o) { x += o.x; y += o.y; z += o.z; w += o.w; return *this; }
  Quaternion& operator-=(const Quaternion& o) { x -= o.x; y -= o.y; z -= o.z; w -= o.w; return *this; }
  Quaternion& operator*=(float f) { x *= f; y *= f; z *= f; w *= f; return *this; }
  Quaternion& operator/=(float f) { return *this *= 1.0f / f; }
  constexpr bool operator==(const Quaternion& o) const {
    return x == o.x && y == o.y && z == o.z && w == o.w;
  }

  // Component i in the order x, y, z, w; the caller keeps i in 0..3.
  float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
  constexpr float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }

  constexpr Vector3 XYZ() const { return {x, y, z}; }
  constexpr float Dot(const Quaternion& o) const { return x * o.x + y * o.y + z * o.z + w * o.w; }
  constexpr float SquareNorm() const { return Dot(*this); }
  constexpr float LengthSquare() const { return SquareNorm(); }
  constexpr float LengthSquared() const { return SquareNorm(); }
  float Norm() const { return std::sqrt(SquareNorm()); }
  float Length() const { return Norm(); }
  // Multiplies by 1/norm; the zero quaternion becomes NaN.
  Quaternion& Normalize() { return *this *= 1.0f / Norm(); }
  // In place: the vector part changes sign.
  Quaternion& Conjugate() { x = -x; y = -y; z = -z; return *this; }
  constexpr Quaternion GetConjugate() const { return {-x, -y, -z, w}; }
  Quaternion& SetIdentity();

  // Every difference strictly below fEpsilon: a difference equal to it fails.
  bool Equals(const Quaternion& o, float fEpsilon) const {
    return std::fabs(x - o.x) < fEpsilon && std::fabs(y - o.y) < fEpsilon && std::fabs(z - o.z) < fEpsilon &&
           std::fabs(w - o.w) < fEpsilon;
  }
  // Exactly (0, 0, 0, 1).
  constexpr bool IsIdentity() const { return x == 0.0f && y == 0.0f && z == 0.0f && w == 1.0f; }
  bool IsValid() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z) && std::isfinite(w); }
};

struct AngleAxis {
  float x, y, z;  // axis, expected to be unit length; nothing normalises it
  float angle;    // radians

  AngleAxis() = default;
  constexpr AngleAxis(const Vector3& axis, float fAngle) : x(axis.x), y(axis.y), z(axis.z), angle(fAngle) {}
  // The four floats as axis x, y, z and angle.
  explicit constexpr AngleAxis(const Vector4& v) : x(v.x), y(v.y), z(v.z), angle(v.w) {}
  // The rotation of q (normalised here); a rotation too small to name an
  // axis gives the axis (0, 0, 0) and angle 0.
  explicit AngleAxis(const Quaternion& q) { Set(q); }
  // The rotation part of m, through its quaternion.
  explicit AngleAxis(const Matrix33& m) { Set(m); }
  explicit AngleAxis(const Matrix34& m) { Set(m); }
  explicit AngleAxis(const Matrix44& m) { Set(m); }
  // The rotation turning the unit vector from into the unit vector to.
  AngleAxis(const Vector3& from, const Vector3& to) { Set(from, to); }

  template <OneOf<Vector4> T>
  AngleAxis& operator=(const T& v) { return Set(v); }
  template <OneOf<float> T>
  AngleAxis& operator=(const T* p) { return Set(Vector4(p[0], p[1], p[2], p[3])); }

  AngleAxis& Set(const Vector4& v) { return *this = AngleAxis(v); }
  AngleAxis& Set(const Quaternion& q);
  AngleAxis& Set(const Matrix33& m);
  AngleAxis& Set(const Matrix34& m);
  AngleAxis& Set(const Matrix44& m);
  // Same direction: angle 0 about (0, 0, 1). Opposite directions: a half turn
  // about an axis perpendicular to from. Otherwise acos(from·to) about
  // from × to. The axis is normalised in every case.
  AngleAxis& Set(const Vector3& from, const Vector3& to);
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

inline Quaternion& Quaternion::SetIdentity() { return *this = Q_QUATERNION_IDENTITY; }

}  // namespace Arvenne::Math
