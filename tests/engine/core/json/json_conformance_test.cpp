// The grammar cases of RFC 8259 run through the engine's three JSON readers:
// the tree (JsonValue), the in-place reader and the document parser over it.
// The tree and the document parser read RFC 8259 strictly; the in-place
// reader called directly keeps its own lenient rules, which the rows name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/json/in_place_parser.h"
#include "engine/core/json/json_parser.h"
#include "engine/core/json/json_value.h"
#include "tests/support/log_capture.h"

namespace {

using Arvenne::Core::JsonParser;
using JsonStthm::JsonValue;
namespace Json = Arvenne::Core::Json;

struct Case {
  std::string sText;
  bool bTree;      // JsonValue::ReadString
  bool bInPlace;   // Json::ParseInPlace
  bool bDocument;  // JsonParser::ReadFromString
};

bool TreeAccepts(const std::string& text) {
  JsonValue value;
  return value.ReadString(text.c_str()) == 0;
}

bool InPlaceAccepts(const std::string& text) {
  std::vector<char> buffer(text.begin(), text.end());
  buffer.push_back('\0');
  Json::Arena arena;
  Json::Value root;
  char* end = nullptr;
  return Json::ParseInPlace(buffer.data(), &end, &root, arena) == Json::PE_Ok;
}

bool DocumentAccepts(const std::string& text) {
  JsonParser parser;
  return parser.ReadFromString(text.c_str()) == 0;
}

std::string Nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

}  // namespace

TEST(JsonConformance, GrammarCases) {
  const Case cases[] = {
      // Values every reader takes.
      {"0", true, true, true},
      {"-0", true, true, true},
      {"[-1.5e+3, 0.25E-2, 10]", true, true, true},
      {"{\"a\":[true,false,null],\"b\":{}}", true, true, true},
      {" \t\r\n[1]\n ", true, true, true},
      {"\"\\u00e9\\ud83d\\ude00\\\"\\\\\\/\\b\\f\\n\\r\\t\"", true, true, true},
      {"\"del \x7F\"", true, false, true},  // RFC 8259 takes 0x7F raw; the in-place reader's own rules not
      {"\"\xC3\xA9\"", true, true, true},
      // Numbers.
      {"01", false, false, false},
      {"-01", false, false, false},
      {"2.", false, false, false},
      {"0.e1", false, false, false},
      {"1e", false, false, false},
      {"1.0e+", false, false, false},
      {".5", false, false, false},
      {"+1", false, false, false},
      {"0x10", false, false, false},
      {"-", false, false, false},
      {"-.5", false, true, false},  // the in-place reader's own fraction after a minus
      // Literals.
      {"NaN", false, false, false},  // the tree's writer literals: lenient rules only
      {"Infinity", false, false, false},
      {"-Infinity", false, false, false},
      {"True", false, false, false},
      {"nul", false, false, false},
      // Separators.
      {"[1,]", false, true, false},  // the in-place reader's own rules take a comma before the bracket
      {"{\"a\":1,}", false, true, false},
      {"[,1]", false, false, false},
      {"[1,,2]", false, false, false},
      {"{\"a\" 1}", false, false, false},
      {"{a:1}", false, false, false},
      {"{\"a\":1 \"b\":2}", false, false, false},
      // Strings.
      {std::string("\"a\0b\"", 5), false, false, false},
      {"\"a\x01\"", false, false, false},
      {"\"a\x1F\"", false, false, false},
      {"\"a\nb\"", false, false, false},
      {"\"a\tb\"", false, true, false},  // the in-place reader's own rules take a raw tab
      {"\"\\x41\"", false, false, false},
      {"\"\\u12\"", false, false, false},
      {"\"\\ud83d\"", false, false, false},
      {"\"\\ude00\"", false, false, false},
      {"\"\\ud83d\\u0041\"", false, false, false},
      {"'single'", false, false, false},
      // White space: RFC 8259 has four characters; the in-place reader's own
      // rules count 0x09 to 0x0D, form feed and vertical tab included.
      {"\f[1]\v", false, true, false},
      {"\xC2\xA0[1]", false, false, false},
      // Text after the value: the document parser reads a whole document.
      {"[1] [2]", false, true, false},
      {"{} x", false, true, false},
      {"1 2", false, true, false},
      {"", false, false, false},
      {"   ", false, false, false},
      // Nesting: one limit for both readers.
      {Nested(Json::c_iMaxDepth), true, true, true},
      {Nested(Json::c_iMaxDepth + 1), false, false, false},
  };
  LogCapture quiet;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sText.substr(0, 40));
    EXPECT_EQ(TreeAccepts(c.sText), c.bTree);
    EXPECT_EQ(InPlaceAccepts(c.sText), c.bInPlace);
    EXPECT_EQ(DocumentAccepts(c.sText), c.bDocument);
  }
}
