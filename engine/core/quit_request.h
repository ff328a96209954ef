// A quit asked of the process from outside: SIGTERM (a service manager, a
// shell's kill) and SIGINT (Ctrl+C). The first signal only records the
// request, so the frame loop finishes its frame and the engine shuts down in
// order, saving what a normal quit saves; a second signal ends the process at
// once, for a shutdown that hangs.
#pragma once

namespace Arvenne::Core {

// Installs the handlers of SIGTERM and SIGINT for the whole process.
void InstallQuitSignalHandlers();
// Puts back the default handling of both signals.
void RemoveQuitSignalHandlers();

// True once a quit was asked for by a signal (or by RequestQuit).
bool IsQuitRequested();
// The signal that asked first, or 0.
int GetQuitRequestSignal();
// Records a request as the first signal would (safe in a signal handler).
void RequestQuit(int signal);
// Forgets a recorded request (for a host that runs the loop again).
void ClearQuitRequest();

}  // namespace Arvenne::Core
