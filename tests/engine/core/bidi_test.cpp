#include "engine/core/bidi.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/unicode.h"

namespace {

namespace U = Arvenne::Core::Unicode;
using Arvenne::UString;
using Arvenne::WString;

UString U32(const char16_t* text) {
  const WString wide(text);
  UString utf32;
  U::UTF16ToUnicode(&wide, &utf32);
  return utf32;
}

std::vector<uint32_t> Units(const UString& s) { return std::vector<uint32_t>(s.begin(), s.end()); }

TEST(Bidi, LaysOutRightToLeftLinesAndLeavesOthersAlone) {
  struct Case {
    const char16_t* text;
    const char16_t* expected;
  };
  const Case cases[] = {
      {u"plain (text), two.\r\nlines", u"plain (text), two.\r\nlines"},
      {u"a(b)", u"a(b)"},
      {u"abc \u05E9\u05DC\u05D5\u05DD", u"\u05DD\u05D5\u05DC\u05E9 abc"},
      {u"\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD abc",
       u"abc \u05DD\u05DC\u05D5\u05E2 \u05DD\u05D5\u05DC\u05E9"},
      // Brackets are mirrored, so they still enclose the same word on screen.
      {u"\u05D0(\u05D1)", u"(\u05D1)\u05D0"},
      // Only the line holding a right-to-left letter is laid out again.
      {u"ab cd\r\n\u05D0 \u05D1\n x\r", u"ab cd\r\n\u05D1 \u05D0\n x\r"},
      {u"\u05D0\u05D1 12", u"12 \u05D1\u05D0"},
      {u"\n\n", u"\n\n"},
      {u"", u""},
  };
  for (const Case& c : cases) {
    UString text = U32(c.text);
    ASSERT_TRUE(U::BidiTransformString(&text, false, true));
    EXPECT_EQ(Units(text), Units(U32(c.expected))) << testing::PrintToString(Units(U32(c.text)));

    WString wide = c.text;
    ASSERT_TRUE(U::BidiTransformString(&wide, false, true));
    EXPECT_EQ(wide, WString(c.expected));
  }
  EXPECT_FALSE(U::BidiTransformString(static_cast<UString*>(nullptr), true, true));
  EXPECT_FALSE(U::BidiTransformString(static_cast<WString*>(nullptr), true, true));
}

TEST(Bidi, CutsLinesIntoTypedWords) {
  Arvenne::Array<U::BidiLine> lines;
  ASSERT_TRUE(U::BidiTransform(&lines, U32(u"abc \u05E9\u05DC\u05D5\u05DD.\r\n\u061F x\n(y)"),
                               false, false));
  ASSERT_EQ(lines.size(), 3);

  struct Expected {
    U::BidiWordType type;
    const char16_t* text;
  };
  auto check = [&](const U::BidiLine& line, std::vector<Expected> words) {
    ASSERT_EQ(line.m_xWords.size(), static_cast<int>(words.size()));
    for (size_t i = 0; i < words.size(); ++i) {
      EXPECT_EQ(line.m_xWords[i].m_eType, words[i].type) << i;
      EXPECT_EQ(Units(line.m_xWords[i].m_sText), Units(U32(words[i].text))) << i;
    }
  };
  check(lines[0], {{U::BWT_LeftToRight, u"abc"},
                   {U::BWT_WhiteSpace, u" "},
                   {U::BWT_RightToLeft, u"\u05E9\u05DC\u05D5\u05DD"},
                   {U::BWT_Terminal, u"."}});
  EXPECT_EQ(lines[0].m_uiRightToLeft, 1u);
  EXPECT_TRUE(lines[0].m_bCarriageReturn && lines[0].m_bLineFeed);
  // A right-to-left separator makes the next ordinary word right-to-left.
  check(lines[1], {{U::BWT_Terminal, u"\u061F"}, {U::BWT_WhiteSpace, u" "}, {U::BWT_RightToLeft, u"x"}});
  EXPECT_TRUE(!lines[1].m_bCarriageReturn && lines[1].m_bLineFeed);
  check(lines[2], {{U::BWT_Opening, u"("}, {U::BWT_LeftToRight, u"y"}, {U::BWT_Closing, u")"}});
  EXPECT_EQ(lines[2].m_uiRightToLeft, 0u);
  EXPECT_TRUE(!lines[2].m_bCarriageReturn && !lines[2].m_bLineFeed);

  // Reordering "abc <hebrew>" gives three runs: right-to-left, space, left-to-right.
  ASSERT_TRUE(U::BidiTransform(&lines, U32(u"abc \u05E9\u05DC\u05D5\u05DD"), false, true));
  ASSERT_EQ(lines.size(), 1);
  check(lines[0], {{U::BWT_RightToLeft, u"\u05DD\u05D5\u05DC\u05E9"},
                   {U::BWT_WhiteSpace, u" "},
                   {U::BWT_LeftToRight, u"abc"}});
}

TEST(Bidi, KeepsCustomExpressionsAsWordsOfTheirOwn) {
  const U::BidiCustomExpression hud[] = {{"%%", "%%", 0}, {"[[", "]]", 1}};
  struct Case {
    const char16_t* text;
    std::vector<std::pair<const char16_t*, int>> custom;  // text and value of each custom word
    int words;
  };
  const Case cases[] = {
      {u"%%name%%", {{u"name", 0}}, 1},
      {u"[[x]]", {{u"x", 1}}, 1},
      {u"go %%a b%%[[]]!", {{u"a b", 0}, {u"", 1}}, 5},
      {u"%%unclosed [[", {}, 4},  // each "[" is opening punctuation
  };
  for (const Case& c : cases) {
    Arvenne::Array<U::BidiLine> lines;
    ASSERT_TRUE(U::BidiTransform(&lines, U32(c.text), true, true, hud, 2));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0].m_xWords.size(), c.words);
    size_t found = 0;
    for (const U::BidiWord& word : lines[0].m_xWords) {
      if (word.m_eType != U::BWT_Custom) {
        EXPECT_EQ(word.m_iValue, 0);
        continue;
      }
      ASSERT_LT(found, c.custom.size());
      EXPECT_EQ(Units(word.m_sText), Units(U32(c.custom[found].first)));
      EXPECT_EQ(word.m_iValue, c.custom[found].second);
      ++found;
    }
    EXPECT_EQ(found, c.custom.size());
  }

  Arvenne::Array<U::BidiLine> lines;
  const UString text = U32(u"x");
  EXPECT_FALSE(U::BidiTransform(nullptr, text, false, false));
  const U::BidiCustomExpression noEnd[] = {{"%%", nullptr, 0}};
  EXPECT_FALSE(U::BidiTransform(&lines, text, false, false, noEnd, 1));
  // An empty start text would match everywhere and never move on.
  const U::BidiCustomExpression emptyStart[] = {{"", "", 0}};
  EXPECT_FALSE(U::BidiTransform(&lines, text, false, false, emptyStart, 1));
}

TEST(Bidi, ShapesArabicIntoContextualForms) {
  struct Case {
    const char16_t* text;
    const char16_t* shaped;
  };
  const Case cases[] = {
      {u"\u0644\u0627", u"\uFEFB"},                       // lam alef: isolated ligature
      {u"\u0628\u0644\u0627", u"\uFE91\uFEFC"},           // beh + final lam-alef
      {u"\u0628\u0628\u0628", u"\uFE91\uFE92\uFE90"},     // initial, medial, final
      {u"\u0627\u0628", u"\uFE8D\uFE8F"},                 // alef does not join what follows
      {u"\u0628", u"\uFE8F"},
      {u"\u0628\u064E", u"\uFE8F\u064E"},                 // a trailing mark stays after its letter
      {u"\u0628\u064E\u0628", u"\uFE91\u064E\uFE90"},     // marks do not break the join
      {u"\u0640\u0628", u"\u0640\uFE90"},                 // tatweel causes joining
      {u"\u0628 \u0628", u"\uFE8F \uFE8F"},
      {u"abc", u"abc"},
      {u"\u064E", u"\u064E"},
  };
  for (const Case& c : cases) {
    UString text = U32(c.text);
    ASSERT_TRUE(U::WordShapingTransform(&text));
    EXPECT_EQ(Units(text), Units(U32(c.shaped))) << testing::PrintToString(Units(U32(c.text)));
  }
  EXPECT_FALSE(U::WordShapingTransform(nullptr));

  // Shaping and reordering together, as the HUD asks for them.
  WString label = u"\u0628\u0644\u0627 1";
  ASSERT_TRUE(U::BidiTransformString(&label, true, true));
  EXPECT_EQ(label, WString(u"1 \uFEFC\uFE91"));
}

}  // namespace
