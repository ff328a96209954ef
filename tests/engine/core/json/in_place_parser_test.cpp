#include "engine/core/json/in_place_parser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/result.h"
#include "engine/memory/memory.h"
#include "engine/memory/virtual_memory_buffer.h"

using namespace Arvenne::Core::Json;

namespace {

// A parse of a private copy of the text, kept alive with its arena.
struct Parsed {
  explicit Parsed(const std::string& text) : buffer(text.begin(), text.end()) {
    buffer.push_back('\0');
    char* end = nullptr;
    error = ParseInPlace(buffer.data(), &end, &root, arena);
    offset = end - buffer.data();
  }
  bool Owns(const char* p) const { return p >= buffer.data() && p < buffer.data() + buffer.size(); }

  std::vector<char> buffer;
  Arena arena;
  Value root;
  int error = -1;
  ptrdiff_t offset = -1;
};

std::string Dump(const Value& v) {
  switch (v.GetTag()) {
    case VT_Number: {
      char s[32];
      std::snprintf(s, sizeof s, "%.17g", v.GetNumber());
      return s;
    }
    case VT_String: return std::string("\"") + v.GetString() + "\"";
    case VT_True: return "true";
    case VT_False: return "false";
    case VT_Null: return "null";
    case VT_Array: {
      std::string s = "[";
      for (const Element* e = v.GetFirstElement(); e; e = e->pNext)
        s += Dump(e->value) + (e->pNext ? "," : "");
      return s + "]";
    }
    case VT_Object: {
      std::string s = "{";
      for (const Member* m = v.GetFirstMember(); m; m = m->pNext)
        s += std::string("\"") + m->pKey + "\":" + Dump(m->value) + (m->pNext ? "," : "");
      return s + "}";
    }
  }
  return "?";
}

}  // namespace

TEST(JsonInPlace, ParsesDocuments) {
  struct Case { const char* pText; const char* pTree; ptrdiff_t iEnd; };
  const Case cases[] = {
      {"[1, 2.5e1, -0.5, true, null]", "[1,25,-0.5,true,null]", 28},
      {" {\"a\": {\"b\": [false, \"x\"]}, \"c\": [], \"d\": {}}",
       "{\"a\":{\"b\":[false,\"x\"]},\"c\":[],\"d\":{}}", 45},
      {"[1,]", "[1]", 4},
      {"{\"a\":1,}", "{\"a\":1}", 8},
      {"[[],[[]],{}]", "[[],[[]],{}]", 12},
      {"\"root\"", "\"root\"", 6},
      {" \t\r\n\v\f42 ", "42", 8},
      {"true", "true", 4},
      // Text after the root value is not looked at.
      {"[1] trailing", "[1]", 3},
      {"12 34", "12", 2},
      {"{\"k\":\"v\",\"k\":null}", "{\"k\":\"v\",\"k\":null}", 18},
  };
  for (const Case& c : cases) {
    Parsed p(c.pText);
    ASSERT_EQ(p.error, PE_Ok) << c.pText << ": " << GetErrorText(p.error) << " at " << p.offset;
    EXPECT_EQ(Dump(p.root), c.pTree) << c.pText;
    EXPECT_EQ(p.offset, c.iEnd) << c.pText;
  }
  Parsed object("{\"first\": 1, \"second\": [2]}");
  ASSERT_EQ(object.error, PE_Ok);
  ASSERT_NE(object.root.FindMember("second"), nullptr);
  EXPECT_EQ(object.root.FindMember("second")->value.GetTag(), VT_Array);
  EXPECT_EQ(object.root.FindMember("third"), nullptr);
  EXPECT_TRUE(object.Owns(object.root.GetFirstMember()->pKey));
}

TEST(JsonInPlace, NumbersAreCorrectlyRounded) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case { const char* pText; double fValue; };
  const Case cases[] = {
      {"0", 0.0},          {"-0", -0.0},        {"0.1", 0.1},          {"0.3", 0.3},
      {"1e23", 1e23},      {"-.5", -0.5},       {"0e0", 0.0},
      {"1E+2", 100.0},     {"2.5e-3", 0.0025},  {"1e999", inf},
      {"-1e999", -inf},    {"1e-999", 0.0},     {"0e99999999999", 0.0}, {"0.00001e-400", 0.0},
      {"4.9406564584124654e-324", 4.9406564584124654e-324},
      {"123456789012345678901234567890", 1.2345678901234568e29},
      {"1.7976931348623157e308", 1.7976931348623157e308},
  };
  for (const Case& c : cases) {
    Parsed p(std::string("[") + c.pText + "]");
    ASSERT_EQ(p.error, PE_Ok) << c.pText;
    const Value v = p.root.GetFirstElement()->value;
    ASSERT_EQ(v.GetTag(), VT_Number) << c.pText;
    EXPECT_EQ(v.GetNumber(), c.fValue) << c.pText;
    EXPECT_EQ(std::signbit(v.GetNumber()), std::signbit(c.fValue)) << c.pText;
  }
  // A NaN stored in a value stays a number.
  EXPECT_EQ(Value(std::nan("7")).GetTag(), VT_Number);
}

TEST(JsonInPlace, StringsAreDecodedInPlace) {
  struct Case { const char* pText; std::string sDecoded; };
  const Case cases[] = {
      {R"("plain")", "plain"},
      {R"("a\"b\\c\/d")", "a\"b\\c/d"},
      {R"("\b\f\n\r\t")", "\b\f\n\r\t"},
      {"\"raw\ttab\"", "raw\ttab"},
      {R"("\u0041\u00e9\u00E9")", "A\xC3\xA9\xC3\xA9"},
      {R"("\u20AC")", "\xE2\x82\xAC"},
      {"\"\xC3\xA9 as is\"", "\xC3\xA9 as is"},
      // A surrogate pair makes one 4-byte character.
      {R"("\ud83d\ude00!")", "\xF0\x9F\x98\x80!"},
      {R"("\uDBFF\uDFFF")", "\xF4\x8F\xBF\xBF"},
  };
  for (const Case& c : cases) {
    Parsed p(std::string("[") + c.pText + ", 1]");
    ASSERT_EQ(p.error, PE_Ok) << c.pText << ": " << GetErrorText(p.error);
    const Element* e = p.root.GetFirstElement();
    ASSERT_EQ(e->value.GetTag(), VT_String);
    EXPECT_EQ(std::string(e->value.GetString()), c.sDecoded) << c.pText;
    EXPECT_TRUE(p.Owns(e->value.GetString()));
    EXPECT_EQ(e->pNext->value.GetNumber(), 1.0);
  }
}

TEST(JsonInPlace, ErrorsGiveTheirCodeAndPosition) {
  struct Case { std::string sText; int iError; ptrdiff_t iOffset; };
  const Case cases[] = {
      {"", PE_TextEnded, 0},
      {"  \n", PE_TextEnded, 3},
      {std::string(33, '['), PE_StackOverflow, 32},
      {std::string(32, '['), PE_TextEnded, 32},
      {std::string(100000, '['), PE_StackOverflow, 32},
      {"{{", PE_UnquotedKey, 1},
      {"}", PE_StackUnderflow, 0},
      {"[}", PE_MismatchBracket, 1},
      {"{\"a\":1]", PE_MismatchBracket, 6},
      {"{\"a\"}", PE_UnexpectedCharacter, 4},
      {"{\"a\":}", PE_UnexpectedCharacter, 5},
      {"{1:2}", PE_UnquotedKey, 1},
      {"{\"a\":1,[]:2}", PE_UnquotedKey, 7},
      {"[,1]", PE_UnexpectedCharacter, 1},
      {"[1,,2]", PE_UnexpectedCharacter, 3},
      {"[1 2]", PE_UnexpectedCharacter, 3},
      {"[1:2]", PE_UnexpectedCharacter, 2},
      {"{,}", PE_UnexpectedCharacter, 1},
      {"{\"a\" 1}", PE_UnexpectedCharacter, 5},
      {"{\"a\"::1}", PE_UnexpectedCharacter, 5},
      {"{\"a\":1 \"b\":2}", PE_UnexpectedCharacter, 7},
      {"@", PE_UnexpectedCharacter, 0},
      {"[1, @]", PE_UnexpectedCharacter, 4},
      {"-x", PE_BadNumber, 1},
      {"-", PE_BadNumber, 1},
      {"-.", PE_BadNumber, 2},
      {"[1x]", PE_BadNumber, 2},
      {"1.5.3", PE_BadNumber, 3},
      {"1e5x", PE_BadNumber, 3},
      // Leading zeros, and a fraction or exponent without digits.
      {"01", PE_BadNumber, 1},
      {"[-01]", PE_BadNumber, 3},
      {"007", PE_BadNumber, 1},
      {"2.", PE_BadNumber, 2},
      {"[0.e1]", PE_BadNumber, 3},
      {"1e", PE_BadNumber, 2},
      {"1.0e+", PE_BadNumber, 5},
      {"[1E-]", PE_BadNumber, 4},
      // A lone surrogate half has no UTF-8 form.
      {R"("\ud83d")", PE_BadString, 3},
      {R"(["\ude00x"])", PE_BadString, 4},
      {R"("\ud83d\u0041")", PE_BadString, 3},
      {R"("\ud83d\ud83d\ude00")", PE_BadString, 3},
      {"tru", PE_BadIdentifier, 3},
      {"[truex]", PE_BadIdentifier, 5},
      {"nul", PE_BadIdentifier, 3},
      {"[fals]", PE_BadIdentifier, 5},
      {"[\"abc", PE_TextEnded, 5},
      {"\"abc", PE_TextEnded, 4},
      {"\"ab\\", PE_TextEnded, 4},
      {"\"a\\x\"", PE_BadString, 3},
      {"\"\\u12G4\"", PE_BadString, 5},
      {"\"\\u12\"", PE_BadString, 5},
      {"\"a\x01\"", PE_BadString, 2},
      {"\"a\nb\"", PE_BadString, 2},
      {"\"a\x7F\"", PE_BadString, 2},
      {"\"a\"b", PE_BadString, 3},
      {"[1,", PE_TextEnded, 3},
      {"{\"a\":1", PE_TextEnded, 6},
  };
  for (const Case& c : cases) {
    Parsed p(c.sText);
    EXPECT_EQ(p.error, c.iError) << c.sText.substr(0, 40) << ": " << GetErrorText(p.error);
    EXPECT_EQ(p.offset, c.iOffset) << c.sText.substr(0, 40);
  }
}

TEST(JsonInPlace, ErrorTexts) {
  const char* const texts[] = {"ok", "bad number", "bad string", "bad identifier", "stack overflow",
                               "stack underflow", "mismatch bracket", "unexpected character",
                               "unquoted key", "breaking bad", "out of memory"};
  for (int i = 0; i <= PE_OutOfMemory; ++i) EXPECT_STREQ(GetErrorText(i), texts[i]);
  EXPECT_STREQ(GetErrorText(-1), "unknown");
  EXPECT_STREQ(GetErrorText(11), "unknown");
}

TEST(JsonInPlace, NestsUpToTheDepthLimit) {
  const std::string deepest = std::string(c_iMaxDepth, '[') + "7" + std::string(c_iMaxDepth, ']');
  Parsed p(deepest);
  ASSERT_EQ(p.error, PE_Ok);
  Value v = p.root;
  for (int i = 0; i < c_iMaxDepth; ++i) {
    ASSERT_EQ(v.GetTag(), VT_Array);
    v = v.GetFirstElement()->value;
  }
  EXPECT_EQ(v.GetNumber(), 7.0);
}

TEST(JsonInPlace, EveryTruncationAndCorruptionFailsCleanly) {
  const std::string doc =
      "{\"name\": \"caf\\u00e9 \\ud83d\\ude00\", \"list\": [1, -2.5e-3, true, false, null, [], {}],"
      " \"deep\": {\"a\": [{\"b\": \"\\\"x\\\"\"}]}}";
  ASSERT_EQ(Parsed(doc).error, PE_Ok);
  for (size_t n = 0; n < doc.size(); ++n) {
    Parsed p(doc.substr(0, n));
    EXPECT_NE(p.error, PE_Ok) << n;
    EXPECT_GE(p.offset, 0);
    EXPECT_LE(p.offset, ptrdiff_t(n));
  }
  // Arbitrary byte changes never read outside the text or crash.
  uint32_t seed = 2024;
  for (int round = 0; round < 3000; ++round) {
    std::string bad = doc;
    for (int k = 0; k < 3; ++k) {
      seed = seed * 1664525u + 1013904223u;
      bad[(seed >> 8) % bad.size()] = char(seed >> 24);
    }
    Parsed p(bad);
    EXPECT_GE(p.offset, 0);
    EXPECT_LE(p.offset, ptrdiff_t(bad.size()));
  }
}

TEST(JsonInPlace, LargeDocumentKeepsDocumentOrder) {
  std::string text = "[";
  for (int i = 0; i < 20000; ++i) text += std::to_string(i) + ",";
  text += "{\"end\": \"" + std::string(10000, 'z') + "\"}]";
  Parsed p(text);
  ASSERT_EQ(p.error, PE_Ok);
  int i = 0;
  const Element* e = p.root.GetFirstElement();
  for (; e && e->value.IsNumber(); e = e->pNext, ++i) ASSERT_EQ(e->value.GetNumber(), double(i));
  EXPECT_EQ(i, 20000);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(std::strlen(e->value.FindMember("end")->value.GetString()), 10000u);
}

TEST(JsonArena, FillsBlocksAndGivesLargeRequestsTheirOwn) {
  Arena arena;
  auto* a = static_cast<char*>(arena.Allocate(1));
  auto* b = static_cast<char*>(arena.Allocate(24));
  EXPECT_EQ(b - a, 8);
  for (void* p : {static_cast<void*>(a), static_cast<void*>(b)})
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 8, 0u);
  // An oversized block does not interrupt the block being filled.
  auto* big = static_cast<char*>(arena.Allocate(5000));
  std::memset(big, 1, 5000);
  auto* c = static_cast<char*>(arena.Allocate(8));
  EXPECT_EQ(c - b, 24);
  // A full block is followed by a fresh one: 16 header bytes, then 4080 usable.
  size_t used = 16 + 8 + 24 + 8;
  void* last = nullptr;
  while (used + 16 <= Arena::c_uiBlockSize) {
    last = arena.Allocate(16);
    used += 16;
  }
  auto* fresh = static_cast<char*>(arena.Allocate(16));
  EXPECT_NE(fresh, static_cast<char*>(last) + 16);
  std::memset(fresh, 2, 16);
  arena.Free();
  EXPECT_NE(arena.Allocate(4080), nullptr);
}

// Each regular block is twice the last, from 4 KiB up to the largest size,
// so a large document costs few heap calls; Free starts again from 4 KiB. A
// block's usable bytes are its size less the 16 header bytes; the pieces of
// one block lie one after the other, and none overlaps another.
TEST(JsonArena, BlocksDoubleUpToTheLargestSizeAndStartSmallAgainAfterFree) {
  Arena arena;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    std::vector<size_t> runs;  // pieces of 16 bytes laid one after the other
    char* previous = nullptr;
    for (int i = 0; i < 40000; ++i) {
      auto* piece = static_cast<char*>(arena.Allocate(16));
      ASSERT_NE(piece, nullptr);
      std::memset(piece, round + 1, 16);
      if (previous != nullptr && piece == previous + 16)
        ++runs.back();
      else
        runs.push_back(1);
      previous = piece;
    }
    ASSERT_GE(runs.size(), 7u);
    size_t size = Arena::c_uiBlockSize;
    for (size_t b = 0; b + 1 < runs.size(); ++b) {
      EXPECT_EQ(runs[b], (size - 16) / 16) << "block " << b;
      size = std::min(size * 2, Arena::c_uiMaxBlockSize);
    }
    EXPECT_EQ(size, Arena::c_uiMaxBlockSize);
    arena.Free();
  }
}

// Numbers of every shape convert exactly as the C library's correctly rounded
// conversion does: short ones on the direct path, long or far ones through
// the library, the limits of the direct path on either side.
TEST(JsonInPlace, NumbersMatchTheExactConversion) {
  std::vector<std::string> texts = {
      "9007199254740992",      "9007199254740993",     "9007199254740995",   "18014398509481985",
      "1e22",                  "1e23",                 "9007199254740992e22", "9007199254740993e-22",
      "1234567890123456789",   "12345678901234567890", "0.0000000000000000001",
      "0.00000000000000000001", "0.1e-22",             "123456789e-23",      "5e-324",
      "2.2250738585072011e-308", "0.30000000000000004", "17976931348623157e292"};
  uint64_t state = 12345;
  auto next = [&state] {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return uint32_t(state >> 33);
  };
  for (int i = 0; i < 4000; ++i) {
    std::string t;
    const int integerDigits = int(next() % 12), fractionDigits = int(next() % 14);
    if (next() % 2) t += '-';
    if (integerDigits == 0) t += '0';
    for (int d = 0; d < integerDigits; ++d) t += char('0' + (d == 0 ? 1 + next() % 9 : next() % 10));
    if (fractionDigits > 0) {
      t += '.';
      for (int d = 0; d < fractionDigits; ++d) t += char('0' + next() % 10);
    }
    if (next() % 3 == 0) t += (next() % 2 ? "e-" : "E+") + std::to_string(next() % 40);
    texts.push_back(t);
  }
  for (const std::string& t : texts) {
    Parsed p("[" + t + "]");
    ASSERT_EQ(p.error, PE_Ok) << t;
    const double expected = std::strtod(t.c_str(), nullptr);
    const double got = p.root.GetFirstElement()->value.GetNumber();
    EXPECT_EQ(std::memcmp(&got, &expected, sizeof got), 0) << t << ": " << got << " vs " << expected;
  }
}

// Strings decode alike wherever they start against the 16-byte blocks the
// scan reads, whatever their length, and wherever an escape, a raw tab or a
// refused byte lies in them.
TEST(JsonInPlace, StringsDecodeAlikeAtEveryPlaceAndLength) {
  uint64_t state = 777;
  auto next = [&state] {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return uint32_t(state >> 33);
  };
  for (int round = 0; round < 600; ++round) {
    std::string source, decoded;
    const int pieces = int(next() % 48);
    for (int i = 0; i < pieces; ++i) {
      switch (next() % 12) {
        case 0: source += "\\n"; decoded += '\n'; break;
        case 1: source += "\\\""; decoded += '"'; break;
        case 2: source += "\\u00e9"; decoded += "\xC3\xA9"; break;
        case 3: source += '\t'; decoded += '\t'; break;
        case 4: source += "\xC3\xA9"; decoded += "\xC3\xA9"; break;
        default: {
          const char c = char('a' + next() % 26);
          source += c;
          decoded += c;
        }
      }
    }
    // Shift the text against the 16-byte blocks.
    const std::string padding(size_t(round % 32), ' ');
    Parsed ok(padding + "[\"" + source + "\"]");
    ASSERT_EQ(ok.error, PE_Ok) << source;
    EXPECT_EQ(std::string(ok.root.GetFirstElement()->value.GetString()), decoded) << source;

    // A raw control character or 0x7F is refused where it stands.
    const char bad = next() % 2 ? '\x7F' : char(1 + next() % 8);
    const size_t at = next() % (source.size() + 1);
    // Keep the bad byte off the inside of an escape.
    size_t cut = 0;
    while (cut < at) cut += source[cut] == '\\' ? (source[cut + 1] == 'u' ? 6 : 2) : 1;
    const std::string broken = padding + "[\"" + source.substr(0, cut) + bad + source.substr(cut) + "\"]";
    Parsed refused(broken);
    EXPECT_EQ(refused.error, PE_BadString) << broken;
    EXPECT_EQ(refused.offset, ptrdiff_t(padding.size() + 2 + cut)) << broken;

    // Left open, the string runs into the end of the text.
    Parsed open(padding + "[\"" + source);
    EXPECT_EQ(open.error, PE_TextEnded);
    EXPECT_EQ(open.offset, ptrdiff_t(padding.size() + 2 + source.size()));
  }
}

// A text that ends on the last byte of readable memory is parsed without a
// read past it, whether its last string is closed or left open.
TEST(JsonInPlace, TextAtTheEndOfReadableMemory) {
  using Arvenne::Memory::VirtualMemoryBuffer;
  constexpr uint32_t step = VirtualMemoryBuffer::c_uiCommitStep;
  VirtualMemoryBuffer memory(Arvenne::Memory::MakeTag(Arvenne::Memory::OT_CoreLib), 0);
  ASSERT_EQ(memory.Reserve(2 * step), Arvenne::c_iResultOk);
  ASSERT_EQ(memory.Commit(step), Arvenne::c_iResultOk);
  for (const std::string text : {"[\"a string that runs to the end\"]", "[\"left open"}) {
    for (size_t shift = 0; shift < 16; ++shift) {
      char* const at = reinterpret_cast<char*>(memory.GetBase()) + step - text.size() - 1 - shift;
      std::memcpy(at, text.c_str(), text.size() + 1);
      std::memset(at + text.size() + 1, 0, shift);
      Arena arena;
      Value root;
      char* end = nullptr;
      const int error = ParseInPlace(at, &end, &root, arena);
      EXPECT_EQ(error, text[text.size() - 1] == ']' ? PE_Ok : PE_TextEnded) << text;
      EXPECT_EQ(end, at + text.size());
    }
  }
  memory.Release();
}
