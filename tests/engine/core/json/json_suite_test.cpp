// The JSON Parsing Test Suite's cases (tests/engine/core/json/suite): every
// y_ text is accepted and every n_ text refused, at a byte offset inside the
// text, by both strict readers: the document parser over the in-place reader
// and the tree.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/json/json_parser.h"
#include "engine/core/json/json_value.h"
#include "tests/support/log_capture.h"

namespace {

namespace fs = std::filesystem;
using Arvenne::Core::JsonParser;
using JsonStthm::JsonValue;

struct SuiteCase {
  std::string sName;
  std::string sText;
  bool bAccepted;
};

std::vector<SuiteCase> LoadSuite() {
  std::vector<SuiteCase> cases;
  for (const fs::directory_entry& entry : fs::directory_iterator(ARVENNE_SOURCE_DIR "/tests/engine/core/json/suite")) {
    const std::string name = entry.path().filename().string();
    if (entry.path().extension() != ".json") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    cases.push_back({name, text.str(), name.rfind("y_", 0) == 0});
  }
  std::sort(cases.begin(), cases.end(), [](const SuiteCase& a, const SuiteCase& b) { return a.sName < b.sName; });
  return cases;
}

}  // namespace

TEST(JsonSuite, EveryCaseIsAcceptedOrRefusedAsTheStandardSays) {
  const std::vector<SuiteCase> cases = LoadSuite();
  const size_t accepted = size_t(std::count_if(cases.begin(), cases.end(), [](const SuiteCase& c) { return c.bAccepted; }));
  ASSERT_EQ(accepted, 95u);
  ASSERT_EQ(cases.size() - accepted, 188u);
  LogCapture quiet;
  for (const SuiteCase& c : cases) {
    SCOPED_TRACE(c.sName);
    const int64_t size = int64_t(c.sText.size());

    JsonParser parser;
    const int document = parser.ReadFromString(Arvenne::Basic_string<char>(c.sText.data(), c.sText.size()));
    EXPECT_EQ(document == 0, c.bAccepted);
    if (!c.bAccepted) {
      EXPECT_GE(parser.GetErrorOffset(), 0);
      EXPECT_LE(parser.GetErrorOffset(), size);
    }

    JsonValue tree;
    int64_t offset = -2;
    const int line = tree.ReadString(c.sText.data(), c.sText.size(), JsonValue::E_READ_STRICT, &offset);
    EXPECT_EQ(line == 0, c.bAccepted);
    if (c.bAccepted) {
      EXPECT_EQ(offset, -1);
    } else {
      EXPECT_GT(line, 0);
      EXPECT_GE(offset, 0);
      EXPECT_LE(offset, size);
    }
  }
}

// Where the texts hold no zero byte, the forms that take a terminated text
// agree with the ones that take a length.
TEST(JsonSuite, TerminatedTextsReadAlike) {
  LogCapture quiet;
  for (const SuiteCase& c : LoadSuite()) {
    if (c.sText.find('\0') != std::string::npos) continue;
    SCOPED_TRACE(c.sName);
    JsonParser parser;
    EXPECT_EQ(parser.ReadFromString(c.sText.c_str()) == 0, c.bAccepted);
    JsonValue tree;
    EXPECT_EQ(tree.ReadString(c.sText.c_str()) == 0, c.bAccepted);
  }
}
