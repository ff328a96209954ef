#include "engine/cvar/settings_filter.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/log_capture.h"

using namespace Arvenne;
using namespace Arvenne::Core;

namespace {

TEST(SettingsFilter, AcceptsOnlyAssignmentsOfValues) {
  const struct {
    const char* pText;
    bool bAccepted;
  } cases[] = {
      {"A.B.C = 80;", true},
      {"A = -0.5", true},
      {"A.B = 'text'", true},
      {"A.B = \"a \\\"quoted\\\"\\\nline\"", true},
      {"A.B = [[long\ntext]]", true},
      {"A[\"odd name\"].X = true", true},
      {"A.B = nil", true},
      {"A.B = { X = 1, [\"y z\"] = { 2, 3 }; Split = { X = false } }", true},
      {"A.B = 0x10", true},
      {"-- a comment only", true},
      {"os.execute(\"ls\")", false},
      {"A.B = io.open(\"x\")", false},
      {"A.B = C.D", false},
      {"A.B = 1 + 2", false},
      {"A.B = \"a\" .. \"b\"", false},
      {"local x = 1", false},
      {"function f() end", false},
      {"while true do end", false},
      {"A, B = 1, 2", false},
      {"A.B = function() end", false},
      {"A.B == 1", false},
      {"A.B = \"unterminated", false},
      {"A.B = { f() }", false},
      {"A:B(1)", false},
      {"return 1", false},
  };
  for (const auto& c : cases) {
    LogCapture log;
    Array<SettingsStatement> accepted;
    const int refused = SettingsFilter::Filter(c.pText, accepted);
    EXPECT_EQ(refused == 0, c.bAccepted) << c.pText;
    EXPECT_EQ(log.Errors().size(), c.bAccepted ? 0u : 1u) << c.pText;
  }
}

TEST(SettingsFilter, RefusedLinesAreSkippedAndTheRestKept) {
  LogCapture log;
  Array<SettingsStatement> accepted;
  const String text = "A = 1; B = 2\nos.exit()\nC = \"x\\\ny\"; D = 4\n  E = {\n 1,\n 2 }\nprint(1) F = 6\nG = 7";
  EXPECT_EQ(SettingsFilter::Filter(text, accepted), 2);
  ASSERT_EQ(accepted.size(), 6);
  EXPECT_STREQ(accepted[0].sText.c_str(), "A = 1");
  EXPECT_STREQ(accepted[1].sText.c_str(), "B = 2");
  EXPECT_STREQ(accepted[2].sText.c_str(), "C = \"x\\\ny\"");
  EXPECT_EQ(accepted[2].iLine, 3);
  EXPECT_STREQ(accepted[3].sText.c_str(), "D = 4");
  EXPECT_EQ(accepted[3].iLine, 4);
  EXPECT_EQ(accepted[4].iLine, 5);
  EXPECT_STREQ(accepted[5].sText.c_str(), "G = 7");
  EXPECT_EQ(accepted[5].iLine, 9);
  const std::string messages = log.Take();
  EXPECT_EQ(CountOccurrences(messages, "Settings line 2 refused"), 1);
  EXPECT_EQ(CountOccurrences(messages, "Settings line 8 refused"), 1);
}

TEST(SettingsFilter, DeepTablesAreRefusedWithoutRecursingWithoutEnd) {
  LogCapture log;
  Array<SettingsStatement> accepted;
  std::string deep = "A = ";
  deep += std::string(100000, '{');
  EXPECT_EQ(SettingsFilter::Filter(deep.c_str(), accepted), 1);
  std::string ok = "A = " + std::string(SettingsFilter::c_iMaxNesting, '{') + std::string(SettingsFilter::c_iMaxNesting, '}');
  EXPECT_EQ(SettingsFilter::Filter(ok.c_str(), accepted), 0);
}

}  // namespace
