// Tolerance checks shared by the math tests.
#pragma once

#include <gtest/gtest.h>

#include "engine/math/matrix.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"

namespace Arvenne::Math::Test {

constexpr float c_fTol = 0.00001f;

inline ::testing::AssertionResult Near(const Vector3& a, const Vector3& b, float tol = c_fTol) {
  if (std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", "
                                       << b.y << ", " << b.z << ")";
}

inline ::testing::AssertionResult Near(const Quaternion& a, const Quaternion& b, float tol = c_fTol) {
  if (std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol &&
      std::fabs(a.w - b.w) <= tol) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ", " << a.w << ") vs ("
                                       << b.x << ", " << b.y << ", " << b.z << ", " << b.w << ")";
}

// q and -q are the same rotation.
inline ::testing::AssertionResult SameRotation(const Quaternion& a, const Quaternion& b, float tol = c_fTol) {
  return a.Dot(b) < 0.0f ? Near(a, -b, tol) : Near(a, b, tol);
}

inline ::testing::AssertionResult Near(const float* a, const float* b, int n, float tol = c_fTol) {
  for (int i = 0; i < n; ++i) {
    if (!(std::fabs(a[i] - b[i]) <= tol)) {
      return ::testing::AssertionFailure() << "entry " << i << ": " << a[i] << " vs " << b[i];
    }
  }
  return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult Near(const Matrix44& a, const Matrix44& b, float tol = c_fTol) {
  return Near(a.m, b.m, 16, tol);
}

inline ::testing::AssertionResult Near(const Matrix34& a, const Matrix34& b, float tol = c_fTol) {
  return Near(a.m, b.m, 12, tol);
}

}  // namespace Arvenne::Math::Test
