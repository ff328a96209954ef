#include "engine/core/json/json_value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "engine/memory/memory.h"

using JsonStthm::JsonValue;

namespace {

std::string Write(const JsonValue& v, bool compact = true) {
  char* text = v.WriteString(compact);
  std::string s = text;
  QV_FREE(text);
  return s;
}

std::string Nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

}  // namespace

TEST(JsonValue, ReadsMixedDocumentAndWritesItBack) {
  JsonValue doc;
  ASSERT_EQ(0, doc.ReadString("{\"a\": 1, \"b\": [true, null, 2.5], \"c\": \"x\\u00e9\"}"));
  EXPECT_TRUE(doc["a"].IsInteger());
  EXPECT_EQ(1, doc["a"].ToInteger());
  ASSERT_EQ(3, doc["b"].GetMemberCount());
  EXPECT_TRUE(doc["b"][0].IsBoolean());
  EXPECT_TRUE(doc["b"][1].IsNull());
  EXPECT_EQ(2.5, doc["b"][2].ToFloat());
  EXPECT_STREQ("x\xC3\xA9", doc["c"]);
  EXPECT_STREQ("c", doc["c"].GetName());

  const std::string text = Write(doc);
  EXPECT_EQ("{\"a\":1,\"b\":[true,null,2.5],\"c\":\"x\\u00e9\"}", text);
  JsonValue again;
  ASSERT_EQ(0, again.ReadString(text.c_str()));
  EXPECT_TRUE(again == doc);
  EXPECT_TRUE(doc == again);
}

TEST(JsonValue, NumbersTakeTheirType) {
  struct Case {
    const char* text;
    JsonValue::EType type;
    double value;
    bool lenient = false;  // the literals of the writer's own form
  } const cases[] = {
      {"12", JsonValue::E_TYPE_INTEGER, 12},     {"-7", JsonValue::E_TYPE_INTEGER, -7},
      {"12.0", JsonValue::E_TYPE_FLOAT, 12},     {"1e3", JsonValue::E_TYPE_FLOAT, 1000},
      {"-0.5", JsonValue::E_TYPE_FLOAT, -0.5},   {"1E-2", JsonValue::E_TYPE_FLOAT, 0.01},
      {"1e400", JsonValue::E_TYPE_FLOAT, INFINITY},
      {"-1e400", JsonValue::E_TYPE_FLOAT, -INFINITY},
      {"1e-400", JsonValue::E_TYPE_FLOAT, 0},
      {"-Infinity", JsonValue::E_TYPE_FLOAT, -INFINITY, true},
      {"Infinity", JsonValue::E_TYPE_FLOAT, INFINITY, true},
      // Too long for 64 bits: kept as the nearest double instead of wrapping.
      {"123456789012345678901234", JsonValue::E_TYPE_FLOAT, 1.2345678901234568e23},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    JsonValue v;
    ASSERT_EQ(0, v.ReadString(c.text, c.lenient ? JsonValue::E_READ_LENIENT : JsonValue::E_READ_STRICT));
    EXPECT_EQ(c.type, v.GetType());
    JsonValue lenient;
    EXPECT_EQ(0, lenient.ReadString(c.text, JsonValue::E_READ_LENIENT));
    EXPECT_TRUE(lenient == v);
    EXPECT_EQ(c.value, v.ToFloat());
  }
  JsonValue limits;
  ASSERT_EQ(0, limits.ReadString("[9223372036854775807, -9223372036854775808]"));
  EXPECT_EQ(std::numeric_limits<int64_t>::max(), limits[0].ToInteger());
  EXPECT_EQ(std::numeric_limits<int64_t>::min(), limits[1].ToInteger());
}

TEST(JsonValue, NaNAndInfinitiesRoundTrip) {
  JsonValue v;
  // The writer's own literals read back under the lenient rules only.
  EXPECT_EQ(1, v.ReadString("[NaN, Infinity, -Infinity, 3.0, 0.1]"));
  ASSERT_EQ(0, v.ReadString("[NaN, Infinity, -Infinity, 3.0, 0.1]", JsonValue::E_READ_LENIENT));
  EXPECT_TRUE(v[0].IsFloat());
  EXPECT_TRUE(std::isnan(v[0].ToFloat()));
  EXPECT_EQ("[NaN,Infinity,-Infinity,3.0,0.10000000000000001]", Write(v));
  JsonValue again;
  ASSERT_EQ(0, again.ReadString(Write(v).c_str(), JsonValue::E_READ_LENIENT));
  EXPECT_TRUE(again[3].IsFloat());  // a whole float stays a float
}

TEST(JsonValue, RejectsMalformedTextWithItsLine) {
  struct Case {
    const char* text;
    int line;
  } const cases[] = {
      {"[1,2,]", 1},
      {"{\"a\":1,}", 1},
      {"[1 2]", 1},
      {"{\"a\" 1}", 1},
      {"{a:1}", 1},
      {"\"tab\there\"", 1},
      {"\"\\x\"", 1},
      {"\"\\u12g4\"", 1},
      {"\"\\ud83d\"", 1},
      {"\"\\ude00\"", 1},
      {"\"\\ud83d\\u0041\"", 1},
      {"-", 1},
      {"-x", 1},
      {"tru", 1},
      {"", 1},
      {"[1,\n2,\n", 3},
      {"{\r\n\"a\": 1,\r\n\"b\": }", 3},
      {"[\r\r\rx]", 4},
      {"[\n\n{\"unterminated", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    JsonValue v;
    EXPECT_EQ(c.line, v.ReadString(c.text));
  }
  JsonValue v;
  EXPECT_EQ(-1, v.ReadString(nullptr));
}

TEST(JsonValue, FailedReadKeepsWhatWasBuilt) {
  JsonValue v;
  EXPECT_EQ(1, v.ReadString("[1, 2, oops]"));
  ASSERT_TRUE(v.IsArray());
  EXPECT_EQ(2, v[1].ToInteger());
}

TEST(JsonValue, TextAfterTheValueIsIgnoredOnlyByTheLenientRules) {
  JsonValue v;
  EXPECT_EQ(0, v.ReadString("  {\"a\":[]} trailing junk", JsonValue::E_READ_LENIENT));
  EXPECT_TRUE(v["a"].IsArray());
  int64_t offset = 0;
  EXPECT_EQ(1, v.ReadString("  {\"a\":[]} trailing junk", JsonValue::E_READ_STRICT, &offset));
  EXPECT_EQ(offset, 11);  // the "t" of "trailing"
  EXPECT_EQ(0, v.ReadString("  {\"a\":[]} \r\n\t", JsonValue::E_READ_STRICT, &offset));
  EXPECT_EQ(offset, -1);
}

// The rules the two modes differ by, each a row: strict is RFC 8259.
TEST(JsonValue, StrictAndLenientRules) {
  struct Case {
    const char* text;
    size_t length;
    bool strict;
    bool lenient;
  } const cases[] = {
      {"\"del\x7F\"", 6, true, false},
      {"-.5", 3, false, true},
      {"\f[1]\v", 5, false, true},
      {"NaN", 3, false, true},
      {"[1] [2]", 7, false, true},
      {"[1]\0", 4, false, true},  // a zero byte inside the text
      {"[1]", 3, true, true},
      {"0x10", 4, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    JsonValue v;
    EXPECT_EQ(v.ReadString(c.text, c.length, JsonValue::E_READ_STRICT) == 0, c.strict);
    EXPECT_EQ(v.ReadString(c.text, c.length, JsonValue::E_READ_LENIENT) == 0, c.lenient);
  }
}

TEST(JsonValue, SurrogatePairsAndEscapes) {
  JsonValue v;
  ASSERT_EQ(0, v.ReadString("\"\\ud83d\\ude00 \\\" \\\\ \\/ \\b\\f\\n\\r\\t \\uFFFF\""));
  EXPECT_STREQ("\xF0\x9F\x98\x80 \" \\ / \b\f\n\r\t \xEF\xBF\xBF", v);
  EXPECT_EQ("\"\\ud83d\\ude00 \\\" \\\\ / \\b\\f\\n\\r\\t \\uffff\"", Write(v));
}

TEST(JsonValue, WriterNeverReadsPastBrokenUtf8) {
  struct Case {
    const char* text;
    const char* written;
  } const cases[] = {
      {"\xC3", "\"\\ufffd\""},              // cut short by the terminator
      {"\xF0\x9F\x98", "\"\\ufffd\""},      // cut short
      {"\xFF" "a", "\"\\ufffda\""},         // cannot start a sequence
      {"\x01\x1F\x7F", "\"\\u0001\\u001f\\u007f\""},
  };
  for (const Case& c : cases) {
    JsonValue v(c.text);
    EXPECT_EQ(c.written, Write(v));
    JsonValue back;
    EXPECT_EQ(0, back.ReadString(Write(v).c_str()));
  }
}

TEST(JsonValue, IndentedOutput) {
  JsonValue v;
  v["k"] = 1;
  EXPECT_EQ("{\n\t\"k\": 1\n}", Write(v, false));
  v["arr"][1] = "s";
  v["empty"].InitType(JsonValue::E_TYPE_OBJECT);
  EXPECT_EQ("{\n\t\"k\": 1,\n\t\"arr\": [\n\t\tnull,\n\t\t\"s\"\n\t],\n\t\"empty\": {\n\t}\n}", Write(v, false));
  JsonValue back;
  ASSERT_EQ(0, back.ReadString(Write(v, false).c_str()));
  EXPECT_TRUE(back == v);
}

TEST(JsonValue, FailedLookUpsGiveTheSharedInvalidValue) {
  JsonValue doc;
  ASSERT_EQ(0, doc.ReadString("{\"list\": [1]}"));
  const JsonValue& constDoc = doc;

  EXPECT_EQ(&JsonValue::INVALID, &constDoc["missing"]);
  EXPECT_EQ(&JsonValue::INVALID, &constDoc["list"][5]);
  EXPECT_EQ(&JsonValue::INVALID, &constDoc["missing"]["deeper"][2]);
  EXPECT_EQ(1, doc.GetMemberCount());  // nothing was created

  // A key on an array and an index on an object fail in the modifying form.
  JsonValue& bad = doc["list"]["key"];
  EXPECT_EQ(&JsonValue::INVALID, &bad);
  bad = 5;
  bad["x"] = "y";
  bad.InitType(JsonValue::E_TYPE_ARRAY);
  bad += JsonValue(1);
  EXPECT_EQ(-1, bad.ReadString("[1]"));
  EXPECT_TRUE(JsonValue::INVALID.IsNull());
  EXPECT_EQ(0, JsonValue::INVALID.GetMemberCount());
  EXPECT_STREQ("list", doc[0].GetName());  // an index walks an object's members
  EXPECT_EQ(&JsonValue::INVALID, &doc[1]);
  EXPECT_EQ(&JsonValue::INVALID, &doc[""]);
  EXPECT_EQ(&JsonValue::INVALID, &doc[static_cast<const char*>(nullptr)]);
  EXPECT_EQ(nullptr, static_cast<const char*>(constDoc["missing"]));
  EXPECT_FALSE(static_cast<bool>(constDoc["missing"]));
  EXPECT_EQ(0, constDoc["missing"].ToInteger());
}

TEST(JsonValue, ModifyingLookUps) {
  JsonValue v;
  JsonValue& last = v[3];
  EXPECT_TRUE(v.IsArray());
  EXPECT_EQ(4, v.GetMemberCount());
  EXPECT_EQ(&last, &v[3]);
  EXPECT_TRUE(last.IsNull());

  JsonValue o;
  o["a"] = 1;
  o["a"] = 2;  // the same member
  EXPECT_EQ(1, o.GetMemberCount());
  EXPECT_EQ(2, o["a"].ToInteger());
  JsonValue s("text");
  EXPECT_EQ(&JsonValue::INVALID, &s["a"]);
  EXPECT_EQ(&JsonValue::INVALID, &s[0]);
}

TEST(JsonValue, DuplicateNamesFindTheFirst) {
  JsonValue v;
  ASSERT_EQ(0, v.ReadString("{\"a\": 1, \"a\": 2}"));
  EXPECT_EQ(2, v.GetMemberCount());
  EXPECT_EQ(1, v["a"].ToInteger());
}

TEST(JsonValue, AssignmentCopiesDeeplyAndAppendsChildren) {
  JsonValue source;
  ASSERT_EQ(0, source.ReadString("{\"x\": [1, {\"y\": \"z\"}]}"));
  JsonValue target;
  target["keep"] = true;
  target = source;  // object into object: members are appended
  EXPECT_EQ(2, target.GetMemberCount());
  EXPECT_TRUE(target["keep"]);
  source["x"][1]["y"] = "changed";
  EXPECT_STREQ("z", target["x"][1]["y"]);

  JsonValue named;
  named["n"] = 1;
  named["n"] = source;  // type changes, the name stays
  EXPECT_STREQ("n", named["n"].GetName());
  EXPECT_TRUE(named["n"]["x"].IsArray());

  // Sources that alias the target are copied before anything changes.
  JsonValue tree;
  ASSERT_EQ(0, tree.ReadString("{\"a\": {\"b\": 1}}"));
  tree["a"] = tree;
  EXPECT_EQ("{\"a\":{\"b\":1,\"a\":{\"b\":1}}}", Write(tree));
  tree = tree;
  EXPECT_EQ(1, tree.GetMemberCount());
  tree["a"]["b"] = tree["a"];
  EXPECT_TRUE(tree["a"]["b"].IsObject());

  JsonValue scalar(1.5);
  scalar = JsonValue("s");
  EXPECT_STREQ("s", scalar);
  scalar = JsonValue();
  EXPECT_TRUE(scalar.IsNull());
}

TEST(JsonValue, AppendAndConcatenate) {
  JsonValue list;
  list.InitType(JsonValue::E_TYPE_ARRAY);
  list += JsonValue(int64_t(1));
  list += list;  // a copy of itself as it was
  EXPECT_EQ("[1,[1]]", Write(list));
  JsonValue text("ab");
  text += JsonValue("cd");
  text += text;
  EXPECT_STREQ("abcdabcd", text);
  text += JsonValue(1);  // not a string: nothing
  EXPECT_STREQ("abcdabcd", text);
}

TEST(JsonValue, Comparison) {
  struct Case {
    const char* a;
    const char* b;
    bool equal;
  } const cases[] = {
      {"[1,2]", "[1,2]", true},     {"[1,2]", "[1,2,3]", false}, {"[1]", "[1.0]", false},
      {"0.0", "-0.0", false},       {"NaN", "NaN", true},        {"\"a\"", "\"a\"", true},
      {"{\"a\":1}", "{\"b\":2,\"a\":1}", true},  // members of the left value only
      {"{\"b\":2,\"a\":1}", "{\"a\":1}", false},
      {"{\"a\":null}", "{}", true},  {"{\"\":1}", "{\"\":1}", true},
      {"{\"\":1}", "{\"\":2}", false}, {"null", "null", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
    JsonValue a, b;
    ASSERT_EQ(0, a.ReadString(c.a, JsonValue::E_READ_LENIENT));
    ASSERT_EQ(0, b.ReadString(c.b, JsonValue::E_READ_LENIENT));
    EXPECT_EQ(c.equal, a == b);
  }
}

TEST(JsonValue, Conversions) {
  struct Case {
    JsonValue value;
    int64_t integer;
    double number;
  } const cases[] = {
      {JsonValue(2.9), 2, 2.9},     {JsonValue(-2.9), -2, -2.9},
      {JsonValue(int64_t(7)), 7, 7}, {JsonValue(true), 0, 0},
      {JsonValue("5"), 0, 0},        {JsonValue(1e300), std::numeric_limits<int64_t>::max(), 1e300},
      {JsonValue(std::nan("")), 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.integer, c.value.ToInteger());
    if (!std::isnan(c.value.ToFloat())) {
      EXPECT_EQ(c.number, c.value.ToFloat());
    }
  }
  EXPECT_TRUE(static_cast<bool>(JsonValue(true)));
  EXPECT_EQ(nullptr, static_cast<const char*>(JsonValue(1)));
  EXPECT_TRUE(JsonValue(static_cast<const char*>(nullptr)).IsNull());
  EXPECT_STREQ("abc", JsonValue(Arvenne::String("abc")));
}

TEST(JsonValue, InitTypeAndReset) {
  JsonValue v;
  v["name"]["child"] = 1;
  JsonValue& member = v["name"];
  member.InitType(JsonValue::E_TYPE_OBJECT);  // same type: kept
  EXPECT_EQ(1, member.GetMemberCount());
  member.InitType(JsonValue::E_TYPE_STRING);
  EXPECT_STREQ("", member);
  member.Reset();
  EXPECT_TRUE(member.IsNull());
  EXPECT_STREQ("name", member.GetName());
}

TEST(JsonValue, NestingLimit) {
  JsonValue v;
  EXPECT_EQ(0, v.ReadString(Nested(JsonValue::c_iMaxReadDepth).c_str()));
  EXPECT_EQ(1, v.ReadString(Nested(JsonValue::c_iMaxReadDepth + 1).c_str()));
  EXPECT_EQ(1, v.ReadString(std::string(100000, '[').c_str()));
}

TEST(JsonValue, LongStringsMoveToTheHeap) {
  const std::string big(5000, 'q');
  JsonValue v;
  ASSERT_EQ(0, v.ReadString(("[\"" + big + "\", \"short\"]").c_str()));
  EXPECT_EQ(big, static_cast<const char*>(v[0]));
  EXPECT_STREQ("short", v[1]);
}

TEST(JsonValue, Files) {
  const std::string path = testing::TempDir() + "json_value_test.json";
  JsonValue v;
  v["a"][0] = 1.25;
  ASSERT_TRUE(v.WriteFile(path.c_str(), false));
  JsonValue back;
  EXPECT_EQ(0, back.ReadFile(path.c_str()));
  EXPECT_TRUE(back == v);
  std::remove(path.c_str());
  EXPECT_EQ(-1, back.ReadFile(path.c_str()));
  EXPECT_FALSE(v.WriteFile("/nonexistent-folder/x.json", true));
  EXPECT_FALSE(v.WriteFile("/dev/full", true));  // the write falls short
}
