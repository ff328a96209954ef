// Plain vector value types of the math library. They carry no invariants and
// no SIMD alignment, so arrays of them can be handed straight to vertex
// buffers and file formats (a Vector3 is exactly three packed floats).
#pragma once

#include <cmath>

namespace Arvenne::Math {

struct Vector2 {
  float x, y;

  Vector2() = default;
  constexpr Vector2(float fX, float fY) : x(fX), y(fY) {}
  explicit constexpr Vector2(float f) : x(f), y(f) {}

  constexpr Vector2 operator+(const Vector2& o) const { return {x + o.x, y + o.y}; }
  constexpr Vector2 operator-(const Vector2& o) const { return {x - o.x, y - o.y}; }
  constexpr Vector2 operator-() const { return {-x, -y}; }
  constexpr Vector2 operator*(float f) const { return {x * f, y * f}; }
  constexpr Vector2 operator/(float f) const { return {x / f, y / f}; }
  Vector2& operator+=(const Vector2& o) { x += o.x; y += o.y; return *this; }
  Vector2& operator-=(const Vector2& o) { x -= o.x; y -= o.y; return *this; }
  Vector2& operator*=(float f) { x *= f; y *= f; return *this; }
  constexpr bool operator==(const Vector2& o) const { return x == o.x && y == o.y; }

  float Dot(const Vector2& o) const { return x * o.x + y * o.y; }
  float LengthSquared() const { return x * x + y * y; }
  float Length() const { return std::sqrt(LengthSquared()); }
  Vector2& Normalize() { return *this = *this / Length(); }

  // Text for logs and the console (math_text.cpp); the form without a
  // buffer uses a ring of eight static buffers.
  const char* ToString(char* buffer) const;
  const char* ToString() const;
  bool FromString(const char* text);
};

struct Vector3 {
  float x, y, z;

  Vector3() = default;
  constexpr Vector3(float fX, float fY, float fZ) : x(fX), y(fY), z(fZ) {}
  explicit constexpr Vector3(float f) : x(f), y(f), z(f) {}

  constexpr Vector3 operator+(const Vector3& o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vector3 operator-(const Vector3& o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vector3 operator-() const { return {-x, -y, -z}; }
  constexpr Vector3 operator*(float f) const { return {x * f, y * f, z * f}; }
  constexpr Vector3 operator/(float f) const { return {x / f, y / f, z / f}; }
  // Component-wise product.
  constexpr Vector3 operator*(const Vector3& o) const { return {x * o.x, y * o.y, z * o.z}; }
  Vector3& operator+=(const Vector3& o) { x += o.x; y += o.y; z += o.z; return *this; }
  Vector3& operator-=(const Vector3& o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
  Vector3& operator*=(float f) { x *= f; y *= f; z *= f; return *this; }
  Vector3& operator/=(float f) { x /= f; y /= f; z /= f; return *this; }
  constexpr bool operator==(const Vector3& o) const { return x == o.x && y == o.y && z == o.z; }

  constexpr float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
  float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }

  constexpr float Dot(const Vector3& o) const { return x * o.x + y * o.y + z * o.z; }
  constexpr Vector3 Cross(const Vector3& o) const {
    return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x};
  }
  constexpr float LengthSquared() const { return x * x + y * y + z * z; }
  float Length() const { return std::sqrt(LengthSquared()); }
  // Divides by the length; a zero vector becomes NaN, callers guard where it matters.
  Vector3& Normalize() { return *this = *this / Length(); }
  Vector3 GetNormalized() const { return *this / Length(); }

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
  explicit constexpr Vector4(float f) : x(f), y(f), z(f), w(f) {}

  constexpr Vector4 operator+(const Vector4& o) const { return {x + o.x, y + o.y, z + o.z, w + o.w}; }
  constexpr Vector4 operator-(const Vector4& o) const { return {x - o.x, y - o.y, z - o.z, w - o.w}; }
  constexpr Vector4 operator-() const { return {-x, -y, -z, -w}; }
  constexpr Vector4 operator*(float f) const { return {x * f, y * f, z * f, w * f}; }
  constexpr Vector4 operator/(float f) const { return {x / f, y / f, z / f, w / f}; }
  Vector4& operator+=(const Vector4& o) { x += o.x; y += o.y; z += o.z; w += o.w; return *this; }
  Vector4& operator*=(float f) { x *= f; y *= f; z *= f; w *= f; return *this; }
  constexpr bool operator==(const Vector4& o) const {
    return x == o.x && y == o.y && z == o.z && w == o.w;
  }

  constexpr Vector3 XYZ() const { return {x, y, z}; }
  constexpr float Dot(const Vector4& o) const { return x * o.x + y * o.y + z * o.z + w * o.w; }
  constexpr float LengthSquared() const { return Dot(*this); }
  float Length() const { return std::sqrt(LengthSquared()); }

  const char* ToString(char* buffer) const;
  const char* ToString() const;
  bool FromString(const char* text);
};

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
