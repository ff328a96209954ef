#include "engine/core/list.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/counted.h"

namespace {

using Arvenne::list;
using Arvenne::Test::Counted;
using Arvenne::Test::g_xCounters;

std::vector<int> Forward(const list<Counted>& l) {
  std::vector<int> out;
  for (const Counted& c : l) out.push_back(c.Value());
  return out;
}

std::vector<int> Backward(const list<Counted>& l) {
  std::vector<int> out;
  for (auto it = l.end(); it != l.begin();) out.push_back((--it)->Value());
  return out;
}

class ListTest : public ::testing::Test {
 protected:
  void SetUp() override { g_xCounters = {}; }
  void TearDown() override { EXPECT_EQ(g_xCounters.Live(), 0); }
};

TEST_F(ListTest, EditsKeepBothDirectionsLinked) {
  struct Case {
    const char* name;
    void (*op)(list<Counted>&);
    std::vector<int> expected;
  };
  const Case cases[] = {
      {"push_back", [](list<Counted>& l) { l.push_back(4); }, {1, 2, 3, 4}},
      {"push_front", [](list<Counted>& l) { l.push_front(0); }, {0, 1, 2, 3}},
      {"insert middle", [](list<Counted>& l) { l.insert(++l.begin(), 9); }, {1, 9, 2, 3}},
      {"insert end", [](list<Counted>& l) { l.insert(l.end(), 9); }, {1, 2, 3, 9}},
      {"erase first", [](list<Counted>& l) { EXPECT_EQ(l.erase(l.begin())->Value(), 2); }, {2, 3}},
      {"erase last", [](list<Counted>& l) { EXPECT_EQ(l.erase(--l.end()), l.end()); }, {1, 2}},
      {"erase range", [](list<Counted>& l) { l.erase(++l.begin(), l.end()); }, {1}},
      {"pop_front", [](list<Counted>& l) { l.pop_front(); }, {2, 3}},
      {"pop_back", [](list<Counted>& l) { l.pop_back(); }, {1, 2}},
      {"remove", [](list<Counted>& l) { EXPECT_EQ(l.remove(l.back()), 1); }, {1, 2}},
      {"clear", [](list<Counted>& l) { l.clear(); }, {}},
  };
  for (const Case& c : cases) {
    list<Counted> l = {1, 2, 3};
    c.op(l);
    EXPECT_EQ(Forward(l), c.expected) << c.name;
    std::vector<int> reversed(c.expected.rbegin(), c.expected.rend());
    EXPECT_EQ(Backward(l), reversed) << c.name;
    EXPECT_EQ(l.size(), static_cast<int>(c.expected.size())) << c.name;
    EXPECT_EQ(l.empty(), c.expected.empty()) << c.name;
    EXPECT_EQ(g_xCounters.Live(), static_cast<int>(c.expected.size())) << c.name;
  }
}

TEST_F(ListTest, CopiesAndMovesOwnTheirNodes) {
  list<Counted> a = {1, 2, 3};
  list<Counted> copy(a);
  copy.front() = Counted(7);
  EXPECT_EQ(Forward(a), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(Forward(copy), (std::vector<int>{7, 2, 3}));

  list<Counted> moved(std::move(a));
  EXPECT_TRUE(a.empty());
  EXPECT_EQ(a.begin(), a.end());
  a.push_back(5);  // the emptied list is usable again
  EXPECT_EQ(Backward(moved), (std::vector<int>{3, 2, 1}));

  copy = moved;
  EXPECT_EQ(Forward(copy), (std::vector<int>{1, 2, 3}));
  copy = copy;
  EXPECT_EQ(Forward(copy), (std::vector<int>{1, 2, 3}));

  list<Counted> empty;
  moved = std::move(empty);
  EXPECT_TRUE(moved.empty());
  EXPECT_EQ(Backward(moved), std::vector<int>{});

  a.swap(copy);
  EXPECT_EQ(Forward(a), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(Backward(copy), (std::vector<int>{5}));
  EXPECT_EQ(g_xCounters.Live(), 4);
}

TEST_F(ListTest, NodesAreSixteenByteAligned) {
  list<char> l;
  for (char c = 'a'; c < 'e'; ++c) {
    l.push_back(c);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(&l.back()) % 16, 0u);  // behind two links
  }
  EXPECT_EQ(*l.find('c'), 'c');
  EXPECT_EQ(l.find('z'), l.end());
}

}  // namespace
