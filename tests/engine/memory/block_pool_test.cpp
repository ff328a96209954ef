#include "engine/memory/block_pool.h"

#include <gtest/gtest.h>

#include <new>
#include <vector>

#include "tests/support/counted.h"

namespace {

using Arvenne::Memory::BlockPool;
using Arvenne::Test::Counted;
using Arvenne::Test::g_xCounters;

std::vector<int> Visit(const BlockPool& pool) {
  std::vector<int> indices;
  for (auto it = pool.begin(); it != pool.end(); ++it) {
    for (int i = 0;; ++i) {
      if (pool.GetElement(i) == *it) {
        indices.push_back(i);
        break;
      }
    }
  }
  return indices;
}

TEST(BlockPool, HandsOutStableIndicesAndGrowsByWholeBlocks) {
  BlockPool pool(sizeof(Counted), 32);
  EXPECT_EQ(pool.GetBlockCount(), 0);
  std::vector<void*> addresses;
  for (int expected = 0; expected < 33; ++expected) {
    int index = -1;
    addresses.push_back(pool.AllocElement(&index));
    ASSERT_NE(addresses.back(), nullptr);
    EXPECT_EQ(index, expected);
  }
  EXPECT_EQ(pool.GetBlockCount(), 2);
  EXPECT_EQ(pool.GetFullBlockCount(), 1u);
  EXPECT_EQ(pool.GetElementCount(), 33u);
  EXPECT_EQ(pool.GetFreeElementCount(), 31u);
  EXPECT_EQ(pool.GetMemoryReserved(), 64u * sizeof(Counted));
  EXPECT_EQ(pool.GetMemoryUsage(), 33u * sizeof(Counted));
  // Growth never moves what was handed out.
  for (int i = 0; i < 33; ++i) EXPECT_EQ(pool.GetElement(i), addresses[i]);
  EXPECT_EQ(pool.GetElement(64), nullptr);
  EXPECT_EQ(pool.GetElement(-1), nullptr);
}

TEST(BlockPool, ReusesTheLowestFreedSlot) {
  BlockPool pool(16, 32);
  for (int i = 0; i < 64; ++i) pool.AllocElement();
  EXPECT_EQ(pool.GetFreeElementCount(), 0u);

  pool.FreeElement(pool.GetElement(40));
  pool.FreeElement(pool.GetElement(5));
  int index = -1;
  EXPECT_EQ(pool.AllocElement(&index), pool.GetElement(5));
  EXPECT_EQ(index, 5);
  EXPECT_EQ(pool.AllocElement(&index), pool.GetElement(40));
  EXPECT_EQ(index, 40);
  EXPECT_EQ(pool.GetBlockCount(), 2);

  // Freeing straight in a block clears the bit and leaves the hint alone:
  // with the hint past the first block, its slot waits for FreeElement.
  BlockPool partial(16, 32);
  for (int i = 0; i < 40; ++i) partial.AllocElement();
  EXPECT_EQ(partial.GetFirstFreeBlockIndex(), 1);
  BlockPool::BlockPoolBlock* first = partial.GetFirstFreeBlock() - 1;
  partial.FreeElementInBlock(first, partial.GetElement(7));
  EXPECT_FALSE(partial.IsElementUsedInBlock(first, 7));
  EXPECT_EQ(partial.GetFirstFreeBlockIndex(), 1);
  EXPECT_EQ(partial.GetFreeElementCount(), 24u);  // counted from the hint
  EXPECT_EQ(partial.AllocElement(&index), partial.GetElement(40));
  partial.FreeElement(partial.GetElement(6));
  EXPECT_EQ(partial.GetFirstFreeBlockIndex(), 0);
  EXPECT_EQ(partial.AllocElement(&index), partial.GetElement(6));
  EXPECT_EQ(partial.AllocElement(&index), partial.GetElement(7));

  // Addresses no block holds, and a second free, change nothing.
  int outside = 0;
  pool.FreeElement(&outside);
  pool.FreeElement(pool.GetElement(9));
  pool.FreeElement(pool.GetElement(9));
  EXPECT_EQ(pool.GetElementCount(), 63u);
  EXPECT_FALSE(pool.IsElementInPool(&outside));
  EXPECT_TRUE(pool.IsElementInPool(static_cast<char*>(pool.GetElement(63)) + 15));
}

TEST(BlockPool, KeepsObjectsBuiltInItsSlotsIntactAcrossGrowth) {
  g_xCounters = {};
  {
    BlockPool pool(sizeof(Counted), 32);
    std::vector<Counted*> objects;
    for (int i = 0; i < 100; ++i) objects.push_back(new (pool.AllocElement()) Counted(i));
    for (int i = 0; i < 100; i += 3) {
      objects[i]->~Counted();
      pool.FreeElement(objects[i]);
    }
    for (int i = 0; i < 100; i += 3) objects[i] = new (pool.AllocElement()) Counted(1000 + i);
    EXPECT_EQ(pool.GetBlockCount(), 4);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(objects[i]->Value(), i % 3 ? i : 1000 + i);
    int visited = 0;
    for (auto it = pool.begin(); it != pool.end(); it++) {
      static_cast<Counted*>(*it)->~Counted();
      ++visited;
    }
    EXPECT_EQ(visited, 100);
    // The pool builds and destroys nothing itself.
    EXPECT_EQ(g_xCounters.constructed, 134);
  }
  EXPECT_EQ(g_xCounters.Live(), 0);
}

TEST(BlockPool, IteratesUsedElementsInIndexOrder) {
  BlockPool pool(8, 32);
  EXPECT_TRUE(Visit(pool).empty());
  for (int i = 0; i < 41; ++i) pool.AllocElement();
  for (int i = 0; i < 41; ++i)
    if (i != 3 && i != 40) pool.FreeElement(pool.GetElement(i));
  EXPECT_EQ(Visit(pool), (std::vector<int>{3, 40}));

  // A copy walks on independently of the original.
  auto first = pool.begin();
  auto copy = first;
  ++copy;
  EXPECT_EQ(*copy, pool.GetElement(40));
  EXPECT_EQ(*first, pool.GetElement(3));
  first = copy;
  EXPECT_TRUE(first == copy);
  EXPECT_TRUE(++first == pool.end());

  pool.Clear();
  EXPECT_TRUE(Visit(pool).empty());
  EXPECT_EQ(pool.GetBlockCount(), 2);
  EXPECT_EQ(pool.GetEmptyBlockCount(), 2u);
}

TEST(BlockPool, ShrinkToFitDropsEmptyBlocksAndRenumbers) {
  BlockPool pool(4, 32);
  for (int i = 0; i < 96; ++i) pool.AllocElement();
  void* survivor = pool.GetElement(70);
  for (int i = 0; i < 96; ++i)
    if (i != 70) pool.FreeElement(pool.GetElement(i));
  pool.ShrinkToFit();
  EXPECT_EQ(pool.GetBlockCount(), 1);
  EXPECT_EQ(pool.GetElement(6), survivor);
  EXPECT_EQ(Visit(pool), (std::vector<int>{6}));
  int index = -1;
  pool.AllocElement(&index);
  EXPECT_EQ(index, 0);
}

TEST(BlockPool, EnsureFreeAddsABlockPerEightMissingElements) {
  struct Case {
    int used;
    uint32_t wanted;
    int blocks;
  };
  const Case cases[] = {{0, 9, 2}, {0, 8, 1}, {0, 0, 0}, {30, 2, 1}, {30, 3, 2}, {32, 17, 4}};
  for (const Case& c : cases) {
    BlockPool pool(8, 32);
    for (int i = 0; i < c.used; ++i) pool.AllocElement();
    pool.EnsureFree(c.wanted);
    EXPECT_EQ(pool.GetBlockCount(), c.blocks) << c.used << " used, " << c.wanted << " wanted";
    EXPECT_GE(pool.GetFreeElementCount(), c.wanted);
  }
}

// The bitmap holds elements per block / 8 bytes, rounded down: only the
// elements it has bits for are handed out, indices still count whole blocks,
// and a block too small for one bitmap byte holds nothing and is never made.
TEST(BlockPool, BitmapBytesAreTheElementCountOverEightRoundedDown) {
  BlockPool twelve(8, 12);
  EXPECT_EQ(twelve.GetElementsPerBlock(), 12u);
  std::vector<int> indices;
  for (int i = 0; i < 10; ++i) {
    int index = -1;
    ASSERT_NE(twelve.AllocElement(&index), nullptr);
    indices.push_back(index);
  }
  EXPECT_EQ(indices, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 12, 13}));
  EXPECT_EQ(twelve.GetBlockCount(), 2);
  EXPECT_EQ(twelve.GetMemoryReserved(), 2u * 12u * 8u);
  std::vector<void*> visited;
  for (auto it = twelve.begin(); it != twelve.end(); ++it) visited.push_back(*it);
  ASSERT_EQ(visited.size(), indices.size());
  for (size_t k = 0; k < visited.size(); ++k) EXPECT_EQ(visited[k], twelve.GetElement(indices[k])) << k;

  BlockPool five(8, 5);
  int index = -1;
  EXPECT_EQ(five.AllocElement(&index), nullptr);
  EXPECT_EQ(index, 0);
  EXPECT_EQ(five.AllocElement(&index), nullptr);
  EXPECT_EQ(five.GetBlockCount(), 0);
}

}  // namespace
