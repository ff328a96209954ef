#include "engine/core/sorted_pair_vector.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/counted.h"

namespace {

using Arvenne::Core::SortedPairVector;
using Arvenne::Test::Counted;
using Arvenne::Test::g_xCounters;

template <typename V>
std::vector<int> Keys(const V& v) {
  std::vector<int> keys;
  for (const auto& pair : v) keys.push_back(pair.first);
  return keys;
}

TEST(SortedPairVector, KeepsKeysOrderedAndUnique) {
  g_xCounters = {};
  {
    SortedPairVector<int, Counted> v;
    for (int key : {5, 1, 3}) {
      auto [it, inserted] = v.insert(key, Counted(key * 10));
      EXPECT_TRUE(inserted);
      EXPECT_EQ(it->first, key);
    }
    EXPECT_EQ(Keys(v), (std::vector<int>{1, 3, 5}));
    // Middle and front inserts into a full vector grow by exactly one slot.
    EXPECT_EQ(v.capacity(), 3);

    auto [it, inserted] = v.insert(3, Counted(99));
    EXPECT_FALSE(inserted);
    EXPECT_EQ(v.IndexFromIt(it), 1);
    EXPECT_EQ(it->second.Value(), 30);
    EXPECT_EQ(v.size(), 3);

    v.insert(7, Counted(70));
    EXPECT_EQ(Keys(v), (std::vector<int>{1, 3, 5, 7}));
    EXPECT_EQ(v.capacity(), 6);
    EXPECT_EQ(g_xCounters.Live(), 4);
  }
  EXPECT_EQ(g_xCounters.Live(), 0);
}

TEST(SortedPairVector, LooksUpByBinarySearch) {
  SortedPairVector<int, int> v;
  for (int key : {8, 2, 6, 4, 0}) v.insert(key, key + 100);

  struct Case {
    int key, index;
  };
  const Case cases[] = {{0, 0}, {2, 1}, {4, 2}, {8, 4}, {-1, -1}, {3, -1}, {9, -1}};
  for (const Case& c : cases) {
    EXPECT_EQ(v.FindIndex(c.key), c.index) << c.key;
    EXPECT_EQ(v.ContainsKey(c.key), c.index >= 0) << c.key;
    const int* value = v.GetValue(c.key);
    if (c.index >= 0) {
      ASSERT_NE(value, nullptr);
      EXPECT_EQ(*value, c.key + 100);
      EXPECT_EQ(v.find(c.key), v.begin() + c.index);
    } else {
      EXPECT_EQ(value, nullptr);
      EXPECT_EQ(v.find(c.key), v.end());
    }
  }
  EXPECT_EQ(v.lower_bound(5)->first, 6);
  EXPECT_EQ(v.lower_bound(9), v.end());

  EXPECT_TRUE(v.EraseKey(4));
  EXPECT_FALSE(v.EraseKey(4));
  EXPECT_EQ(Keys(v), (std::vector<int>{0, 2, 6, 8}));
  // Plain pairs stay plain, so the array relocates them with byte copies.
  static_assert(std::is_trivially_copyable_v<SortedPairVector<int, int>::value_type>);
}

}  // namespace
