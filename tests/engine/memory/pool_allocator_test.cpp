#include "engine/memory/pool_allocator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using Arvenne::Memory::PoolAllocator;

TEST(PoolAllocator, BumpsThenGrowsKeepingEarlierBlocks) {
  PoolAllocator pool;
  pool.Create(100, 64);
  std::vector<uint8_t*> blocks;
  for (int i = 0; i < 12; ++i) {
    blocks.push_back(static_cast<uint8_t*>(pool.Alloc(8)));
    EXPECT_FALSE(pool.HasGrown()) << i;
  }
  EXPECT_EQ(pool.GetUsedSize(), 96u);
  blocks.push_back(static_cast<uint8_t*>(pool.Alloc(8)));
  EXPECT_TRUE(pool.HasGrown());
  EXPECT_EQ(pool.GetUsedSize(), 100u + 8u);
  EXPECT_EQ(pool.GetTotalSize(), 100u + 64u + 22u);

  // A request larger than the growth size gets a chunk of its own size.
  blocks.push_back(static_cast<uint8_t*>(pool.Alloc(496)));
  std::memset(blocks.back(), 0xAB, 496);
  EXPECT_EQ(pool.GetUsedSize(), 100u + 64u + 496u);

  for (size_t i = 0; i < blocks.size(); ++i) {
    EXPECT_EQ(reinterpret_cast<uintptr_t>(blocks[i]) % 8, 0u);
    if (i < 13) std::memset(blocks[i], static_cast<int>(i), 8);
  }
  for (size_t i = 0; i < 13; ++i) EXPECT_EQ(blocks[i][7], i) << i;
}

TEST(PoolAllocator, RoundsOddSizesToEightBytes) {
  PoolAllocator pool;
  pool.Create(64, 64);
  auto* a = static_cast<uint8_t*>(pool.Alloc(3));
  auto* b = static_cast<uint8_t*>(pool.Alloc(1));
  EXPECT_EQ(b - a, 8);
  EXPECT_EQ(pool.GetUsedSize(), 16u);
}

TEST(PoolAllocator, ResetReturnsToTheFirstChunkAndDestroyEmpties) {
  PoolAllocator pool;
  pool.Create(32, 16);
  void* first = pool.Alloc(8);
  for (int i = 0; i < 20; ++i) pool.Alloc(16);
  EXPECT_TRUE(pool.HasGrown());
  pool.Reset();
  EXPECT_FALSE(pool.HasGrown());
  EXPECT_EQ(pool.GetUsedSize(), 0u);
  EXPECT_EQ(pool.GetTotalSize(), 32u);
  EXPECT_EQ(pool.Alloc(8), first);

  void* raw = pool.AllocateRaw(40);
  EXPECT_EQ(pool.GetTotalSize(), 72u);
  Arvenne::Memory::FreeAlignedInfo(raw);

  pool.Destroy();
  EXPECT_EQ(pool.GetTotalSize(), 0u);
  EXPECT_FALSE(pool.HasGrown());
  // Re-creating after Destroy works like the first time.
  pool.Create(16, 16);
  EXPECT_NE(pool.Alloc(16), nullptr);
  EXPECT_FALSE(pool.HasGrown());
}

TEST(PoolAllocator, ServesAllocationsWithoutCreate) {
  PoolAllocator pool;
  auto* p = static_cast<uint8_t*>(pool.Alloc(24));
  ASSERT_NE(p, nullptr);
  std::memset(p, 1, 24);
  pool.Reset();
  EXPECT_EQ(pool.GetTotalSize(), 0u);
}

}  // namespace
