#include "engine/core/unicode.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

namespace U = Arvenne::Core::Unicode;
using Arvenne::String;
using Arvenne::UString;
using Arvenne::WString;

String Bytes(std::initializer_list<unsigned char> bytes) {
  String s;
  for (unsigned char b : bytes) s.push_back(static_cast<char>(b));
  return s;
}

template <typename C>
std::vector<uint32_t> Units(const Arvenne::Basic_string<C>& s) {
  std::vector<uint32_t> units;
  for (C c : s) units.push_back(static_cast<std::make_unsigned_t<C>>(c));
  return units;
}

using V = std::vector<uint32_t>;

TEST(Unicode, ClassesComeFromTheGlyphTable) {
  enum Class { Valid, Letter, Number, Punct, Symbol, Lower, Upper, Space, Rtl, Wrap };
  struct Case {
    uint32_t glyph;
    std::vector<Class> classes;
  };
  const Case cases[] = {
      {'a', {Valid, Letter, Lower}},
      {'Z', {Valid, Letter, Upper}},
      {'7', {Valid, Number}},
      {' ', {Valid, Space, Wrap}},
      {'.', {Valid, Punct, Wrap}},
      {'-', {Valid, Punct}},
      {'+', {Valid, Symbol}},
      {0x3000, {Valid, Space, Wrap}},        // ideographic space
      {0x05D0, {Valid, Letter, Rtl}},        // Hebrew alef
      {0x0627, {Valid, Letter, Rtl}},        // Arabic alef
      {0x200F, {Valid, Rtl}},                // right-to-left mark
      {0x0661, {Valid, Number}},             // Arabic-Indic digit one: AN, not right-to-left
      {0x06D4, {Valid, Punct, Rtl, Wrap}},   // Arabic full stop
      {0x0378, {}},                          // unassigned
      {0xD800, {}},                          // surrogate
      {0xE000, {Valid}},                     // private use
      {0x1F600, {}},                         // above the table
      {0x0870, {}},                          // assigned only after the table's version
  };
  for (const Case& c : cases) {
    auto has = [&](Class k) {
      for (Class x : c.classes)
        if (x == k) return true;
      return false;
    };
    SCOPED_TRACE(testing::Message() << std::hex << "U+" << c.glyph);
    EXPECT_EQ(U::IsValid(c.glyph), has(Valid));
    EXPECT_EQ(U::IsLetter(c.glyph), has(Letter));
    EXPECT_EQ(U::IsNumber(c.glyph), has(Number));
    EXPECT_EQ(U::IsPunctuation(c.glyph), has(Punct));
    EXPECT_EQ(U::IsSymbol(c.glyph), has(Symbol));
    EXPECT_EQ(U::IsLower(c.glyph), has(Lower));
    EXPECT_EQ(U::IsUpper(c.glyph), has(Upper));
    EXPECT_EQ(U::IsSpace(c.glyph), has(Space));
    EXPECT_EQ(U::IsRightToLeft(c.glyph), has(Rtl));
    EXPECT_EQ(U::IsWrappable(c.glyph), has(Wrap));
  }
  namespace T = Arvenne::Core::UnicodeTable;
  EXPECT_TRUE(U::HasGlyphFlag('(', T::GF_OpenPunctuation | T::GF_ClosePunctuation));
  EXPECT_TRUE(U::HasGlyphFlag(0x0628, T::GF_JoinsFollowing));
  EXPECT_FALSE(U::HasGlyphFlag(0x0627, T::GF_JoinsFollowing));  // alef joins only backwards
  EXPECT_TRUE(U::HasGlyphFlag(0x064B, T::GF_JoinTransparent));
  EXPECT_TRUE(U::HasGlyphFlag(0x0640, T::GF_JoinCausing));
  EXPECT_TRUE(U::HasGlyphFlag(0xFEFB, T::GF_FormIsolated));
  EXPECT_FALSE(U::HasGlyphFlag(0x10000, ~0u));
}

TEST(Unicode, MapsCaseAndMirrors) {
  struct Case {
    uint32_t glyph, lower, upper, mirror;
  };
  const Case cases[] = {
      {'a', 'a', 'A', 'a'},         {'A', 'a', 'A', 'A'},
      {0x0101, 0x0101, 0x0100, 0x0101}, {0x0100, 0x0101, 0x0100, 0x0100},
      {0x00DF, 0x00DF, 0x00DF, 0x00DF},  // sharp s: no simple uppercase
      {'(', '(', '(', ')'},         {'<', '<', '<', '>'},
      {']', ']', ']', '['},         {0x1F600, 0x1F600, 0x1F600, 0x1F600},
      {0x10400, 0x10400, 0x10400, 0x10400},  // cased, but beyond the table
  };
  for (const Case& c : cases) {
    EXPECT_EQ(U::ToLower(c.glyph), c.lower) << std::hex << c.glyph;
    EXPECT_EQ(U::ToUpper(c.glyph), c.upper) << std::hex << c.glyph;
    EXPECT_EQ(U::ToMirror(c.glyph), c.mirror) << std::hex << c.glyph;
  }
}

TEST(Unicode, MapsCaseOfWholeStringsKeepingWhatCannotBeDecoded) {
  // A bad byte is kept as it is, and the mapping goes on after it.
  String text = Bytes({'a', 0xC3, 0xA9, 0xC4, 0x81, 0xFF, 'b'});  // a, e acute, a macron, bad byte, b
  ASSERT_TRUE(U::ToUpper(&text));
  EXPECT_EQ(text, Bytes({'A', 0xC3, 0x89, 0xC4, 0x80, 0xFF, 'B'}));
  ASSERT_TRUE(U::ToLower(&text));
  EXPECT_EQ(text, Bytes({'a', 0xC3, 0xA9, 0xC4, 0x81, 0xFF, 'b'}));

  WString wide = u"Stra\u00DFe \U0001F600 \u0130";
  ASSERT_TRUE(U::ToUpper(&wide));
  EXPECT_EQ(wide, WString(u"STRA\u00DFE \U0001F600 \u0130"));
  ASSERT_TRUE(U::ToLower(&wide));
  EXPECT_EQ(wide, WString(u"stra\u00DFe \U0001F600 i"));  // dotted capital I has the simple mapping i
  wide = u"ab";
  wide.push_back(0xDC00);
  wide.push_back(u'C');
  ASSERT_TRUE(U::ToUpper(&wide));
  EXPECT_EQ(Units(wide), (V{'A', 'B', 0xDC00, 'C'}));

  UString utf32;
  for (uint32_t g : {uint32_t('x'), 0x0101u, 0x1F600u}) utf32.push_back(g);
  ASSERT_TRUE(U::ToUpper(&utf32));
  EXPECT_EQ(Units(utf32), (V{'X', 0x0100, 0x1F600}));

  EXPECT_FALSE(U::ToUpper(static_cast<String*>(nullptr)));
  EXPECT_FALSE(U::ToLower(static_cast<WString*>(nullptr)));
  EXPECT_FALSE(U::ToLower(static_cast<UString*>(nullptr)));
}

// Every ill-formed sequence reads as U+FFFD, never as a code point: overlong
// forms are the classic way of slipping a '/' or a NUL past a check. The
// reader steps past the maximal ill-formed subpart (the length column) and
// goes on.
TEST(Unicode, ReadsOnlyWellFormedUTF8Glyphs) {
  struct Case {
    std::vector<unsigned char> bytes;
    bool ok;
    uint32_t glyph;
    int length;  // of the first piece read
  };
  const Case cases[] = {
      {{0x41}, true, 0x41, 1},
      {{0x7F}, true, 0x7F, 1},
      {{0xC2, 0x80}, true, 0x80, 2},
      {{0xC3, 0xA9}, true, 0xE9, 2},
      {{0xDF, 0xBF}, true, 0x7FF, 2},
      {{0xE0, 0xA0, 0x80}, true, 0x800, 3},
      {{0xE2, 0x82, 0xAC}, true, 0x20AC, 3},
      {{0xED, 0x9F, 0xBF}, true, 0xD7FF, 3},
      {{0xEE, 0x80, 0x80}, true, 0xE000, 3},
      {{0xEF, 0xBF, 0xBF}, true, 0xFFFF, 3},
      {{0xF0, 0x90, 0x80, 0x80}, true, 0x10000, 4},
      {{0xF0, 0x9F, 0x98, 0x80}, true, 0x1F600, 4},
      {{0xF4, 0x8F, 0xBF, 0xBF}, true, 0x10FFFF, 4},
      // Overlong forms.
      {{0xC0, 0xAF}, false, 0, 1},  // '/'
      {{0xC0, 0x80}, false, 0, 1},  // NUL
      {{0xC1, 0xBF}, false, 0, 1},
      {{0xE0, 0x80, 0xAF}, false, 0, 1},
      {{0xE0, 0x9F, 0xBF}, false, 0, 1},
      {{0xF0, 0x80, 0x80, 0xAF}, false, 0, 1},
      {{0xF0, 0x8F, 0xBF, 0xBF}, false, 0, 1},
      // Encoded surrogates and values above U+10FFFF.
      {{0xED, 0xA0, 0x80}, false, 0, 1},
      {{0xED, 0xBF, 0xBF}, false, 0, 1},
      {{0xF4, 0x90, 0x80, 0x80}, false, 0, 1},
      {{0xF5, 0x80, 0x80, 0x80}, false, 0, 1},
      {{0xF7, 0xBF, 0xBF, 0xBF}, false, 0, 1},
      // Five- and six-byte forms of the old definition.
      {{0xF8, 0x88, 0x80, 0x80, 0x80}, false, 0, 1},
      {{0xFC, 0x84, 0x80, 0x80, 0x80, 0x80}, false, 0, 1},
      {{0xFE}, false, 0, 1},
      {{0xFF}, false, 0, 1},
      // Following bytes that are not 10xxxxxx.
      {{0xC3, 0x41}, false, 0, 1},
      {{0xE0, 0x41, 0x42}, false, 0, 1},
      {{0xE2, 0x82, 0x41}, false, 0, 2},
      {{0xF0, 0x9F, 0x98, 0xC0}, false, 0, 3},
      // Lone following bytes.
      {{0x80}, false, 0, 1},
      {{0xBF, 0x41}, false, 0, 1},
      // Sequences cut by the end.
      {{0xC3}, false, 0, 1},
      {{0xE2, 0x82}, false, 0, 2},
      {{0xF0, 0x9F, 0x98}, false, 0, 3},
      {{}, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    const char* begin = reinterpret_cast<const char*>(c.bytes.data());
    const char* cursor = begin;
    uint32_t glyph = 0xDEAD;
    EXPECT_EQ(U::ReadUTF8Glyph(glyph, cursor, begin + c.bytes.size()), !c.bytes.empty());
    EXPECT_EQ(cursor - begin, c.length);
    if (!c.bytes.empty()) {
      EXPECT_EQ(glyph, c.ok ? c.glyph : 0xFFFDu);
    }
    // The conversions decode the same way and go on after a replacement.
    V expected = {'<'};
    for (cursor = begin; U::ReadUTF8Glyph(glyph, cursor, begin + c.bytes.size());) expected.push_back(glyph);
    expected.push_back('>');
    if (c.ok) {
      EXPECT_EQ(expected, (V{'<', c.glyph, '>'}));
    }
    std::vector<unsigned char> framed = {'<'};
    framed.insert(framed.end(), c.bytes.begin(), c.bytes.end());
    framed.push_back('>');
    const String text(reinterpret_cast<const char*>(framed.data()), framed.size());
    UString utf32;
    ASSERT_TRUE(U::UTF8ToUnicode(&text, &utf32));
    EXPECT_EQ(Units(utf32), expected);
    String upper = text;
    ASSERT_TRUE(U::ToUpper(&upper));
    if (!c.ok && !c.bytes.empty()) {
      EXPECT_EQ(upper, text);  // what cannot be decoded is kept as it was
    }
  }

  // Without an end pointer the terminator ends the text, even mid-sequence:
  // the cut sequence is one replacement, and the terminator is not read past.
  const char terminated[] = {'\xE2', '\x82', '\0', '\xAC', '\0'};
  const char* cursor = terminated;
  uint32_t glyph;
  EXPECT_TRUE(U::ReadUTF8Glyph(glyph, cursor));
  EXPECT_EQ(glyph, 0xFFFDu);
  EXPECT_EQ(cursor, terminated + 2);
  EXPECT_FALSE(U::ReadUTF8Glyph(glyph, cursor));
  EXPECT_EQ(cursor, terminated + 2);
  const char* empty = "";
  EXPECT_FALSE(U::ReadUTF8Glyph(glyph, empty));
  const char* none = nullptr;
  EXPECT_FALSE(U::ReadUTF8Glyph(glyph, none));
}

TEST(Unicode, ReadsUTF16AndUTF32Glyphs) {
  struct Case {
    std::vector<char16_t> units;
    bool ok;
    uint32_t glyph;
    int length;
  };
  const Case cases[] = {
      {{u'A'}, true, 'A', 1},
      {{0xFFFF}, true, 0xFFFF, 1},
      {{0xD83D, 0xDE00}, true, 0x1F600, 2},
      {{0xDBFF, 0xDFFF}, true, 0x10FFFF, 2},
      {{0xDC00, u'A'}, false, 0, 0},  // lone low surrogate
      {{0xD83D, u'A'}, false, 0, 0},  // high surrogate not followed by a low one
      {{0xD83D}, false, 0, 0},        // high surrogate at the end
  };
  for (const Case& c : cases) {
    const char16_t* cursor = c.units.data();
    uint32_t glyph = 0;
    EXPECT_EQ(U::ReadUTF16Glyph(glyph, cursor, c.units.data() + c.units.size()), c.ok);
    EXPECT_EQ(cursor - c.units.data(), c.length);
    if (c.ok) {
      EXPECT_EQ(glyph, c.glyph);
    }
  }
  const char16_t terminated[] = {0xD83D, 0};
  const char16_t* cursor = terminated;
  uint32_t glyph;
  EXPECT_FALSE(U::ReadUTF16Glyph(glyph, cursor));
  EXPECT_EQ(cursor, terminated);

  const uint32_t utf32[] = {0x1F600, 0};
  const uint32_t* p = utf32;
  EXPECT_TRUE(U::ReadUnicodeGlyph(glyph, p));
  EXPECT_EQ(glyph, 0x1F600u);
  EXPECT_FALSE(U::ReadUnicodeGlyph(glyph, p));
  EXPECT_EQ(p, utf32 + 1);
}

TEST(Unicode, WritesGlyphs) {
  struct Case {
    uint32_t glyph;
    std::vector<unsigned char> utf8;
    std::vector<char16_t> utf16;
  };
  const Case cases[] = {
      {0x24, {0x24}, {0x24}},
      {0x7FF, {0xDF, 0xBF}, {0x7FF}},
      {0x20AC, {0xE2, 0x82, 0xAC}, {0x20AC}},
      {0xD800, {0xED, 0xA0, 0x80}, {}},  // surrogates have no UTF-16 form
      {0x1F600, {0xF0, 0x9F, 0x98, 0x80}, {0xD83D, 0xDE00}},
      {0x10FFFF, {0xF4, 0x8F, 0xBF, 0xBF}, {0xDBFF, 0xDFFF}},
      {0x110000, {}, {}},  // beyond Unicode: no form at all
  };
  for (const Case& c : cases) {
    char utf8[4] = {};
    char16_t utf16[2] = {};
    ASSERT_EQ(U::WriteGlyphToUTF8(utf8, c.glyph), c.utf8.size()) << std::hex << c.glyph;
    for (size_t i = 0; i < c.utf8.size(); ++i) EXPECT_EQ(static_cast<unsigned char>(utf8[i]), c.utf8[i]);
    ASSERT_EQ(U::WriteGlyphToUTF16(utf16, c.glyph), c.utf16.size()) << std::hex << c.glyph;
    for (size_t i = 0; i < c.utf16.size(); ++i) EXPECT_EQ(utf16[i], c.utf16[i]);
  }
}

TEST(Unicode, ConvertsWholeStringsReplacingIllFormedUTF8) {
  const String mixed = Bytes({0x41, 0xC3, 0xA9, 0xFF, 0x42});
  WString wide = u"old content, longer than the result";
  ASSERT_TRUE(U::UTF8ToUTF16(&mixed, &wide));
  EXPECT_EQ(Units(wide), (V{0x41, 0xE9, 0xFFFD, 0x42}));

  UString utf32;
  ASSERT_TRUE(U::UTF8ToUnicode(&mixed, &utf32));
  EXPECT_EQ(Units(utf32), (V{0x41, 0xE9, 0xFFFD, 0x42}));
  const char* terminated = "h\xC3\xA9!";
  ASSERT_TRUE(U::UTF8ToUnicode(terminated, nullptr, &utf32));
  EXPECT_EQ(Units(utf32), (V{'h', 0xE9, '!'}));
  ASSERT_TRUE(U::UTF8ToUnicode(terminated, terminated + 1, &utf32));
  EXPECT_EQ(Units(utf32), (V{'h'}));

  WString lone;
  lone.push_back(0xDC00);
  lone.push_back(u'A');
  utf32 = UString(5, 7u);
  ASSERT_TRUE(U::UTF16ToUnicode(&lone, &utf32));
  EXPECT_TRUE(utf32.empty());

  UString wideGlyphs;
  for (uint32_t g : {0x1F600u, 0xD800u, 0x110000u, uint32_t('z')}) wideGlyphs.push_back(g);
  ASSERT_TRUE(U::UnicodeToUTF16(&wideGlyphs, &wide));
  EXPECT_EQ(Units(wide), (V{0xD83D, 0xDE00, 'z'}));
  String narrow;
  ASSERT_TRUE(U::UnicodeToUTF8(&wideGlyphs, &narrow));
  EXPECT_EQ(narrow, Bytes({0xF0, 0x9F, 0x98, 0x80, 0xED, 0xA0, 0x80, 'z'}));
  ASSERT_TRUE(U::UnicodeToUTF8(wideGlyphs.data(), wideGlyphs.data() + 1, &narrow));
  EXPECT_EQ(narrow, Bytes({0xF0, 0x9F, 0x98, 0x80}));

  // Round trip, embedded zero included (a string's length, not a terminator, ends it).
  String original = Bytes({'a', 0, 0xE2, 0x82, 0xAC, 0xF0, 0x9F, 0x98, 0x80});
  String back;
  ASSERT_TRUE(U::UTF8ToUTF16(&original, &wide));
  EXPECT_EQ(wide.size(), 5u);
  ASSERT_TRUE(U::UTF16ToUTF8(&wide, &back));
  EXPECT_EQ(back, original);

  // An encoded surrogate is ill-formed UTF-8: three replacements, then on.
  const String surrogate = Bytes({'x', 0xED, 0xA0, 0x80, 'y'});
  ASSERT_TRUE(U::UTF8ToUTF16(&surrogate, &wide));
  EXPECT_EQ(Units(wide), (V{'x', 0xFFFD, 0xFFFD, 0xFFFD, 'y'}));

  String untouched = "keep";
  EXPECT_FALSE(U::UTF16ToUTF8(nullptr, &untouched));
  EXPECT_EQ(untouched, "keep");
  EXPECT_FALSE(U::UTF8ToUTF16(&mixed, nullptr));
  EXPECT_FALSE(U::UTF8ToUnicode(nullptr, nullptr, &utf32));
  EXPECT_FALSE(U::UnicodeToUTF8(nullptr, nullptr, &narrow));
}

}  // namespace
