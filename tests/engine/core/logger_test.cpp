#include "engine/core/logger.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/json/json_parser.h"
#include "engine/core/log.h"
#include "engine/core/result.h"
#include "engine/core/xml_formater.h"
#include "engine/memory/memory.h"
#include "tests/engine/core/capture_output.h"

using namespace Arvenne;
using namespace Arvenne::Core;
using Arvenne::Core::Testing::CaptureOutput;
using Arvenne::Core::Testing::LogStateGuard;

namespace {

// A formatter that writes nothing: enough to track the logger's list.
class SilentFormater final : public LogFormater {
 public:
  void LogHeadToOutput(LogOutput*) const override {}
  int LogEventToOutput(LogOutput*, int, LogLevel, LogCategory, const char*, const char*, int,
                       const char*) const override {
    return 0;
  }
  void LogTailToOutput(LogOutput*) const override {}
};

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

std::string TempPath(const char* name) {
  return testing::TempDir() + name + std::to_string(::getpid());
}

class LoggerTest : public testing::Test {
 protected:
  LogStateGuard guard;
};

}  // namespace

TEST_F(LoggerTest, TextLineFormatsByLevelAndDepth) {
  struct Case {
    int level;
    int depth;
    const char* file;
    int line;
    const char* message;
    const char* expected;
  };
  const std::string deep = std::string(64, ' ') + "f(1) : error : m\n";
  const Case cases[] = {
      {0, 1, "game", 12, "Loaded", "  game(12) : info : Loaded\n"},
      {1, 0, "game", 12, "Loaded", "game(12) : warning : Loaded\n"},
      {2, 3, "a/b.cpp", -4, "x", "      a/b.cpp(-4) : error : x\n"},
      {3, 0, "file", 7, "text", "file(7) : text\n"},
      {-1, 0, "file", 7, "text", "file(7) : text\n"},
      {2, 40, "f", 1, "m", deep.c_str()},
      {0, 0, "f", 1, "100% <sure> & \"done\"", "f(1) : info : 100% <sure> & \"done\"\n"},
  };
  for (const Case& c : cases) {
    CaptureOutput output(static_cast<LogLevel>(-1));
    SimpleFormater formater(output);
    for (int i = 0; i < c.depth; ++i) formater.StartIndentation();
    formater.LogEvent(1, static_cast<LogLevel>(c.level), LOG_GAME, c.file, "F::G", c.line, c.message);
    ASSERT_EQ(output.pieces.size(), 1u) << c.expected;
    EXPECT_EQ(output.pieces[0].text, c.expected);
    EXPECT_EQ(output.pieces[0].level, c.level);
  }
}

TEST_F(LoggerTest, CategoryFilterAndBareAiLines) {
  CaptureOutput all(LOG_INFO, LOG_COMMON), physics(LOG_INFO, LOG_PHYSIC), ai(LOG_INFO, LOG_AI);
  SimpleFormater formater;
  for (CaptureOutput* output : {&all, &physics, &ai}) ASSERT_EQ(formater.AddLogOutput(*output, true), 0);
  formater.StartIndentation();
  for (int category = 0; category < 8; ++category) {
    formater.LogEvent(category + 1, LOG_WARNING, static_cast<LogCategory>(category), "src", "F", 5,
                      std::to_string(category).c_str());
  }
  std::string allText;
  for (const auto& piece : all.pieces) allText += piece.text.substr(piece.text.size() - 2, 1);
  EXPECT_EQ(allText, "0123567");
  ASSERT_EQ(physics.pieces.size(), 1u);
  EXPECT_EQ(physics.pieces[0].text, "  src(5) : warning : 3\n");
  ASSERT_EQ(ai.pieces.size(), 1u);
  EXPECT_EQ(ai.pieces[0].text, "4\n");
  EXPECT_EQ(ai.pieces[0].level, LOG_WARNING);
}

TEST_F(LoggerTest, IndentationStaysWithinBounds) {
  CaptureOutput output;
  SimpleFormater formater(output);
  formater.EndIndentation();
  formater.StartIndentation();
  formater.LogEvent(1, LOG_INFO, LOG_COMMON, "f", "F", 1, "m");
  EXPECT_EQ(output.pieces.back().text, "  f(1) : info : m\n");
  for (int i = 0; i < 300; ++i) formater.StartIndentation();
  EXPECT_EQ(formater.GetIndentation(), 255u);
  for (int i = 0; i < 300; ++i) formater.EndIndentation();
  EXPECT_EQ(formater.GetIndentation(), 0u);
}

TEST_F(LoggerTest, LongMessagesAreCutAndLinesKeepTheirLineFeed) {
  UserLogCallback = [](uint16_t, uint16_t, const char*, const char*, int, const char* message) {
    CaptureOutput output;
    SimpleFormater formater(output);
    formater.LogEvent(1, LOG_INFO, LOG_COMMON, "file", "F", 1, message);
    formater.LogEvent(2, LOG_INFO, LOG_AI, "file", "F", 1, message);
    ASSERT_EQ(output.pieces.size(), 1u);
    const std::string& line = output.pieces[0].text;
    EXPECT_EQ(std::strlen(message), c_uiLogBufferSize - 1);
    EXPECT_EQ(line.size(), c_uiLogBufferSize - 1);
    EXPECT_EQ(line.back(), '\n');
    EXPECT_EQ(line.compare(0, 22, "file(1) : info : xxxxx"), 0);
  };
  std::string huge(20000, 'x');
  LogFormattedMessage(0, 0, "f", "F", 1, "%s", huge.c_str());
}

TEST_F(LoggerTest, EventsAreNumberedOncePerLogWhateverTheFormaterCount) {
  CaptureOutput first, second;
  struct Numbering final : SimpleFormater {
    using SimpleFormater::SimpleFormater;
    int LogEventToOutput(LogOutput* output, int eventId, LogLevel, LogCategory, const char*,
                         const char*, int, const char*) const override {
      return output->Apply(LOG_INFO, std::to_string(eventId).c_str());
    }
  };
  Numbering a(first), b(second);
  LogInitializer initializer;
  initializer.AddFormater(a);
  initializer.AddFormater(b);
  for (int i = 0; i < 3; ++i) QV_LOG_INFO(LOG_GAME, "T::Run", "event %d", i);
  EXPECT_EQ(first.All(), "123");
  EXPECT_EQ(second.All(), "123");
}

TEST_F(LoggerTest, RemoveDropsTheLastEntryOnly) {
  Logger logger;
  SilentFormater a, b;
  logger.Add(a);
  logger.Add(b);
  logger.Add(a);
  logger.Remove(a);
  EXPECT_EQ(std::vector<LogFormater*>(logger.GetFormaters().begin(), logger.GetFormaters().end()),
            (std::vector<LogFormater*>{&a, &b}));
  logger.Remove(a);
  logger.Remove(a);
  ASSERT_EQ(logger.GetFormaters().size(), 1);
  EXPECT_EQ(logger.GetFormaters()[0], &b);
}

TEST_F(LoggerTest, SingletonAndInitializerResults) {
  EXPECT_EQ(Logger::DestroyInstance(), c_iResultFail);
  EXPECT_EQ(Logger::ReplaceInstance(nullptr), c_iResultFail);
  {
    LogInitializer initializer;
    EXPECT_EQ(initializer.Destroy(), 0);
    EXPECT_EQ(initializer.Create(), 0);
    EXPECT_EQ(initializer.Create(), c_iResultFail);
    EXPECT_EQ(Logger::CreateInstance(), c_iResultFail);
    Logger* first = Logger::GetInstance();
    Logger* second = QV_NEW(Memory::OT_CoreLib) Logger();
    EXPECT_EQ(Logger::ReplaceInstance(second), 0);
    EXPECT_EQ(Logger::GetInstance(), second);
    delete first;
  }
  EXPECT_TRUE(Logger::IsNull());
  {
    CaptureOutput output;
    SimpleFormater formater(output);
    LogInitializer initializer(formater);
    ASSERT_FALSE(Logger::IsNull());
    QV_LOG_ERROR(LOG_COMMON, "T::F", "reached");
    EXPECT_EQ(output.pieces.size(), 1u);
  }
  EXPECT_TRUE(Logger::IsNull());
}

TEST_F(LoggerTest, OutputsBelongToOneFormater) {
  CaptureOutput output;
  SimpleFormater first(output), second(output);
  EXPECT_TRUE(output.IsAttached());
  EXPECT_EQ(first.GetOutputs().size(), 1);
  EXPECT_TRUE(second.GetOutputs().empty());
  EXPECT_EQ(second.AddLogOutput(output, true), c_iResultOutputAttached);
  EXPECT_EQ(first.AddLogOutput(output, true), c_iResultOutputAttached);
  EXPECT_FALSE(output.IsHeadWritten());
  CaptureOutput other;
  EXPECT_EQ(second.AddLogOutput(other, true), 0);
  EXPECT_TRUE(other.IsHeadWritten());
}

TEST_F(LoggerTest, ShortenedFileNamesKeepWhatFollowsTheLastBackslash) {
  struct Case {
    bool shorten;
    const char* file;
    const char* expected;
  };
  const Case cases[] = {{true, "d:\\src\\core\\cvar", "cvar(1) : info : m\n"},
                        {true, "cvar", "cvar(1) : info : m\n"},
                        {true, "src/core/cvar", "src/core/cvar(1) : info : m\n"},
                        {true, "ends\\", "(1) : info : m\n"},
                        {true, nullptr, "(1) : info : m\n"},
                        {false, "d:\\src\\cvar", "d:\\src\\cvar(1) : info : m\n"}};
  for (const Case& c : cases) {
    QvShortenFilename(c.shorten);
    EXPECT_EQ(GetQvShortenFilename(), c.shorten);
    Logger logger;
    CaptureOutput output;
    SimpleFormater formater(output);
    logger.Add(formater);
    logger.Log(LOG_INFO, LOG_COMMON, c.file, "F", 1, "m");
    ASSERT_EQ(output.pieces.size(), 1u);
    EXPECT_EQ(output.pieces[0].text, c.expected);
  }
}

TEST_F(LoggerTest, UserCallbackCanBeReplacedOrCleared) {
  struct Seen {
    uint16_t level, category;
    std::string file, function, message;
    int line;
  };
  static std::vector<Seen> seen;
  seen.clear();
  CaptureOutput output;
  SimpleFormater formater(output);
  LogInitializer initializer(formater);

  UserLogCallback = [](uint16_t level, uint16_t category, const char* file, const char* function,
                       int line, const char* message) {
    seen.push_back({level, category, file, function, message, line});
  };
  LogFormattedMessage(2, 6, "x.cpp", "A::B", 9, "%d-%s", 7, "seven");
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].level, 2);
  EXPECT_EQ(seen[0].category, 6);
  EXPECT_EQ(seen[0].file, "x.cpp");
  EXPECT_EQ(seen[0].function, "A::B");
  EXPECT_EQ(seen[0].line, 9);
  EXPECT_EQ(seen[0].message, "7-seven");

  UserLogCallback = nullptr;
  LogFormattedMessage(2, 6, "x.cpp", "A::B", 9, "dropped");
  UserLogCallback = defaultLogCallback;
  LogFormattedMessage(1, 6, "x.cpp", "A::B", 9, "kept");
  EXPECT_EQ(seen.size(), 1u);
  EXPECT_EQ(output.All(), "x.cpp(9) : warning : kept\n");
}

TEST_F(LoggerTest, InfoTrackingLinkSeesEventsAndScopesWithOrWithoutLogger) {
  static std::string trace;
  trace.clear();
  InfoTrackingLink link{
      [](uint16_t level, uint16_t category, const char* text) {
        trace += "event " + std::to_string(level) + "/" + std::to_string(category) + " " + text + ";";
      },
      [](uint16_t category, const char* title) { trace += std::string("tab ") + title + ";"; },
      [](uint16_t category, const char* title) { trace += std::string("untab ") + title + ";"; }};
  g_pInfoTrackingLink = &link;

  QV_LOG_WARNING(LOG_AUDIO, "T::F", "no logger");
  {
    LogIndenter scope(LOG_AUDIO, "Loading");
  }
  EXPECT_EQ(trace, "event 1/5 no logger;tab Loading;untab Loading;");

  CaptureOutput output;
  SimpleFormater formater(output);
  LogInitializer initializer(formater);
  {
    LogIndenter outer(LOG_GAME, "outer");
    QV_LOG_INFO(LOG_GAME, "T::F", "one");
    {
      LogIndenter inner(LOG_GAME, "inner");
      LogIndenter copy(LOG_GAME, "copy");
      copy = inner;
      QV_LOG_INFO(LOG_GAME, "T::F", "three");
    }
  }
  QV_LOG_INFO(LOG_GAME, "T::F", "zero");
  ASSERT_EQ(output.pieces.size(), 3u);
  EXPECT_EQ(output.pieces[0].text.find_first_not_of(' '), 2u);
  EXPECT_EQ(output.pieces[1].text.find_first_not_of(' '), 6u);
  EXPECT_EQ(output.pieces[2].text.find_first_not_of(' '), 0u);
  EXPECT_NE(trace.find("untab inner;untab inner;untab outer;"), std::string::npos) << trace;
}

TEST_F(LoggerTest, FileOutputHonoursMinimumLevelAndPrefixesTheThread) {
  const std::string path = TempPath("min_level.log");
  {
    std::ofstream(path) << "an earlier log";
    FileOutput file(LOG_WARNING, LOG_COMMON, path.c_str());
    ASSERT_TRUE(file.IsOpen());
    SimpleFormater formater(file);
    for (int level = 0; level < 4; ++level) {
      formater.LogEvent(level + 1, static_cast<LogLevel>(level), LOG_GAME, "game", "F", 12, "Loaded");
    }
  }
  char prefix[64];
  std::snprintf(prefix, sizeof prefix, "Thread : %#x : ", GetLogThreadId());
  const std::string p = prefix;
  EXPECT_EQ(ReadFile(path), p + "game(12) : warning : Loaded\n" + p + "game(12) : error : Loaded\n" +
                                p + "game(12) : Loaded\n");
  std::remove(path.c_str());

  FileOutput broken(LOG_INFO, LOG_COMMON, "/nonexistent-folder/x.log");
  EXPECT_FALSE(broken.IsOpen());
  EXPECT_EQ(broken.Apply(LOG_ERROR, "lost\n"), 0);
}

TEST_F(LoggerTest, FileOutputKeepsLinesWholeAcrossThreads) {
  const std::string path = TempPath("threads.log");
  constexpr int c_threads = 4, c_lines = 200;
  {
    FileOutput file(LOG_INFO, LOG_COMMON, path.c_str());
    SimpleFormater formater(file);
    LogInitializer initializer(formater);
    std::vector<std::thread> threads;
    for (int t = 0; t < c_threads; ++t) {
      threads.emplace_back([t] {
        for (int i = 0; i < c_lines; ++i) QV_LOG_INFO(LOG_COMMON, "T::F", "thread %d line %d end", t, i);
      });
    }
    for (std::thread& thread : threads) thread.join();
  }
  std::istringstream lines(ReadFile(path));
  std::string line;
  int count = 0;
  while (std::getline(lines, line)) {
    ++count;
    unsigned tid = 0;
    int t = -1, i = -1, used = 0;
    ASSERT_EQ(std::sscanf(line.c_str(), "Thread : %x : %*[^(](%*d) : info : thread %d line %d end%n",
                          &tid, &t, &i, &used),
              3)
        << line;
    EXPECT_EQ(static_cast<size_t>(used), line.size()) << line;
  }
  EXPECT_EQ(count, c_threads * c_lines);
  std::remove(path.c_str());
}

TEST_F(LoggerTest, ConsoleAndDebugOutputsChooseTheirStreams) {
  struct Case {
    bool console;
    LogLevel minLevel;
    const char* expectedOut;
    const char* expectedErr;
  };
  const Case cases[] = {
      {true, LOG_INFO, "f(1) : info : 0\nf(1) : warning : 1\n", "f(1) : error : 2\n"},
      {true, LOG_WARNING, "f(1) : warning : 1\n", "f(1) : error : 2\n"},
      {false, LOG_INFO, "", "f(1) : info : 0\nf(1) : warning : 1\nf(1) : error : 2\n"},
      {false, LOG_ERROR, "", "f(1) : error : 2\n"},
  };
  for (const Case& c : cases) {
    ConsoleOutput console(c.minLevel, LOG_COMMON);
    DebugOutput debug(c.minLevel, LOG_COMMON);
    SimpleFormater formater;
    formater.AddLogOutput(c.console ? static_cast<LogOutput&>(console) : debug, false);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    for (int level = 0; level < 3; ++level) {
      formater.LogEvent(1, static_cast<LogLevel>(level), LOG_COMMON, "f", "F", 1,
                        std::to_string(level).c_str());
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.expectedErr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.expectedOut);
  }
}

TEST_F(LoggerTest, DestroyWritesTailsAfterHeadsInOrder) {
  struct Framing final : SimpleFormater {
    Framing(LogOutput& output, const char* name) : SimpleFormater(output), m_pName(name) {}
    void LogHeadToOutput(LogOutput* output) const override {
      output->Apply(LOG_INFO, (std::string("head ") + m_pName + ";").c_str());
    }
    void LogTailToOutput(LogOutput* output) const override {
      output->Apply(LOG_INFO, (std::string("tail ") + m_pName + ";").c_str());
    }
    const char* m_pName;
  };
  CaptureOutput first, second;
  Framing a(first, "a"), b(second, "b");
  ASSERT_EQ(Logger::CreateInstance(), 0);
  Logger::GetInstance()->Add(a);
  Logger::GetInstance()->Add(b);
  EXPECT_EQ(first.All() + second.All(), "head a;head b;");
  EXPECT_EQ(Logger::DestroyInstance(), 0);
  EXPECT_EQ(first.All() + second.All(), "head a;tail a;head b;tail b;");
  QV_LOG_INFO(LOG_COMMON, "T::F", "after");
  EXPECT_EQ(first.pieces.size() + second.pieces.size(), 4u);
}

// A line that no output takes is dropped before it is formatted: its
// arguments are not even evaluated. It still takes its event number.
TEST_F(LoggerTest, LinesNobodyTakesAreDroppedUnformattedButNumbered) {
  int evaluated = 0;
  auto argument = [&evaluated] { return ++evaluated; };

  // No logger, default hook, no link: nobody.
  QV_LOG_ERROR(LOG_GAME, "T::Run", "%d", argument());
  EXPECT_EQ(evaluated, 0);

  CaptureOutput warnings(LOG_WARNING, LOG_COMMON);
  XmlFormater xml(warnings);
  LogInitializer initializer(xml);
  QV_LOG_INFO(LOG_GAME, "T::Run", "%d", argument());
  EXPECT_EQ(evaluated, 0);
  QV_LOG_WARNING(LOG_GAME, "T::Run", "%d", argument());
  EXPECT_EQ(evaluated, 1);
  ASSERT_EQ(warnings.pieces.size(), 2u);  // the document head, then the warning
  EXPECT_NE(warnings.pieces[1].text.find("<LogEvent id=\"2\">"), std::string::npos) << warnings.pieces[1].text;

  // A hook of the host's own or the info-tracking link takes every line.
  static int s_iHookLines = 0;
  UserLogCallback = [](uint16_t, uint16_t, const char*, const char*, int, const char*) { ++s_iHookLines; };
  QV_LOG_INFO(LOG_GAME, "T::Run", "%d", argument());
  EXPECT_EQ(s_iHookLines, 1);
  UserLogCallback = &defaultLogCallback;
  InfoTrackingLink link{[](uint16_t, uint16_t, const char*) {}, nullptr, nullptr};
  g_pInfoTrackingLink = &link;
  QV_LOG_INFO(LOG_GAME, "T::Run", "%d", argument());
  g_pInfoTrackingLink = nullptr;
  EXPECT_EQ(evaluated, 3);
  QV_LOG_INFO(LOG_GAME, "T::Run", "%d", argument());
  EXPECT_EQ(evaluated, 3);
}

// What the outputs take is worked out again whenever formatters or outputs
// change, with each formatter's own category rule.
TEST_F(LoggerTest, TakenLinesFollowOutputsCategoriesAndFormaters) {
  struct Case {
    LogLevel minLevel;
    LogCategory outputCategory;
    uint16_t level;
    uint16_t category;
    bool taken;
  };
  const Case cases[] = {
      {LOG_WARNING, LOG_COMMON, LOG_INFO, LOG_GAME, false},  {LOG_WARNING, LOG_COMMON, LOG_ERROR, LOG_GAME, true},
      {LOG_WARNING, LOG_COMMON, 7, LOG_SCRIPT, true},        {LOG_INFO, LOG_PHYSIC, LOG_ERROR, LOG_GAME, false},
      {LOG_INFO, LOG_PHYSIC, LOG_INFO, LOG_PHYSIC, true},    {LOG_INFO, LOG_COMMON, LOG_ERROR, LOG_AI, false},
      {LOG_INFO, LOG_AI, LOG_INFO, LOG_AI, true},            {LOG_ERROR, LOG_COMMON, LOG_INFO, 12, true},
  };
  for (const Case& c : cases) {
    CaptureOutput output(c.minLevel, c.outputCategory);
    SimpleFormater formater;
    LogInitializer initializer(formater);
    // Without outputs only categories beyond the known ones pass, unexamined.
    EXPECT_EQ(IsLogLineTaken(c.level, c.category), c.category >= 8);
    formater.AddLogOutput(output, false);
    EXPECT_EQ(IsLogLineTaken(c.level, c.category), c.taken) << c.level << " " << c.category;
    LogFormattedMessage(c.level, c.category, "f", "F", 1, "line");
    EXPECT_EQ(output.pieces.size(), c.taken && c.category < 8 ? 1u : 0u) << c.level << " " << c.category;
  }
  // The XML formatter sends AI lines to outputs of every category.
  CaptureOutput all;
  XmlFormater xml(all);
  LogInitializer initializer(xml);
  EXPECT_TRUE(IsLogLineTaken(LOG_INFO, LOG_AI));
  Logger::GetInstance()->Remove(xml);
  EXPECT_FALSE(IsLogLineTaken(LOG_ERROR, LOG_AI));
}

namespace {
std::string g_sLoggedFile;
}  // namespace

// Log lines name source files relative to the repository: neither the build
// machine's folder nor the build folder's way back to the sources shows.
TEST(LogSourceFiles, AreNamedRelativeToTheRepository) {
  const LogCallback previous = UserLogCallback;
  UserLogCallback = [](uint16_t, uint16_t, const char* file, const char*, int, const char*) {
    g_sLoggedFile = file != nullptr ? file : "";
  };
  QV_LOG_WARNING(LOG_COMMON, "LogSourceFiles", "here");
  const std::string testFile = g_sLoggedFile;
  JsonParser parser;
  parser.ReadFromString("[broken");  // the engine's own warning
  const std::string engineFile = g_sLoggedFile;
  UserLogCallback = previous;
  EXPECT_EQ(testFile, "tests/engine/core/logger_test.cpp");
  EXPECT_EQ(engineFile, "engine/core/json/json_parser.cpp");
}

// A log file that can no longer grow: a file-size limit (set in a child
// process, whose death by SIGXFSZ would be the fault) or a full device. The
// output says so once on standard error, stops writing, keeps its file ending
// with a whole line, counts what it could not write and reports the count
// when it goes away.
TEST(FileOutputFaults, AFileSizeLimitStopsFileLoggingWithoutKillingTheProcess) {
  const std::string path = TempPath("fsize_log_");
  const std::string errors = TempPath("fsize_err_");
  constexpr int c_iLines = 100;
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const int fd = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || dup2(fd, STDERR_FILENO) < 0) _exit(3);
    const rlimit limit{4096, 4096};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(4);
    bool failed = false;
    {
      FileOutput output(LOG_INFO, LOG_COMMON, path.c_str());
      if (!output.IsOpen()) _exit(5);
      const std::string line(70, 'x');
      for (int i = 0; i < c_iLines; ++i) output.Apply(LOG_INFO, (line + "\n").c_str());
      failed = output.HasFailed() && output.GetLostLineCount() > 0 && output.GetLostLineCount() < c_iLines;
    }
    _exit(failed ? 0 : 2);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);

  const std::string err = ReadFile(errors);
  size_t count = 0;
  for (size_t at = err.find("write failed"); at != std::string::npos; at = err.find("write failed", at + 1)) ++count;
  EXPECT_EQ(count, 1u) << err;
  EXPECT_NE(err.find("Log file " + path + ": write failed ("), std::string::npos) << err;
  unsigned lost = 0;
  const size_t at = err.find(path + ": ", err.find('\n'));
  ASSERT_NE(at, std::string::npos) << err;
  ASSERT_EQ(std::sscanf(err.c_str() + at + path.size() + 2, "%u lines could not be written", &lost), 1) << err;

  const std::string log = ReadFile(path);
  EXPECT_LE(log.size(), 4096u);
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back(), '\n');
  const size_t lines = size_t(std::count(log.begin(), log.end(), '\n'));
  EXPECT_EQ(lines + lost, size_t(c_iLines));
  std::remove(path.c_str());
  std::remove(errors.c_str());
}

TEST(FileOutputFaults, AFullDeviceCountsEveryLineItCouldNotWrite) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full on this machine";
  FileOutput output(LOG_INFO, LOG_COMMON, "/dev/full");
  ASSERT_TRUE(output.IsOpen());
  EXPECT_FALSE(output.HasFailed());
  for (int i = 0; i < 5; ++i) output.Apply(LOG_INFO, "a line\n");
  output.Apply(LOG_WARNING, "one more\n");
  EXPECT_TRUE(output.HasFailed());
  EXPECT_FALSE(output.IsOpen());
  EXPECT_EQ(output.GetLostLineCount(), 6u);
}

TEST(FileOutputFaults, AFileThatCannotOpenKeepsItsReason) {
  const std::string folder = TempPath("log_folder_");
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  FileOutput output(LOG_INFO, LOG_COMMON, folder.c_str());
  EXPECT_FALSE(output.IsOpen());
  EXPECT_EQ(output.GetOpenError(), EISDIR);
  EXPECT_EQ(output.Apply(LOG_ERROR, "nowhere\n"), 0);
  EXPECT_FALSE(output.HasFailed());
  rmdir(folder.c_str());
}
