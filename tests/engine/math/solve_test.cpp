#include "engine/math/solve.h"

#include <gtest/gtest.h>

using namespace Arvenne::Math;

TEST(PolynomialRoots, CubicRootOrder) {
  struct Case {
    double c[4];
    int count;
    double roots[3];
  } const cases[] = {
      {{1, -6, 11, -6}, 3, {3, 1, 2}},  // largest, smallest, middle
      {{2, -12, 22, -12}, 3, {3, 1, 2}},
      {{1, 0, 0, -8}, 1, {2, -1, -1}},  // then the real part of the complex pair
      {{1, -3, 3, -1}, 3, {1, 1, 1}},   // triple root
  };
  for (const Case& c : cases) {
    double roots[3];
    ASSERT_EQ(c.count, SolveCubic(roots, c.c[0], c.c[1], c.c[2], c.c[3]));
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(c.roots[i], roots[i], 1e-9) << i;
  }
}

TEST(PolynomialRoots, QuarticPairsInOrder) {
  struct Case {
    double c[5];
    int count;
    double roots[4];
  } const cases[] = {
      {{1, 0, -5, 0, 4}, 4, {1, 2, -2, -1}},
      {{1, -10, 35, -50, 24}, 4, {3, 4, 1, 2}},
      {{1, 0, 0, 0, -1}, 2, {-1, 1}},
      {{1, 0, 0, 0, 1}, 0, {}},
  };
  for (const Case& c : cases) {
    double roots[4];
    ASSERT_EQ(c.count, SolveQuartic(roots, c.c[0], c.c[1], c.c[2], c.c[3], c.c[4]));
    for (int i = 0; i < c.count; ++i) EXPECT_NEAR(c.roots[i], roots[i], 1e-6) << c.c[1] << " root " << i;
  }
}
