#include "engine/core/string_reader.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "engine/core/string.h"
#include "engine/core/string_builder.h"

using namespace Arvenne::Core::StringReader;

namespace {

template <typename T>
struct NumberCase {
  const char* text;
  bool ok;
  T value;          // expected value when ok
  size_t consumed;  // cursor advance, blanks included
};

template <typename T, typename Reader>
void Check(Reader read, std::initializer_list<NumberCase<T>> cases) {
  for (const NumberCase<T>& c : cases) {
    const T untouched = T(99);
    T value = untouched;
    const char* cursor = c.text;
    EXPECT_EQ(read(value, &cursor), c.ok) << c.text;
    EXPECT_EQ(value, c.ok ? c.value : untouched) << c.text;
    EXPECT_EQ(size_t(cursor - c.text), c.consumed) << c.text;
  }
}

// A 32-bit-character copy of an ASCII text.
std::basic_string<uint32_t> Wide(const char* text) {
  std::basic_string<uint32_t> s;
  for (; *text; ++text) s.push_back(static_cast<uint8_t>(*text));
  return s;
}

}  // namespace

TEST(StringReader, Numbers) {
  Check<int>(ReadInt32, {
      {"  42abc", true, 42, 4}, {"abc", false, 0, 0}, {" \t\n\v\f\r-17 ", true, -17, 9},
      {"   ", false, 0, 3}, {"+8", true, 8, 2}, {"-", false, 0, 0},
      {"5000000000", true, INT_MAX, 10}, {"-5000000000", true, INT_MIN, 11},
  });
  Check<int64_t>(ReadInt64, {
      {"5000000000,", true, 5000000000, 10}, {"-9223372036854775808", true, INT64_MIN, 20},
      {"x1", false, 0, 0},
  });
  Check<unsigned>(ReadUInt32, {
      {"4294967295", true, 4294967295u, 10}, {"4294967296", true, UINT_MAX, 10},
      {"-1", true, UINT_MAX, 2}, {" 7 8", true, 7, 2}, {"", false, 0, 0},
  });
  Check<uint64_t>(ReadUInt64, {
      {"18446744073709551615", true, UINT64_MAX, 20}, {"12;", true, 12, 2}, {";", false, 0, 0},
  });
  Check<float>(ReadFloat, {
      {" 1.5e2x", true, 150.0f, 6}, {"-0.25", true, -0.25f, 5}, {"e5", false, 0, 0},
  });

  const char* null = nullptr;
  int value = 3;
  EXPECT_FALSE(ReadInt32(value, &null));
  EXPECT_FALSE(ReadInt32(value, nullptr));
  EXPECT_EQ(value, 3);
}

TEST(StringReader, Booleans) {
  struct Case { const char* text; bool ok; bool value; };
  const Case cases[] = {
      {"TRUE", true, true}, {"true", true, true}, {"False", true, false}, {"10", true, true},
      {"0abc", true, false}, {"yes", false, false}, {"truex", false, false}, {" true", false, false},
      {"", false, false},
  };
  for (const Case& c : cases) {
    for (bool initial : {false, true}) {
      bool value = initial;
      const char* cursor = c.text;
      EXPECT_EQ(ReadBool(value, &cursor), c.ok) << c.text;
      EXPECT_EQ(value, c.ok ? c.value : initial) << c.text;
      EXPECT_EQ(cursor, c.text);
    }
  }
}

TEST(StringReader, SeparatorsAndSearchStayWithinTheText) {
  struct Case { const char* text; size_t visible; const char* separator; bool ok; size_t advance; };
  const Case separators[] = {
      {", next", 6, ", ", true, 2},  {",next", 5, ", ", false, 0}, {"->x", 3, "->", true, 2},
      {"->", 1, "->", false, 0},     {"", 0, ",", false, 0},       {"abc", 3, "", false, 0},
  };
  for (const Case& c : separators) {
    const auto text = Wide(c.text);
    const uint32_t* cursor = text.data();
    EXPECT_EQ(ReadASCIISeparator(c.separator, &cursor, text.data() + c.visible), c.ok) << c.text;
    EXPECT_EQ(size_t(cursor - text.data()), c.advance) << c.text;
  }

  const Case searches[] = {
      {"key = value; end", 16, "end", true, 13}, {"key = value; end", 15, "end", false, 0},
      {"aab", 3, "ab", true, 1}, {"abc", 3, "abc", true, 0}, {"abc", 3, "x", false, 0},
      {"", 0, "x", false, 0},
  };
  for (const Case& c : searches) {
    const auto text = Wide(c.text);
    const uint32_t* cursor = text.data();
    EXPECT_EQ(ReadUntilASCIIString(c.separator, &cursor, text.data() + c.visible), c.ok) << c.text;
    EXPECT_EQ(size_t(cursor - text.data()), c.advance) << c.text;
  }

  // Characters beyond ASCII never match a separator byte by truncation.
  const std::basic_string<uint32_t> wide = {0x12C, ','};  // 0x12C & 0xFF == ','
  const uint32_t* cursor = wide.data();
  EXPECT_FALSE(ReadASCIISeparator(",", &cursor, wide.data() + 2));
  EXPECT_TRUE(ReadUntilASCIIString(",", &cursor, wide.data() + 2));
  EXPECT_EQ(cursor, wide.data() + 1);
}

// What the text builder writes, the readers read back.
TEST(StringReader, ReadsBackWhatTheBuilderWrites) {
  Arvenne::Core::StringBuilder builder;
  builder += -12;
  builder += ", ";
  builder += int64_t(-5000000000);
  builder += ", ";
  builder += 4294967295u;
  builder += ", ";
  builder += uint64_t(18446744073709551615ull);
  builder += ", ";
  builder += 0.25f;
  builder += ", ";
  builder += true;
  Arvenne::String text;
  builder.Export(text);

  const char* cursor = text.c_str();
  auto separator = [&cursor] {
    const auto wide = Wide(cursor);
    const uint32_t* at = wide.data();
    if (!ReadASCIISeparator(", ", &at, wide.data() + wide.size())) return false;
    cursor += at - wide.data();
    return true;
  };
  int i32 = 0;
  int64_t i64 = 0;
  unsigned u32 = 0;
  uint64_t u64 = 0;
  float f = 0;
  bool b = false;
  ASSERT_TRUE(ReadInt32(i32, &cursor) && separator());
  ASSERT_TRUE(ReadInt64(i64, &cursor) && separator());
  ASSERT_TRUE(ReadUInt32(u32, &cursor) && separator());
  ASSERT_TRUE(ReadUInt64(u64, &cursor) && separator());
  ASSERT_TRUE(ReadFloat(f, &cursor) && separator());
  ASSERT_TRUE(ReadBool(b, &cursor));
  EXPECT_EQ(i32, -12);
  EXPECT_EQ(i64, -5000000000);
  EXPECT_EQ(u32, 4294967295u);
  EXPECT_EQ(u64, 18446744073709551615ull);
  EXPECT_EQ(f, 0.25f);
  EXPECT_TRUE(b);
  EXPECT_STREQ(cursor, "1");
}
