// Splines the spline tests share, tolerance checks and the allocation counter.
#pragma once

#include <gtest/gtest.h>

#include <cmath>

#include "engine/gameservices/spline/catmull_spline.h"
#include "tests/support/allocation_counter.h"

namespace SplineTest {

using Arvenne::GameServices::CatmullSpline;
using Arvenne::Math::Matrix34;
using Arvenne::Math::Vector3;
using Arvenne::Math::Vector4;
using CurvatureInfos = CatmullSpline::CatmullIterator::CurvatureInfos;

constexpr float c_fPi = 3.14159265358979f;
constexpr float c_fArcRadius = 50.0f;
constexpr float c_fArcStep = c_fPi / 12.0f;  // 15 degrees

inline ::testing::AssertionResult Near(const Vector3& a, const Vector3& b, float tolerance) {
  if (std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance && std::fabs(a.z - b.z) <= tolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y
                                       << ", " << b.z << ") within " << tolerance;
}

inline ::testing::AssertionResult Finite(const Vector3& v) {
  if (!std::isnan(v.x) && !std::isnan(v.y) && !std::isnan(v.z)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}

// Points given in world space, built.
inline void Build(CatmullSpline& spline, std::initializer_list<Vector3> points, bool closed = false) {
  spline.Clear();
  spline.SetClosed(closed);
  for (const Vector3& p : points) spline.AddCp(p);
  spline.Rebuild();
}

// Five points 25 m apart along +X.
inline void BuildStraight(CatmullSpline& spline) {
  Build(spline, {{0, 0, 0}, {25, 0, 0}, {50, 0, 0}, {75, 0, 0}, {100, 0, 0}});
}

inline Vector3 ArcPoint(float angle) {
  return {c_fArcRadius * std::cos(angle), c_fArcRadius * std::sin(angle), 0.0f};
}

// Seven points every 15 degrees on a circle of radius 50 round the origin,
// anticlockwise from (50, 0, 0): a quarter circle, open.
inline void BuildArc(CatmullSpline& spline) {
  spline.Clear();
  for (int k = 0; k < 7; ++k) spline.AddCp(ArcPoint(c_fArcStep * static_cast<float>(k)));
  spline.Rebuild();
}

using Arvenne::Test::AllocationCounter;

}  // namespace SplineTest
