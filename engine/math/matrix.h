// Matrices of the math library. All three are stored row by row and multiply
// column vectors (p' = M·p); the translation is the fourth column. Matrix33
// and Matrix34 share the layout of Matrix44's first three rows (Matrix33
// keeps a fourth float per row that is not part of the matrix and is written
// 0), so code that reads only the rotation part or the first three rows is
// written once for all three types.
#pragma once

#include "engine/math/quaternion.h"
#include "engine/math/vector.h"

namespace Arvenne::Math {

struct Matrix44;

struct Matrix33 {
  float m[12];

  Matrix33() = default;
  explicit constexpr Matrix33(const float* p) : m() { for (int i = 0; i < 12; ++i) m[i] = p[i]; }
  // The columns (images of the local axes).
  Matrix33(const Vector3& x, const Vector3& y, const Vector3& z);

  Vector3 GetColumn(int i) const { return {m[i], m[4 + i], m[8 + i]}; }
  void SetColumn(int i, const Vector3& v) { m[i] = v.x; m[4 + i] = v.y; m[8 + i] = v.z; }
  Matrix33 operator*(const Matrix33& o) const;
  Vector3 operator*(const Vector3& v) const;
  Matrix33 GetTransposed() const;
  bool Equals(const Matrix33& o, float fTolerance) const;
};

struct Matrix34 {
  float m[12];

  Matrix34() = default;
  explicit constexpr Matrix34(const float* p) : m() { for (int i = 0; i < 12; ++i) m[i] = p[i]; }
  // Columns x, y, z of the rotation part and translation t.
  Matrix34(const Vector3& x, const Vector3& y, const Vector3& z, const Vector3& t);
  explicit Matrix34(const Matrix44& o);

  Vector3 GetColumn(int i) const { return {m[i], m[4 + i], m[8 + i]}; }
  void SetColumn(int i, const Vector3& v) { m[i] = v.x; m[4 + i] = v.y; m[8 + i] = v.z; }
  Vector3 GetTranslation() const { return GetColumn(3); }
  void SetTranslation(const Vector3& t) { SetColumn(3, t); }

  // Affine product: the right operand is applied first.
  Matrix34 operator*(const Matrix34& o) const;
  Vector3 operator*(const Vector3& p) const;  // point transform (with translation)
  bool operator==(const Matrix34& o) const;

  // Inclusive per-entry tolerance over the twelve floats.
  bool Equals(const Matrix34& o, float fTolerance) const;
  // Translation, rotation and per-column scale of a matrix without shear.
  void GetTRS(Vector3& t, Quaternion& q, Vector3& s) const;
  // In-place inverse of a matrix with orthogonal columns (rotation and scale).
  Matrix34& InverseTRS();
  // General affine inverse of m written to this matrix. The determinant of the
  // 3×3 part goes to pDet when given; a near-singular matrix (|det| < 0.00001)
  // gives null and leaves this matrix untouched.
  Matrix34* InverseOf(float* pDet, const Matrix34& o);
};

struct Matrix44 {
  float m[16];

  Matrix44() = default;
  explicit constexpr Matrix44(const float* p) : m() { for (int i = 0; i < 16; ++i) m[i] = p[i]; }
  // Columns; the bottom row becomes (0, 0, 0, 1).
  Matrix44(const Vector3& x, const Vector3& y, const Vector3& z, const Vector3& t);
  // Columns including their w, which forms the bottom row.
  Matrix44(const Vector4& c0, const Vector4& c1, const Vector4& c2, const Vector4& c3);
  // The affine matrix with bottom row (0, 0, 0, 1).
  explicit Matrix44(const Matrix34& o);

  Vector3 GetColumn(int i) const { return {m[i], m[4 + i], m[8 + i]}; }
  Vector4 GetColumn4(int i) const { return {m[i], m[4 + i], m[8 + i], m[12 + i]}; }
  Vector4 GetRow(int i) const { return {m[4 * i], m[4 * i + 1], m[4 * i + 2], m[4 * i + 3]}; }
  void SetColumn(int i, const Vector3& v) { m[i] = v.x; m[4 + i] = v.y; m[8 + i] = v.z; }
  Vector3 GetTranslation() const { return GetColumn(3); }
  void SetTranslation(const Vector3& t) { SetColumn(3, t); }

  // The rotation setters write the 3×3 part only; translation and bottom row stay.
  Matrix44& SetRotationX(float fAngle);
  Matrix44& SetRotationY(float fAngle);
  Matrix44& SetRotationZ(float fAngle);
  Matrix44& SetRotation(const AngleAxis& r);
  Matrix44& SetRotation(const Quaternion& q);
  Matrix44& SetScale(const Vector3& s);
  Matrix44& SetScale(float f);
  Matrix44& SetScale(float fX, float fY, float fZ);

  // False when any entry is NaN or infinite.
  bool IsValid() const;

  Matrix44 operator+(const Matrix44& o) const;
  Matrix44 operator-(const Matrix44& o) const;
  Matrix44& operator+=(const Matrix44& o);
  Matrix44& operator-=(const Matrix44& o);
  // Full 4×4 product: the right operand is applied first.
  Matrix44 operator*(const Matrix44& o) const;
  Vector4 operator*(const Vector4& v) const;
  bool operator==(const Matrix44& o) const;
  bool Equals(const Matrix44& o, float fTolerance) const;

  Matrix44 GetTransposed() const;
  // General 4×4 inverse written to out; false (out untouched) for a singular matrix.
  bool Inverse(Matrix44& out, float* pDet = nullptr) const;
};

extern const Matrix44 M_MATRIX_IDENTITY, M_MATRIX_0, M_MATRIX_Z_REVERSAL;
extern const Matrix34 M_MATRIX34_IDENTITY, M_MATRIX34_0;
extern const Matrix33 M_MATRIX33_IDENTITY, M_MATRIX33_0;

}  // namespace Arvenne::Math
