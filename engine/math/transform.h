// Builders and combinators of the math value types: rotation, projection and
// look-at matrices, quaternion builders, interpolation and point/vector
// transforms. Builders take their output first and return it.
//
// Projections produce reversed depth: the near plane maps to depth 1 and the
// far plane to 0, for left-handed (view along +z, w = z) and right-handed
// (view along −z, w = −z) cameras alike. Rotations follow the right-hand rule.
#pragma once

#include "engine/math/matrix.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"

namespace Arvenne::Math {

// Rotation matrices -----------------------------------------------------------
Matrix44* MatrixRotationX(Matrix44* out, float fAngle);
Matrix44* MatrixRotationY(Matrix44* out, float fAngle);
Matrix44* MatrixRotationZ(Matrix44* out, float fAngle);
// Rz(az)·Ry(ay)·Rx(ax): about x first.
Matrix44* MatrixRotationXYZ(Matrix44* out, float fAx, float fAy, float fAz);
// Ry(a3)·Rz(a2)·Rx(a1): the angles in the order they are applied.
Matrix44* MatrixRotationXZY(Matrix44* out, float fA1, float fA2, float fA3);
// Ry(e.y)·Rx(e.x)·Rz(e.z), zero translation.
Matrix34 MatrixRotationEuler(const Vector3& e);
// Angles e with m = Rz(e.z)·Rx(e.x)·Ry(e.y), the order of QuaternionFromEuler.
Vector3 MatrixGetRotationEuler(const Matrix34& m);
Matrix33* MatrixRotationAngleAxis(Matrix33* out, const AngleAxis* r);
Matrix34* MatrixRotationAngleAxis(Matrix34* out, const AngleAxis* r);
Matrix44* MatrixRotationAngleAxis(Matrix44* out, const AngleAxis* r);
// Accepts non-unit quaternions (scaled by 2/|q|²); the zero quaternion gives the identity.
Matrix33* MatrixRotationQuaternion(Matrix33* out, const Quaternion* q);
Matrix34* MatrixRotationQuaternion(Matrix34* out, const Quaternion* q);
Matrix44* MatrixRotationQuaternion(Matrix44* out, const Quaternion* q);

// Cameras and projections -----------------------------------------------------
// Camera-to-world matrices: columns right, up, forward and the eye position.
Matrix44* MatrixLookAtLH(Matrix44* out, const Vector3& eye, const Vector3& at, const Vector3& up);
Matrix44* MatrixLookAtRH(Matrix44* out, const Vector3& eye, const Vector3& at, const Vector3& up);
// fFov is the horizontal field of view, fAspect width over height.
Matrix44* MatrixPerspectiveFovLH(Matrix44* out, float fFov, float fNear, float fFar, float fAspect);
Matrix44* MatrixPerspectiveFovRH(Matrix44* out, float fFov, float fNear, float fFar, float fAspect);
Matrix44* MatrixPerspectiveOffCenterLH(Matrix44* out, float l, float r, float b, float t, float fNear, float fFar);
Matrix44* MatrixPerspectiveOffCenterRH(Matrix44* out, float l, float r, float b, float t, float fNear, float fFar);
Matrix44* MatrixOrthoLH(Matrix44* out, float w, float h, float fNear, float fFar);
Matrix44* MatrixOrthoRH(Matrix44* out, float w, float h, float fNear, float fFar);
Matrix44* MatrixOrthoOffCenterLH(Matrix44* out, float l, float r, float b, float t, float fNear, float fFar);
Matrix44* MatrixOrthoOffCenterRH(Matrix44* out, float l, float r, float b, float t, float fNear, float fFar);
// A linear box mapping (no perspective, depth not reversed): x in [l, r] and
// y in [b, t] to [-1, 1], z in [near, far] to [0, 1].
Matrix44* MatrixFrustum(Matrix44* out, float l, float r, float b, float t, float fNear, float fFar);

// Interpolation ---------------------------------------------------------------
// Rotation by slerp, per-axis scale and translation linearly.
Matrix34 MatrixLerp(const Matrix34& a, const Matrix34& b, float t);
Matrix44* MatrixLerp(Matrix44* out, const Matrix44* a, const Matrix44* b, float t);

// Quaternions -----------------------------------------------------------------
Quaternion* QuaternionRotationAngleAxis(Quaternion* out, const AngleAxis* r);
Quaternion* QuaternionRotationAngleAxis(Quaternion* out, const Vector3* axis, float fAngle);
// Rz(e.z)·Rx(e.x)·Ry(e.y): about y first.
Quaternion QuaternionFromEuler(const Vector3& e);
// From the rotation part; the result has unit length.
Quaternion* QuaternionRotationMatrix(Quaternion* out, const Matrix33* m);
Quaternion* QuaternionRotationMatrix(Quaternion* out, const Matrix34* m);
Quaternion* QuaternionRotationMatrix(Quaternion* out, const Matrix44* m);
// Shortest rotation taking unit vector from onto unit vector to; opposite
// vectors give a half-turn about a perpendicular axis, or the fallback.
Quaternion QuaternionRotationVectors(const Vector3& from, const Vector3& to);
Quaternion QuaternionRotationVectors(const Vector3& from, const Vector3& to, const Vector3& fallback);
// Hamilton product a·b (b applied first).
Quaternion QuaternionMultiply(const Quaternion& a, const Quaternion& b);
// Shortest-arc spherical interpolation; falls back to a normalised linear
// blend when the two are nearly equal.
Quaternion* QuaternionSlerp(Quaternion* out, const Quaternion* q0, const Quaternion* q1, float t);

// Point and vector transforms -------------------------------------------------
Vector3* PointTransform(Vector3* out, const Matrix34* m, const Vector3* p);
Vector3* PointTransform(Vector3* out, const Matrix44* m, const Vector3* p);  // bottom row ignored
// Full projective transform with w = 1, divided by the resulting w (unguarded).
Vector3* PointTransformCoord(Vector3* out, const Matrix44* m, const Vector3* p);
Vector3 VectorTransform(const Matrix33& m, const Vector3& v);
Vector3 VectorTransform(const Matrix34& m, const Vector3& v);
Vector3 VectorTransform(const Matrix44& m, const Vector3& v);
Vector4 VectorTransform(const Matrix33& m, const Vector4& v);
Vector4 VectorTransform(const Matrix34& m, const Vector4& v);
Vector4 VectorTransform(const Matrix44& m, const Vector4& v);
Vector3 VectorTransform(const Quaternion& q, const Vector3& v);
Vector3* VectorTransform(Vector3* out, const AngleAxis* r, const Vector3* v);
// Pulls a unit v back onto the edge of the cone around the unit axis when it lies outside.
Vector3& VectorClampToCone(Vector3& v, const Vector3& axis, float fAngle);
// Rotates a towards b by t of the angle between them, blending the lengths.
Vector3 VectorSlerp(float t, const Vector3& a, const Vector3& b);

// Affine inverse and product --------------------------------------------------
// Inverse of a matrix with orthogonal columns (no shear); a zero column is not guarded.
Matrix34* Matrix34InverseTRS(Matrix34* out, const Matrix34* m);
Matrix34* Matrix34Multiply(Matrix34* out, const Matrix34* a, const Matrix34* b);

}  // namespace Arvenne::Math
