// Call stacks for crash reports: capturing the return addresses of the
// calling thread (or of the context a signal interrupted), turning them into
// readable lines with module, symbol, source file and line from the binaries'
// debug information, and the final "Unhandled crash !" message.
//
// Everything here serves one caller at a time (the crash path): the readable
// text and the build date live in process-wide buffers valid until the next
// call. Crash handlers are installed only when a host asks for them.
#pragma once

#include <cstdint>

#include "engine/core/string.h"

namespace Arvenne::Core::StackWatcher {

constexpr int c_iMaxCallStackDepth = 32;
// Longest stack text shown in the crash message; the full text goes to the
// handler's clipboard text.
constexpr uint64_t c_uiMessageStackLimit = 2048;

struct CallStackFrame {
  int m_iDepth = 0;  // addresses stored; negative when fewer frames than skipped
  uint64_t m_aAddresses[c_iMaxCallStackDepth] = {};
};

// Captures the calling thread's stack, its first entry being inside Get
// itself, or, with a signal context (a ucontext_t), the stack from the
// interrupted instruction on. The first `skip` frames are left out.
void Get(CallStackFrame* frame, int skip, const void* context);

// One line per address up to the first zero: "file(line) : (0x%08x)
// module!symbol" where the source is known, else "(0x%08x) module!symbol",
// with "?" for what is unknown; then an empty line.
const char* GetReadableCallStackFromFrame(const CallStackFrame& frame);

// The message shown to the player, with the stack text cut to
// c_uiMessageStackLimit characters, and the text meant for the clipboard.
String BuildCrashMessage(const char* stackText);
String BuildClipboardText(const char* stackText);

// Shows a crash to the player; a windowed host installs one that opens a
// message box and fills the clipboard. Null restores the default, which
// writes the title and the message (and the full stack when the message cut
// it) to standard error.
using CrashMessageHandler = void (*)(const char* title, const char* message,
                                     const char* clipboardText);
void SetCrashMessageHandler(CrashMessageHandler handler);
void DisplayMessageBox(const CallStackFrame& frame);

// Fatal signals (segmentation fault, bus error, arithmetic error, illegal
// instruction, abort) show the crash message with the faulting stack, then
// end the process with the same signal. False when a handler could not be set.
bool InstallCrashHandlers();
void RemoveCrashHandlers();

// Extra folders searched for separate debug information, used by the next
// Startup.
void SetSymbolsPath(const String& path);
// Loads the module list of the process once; later calls do nothing, even
// after Shutdown, which releases it (look-ups then fall back to the dynamic
// symbol tables).
void Startup();
void Shutdown();

// The executable's date as "YYYY-MM-DD" (UTC), or the compile date.
const char* GetBuildDate();
const char* GetRedistVersion();
bool IsRedistBuild();

}  // namespace Arvenne::Core::StackWatcher
