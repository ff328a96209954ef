// The one place where host paths in drive-letter form meet POSIX.
//
// Data, tools and configuration name host files as "C:\Data\Levels" or
// "data\levels". On this host every drive letter stands for the root "/"
// ("C:\Data" is "/Data"), a path rooted without a drive ("\Data") is rooted at
// "/" as well, and any other path is relative to the working directory.
//
// Names are matched without regard to case, as the data was authored on a
// file system that ignores case: a component that does not exist as written
// is looked up in its folder. Resolved paths are cached, so a later request
// for the same text costs one stat and no folder scan.
#pragma once

#include "engine/core/string.h"
#include "engine/filesystem/path.h"

namespace Arvenne::Core::HostPath {

// Text mapping only: separators and drive, no disk access.
String ToPosix(const PhysicalPath& path);
// ToPosix, then each component missing as written is matched case-insensitively
// in its folder. Components that match nothing are kept as written, so the
// result is also the path to create a new file at.
String Resolve(const PhysicalPath& path);
// An absolute POSIX path becomes "C:\..."; a relative one keeps being relative.
PhysicalPath FromPosix(const char* text);
// Forgets every resolved path (after files were moved or erased).
void ClearCache();

// The user's documents folder, where the game keeps its "My Games" tree:
// $XDG_DATA_HOME, or ~/.local/share when that is not set. Empty when neither
// can be found.
PhysicalPath GetDocumentsFolder();

}  // namespace Arvenne::Core::HostPath
