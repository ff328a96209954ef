#include "engine/core/array.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/counted.h"

namespace {

using Arvenne::Array;
using Arvenne::Test::Counted;
using Arvenne::Test::CountedMayThrowMove;
using Arvenne::Test::g_xCounters;

int ValueOf(int v) { return v; }
template <bool B>
int ValueOf(const Arvenne::Test::CountedT<B>& v) { return v.Value(); }

template <typename A>
std::vector<int> Values(const A& a) {
  std::vector<int> out;
  for (const auto& e : a) out.push_back(ValueOf(e));
  return out;
}

template <typename T>
Array<T> Make(std::initializer_list<int> values, int capacity = 0) {
  Array<T> a;
  a.reserve(capacity);
  for (int v : values) a.push_back(T(v));
  return a;
}

// Plain values (byte relocation), elements moved on growth, elements copied.
template <typename T>
class ArrayTyped : public ::testing::Test {
 protected:
  void SetUp() override { g_xCounters = {}; }
  void TearDown() override { EXPECT_EQ(g_xCounters.Live(), 0); }
};
using ElementTypes = ::testing::Types<int, Counted, CountedMayThrowMove>;
TYPED_TEST_SUITE(ArrayTyped, ElementTypes);

TYPED_TEST(ArrayTyped, PushBackDoublesCapacityFromOne) {
  Array<TypeParam> a;
  const int expected[] = {1, 2, 4, 4, 8};
  for (int i = 0; i < 5; ++i) {
    a.push_back(TypeParam(i + 10));
    EXPECT_EQ(a.capacity(), expected[i]) << "after " << i + 1;
  }
  EXPECT_EQ(Values(a), (std::vector<int>{10, 11, 12, 13, 14}));
  if (!std::is_same_v<TypeParam, int>) {
    EXPECT_EQ(g_xCounters.Live(), 5);
  }
}

TYPED_TEST(ArrayTyped, InsertGrowsExactlyWhenFullAndShiftsInPlaceOtherwise) {
  struct Case {
    int count, reserved, index, capacityAfter;
  };
  const Case cases[] = {
      {8, 8, 0, 9},  // full, front: exactly one more slot
      {3, 3, 1, 4},  // full, middle
      {3, 3, 3, 6},  // at the end: the doubling rule
      {3, 4, 1, 4},  // spare room: no allocation
      {3, 4, 0, 4},  //
      {0, 0, 0, 1},  // empty
  };
  for (const Case& c : cases) {
    Array<TypeParam> a;
    a.reserve(c.reserved);
    std::vector<int> expected;
    for (int i = 0; i < c.count; ++i) {
      a.push_back(TypeParam(i));
      expected.push_back(i);
    }
    const TypeParam* at = a.insert(a.begin() + c.index, TypeParam(99));
    expected.insert(expected.begin() + c.index, 99);
    EXPECT_EQ(a.IndexFromIt(at), c.index);
    EXPECT_EQ(Values(a), expected) << c.count << "/" << c.reserved << " at " << c.index;
    EXPECT_EQ(a.capacity(), c.capacityAfter) << c.count << "/" << c.reserved << " at " << c.index;
  }
}

TYPED_TEST(ArrayTyped, RemovalKeepsOrderAndCapacity) {
  struct Case {
    const char* name;
    std::function<void(Array<TypeParam>&)> op;
    std::vector<int> expected;
  };
  const Case cases[] = {
      {"RemoveAt(0)", [](auto& a) { a.RemoveAt(0); }, {1, 2, 3, 4, 5}},
      {"RemoveAt(2,3)", [](auto& a) { a.RemoveAt(2, 3); }, {0, 1, 5}},
      {"erase(last)", [](auto& a) { a.erase(a.end() - 1); }, {0, 1, 2, 3, 4}},
      {"erase(empty range)", [](auto& a) { a.erase(a.begin() + 2, a.begin() + 2); },
       {0, 1, 2, 3, 4, 5}},
      {"erase(all)", [](auto& a) { a.erase(a.begin(), a.end()); }, {}},
      {"pop_back", [](auto& a) { a.pop_back(); }, {0, 1, 2, 3, 4}},
      {"shrink(2)", [](auto& a) { a.shrink(2); }, {0, 1}},
      {"shrink(past end)", [](auto& a) { a.shrink(9); }, {0, 1, 2, 3, 4, 5}},
      {"resize(1)", [](auto& a) { a.resize(1); }, {0}},
      {"clear", [](auto& a) { a.clear(); }, {}},
      {"SwapAndPop(1)", [](auto& a) { a.SwapAndPop(1); }, {0, 5, 2, 3, 4}},
      {"SwapAndPop(last)", [](auto& a) { a.SwapAndPop(5); }, {0, 1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    Array<TypeParam> a = Make<TypeParam>({0, 1, 2, 3, 4, 5});
    ASSERT_EQ(a.capacity(), 8);
    c.op(a);
    EXPECT_EQ(Values(a), c.expected) << c.name;
    EXPECT_EQ(a.capacity(), 8) << c.name;
    if (!std::is_same_v<TypeParam, int>) {
      EXPECT_EQ(g_xCounters.Live(), static_cast<int>(c.expected.size())) << c.name;
    }
  }
}

TYPED_TEST(ArrayTyped, SearchAndRemoveByValueStartFromTheEnd) {
  Array<TypeParam> a = Make<TypeParam>({7, 3, 7});
  EXPECT_EQ(a.Find(TypeParam(7)), 2);
  EXPECT_EQ(a.Find(TypeParam(7), 2), 0);
  EXPECT_EQ(a.Find(TypeParam(3), 1), -1);
  EXPECT_EQ(a.Find(TypeParam(7), 100), 2);
  EXPECT_EQ(a.Find(TypeParam(9)), -1);
  EXPECT_TRUE(a.Contains(TypeParam(3)));
  EXPECT_FALSE(a.Contains(TypeParam(9)));

  EXPECT_EQ(a.Remove(TypeParam(7)), 2);
  EXPECT_EQ(Values(a), (std::vector<int>{7, 3}));
  EXPECT_EQ(a.Remove(TypeParam(9)), -1);
  EXPECT_FALSE(a.erase(TypeParam(9)));
  EXPECT_TRUE(a.erase(TypeParam(7)));
  EXPECT_EQ(Values(a), (std::vector<int>{3}));

  Array<TypeParam> b = Make<TypeParam>({1, 2, 3});
  b.SwapAndPop(0);
  EXPECT_EQ(Values(b), (std::vector<int>{3, 2}));
}

// Arguments that refer to the array's own elements must be read before the
// storage they live in is moved or freed.
TYPED_TEST(ArrayTyped, ArgumentsTakenFromOwnElementsSurviveReallocation) {
  struct Case {
    const char* name;
    int reserved;
    std::function<void(Array<TypeParam>&)> op;
    std::vector<int> expected;
  };
  const Case cases[] = {
      {"push_back(front) full", 0, [](auto& a) { a.push_back(a[0]); }, {1, 2, 3, 1}},
      {"emplace_back(back) full", 0, [](auto& a) { a.emplace_back(a.back()); }, {1, 2, 3, 3}},
      {"insert(front, back) full", 0, [](auto& a) { a.insert(a.begin(), a[2]); }, {3, 1, 2, 3}},
      {"insert(front, back) spare", 8, [](auto& a) { a.insert(a.begin(), a[2]); }, {3, 1, 2, 3}},
      {"insert(1, 1) spare", 8, [](auto& a) { a.insert(a.begin() + 1, a[1]); }, {1, 2, 2, 3}},
      {"push_front(back) spare", 8, [](auto& a) { a.push_front(a.back()); }, {3, 1, 2, 3}},
      {"Append(self) full", 0, [](auto& a) { a.Append(a); }, {1, 2, 3, 1, 2, 3}},
      {"insert(self range)", 0, [](auto& a) { a.insert(a.begin() + 1, a.begin(), a.end()); },
       {1, 1, 2, 3, 2, 3}},
      {"resize(5, back)", 0, [](auto& a) { a.resize(5, a.back()); }, {1, 2, 3, 3, 3}},
      {"assign(2, [1])", 0, [](auto& a) { a.assign(2, a[1]); }, {2, 2}},
      {"assign(own range)", 0, [](auto& a) { a.assign(a.begin() + 1, a.end()); }, {2, 3}},
      {"Copy(self)", 0, [](auto& a) { a.Copy(a); }, {1, 2, 3}},
      {"operator=(self)", 0, [](auto& a) { a = *&a; }, {1, 2, 3}},
  };
  for (const Case& c : cases) {
    Array<TypeParam> a = Make<TypeParam>({1, 2, 3}, c.reserved);
    c.op(a);
    EXPECT_EQ(Values(a), c.expected) << c.name;
  }
}

TYPED_TEST(ArrayTyped, CopiesAreDeepAndMovesTransferStorage) {
  Array<TypeParam> a = Make<TypeParam>({1, 2, 3});
  ASSERT_EQ(a.capacity(), 4);

  Array<TypeParam> copy(a);
  EXPECT_EQ(copy.capacity(), 3);
  EXPECT_NE(copy.data(), a.data());
  copy[0] = TypeParam(9);
  EXPECT_EQ(Values(a), (std::vector<int>{1, 2, 3}));

  // Copy assignment goes through the growth rule: 2 doubles to 4.
  Array<TypeParam> target = Make<TypeParam>({5, 6});
  ASSERT_EQ(target.capacity(), 2);
  target = a;
  EXPECT_EQ(target.capacity(), 4);
  EXPECT_EQ(Values(target), (std::vector<int>{1, 2, 3}));

  const TypeParam* storage = a.data();
  Array<TypeParam> moved(std::move(a));
  EXPECT_EQ(moved.data(), storage);
  EXPECT_EQ(a.size(), 0);
  EXPECT_EQ(a.capacity(), 0);
  EXPECT_EQ(a.data(), nullptr);

  target = std::move(moved);
  EXPECT_EQ(target.data(), storage);
  EXPECT_EQ(Values(target), (std::vector<int>{1, 2, 3}));

  copy.swap(target);
  EXPECT_EQ(Values(copy), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(Values(target), (std::vector<int>{9, 2, 3}));

  // Copy keeps the own storage when it is large enough.
  Array<TypeParam> big = Make<TypeParam>({0, 0, 0, 0, 0, 0});
  big.Copy(copy);
  EXPECT_EQ(big.capacity(), 8);
  EXPECT_EQ(Values(big), (std::vector<int>{1, 2, 3}));
}

int CompareByValue(const void* a, const void* b) {
  return ValueOf(*static_cast<const int*>(a)) - ValueOf(*static_cast<const int*>(b));
}

TYPED_TEST(ArrayTyped, SortReverseAndRangeInsert) {
  Array<TypeParam> a = Make<TypeParam>({5, 1, 4, 1, 3});
  a.Sort([](const TypeParam* x, const TypeParam* y) { return ValueOf(*x) - ValueOf(*y); });
  EXPECT_EQ(Values(a), (std::vector<int>{1, 1, 3, 4, 5}));
  a.Reverse();
  EXPECT_EQ(Values(a), (std::vector<int>{5, 4, 3, 1, 1}));
  a.pop_back();
  a.Reverse();
  EXPECT_EQ(Values(a), (std::vector<int>{1, 3, 4, 5}));

  const std::vector<TypeParam> extra = {TypeParam(7), TypeParam(8), TypeParam(9)};
  const TypeParam* at = a.insert(a.begin() + 1, extra.begin(), extra.end());
  EXPECT_EQ(a.IndexFromIt(at), 1);
  EXPECT_EQ(Values(a), (std::vector<int>{1, 7, 8, 9, 3, 4, 5}));
  EXPECT_EQ(a.capacity(), 8);
}

TEST(Array, SortTakesCLibraryComparisons) {
  Array<int> a = {3, -2, 10, 0};
  a.Sort(CompareByValue);
  EXPECT_EQ(Values(a), (std::vector<int>{-2, 0, 3, 10}));
}

// Growth relocates by moving only when the move cannot throw.
TEST(Array, GrowthMovesNothrowMovableElementsAndCopiesTheRest) {
  struct Case {
    const char* name;
    std::function<void()> run;
    int copied, moved;
  };
  auto grow = [](auto tag) {
    using T = decltype(tag);
    Array<T> a;
    a.reserve(4);
    for (int i = 0; i < 4; ++i) a.emplace_back(i);
    g_xCounters = {};
    a.emplace_back(4);
    EXPECT_EQ(a.capacity(), 8);
    EXPECT_EQ(g_xCounters.destroyed, 4);
    EXPECT_EQ(Values(a), (std::vector<int>{0, 1, 2, 3, 4}));
  };
  const Case cases[] = {
      {"nothrow move", [&] { grow(Counted()); }, 0, 4},
      {"throwing move", [&] { grow(CountedMayThrowMove()); }, 4, 0},
  };
  for (const Case& c : cases) {
    c.run();
    EXPECT_EQ(g_xCounters.copied, c.copied) << c.name;
    EXPECT_EQ(g_xCounters.moved, c.moved) << c.name;
  }
}

TEST(Array, SizedConstructionResizeAndAssign) {
  Array<int*> pointers;
  pointers.resize(5);
  EXPECT_EQ(pointers.capacity(), 5);
  for (int* p : pointers) EXPECT_EQ(p, nullptr);
  pointers.resize(2);
  EXPECT_EQ(pointers.size(), 2);
  EXPECT_EQ(pointers.capacity(), 5);
  pointers.expand(1);
  EXPECT_EQ(pointers.size(), 2);

  Array<int> zeros(3);
  EXPECT_EQ(Values(zeros), (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(zeros.capacity(), 3);
  Array<int> sevens(2, 7);
  EXPECT_EQ(Values(sevens), (std::vector<int>{7, 7}));
  EXPECT_EQ(Array<int>(0).data(), nullptr);

  // assign reallocates to the exact count, even downwards.
  Array<int> a = {1, 2, 3, 4, 5};
  a.reserve(16);
  a.assign(2, 4);
  EXPECT_EQ(a.capacity(), 2);
  EXPECT_EQ(Values(a), (std::vector<int>{4, 4}));
  const int more[] = {1, 2, 3};
  a.assign(more, more + 3);
  EXPECT_EQ(a.capacity(), 3);
  EXPECT_EQ(Values(a), (std::vector<int>{1, 2, 3}));

  a.resize(6, 9);
  EXPECT_EQ(Values(a), (std::vector<int>{1, 2, 3, 9, 9, 9}));
  EXPECT_EQ(a.capacity(), 6);
}

TEST(Array, AppendNextAndPrepareHandOutTheNewSlots) {
  Array<uint16_t> a;
  const uint16_t src[] = {1, 2, 3};
  uint16_t* appended = a.Append(src, 3);
  EXPECT_EQ(appended, a.data());
  EXPECT_EQ(a.Append(src, 0), a.end());
  a.Next() = 4;
  EXPECT_EQ(Values(Array<int>(a.begin(), a.end())), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(a.Data_Size(), 4 * sizeof(uint16_t));
  EXPECT_EQ(a.SizeInBytes(), 6 * sizeof(uint16_t));

  uint16_t* raw = a.Prepare(4);
  EXPECT_EQ(a.size(), 4);
  EXPECT_GE(a.capacity(), 8);
  for (int i = 0; i < 4; ++i) raw[i] = static_cast<uint16_t>(10 + i);
  a.Commit(4);
  EXPECT_EQ(a.size(), 8);
  EXPECT_EQ(a[7], 13);
}

TEST(Array, StorageHonoursOverAlignedElements) {
  struct alignas(64) Wide {
    char bytes[64];
  };
  Array<Wide> a;
  for (int i = 0; i < 3; ++i) {
    a.Next();
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a.data()) % 64, 0u);
  }
}

// Records, at its own deletion or release, how many entries its array still
// counted: both bulk operations go last to first and drop the count first.
struct Owned {
  static inline std::vector<std::string> s_log;
  const Array<Owned*>* owner;
  std::string name;
  int references = 1;
  void Note(const char* what) {
    s_log.push_back(std::string(what) + " " + name + " at " + std::to_string(owner->size()));
  }
  void Release() {
    Note("release");
    if (--references == 0) delete this;
  }
  ~Owned() { Note("delete"); }
};

TEST(Array, DeleteAllAndReleaseAllGoFromLastToFirst) {
  Owned::s_log.clear();
  Array<Owned*> owned;
  for (const char* n : {"a", "b"}) owned.push_back(new Owned{&owned, n});
  owned.DeleteAll();
  EXPECT_EQ(owned.size(), 0);
  EXPECT_EQ(owned.capacity(), 2);
  EXPECT_EQ(Owned::s_log, (std::vector<std::string>{"delete b at 1", "delete a at 0"}));

  Owned::s_log.clear();
  Owned* shared = new Owned{&owned, "s", 2};
  owned.push_back(shared);
  owned.push_back(nullptr);
  owned.push_back(new Owned{&owned, "t"});
  owned.ReleaseAll();
  EXPECT_EQ(owned.size(), 0);
  EXPECT_EQ(Owned::s_log, (std::vector<std::string>{"release t at 2", "delete t at 2",
                                                    "release s at 0"}));
  EXPECT_EQ(shared->references, 1);
  delete shared;
}

TEST(Array, ReleaseAllOfCountingHandlesDestroysEachHandle) {
  g_xCounters = {};
  {
    Array<Counted> handles;
    for (int i = 0; i < 3; ++i) handles.emplace_back(i);
    handles.ReleaseAll();
    EXPECT_EQ(handles.size(), 0);
    EXPECT_EQ(g_xCounters.Live(), 0);
  }
  EXPECT_EQ(g_xCounters.Live(), 0);
}

}  // namespace
