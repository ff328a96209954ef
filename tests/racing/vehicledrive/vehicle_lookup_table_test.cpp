// The drive model's piecewise-linear table.
#include <gtest/gtest.h>

#include <initializer_list>
#include <limits>
#include <utility>

#include "racing/vehicledrive/vehicle_lookup_table.h"

namespace Arvenne::Racing {
namespace {

PxFixedSizeLookupTable<5> Table(std::initializer_list<std::pair<float, float>> pairs) {
  PxFixedSizeLookupTable<5> table;
  for (const auto& p : pairs) table.addPair(p.first, p.second);
  return table;
}

TEST(VehicleLookupTable, Evaluation) {
  const auto three = Table({{0.0f, 1.0f}, {1.0f, 3.0f}, {2.0f, 2.0f}});
  struct Case {
    const char* what;
    PxFixedSizeLookupTable<5> table;
    float x, y;
  } cases[] = {
      {"no pair", Table({}), 0.5f, 0.0f},
      {"one pair, left of it", Table({{1.0f, 7.0f}}), -3.0f, 7.0f},
      {"one pair, right of it", Table({{1.0f, 7.0f}}), 30.0f, 7.0f},
      {"below the first x", three, -1.0f, 1.0f},
      {"first segment", three, 0.5f, 2.0f},
      {"an interior x takes the segment it starts", three, 1.0f, 3.0f},
      {"second segment", three, 1.5f, 2.5f},
      {"at the last x", three, 2.0f, 2.0f},
      {"beyond the last x", three, 9.0f, 2.0f},
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(c.table.getYVal(c.x), c.y) << c.what;
}

TEST(VehicleLookupTable, CapacityAndValidity) {
  PxFixedSizeLookupTable<2> table;
  EXPECT_TRUE(table.addPair(0.0f, 1.0f));
  EXPECT_TRUE(table.addPair(1.0f, 2.0f));
  EXPECT_FALSE(table.addPair(2.0f, 3.0f));
  EXPECT_EQ(table.getNbDataPairs(), 2u);
  EXPECT_TRUE(table.isValid());
  table.m_uiNbDataPairs = 3;  // written past the capacity
  EXPECT_FALSE(table.isValid());
  EXPECT_FLOAT_EQ(table.getYVal(5.0f), 2.0f);  // still reads only what exists
  table.m_uiNbDataPairs = 2;
  table.m_afDataPairs[1] = std::numeric_limits<float>::quiet_NaN();
  EXPECT_FALSE(table.isValid());
}

}  // namespace
}  // namespace Arvenne::Racing
