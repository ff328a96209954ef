// The race-line enumerations and the segment geometry routines.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "racing/utils/race_line_utils.h"

namespace Arvenne::Racing {
namespace {

using Math::Vector3;

void ExpectNear(const Vector3& actual, const Vector3& expected, const char* what) {
  EXPECT_NEAR(actual.x, expected.x, 1e-5f) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-5f) << what;
  EXPECT_NEAR(actual.z, expected.z, 1e-5f) << what;
}

template <class E>
void ExpectTable(const std::initializer_list<std::pair<const char*, int>>& rows) {
  ASSERT_EQ(E::GetCount(), rows.size());
  int i = 0;
  for (const auto& [name, value] : rows) {
    EXPECT_STREQ(E::GetStart()[i].m_Name.c_str(), name);
    EXPECT_EQ(E::GetStart()[i].m_iValue, value) << name;
    ++i;
  }
}

TEST(RaceLineEnumerations, TablesListTheirNamesValuesAndTerminator) {
  ExpectTable<Tz5RaceLineOptimizationType>({{"E_CLASSIC", 0}, {"E_SYMMETRIC", 1}, {"E_ASYMMETRIC", 2}, {"The end", 3}});
  ExpectTable<Tz5RaceLineSystem>({{"E_SPRING", 0}, {"E_DENSITY_PROBABILITY", 1}, {"The end", 2}});
  // Defaults are the first entries.
  EXPECT_STREQ(Tz5RaceLineOptimizationType().GetName(), "E_CLASSIC");
  EXPECT_STREQ(Tz5RaceLineSystem().GetName(), "E_SPRING");
}

TEST(PointSegmentDistance, Cases) {
  const float tiny = std::numeric_limits<float>::denorm_min();
  struct Case {
    const char* name;
    Vector3 p, a, b, nearest;
    float distanceSq;
  } cases[] = {
      {"A equals B", {3, 4, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, 25.0f},
      {"interior point", {5, 2, 0}, {0, 0, 0}, {10, 0, 0}, {5, 0, 0}, 4.0f},
      {"before A", {-3, 4, 0}, {0, 0, 0}, {10, 0, 0}, {0, 0, 0}, 25.0f},
      {"beyond B along the line", {13, 0, 0}, {0, 0, 0}, {10, 0, 0}, {10, 0, 0}, 9.0f},
      {"beyond B off the line", {13, 4, 0}, {0, 0, 0}, {10, 0, 0}, {10, 0, 0}, 25.0f},
      {"on A", {0, 0, 0}, {0, 0, 0}, {10, 0, 0}, {0, 0, 0}, 0.0f},
      // Ends a denormal apart: the squared length underflows to 0.
      {"near-equal ends", {1, 0, 0}, {0, 0, 0}, {tiny, 0, 0}, {0, 0, 0}, 1.0f},
  };
  for (const Case& c : cases) {
    Vector3 nearest(99.0f, 99.0f, 99.0f);
    const float d = PointSegmentDistanceSq(c.p, c.a, c.b, nearest);
    EXPECT_FALSE(std::isnan(d)) << c.name;
    EXPECT_NEAR(d, c.distanceSq, 1e-4f) << c.name;
    ExpectNear(nearest, c.nearest, c.name);
  }
}

TEST(SegmentSegmentDistance, Cases) {
  struct Case {
    const char* name;
    Vector3 a, b, c, d;
    float distanceSq;
    Vector3 nearestOnAB, nearestOnCD;
  } cases[] = {
      {"parallel side by side at 2", {0, 0, 0}, {10, 0, 0}, {0, 2, 0}, {10, 2, 0}, 4.0f, {10, 0, 0}, {10, 2, 0}},
      {"collinear apart", {0, 0, 0}, {10, 0, 0}, {13, 0, 0}, {20, 0, 0}, 9.0f, {10, 0, 0}, {13, 0, 0}},
      // Crossing in their middles: only the ends are measured, 5 away.
      {"crossing, measured by their ends", {-5, 0, 0}, {5, 0, 0}, {0, -5, 0}, {0, 5, 0}, 25.0f, {0, 0, 0},
       {0, 0, 0}},
      {"touching at an end", {0, 0, 0}, {10, 0, 0}, {10, 0, 0}, {10, 5, 0}, 0.0f, {10, 0, 0}, {10, 0, 0}},
  };
  for (const Case& c : cases) {
    Vector3 onAB, onCD;
    EXPECT_NEAR(SegmentSegmentDistanceSq(c.a, c.b, c.c, c.d, onAB, onCD), c.distanceSq, 1e-4f) << c.name;
    // The first output is the point of A-B nearest to D, the second the
    // point of C-D nearest to B.
    ExpectNear(onAB, c.nearestOnAB, c.name);
    ExpectNear(onCD, c.nearestOnCD, c.name);
  }
}

TEST(IntersectLinePlane, Cases) {
  const Vector3 untouched(7.0f, 7.0f, 7.0f);
  struct Case {
    const char* name;
    Vector3 p0, p1, n;
    float w;
    int result;
    Vector3 out;
  } cases[] = {
      {"P0 on the plane, parallel", {1, 2, 0}, {5, 2, 0}, {0, 0, 1}, 0.0f, 2, untouched},
      {"one unit above, parallel", {1, 2, 1}, {5, 2, 1}, {0, 0, 1}, 0.0f, 0, untouched},
      {"through z = 0", {0, 0, 1}, {0, 0, 2}, {0, 0, 1}, 0.0f, 1, {0, 0, 0}},
      {"beyond P1", {1, 1, 5}, {1, 1, 4}, {0, 0, 1}, 0.0f, 1, {1, 1, 0}},
      {"offset plane z = 3", {2, 0, 0}, {2, 0, 1}, {0, 0, 1}, -3.0f, 1, {2, 0, 3}},
      {"slanted line", {0, 0, 2}, {1, 0, 1}, {0, 0, 1}, 0.0f, 1, {2, 0, 0}},
  };
  for (const Case& c : cases) {
    Vector3 out = untouched;
    EXPECT_EQ(IntersectLinePlane(c.p0, c.p1, c.n, c.w, out), c.result) << c.name;
    ExpectNear(out, c.out, c.name);
  }
}

}  // namespace
}  // namespace Arvenne::Racing
