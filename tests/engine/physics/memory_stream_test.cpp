#include "engine/physics/memory_stream.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Arvenne::Physics;

TEST(MemoryInputData, ReadsWhatIsLeftAndSeeksNoFurtherThanTheEnd) {
  const uint8_t data[6] = {1, 2, 3, 4, 5, 6};
  MemoryInputData in(data, 6);
  in.seek(2);
  uint8_t out[10] = {};
  EXPECT_EQ(in.read(out, 10), 4u);
  EXPECT_EQ(in.tell(), 6u);
  EXPECT_EQ(out[0], 3);
  EXPECT_EQ(out[3], 6);
  EXPECT_EQ(in.read(out, 1), 0u);
  in.seek(100);
  EXPECT_EQ(in.tell(), 6u);
  EXPECT_EQ(in.getLength(), 6u);
}

TEST(MemoryOutputStream, GrowsByTheRequestPlus4096) {
  MemoryOutputStream out;
  EXPECT_EQ(out.getSize(), 0u);
  EXPECT_EQ(out.getData(), nullptr);
  const uint8_t byte = 7;
  EXPECT_EQ(out.write(&byte, 1), 1u);
  EXPECT_EQ(out.getCapacity(), 4097u);
  EXPECT_EQ(out.getSize(), 1u);
  uint8_t block[5000];
  std::memset(block, 9, sizeof(block));
  EXPECT_EQ(out.write(block, 4096), 4096u);
  EXPECT_EQ(out.getCapacity(), 4097u);
  EXPECT_EQ(out.write(block, 5000), 5000u);
  EXPECT_EQ(out.getCapacity(), 4097u + 5000u + 4096u);
  EXPECT_EQ(out.getData()[0], 7);
  EXPECT_EQ(out.getData()[9096], 9);
}

TEST(MemoryOutputStream, AWriteThatWouldOverflowWritesNothing) {
  MemoryOutputStream out;
  uint8_t block[100] = {};
  ASSERT_EQ(out.write(block, 100), 100u);
  // The size would pass 32 bits: refused before the source is read.
  EXPECT_EQ(out.write(block, 0xFFFFFFF0u), 0u);
  EXPECT_EQ(out.getSize(), 100u);
  EXPECT_EQ(out.write(nullptr, 4), 0u);
  EXPECT_EQ(out.getSize(), 100u);
}
