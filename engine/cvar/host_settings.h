// Settings texts run on the global script host, where the configuration
// readers of the engine (the "Engine" table and its sub-tables) and the
// game's scripts look for them.
//
// The texts never run with the host's full libraries: they run in one
// sandbox environment that the host keeps for them (no os, io, package,
// debug, file loaders or environment functions). Every global a settings
// text defines is held by that environment and also made a global of the
// host, so the host reads the same tables; a name the host already uses for
// itself (a library, a function, a table of its own) is never replaced. Any
// missing field read on the way to an assignment becomes a new table, so a
// deep dotted assignment needs no declarations.
//
// The engine's own settings file runs whole (RunTrusted). Lines from outside
// the game's data (the command line) run through SettingsFilter: only plain
// value assignments run, one statement at a time (RunFiltered).
#pragma once

#include "engine/core/string.h"

namespace Arvenne::Core {

class LuaScript;

class HostSettings {
 public:
  // 0, or 0x10000 when the text does not compile or fails while running (the
  // error is logged; what ran before it stays).
  static int RunTrusted(LuaScript& host, const String& text, const char* chunkName);
  // Runs the accepted statements; 0, or 0x10000 when a statement was refused
  // (logged by the filter) or failed.
  static int RunFiltered(LuaScript& host, const String& text, const char* chunkName);
};

}  // namespace Arvenne::Core
