#include "engine/physics/bullet/bt_utility.h"

#include <gtest/gtest.h>

using namespace Arvenne;
using Math::Vector3;

TEST(BtUtility, TriangleBoxOverlap) {
  const Vector3 center(0.0f, 0.0f, 0.0f), half(1.0f, 1.0f, 1.0f);
  struct Case {
    const char* name;
    Vector3 a, b, c;
    bool overlaps;
  } cases[] = {
      {"inside", {-0.5f, -0.5f, 0.0f}, {0.5f, -0.5f, 0.0f}, {0.0f, 0.5f, 0.0f}, true},
      {"in a face plane, touching", {-0.5f, -0.5f, 1.0f}, {0.5f, -0.5f, 1.0f}, {0.0f, 0.5f, 1.0f}, true},
      {"bounds miss on one axis", {-0.5f, -0.5f, 1.5f}, {0.5f, -0.5f, 1.5f}, {0.0f, 0.5f, 2.0f}, false},
      {"crossing the box", {-5.0f, 0.0f, -5.0f}, {5.0f, 0.0f, -5.0f}, {0.0f, 0.0f, 5.0f}, true},
      // Bounds overlap, but an edge axis separates: a triangle past a corner.
      {"past a corner", {1.2f, 2.0f, 0.0f}, {2.0f, 1.2f, 0.0f}, {2.0f, 2.0f, 0.5f}, false},
      {"plane misses", {3.0f, -3.0f, 0.9f}, {-3.0f, -3.0f, 3.0f}, {-3.0f, 3.0f, 3.0f}, false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    EXPECT_EQ(Physics::BtUtility::intersectTriangleBox(center, half, test.a, test.b, test.c), test.overlaps);
  }
}
