#include "engine/core/string.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <unordered_map>
#include <utility>

using Arvenne::Basic_string;
using Arvenne::String;
using Arvenne::UString;
using Arvenne::WString;

namespace {

template <typename S>
bool IsInline(const S& s) {
  const auto* p = reinterpret_cast<const char*>(s.data());
  const auto* o = reinterpret_cast<const char*>(&s);
  return p >= o && p < o + sizeof s;
}

// The same ASCII text in any of the three code unit types.
template <typename C>
Basic_string<C> Make(const char* ascii) {
  Basic_string<C> s;
  for (; *ascii; ++ascii) s.push_back(static_cast<C>(*ascii));
  return s;
}

template <typename C>
class StringStorage : public ::testing::Test {};
using CodeUnits = ::testing::Types<char, char16_t, uint32_t>;
TYPED_TEST_SUITE(StringStorage, CodeUnits);

TYPED_TEST(StringStorage, StaysInlineUpTo15ThenGrowsToExactLength) {
  using S = Basic_string<TypeParam>;
  S s(static_cast<const TypeParam*>(nullptr));
  EXPECT_TRUE(s.empty());
  EXPECT_EQ(s.capacity(), 15u);
  EXPECT_EQ(s.c_str()[0], TypeParam(0));
  for (int i = 0; i < 15; ++i) s.push_back(TypeParam('a' + i));
  EXPECT_EQ(s.capacity(), 15u);
  EXPECT_TRUE(IsInline(s));

  s.push_back(TypeParam('p'));
  EXPECT_EQ(s.size(), 16u);
  EXPECT_EQ(s.capacity(), 16u);
  EXPECT_FALSE(IsInline(s));
  EXPECT_EQ(reinterpret_cast<uintptr_t>(s.data()) % 16, 0u);
  EXPECT_EQ(s[16], TypeParam(0));
  EXPECT_TRUE(s == Make<TypeParam>("abcdefghijklmnop"));

  // No geometric growth: every append needs exactly the new length.
  s.append(Make<TypeParam>("qrs"));
  EXPECT_EQ(s.capacity(), 19u);
  s.reserve(40);
  EXPECT_EQ(s.capacity(), 40u);
  s.reserve(20);
  EXPECT_EQ(s.capacity(), 40u);

  // Once on the heap, a string stays there and never shrinks.
  s.clear();
  s.assign(Make<TypeParam>("ab").data(), 0, 2);
  EXPECT_EQ(s.capacity(), 40u);
  EXPECT_FALSE(IsInline(s));
  EXPECT_TRUE(s == Make<TypeParam>("ab"));
}

TYPED_TEST(StringStorage, CopyAndMoveKeepTheStorageRules) {
  using S = Basic_string<TypeParam>;
  const S longText = Make<TypeParam>("a text that needs the heap");
  S heap(longText);
  EXPECT_EQ(heap.capacity(), longText.size());

  const TypeParam* buffer = heap.data();
  S moved(std::move(heap));
  EXPECT_EQ(moved.data(), buffer);
  EXPECT_TRUE(heap.empty());
  EXPECT_EQ(heap.capacity(), 15u);
  heap = Make<TypeParam>("reused");
  EXPECT_TRUE(heap == Make<TypeParam>("reused"));

  // Moving a smaller heap string into a bigger one copies, keeping capacity.
  S big;
  big.reserve(100);
  big = std::move(moved);
  EXPECT_EQ(big.capacity(), 100u);
  EXPECT_TRUE(big == longText);

  S shortCopy(Make<TypeParam>("short"));
  S copy(shortCopy);
  EXPECT_TRUE(IsInline(copy));
  const S& alias = copy;
  copy = alias;
  EXPECT_TRUE(copy == shortCopy);

  S a = Make<TypeParam>("first, long enough for heap"), b = Make<TypeParam>("second");
  a.swap(b);
  EXPECT_TRUE(a == Make<TypeParam>("second"));
  EXPECT_TRUE(b == Make<TypeParam>("first, long enough for heap"));
}

TYPED_TEST(StringStorage, AppendAndAssignTakeOffsetAndCount) {
  using S = Basic_string<TypeParam>;
  const S source = Make<TypeParam>("0123456789");
  S s = Make<TypeParam>("x");
  s.append(source.data(), 3, 0);
  EXPECT_TRUE(s == Make<TypeParam>("x"));
  s.append(source.data(), 3, 4);
  EXPECT_TRUE(s == Make<TypeParam>("x3456"));
  s.assign(source.data(), 8, 2);
  EXPECT_TRUE(s == Make<TypeParam>("89"));
  s.assign(source.data(), 0, 0);
  EXPECT_TRUE(s.empty());
  EXPECT_EQ(s.c_str()[0], TypeParam(0));
}

// Sources inside the string itself while it reallocates or shifts; the
// sanitizer reports any read of a freed or overwritten buffer.
TEST(String, EditsWithTheirOwnTextAsSource) {
  String s("0123456789abcdef");
  s.append(s);
  EXPECT_STREQ(s.c_str(), "0123456789abcdef0123456789abcdef");
  s.assign(s.c_str() + 16);
  EXPECT_STREQ(s.c_str(), "0123456789abcdef");
  s.insert(0, s.c_str() + 10, 6);
  EXPECT_STREQ(s.c_str(), "abcdef0123456789abcdef");
  s.replace(0, 6, s.c_str() + 6, 4);
  EXPECT_STREQ(s.c_str(), "01230123456789abcdef");
  String small("abc");
  small.append(small.c_str(), 0, 3);
  small += small;
  EXPECT_STREQ(small.c_str(), "abcabcabcabc");
}

TEST(String, EditingOperations) {
  struct Case {
    String actual;
    const char* expected;
  };
  String base("Hello World");
  const Case cases[] = {
      {String(base).insert(5, ","), "Hello, World"},
      {String(base).insert(99, "!"), "Hello World!"},
      {String(base).insert(0, 3, '>'), ">>>Hello World"},
      {String(base).erase(5), "Hello"},
      {String(base).erase(0, 6), "World"},
      {String(base).erase(20, 3), "Hello World"},
      {String(base).replace(6, 5, "there, how are you"), "Hello there, how are you"},
      {String(base).replace(0, 5, "Hi"), "Hi World"},
      {String(base).replace(6, 100, ""), "Hello "},
      {base.substr(6), "World"},
      {base.substr(3, 2), "lo"},
      {base.substr(50, 2), ""},
      {base + "!", "Hello World!"},
      {"<" + base + '>', "<Hello World>"},
      {'[' + String("x") + String("y") + ']', "[xy]"},
      {String(3, 'z'), "zzz"},
  };
  for (const Case& c : cases) EXPECT_STREQ(c.actual.c_str(), c.expected);

  String r("abc");
  r.resize(5, '-');
  EXPECT_STREQ(r.c_str(), "abc--");
  r.resize(2);
  r.pop_back();
  EXPECT_STREQ(r.c_str(), "a");
  EXPECT_EQ(r.capacity(), 15u);
}

TEST(String, Search) {
  const String s("one two one two");
  constexpr uint64_t npos = String::npos;
  struct Case {
    uint64_t actual, expected;
  };
  const Case cases[] = {
      {s.find("two"), 4},          {s.find("two", 5), 12},      {s.find("three"), npos},
      {s.find(""), 0},             {s.find("", 15), 15},        {s.find("", 16), npos},
      {s.find('o', 1), 6},         {s.rfind("one"), 8},         {s.rfind("one", 7), 0},
      {s.rfind('t'), 12},          {s.rfind("x"), npos},        {s.find_first_of("wt"), 4},
      {s.find_last_of("n"), 9},    {s.find_last_of("n", 8), 1}, {String().rfind('a'), npos},
  };
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(cases[i].actual, cases[i].expected) << i;
  EXPECT_TRUE(s.starts_with("one t"));
  EXPECT_FALSE(s.starts_with("two"));
  EXPECT_TRUE(s.ends_with("two"));
  EXPECT_FALSE(String("wo").ends_with("two"));
  EXPECT_TRUE(s.contains("e t"));
}

TEST(String, OrderIsByUnsignedCodeUnits) {
  EXPECT_LT(String("abc"), String("abd"));
  EXPECT_LT(String("ab"), String("abc"));
  EXPECT_LT(String("z"), String("\xE9"));
  EXPECT_GT(WString(u"\xFFFF"), WString(u"a"));
  EXPECT_TRUE(String("abc") == "abc");
  EXPECT_TRUE("abc" == String("abc"));
  EXPECT_TRUE(String("abc") != "ab");
  EXPECT_EQ(String("a\0b", 3).compare(String("a\0c", 3)), -1);
}

TEST(String, HashesAsKey) {
  std::unordered_map<String, int> map;
  map[String("engine")] = 1;
  map[String("a key long enough to live on the heap")] = 2;
  EXPECT_EQ(map.at(String("engine")), 1);
  EXPECT_EQ(map.at(String("a key long enough to live on the heap")), 2);
  EXPECT_EQ(map.count(String("Engine")), 0u);
  EXPECT_EQ(std::hash<UString>{}(Make<uint32_t>("same")), std::hash<UString>{}(Make<uint32_t>("same")));
}

}  // namespace
