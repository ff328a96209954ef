#include "engine/memory/temp_allocator.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Arvenne::Memory;

namespace {
uintptr_t Address(const void* p) { return reinterpret_cast<uintptr_t>(p); }
}  // namespace

TEST(TempAllocator, PacksRequestsAndStartsNewChunksWhenFull) {
  TempAllocator temp;
  ASSERT_TRUE(temp.Begin(1024));
  void* a = temp.Alloc(600, 1);
  void* b = temp.Alloc(600, 1);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(temp.GetChunkCount(), 2);
  EXPECT_EQ(Address(b) % 64, 0u);  // a fresh chunk starts at offset 0
  std::memset(a, 1, 600);
  std::memset(b, 2, 600);

  ASSERT_TRUE(temp.Begin(1024));
  char* one = static_cast<char*>(temp.Alloc(1, 1));
  char* aligned = static_cast<char*>(temp.Alloc(16, 64));
  EXPECT_EQ(aligned - one, 64);
  EXPECT_EQ(temp.GetAllocationCount(), 2);

  // Alignments beyond the chunks' own 64 still hold.
  void* wide = temp.Alloc(100, 256);
  ASSERT_NE(wide, nullptr);
  EXPECT_EQ(Address(wide) % 256, 0u);
  std::memset(wide, 3, 100);
  temp.FreeAll();
  EXPECT_EQ(temp.GetChunkCount(), 0);
}

TEST(TempAllocator, RequestsThatCannotFitFailCleanly) {
  TempAllocator temp;
  EXPECT_EQ(temp.Alloc(8, 8), nullptr);  // before Begin
  ASSERT_TRUE(temp.Begin(256));
  struct Case { uint64_t uiSize; uint32_t uiAlignment; };
  const Case refused[] = {{257, 1}, {1u << 20, 16}, {~uint64_t(0), 1}, {8, 0}, {8, 24}};
  for (const Case& c : refused) {
    EXPECT_EQ(temp.Alloc(c.uiSize, c.uiAlignment), nullptr) << c.uiSize << " " << c.uiAlignment;
    EXPECT_EQ(temp.GetChunkCount(), 1);
  }
  // A request of exactly a chunk fits, in a chunk of its own.
  void* full = temp.Alloc(256, 64);
  ASSERT_NE(full, nullptr);
  std::memset(full, 0, 256);

  // Every chunk taken: the next request that needs a chunk fails, the ones
  // that still fit in the last chunk are served.
  ASSERT_TRUE(temp.Begin(256));
  for (int i = 0; i < TempAllocator::c_iMaxChunks; ++i) {
    void* p = temp.Alloc(200, 8);
    ASSERT_NE(p, nullptr) << i;
    std::memset(p, i, 200);
  }
  EXPECT_EQ(temp.GetChunkCount(), TempAllocator::c_iMaxChunks);
  EXPECT_EQ(temp.Alloc(100, 8), nullptr);
  void* tail = temp.Alloc(56, 8);
  ASSERT_NE(tail, nullptr);
  std::memset(tail, 0, 56);
  EXPECT_EQ(temp.Alloc(1, 1), nullptr);
}
