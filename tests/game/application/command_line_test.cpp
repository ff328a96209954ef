// The game's command line: every argument lower-cased, options split at their
// first "=", refused arguments logged by name only.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/logger.h"
#include "game/application/hyl_game_engine.h"

TEST(HylCommandLineTest, OptionsAsTheGameTakesThem) {
  const struct {
    std::vector<std::string> asArguments;
    bool bReference, bGenerate, bLog;
    const char* pPassword;
    const char* pLocale;
    int iRefused;
  } cases[] = {
      // Capitals are taken: the walk lower-cases every argument.
      {{"-AigenTimeArgs"}, true, false, false, "", "", 0},
      {{"-GeneratePaceNoteBlocks", "-LOGPACENOTEBLOCKS"}, false, true, true, "", "", 0},
      // A locale in capitals is stored lower-cased; a value holding "=" is
      // kept whole from the first "=".
      {{"-epiclocale=FR-fr"}, false, false, false, "", "fr-fr", 0},
      {{"-epiclocale=a=b"}, false, false, false, "", "a=b", 0},
      // Without "=" the password is empty but the option taken.
      {{"-auth_password"}, false, false, false, "", "", 0},
      {{"-auth_password=Hunter2"}, false, false, false, "hunter2", "", 0},
      // The value of a switch is ignored.
      {{"-generatepacenoteblocks=no"}, false, true, false, "", "", 0},
      // Only the bare reference-time switch counts.
      {{"-aigentimeargs=1"}, false, false, false, "", "", 1},
      // A value as the next argument is an argument of its own.
      {{"-epiclocale", "fr"}, false, false, false, "", "", 1},
      // The framework's options and anything else are refused.
      {{"-windowed", "-shortenfilename", "-leaderboardcheck"}, false, false, false, "", "", 3},
      {{"-auth_login=x", "-auth_type=y", "-epicapp=z", "-epicenv=e", "-epicusername=u", "-epicuserid=i"},
       false, false, false, "", "", 0},
      {{"-WINDOWED", "-foo", "-aigentimeargs"}, true, false, false, "", "", 2},
  };
  for (const auto& c : cases) {
    CommandLineAuthPassword.clear();
    CommandLineEpicLocale.clear();
    std::vector<std::string> arguments = c.asArguments;
    arguments.insert(arguments.begin(), "hyl");
    std::vector<char*> vector;
    for (std::string& argument : arguments) vector.push_back(argument.data());
    testing::internal::CaptureStderr();
    auto* engine = new HylGameEngine();
    engine->ParseArgs(int(vector.size()), vector.data());
    const bool reference = engine->IsReferenceTimeRequested();
    const bool generate = engine->IsGeneratePaceNoteBlocks();
    const bool log = engine->IsLogPaceNoteBlocks();
    // The refused lines wait for a log that never comes: the engine prints
    // them when it goes.
    delete engine;
    const std::string printed = testing::internal::GetCapturedStderr();
    int refused = 0;
    for (size_t at = printed.find("Invalid command line argument : "); at != std::string::npos;
         at = printed.find("Invalid command line argument : ", at + 1))
      ++refused;
    const std::string label = ::testing::PrintToString(c.asArguments);
    EXPECT_EQ(refused, c.iRefused) << label << printed;
    EXPECT_EQ(reference, c.bReference) << label;
    EXPECT_EQ(generate, c.bGenerate) << label;
    EXPECT_EQ(log, c.bLog) << label;
    EXPECT_STREQ(CommandLineAuthPassword.c_str(), c.pPassword) << label;
    EXPECT_STREQ(CommandLineEpicLocale.c_str(), c.pLocale) << label;
  }
}

TEST(HylCommandLineTest, ARefusedArgumentIsLoggedUpToItsFirstEqualSign) {
  // Without a log yet the lines wait for it (the engine's core module writes
  // them when it starts: the process tests show them in the log); an engine
  // that never started prints them on the console when it goes.
  ASSERT_EQ(Arvenne::Core::Logger::GetInstance(), nullptr);
  testing::internal::CaptureStderr();
  {
    std::vector<std::string> arguments = {"hyl", "-auth_token=TopSecret", "-x", "-aigentimeargs"};
    std::vector<char*> vector;
    for (std::string& argument : arguments) vector.push_back(argument.data());
    HylGameEngine engine;
    engine.ParseArgs(int(vector.size()), vector.data());
    EXPECT_TRUE(engine.IsReferenceTimeRequested());
  }
  const std::string printed = testing::internal::GetCapturedStderr();
  EXPECT_NE(printed.find("Invalid command line argument : -auth_token\n"), std::string::npos) << printed;
  EXPECT_NE(printed.find("Invalid command line argument : -x\n"), std::string::npos) << printed;
  EXPECT_EQ(printed.find("-aigentimeargs"), std::string::npos) << printed;
  EXPECT_EQ(printed.find("opsecret"), std::string::npos) << printed;
}
