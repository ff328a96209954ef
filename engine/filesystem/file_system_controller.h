// The file system controller: the one object that resolves virtual paths
// through the mounted folders and packages.
//
// A virtual drive ("DATA:/") is an alias for an ordered list of host folders,
// the folder aliased last searched first. Each folder joined with the rest of
// the path is offered to the mounted path plug-ins (folders and ".QKG"
// packages), the plug-in mounted last asked first; the first that holds the
// file opens it. So a package mounted after a folder hides the folder's copy.
//
// The host operations (erase, existence and directory tests, storage device
// names and their write locks) are static and work without a controller. The
// resolving side runs on the installed instance (CreateInstance, or
// SetInstance for a stand-in); until one exists, the code that needs it fails
// with a result code instead of crashing.
//
// Every table (aliases, plug-ins, cache, pending mounts) is guarded by one
// recursive mutex, which the look-ups take as well as the mount worker, so a
// package mounted in the background never changes a table under a reader.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>

#include "engine/core/array.h"
#include "engine/core/condition.h"
#include "engine/core/intrusive.h"
#include "engine/core/mutex.h"
#include "engine/core/string.h"
#include "engine/filesystem/path.h"

namespace Arvenne::Core {

class VirtualFile;
class PathPlugin;
class VirtualDll;
class VirtualFAT;
class TaskManager;

// Where a mount lives; also the index of its write lock.
enum StorageDevice : int {
  E_DEFAULT = 0,
  E_HOST_HDD = 1,
  E_INTERNAL_HDD = 2,
  E_REMOVABLE = 3,
  E_OPTICAL = 4,
};
constexpr int c_iStorageDeviceCount = 5;

// Result codes of the controller and its plug-ins.
constexpr int c_iResultNoFile = 0x1000C;         // no alias for the drive, or no plug-in holds the file
constexpr int c_iResultCannotCreate = 0x1000D;   // no plug-in could create the file or folder
constexpr int c_iResultNothingToMount = 0x10014; // neither a ".QKG" package nor an existing folder
constexpr int c_iResultAlreadyMounted = 0x10015;
constexpr int c_iResultNotMounted = 0x10016;
constexpr int c_iResultNotHeld = 0x10017;        // the plug-in does not hold the file
constexpr int c_iResultNotProvided = 0x10020;    // the plug-in does not offer the operation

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
  static constexpr const char* s_pSingletonName = "FileSystemController";

  FileSystemController();
  virtual ~FileSystemController();
  FileSystemController(const FileSystemController&) = delete;
  FileSystemController& operator=(const FileSystemController&) = delete;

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

  // ---- The instance ---------------------------------------------------------
  // 0x10000 when one exists; otherwise creates and starts one.
  static int CreateInstance();
  // 0x10000 when none exists.
  static int DestroyInstance();
  // Installs `controller` without destroying the one it replaces; 0x10000
  // when none exists.
  static int ReplaceInstance(FileSystemController* controller);
  // Null until a controller is installed.
  static FileSystemController* GetInstance() { return s_pSingletonInstance; }
  static bool IsNull() { return s_pSingletonInstance == nullptr; }
  // Installs `controller` (null uninstalls); returns the one it replaces.
  static FileSystemController* SetInstance(FileSystemController* controller);

  // Starts the mount worker; 0x10000 when it cannot start.
  int Create();
  // Stops the worker and forgets every mount and alias.
  int Destroy();

  // ---- Mounting ----------------------------------------------------------
  // A host folder, or a virtual path ending in ".QKG" (a package read through
  // the mounts). 0x10015 when mounted already, 0x10014 for a missing folder.
  virtual int Mount(const Path& path, StorageDevice device);
  // Mounts on the mount worker, in request order; the ticket tells when.
  int MountAsync(const Path& path, StorageDevice device);
  // True once the mount of that ticket (and every earlier one) has finished,
  // failed or not.
  bool IsMounted(int ticket);
  // Sleeps until IsMounted(ticket) holds. The caller must not hold the
  // controller's lock.
  void WaitMounted(int ticket);
  // 0x10016 when nothing is mounted there.
  virtual int UnMount(const Path& path, StorageDevice device);
  // The folder is searched before the drive's earlier folders.
  virtual int AddAlias(const VirtualPath& drive, const PhysicalPath& folder);
  // Always 0, whether or not the folder was aliased.
  virtual int RemoveAlias(const VirtualPath& drive, const PhysicalPath& folder);

  // ---- Files --------------------------------------------------------------
  // 0x1000C (logged) when no mount holds the file. Every call gets a file of
  // its own with its own position.
  virtual int OpenFile(const VirtualPath& path, StrongPtr<VirtualFile>& file, const OpenFileDesc& desc);
  int OpenStreamFile(const VirtualPath& path, StrongPtr<VirtualFile>& file, int bufferSize);
  // 0x1001B for an empty path, 0x1000D when no mount can create it.
  int NewFile(const VirtualPath& path, StrongPtr<VirtualFile>& file, bool bigEndian);
  // While the asynchronous loader owns file access and `force` is false, only
  // files it read ahead count.
  virtual bool Exists(const VirtualPath& path, bool force = false);
  bool IsDirectory(const VirtualPath& path);
  bool IsRegularFile(const VirtualPath& path);
  int MakeDirectory(const VirtualPath& path);
  // The host path (folders) or default-device-relative path (packages) a
  // virtual path resolves to; a null proxy when none.
  virtual PathProxy GetRealPath(const VirtualPath& path);
  // Files under `folder` on every folder of its drive, sorted, each once.
  Array<VirtualPath> GetFileList(const VirtualPath& folder, bool includeFolders, bool recursive, bool foldersOnly,
                                 bool skipCache);
  // Follows the chain of virtual paths a path resolves through.
  VirtualPath FindFirstVirtualPath(const VirtualPath& path);
  // The first virtual path whose alias folder holds `host`; empty when none.
  virtual VirtualPath FindFirstVirtualPath(const PhysicalPath& host);
  void FindAllVirtualPaths(const PhysicalPath& host, Array<VirtualPath>* out);
  int LoadLibraryFromFile(const VirtualPath& path, StrongPtr<VirtualDll>& library);
  void SetNextFileToLoad(const VirtualPath& path);
  void FlushAsyncReadBuffers();

  // ---- Files read ahead by the asynchronous loader ---------------------------
  bool AddCachedFileEntry(const String& path, const StrongPtr<VirtualFile>& file);
  bool GetCachedFileEntry(const String& path, StrongPtr<VirtualFile>& file);
  void RemoveCachedFileEntry(const VirtualPath& path);
  // Drops every cached file that nobody else holds.
  void CachedFilePurge();

  void EnableAsyncLoaderWarning(bool enable) { m_bAsyncLoaderWarning.exchange(enable); }
  bool IsAsyncLoaderWarningEnabled() const { return m_bAsyncLoaderWarning.load(); }

  // ---- Asset-batch logs: kept for callers; this system records nothing.
  void SetQacLogGen(bool enable);
  void SetCurrentLevelLogFile(const VirtualPath&) {}
  void CloseCurrentLevelLogFile() {}
  void DeclareOpenFileForQacLog(const String&) {}
  void EnableOpenFileLogging(bool) {}
  void BeginRecursiveQacLogSection() {}
  void EndRecursiveQacLogSection() {}

  // Plug-ins in the order they are asked (a copy, taken under the lock).
  Array<StrongPtr<PathPlugin>> GetPluginVector();

 private:
  friend class PathPlugin;
  friend class AsyncMountTask;

  struct AliasEntry {
    String sDrive;
    Array<PhysicalPath> aFolders;
  };
  struct PendingMount;

  // Resolves `path` to the plug-in that holds it; 0x1000C when none does.
  int AccessFile(const VirtualPath& path, VirtualFAT& fat);
  AliasEntry* FindAlias(const String& drive);
  // A host path made absolute against the device and flattened; a virtual
  // path as it is.
  static PathProxy MountTarget(const Path& path, StorageDevice device);
  bool IsTargetMounted(const Path& target);
  void RegisterPlugin(const StrongPtr<PathPlugin>& plugin);
  // A private view of a cached file, so every opener has its own position.
  static StrongPtr<VirtualFile> ShareCachedFile(const StrongPtr<VirtualFile>& cached);
  void RunPendingMounts(PathProxy path, StorageDevice device);

  Array<StrongPtr<PathPlugin>> m_aPlugins;
  Array<AliasEntry> m_aAliases;  // sorted by drive text
  Mutex m_oMutex;
  Condition m_oMountsDone;  // told each time the mount worker finishes one
  std::map<String, StrongPtr<VirtualFile>> m_oCachedFiles;
  TaskManager* m_pMountTaskManager = nullptr;
  Array<PendingMount*> m_aPendingMounts;
  int m_iMountsDone = -1;
  int m_iMountsRequested = 0;
  bool m_bMountTaskRunning = false;
  std::atomic<bool> m_bAsyncLoaderWarning{false};
  bool m_bQacLogGen = false;

  static inline FileSystemController* s_pSingletonInstance = nullptr;
};

}  // namespace Arvenne::Core
