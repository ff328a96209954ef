// Matrices of the math library. All three are stored row by row and multiply
// column vectors (p' = M·p); the basis vectors I, J, K are columns 0 to 2 and
// the origin O (the translation) is column 3. Matrix33 and Matrix34 share the
// layout of Matrix44's first three rows (Matrix33 keeps a fourth float per
// row that is not part of the matrix and is written 0), so code that reads
// only the rotation part or the first three rows is written once for all.
//
// A product A·B applies B first. The in-place transforms (Rotate, RotateY,
// Scale, Translate) multiply on the left, this = T·this: the change happens in
// the parent's space, after the existing transform. Matrix34 is affine with an
// implicit bottom row (0, 0, 0, 1); its product is the 3×4 affine product.
#pragma once

#include "engine/math/quaternion.h"
#include "engine/math/vector.h"

namespace Arvenne::Math {

struct Matrix33;
struct Matrix34;
struct Matrix44;

// Operations on three rows of four floats, shared by the three matrix types.
namespace RowOps {
// out = a·b, the 3×4 affine product; out may alias either operand.
void AffineMultiply(float* out, const float* a, const float* b);
// m = R·m for the rotation R of q, of fAngle about y, and of r.
void Rotate(float* m, const Quaternion& q);
void RotateY(float* m, float fAngle);
// The 3×3 part becomes the rotation; column 3 stays.
void SetRotationX(float* m, float fAngle);
void SetRotationY(float* m, float fAngle);
void SetRotationZ(float* m, float fAngle);
void SetScale(float* m, float fX, float fY, float fZ);
void Transpose(float* m);
// Of the 3×3 part, expanded along column 0.
float Determinant(const float* m);
// Longest of the three columns of the 3×3 part.
float MaxColumnScale(const float* m);
// All twelve floats are those of the identity.
bool IsIdentity(const float* m);
// m = diag(x, y, z)·m: row i, column 3 included, times the i-th factor.
inline void Scale(float* m, float fX, float fY, float fZ) {
  const float s[3] = {fX, fY, fZ};
  for (int i = 0; i < 12; ++i) m[i] *= s[i >> 2];
}
}  // namespace RowOps

// Members that Matrix33 and Matrix34 share.
template <class M>
struct ThreeRowMatrix {
  // Column i (I, J, K, or O for i = 3): elements i, i + 4, i + 8. No range check.
  Vector3 GetVector(int i) const { const float* m = Rows(); return {m[i], m[4 + i], m[8 + i]}; }
  M& SetVector(int i, const Vector3& v) {
    float* m = Rows();
    m[i] = v.x; m[4 + i] = v.y; m[8 + i] = v.z;
    return Self();
  }
  Vector3 GetColumn(int i) const { return GetVector(i); }
  void SetColumn(int i, const Vector3& v) { SetVector(i, v); }
  Vector3 GetI() const { return GetVector(0); }
  Vector3 GetJ() const { return GetVector(1); }
  Vector3 GetK() const { return GetVector(2); }
  M& SetI(const Vector3& v) { return SetVector(0, v); }
  M& SetJ(const Vector3& v) { return SetVector(1, v); }
  M& SetK(const Vector3& v) { return SetVector(2, v); }

  // Element r·4 + c of the storage; no range check.
  float& operator()(unsigned r, unsigned c) { return Rows()[r * 4 + c]; }
  float operator()(unsigned r, unsigned c) const { return Rows()[r * 4 + c]; }

  // All twelve stored floats.
  M& operator*=(float f) {
    for (int i = 0; i < 12; ++i) Rows()[i] *= f;
    return Self();
  }
  M& operator/=(float f) { return *this *= 1.0f / f; }

  M operator*(const M& b) const {
    M r;
    RowOps::AffineMultiply(r.m, Rows(), b.m);
    return r;
  }
  M& operator*=(const M& b) { return SetMultiply(Self(), b); }
  M& SetMultiply(const M& a, const M& b) {
    RowOps::AffineMultiply(Rows(), a.m, b.m);
    return Self();
  }

  M& Rotate(const Quaternion& q) { RowOps::Rotate(Rows(), q); return Self(); }
  M& RotateY(float fAngle) { RowOps::RotateY(Rows(), fAngle); return Self(); }
  M& Scale(const Vector3& s) { RowOps::Scale(Rows(), s.x, s.y, s.z); return Self(); }
  M& Scale(float s) { RowOps::Scale(Rows(), s, s, s); return Self(); }
  M& Scale(float fX, float fY, float fZ) { RowOps::Scale(Rows(), fX, fY, fZ); return Self(); }

  M& SetRotationX(float fAngle) { RowOps::SetRotationX(Rows(), fAngle); return Self(); }
  M& SetRotationY(float fAngle) { RowOps::SetRotationY(Rows(), fAngle); return Self(); }
  M& SetRotationZ(float fAngle) { RowOps::SetRotationZ(Rows(), fAngle); return Self(); }
  M& SetScale(const Vector3& s) { RowOps::SetScale(Rows(), s.x, s.y, s.z); return Self(); }
  M& SetScale(float s) { RowOps::SetScale(Rows(), s, s, s); return Self(); }
  M& SetScale(float fX, float fY, float fZ) { RowOps::SetScale(Rows(), fX, fY, fZ); return Self(); }

  M& Transpose() { RowOps::Transpose(Rows()); return Self(); }
  float Determinant() const { return RowOps::Determinant(Rows()); }
  float MaxScale() const { return RowOps::MaxColumnScale(Rows()); }
  bool IsIdentity() const { return RowOps::IsIdentity(Rows()); }

 private:
  M& Self() { return static_cast<M&>(*this); }
  const M& Self() const { return static_cast<const M&>(*this); }
  float* Rows() { return Self().m; }
  const float* Rows() const { return Self().m; }
};

struct Matrix33 : ThreeRowMatrix<Matrix33> {
  float m[12];

  Matrix33() = default;
  // Twelve floats: three rows of four.
  explicit constexpr Matrix33(const float* p) : m() { for (int i = 0; i < 12; ++i) m[i] = p[i]; }
  // Row order m00, m01, m02, m10, ... m22.
  constexpr Matrix33(float m00, float m01, float m02, float m10, float m11, float m12, float m20, float m21,
                     float m22)
      : m{m00, m01, m02, 0.0f, m10, m11, m12, 0.0f, m20, m21, m22, 0.0f} {}
  // The columns (images of the local axes).
  Matrix33(const Vector3& i, const Vector3& j, const Vector3& k);
  Matrix33(const Vector4& i, const Vector4& j, const Vector4& k) : Matrix33(i.XYZ(), j.XYZ(), k.XYZ()) {}
  explicit Matrix33(const Matrix34& o);
  explicit Matrix33(const Matrix44& o);
  explicit Matrix33(const AngleAxis& r) { SetRotation(r); }
  explicit Matrix33(const Quaternion& q) { SetRotation(q); }
  // The converting assignments are templates so that `m = {}` stays a plain clear.
  template <OneOf<Matrix34, Matrix44, AngleAxis, Quaternion> T>
  Matrix33& operator=(const T& o) { return *this = Matrix33(o); }

  Matrix33& SetRotation(const AngleAxis& r);
  Matrix33& SetRotation(const Quaternion& q);
  Matrix33& SetIdentity();

  using ThreeRowMatrix::operator*;
  Vector3 operator*(const Vector3& v) const;
  // Element-wise over the 3×3 part; the result's spare column is 0.
  Matrix33 operator+(const Matrix33& o) const;
  Matrix33 operator-(const Matrix33& o) const;
  Matrix33 operator-() const;
  Matrix33 operator*(float f) const;
  Matrix33 operator/(float f) const { return *this * (1.0f / f); }
  Matrix33& operator+=(const Matrix33& o);
  Matrix33& operator-=(const Matrix33& o);
  // Exact, over the nine elements of the 3×3 part.
  bool operator==(const Matrix33& o) const;

  Matrix33 GetTransposed() const;
  bool Equals(const Matrix33& o, float fTolerance) const;
  // No element of the 3×3 part is NaN or infinite.
  bool IsValid() const;
};

struct Matrix34 : ThreeRowMatrix<Matrix34> {
  float m[12];

  Matrix34() = default;
  explicit constexpr Matrix34(const float* p) : m() { for (int i = 0; i < 12; ++i) m[i] = p[i]; }
  // Row order m00, m01, m02, m03, m10, ... m23.
  constexpr Matrix34(float m00, float m01, float m02, float m03, float m10, float m11, float m12, float m13,
                     float m20, float m21, float m22, float m23)
      : m{m00, m01, m02, m03, m10, m11, m12, m13, m20, m21, m22, m23} {}
  // Columns I, J, K and origin O.
  Matrix34(const Vector3& i, const Vector3& j, const Vector3& k, const Vector3& o);
  Matrix34(const Vector4& i, const Vector4& j, const Vector4& k, const Vector4& o)
      : Matrix34(i.XYZ(), j.XYZ(), k.XYZ(), o.XYZ()) {}
  // Identity with translation (x, y, z).
  constexpr Matrix34(float fX, float fY, float fZ) : m{1, 0, 0, fX, 0, 1, 0, fY, 0, 0, 1, fZ} {}
  // Scale s on the diagonal, translation t (the translation comes first).
  constexpr Matrix34(const Vector3& t, const Vector3& s) : m{s.x, 0, 0, t.x, 0, s.y, 0, t.y, 0, 0, s.z, t.z} {}
  // T(position)·R(rotation)·S(scale): p maps to position + R(scale ∘ p).
  Matrix34(const Vector3& position, const Quaternion& rotation, const Vector3& scale);
  // The 3×3 part, translation 0.
  explicit Matrix34(const Matrix33& o);
  // The first three rows as they are.
  explicit Matrix34(const Matrix44& o);
  // The rotation, translation 0 or (x, y, z).
  explicit Matrix34(const AngleAxis& r);
  explicit Matrix34(const Quaternion& q);
  Matrix34(const AngleAxis& r, float fX, float fY, float fZ) : Matrix34(r) { SetTranslation(fX, fY, fZ); }
  Matrix34(const Quaternion& q, float fX, float fY, float fZ) : Matrix34(q) { SetTranslation(fX, fY, fZ); }
  template <OneOf<Matrix33, Matrix44, AngleAxis, Quaternion> T>
  Matrix34& operator=(const T& o) { return *this = Matrix34(o); }

  Vector3 GetO() const { return GetVector(3); }
  Matrix34& SetO(const Vector3& v) { return SetVector(3, v); }
  Vector3 GetTranslation() const { return GetVector(3); }
  void SetTranslation(const Vector3& t) { SetVector(3, t); }
  Matrix34& SetTranslation(float fX, float fY, float fZ) {
    m[3] = fX; m[7] = fY; m[11] = fZ;
    return *this;
  }
  // this = T(t)·this: t is added to the translation.
  Matrix34& Translate(const Vector3& t) { return Translate(t.x, t.y, t.z); }
  Matrix34& Translate(float fX, float fY, float fZ) {
    m[3] += fX; m[7] += fY; m[11] += fZ;
    return *this;
  }
  // The 3×3 part becomes the rotation; the translation stays.
  Matrix34& SetRotation(const AngleAxis& r);
  Matrix34& SetRotation(const Quaternion& q);

  // Affine product: the right operand is applied first.
  using ThreeRowMatrix::operator*;
  Vector3 operator*(const Vector3& p) const;  // point transform (with translation)
  // Element-wise over all twelve floats, translation included.
  Matrix34 operator+(const Matrix34& o) const;
  Matrix34 operator-(const Matrix34& o) const;
  Matrix34 operator-() const;
  Matrix34 operator*(float f) const;
  Matrix34 operator/(float f) const { return *this * (1.0f / f); }
  Matrix34& operator+=(const Matrix34& o);
  Matrix34& operator-=(const Matrix34& o);
  // Exact, over all twelve floats.
  bool operator==(const Matrix34& o) const;

  // Inclusive per-entry tolerance over the twelve floats.
  bool Equals(const Matrix34& o, float fTolerance) const;
  bool IsValid() const;
  // Translation, rotation and per-column scale of a matrix without shear.
  void GetTRS(Vector3& t, Quaternion& q, Vector3& s) const;
  // In-place inverse of a rotation and translation: Rᵀ and −Rᵀ·t.
  Matrix34& InverseTR();
  // In-place inverse of a matrix with orthogonal columns (rotation and scale):
  // row i becomes column i / |column i|²; a zero column is not guarded.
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
  // Row order.
  constexpr Matrix44(float m00, float m01, float m02, float m03, float m10, float m11, float m12, float m13,
                     float m20, float m21, float m22, float m23, float m30, float m31, float m32, float m33)
      : m{m00, m01, m02, m03, m10, m11, m12, m13, m20, m21, m22, m23, m30, m31, m32, m33} {}
  // Identity with translation (x, y, z).
  constexpr Matrix44(float fX, float fY, float fZ) : m{1, 0, 0, fX, 0, 1, 0, fY, 0, 0, 1, fZ, 0, 0, 0, 1} {}
  // Columns; the bottom row becomes (0, 0, 0, 1).
  Matrix44(const Vector3& x, const Vector3& y, const Vector3& z, const Vector3& t);
  // Columns including their w, which forms the bottom row.
  Matrix44(const Vector4& c0, const Vector4& c1, const Vector4& c2, const Vector4& c3);
  // The affine matrix with bottom row (0, 0, 0, 1).
  explicit Matrix44(const Matrix34& o);
  // The 3×3 part, translation 0, bottom row (0, 0, 0, 1).
  explicit Matrix44(const Matrix33& o);
  // The rotation, translation 0 or (x, y, z), bottom row (0, 0, 0, 1).
  explicit Matrix44(const Quaternion& q);
  explicit Matrix44(const AngleAxis& r);
  Matrix44(const Quaternion& q, float fX, float fY, float fZ) : Matrix44(q) { SetTranslation(fX, fY, fZ); }
  Matrix44(const AngleAxis& r, float fX, float fY, float fZ) : Matrix44(r) { SetTranslation(fX, fY, fZ); }
  template <OneOf<Matrix33, Quaternion, AngleAxis> T>
  Matrix44& operator=(const T& o) { return *this = Matrix44(o); }

  Vector3 GetColumn(int i) const { return {m[i], m[4 + i], m[8 + i]}; }
  Vector4 GetColumn4(int i) const { return {m[i], m[4 + i], m[8 + i], m[12 + i]}; }
  Vector4 GetRow(int i) const { return {m[4 * i], m[4 * i + 1], m[4 * i + 2], m[4 * i + 3]}; }
  void SetColumn(int i, const Vector3& v) { m[i] = v.x; m[4 + i] = v.y; m[8 + i] = v.z; }
  void SetColumn4(int i, const Vector4& v) { m[i] = v.x; m[4 + i] = v.y; m[8 + i] = v.z; m[12 + i] = v.w; }
  Vector3 GetTranslation() const { return GetColumn(3); }
  void SetTranslation(const Vector3& t) { SetColumn(3, t); }
  Matrix44& SetTranslation(float fX, float fY, float fZ) {
    m[3] = fX; m[7] = fY; m[11] = fZ;
    return *this;
  }
  // Columns 0 and 1 with all four rows.
  Vector4 GetI() const { return GetColumn4(0); }
  Vector4 GetJ() const { return GetColumn4(1); }
  Matrix44& SetI(const Vector4& v) { SetColumn4(0, v); return *this; }
  Matrix44& SetJ(const Vector4& v) { SetColumn4(1, v); return *this; }
  Matrix44& SetK(const Vector4& v) { SetColumn4(2, v); return *this; }
  Matrix44& SetO(const Vector4& v) { SetColumn4(3, v); return *this; }
  // m03, m13, m23; m33 stays.
  Matrix44& SetO(const Vector3& v) { SetColumn(3, v); return *this; }
  // Row i (four consecutive floats), unlike Matrix34::GetVector, which is a column.
  Vector4 GetVector(int i) const { return GetRow(i); }
  Matrix44& SetVector(int i, const Vector4& v) {
    m[4 * i] = v.x; m[4 * i + 1] = v.y; m[4 * i + 2] = v.z; m[4 * i + 3] = v.w;
    return *this;
  }
  // Element r·4 + c; no range check.
  float& operator()(unsigned r, unsigned c) { return m[r * 4 + c]; }
  float operator()(unsigned r, unsigned c) const { return m[r * 4 + c]; }

  // The rotation setters write the 3×3 part only; translation and bottom row stay.
  Matrix44& SetRotationX(float fAngle);
  Matrix44& SetRotationY(float fAngle);
  Matrix44& SetRotationZ(float fAngle);
  Matrix44& SetRotation(const AngleAxis& r);
  Matrix44& SetRotation(const Quaternion& q);
  Matrix44& SetScale(const Vector3& s);
  Matrix44& SetScale(float f);
  Matrix44& SetScale(float fX, float fY, float fZ);
  Matrix44& SetIdentity();

  // this = X·this, X the 4×4 rotation, scale (diagonal (s, 1)) or translation.
  Matrix44& Rotate(const AngleAxis& r);
  Matrix44& Rotate(const Quaternion& q);
  Matrix44& RotateX(float fAngle);
  Matrix44& RotateY(float fAngle);
  Matrix44& RotateZ(float fAngle);
  Matrix44& Scale(const Vector3& s) { return Scale(s.x, s.y, s.z); }
  Matrix44& Scale(float f) { return Scale(f, f, f); }
  Matrix44& Scale(float fX, float fY, float fZ);
  Matrix44& Translate(const Vector3& t) { return Translate(t.x, t.y, t.z); }
  Matrix44& Translate(float fX, float fY, float fZ);

  // False when any entry is NaN or infinite.
  bool IsValid() const;
  bool IsIdentity() const;

  Matrix44 operator+(const Matrix44& o) const;
  Matrix44 operator-(const Matrix44& o) const;
  Matrix44 operator-() const;
  Matrix44 operator*(float f) const;
  Matrix44 operator/(float f) const { return *this * (1.0f / f); }
  Matrix44& operator+=(const Matrix44& o);
  Matrix44& operator-=(const Matrix44& o);
  Matrix44& operator*=(float f);
  Matrix44& operator/=(float f) { return *this *= 1.0f / f; }
  // Full 4×4 product: the right operand is applied first.
  Matrix44 operator*(const Matrix44& o) const;
  Matrix44& operator*=(const Matrix44& o) { return *this = *this * o; }
  Matrix44& SetMultiply(const Matrix44& a, const Matrix44& b) { return *this = a * b; }
  Vector4 operator*(const Vector4& v) const;
  // Exact, over all sixteen floats.
  bool operator==(const Matrix44& o) const;
  // Every absolute difference ≤ fTolerance.
  bool Equals(const Matrix44& o, float fTolerance) const;

  Matrix44 GetTransposed() const;
  Matrix44& Transpose() { return *this = GetTransposed(); }
  // Transposes the 3×3 part only.
  Matrix44& TransposeAffine() { RowOps::Transpose(m); return *this; }
  // Cofactor expansion along row 0.
  float Determinant() const;
  // Longest x, y, z part among rows 0 to 2 (rows, where Matrix34 takes columns).
  float MaxScale() const;
  // MatrixLerp(a, b, t).
  Matrix44& Lerp(const Matrix44& a, const Matrix44& b, float t);

  // In-place inverses. InverseTR and InverseTRS work as Matrix34's and also
  // write the bottom row (0, 0, 0, 1). InverseAffine inverts the 3×3 part
  // through its adjugate and leaves a near-singular matrix (|det| < 0.00001)
  // unchanged; its bottom row is kept as it is.
  Matrix44& InverseTR();
  Matrix44& InverseTRS();
  Matrix44& InverseAffine();
  // General 4×4 inverse written to out; false (out untouched) for a singular matrix.
  bool Inverse(Matrix44& out, float* pDet = nullptr) const;
};

extern const Matrix44 M_MATRIX_IDENTITY, M_MATRIX_0, M_MATRIX_Z_REVERSAL;
extern const Matrix34 M_MATRIX34_IDENTITY, M_MATRIX34_0;
extern const Matrix33 M_MATRIX33_IDENTITY, M_MATRIX33_0;

inline Matrix33& Matrix33::SetIdentity() { return *this = M_MATRIX33_IDENTITY; }
inline Matrix44& Matrix44::SetIdentity() { return *this = M_MATRIX_IDENTITY; }

}  // namespace Arvenne::Math
