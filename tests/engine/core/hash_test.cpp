#include "engine/core/hash.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/core/assertion.h"

using namespace Arvenne::Core;

namespace {

std::string Hex(const MD5Hash& h) {
  char text[33];
  for (int i = 0; i < 16; ++i) std::snprintf(text + 2 * i, 3, "%02x", h.m_auiBytes[i]);
  return text;
}

int Len(const char* s) { return static_cast<int>(std::strlen(s)); }

}  // namespace

TEST(Crc32, PublishedCheckValues) {
  struct Case { const char* text; uint32_t crc; };
  const Case cases[] = {{"123456789", 0xCBF43926u},
                        {"", 0u},
                        {"The quick brown fox jumps over the lazy dog", 0x414FA339u}};
  for (const Case& c : cases) {
    EXPECT_EQ(Crc32Compute(c.text, Len(c.text)), c.crc) << c.text;
    EXPECT_EQ(Crc32StringCompute(c.text), c.crc) << c.text;
  }
  unsigned char all[256];
  for (int i = 0; i < 256; ++i) all[i] = static_cast<unsigned char>(i);
  EXPECT_EQ(Crc32Compute(all, 256), 0x29058C73u);
  EXPECT_EQ(Crc32Init(), 0xFFFFFFFFu);
  EXPECT_EQ(Crc32Finish(Crc32Init()), 0u);
}

TEST(Crc32, UpdateInPiecesMatchesOneCallAndIgnoresEmptyCounts) {
  unsigned char data[301];
  for (int i = 0; i < 301; ++i) data[i] = static_cast<unsigned char>(i * 37 + 11);
  const uint32_t whole = Crc32Compute(data, 301);
  const int cuts[][2] = {{1, 2}, {3, 7}, {100, 101}, {0, 300}, {150, 299}};
  for (const auto& cut : cuts) {
    uint32_t crc = Crc32Init();
    crc = Crc32Update(crc, data, cut[0]);
    crc = Crc32Update(crc, data + cut[0], cut[1] - cut[0]);
    crc = Crc32Update(crc, data + cut[1], 301 - cut[1]);
    EXPECT_EQ(Crc32Finish(crc), whole) << cut[0] << "," << cut[1];
  }
  EXPECT_EQ(Crc32Update(0x12345678u, data, -5), 0x12345678u);
  EXPECT_EQ(Crc32Update(0x12345678u, data, 0), 0x12345678u);
}

TEST(Crc32, StringMatchesBytesAtEveryAlignment) {
  const char text[] = "DATA:/textures/\x80\xff/track_01.dds and some more text for words";
  alignas(16) char buffer[sizeof text + 8];
  for (int offset = 0; offset < 8; ++offset) {
    std::memcpy(buffer + offset, text, sizeof text);
    for (int start = 0; start < 5; ++start) {
      const char* s = buffer + offset + start;
      EXPECT_EQ(Crc32StringCompute(s), Crc32Compute(s, Len(s))) << offset << "+" << start;
    }
  }
}

TEST(FNV, PublishedValuesAndSeeds) {
  // The published FNV-1 values use the offset basis as the seed.
  const uint32_t basis32 = 0x811C9DC5u;
  const uint64_t basis64 = 0xCBF29CE484222325ull;
  EXPECT_EQ(FNVHash("abc", 0), 0x84F09160u);
  EXPECT_EQ(FNVHash("a", basis32), 0x050C5D7Eu);
  EXPECT_EQ(FNVHash("foobar", basis32), 0x31F0B262u);
  EXPECT_EQ(FNVHash64("a", basis64), 0xAF63BD4C8601B7BEull);
  EXPECT_EQ(FNVHash64("foobar", basis64), 0x340D8765A4DDA9C2ull);
  EXPECT_EQ(FNVHashData("foobar", 6, basis32), 0x31F0B262u);
  EXPECT_EQ(FNVHashData64("foobar", 6, basis64), 0x340D8765A4DDA9C2ull);
  // Chaining: the previous hash as the seed continues the same stream.
  EXPECT_EQ(FNVHash64("bar", FNVHash64("foo", basis64)), 0x340D8765A4DDA9C2ull);

  EXPECT_EQ(FNVHash("", 1234u), 1234u);
  EXPECT_EQ(FNVHash64("", 99u), 99u);
  EXPECT_EQ(FNVHashData("xyz", 0, 77u), 77u);
  EXPECT_EQ(FNVHashData64("xyz", 0, 77u), 77u);
  EXPECT_EQ(FNVHash(nullptr, 5u), 5u);
  // Bytes are taken unsigned.
  EXPECT_EQ(FNVHash("\xff", 0), 0xFFu);
  EXPECT_NE(FNVHashData("a\0b", 3, 0), FNVHash("a", 0));
}

TEST(FNV, InsensitiveFoldsAsciiCaseOnly) {
  struct Case { const char* a; const char* b; bool same; };
  const Case cases[] = {{"Data", "DATA", true}, {"data:/track_01", "DATA:/TRACK_01", true},
                        {"abc", "abd", false}, {"\xe9t\xe9", "\xc9T\xc9", false}};
  for (const Case& c : cases) {
    EXPECT_EQ(FNVHashInsensitive(c.a, 0) == FNVHashInsensitive(c.b, 0), c.same) << c.a;
    EXPECT_EQ(FNVHashInsensitive64(c.a, 0) == FNVHashInsensitive64(c.b, 0), c.same) << c.a;
  }
  EXPECT_EQ(FNVHashInsensitive("data", 7u), FNVHash("DATA", 7u));
  EXPECT_EQ(FNVHashInsensitive64("data", 7u), FNVHash64("DATA", 7u));
}

TEST(MD5, Rfc1321TestSuite) {
  struct Case { const char* text; const char* digest; };
  const Case cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const Case& c : cases) {
    MD5Hash h;
    MD5Compute(h, c.text, Len(c.text));
    EXPECT_EQ(Hex(h), c.digest) << c.text;
  }
  MD5Hash h;
  MD5Compute(h, nullptr, -3);
  EXPECT_EQ(Hex(h), "d41d8cd98f00b204e9800998ecf8427e");
}

TEST(MD5, PaddingBoundaries) {
  // 55, 56 and 64 bytes sit on either side of the one- and two-block padding;
  // digests of runs of 'a' (as any MD5 tool gives them).
  struct Case { int count; const char* digest; };
  const Case cases[] = {{55, "ef1772b6dff9a122358552954ad0df65"},
                        {56, "3b0c8ac703f828b04c6c197006d17218"},
                        {64, "014842d480b571495a4a0363793f7367"}};
  const std::string run(64, 'a');
  for (const Case& c : cases) {
    MD5Hash h;
    MD5Compute(h, run.data(), c.count);
    EXPECT_EQ(Hex(h), c.digest) << c.count;
  }
}

TEST(FastHash, EmptyInputsTailSignednessAndValues) {
  EXPECT_EQ(crnlib::fast_hash(nullptr, 4), 0u);
  EXPECT_EQ(crnlib::fast_hash("abcd", 0), 0u);
  EXPECT_EQ(crnlib::fast_hash("abcd", -1), 0u);
  EXPECT_NE(crnlib::fast_hash("\x80", 1), crnlib::fast_hash("\x7f", 1));
  EXPECT_NE(crnlib::fast_hash("ab\x80", 3), crnlib::fast_hash("ab\x7f", 3));
  // One value per tail length (0 to 3 trailing bytes).
  struct Case { const char* text; uint32_t hash; };
  const Case cases[] = {{"a", 0x115EA782u}, {"abc", 0xD2BE198Au}, {"abcd", 0xDAD8B8DBu},
                        {"hello world", 0xA68C6882u}, {"\x80", 0xF30533C4u}, {"ab\x80", 0x81AA4BD5u}};
  for (const Case& c : cases) EXPECT_EQ(crnlib::fast_hash(c.text, Len(c.text)), c.hash) << c.text;
}

TEST(FastHash, AssertReportsTheMessageVerbatim) {
  Arvenne::QvErrorRecorder recorder;
  crnlib::crnlib_assert("insert() failed %s%n", "package.cpp", 42);
  EXPECT_EQ(recorder.GetErrorCount(), 1);
  char text[256];
  recorder.GetLastExpression(text, sizeof text);
  EXPECT_STREQ(text, "CRNLIB ASSERT");
  recorder.GetLastMessage(text, sizeof text);
  EXPECT_NE(std::string(text).find("insert() failed %s%n"), std::string::npos) << text;
}
