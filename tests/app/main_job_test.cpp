// The game's main job, run as a process on the sample data: it starts the
// engine, stops it and exits 0, leaving its log in the working folder and
// nothing in the data.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

std::set<std::string> FilesUnder(const fs::path& folder) {
  std::set<std::string> files;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
    files.insert(fs::relative(entry.path(), folder).string());
  return files;
}

class MainJobTest : public testing::Test {
 protected:
  void SetUp() override {
    m_oBase = fs::temp_directory_path() / ("arvenne_main_job_" + std::to_string(getpid()));
    fs::remove_all(m_oBase);
    fs::create_directories(m_oBase / "work");
    fs::create_directories(m_oBase / "documents");
  }
  void TearDown() override { fs::remove_all(m_oBase); }

  // Runs the game in the working folder with the arguments; its exit code.
  int Run(const std::string& arguments) {
    const std::string command = "cd '" + (m_oBase / "work").string() + "' && XDG_DATA_HOME='" +
                                (m_oBase / "documents").string() + "' '" ARVENNE_HYL_PATH "' " + arguments +
                                " 2> '" + (m_oBase / "stderr.txt").string() + "'";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  fs::path m_oBase;
};

// The tour's physics line: "Physics: <steps> steps in <s> s, <n> steps per
// second; final poses of <bodies> bodies: hash <hex>". Its steps, bodies and
// hash; empty when the line is missing.
struct PhysicsLine {
  long lSteps = -1;
  int iBodies = -1;
  std::string sHash;
};

PhysicsLine ReadPhysicsLine(const std::string& log) {
  PhysicsLine line;
  const size_t at = log.find("Physics: ");
  if (at == std::string::npos) return line;
  const std::string text = log.substr(at, log.find('\n', at) - at);
  double seconds = 0.0, perSecond = 0.0;
  char hash[32] = {};
  if (std::sscanf(text.c_str(), "Physics: %ld steps in %lf s, %lf steps per second; final poses of %d bodies: hash %31s",
                  &line.lSteps, &seconds, &perSecond, &line.iBodies, hash) == 5)
    line.sHash = hash;
  return line;
}

}  // namespace

TEST_F(MainJobTest, StartsAndStopsOnTheSampleDataWithoutWritingIntoIt) {
  const std::set<std::string> before = FilesUnder(ARVENNE_DATA_DIR);
  ASSERT_EQ(Run("-root '" ARVENNE_DATA_DIR "' -setting 'Engine.Device.PC.Fullscreen = 0;'"), 0)
      << Read(m_oBase / "stderr.txt");
  const std::string log = Read(m_oBase / "work" / "HYL9.log");
  EXPECT_EQ(log.find("HYL9 Start"), std::string::npos);  // the block's title is not logged
  EXPECT_NE(log.find("Game scripts loaded, display 1280x720"), std::string::npos);
  // The game's managers, made or skipped, in their order.
  size_t at = 0;
  for (const char* line : {"COLLIDEMODIFIERS.CFG) skipped", "GameVersionName: HYL9 sample", "HYL9 started",
                           "HylStats::DestroyInstance skipped", "GameEngine:: Destroying core module"}) {
    const size_t found = log.find(line, at);
    ASSERT_NE(found, std::string::npos) << line << "\n" << log;
    at = found;
  }
  EXPECT_NE(log.find("GameEngine:: Destroying core module"), std::string::npos);
  EXPECT_EQ(log.find(": error :"), std::string::npos) << log;
  // The log goes to standard error as well.
  EXPECT_NE(Read(m_oBase / "stderr.txt").find("HYL9 started"), std::string::npos);
  EXPECT_EQ(FilesUnder(ARVENNE_DATA_DIR), before);
}

TEST_F(MainJobTest, AFailedStartEndsWithANonZeroCode) {
  EXPECT_NE(Run("-root '" + (m_oBase / "nowhere").string() + "'"), 0);
  EXPECT_NE(Read(m_oBase / "stderr.txt").find("start-up failed"), std::string::npos);
}

// What the game does not take from the command line is logged (by name only)
// and otherwise ignored: the run goes on.
TEST_F(MainJobTest, RefusedArgumentsAreLoggedAndTheRunGoesOn) {
  ASSERT_EQ(Run("-root '" ARVENNE_DATA_DIR "' -unknown -WINDOWED -foo=Secret -aigentimeargs"), 0)
      << Read(m_oBase / "stderr.txt");
  const std::string log = Read(m_oBase / "work" / "HYL9.log");
  size_t errors = 0;
  for (size_t at = log.find(": error :"); at != std::string::npos; at = log.find(": error :", at + 1)) ++errors;
  EXPECT_EQ(errors, 3u) << log;
  EXPECT_NE(log.find("Invalid command line argument : -unknown\n"), std::string::npos) << log;
  EXPECT_NE(log.find("Invalid command line argument : -windowed\n"), std::string::npos) << log;
  EXPECT_NE(log.find("Invalid command line argument : -foo\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("ecret"), std::string::npos) << log;
  EXPECT_NE(log.find("HYL9 started"), std::string::npos) << log;
}

TEST_F(MainJobTest, TheGameTakesItsSwitchesInAnyCase) {
  ASSERT_EQ(Run("-root '" ARVENNE_DATA_DIR "' -WINDOWED -foo -aigentimeargs"), 0) << Read(m_oBase / "stderr.txt");
  const std::string log = Read(m_oBase / "work" / "HYL9.log");
  size_t errors = 0;
  for (size_t at = log.find(": error :"); at != std::string::npos; at = log.find(": error :", at + 1)) ++errors;
  EXPECT_EQ(errors, 2u) << log;
  EXPECT_NE(log.find("Invalid command line argument : -windowed\n"), std::string::npos) << log;
  EXPECT_NE(log.find("Invalid command line argument : -foo\n"), std::string::npos) << log;
  // The switch was taken: its flag is set.
  EXPECT_NE(log.find("The crews' reference times are requested"), std::string::npos) << log;
  EXPECT_EQ(log.find("-aigentimeargs"), std::string::npos) << log;
}

TEST_F(MainJobTest, ToursTheSampleLevelsAndQuits) {
  const std::set<std::string> before = FilesUnder(ARVENNE_DATA_DIR);
  ASSERT_EQ(Run("-root '" ARVENNE_DATA_DIR
                "' -level DATA:/LEVELS/SAMPLE/SAMPLE.QLM -chunk DATA:/LEVELS/SAMPLE/ROOM.QLM"
                " -level DATA:/LEVELS/SAMPLEB/SAMPLEB.QLM"),
            0)
      << Read(m_oBase / "stderr.txt");
  const std::string log = Read(m_oBase / "work" / "HYL9.log");
  EXPECT_EQ(log.find(": error :"), std::string::npos) << log;
  size_t at = 0;
  for (const char* line : {"Load Level started : DATA:/LEVELS/SAMPLE/SAMPLE.QLM",
                           "Load Level started : DATA:/LEVELS/SAMPLE/ROOM.QLM",
                           "Unload Level started : DATA:/LEVELS/SAMPLE/ROOM.QLM",
                           "Unload Level started : DATA:/LEVELS/SAMPLE/SAMPLE.QLM",
                           "Load Level started : DATA:/LEVELS/SAMPLEB/SAMPLEB.QLM",
                           "Unload Level started : DATA:/LEVELS/SAMPLEB/SAMPLEB.QLM"}) {
    const size_t found = log.find(line, at);
    ASSERT_NE(found, std::string::npos) << line << "\n" << log;
    at = found;
  }
  // The binary sample's ground and 20 boxes were simulated.
  const PhysicsLine physics = ReadPhysicsLine(log);
  EXPECT_GT(physics.lSteps, 0) << log;
  EXPECT_EQ(physics.iBodies, 21) << log;
  EXPECT_EQ(physics.sHash.size(), 16u) << log;
  EXPECT_EQ(FilesUnder(ARVENNE_DATA_DIR), before);
}

// The arguments scripts/run-game.sh gives the game when it is given none: the
// words after "set --" in it.
std::string RunGameDefaultArguments() {
  std::ifstream in(std::string(ARVENNE_SOURCE_DIR) + "/scripts/run-game.sh");
  std::string line;
  while (std::getline(in, line)) {
    const size_t at = line.find("set -- ");
    if (at != std::string::npos) return line.substr(at + 7);
  }
  return std::string();
}

// The main job of scripts/run-game.sh tours the baked sample levels: none of
// them falls back to its XML form.
TEST_F(MainJobTest, TheRunGameTourReadsBakedLevels) {
  const std::string arguments = RunGameDefaultArguments();
  ASSERT_NE(arguments.find("-level DATA:/LEVELS/"), std::string::npos) << arguments;
  ASSERT_EQ(Run("-root '" ARVENNE_DATA_DIR "' " + arguments), 0) << Read(m_oBase / "stderr.txt");
  const std::string log = Read(m_oBase / "work" / "HYL9.log");
  EXPECT_EQ(log.find(": error :"), std::string::npos) << log;
  EXPECT_EQ(log.find("build is not up to date"), std::string::npos) << log;
  std::istringstream words(arguments);
  std::string word, path;
  while (words >> word >> path) {
    ASSERT_TRUE(word == "-level" || word == "-chunk") << word;
    EXPECT_NE(log.find("Load Level started : " + path), std::string::npos) << path << "\n" << log;
  }
}

// A headless run steps at a fixed frame time: two runs end with the same
// poses after the same number of steps.
TEST_F(MainJobTest, TwoRunsEndWithTheSamePoses) {
  PhysicsLine runs[2];
  for (PhysicsLine& run : runs) {
    fs::remove(m_oBase / "work" / "HYL9.log");
    ASSERT_EQ(Run("-root '" ARVENNE_DATA_DIR "' -level DATA:/LEVELS/SAMPLE/SAMPLE.QLM"), 0)
        << Read(m_oBase / "stderr.txt");
    const std::string log = Read(m_oBase / "work" / "HYL9.log");
    run = ReadPhysicsLine(log);
    ASSERT_FALSE(run.sHash.empty()) << log;
  }
  EXPECT_EQ(runs[0].iBodies, 21);
  EXPECT_GT(runs[0].lSteps, 0);
  EXPECT_EQ(runs[0].lSteps, runs[1].lSteps);
  EXPECT_EQ(runs[0].sHash, runs[1].sHash);
}

// The default settings choose the null graphics driver: the device layer is
// built whole in main memory and every graphics class goes at shutdown.
TEST_F(MainJobTest, TheDefaultSettingsRunOnTheNullGraphicsDriver) {
  ASSERT_EQ(Run("-root '" ARVENNE_DATA_DIR "'"), 0) << Read(m_oBase / "stderr.txt");
  const std::string log = Read(m_oBase / "work" / "HYL9.log");
  size_t at = 0;
  for (const char* line : {"Graphics driver: Null", "Creating VertexDeclarations",
                           "Graphics ready: NULL device, 34 vertex declarations, 11 sampler states",
                           "(cbCameraStd: 288 bytes in slot 2)", "HYL9 started", "Graphics classes unregistered"}) {
    const size_t found = log.find(line, at);
    ASSERT_NE(found, std::string::npos) << line << "\n" << log;
    at = found;
  }
  EXPECT_EQ(log.find(": error :"), std::string::npos) << log;
}

TEST_F(MainJobTest, AnUnknownGraphicsDriverStopsTheStartWithAnError) {
  EXPECT_NE(Run("-root '" ARVENNE_DATA_DIR "' -setting 'Engine.Device.Driver = \"Nothing\";'"), 0);
  const std::string errors = Read(m_oBase / "stderr.txt");
  EXPECT_NE(errors.find("Unknown graphics driver \"Nothing\""), std::string::npos) << errors;
  EXPECT_NE(errors.find("start-up failed"), std::string::npos) << errors;
}
