// Ill-formed UTF-8 by the Unicode Standard's "maximal subpart" practice: each
// maximal ill-formed subpart becomes one U+FFFD and decoding goes on. One
// decoder serves every entry point, so one table of cases runs through each
// of them and every one must give the same code points.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/string.h"
#include "engine/core/string_functions.h"
#include "engine/core/unicode.h"
#include "engine/core/utf.h"

namespace {

using Arvenne::String;
using Arvenne::UString;
using Arvenne::WString;
namespace U = Arvenne::Core::Unicode;
using Points = std::vector<uint32_t>;

constexpr uint32_t R = 0xFFFD;

struct Case {
  std::string sBytes;
  Points aPoints;
};

std::string Hex(const std::string& bytes) {
  static const char c_aDigits[] = "0123456789ABCDEF";
  std::string text;
  for (unsigned char b : bytes) {
    if (!text.empty()) text += ' ';
    text += c_aDigits[b >> 4];
    text += c_aDigits[b & 15];
  }
  return text;
}

// The 158 cases: three families over single bytes, then the Standard's own
// examples and the classic traps (overlong forms, encoded surrogates, values
// above U+10FFFF, sequences cut short), with well-formed boundaries beside
// them.
std::vector<Case> Cases() {
  std::vector<Case> cases;
  // 64: every lone following byte.
  for (int b = 0x80; b <= 0xBF; ++b) cases.push_back({std::string(1, char(b)), {R}});
  // 13: bytes that never start a sequence.
  for (int b : {0xC0, 0xC1}) cases.push_back({std::string(1, char(b)), {R}});
  for (int b = 0xF5; b <= 0xFF; ++b) cases.push_back({std::string(1, char(b)), {R}});
  // 51: every lead byte followed by a space instead of its following bytes.
  for (int b = 0xC2; b <= 0xF4; ++b) cases.push_back({std::string(1, char(b)) + " ", {R, ' '}});
  // 30 more, one by one.
  const Case explicitCases[] = {
      {"\xC0\xAF", {R, R}},                            // overlong '/'
      {"\xC0\x80", {R, R}},                            // overlong NUL
      {"\xC1\xBF", {R, R}},
      {"\xE0\x80\xAF", {R, R, R}},
      {"\xE0\x9F\xBF", {R, R, R}},
      {"\xF0\x80\x80\xAF", {R, R, R, R}},
      {"\xF0\x8F\xBF\xBF", {R, R, R, R}},
      {"\xF8\x88\x80\x80\x80", {R, R, R, R, R}},      // five-byte form
      {"\xFC\x84\x80\x80\x80\x80", {R, R, R, R, R, R}},  // six-byte form
      {"\xED\xA0\x80", {R, R, R}},                     // encoded surrogates
      {"\xED\xBF\xBF", {R, R, R}},
      {"\xED\xA0\xBD\xED\xB8\x80", {R, R, R, R, R, R}},
      {"\xF4\x90\x80\x80", {R, R, R, R}},              // above U+10FFFF
      {"\xF7\xBF\xBF\xBF", {R, R, R, R}},
      {"a\xE2\x82", {'a', R}},                          // cut by the end
      {"a\xF0\x9F\x98", {'a', R}},
      {"\xE2\x82" "A", {R, 'A'}},
      {"\xF0\x9F\x98" "A", {R, 'A'}},
      {"\xF0\x9F" "A", {R, 'A'}},
      // The Standard's examples of the practice.
      {"\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64", {'a', R, R, R, 'b', R, 'c', R, R, 'd'}},
      {"\xC0\xAF\xE0\x80\xBF\xF0\x81\x82\x41", {R, R, R, R, R, R, R, R, 'A'}},
      {"\xED\xA0\x80\xED\xBF\xBF\xED\xAF\x41", {R, R, R, R, R, R, R, R, 'A'}},
      {"\xF4\x91\x92\x93\xFF\x41\x80\xBF\x42", {R, R, R, R, R, 'A', R, R, 'B'}},
      {"\xE1\x80\xE2\xF0\x91\x92\xF1\xBF\x41", {R, R, R, R, 'A'}},
      // Well-formed neighbours, U+0000 and a U+FFFD that is really there.
      {std::string("a\0b", 3), {'a', 0, 'b'}},
      {"\xEF\xBF\xBD", {R}},
      {"\x7F\xC2\x80\xDF\xBF", {0x7F, 0x80, 0x7FF}},
      {"\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xEF\xBF\xBF", {0x800, 0xD7FF, 0xE000, 0xFFFF}},
      {"\xF0\x90\x80\x80\xF4\x8F\xBF\xBF", {0x10000, 0x10FFFF}},
      {"\xFE\xFE\xFF\xFF", {R, R, R, R}},
  };
  cases.insert(cases.end(), std::begin(explicitCases), std::end(explicitCases));
  return cases;
}

std::u16string Utf16(const Points& points) {
  std::u16string units;
  for (uint32_t cp : points) {
    char16_t pair[2];
    const char16_t* end = Arvenne::Utf::EncodeUtf16(cp, pair);
    units.append(pair, size_t(end - pair));
  }
  return units;
}

template <typename C>
Points ToPoints(const Arvenne::Basic_string<C>& text) {
  return Points(text.begin(), text.end());
}

bool HasZero(const std::string& bytes) { return bytes.find('\0') != std::string::npos; }

class Utf8Replacement : public testing::Test {
 protected:
  std::vector<Case> m_aCases = Cases();
};

}  // namespace

TEST_F(Utf8Replacement, TheTableHoldsEveryCase) { EXPECT_EQ(m_aCases.size(), 158u); }

TEST_F(Utf8Replacement, CodePointDecoder) {
  for (const Case& c : m_aCases) {
    SCOPED_TRACE(Hex(c.sBytes));
    const auto* p = reinterpret_cast<const unsigned char*>(c.sBytes.data());
    const auto* end = p + c.sBytes.size();
    Points points;
    while (p != end) points.push_back(Arvenne::Utf::DecodeUtf8(p, end));
    EXPECT_EQ(points, c.aPoints);
  }
}

TEST_F(Utf8Replacement, GlyphReaderWithAnEndAndOnTerminatedText) {
  for (const Case& c : m_aCases) {
    SCOPED_TRACE(Hex(c.sBytes));
    const char* cursor = c.sBytes.data();
    const char* end = cursor + c.sBytes.size();
    Points points;
    uint32_t glyph = 0;
    while (U::ReadUTF8Glyph(glyph, cursor, end)) points.push_back(glyph);
    EXPECT_EQ(cursor, end);
    EXPECT_EQ(points, c.aPoints);
    if (HasZero(c.sBytes)) continue;
    cursor = c.sBytes.c_str();
    points.clear();
    while (U::ReadUTF8Glyph(glyph, cursor)) points.push_back(glyph);
    EXPECT_EQ(*cursor, '\0');
    EXPECT_EQ(points, c.aPoints);
  }
}

TEST_F(Utf8Replacement, WholeStringConversions) {
  for (const Case& c : m_aCases) {
    SCOPED_TRACE(Hex(c.sBytes));
    const String text(c.sBytes.data(), c.sBytes.size());
    WString wide;
    ASSERT_TRUE(U::UTF8ToUTF16(&text, &wide));
    EXPECT_EQ(std::u16string(wide.begin(), wide.end()), Utf16(c.aPoints));
    UString utf32;
    ASSERT_TRUE(U::UTF8ToUnicode(&text, &utf32));
    EXPECT_EQ(ToPoints(utf32), c.aPoints);
    ASSERT_TRUE(U::UTF8ToUnicode(c.sBytes.data(), c.sBytes.data() + c.sBytes.size(), &utf32));
    EXPECT_EQ(ToPoints(utf32), c.aPoints);
  }
}

TEST_F(Utf8Replacement, WideCharConversions) {
  for (const Case& c : m_aCases) {
    SCOPED_TRACE(Hex(c.sBytes));
    const String text(c.sBytes.data(), c.sBytes.size());
    const WString wide = Arvenne::ConvertUTF8ToWideChar(text);
    EXPECT_EQ(std::u16string(wide.begin(), wide.end()), Utf16(c.aPoints));
    char16_t buffer[64];
    ASSERT_EQ(Arvenne::ConvertUTF8ToWideChar(text, buffer, 64), 0);
    EXPECT_EQ(std::u16string(buffer, buffer + Utf16(c.aPoints).size()), Utf16(c.aPoints));
    EXPECT_EQ(buffer[Utf16(c.aPoints).size()], 0);
  }
}

// The validity test uses the same decoder: a text is valid exactly when
// decoding it needs no replacement.
TEST_F(Utf8Replacement, ValidityAgreesWithTheDecoder) {
  for (const Case& c : m_aCases) {
    SCOPED_TRACE(Hex(c.sBytes));
    std::string encoded;
    for (uint32_t cp : c.aPoints) {
      char bytes[4];
      encoded.append(bytes, size_t(Arvenne::Utf::EncodeUtf8(cp, bytes) - bytes));
    }
    EXPECT_EQ(Arvenne::IsValidUtf8String(c.sBytes.data(), c.sBytes.size()), encoded == c.sBytes);
  }
}

// Case mapping changes letters only: ill-formed bytes stay as they were.
TEST_F(Utf8Replacement, CaseMappingKeepsIllFormedBytes) {
  for (const Case& c : m_aCases) {
    SCOPED_TRACE(Hex(c.sBytes));
    String text(c.sBytes.data(), c.sBytes.size());
    ASSERT_TRUE(U::ToUpper(&text));
    std::string expected = c.sBytes;
    for (char& ch : expected)
      if (ch >= 'a' && ch <= 'z') ch = char(ch - 32);
    EXPECT_EQ(std::string(text.c_str(), text.size()), expected);
  }
}
