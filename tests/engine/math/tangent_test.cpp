#include "engine/math/tangent.h"

#include <gtest/gtest.h>

using Arvenne::Math::CalculateClampedTangent;

TEST(ClampedTangent, ChordBentTowardTheSteeperSide) {
  struct Case {
    float v0, t0, v1, t1, v2, t2;
    float tangent;
  } const cases[] = {
      {0, 0, 1, 1, 2, 2, 1.0f},           // straight line: the chord
      {0, 0, 5, 1, 1, 2, 0.0f},           // peak
      {5, 0, 0, 1, 4, 2, 0.0f},           // trough
      {0, 0, 0, 1, 1, 2, 0.0f},           // plateau before the key
      {1, 0, 3, 1, 1, 2, 0.0f},           // neighbours level
      {0, 0, 0.1f, 1, 1, 2, 0.2201201f},  // low third: bent toward the flat side
      {0, 0, 0.9f, 1, 1, 2, 0.2201201f},  // high third
      {1, 0, 0.9f, 1, 0, 2, -0.2201201f}, // falling, high third of the range
      {2, 0, 1, 1, 0, 2, -1.0f},
      {0, 0, 1, 0, 2, 0, 100000.0f},      // keys at one time: gaps become epsilon
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(c.tangent, CalculateClampedTangent(c.v0, c.t0, c.v1, c.t1, c.v2, c.t2), 1e-5f * (1 + c.tangent * c.tangent))
        << c.v0 << " " << c.v1 << " " << c.v2;
  }
}
