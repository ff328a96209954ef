// The file system controller: the one object that resolves virtual paths
// through the mounted folders and packages.
//
// This header holds what the file back ends need of it. The host operations
// (erase, existence and directory tests, storage device names) are static and
// work without a controller. The resolving side is an interface: the running
// controller installs itself with SetInstance, and until one is installed the
// operations that need it fail with a result code instead of crashing.
#pragma once

#include "engine/core/intrusive.h"
#include "engine/core/mutex.h"
#include "engine/filesystem/path.h"

namespace Arvenne::Core {

class VirtualFile;

// Where a mount lives; also the index of its write lock.
enum StorageDevice : int {
  E_DEFAULT = 0,
  E_HOST_HDD = 1,
  E_INTERNAL_HDD = 2,
  E_REMOVABLE = 3,
  E_OPTICAL = 4,
};
constexpr int c_iStorageDeviceCount = 5;

// How a file is to be opened through the controller.
struct OpenFileDesc {
  int iBufferingSize = -1;  // -1: the physical files' default
  bool bWarnOutsideLoading = false;
  bool bShareWrite = false;
  bool bFromAsyncLoading = false;
  bool bAsynchronous = false;
};

class FileSystemController {
 public:
  virtual ~FileSystemController() = default;

  // ---- Host operations --------------------------------------------------
  static bool Erase(const PhysicalPath& path);
  // True for a readable regular file (a folder does not count).
  static bool Exists(const PhysicalPath& path);
  // True when the folder was made or already existed.
  static bool MakeDirectory(const PhysicalPath& path);
  // The working directory for the disks, empty for the others.
  static PhysicalPath GetStorageDeviceName(StorageDevice device);
  static PhysicalPath GetWritablePath(const PhysicalPath& path) { return path; }
  static bool IsStorageWritable(StorageDevice device) { return device != E_OPTICAL; }
  // Writes to physical files are serialised per device with these locks.
  static CriticalSection& GetStorageCriticalSection(StorageDevice device);

  // ---- Resolution through the mounts -----------------------------------
  // Null until a controller is installed.
  static FileSystemController* GetInstance() { return s_pInstance; }
  static bool IsNull() { return s_pInstance == nullptr; }
  // Installs `controller` (null uninstalls); returns the one it replaces.
  static FileSystemController* SetInstance(FileSystemController* controller);

  virtual int OpenFile(const VirtualPath& path, StrongPtr<VirtualFile>& file, const OpenFileDesc& desc) = 0;
  // The host path a virtual path resolves to; a null proxy when none.
  virtual PathProxy GetRealPath(const VirtualPath& path) = 0;
  // The first virtual path whose alias folder holds `host`; empty when none.
  virtual VirtualPath FindFirstVirtualPath(const PhysicalPath& host) = 0;
  virtual int Mount(const Path& path, StorageDevice device) = 0;
  virtual int UnMount(const Path& path, StorageDevice device) = 0;
  virtual int AddAlias(const VirtualPath& drive, const PhysicalPath& folder) = 0;
  virtual int RemoveAlias(const VirtualPath& drive, const PhysicalPath& folder) = 0;

 private:
  static inline FileSystemController* s_pInstance = nullptr;
};

}  // namespace Arvenne::Core
