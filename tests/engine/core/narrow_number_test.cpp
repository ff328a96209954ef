// The narrowing rule every reader of outside numbers asks.
#include "engine/core/narrow_number.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>

using Arvenne::Core::NarrowNumber;
using Arvenne::Core::NarrowToFloat;

namespace {

constexpr double c_dInf = std::numeric_limits<double>::infinity();
constexpr double c_dNan = std::numeric_limits<double>::quiet_NaN();

// Whether the value fits, and what lands, for each target type.
template <class T>
void Expect(double value, bool fits, T expected = T()) {
  T out = T(7);
  EXPECT_EQ(NarrowNumber(value, out), fits) << value;
  EXPECT_EQ(out, fits ? expected : T(7)) << value;
}

}  // namespace

TEST(NarrowNumber, FloatsTakeFiniteValuesWithinTheirRange) {
  Expect<float>(1.5, true, 1.5f);
  Expect<float>(-FLT_MAX, true, -FLT_MAX);
  Expect<float>(1e-300, true, 0.0f);  // underflow rounds, it is no overflow
  for (double refused : {1e300, -1e300, 1e39, c_dInf, -c_dInf, c_dNan}) Expect<float>(refused, false);
  Expect<double>(1e300, true, 1e300);
  Expect<double>(c_dNan, false);
}

TEST(NarrowNumber, IntegersTakeTheTruncationWhenItLiesWithinTheirRange) {
  Expect<int32_t>(3.9, true, 3);
  Expect<int32_t>(-3.9, true, -3);
  Expect<int32_t>(2147483647.5, true, 2147483647);
  Expect<int32_t>(-2147483648.0, true, INT32_MIN);
  for (double refused : {2147483648.0, -2147483649.0, 1e300, c_dInf, c_dNan}) Expect<int32_t>(refused, false);
  Expect<uint32_t>(4294967295.0, true, 4294967295u);
  Expect<uint32_t>(-0.5, true, 0u);
  for (double refused : {4294967296.0, -1.0}) Expect<uint32_t>(refused, false);
  Expect<int64_t>(-9223372036854775808.0, true, INT64_MIN);
  Expect<int64_t>(9223372036854775808.0, false);
  Expect<uint64_t>(18446744073709549568.0, true, 18446744073709549568ull);
  Expect<uint64_t>(18446744073709551616.0, false);
  Expect<int16_t>(32768.0, false);
  Expect<uint8_t>(255.0, true, 255);
}

TEST(NarrowNumber, NarrowToFloatIsDefinedForEveryInput) {
  EXPECT_EQ(NarrowToFloat(0.25), 0.25f);
  EXPECT_EQ(NarrowToFloat(1e300), std::numeric_limits<float>::infinity());
  EXPECT_EQ(NarrowToFloat(-1e300), -std::numeric_limits<float>::infinity());
  EXPECT_TRUE(std::isnan(NarrowToFloat(c_dNan)));
}
