// A second run of the test program itself, for determinism tests: it runs
// one (usually disabled) test case while the calling case does the same work,
// and hands back what it printed, so that the two runs' results can be
// compared.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace Arvenne::Test {

class SecondProcess {
 public:
  SecondProcess() = default;
  SecondProcess(const SecondProcess&) = delete;
  SecondProcess& operator=(const SecondProcess&) = delete;
  ~SecondProcess() {
    if (m_pChild != nullptr) pclose(m_pChild);
  }

  // Starts this program on the one test case (disabled ones included);
  // false when it cannot be started.
  bool Start(const std::string& testCase) {
    char self[4096] = {};
    if (readlink("/proc/self/exe", self, sizeof(self) - 1) <= 0) return false;
    m_sCommand = std::string("'") + self + "' --gtest_filter=" + testCase + " --gtest_also_run_disabled_tests 2>&1";
    m_pChild = popen(m_sCommand.c_str(), "r");
    return m_pChild != nullptr;
  }

  // Waits for the end of the run: its whole output; `succeeded` tells
  // whether it exited with 0.
  std::string Finish(bool& succeeded) {
    std::string output;
    succeeded = false;
    if (m_pChild == nullptr) return output;
    char buffer[4096];
    for (size_t read; (read = std::fread(buffer, 1, sizeof(buffer), m_pChild)) > 0;) output.append(buffer, read);
    const int status = pclose(m_pChild);
    m_pChild = nullptr;
    succeeded = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return output;
  }

  // The rest of the line that follows `marker` in `output`; empty when the
  // marker is missing.
  static std::string After(const std::string& output, const std::string& marker) {
    const size_t at = output.find(marker);
    if (at == std::string::npos) return std::string();
    const size_t begin = at + marker.size();
    const size_t end = output.find('\n', begin);
    return output.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
  }

  const std::string& GetCommand() const { return m_sCommand; }

 private:
  std::string m_sCommand;
  FILE* m_pChild = nullptr;
};

}  // namespace Arvenne::Test
