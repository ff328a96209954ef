#include "engine/core/process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "engine/core/log.h"

extern char** environ;

namespace Arvenne::Core {

namespace {

constexpr const char* c_sFunction = "Arvenne::Core::CommandLineProcess";
constexpr int c_iPollMilliseconds = 50;

int64_t NowMilliseconds() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The pipe's ends and the spawn's file actions, released on every way out.
struct SpawnResources {
  int aPipe[2] = {-1, -1};
  posix_spawn_file_actions_t xActions;
  bool bActions = false;

  ~SpawnResources() {
    if (bActions) posix_spawn_file_actions_destroy(&xActions);
    for (int fd : aPipe)
      if (fd >= 0) close(fd);
  }
  void CloseWriteEnd() {
    close(aPipe[1]);
    aPipe[1] = -1;
  }
};

// Reads what the pipe holds now; false at its end or on an error.
bool ReadAvailable(int fd, String* kept, bool keep) {
  char chunk[4096];
  for (;;) {
    const ssize_t got = read(fd, chunk, sizeof(chunk));
    if (got > 0) {
      if (keep) kept->append(chunk, static_cast<uint64_t>(got));
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    return got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
  }
}

void LogLines(const String& text, bool asErrors) {
  uint64_t start = 0;
  for (uint64_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != '\r' && text[i] != '\n') continue;
    if (i > start) {
      const String line = text.substr(start, i - start);
      if (asErrors) {
        QV_LOG_ERROR(LOG_COMMON, c_sFunction, "%s", line.c_str());
      } else {
        QV_LOG_WARNING(LOG_COMMON, c_sFunction, "%s", line.c_str());
      }
    }
    start = i + 1;
  }
}

}  // namespace

Array<String> SplitCommandLineArguments(const String& arguments) {
  Array<String> out;
  String current;
  bool inQuotes = false;
  bool inToken = false;
  const uint64_t n = arguments.size();
  for (uint64_t i = 0; i < n; ++i) {
    const char c = arguments[i];
    if (c == '\\') {
      uint64_t count = 0;
      while (i + count < n && arguments[i + count] == '\\') ++count;
      inToken = true;
      if (i + count < n && arguments[i + count] == '"') {
        current.append(count / 2, '\\');
        if (count % 2 == 1) {
          current.push_back('"');
          i += count;  // the escaped quote
        } else {
          i += count - 1;  // the quote is read next, as a quote
        }
      } else {
        current.append(count, '\\');
        i += count - 1;
      }
    } else if (c == '"') {
      inToken = true;
      if (inQuotes && i + 1 < n && arguments[i + 1] == '"') {
        current.push_back('"');
        ++i;
      } else {
        inQuotes = !inQuotes;
      }
    } else if ((c == ' ' || c == '\t') && !inQuotes) {
      if (inToken) out.push_back(std::move(current));
      current.clear();
      inToken = false;
    } else {
      current.push_back(c);
      inToken = true;
    }
  }
  if (inToken) out.push_back(std::move(current));
  return out;
}

String ExpandCommandLine(String text) {
  String result;
  uint64_t p = 0;
  for (;;) {
    const uint64_t first = text.find('%', p);
    if (first == String::npos) break;
    const uint64_t second = text.find('%', first + 1);
    if (second == String::npos) break;
    result.append(text.data(), p, first - p);
    if (second > first + 1) {
      const String name = text.substr(first + 1, second - first - 1);
      if (const char* value = std::getenv(name.c_str())) result.append(value);
    }
    p = second + 1;
  }
  result.append(text.data(), p, text.size() - p);
  return result;
}

CommandLineProcessReturn CommandLineProcess(const String& program, const String& arguments,
                                            const String& workingDirectory, bool captureStdErr,
                                            bool captureStdOut, String* capturedOutput,
                                            uint32_t timeoutMilliseconds) {
  if (capturedOutput != nullptr) capturedOutput->clear();
  SpawnResources res;
  if (pipe2(res.aPipe, O_CLOEXEC) != 0) {
    QV_LOG_ERROR(LOG_COMMON, c_sFunction, "Could not create pipe.");
    return COMMAND_LINE_PROCESS_FAILED;
  }

  Array<String> args = SplitCommandLineArguments(arguments);
  Array<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (String& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);

  int error = posix_spawn_file_actions_init(&res.xActions);
  res.bActions = error == 0;
  auto add = [&](int result) {
    if (error == 0) error = result;
  };
  add(posix_spawn_file_actions_addopen(&res.xActions, 0, "/dev/null", O_RDONLY, 0));
  if (captureStdOut) {
    add(posix_spawn_file_actions_adddup2(&res.xActions, res.aPipe[1], 1));
  } else {
    add(posix_spawn_file_actions_addopen(&res.xActions, 1, "/dev/null", O_WRONLY, 0));
  }
  if (captureStdErr) {
    add(posix_spawn_file_actions_adddup2(&res.xActions, res.aPipe[1], 2));
  } else {
    add(posix_spawn_file_actions_addopen(&res.xActions, 2, "/dev/null", O_WRONLY, 0));
  }
  // Nothing else of this process leaks into the tool.
  add(posix_spawn_file_actions_addclosefrom_np(&res.xActions, 3));
  if (!workingDirectory.empty())
    add(posix_spawn_file_actions_addchdir_np(&res.xActions, workingDirectory.c_str()));

  pid_t pid = -1;
  if (error == 0) {
    error = program.contains('/')
                ? posix_spawn(&pid, program.c_str(), &res.xActions, nullptr, argv.data(), environ)
                : posix_spawnp(&pid, program.c_str(), &res.xActions, nullptr, argv.data(), environ);
  }
  if (error != 0) {
    char message[256];
    const char* text = strerror_r(error, message, sizeof(message));
    QV_LOG_ERROR(LOG_COMMON, c_sFunction, "CreateProcess failed for process %s\n%s",
                 program.c_str(), text);
    return COMMAND_LINE_PROCESS_FAILED;
  }
  res.CloseWriteEnd();
  fcntl(res.aPipe[0], F_SETFL, fcntl(res.aPipe[0], F_GETFL) | O_NONBLOCK);

  // The pipe is drained while the tool runs, so output larger than the pipe
  // holds never blocks it; past the time-out it is still drained, not kept.
  // The end of the tool, not of the pipe, ends the wait: a background child
  // it left behind may hold the pipe open.
  String captured;
  const int64_t deadline = NowMilliseconds() + timeoutMilliseconds;
  bool pipeOpen = true;
  int status = 0;
  bool waited = false;
  for (;;) {
    const bool keep = NowMilliseconds() <= deadline;
    if (pipeOpen) {
      pollfd entry{res.aPipe[0], POLLIN, 0};
      poll(&entry, 1, c_iPollMilliseconds);
      pipeOpen = ReadAvailable(res.aPipe[0], &captured, keep);
    }
    const pid_t done = waitpid(pid, &status, pipeOpen ? WNOHANG : 0);
    if (done == pid) {
      waited = true;
      break;
    }
    if (done < 0 && errno != EINTR) break;
  }
  if (pipeOpen) ReadAvailable(res.aPipe[0], &captured, NowMilliseconds() <= deadline);

  int exitCode = -1;
  if (waited && WIFEXITED(status)) {
    exitCode = WEXITSTATUS(status);
  } else if (waited && WIFSIGNALED(status)) {
    exitCode = 128 + WTERMSIG(status);
  }
  LogLines(captured, exitCode != 0);
  if (capturedOutput != nullptr) *capturedOutput = std::move(captured);
  return exitCode == 0 ? COMMAND_LINE_PROCESS_SUCCESS : COMMAND_LINE_PROCESS_EXIT_CODE;
}

}  // namespace Arvenne::Core
