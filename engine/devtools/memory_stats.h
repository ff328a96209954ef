// The memory statistics pages of the debug menu: for each pool of the
// real-time memory profiler, the bytes held by every allocation slot, the
// pool's total and peak, its block counts and its figures of the current
// frame. The entries are bound to the profiler's own counters, so the menu
// always shows their live values; they have no step and cannot be edited.
#pragma once

namespace Arvenne::Core {

// Adds Core / Memory Stat / <pool> (with its "Frame data" folder) to the debug
// menu under the current directory. Folders are reused, entries are added
// again on every call. Called once, after the debug menu exists.
void MemStatInit();

}  // namespace Arvenne::Core
