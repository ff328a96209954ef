#include "engine/memory/concurrent_linear_allocator.h"

#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cstring>
#include <thread>
#include <vector>

using namespace Arvenne::Memory;

namespace {
uintptr_t Address(const void* p) { return reinterpret_cast<uintptr_t>(p); }
}  // namespace

TEST(ConcurrentLinearAllocator, SlotsRoundRequestsAndRefillDisjointChunks) {
  alignas(64) static uint8_t buffer[4096];
  ConcurrentLinearAllocator linear;
  ASSERT_TRUE(linear.Create(buffer, sizeof buffer, 3, 256, 16));
  uint8_t* a = static_cast<uint8_t*>(linear.Alloc(1, 0));
  uint8_t* b = static_cast<uint8_t*>(linear.Alloc(1, 0));
  uint8_t* c = static_cast<uint8_t*>(linear.Alloc(17, 1));
  uint8_t* d = static_cast<uint8_t*>(linear.Alloc(300, 2));  // larger than the minimum refill
  uint8_t* e = static_cast<uint8_t*>(linear.Alloc(16, 1));
  ASSERT_TRUE(a && b && c && d && e);
  EXPECT_EQ(a, buffer);
  EXPECT_EQ(b - a, 16);
  EXPECT_EQ(c, buffer + 256);
  EXPECT_EQ(d, buffer + 512);
  EXPECT_EQ(e - c, 32);
  for (uint8_t* p : {a, b, c, d, e}) EXPECT_EQ(Address(p) % 16, 0u);

  linear.Reset();
  EXPECT_EQ(linear.Alloc(16, 2), buffer);
  EXPECT_EQ(linear.Alloc(16, 5), nullptr);
  EXPECT_EQ(linear.Alloc(16, -1), nullptr);
}

TEST(ConcurrentLinearAllocator, ExhaustedBufferFailsRefillsUntilReset) {
  alignas(64) static uint8_t buffer[1024];
  ConcurrentLinearAllocator linear;
  ASSERT_TRUE(linear.Create(buffer, sizeof buffer, 5, 256, 16));
  // Three refills fit; the fourth would reach the end of the buffer exactly,
  // which fails as passing it does.
  for (int slot = 0; slot < 3; ++slot) ASSERT_EQ(linear.Alloc(64, slot), buffer + slot * 256);
  EXPECT_EQ(linear.Alloc(64, 3), nullptr);
  EXPECT_EQ(linear.Alloc(16, 4), nullptr);
  EXPECT_EQ(linear.Alloc(16, 4), nullptr);
  // Slot 0 still has 192 bytes: what fits is served, what does not fails.
  EXPECT_EQ(linear.Alloc(192, 0), buffer + 64);
  EXPECT_EQ(linear.Alloc(16, 0), nullptr);
  EXPECT_EQ(linear.Alloc(16, 1), buffer + 256 + 64);
  linear.Reset();
  EXPECT_EQ(linear.Alloc(16, 4), buffer);
}

TEST(ConcurrentLinearAllocator, MinimumRefillIsNotCappedToTheBuffer) {
  alignas(64) static uint8_t buffer[1024];
  ConcurrentLinearAllocator linear;
  ASSERT_TRUE(linear.Create(buffer, sizeof buffer, 2, 4096, 16));
  EXPECT_EQ(linear.Alloc(16, 0), nullptr);  // a refill of 4096 cannot come from 1024 bytes
  EXPECT_EQ(linear.GetUsedBytes(), sizeof buffer);
}

TEST(ConcurrentLinearAllocator, DestroyRemovesItsStatisticsCategory) {
  alignas(64) static uint8_t buffer[1024];
  ConcurrentLinearAllocator linear;
  ASSERT_TRUE(linear.Create(buffer, sizeof buffer, 2, 64, 16));
  EXPECT_EQ(linear.GetStatsCategory(), -1);
  static int s_iReleased = -1;
  linear.SetStatsCategory(7, [](int category) {
    s_iReleased = category;
    return true;
  });
  EXPECT_EQ(linear.GetStatsCategory(), 7);
  linear.Destroy();
  EXPECT_EQ(s_iReleased, 7);
  EXPECT_EQ(linear.GetStatsCategory(), -1);
  s_iReleased = -1;
  linear.Destroy();  // once only
  EXPECT_EQ(s_iReleased, -1);
}

TEST(ConcurrentLinearAllocator, FailedRefillsNeverWrapTheSharedOffset) {
  // A 2 GiB reservation that is never touched: the allocator only computes
  // addresses in it.
  const uint32_t size = 0x80000000u;
  void* buffer = mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  ASSERT_NE(buffer, MAP_FAILED);
  {
    ConcurrentLinearAllocator linear;
    ASSERT_TRUE(linear.Create(buffer, size, 2, 16, 16));
    ASSERT_EQ(linear.Alloc(size - 32, 0), buffer);
    for (int i = 0; i < 16; ++i) {
      EXPECT_EQ(linear.Alloc(size - 64, 1), nullptr) << i;
      EXPECT_EQ(linear.Alloc(16, 1), nullptr) << i;
    }
    EXPECT_EQ(linear.Alloc(size + 1ull, 1), nullptr);
  }
  munmap(buffer, size);
}

TEST(ConcurrentLinearAllocator, ProducersOnSeveralThreadsGetDisjointBlocks) {
  constexpr int c_iThreads = 4;
  constexpr uint32_t c_uiSize = 1 << 20;
  std::vector<uint8_t> storage(c_uiSize + 64);
  uint8_t* buffer = reinterpret_cast<uint8_t*>((Address(storage.data()) + 63) & ~uintptr_t(63));
  ConcurrentLinearAllocator linear;
  ASSERT_TRUE(linear.Create(buffer, c_uiSize, c_iThreads, 4096, 16));

  struct Block { uint8_t* p; uint32_t size; };
  std::vector<std::vector<Block>> blocks(c_iThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < c_iThreads; ++t) {
    threads.emplace_back([&, t] {
      uint32_t seed = 12345u + t;
      for (;;) {
        seed = seed * 1664525u + 1013904223u;
        uint32_t size = 1 + (seed >> 16) % 700;
        auto* p = static_cast<uint8_t*>(linear.Alloc(size, t));
        if (!p) break;
        std::memset(p, t + 1, size);
        blocks[t].push_back({p, size});
      }
    });
  }
  for (std::thread& th : threads) th.join();

  uint64_t total = 0;
  for (int t = 0; t < c_iThreads; ++t) {
    for (const Block& b : blocks[t]) {
      ASSERT_GE(b.p, buffer);
      ASSERT_LE(b.p + b.size, buffer + c_uiSize);
      for (uint32_t i = 0; i < b.size; ++i) ASSERT_EQ(b.p[i], t + 1);
      total += b.size;
    }
  }
  EXPECT_GT(total, c_uiSize / 2);
}
