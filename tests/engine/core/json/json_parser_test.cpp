#include "engine/core/json/json_parser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/result.h"
#include "tests/support/log_capture.h"

using Arvenne::String;
using Arvenne::WString;
using Arvenne::Core::JsonParser;
namespace Json = Arvenne::Core::Json;

namespace {

class JsonParserTest : public testing::Test {
 protected:
  LogCapture m_xLog;

  const Json::Value& Parse(const char* text) {
    EXPECT_EQ(0, m_xParser.ReadFromString(text));
    return m_xParser.GetRootObject();
  }

  JsonParser m_xParser;
};

}  // namespace

TEST_F(JsonParserTest, NumbersByType) {
  const Json::Value& root = Parse("{\"a\": 1.9, \"n\": -2.7, \"big\": 1e10, \"huge\": 1e300, \"s\": \"1\"}");
  int i = 42;
  double d = 0;
  float f = 0;
  EXPECT_TRUE(JsonParser::KeyValueAsInt(i, "a", root));
  EXPECT_EQ(1, i);
  EXPECT_TRUE(JsonParser::KeyValueAsInt(i, "n", root));
  EXPECT_EQ(-2, i);
  EXPECT_TRUE(JsonParser::KeyValueAsDouble(d, "a", root));
  EXPECT_EQ(1.9, d);
  EXPECT_TRUE(JsonParser::KeyValueAsFloat(f, "a", root));
  EXPECT_EQ(1.9f, f);
  EXPECT_TRUE(JsonParser::KeyValueAsFloat(f, "huge", root));
  EXPECT_EQ(INFINITY, f);
  String s("untouched");
  EXPECT_FALSE(JsonParser::KeyValueAsString(s, "a", root));
  EXPECT_EQ(String("untouched"), s);

  // Out of the int range, of another type, or missing: refused, output kept.
  i = 42;
  for (const char* key : {"big", "huge", "s", "missing"}) EXPECT_FALSE(JsonParser::KeyValueAsInt(i, key, root)) << key;
  EXPECT_EQ(42, i);
  EXPECT_FALSE(JsonParser::KeyValueAsInt(i, nullptr, root));
}

TEST_F(JsonParserTest, Booleans) {
  const Json::Value& root = Parse("{\"t\": true, \"f\": false, \"zero\": 0, \"null\": null}");
  bool b = false;
  EXPECT_TRUE(JsonParser::KeyValueAsBool(b, "t", root));
  EXPECT_TRUE(b);
  EXPECT_TRUE(JsonParser::KeyValueAsBool(b, "f", root));
  EXPECT_FALSE(b);
  b = true;
  EXPECT_FALSE(JsonParser::KeyValueAsBool(b, "zero", root));
  EXPECT_FALSE(JsonParser::KeyValueAsBool(b, "null", root));
  EXPECT_TRUE(b);
}

TEST_F(JsonParserTest, DuplicateKeysNestingAndArrays) {
  const Json::Value& root =
      Parse("{\"a\": 1, \"a\": 2, \"o\": {\"name\": \"in\"}, \"empty\": [], \"list\": [1, 2], \"arr\": [{}]}");
  int i = 0;
  EXPECT_TRUE(JsonParser::KeyValueAsInt(i, "a", root));
  EXPECT_EQ(1, i);

  const Json::Member* o = JsonParser::KeyValueAsObject("o", root);
  ASSERT_NE(nullptr, o);
  String name;
  EXPECT_TRUE(JsonParser::KeyValueAsString(name, "name", o->value));
  EXPECT_EQ(String("in"), name);
  EXPECT_EQ(nullptr, JsonParser::KeyValueAsObject("list", root));
  EXPECT_EQ(nullptr, JsonParser::KeyValueAsObject("name", root));  // not at this level

  EXPECT_EQ(nullptr, JsonParser::KeyValueAsArray("empty", root));
  EXPECT_EQ(nullptr, JsonParser::KeyValueAsArray("o", root));
  const Json::Element* first = JsonParser::KeyValueAsArray("list", root);
  ASSERT_NE(nullptr, first);
  EXPECT_EQ(1.0, first->value.GetNumber());
  ASSERT_NE(nullptr, first->pNext);
  EXPECT_EQ(2.0, first->pNext->value.GetNumber());
  EXPECT_EQ(nullptr, first->pNext->pNext);

  // Look-ups on values that are not objects find nothing.
  EXPECT_FALSE(JsonParser::KeyValueAsInt(i, "a", first->value));
  EXPECT_FALSE(JsonParser::KeyValueAsInt(i, "a", Json::Value()));
}

TEST_F(JsonParserTest, Strings) {
  const Json::Value& root = Parse("{\"e\": \"\\u00e9\", \"utf8\": \"caf\xC3\xA9\", \"when\": \"2021-03-04T05:06:07Z\", "
                                  "\"bad\": \"2021-03-04\"}");
  WString wide;
  EXPECT_TRUE(JsonParser::KeyValueAsString16(wide, "e", root));
  EXPECT_EQ(WString(u"\u00e9"), wide);
  String narrow;
  EXPECT_TRUE(JsonParser::KeyValueAsString(narrow, "utf8", root));
  EXPECT_EQ(String("caf\xC3\xA9"), narrow);

  char buffer[6] = "xxxxx";
  EXPECT_TRUE(JsonParser::KeyValueAsString(buffer, sizeof buffer, "utf8", root));
  EXPECT_STREQ("caf\xC3\xA9", buffer);
  char small[5] = "yyyy";
  EXPECT_FALSE(JsonParser::KeyValueAsString(small, sizeof small, "utf8", root));
  EXPECT_STREQ("yyyy", small);

  tm t{};
  t.tm_isdst = 1;
  EXPECT_TRUE(JsonParser::KeyValueAsTime(t, "when", root));
  EXPECT_EQ(121, t.tm_year);
  EXPECT_EQ(7, t.tm_sec);
  EXPECT_EQ(-1, t.tm_isdst);
  tm untouched{};
  untouched.tm_year = 5;
  EXPECT_FALSE(JsonParser::KeyValueAsTime(untouched, "bad", root));
  EXPECT_EQ(5, untouched.tm_year);
  EXPECT_EQ(0, untouched.tm_mon);

  const Json::Member* e = root.FindMember("e");
  EXPECT_TRUE(JsonParser::JsonValueToString(narrow, e->value));
  EXPECT_EQ(String("\xC3\xA9"), narrow);
  EXPECT_FALSE(JsonParser::JsonValueToString16(wide, root));
}

TEST_F(JsonParserTest, SyntaxErrorsAreLoggedWithTheirOffset) {
  struct Case {
    const char* text;
    const char* message;
  } const cases[] = {
      {"{\"a\":}", "unexpected character at 5\n"},
      {"{\"a\":1", "breaking bad at 6\n"},
      {"[1,2]]", "unexpected character at 5\n"},  // a document is one value
      {"[1,2] \n\t", nullptr},                    // white space may follow it
      {"", "breaking bad at 0\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    m_xLog.Clear();
    const int result = m_xParser.ReadFromString(c.text);
    if (!c.message) {
      EXPECT_EQ(0, result);
      continue;
    }
    EXPECT_EQ(Arvenne::c_iResultFail, result);
    EXPECT_EQ(Json::VT_Null, m_xParser.GetRootObject().GetTag());
    ASSERT_EQ(1u, m_xLog.Records().size());
    EXPECT_EQ(Arvenne::Core::LOG_WARNING, m_xLog.Records()[0].iLevel);
    EXPECT_EQ(c.message, m_xLog.Records()[0].sText);
  }
}

TEST_F(JsonParserTest, ParsesTheCallersBufferInPlace) {
  char text[] = "{\"k\": \"v\"}";
  ASSERT_EQ(0, m_xParser.ReadFromStringInPlace(text));
  const Json::Member* k = m_xParser.GetRootObject().FindMember("k");
  ASSERT_NE(nullptr, k);
  EXPECT_GE(k->value.GetString(), text);
  EXPECT_LT(k->value.GetString(), text + sizeof text);

  // Reading again replaces the tree.
  const Json::Value& root = Parse("{\"other\": 1}");
  EXPECT_EQ(nullptr, root.FindMember("k"));
  EXPECT_NE(nullptr, root.FindMember("other"));
}
