#include "engine/core/quit_request.h"

#include <atomic>
#include <csignal>

namespace Arvenne::Core {

namespace {

// Lock-free atomics only: the handler may run between any two instructions of
// any thread.
std::atomic<int> s_iRequests{0};
std::atomic<int> s_iSignal{0};
static_assert(std::atomic<int>::is_always_lock_free);

void OnQuitSignal(int signal) {
  if (s_iRequests.fetch_add(1) == 0) {
    s_iSignal.store(signal);
    return;
  }
  // Asked twice: the orderly shutdown is not wanted any more (or hangs).
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

void SetHandler(int signal, void (*handler)(int)) {
  struct sigaction action = {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  // Interrupted system calls resume: the loop notices the request itself.
  action.sa_flags = SA_RESTART;
  sigaction(signal, &action, nullptr);
}

}  // namespace

void InstallQuitSignalHandlers() {
  SetHandler(SIGTERM, &OnQuitSignal);
  SetHandler(SIGINT, &OnQuitSignal);
}

void RemoveQuitSignalHandlers() {
  SetHandler(SIGTERM, SIG_DFL);
  SetHandler(SIGINT, SIG_DFL);
}

bool IsQuitRequested() { return s_iRequests.load() != 0; }

int GetQuitRequestSignal() { return s_iSignal.load(); }

void RequestQuit(int signal) {
  if (s_iRequests.fetch_add(1) == 0) s_iSignal.store(signal);
}

void ClearQuitRequest() {
  s_iSignal.store(0);
  s_iRequests.store(0);
}

}  // namespace Arvenne::Core
