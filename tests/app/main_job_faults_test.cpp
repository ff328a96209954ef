// The main job under the faults a new user meets: a log file that cannot be
// opened, a file-size limit, and SIGTERM in the middle of a run. Each run is
// the game itself, in a child process, on the sample data.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

size_t Count(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

class MainJobFaultsTest : public testing::Test {
 protected:
  void SetUp() override {
    m_oBase = fs::temp_directory_path() / ("arvenne_main_job_faults_" + std::to_string(getpid()));
    fs::remove_all(m_oBase);
    fs::create_directories(m_oBase / "work");
    fs::create_directories(m_oBase / "documents");
  }
  void TearDown() override { fs::remove_all(m_oBase); }

  // Runs the game through the shell with `prefix` before it (in a subshell,
  // so that limits set there stay with the game); standard error goes
  // through a pipe to stderr.txt, so no limit of the game's applies to it.
  int RunLimited(const std::string& prefix, const std::string& arguments) {
    const std::string code = (m_oBase / "code.txt").string();
    const std::string command = "cd '" + (m_oBase / "work").string() + "' && (" + prefix + " XDG_DATA_HOME='" +
                                (m_oBase / "documents").string() + "' '" ARVENNE_HYL_PATH "' " + arguments +
                                " 2>&1 >/dev/null; echo $? > '" + code + "') | cat > '" +
                                (m_oBase / "stderr.txt").string() + "'";
    const int status = std::system(command.c_str());
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return std::atoi(Read(code).c_str());
  }

  fs::path m_oBase;
};

}  // namespace

TEST_F(MainJobFaultsTest, ALogFileThatCannotOpenIsReportedOnStandardErrorAndTheRunGoesOn) {
  // A folder stands where the log goes (permission bits would not stop root).
  fs::create_directories(m_oBase / "work" / "HYL9.log");
  ASSERT_EQ(RunLimited("", "-root '" ARVENNE_DATA_DIR "' -windowed"), 0) << Read(m_oBase / "stderr.txt");
  const std::string err = Read(m_oBase / "stderr.txt");
  EXPECT_EQ(Count(err, "Could not open the log file HYL9.log ("), 1u) << err;
  EXPECT_NE(err.find("logging to standard error only"), std::string::npos) << err;
  // The log itself goes on on standard error.
  EXPECT_NE(err.find("Mounting default device"), std::string::npos) << err;
  EXPECT_NE(err.find("GameEngine:: Destroying core module"), std::string::npos) << err;
  EXPECT_TRUE(fs::is_directory(m_oBase / "work" / "HYL9.log"));
}

TEST_F(MainJobFaultsTest, AFileSizeLimitStopsTheLogFileButNotTheGame) {
  // 4 KiB: the log outgrows it during start-up.
  ASSERT_EQ(RunLimited("ulimit -f 4 &&", "-root '" ARVENNE_DATA_DIR "' -windowed"), 0)
      << Read(m_oBase / "stderr.txt");
  const std::string err = Read(m_oBase / "stderr.txt");
  EXPECT_EQ(Count(err, "Log file HYL9.log: write failed ("), 1u) << err;
  EXPECT_EQ(Count(err, "lines could not be written"), 1u) << err;
  EXPECT_NE(err.find("GameEngine:: Destroying core module"), std::string::npos) << err;
  const std::string log = Read(m_oBase / "work" / "HYL9.log");
  ASSERT_FALSE(log.empty());
  EXPECT_LE(log.size(), 4096u);
  EXPECT_EQ(log.back(), '\n');  // ends with its last whole line
}

TEST_F(MainJobFaultsTest, SigtermMidRunQuitsAndShutsDownInOrder) {
  const fs::path work = m_oBase / "work";
  const std::string documents = (m_oBase / "documents").string();
  const std::string errors = (m_oBase / "stderr.txt").string();
  // A tour long enough to be in the middle of when the signal comes.
  std::vector<std::string> arguments = {ARVENNE_HYL_PATH, "-root", ARVENNE_DATA_DIR};
  for (int i = 0; i < 40; ++i) {
    arguments.push_back("-level");
    arguments.push_back(i % 2 == 0 ? "DATA:/LEVELS/SAMPLE/SAMPLE.QLM" : "DATA:/LEVELS/SAMPLEB/SAMPLEB.QLM");
  }
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const int fd = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || dup2(fd, STDERR_FILENO) < 0 || chdir(work.c_str()) != 0) _exit(126);
    setenv("XDG_DATA_HOME", documents.c_str(), 1);
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  // The frame loop has started once the first level load is logged; the
  // wait is bounded so that a game that never gets there fails the test.
  bool running = false;
  for (int i = 0; i < 12000 && !running; ++i) {
    running = Read(work / "HYL9.log").find("Load Level started") != std::string::npos;
    if (!running) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(running);
  kill(child, SIGTERM);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0) << "\n"
                                 << Read(errors);
  EXPECT_EQ(WEXITSTATUS(status), 0) << Read(errors);
  const std::string log = Read(work / "HYL9.log");
  size_t at = 0;
  for (const char* line : {"Quit requested by signal 15", "GameEngine:: Destroying core module"}) {
    const size_t found = log.find(line, at);
    ASSERT_NE(found, std::string::npos) << line << "\n" << log;
    at = found;
  }
  EXPECT_EQ(log.find(": error :"), std::string::npos) << log;
}
