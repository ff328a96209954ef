// Plain vector value types of the math library. They carry no invariants and
// no SIMD alignment, so arrays of them can be handed straight to vertex
// buffers and file formats (a Vector3 is exactly three packed floats).
//
// Comparisons: operator== is exact (a NaN component is never equal); the
// Equals forms with a tolerance accept a difference equal to it. Normalize
// multiplies by the reciprocal of the length and does not guard against a
// zero vector: the result is then not finite, which IsValid reports.
#pragma once

#include <cmath>
#include <concepts>
#include <cstdint>

namespace Arvenne::Math {

struct Vector4;
struct Matrix44;

// T is one of the listed types; constrains the converting assignments of the
// value types.
template <class T, class... U>
concept OneOf = (std::same_as<T, U> || ...);

struct Vector2 {
  float x, y;

  Vector2() = default;
  constexpr Vector2(float fX, float fY) : x(fX), y(fY) {}
  explicit constexpr Vector2(float f) : x(f), y(f) {}

  constexpr Vector2 operator+(const Vector2& o) const { return {x + o.x, y + o.y}; }
  constexpr Vector2 operator-(const Vector2& o) const { return {x - o.x, y - o.y}; }
  // Component-wise product and quotient.
  constexpr Vector2 operator*(const Vector2& o) const { return {x * o.x, y * o.y}; }
  constexpr Vector2 operator/(const Vector2& o) const { return {x / o.x, y / o.y}; }
  constexpr Vector2 operator-() const { return {-x, -y}; }
  constexpr Vector2 operator+(float f) const { return {x + f, y + f}; }
  constexpr Vector2 operator-(float f) const { return {x - f, y - f}; }
  constexpr Vector2 operator*(float f) const { return {x * f, y * f}; }
  constexpr Vector2 operator/(float f) const { return {x / f, y / f}; }
  Vector2& operator+=(const Vector2& o) { x += o.x; y += o.y; return *this; }
  Vector2& operator-=(const Vector2& o) { x -= o.x; y -= o.y; return *this; }
  Vector2& operator+=(float f) { x += f; y += f; return *this; }
  Vector2& operator-=(float f) { x -= f; y -= f; return *this; }
  Vector2& operator*=(float f) { x *= f; y *= f; return *this; }
  Vector2& operator/=(float f) { x /= f; y /= f; return *this; }
  constexpr bool operator==(const Vector2& o) const { return x == o.x && y == o.y; }

  // Component i; the caller keeps i in 0..1.
  float& operator[](int i) { return i == 0 ? x : y; }
  constexpr float operator[](int i) const { return i == 0 ? x : y; }

  float Dot(const Vector2& o) const { return x * o.x + y * o.y; }
  constexpr float LengthSquare() const { return x * x + y * y; }
  constexpr float LengthSquared() const { return LengthSquare(); }
  float Length() const { return std::sqrt(LengthSquare()); }
  Vector2& Normalize() { return *this *= 1.0f / Length(); }
  // Counter-clockwise by fAngle radians.
  Vector2& Rotate(float fAngle) {
    const float c = std::cos(fAngle), s = std::sin(fAngle);
    const float fX = x * c - y * s;
    y = y * c + x * s;
    x = fX;
    return *this;
  }
  // No component is NaN or infinite.
  bool IsValid() const { return std::isfinite(x) && std::isfinite(y); }
  // Text for logs and the console (math_text.cpp); the form without a
  // buffer uses a ring of eight static buffers.
  const char* ToString(char* buffer) const;
  const char* ToString() const;
  bool FromString(const char* text);
};

struct Vector3 {
  // Packed forms: three IEEE half floats, and a unit vector as its x and y
  // halves with z rebuilt non-negative.
  struct Vector3F16 {
    uint16_t x, y, z;
    Vector3F16() = default;
    explicit Vector3F16(const Vector3& v) { *this = v; }
    // Rounds each component to the nearest half.
    Vector3F16& operator=(const Vector3& v);
  };
  struct Vector3F16Normalize {
    uint16_t x, y;
    Vector3F16Normalize() = default;
    explicit Vector3F16Normalize(const Vector3& v) { *this = v; }
    // Keeps x and y of a unit vector whose z is not negative.
    Vector3F16Normalize& operator=(const Vector3& v);
  };

  float x, y, z;

  Vector3() = default;
  constexpr Vector3(float fX, float fY, float fZ) : x(fX), y(fY), z(fZ) {}
  explicit constexpr Vector3(float f) : x(f), y(f), z(f) {}
  // w is dropped.
  explicit constexpr Vector3(const Vector4& v);
  // The first three floats.
  explicit constexpr Vector3(const float* p) : x(p[0]), y(p[1]), z(p[2]) {}
  explicit Vector3(const Vector3F16& h);
  explicit Vector3(const Vector3F16Normalize& h);
  // Assignments from the other forms are templates, so that `v = {}` keeps
  // meaning the zero vector (a plain overload would make it ambiguous, or a
  // read through a null pointer).
  template <OneOf<Vector4, Vector3F16, Vector3F16Normalize> T>
  Vector3& operator=(const T& o) { return *this = Vector3(o); }
  template <OneOf<float> T>
  Vector3& operator=(const T* p) { return *this = Vector3(p); }

  constexpr Vector3 operator+(const Vector3& o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vector3 operator-(const Vector3& o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vector3 operator+() const { return *this; }
  constexpr Vector3 operator-() const { return {-x, -y, -z}; }
  constexpr Vector3 operator+(float f) const { return {x + f, y + f, z + f}; }
  constexpr Vector3 operator-(float f) const { return {x - f, y - f, z - f}; }
  constexpr Vector3 operator*(float f) const { return {x * f, y * f, z * f}; }
  constexpr Vector3 operator/(float f) const { return {x / f, y / f, z / f}; }
  // Component-wise product (neither dot nor cross product).
  constexpr Vector3 operator*(const Vector3& o) const { return {x * o.x, y * o.y, z * o.z}; }
  Vector3& operator+=(const Vector3& o) { x += o.x; y += o.y; z += o.z; return *this; }
  Vector3& operator-=(const Vector3& o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
  Vector3& operator+=(float f) { x += f; y += f; z += f; return *this; }
  Vector3& operator-=(float f) { x -= f; y -= f; z -= f; return *this; }
  Vector3& operator*=(float f) { x *= f; y *= f; z *= f; return *this; }
  Vector3& operator/=(float f) { x /= f; y /= f; z /= f; return *this; }
  constexpr bool operator==(const Vector3& o) const { return x == o.x && y == o.y && z == o.z; }

  // Component i; the caller keeps i in 0..2.
  constexpr float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
  float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }

  constexpr float Dot(const Vector3& o) const { return x * o.x + y * o.y + z * o.z; }
  constexpr Vector3 Cross(const Vector3& o) const {
    return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x};
  }
  constexpr float LengthSquare() const { return x * x + y * y + z * z; }
  constexpr float LengthSquared() const { return LengthSquare(); }
  float Length() const { return std::sqrt(LengthSquare()); }
  Vector3& Normalize() { return *this *= 1.0f / Length(); }
  Vector3 GetNormalized() const { return *this / Length(); }
  // Raises each component to v's where v's is larger; a NaN in v changes nothing.
  Vector3& Extends(const Vector3& v) {
    if (v.x - x > 0.0f) x = v.x;
    if (v.y - y > 0.0f) y = v.y;
    if (v.z - z > 0.0f) z = v.z;
    return *this;
  }
  // The projective transform by m, divided by the resulting w.
  Vector3& TransformPointCoord(const Matrix44& m);

  constexpr bool Equals(const Vector3& o) const { return *this == o; }
  bool Equals(const Vector3& o, float fEpsilon) const {
    return std::fabs(x - o.x) <= fEpsilon && std::fabs(y - o.y) <= fEpsilon && std::fabs(z - o.z) <= fEpsilon;
  }
  // -0 counts as zero.
  constexpr bool IsZero() const { return x == 0.0f && y == 0.0f && z == 0.0f; }
  // Strictly below fEpsilon on every axis, so an epsilon of 0 never holds.
  bool IsNearlyZero(float fEpsilon) const {
    return std::fabs(x) < fEpsilon && std::fabs(y) < fEpsilon && std::fabs(z) < fEpsilon;
  }
  bool IsNormalized() const { return std::fabs(LengthSquare() - 1.0f) <= 0.00001f; }
  bool IsValid() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }
  const char* ToString(char* buffer) const;
  const char* ToString() const;
  bool FromString(const char* text);
};

constexpr Vector3 operator*(float f, const Vector3& v) { return v * f; }

struct Vector4 {
  float x, y, z, w;

  Vector4() = default;
  constexpr Vector4(float fX, float fY, float fZ, float fW) : x(fX), y(fY), z(fZ), w(fW) {}
  constexpr Vector4(const Vector3& v, float fW) : x(v.x), y(v.y), z(v.z), w(fW) {}
  constexpr Vector4(const Vector2& v, float fZ, float fW) : x(v.x), y(v.y), z(fZ), w(fW) {}
  explicit constexpr Vector4(float f) : x(f), y(f), z(f), w(f) {}

  constexpr Vector4 operator+(const Vector4& o) const { return {x + o.x, y + o.y, z + o.z, w + o.w}; }
  constexpr Vector4 operator-(const Vector4& o) const { return {x - o.x, y - o.y, z - o.z, w - o.w}; }
  constexpr Vector4 operator+() const { return *this; }
  constexpr Vector4 operator-() const { return {-x, -y, -z, -w}; }
  constexpr Vector4 operator+(float f) const { return {x + f, y + f, z + f, w + f}; }
  constexpr Vector4 operator-(float f) const { return {x - f, y - f, z - f, w - f}; }
  constexpr Vector4 operator*(float f) const { return {x * f, y * f, z * f, w * f}; }
  constexpr Vector4 operator/(float f) const { return {x / f, y / f, z / f, w / f}; }
  Vector4& operator+=(const Vector4& o) { x += o.x; y += o.y; z += o.z; w += o.w; return *this; }
  Vector4& operator-=(const Vector4& o) { x -= o.x; y -= o.y; z -= o.z; w -= o.w; return *this; }
  Vector4& operator+=(float f) { x += f; y += f; z += f; w += f; return *this; }
  Vector4& operator-=(float f) { x -= f; y -= f; z -= f; w -= f; return *this; }
  Vector4& operator*=(float f) { x *= f; y *= f; z *= f; w *= f; return *this; }
  Vector4& operator/=(float f) { return *this *= 1.0f / f; }
  constexpr bool operator==(const Vector4& o) const {
    return x == o.x && y == o.y && z == o.z && w == o.w;
  }

  // Component i; the caller keeps i in 0..3.
  float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
  constexpr float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }

  constexpr Vector3 XYZ() const { return {x, y, z}; }
  constexpr float Dot(const Vector4& o) const { return x * o.x + y * o.y + z * o.z + w * o.w; }
  constexpr float LengthSquare() const { return Dot(*this); }
  constexpr float LengthSquared() const { return LengthSquare(); }
  float Length() const { return std::sqrt(LengthSquare()); }
  Vector4& Normalize() { return *this *= 1.0f / Length(); }

  bool Equals(const Vector4& o, float fEpsilon) const {
    return std::fabs(x - o.x) <= fEpsilon && std::fabs(y - o.y) <= fEpsilon && std::fabs(z - o.z) <= fEpsilon &&
           std::fabs(w - o.w) <= fEpsilon;
  }
  bool IsValid() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z) && std::isfinite(w); }
  const char* ToString(char* buffer) const;
  const char* ToString() const;
  bool FromString(const char* text);
};

constexpr Vector3::Vector3(const Vector4& v) : x(v.x), y(v.y), z(v.z) {}

constexpr float VectorDistanceSquare(const Vector3& a, const Vector3& b) { return (a - b).LengthSquare(); }

// The unit direction of yaw about +z with pitch measured from +z; w = 0.
inline Vector4 Vector4FromYawPitch(float fYaw, float fPitch) {
  const float s = std::sin(fPitch);
  return {std::cos(fYaw) * s, std::sin(fYaw) * s, std::cos(fPitch), 0.0f};
}

// The point of segment a-b nearest to p (dot products over all four
// components); w is p's. A degenerate segment divides 0 by 0: callers avoid it.
inline Vector4 VectorProjectionOnSegment(const Vector4& p, const Vector4& a, const Vector4& b) {
  const Vector4 ab = b - a;
  const float t = (p - a).Dot(ab) / ab.LengthSquare();
  const Vector4 r = t <= 0.0f ? a : (t >= 1.0f ? b : a + ab * t);
  return {r.x, r.y, r.z, p.w};
}

extern const Vector2 V_VECTOR2_0, V_VECTOR2_1, V_VECTOR2_X, V_VECTOR2_Y, V_VECTOR2_MIN, V_VECTOR2_MAX;
extern const Vector3 V_VECTOR3_0, V_VECTOR3_1, V_VECTOR3_X, V_VECTOR3_Y, V_VECTOR3_Z, V_VECTOR3_MIN,
    V_VECTOR3_MAX;
extern const Vector4 V_VECTOR4_0, V_VECTOR4_1, V_VECTOR4_X, V_VECTOR4_Y, V_VECTOR4_Z, V_VECTOR4_W,
    V_VECTOR4_MIN, V_VECTOR4_MAX, V_VECTOR4_ZW;

// +infinity, and the quiet NaN 0xFFC00000 used as the "no value" answer of time queries.
extern const float F_INFINITY;
extern const float F_MATH_NAN;
// The largest finite float; used as "unbounded" and as "not yet built" marks.
constexpr float c_fFloatMax = 3.4028235e38f;
constexpr float c_fMathEpsilon = 0.00001f;
constexpr float c_fPi = 3.14159265358979f;

}  // namespace Arvenne::Math
