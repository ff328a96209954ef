// Operations on host paths outside the mounted drives: opening and creating
// physical files, folders, listings, copies and renames, path reduction, and
// the translation of any host path into a virtual path through drives mounted
// on demand.
#pragma once

#include <cstdint>
#include <map>

#include "engine/core/array.h"
#include "engine/core/intrusive.h"
#include "engine/core/string.h"
#include "engine/filesystem/path.h"

namespace Arvenne::Core {

enum StorageDevice : int;  // file_system_controller.h

class VirtualFile;
class MemoryBuffer;

// A time stamp in 100-nanosecond ticks since 1601-01-01, split as data files
// and tools store it.
struct FileTime {
  uint32_t uiLowDateTime = 0;
  uint32_t uiHighDateTime = 0;
};

struct FileAttributeData {
  bool bDirectory = false;
  uint64_t uiSize = 0;
  FileTime oLastAccessTime;
  FileTime oLastWriteTime;
};

class PhysicalFileSystem {
 public:
  // Opens for reading with the default read buffer. On failure `file` is null.
  static int OpenFile(const PhysicalPath& path, StrongPtr<VirtualFile>& file);
  // Creates or replaces the file; the old file stays until the new one is
  // closed after a successful write.
  static int NewFile(const PhysicalPath& path, StrongPtr<VirtualFile>& file, bool bigEndian);
  static int ReadAllMemoryBuffer(const PhysicalPath& path, MemoryBuffer& buffer);
  // The characters only, no count, no terminator; all or nothing.
  static int WriteAllText(const PhysicalPath& path, const String& text);
  // Both fail when the target exists.
  static int Copy(const PhysicalPath& from, const PhysicalPath& to);
  static int Rename(const PhysicalPath& from, const PhysicalPath& to);
  static bool Erase(const PhysicalPath& path);
  static bool Exists(const PhysicalPath& path);
  // Through the controller's resolution; 0x10000 when the path resolves nowhere.
  static int Exists(const VirtualPath& path, bool& exists);
  static int GetRealPathFromVirtualPath(const VirtualPath& path, PhysicalPath& real);
  static bool IsDirectory(const PhysicalPath& path);
  static bool IsRegularFile(const PhysicalPath& path);
  static bool GetWin32FileInfo(FileAttributeData* data, const PhysicalPath& path);
  static bool FileAOlderThanFileB(const FileTime* a, const FileTime* b);
  // A relative path is taken against the storage device's folder; a path
  // rooted without a drive ("/home/user/data", "\\data") is taken on that
  // device's drive. The one rule by which every host path is made absolute.
  static PhysicalPath MakeAbsolute(const PhysicalPath& path, StorageDevice device);
  static PhysicalPath MakeAbsolute(const PhysicalPath& path);  // on the default device
  static PhysicalPath GetExecutablePath();
  static PhysicalPath GetExecutableDirectory() { return GetExecutablePath().GetParent(); }
  // With `recursive`, the missing ancestors are made first.
  static int MakeDirectory(const PhysicalPath& path, bool recursive);
  // What a host path names, links followed: a regular file, a folder, or
  // something that is neither (a pipe, a socket, a device), which no reader
  // of files should open.
  enum HostEntry : int { HOST_MISSING, HOST_FILE, HOST_FOLDER, HOST_OTHER };
  static HostEntry GetHostEntry(const PhysicalPath& path);
  // Files matching `pattern` (wildcards, case ignored); with `recursive`, also
  // inside sub-folders whose own names match. Only regular files are listed:
  // anything else is skipped with a warning, and so is a link to a folder the
  // walk has already been through, so link loops end.
  static Array<PhysicalPath> GetFileList(const PhysicalPath& folder, const String& pattern, bool recursive);
  // Removes each name that a following ".." cancels.
  static void Reduce(PhysicalPath& path);
  static int TranslateToVirtualPath(const PhysicalPath& physical, VirtualPath& result);
  // Takes down the drives TranslateToVirtualPath mounted; called by the
  // controller as it shuts down.
  static void Shutdown();

 private:
  static VirtualPath DriveToPath(const PhysicalPath& path);
  static std::map<VirtualPath, PhysicalPath>& GetMountedDrives();

  static constexpr const char* s_oTranslatedPathDrive = "QV_TRANSLATED_PATH_";
};

}  // namespace Arvenne::Core
