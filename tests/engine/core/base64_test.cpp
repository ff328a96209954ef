#include "engine/core/base64.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/core/result.h"

using namespace Arvenne;

namespace {

std::string Encode(const std::string& bytes, bool urlSafe) {
  char out[128];
  EXPECT_EQ(Base64Encode(bytes.data(), bytes.size(), out, sizeof out, urlSafe), c_iResultOk);
  return out;
}

}  // namespace

TEST(Base64, MatchesTheRfcVectorsInBothAlphabets) {
  struct Case { const char* bytes; const char* standard; const char* url; };
  const Case cases[] = {
      {"", "", ""},
      {"a", "YQ==", "YQ"},
      {"f", "Zg==", "Zg"},
      {"fo", "Zm8=", "Zm8"},
      {"foo", "Zm9v", "Zm9v"},
      {"foob", "Zm9vYg==", "Zm9vYg"},
      {"fooba", "Zm9vYmE=", "Zm9vYmE"},
      {"foobar", "Zm9vYmFy", "Zm9vYmFy"},
      {"abc", "YWJj", "YWJj"},
      {"\xfb\xff\xbf", "+/+/", "-_-_"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Encode(c.bytes, false), c.standard) << c.bytes;
    EXPECT_EQ(Encode(c.bytes, true), c.url) << c.bytes;
    for (const char* text : {c.standard, c.url}) {
      char out[16];
      std::memset(out, '#', sizeof out);
      ASSERT_EQ(Base64Decode(text, int64_t(std::strlen(text)), out, std::strlen(c.bytes)), c_iResultOk) << text;
      EXPECT_EQ(std::string(out, std::strlen(c.bytes)), c.bytes) << text;
      EXPECT_EQ(out[std::strlen(c.bytes)], '#') << text;  // nothing written past the bytes
    }
  }
}

TEST(Base64, DecoderSkipsLineFeedsStopsAtPaddingAndRefusesOtherCharacters) {
  struct Case { std::string text; int result; std::string bytes; };
  const Case cases[] = {
      {"YW\nJj", c_iResultOk, "abc"},
      {"YQ==garbage!", c_iResultOk, "a"},
      {"YWJjZA", c_iResultOk, "abcd"},
      {"YWJjZ", c_iResultOk, "abc"},  // a single leftover value is ignored
      {"YW Jj", c_iResultInvalidChar, ""},
      {"YW\r\nJj", c_iResultInvalidChar, ""},
      {std::string("YW\0Jj", 5), c_iResultInvalidChar, ""},
      {"YW\xC3\xA9Jj", c_iResultInvalidChar, ""},
      {"YW\x80Jj", c_iResultInvalidChar, ""},
      {"YWJj\xFF", c_iResultInvalidChar, "abc"},
  };
  for (const Case& c : cases) {
    char out[16] = {};
    EXPECT_EQ(Base64Decode(c.text.data(), int64_t(c.text.size()), out, sizeof out), c.result) << c.text;
    EXPECT_EQ(std::string(out), c.bytes) << c.text;
  }

  char out[4] = {'#', '#', '#', '#'};
  EXPECT_EQ(Base64Decode("YWJj", 0, out, sizeof out), c_iResultOk);
  EXPECT_EQ(Base64Decode("YWJj", -3, out, sizeof out), c_iResultOk);
  EXPECT_EQ(out[0], '#');
}

TEST(Base64, OutputsThatDoNotFitFailWithoutOverrun) {
  // Encoding: the terminator needs room too.
  struct EncodeCase { const char* bytes; bool urlSafe; uint64_t size; int result; };
  const EncodeCase encodes[] = {
      {"abc", false, 4, c_iResultBufferTooSmall}, {"abc", false, 5, c_iResultOk},
      {"a", false, 4, c_iResultBufferTooSmall},   {"a", true, 3, c_iResultOk},
      {"", false, 0, c_iResultBufferTooSmall},    {"", false, 1, c_iResultOk},
      {"abcd", false, 6, c_iResultBufferTooSmall},
  };
  for (const EncodeCase& c : encodes) {
    char out[16];
    std::memset(out, '#', sizeof out);
    EXPECT_EQ(Base64Encode(c.bytes, std::strlen(c.bytes), out, c.size, c.urlSafe), c.result) << c.bytes << c.size;
    EXPECT_EQ(out[c.size], '#') << c.bytes << c.size;
  }

  struct DecodeCase { const char* text; uint64_t size; int result; };
  const DecodeCase decodes[] = {
      {"YWJj", 2, c_iResultBufferTooSmall}, {"YWJj", 3, c_iResultOk},
      {"YWJjYQ==", 3, c_iResultBufferTooSmall}, {"YWJjYQ==", 4, c_iResultOk},
      {"YWI", 1, c_iResultBufferTooSmall}, {"YWI", 2, c_iResultOk},
  };
  for (const DecodeCase& c : decodes) {
    char out[16];
    std::memset(out, '#', sizeof out);
    EXPECT_EQ(Base64Decode(c.text, int64_t(std::strlen(c.text)), out, c.size), c.result) << c.text << c.size;
    EXPECT_EQ(out[c.size], '#') << c.text << c.size;
  }
}
