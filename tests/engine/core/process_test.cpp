#include "engine/core/process.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/log.h"

namespace {

using Arvenne::String;
using namespace Arvenne::Core;

// Records level, function and text of every message while in scope.
class LevelCapture {
 public:
  struct Entry {
    int level;
    std::string function;
    std::string text;
  };
  LevelCapture() : m_pPrevious(Arvenne::UserLogCallback) {
    Entries().clear();
    Arvenne::UserLogCallback = &Collect;
  }
  ~LevelCapture() { Arvenne::UserLogCallback = m_pPrevious; }
  static std::vector<Entry>& Entries() {
    static std::vector<Entry> s_aEntries;
    return s_aEntries;
  }

 private:
  static void Collect(uint16_t level, uint16_t, const char*, const char* function, int,
                      const char* message) {
    Entries().push_back({level, function, message});
  }
  Arvenne::LogCallback m_pPrevious;
};

TEST(ExpandCommandLine, ReplacesVariablesBetweenPercentSigns) {
  setenv("ARV_TOOL_DIR", "/opt/tools", 1);
  setenv("ARV_A", "1", 1);
  setenv("ARV_B", "2", 1);
  const std::string longValue(1000, 'v');
  setenv("ARV_LONG", longValue.c_str(), 1);
  unsetenv("ARV_UNSET");
  struct Case {
    const char* in;
    std::string out;
  };
  const Case cases[] = {
      {"%ARV_TOOL_DIR%/bin/tool", "/opt/tools/bin/tool"},
      {"a%%b", "ab"},
      {"50% done", "50% done"},
      {"%ARV_UNSET%x", "x"},
      {"no signs here", "no signs here"},
      {"%ARV_A%%ARV_B%", "12"},
      {"x%ARV_A%y%ARV_TOOL_DIR", "x1y%ARV_TOOL_DIR"},
      {"<%ARV_LONG%>", "<" + longValue + ">"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ExpandCommandLine(c.in).c_str(), c.out) << c.in;
}

TEST(CommandLineProcess, SplitsArgumentsAsACommandLine) {
  struct Case {
    const char* in;
    std::vector<std::string> out;
  };
  const Case cases[] = {
      {"", {}},
      {"  a  b\tc ", {"a", "b", "c"}},
      {"\"a b\" c", {"a b", "c"}},
      {"\"\"", {""}},
      {"C:\\dir\\ \"x\\\\\"", {"C:\\dir\\", "x\\"}},
      {"a\\\"b", {"a\"b"}},
      {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
      {"$HOME;x|y `z`", {"$HOME;x|y", "`z`"}},
  };
  for (const Case& c : cases) {
    const Arvenne::Array<String> got = SplitCommandLineArguments(c.in);
    std::vector<std::string> words;
    for (const String& word : got) words.emplace_back(word.c_str());
    EXPECT_EQ(words, c.out) << c.in;
  }
}

TEST(CommandLineProcess, ResultsCapturedTextAndLoggedLines) {
  struct Case {
    const char* script;
    bool err;
    bool out;
    CommandLineProcessReturn result;
    std::string captured;
    int logLevel;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"printf 'one\\ntwo\\n'",
       false,
       true,
       COMMAND_LINE_PROCESS_SUCCESS,
       "one\ntwo\n",
       1,
       {"one", "two"}},
      {"printf 'one\\ntwo\\n'; exit 3",
       false,
       true,
       COMMAND_LINE_PROCESS_EXIT_CODE,
       "one\ntwo\n",
       2,
       {"one", "two"}},
      {"printf 'a\\r\\n\\nb'",
       false,
       true,
       COMMAND_LINE_PROCESS_SUCCESS,
       "a\r\n\nb",
       1,
       {"a", "b"}},
      {"echo out; echo err >&2", true, false, COMMAND_LINE_PROCESS_SUCCESS, "err\n", 1, {"err"}},
      {"echo out; echo err >&2; exit 1", false, false, COMMAND_LINE_PROCESS_EXIT_CODE, "", 2, {}},
      {"kill -9 $$", true, true, COMMAND_LINE_PROCESS_EXIT_CODE, "", 2, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    LevelCapture log;
    String captured("stale");
    const String arguments = String("-c \"") + c.script + "\"";
    EXPECT_EQ(CommandLineProcess("/bin/sh", arguments, "", c.err, c.out, &captured), c.result);
    EXPECT_EQ(captured.c_str(), c.captured);
    std::vector<std::string> lines;
    for (const LevelCapture::Entry& entry : LevelCapture::Entries()) {
      EXPECT_EQ(entry.level, c.logLevel);
      EXPECT_EQ(entry.function, "Arvenne::Core::CommandLineProcess");
      lines.push_back(entry.text);
    }
    EXPECT_EQ(lines, c.lines);
  }
}

TEST(CommandLineProcess, RunsWithoutAShellInTheGivenFolder) {
  String captured;
  EXPECT_EQ(CommandLineProcess("echo", "\"$HOME\" ;x `id`", "", false, true, &captured),
            COMMAND_LINE_PROCESS_SUCCESS);
  EXPECT_STREQ(captured.c_str(), "$HOME ;x `id`\n");

  EXPECT_EQ(CommandLineProcess("pwd", "", "/tmp", false, true, &captured),
            COMMAND_LINE_PROCESS_SUCCESS);
  EXPECT_STREQ(captured.c_str(), "/tmp\n");
}

TEST(CommandLineProcess, MissingProgramOrFolderFails) {
  for (const char* folder : {"", "/no/such/folder"}) {
    LevelCapture log;
    const char* program = *folder != 0 ? "/bin/true" : "/no/such/tool";
    EXPECT_EQ(CommandLineProcess(program, "", folder, true, true), COMMAND_LINE_PROCESS_FAILED);
    ASSERT_EQ(LevelCapture::Entries().size(), 1u);
    EXPECT_EQ(LevelCapture::Entries()[0].level, 2);
    EXPECT_EQ(LevelCapture::Entries()[0].text, std::string("CreateProcess failed for process ") +
                                                   program + "\nNo such file or directory");
  }
}

TEST(CommandLineProcess, OutputLargerThanThePipeArrivesWhole) {
  LevelCapture log;
  String captured;
  EXPECT_EQ(CommandLineProcess("/bin/sh", "-c \"head -c 300000 /dev/zero | tr '\\0' x\"", "", false,
                               true, &captured),
            COMMAND_LINE_PROCESS_SUCCESS);
  EXPECT_EQ(captured.size(), 300000u);
  EXPECT_EQ(captured.find('\n'), String::npos);
}

TEST(CommandLineProcess, KeepsOnlyWhatArrivedBeforeTheTimeOutAndWaitsForTheEnd) {
  LevelCapture log;
  String captured;
  EXPECT_EQ(CommandLineProcess("/bin/sh", "-c \"echo early; sleep 1; echo late; exit 4\"", "",
                               false, true, &captured, 300),
            COMMAND_LINE_PROCESS_EXIT_CODE);
  EXPECT_STREQ(captured.c_str(), "early\n");
}

}  // namespace
