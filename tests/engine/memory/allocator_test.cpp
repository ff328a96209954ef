#include "engine/memory/allocator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/support/counted.h"

namespace {

using Arvenne::Test::Counted;
using Arvenne::Test::g_xCounters;

TEST(Allocator, BacksStandardContainers) {
  g_xCounters = {};
  {
    Arvenne::map<int, Counted> m;
    for (int i = 0; i < 100; ++i) m.emplace(i * 7 % 100, i);
    for (int i = 0; i < 100; i += 2) m.erase(i);
    EXPECT_EQ(m.size(), 50u);
    EXPECT_EQ(m.begin()->first, 1);
    EXPECT_EQ(m.at(7).Value(), 1);
    EXPECT_EQ(g_xCounters.Live(), 50);

    Arvenne::map<int, Counted> copy = m;
    Arvenne::map<int, Counted> moved = std::move(m);
    EXPECT_EQ(copy.size(), moved.size());

    Arvenne::set<std::string> names = {"b", "a"};
    EXPECT_EQ(*names.begin(), "a");
    Arvenne::unordered_map<int, int> hashed = {{1, 2}};
    EXPECT_EQ(hashed.at(1), 2);
  }
  EXPECT_EQ(g_xCounters.Live(), 0);
}

TEST(Allocator, AlignsOverAlignedElementsAndComparesEqual) {
  struct alignas(64) Wide {
    char bytes[64];
  };
  Arvenne::vector<Wide> wide(3);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(wide.data()) % 64, 0u);

  Arvenne::Memory::Allocator<int> a;
  Arvenne::Memory::Allocator<double> b(a);
  EXPECT_TRUE(a == b);
  EXPECT_THROW((void)a.allocate(SIZE_MAX / 2), std::bad_array_new_length);
}

}  // namespace
