// SIGTERM and SIGINT ask the process to quit: the first is only recorded, for
// the frame loop to act on; the second ends the process at once. Each case
// runs in a child process, whose end the test reads.
#include "engine/core/quit_request.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

using namespace Arvenne::Core;

namespace {

// Runs `body` in a child process; its wait status.
template <typename Body>
int InChild(Body body) {
  const pid_t child = fork();
  if (child == 0) _exit(body());
  int status = 0;
  waitpid(child, &status, 0);
  return status;
}

}  // namespace

TEST(QuitRequest, TheFirstSignalIsRecordedAndTheSecondEndsTheProcess) {
  struct Case {
    int iFirst;
    int iSecond;
  };
  for (const Case& c : {Case{SIGTERM, SIGINT}, Case{SIGINT, SIGINT}, Case{SIGTERM, SIGTERM}}) {
    SCOPED_TRACE(c.iFirst * 100 + c.iSecond);
    const int status = InChild([&c]() {
      InstallQuitSignalHandlers();
      if (IsQuitRequested() || GetQuitRequestSignal() != 0) return 2;
      raise(c.iFirst);
      if (!IsQuitRequested() || GetQuitRequestSignal() != c.iFirst) return 3;
      raise(c.iSecond);
      return 4;  // still alive after the second signal
    });
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    EXPECT_EQ(WTERMSIG(status), c.iSecond);
  }
}

TEST(QuitRequest, ClearingForgetsTheRequestAndRemovingRestoresTheDefault) {
  const int status = InChild([]() {
    InstallQuitSignalHandlers();
    RequestQuit(SIGTERM);
    RequestQuit(SIGINT);  // the first one is kept
    if (!IsQuitRequested() || GetQuitRequestSignal() != SIGTERM) return 2;
    ClearQuitRequest();
    if (IsQuitRequested() || GetQuitRequestSignal() != 0) return 3;
    RemoveQuitSignalHandlers();
    raise(SIGTERM);
    return 4;
  });
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
}
