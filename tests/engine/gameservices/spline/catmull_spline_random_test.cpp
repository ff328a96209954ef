// The spline fuzzer's body on seeded random inputs, so every CI run covers
// it: random, coincident, back-and-forth, huge and non-finite points, open or
// closed, then every query. Each call must end; bounded points give no NaN.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "engine/core/log.h"
#include "fuzz/spline_fuzz.h"

namespace {

TEST(CatmullSplineRandom, EveryQueryEndsWithoutNaN) {
  SplineFuzz::QuietAsserts quiet;
  const Arvenne::LogCallback previous = Arvenne::UserLogCallback;
  Arvenne::UserLogCallback = nullptr;  // malformed frames warn on purpose
  std::mt19937 random(20240542u);
  std::vector<uint8_t> bytes;
  for (int run = 0; run < 240; ++run) {
    bytes.resize(64 + random() % 256);
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
    // The size class of the points (bits 1-2 of the first byte): mostly a few
    // metres and any bit pattern; fewer of the kilometre and 1e6 m splines,
    // whose segments take the full sub-step budget.
    const int kind = run % 20;
    const int size = kind == 0 ? 2 : (kind <= 2 ? 1 : (kind <= 8 ? 3 : 0));
    bytes[0] = static_cast<uint8_t>((bytes[0] & ~6u) | (size << 1));
    const char* broken = SplineFuzz::Run(bytes.data(), bytes.size());
    ASSERT_EQ(broken, nullptr) << "run " << run << ": " << broken;
  }
  Arvenne::UserLogCallback = previous;
}

}  // namespace
