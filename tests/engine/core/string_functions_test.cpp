#include "engine/core/string_functions.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "engine/core/result.h"

using namespace Arvenne;

namespace {

TEST(Conversion, Utf8AndWideRoundTrip) {
  struct Case {
    const char* utf8;
    const char16_t* wide;
  };
  const Case cases[] = {
      {"", u""},
      {"plain", u"plain"},
      {"caf\xC3\xA9 \xE2\x82\xAC", u"caf\u00E9 \u20AC"},
      {"\xF0\x9D\x84\x9E clef", u"\U0001D11E clef"},  // surrogate pair
      {"\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
      {"\xEF\xBF\xBF", u"\uFFFF"},
  };
  for (const Case& c : cases) {
    const WString wide = ConvertUTF8ToWideChar(String(c.utf8));
    EXPECT_TRUE(wide == c.wide) << c.utf8;
    EXPECT_STREQ(ConvertWideCharToUTF8(wide).c_str(), c.utf8);
  }
}

TEST(Conversion, IllFormedInputBecomesReplacementCharacters) {
  EXPECT_TRUE(ConvertUTF8ToWideChar(String("a\xC0\x80z")) == u"a\uFFFD\uFFFDz");
  EXPECT_TRUE(ConvertUTF8ToWideChar(String("\xE2\x82")) == u"\uFFFD");
  EXPECT_TRUE(ConvertUTF8ToWideChar(String("\xED\xA0\x80")) == u"\uFFFD\uFFFD\uFFFD");
  const char16_t lone[] = {u'a', 0xD800, u'b', 0xDC00, 0};
  EXPECT_STREQ(ConvertWideCharToUTF8(WString(lone)).c_str(), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD");
}

TEST(Conversion, LongTextConvertsWhole) {
  String text;
  for (int i = 0; i < 3000; ++i) text += "\xC3\xA9";
  const WString wide = ConvertUTF8ToWideChar(text);
  EXPECT_EQ(wide.size(), 3000u);
  EXPECT_EQ(ConvertWideCharToUTF8(wide), text);
}

TEST(Conversion, NarrowSideIsLatin1) {
  EXPECT_TRUE(ConvertASCIIToWideChar(String("caf\xE9")) == u"caf\u00E9");
  EXPECT_STREQ(ConvertWideCharToASCII(WString(u"caf\u00E9 \u20AC \U0001D11E")).c_str(),
               "caf\xE9 ? ?");
}

TEST(Conversion, IntoBufferNeedsRoomForTerminator) {
  struct Case {
    const char* utf8;
    uint64_t count;
    int result;
    const char16_t* expected;
  };
  const Case cases[] = {
      {"abc", 4, c_iResultOk, u"abc"},
      {"abc", 3, c_iResultFail, u""},
      {"\xF0\x9D\x84\x9E", 3, c_iResultOk, u"\U0001D11E"},
      {"\xF0\x9D\x84\x9E", 2, c_iResultFail, u""},
      {"", 1, c_iResultOk, u""},
  };
  for (const Case& c : cases) {
    char16_t buffer[8];
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    EXPECT_EQ(ConvertUTF8ToWideChar(c.utf8, buffer, c.count), c.result) << c.utf8;
    EXPECT_EQ(StrCmp(buffer, c.expected), 0) << c.utf8;
    for (uint64_t i = c.count; i < 8; ++i) EXPECT_EQ(buffer[i], u'#') << c.utf8;
  }
  char16_t untouched = u'#';
  EXPECT_EQ(ConvertUTF8ToWideChar("", &untouched, 0), c_iResultOk);
  EXPECT_EQ(untouched, u'#');

  char narrow[4];
  EXPECT_EQ(ConvertWideCharToUTF8(WString(u"\u00E9a"), narrow, 4), c_iResultOk);
  EXPECT_STREQ(narrow, "\xC3\xA9" "a");
  EXPECT_EQ(ConvertWideCharToUTF8(WString(u"\u20AC"), narrow, 3), c_iResultFail);
  EXPECT_STREQ(narrow, "");
  EXPECT_EQ(ConvertWideCharToASCII(WString(u"abc"), narrow, 4), c_iResultOk);
  EXPECT_EQ(ConvertWideCharToASCII(WString(u"abcd"), narrow, 4), c_iResultFail);
  char16_t wide[4];
  EXPECT_EQ(ConvertASCIIToWideChar(String("ab\xE9"), wide, 4), c_iResultOk);
  EXPECT_EQ(StrCmp(wide, u"ab\u00E9"), 0);
  EXPECT_EQ(ConvertASCIIToWideChar(String("abcd"), wide, 4), c_iResultFail);
}

TEST(StrCmp, NarrowAndWideGiveSignOfFirstUnsignedDifference) {
  struct Case {
    const char* a;
    const char* b;
    uint64_t count;  // 0: uncounted
    int expected;
  };
  const Case cases[] = {
      {"abc", "abc", 0, 0}, {"abc", "abd", 0, -1},   {"b", "abc", 0, 1},      {"ab", "abc", 0, -1},
      {"\xE9", "z", 0, 1},  {"abcX", "abcY", 3, 0},  {"abcX", "abcY", 4, -1}, {"ab", "abc", 2, 0},
      {"", "", 0, 0},       {nullptr, "", 0, 0},     {nullptr, "a", 0, -1},
  };
  for (const Case& c : cases) {
    const int narrow = c.count ? StrCmp(c.a, c.b, c.count) : StrCmp(c.a, c.b);
    EXPECT_EQ(narrow, c.expected) << (c.a ? c.a : "null") << " / " << c.b;
    WString wa = ConvertASCIIToWideChar(String(c.a)), wb = ConvertASCIIToWideChar(String(c.b));
    const int wide = c.count ? StrCmp(wa.c_str(), wb.c_str(), c.count) : StrCmp(wa.c_str(), wb.c_str());
    EXPECT_EQ(wide, c.expected) << (c.a ? c.a : "null") << " / " << c.b;
  }
}

TEST(StrCmp, CodePointsGiveTheDifference) {
  const uint32_t a[] = {0x1F600, 'b', 'c', 'x', 0};
  const uint32_t b[] = {0x1F600, 'b', 'c', 'y', 0};
  const uint32_t shorter[] = {0x1F600, 'b', 0};
  EXPECT_EQ(StrCmp(a, b, 3), 0);
  EXPECT_EQ(StrCmp(a, b, 4), -1);
  EXPECT_EQ(StrCmp(a, b), -1);
  EXPECT_EQ(StrCmp(b, a), 1);
  EXPECT_EQ(StrCmp(a, shorter), 'c');
  EXPECT_EQ(StrCmp(a, a), 0);
  EXPECT_EQ(StrLen(a), 4u);
  EXPECT_EQ(StrLen(u"\U0001D11E"), 2u);
  EXPECT_EQ(StrLen(static_cast<const char*>(nullptr)), 0u);
}

TEST(StrICmp, IgnoresAsciiCaseOnly) {
  EXPECT_EQ(Core::StrICmp("Hello", "hELLO"), 0);
  EXPECT_LT(Core::StrICmp("apple", "Banana"), 0);
  EXPECT_GT(Core::StrICmp("abc", "AB"), 0);
  EXPECT_NE(Core::StrICmp("\xC9", "\xE9"), 0);
}

TEST(FindCaseInsensitive, FirstMatchOrMinusOne) {
  struct Case {
    const char* text;
    const char* pattern;
    int expected;
  };
  const Case cases[] = {
      {"Hello World", "WORLD", 6}, {"Hello World", "o", 4}, {"Hello World", "", 0},
      {"", "", -1},                {"", "a", -1},           {"abc", "abcd", -1},
      {"aaab", "AAB", 1},          {"Hello", "hello", 0},   {"x_1", "X_1", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(FindCaseInsensitive(c.text, c.pattern), c.expected) << c.text << " / " << c.pattern;
}

TEST(GetMatchingFactor, Scores) {
  struct Case {
    const char* a;
    const char* b;
    int expected;
  };
  const Case cases[] = {
      {"Abc", "Abc", 9},    {"Abc", "aBC", 6},  {"abcd", "xbcy", 2},       {"a", "b", 0},
      {"a", "a", 3},        {"", "", 0},        {"xabc", "abc", 3},        {"ab", "xb", 1},
      {"ab", "b", 0},       {"Car_01", "car_02", 4},                       {"abcd", "ABCDE", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(GetMatchingFactor(String(c.a), String(c.b)), c.expected) << c.a << " / " << c.b;
}

TEST(IsValidUtf8String, FollowsTheWellFormedTable) {
  struct Case {
    const char* bytes;
    uint64_t length;
    bool valid;
  };
  const Case cases[] = {
      {"", 0, true},
      {"a\0b", 3, true},
      {"\xE2\x82\xAC", 3, true},
      {"\xED\xA0\x80", 3, false},  // surrogate
      {"\xED\x9F\xBF", 3, true},
      {"\xC0\x80", 2, false},      // overlong
      {"\xC2\x80", 2, true},
      {"\xE0\x9F\x80", 3, false},
      {"\xE0\xA0\x80", 3, true},
      {"\xF0\x90\x80", 3, false},  // runs past the length
      {"\xF0\x90\x80\x80", 4, true},
      {"\xF4\x8F\xBF\xBF", 4, true},
      {"\xF4\x90\x80\x80", 4, false},
      {"\xF5\x80\x80\x80", 4, false},
      {"\x80", 1, false},
      {"\xFF", 1, false},
      {"\xC3\xA9\xC3", 3, false},
      {"\xC3\x28", 2, false},
  };
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(IsValidUtf8String(cases[i].bytes, cases[i].length), cases[i].valid) << i;
  EXPECT_TRUE(IsValidUtf8String(String("\xE2\x82\xAC")));
  EXPECT_FALSE(IsValidUtf8String(String("\xE2\x82")));
}

TEST(CaseMapping, NarrowChangesAsciiOnlyWideUsesTheTable) {
  String s("Hello \xC3\x89t\xC3\xA9 42");
  const String copy = ToUpper(static_cast<const String&>(s));
  EXPECT_STREQ(copy.c_str(), "HELLO \xC3\x89T\xC3\xA9 42");
  EXPECT_STREQ(s.c_str(), "Hello \xC3\x89t\xC3\xA9 42");
  EXPECT_EQ(&ToLower(s), &s);
  EXPECT_STREQ(s.c_str(), "hello \xC3\x89t\xC3\xA9 42");

  struct Pair {
    char16_t upper, lower;
  };
  const Pair pairs[] = {{u'A', u'a'},         {u'\u00C9', u'\u00E9'}, {u'\u0178', u'\u00FF'},
                        {u'\u0100', u'\u0101'}, {u'\u0141', u'\u0142'}, {u'\u017D', u'\u017E'},
                        {u'\u03A9', u'\u03C9'}, {u'\u0386', u'\u03AC'}, {u'\u0414', u'\u0434'},
                        {u'\u0401', u'\u0451'}, {u'\u04D0', u'\u04D1'}, {u'\uFF21', u'\uFF41'}};
  for (const Pair& p : pairs) {
    EXPECT_EQ(ToLower(p.upper), p.lower) << int(p.upper);
    EXPECT_EQ(ToUpper(p.lower), p.upper) << int(p.lower);
  }
  const char16_t unchanged[] = {u'1', u'\u00D7', u'\u00F7', u'\u4E2D', 0xD83D};
  for (char16_t c : unchanged) {
    EXPECT_EQ(ToLower(c), c);
    EXPECT_EQ(ToUpper(c), c);
  }
  EXPECT_EQ(ToUpper(u'\u03C2'), u'\u03A3');
  WString w(u"\u0421\u0442\u0430\u0440\u0442 Stage");
  EXPECT_TRUE(ToUpper(static_cast<const WString&>(w)) == u"\u0421\u0422\u0410\u0420\u0422 STAGE");
  EXPECT_TRUE(ToLower(w) == u"\u0441\u0442\u0430\u0440\u0442 stage");
}

TEST(Numbers, PrintAndParse) {
  EXPECT_STREQ(StringFrom(-5).c_str(), "-5");
  EXPECT_STREQ(StringFrom(4000000000u).c_str(), "4000000000");
  EXPECT_STREQ(StringFrom(1.5f).c_str(), "1.500000");

  int i = 7;
  unsigned u = 7;
  float f = 7;
  EXPECT_TRUE(StringTo("  42x", &i));
  EXPECT_EQ(i, 42);
  EXPECT_TRUE(StringTo("-2147483648", &i));
  EXPECT_EQ(i, INT32_MIN);
  EXPECT_TRUE(StringTo("4294967295", &u));
  EXPECT_EQ(u, 4294967295u);
  EXPECT_TRUE(StringTo("2.25", &f));
  EXPECT_EQ(f, 2.25f);
  i = 7, u = 7, f = 7;
  for (const char* bad : {"", "abc", "99999999999", " -"}) EXPECT_FALSE(StringTo(bad, &i)) << bad;
  for (const char* bad : {"-1", "4294967296", "x"}) EXPECT_FALSE(StringTo(bad, &u)) << bad;
  for (const char* bad : {"1e50", "."}) EXPECT_FALSE(StringTo(bad, &f)) << bad;
  EXPECT_EQ(i, 7);
  EXPECT_EQ(u, 7u);
  EXPECT_EQ(f, 7.f);
  EXPECT_FALSE(StringTo(nullptr, &i));
}

TEST(Numbers, StringToInt8) {
  struct Case {
    const char* text;
    bool ok;
    int8_t value;
  };
  const Case cases[] = {{"126", true, 126},   {"127", false, 0},   {"-5", true, -5},
                        {"-128", true, -128}, {"-129", false, 0},  {"abc", false, 0},
                        {"", false, 0},       {" 12abc", true, 12}, {"99999999999999999999", false, 0}};
  for (const Case& c : cases) {
    int8_t out = 99;
    EXPECT_EQ(StringToInt8(String(c.text), out), c.ok) << c.text;
    EXPECT_EQ(out, c.ok ? c.value : 99) << c.text;
  }
}

TEST(MakeSafeForPath, KeepsLettersDigitsAndReplacesSeparators) {
  EXPECT_STREQ(MakeSafeForPath(String("My Car (2).x")).c_str(), "My_Car__2_x");
  EXPECT_STREQ(MakeSafeForPath(String("a-b_c/d\\e:f*\xC3\xA9")).c_str(), "a-b_cdef");
  EXPECT_STREQ(MakeSafeForPath(String("")).c_str(), "");
}

TEST(RawBuffers, MemCpyIsChecked) {
  struct Case {
    bool nullDestination, nullSource;
    uint64_t destinationSize, sourceSize;
    bool succeeds;
    const char* expected;  // destination afterwards, 4 bytes
  };
  const Case cases[] = {
      {false, false, 4, 3, true, "abc#"},   {false, false, 4, 4, true, "abcd"},
      {false, false, 4, 0, true, "####"},   {false, false, 3, 4, false, "\0\0\0#"},
      {false, true, 4, 2, false, "\0\0\0\0"}, {true, false, 4, 2, false, nullptr},
      {true, true, 4, 0, true, nullptr},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    char destination[4] = {'#', '#', '#', '#'};
    char* d = c.nullDestination ? nullptr : destination;
    void* r = Core::MemCpy(d, c.destinationSize, c.nullSource ? nullptr : "abcd", c.sourceSize);
    EXPECT_EQ(r, c.succeeds ? static_cast<void*>(d) : nullptr) << i;
    if (c.expected) {
      EXPECT_EQ(std::memcmp(destination, c.expected, 4), 0) << i;
    }
  }
}

TEST(RawBuffers, StrCopyIsChecked) {
  char buffer[5] = {'#', '#', '#', '#', '#'};
  EXPECT_EQ(Core::StrCopy(buffer, 5, "abcd"), buffer);
  EXPECT_STREQ(buffer, "abcd");
  EXPECT_EQ(Core::StrCopy(buffer, 5, "abcde"), nullptr);
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(Core::StrCopy(buffer, 5, nullptr), nullptr);
  EXPECT_EQ(Core::StrCopy(buffer, 0, "a"), nullptr);
  EXPECT_EQ(Core::StrCopy(nullptr, 5, "a"), nullptr);
}

}  // namespace
