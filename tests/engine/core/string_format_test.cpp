#include <gtest/gtest.h>

#include <clocale>
#include <cstdarg>
#include <cstdint>
#include <cwchar>
#include <thread>
#include <vector>

#include "engine/core/string_functions.h"

using namespace Arvenne;

namespace {

String Repeat(char c, uint64_t n) { return String(n, c); }

int LenThroughArgList(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int n = SprintfLen(format, args);
  va_end(args);
  return n;
}

int VsnThroughArgList(char* buffer, uint64_t size, uint64_t maxCount, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int n = Core::VSNPrintF(buffer, size, maxCount, format, args);
  va_end(args);
  return n;
}

TEST(Sprintf, FormatsAndReplacesContent) {
  EXPECT_STREQ(Sprintf("%s-%03d-%.1f", "car", 7, 2.25).c_str(), "car-007-2.2");
  String s("previous content that lives on the heap");
  const uint64_t capacity = s.capacity();
  EXPECT_EQ(Sprintf(s, "%d", 42), 2);
  EXPECT_STREQ(s.c_str(), "42");
  EXPECT_EQ(s.capacity(), capacity);
  EXPECT_EQ(Sprintf(s, "%s", ""), 0);
  EXPECT_TRUE(s.empty());
}

TEST(Sprintf, OutputsAroundTheScratchSizeTakeTheRightPath) {
  for (uint64_t length : {16383u, 16384u, 40000u}) {
    const String big = Repeat('x', length - 1);
    String s;
    EXPECT_EQ(Sprintf(s, "%s!", big.c_str()), static_cast<int>(length));
    EXPECT_EQ(s.size(), length);
    EXPECT_EQ(s.capacity(), length);
    EXPECT_TRUE(s.starts_with(big) && s.ends_with('!'));
    EXPECT_EQ(Sprintf("%s!", big.c_str()).size(), length);
  }
  // The target's own text as an argument, while the target is regrown.
  String s = Repeat('y', 20000);
  EXPECT_EQ(Sprintf(s, "%s%s", s.c_str(), s.c_str()), 40000);
  EXPECT_EQ(s, Repeat('y', 40000));
}

TEST(Sprintf, FormatErrorEmptiesTheString) {
  String s("kept?");
  // A wide character the C locale cannot encode makes vsnprintf fail.
  EXPECT_EQ(Sprintf(s, "%lc", static_cast<wint_t>(0x3A9)), -1);
  EXPECT_TRUE(s.empty());
  EXPECT_EQ(SprintfLen("%lc", static_cast<wint_t>(0x3A9)), -1);
}

TEST(Sprintf, LengthAndBoundedOutput) {
  EXPECT_EQ(SprintfLen("%d-%s", 12345, "ab"), 8);
  EXPECT_EQ(SprintfLen("%d", 0), 1);
  EXPECT_EQ(LenThroughArgList("%s%s", "abc", "de"), 5);

  char buffer[8];
  EXPECT_TRUE(SprintfOut(buffer, sizeof buffer, "%s", "1234567"));
  EXPECT_STREQ(buffer, "1234567");
  EXPECT_FALSE(SprintfOut(buffer, sizeof buffer, "%s", "12345678"));
  EXPECT_STREQ(buffer, "1234567");
  EXPECT_FALSE(SprintfOut(buffer, 0, "x"));
}

TEST(CoreFormatting, CheckedBufferForms) {
  struct Case {
    uint64_t size, maxCount;
    const char* text;
    int expected;
    const char* buffer;
  };
  const Case cases[] = {
      {8, Core::c_uiTruncate, "abc", 3, "abc"},
      {8, Core::c_uiTruncate, "abcdefghij", -1, "abcdefg"},
      {8, 4, "abcd", 4, "abcd"},
      {8, 4, "abcdef", -1, "abcd"},
      {8, 8, "abcdefg", 7, "abcdefg"},
      {8, 8, "abcdefgh", -1, ""},
      {8, 20, "abcdefghij", -1, ""},
  };
  for (const Case& c : cases) {
    char buffer[12];
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(Core::VSNPrintF(buffer, c.size, c.maxCount, "%s", c.text), c.expected) << c.text;
    EXPECT_STREQ(buffer, c.buffer) << c.text;
    for (uint64_t i = c.size; i < sizeof buffer; ++i) EXPECT_EQ(buffer[i], '#');
    EXPECT_EQ(VsnThroughArgList(buffer, c.size, c.maxCount, "%s", c.text), c.expected);
  }
  char buffer[4];
  EXPECT_EQ(Core::SPrintF(buffer, sizeof buffer, "%d", 123), 3);
  EXPECT_STREQ(buffer, "123");
  EXPECT_EQ(Core::SPrintF(buffer, sizeof buffer, "%d", 1234), -1);
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(Core::SPrintF(nullptr, 4, "x"), -1);
  EXPECT_EQ(Core::VSNPrintF(buffer, 0, 1, "x"), -1);
}

TEST(WSprintf, Conversions) {
  int64_t big = 12345678901LL;
  struct Case {
    WString actual;
    const char16_t* expected;
  };
  const Case cases[] = {
      {WSprintf(u"%d|%i|%u", -42, 7, 4000000000u), u"-42|7|4000000000"},
      {WSprintf(u"[%5d][%-5d][%05d][%+d]", -7, -7, -7, 7), u"[   -7][-7   ][-0007][+7]"},
      {WSprintf(u"%x %X %#06x %o", 255, 255, 31, 8), u"ff FF 0x001f 10"},
      {WSprintf(u"%lld %I64d %zu", static_cast<long long>(big), big, size_t(9)), u"12345678901 12345678901 9"},
      {WSprintf(u"%.2f %e %g", 1.5, 100.0, 0.5), u"1.50 1.000000e+02 0.5"},
      {WSprintf(u"%08.3f|%6.1f", -1.5, 2.0), u"-001.500|   2.0"},
      {WSprintf(u"%05f", -1.0 / 0.0), u" -inf"},
      {WSprintf(u"%.3d", 5), u"005"},
      {WSprintf(u"%s and %ls", u"\u00E9t\u00E9", u"\U0001D11E"), u"\u00E9t\u00E9 and \U0001D11E"},
      {WSprintf(u"%S/%hs", "caf\xC3\xA9", "\xF0\x9D\x84\x9E"), u"caf\u00E9/\U0001D11E"},
      {WSprintf(u"[%4s][%-4s][%*s][%.2s]", u"ab", u"ab", -3, u"a", u"abc"), u"[  ab][ab  ][a  ][ab]"},
      {WSprintf(u"[%.2S][%3S]", "h\xC3\xA9", "\xC3\xA9"), u"[h][  \u00E9]"},
      {WSprintf(u"%c%c%C%hc", u'\u03A9', u'x', 0xE9, 'y'), u"\u03A9x\u00E9y"},
      {WSprintf(u"%s %S", static_cast<const char16_t*>(nullptr), static_cast<const char*>(nullptr)),
       u"(null) (null)"},
      {WSprintf(u"100%%"), u"100%"},
  };
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(ConvertWideCharToUTF8(cases[i].actual), ConvertWideCharToUTF8(WString(cases[i].expected))) << i;
}

TEST(WSprintf, ErrorsAndLongOutput) {
  int written = 0;
  WString s(u"kept?");
  EXPECT_EQ(WSprintf(s, u"%n", &written), -1);
  EXPECT_TRUE(s.empty());
  EXPECT_EQ(WSprintf(s, u"%q", 1), -1);
  EXPECT_EQ(WSprintf(s, u"%.99999f", 1.0), -1);
  EXPECT_EQ(WSprintf(s, u"%d", 5), 1);

  for (int length : {16383, 16384, 20000}) {
    EXPECT_EQ(WSprintf(s, u"%*s|", length - 1, u""), length);
    EXPECT_EQ(s.size(), static_cast<uint64_t>(length));
    EXPECT_EQ(s.capacity(), length > 15 ? static_cast<uint64_t>(length) : 15u);
    EXPECT_TRUE(s.ends_with(u" |"));
  }
}

TEST(WSNprintf, WritesAtMostCountUnits) {
  struct Case {
    uint64_t count;
    int expected;
    const char16_t* text;  // units written, terminator included when there was room
    uint64_t written;
  };
  const Case cases[] = {
      {6, 4, u"ab12", 5},
      {4, 4, u"ab12", 4},   // full buffer, no terminator
      {3, -1, u"ab1", 3},
      {0, -1, u"", 0},
  };
  for (const Case& c : cases) {
    char16_t buffer[8];
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    EXPECT_EQ(WSNprintf(buffer, c.count, u"%s%d", u"ab", 12), c.expected) << c.count;
    for (uint64_t i = 0; i < c.written; ++i) EXPECT_EQ(buffer[i], c.text[i]) << c.count;
    for (uint64_t i = c.written; i < 8; ++i) EXPECT_EQ(buffer[i], u'#') << c.count;
  }
}

TEST(Sprintf, EachThreadFormatsInItsOwnBuffer) {
  std::vector<std::thread> threads;
  std::vector<int> failures(4, 0);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t, &failures] {
      const String filler(100 + t, char('a' + t));
      for (int i = 0; i < 2000; ++i) {
        String s;
        Sprintf(s, "%d:%s:%d", t, filler.c_str(), i);
        WString w;
        WSprintf(w, u"%d:%S:%d", t, filler.c_str(), i);
        if (s != Sprintf("%d:%s:%d", t, filler.c_str(), i) || ConvertWideCharToUTF8(w) != s) ++failures[t];
      }
    });
  }
  for (std::thread& th : threads) th.join();
  for (int f : failures) EXPECT_EQ(f, 0);
}

}  // namespace
