#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/math/random.h"

using namespace Arvenne::Math;

// Runs first: every test case runs in its own process, so the generator here
// has never been seeded.
TEST(Random, UnseededGeneratorDrawsZeros) {
  for (int i = 0; i < 700; ++i) ASSERT_EQ(gen_rand32(), 0u) << i;
}

TEST(Random, ReproducesTheReferenceSequences) {
  EXPECT_STREQ(get_idstring(), "SFMT-19937:122-18-1-11-1:dfffffef-ddfecb7f-bffaffff-bffffff6");

  init_gen_rand(1234);
  const uint32_t seeded[] = {3440181298u, 1564997079u, 1510669302u, 2930277156u, 1452439940u,
                             3796268453u, 423124208u,  2143818589u, 3827219408u, 2987036003u};
  for (uint32_t expected : seeded) EXPECT_EQ(gen_rand32(), expected);

  const uint32_t key[] = {0x1234, 0x5678, 0x9abc, 0xdef0};
  init_by_array(key, 4);
  const uint32_t byArray[] = {2920711183u, 3885745737u, 3501893680u, 856470934u};
  for (uint32_t expected : byArray) EXPECT_EQ(gen_rand32(), expected);

  init_gen_rand(4321);
  EXPECT_EQ(gen_rand64(), 16924766246869039260ull);
  EXPECT_EQ(gen_rand64(), 8201438687333352714ull);
}

TEST(Random, SixtyFourBitDrawPairsTheThirtyTwoBitWords) {
  init_gen_rand(77);
  const uint64_t lo = gen_rand32();
  const uint64_t hi = gen_rand32();
  init_gen_rand(77);
  EXPECT_EQ(gen_rand64(), lo | (hi << 32));
}

TEST(Random, BulkFillsContinueTheSingleDrawSequence) {
  // 1248 + 4 words span two regenerations: the 625th single draw regenerates.
  constexpr int c_iCount = 1252;
  std::vector<uint32_t> fill(c_iCount);
  init_gen_rand(1234);
  fill_array32(fill.data(), c_iCount);
  init_gen_rand(1234);
  for (int i = 0; i < c_iCount; ++i) ASSERT_EQ(gen_rand32(), fill[i]) << i;

  std::vector<uint64_t> fill64(c_iCount / 2);
  init_gen_rand(99);
  fill_array64(fill64.data(), c_iCount / 2);
  init_gen_rand(99);
  for (int i = 0; i < c_iCount / 2; ++i) ASSERT_EQ(gen_rand64(), fill64[i]) << i;

  // After a fill the next single draw regenerates from the advanced state.
  init_gen_rand(5);
  fill_array32(fill.data(), 624);
  const uint32_t next = gen_rand32();
  init_gen_rand(5);
  for (int i = 0; i < 624; ++i) gen_rand32();
  EXPECT_EQ(next, gen_rand32());
}

TEST(Random, FillsTooSmallOrMisalignedInSizeAreRefused) {
  // Sizes the recursion cannot serve would run past the caller's array.
  struct Case {
    int iSize;
  };
  const Case cases[] = {{0}, {4}, {620}, {626}, {-4}};
  for (const Case& c : cases) {
    std::vector<uint32_t> buf(700, 0xABABABABu);
    init_gen_rand(1);
    const uint32_t first = gen_rand32();
    init_gen_rand(1);
    fill_array32(buf.data(), c.iSize);
    for (uint32_t v : buf) ASSERT_EQ(v, 0xABABABABu) << c.iSize;
    EXPECT_EQ(gen_rand32(), first) << c.iSize;  // the sequence was left alone
  }
  std::vector<uint64_t> buf64(400, 7);
  fill_array64(buf64.data(), 311);
  fill_array64(buf64.data(), 100);
  for (uint64_t v : buf64) ASSERT_EQ(v, 7u);
}
