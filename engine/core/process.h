// Running external command-line tools (system diagnostics for crash reports
// and the like) and capturing what they print.
//
// The program is started directly, never through a shell: the argument text
// is split into arguments here, with the quoting rules of a Windows command
// line, so tool invocations written for either platform keep working and no
// shell ever interprets expanded environment values.
#pragma once

#include <cstdint>

#include "engine/core/array.h"
#include "engine/core/string.h"

namespace Arvenne::Core {

enum CommandLineProcessReturn : int {
  COMMAND_LINE_PROCESS_SUCCESS = 0,    // ran and returned exit code 0
  COMMAND_LINE_PROCESS_FAILED = 1,     // the pipe or the process could not be made
  COMMAND_LINE_PROCESS_EXIT_CODE = 2,  // ran and returned a non-zero exit code (or died)
};

// How long the output of a running program is captured; after that the call
// keeps waiting for the program's end but no longer keeps what it prints.
constexpr uint32_t c_uiCommandLineProcessTimeout = 40000;

// Starts program with the arguments in workingDirectory (empty: the caller's),
// with the caller's environment, and blocks until it ends. Standard error
// and/or standard output go to one pipe when asked (otherwise to the null
// device); every captured line is logged, as an error when the exit code is
// not 0 and as a warning otherwise. A program without a "/" is looked up in
// PATH. When capturedOutput is given it receives the captured bytes.
CommandLineProcessReturn CommandLineProcess(
    const String& program, const String& arguments, const String& workingDirectory,
    bool captureStdErr, bool captureStdOut, String* capturedOutput = nullptr,
    uint32_t timeoutMilliseconds = c_uiCommandLineProcessTimeout);

// Replaces every %NAME% by the value of the environment variable NAME
// (nothing when it is not set or NAME is empty); a "%" without a partner
// stays as it is.
String ExpandCommandLine(String text);

// Splits an argument text as a Windows command line is split: blanks
// separate, double quotes group, "" inside quotes is a quote, and 2n
// backslashes before a quote give n backslashes (2n + 1 give n and a quote).
Array<String> SplitCommandLineArguments(const String& arguments);

}  // namespace Arvenne::Core
