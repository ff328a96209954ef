#include "engine/core/stack_watcher.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <elfutils/libdwfl.h>
#include <execinfo.h>
#include <signal.h>
#include <sys/stat.h>
#include <ucontext.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace Arvenne::Core::StackWatcher {

namespace {

constexpr const char* c_sRedistVersion = "CustomBuild";
constexpr const char* c_sCrashTitle = "Unhandled crash !";
constexpr const char* c_sCrashIntro =
    "An unhandled crash occurs, callstack is copy onto clipboard, please send it to the "
    "developpement team\nRedist: ";
constexpr int c_iRawCapture = 256;
constexpr int c_aCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

bool g_bSymbolsStarted = false;
Dwfl* g_pDwfl = nullptr;
char* g_pDebugInfoPath = nullptr;
char g_aReadable[0x8000];
char g_aBuildDate[64];
CrashMessageHandler g_pCrashHandler = nullptr;
struct sigaction g_aPreviousActions[sizeof(c_aCrashSignals) / sizeof(c_aCrashSignals[0])];
bool g_bHandlersInstalled = false;
// The crash path runs on its own stack, so that a stack overflow can still
// be reported; symbol look-ups need a generous one.
alignas(16) char g_aSignalStack[256 * 1024];

String& SymbolsPath() {
  static String s_sPath;
  return s_sPath;
}

const Dwfl_Callbacks g_xCallbacks = {
    dwfl_linux_proc_find_elf,
    dwfl_standard_find_debuginfo,
    nullptr,
    &g_pDebugInfoPath,
};

const char* BaseName(const char* path) {
  const char* slash = std::strrchr(path, '/');
  return slash != nullptr ? slash + 1 : path;
}

// Demangled when it is a C++ name, cut to fit the buffer.
void CopySymbol(const char* name, char* out, size_t size) {
  int status = 0;
  char* demangled = abi::__cxa_demangle(name, nullptr, nullptr, &status);
  std::snprintf(out, size, "%s", status == 0 && demangled != nullptr ? demangled : name);
  std::free(demangled);
}

void DefaultCrashMessage(const char* title, const char* message, const char* clipboardText) {
  std::fprintf(stderr, "%s\n%s\n", title, message);
  if (std::strlen(clipboardText) > std::strlen(message))
    std::fprintf(stderr, "\n%s\n", clipboardText);
  std::fflush(stderr);
}

void OnCrashSignal(int signal, siginfo_t*, void* context) {
  CallStackFrame frame;
  Get(&frame, 0, context);
  DisplayMessageBox(frame);
  // The disposition is back to the default (SA_RESETHAND): ending with the
  // same signal keeps the exit status and any core dump faithful.
  raise(signal);
}

}  // namespace

__attribute__((noinline)) void Get(CallStackFrame* frame, int skip, const void* context) {
  *frame = CallStackFrame();
  if (skip < 0) skip = 0;
  void* raw[c_iRawCapture];
  int count = backtrace(raw, c_iRawCapture);
  int start = 0;
  // Frames of the capture machinery itself (a sanitizer's interceptor of
  // backtrace, for one) come before Get's own: start just below the frame
  // that returns to Get's caller.
  void* const caller = __builtin_return_address(0);
  for (int k = 1; k < count; ++k) {
    if (raw[k] == caller) {
      start = k - 1;
      break;
    }
  }
  if (context != nullptr) {
    const auto* uc = static_cast<const ucontext_t*>(context);
    void* const pc = reinterpret_cast<void*>(uc->uc_mcontext.gregs[REG_RIP]);
    // The unwinder walks through the signal frame, so the interrupted
    // instruction is normally in the capture; otherwise it is all we have.
    start = -1;
    for (int k = 0; k < count && start < 0; ++k)
      if (raw[k] == pc) start = k;
    if (start < 0) {
      raw[0] = pc;
      count = 1;
      start = 0;
    }
  }
  int i = -skip;
  for (int k = start; k < count && i < c_iMaxCallStackDepth; ++k, ++i)
    if (i >= 0) frame->m_aAddresses[i] = reinterpret_cast<uintptr_t>(raw[k]);
  frame->m_iDepth = i;
}

const char* GetReadableCallStackFromFrame(const CallStackFrame& frame) {
  Startup();
  g_aReadable[0] = 0;
  size_t used = 0;
  for (int i = 0; i < frame.m_iDepth && i < c_iMaxCallStackDepth; ++i) {
    const uint64_t address = frame.m_aAddresses[i];
    if (address == 0) break;
    // A return address points after its call; the call itself is one byte
    // before, which keeps the line and the symbol of the caller.
    const uintptr_t lookup = static_cast<uintptr_t>(address) - 1;
    char symbol[1024] = "?";
    char module[1024] = "?";
    const char* file = nullptr;
    int line = 0;
    Dwfl_Module* dwflModule = g_pDwfl != nullptr ? dwfl_addrmodule(g_pDwfl, lookup) : nullptr;
    if (dwflModule != nullptr) {
      const char* name = dwfl_module_info(dwflModule, nullptr, nullptr, nullptr, nullptr, nullptr,
                                          nullptr, nullptr);
      if (name != nullptr) std::snprintf(module, sizeof(module), "%s", BaseName(name));
      if (const char* sym = dwfl_module_addrname(dwflModule, lookup))
        CopySymbol(sym, symbol, sizeof(symbol));
      if (Dwfl_Line* source = dwfl_module_getsrc(dwflModule, lookup))
        file = dwfl_lineinfo(source, nullptr, &line, nullptr, nullptr, nullptr);
    } else if (g_pDwfl == nullptr) {
      // Without the module list, the dynamic symbol tables are all there is.
      Dl_info info;
      if (dladdr(reinterpret_cast<void*>(lookup), &info) != 0) {
        if (info.dli_fname != nullptr)
          std::snprintf(module, sizeof(module), "%s", BaseName(info.dli_fname));
        if (info.dli_sname != nullptr) CopySymbol(info.dli_sname, symbol, sizeof(symbol));
      }
    }
    char text[4096];
    const unsigned low = static_cast<unsigned>(address & 0xFFFFFFFFu);
    int length = file != nullptr
                     ? std::snprintf(text, sizeof(text), "%s(%i) : (0x%08x) %s!%s\n", file, line,
                                     low, module, symbol)
                     : std::snprintf(text, sizeof(text), "(0x%08x) %s!%s\n", low, module, symbol);
    if (length < 0) continue;
    if (static_cast<size_t>(length) >= sizeof(text)) length = sizeof(text) - 1;
    // Lines that no longer fit are dropped, keeping room for the last "\n".
    if (used + length + 2 > sizeof(g_aReadable)) continue;
    std::memcpy(g_aReadable + used, text, static_cast<size_t>(length));
    used += static_cast<size_t>(length);
    g_aReadable[used] = 0;
  }
  g_aReadable[used++] = '\n';
  g_aReadable[used] = 0;
  return g_aReadable;
}

String BuildCrashMessage(const char* stackText) {
  String message(c_sCrashIntro);
  message += c_sRedistVersion;
  message += "\n\n";
  const uint64_t length = std::strlen(stackText);
  if (length > c_uiMessageStackLimit) {
    message.append(stackText, c_uiMessageStackLimit);
    message += "\n... (Too many lines)";
  } else {
    message.append(stackText, length);
  }
  return message;
}

String BuildClipboardText(const char* stackText) {
  String text("```\nRedist: ");
  text += c_sRedistVersion;
  text += "\n";
  text += stackText;
  return text;
}

void SetCrashMessageHandler(CrashMessageHandler handler) { g_pCrashHandler = handler; }

void DisplayMessageBox(const CallStackFrame& frame) {
  const char* stack = GetReadableCallStackFromFrame(frame);
  const String message = BuildCrashMessage(stack);
  const String clipboard = BuildClipboardText(stack);
  (g_pCrashHandler != nullptr ? g_pCrashHandler : &DefaultCrashMessage)(
      c_sCrashTitle, message.c_str(), clipboard.c_str());
}

bool InstallCrashHandlers() {
  if (g_bHandlersInstalled) return true;
  // The first capture may load the unwinder; do it now rather than in a
  // signal handler.
  CallStackFrame warmUp;
  Get(&warmUp, 0, nullptr);
  Startup();

  stack_t alternate{};
  alternate.ss_sp = g_aSignalStack;
  alternate.ss_size = sizeof(g_aSignalStack);
  if (sigaltstack(&alternate, nullptr) != 0) return false;
  struct sigaction action {};
  action.sa_sigaction = &OnCrashSignal;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  for (size_t i = 0; i < sizeof(c_aCrashSignals) / sizeof(c_aCrashSignals[0]); ++i) {
    if (sigaction(c_aCrashSignals[i], &action, &g_aPreviousActions[i]) != 0) {
      while (i-- > 0) sigaction(c_aCrashSignals[i], &g_aPreviousActions[i], nullptr);
      return false;
    }
  }
  g_bHandlersInstalled = true;
  return true;
}

void RemoveCrashHandlers() {
  if (!g_bHandlersInstalled) return;
  for (size_t i = 0; i < sizeof(c_aCrashSignals) / sizeof(c_aCrashSignals[0]); ++i)
    sigaction(c_aCrashSignals[i], &g_aPreviousActions[i], nullptr);
  g_bHandlersInstalled = false;
}

void SetSymbolsPath(const String& path) { SymbolsPath() = path; }

void Startup() {
  if (g_bSymbolsStarted) return;
  g_bSymbolsStarted = true;
  std::free(g_pDebugInfoPath);
  g_pDebugInfoPath = SymbolsPath().empty() ? nullptr : strdup(SymbolsPath().c_str());
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (g_pDwfl != nullptr) dwfl_end(g_pDwfl);
    g_pDwfl = dwfl_begin(&g_xCallbacks);
    if (g_pDwfl == nullptr) continue;
    dwfl_report_begin(g_pDwfl);
    const int reported = dwfl_linux_proc_report(g_pDwfl, getpid());
    if (dwfl_report_end(g_pDwfl, nullptr, nullptr) == 0 && reported == 0) return;
    dwfl_end(g_pDwfl);
    g_pDwfl = nullptr;
    usleep(1000);
  }
  std::fprintf(stderr, "dwfl_linux_proc_report returned error: %s\n", dwfl_errmsg(-1));
}

void Shutdown() {
  if (g_pDwfl != nullptr) dwfl_end(g_pDwfl);
  g_pDwfl = nullptr;
}

const char* GetBuildDate() {
  struct stat info;
  struct tm date;
  if (stat("/proc/self/exe", &info) == 0 && gmtime_r(&info.st_mtime, &date) != nullptr &&
      std::strftime(g_aBuildDate, sizeof(g_aBuildDate), "%Y-%m-%d", &date) != 0)
    return g_aBuildDate;
  return __DATE__;
}

const char* GetRedistVersion() { return c_sRedistVersion; }

bool IsRedistBuild() { return true; }

}  // namespace Arvenne::Core::StackWatcher
