// The constraint block allocator: exact-size reuse after a release, distinct
// blocks before it, alignment.
#include "racing/vehicle/constraint_allocator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace Arvenne::Racing {
namespace {

TEST(ConstraintAllocator, ReleasedBlocksComeBackInOrderAndBySize) {
  Tz5ConstraintAllocator allocator;
  uint8_t* first = allocator.ReserveConstraintData(64);
  uint8_t* second = allocator.ReserveFrictionData(64);
  uint8_t* other = allocator.Reserve(48);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);
  for (uint8_t* block : {first, second, other}) EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u);
  std::memset(first, 1, 64);
  std::memset(second, 2, 64);

  allocator.ReleaseAll();
  EXPECT_EQ(allocator.Reserve(64), first);
  EXPECT_EQ(allocator.Reserve(64), second);
  EXPECT_EQ(allocator.Reserve(48), other);
  EXPECT_EQ(allocator.GetBlocks().size(), 3);
  // A third block of that size is new; a size seen only as a larger block is new too.
  uint8_t* third = allocator.Reserve(64);
  EXPECT_NE(third, first);
  EXPECT_NE(third, second);
  EXPECT_NE(allocator.Reserve(32), nullptr);
  EXPECT_EQ(allocator.GetBlocks().size(), 5);
}

TEST(ConstraintAllocator, SteadyStepsAllocateNothingNew) {
  Tz5ConstraintAllocator allocator;
  for (int step = 0; step < 10; ++step) {
    allocator.ReleaseAll();
    for (uint32_t size : {96u, 32u, 96u, 0u}) EXPECT_NE(allocator.Reserve(size), nullptr);
  }
  EXPECT_EQ(allocator.GetBlocks().size(), 4);
  // Empty requests still get blocks of their own.
  EXPECT_NE(allocator.GetBlocks()[3].m_pData, allocator.Reserve(0));
}

}  // namespace
}  // namespace Arvenne::Racing
