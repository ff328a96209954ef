// Mounted sources of files: one path plug-in per mounted host folder or
// package, registered with the file system controller, which asks them in
// turn whether they hold a file. A plug-in that takes a file fills a
// VirtualFAT, which the controller hands back to it to open the file.
#pragma once

#include <cstdint>

#include "engine/core/array.h"
#include "engine/core/intrusive.h"
#include "engine/filesystem/file_system_controller.h"
#include "engine/filesystem/path.h"

namespace Arvenne::Core {

class PathPlugin;
class VirtualFile;

// Where a virtual path was found.
class VirtualFAT {
 public:
  VirtualFAT() = default;
  VirtualFAT(PathPlugin* plugin, const VirtualPath& path, const Path& realPath, StorageDevice device,
             uint32_t value0 = 0, uint32_t value1 = 0)
      : m_oPath(path), m_oRealPath(realPath), m_uiValue0(value0), m_uiValue1(value1), m_pPlugin(plugin),
        m_eStorageDevice(device) {}

  VirtualPath m_oPath;
  // An absolute host path (folders) or one relative to the default device's
  // folder (packages).
  PathProxy m_oRealPath;
  uint32_t m_uiValue0 = 0;
  uint32_t m_uiValue1 = 0;
  PathPlugin* m_pPlugin = nullptr;
  StorageDevice m_eStorageDevice = E_DEFAULT;
};

// A library loaded from a mounted folder.
class VirtualDll : public Intrusive {
 public:
  virtual int Load(const String& hostPath) = 0;
  virtual int GetSymbol(const char* name, void*& symbol) = 0;

 protected:
  String m_sName;
};

class VirtualDllPosix final : public VirtualDll {
 public:
  ~VirtualDllPosix() override;
  uint32_t SizeOf() const override { return sizeof(VirtualDllPosix); }
  int Load(const String& hostPath) override;
  int GetSymbol(const char* name, void*& symbol) override;

 private:
  void* m_pModule = nullptr;
  String m_sLastError;
};

class PathPlugin : public Intrusive {
 public:
  PathPlugin() { m_bThreadSafe = true; }

  uint32_t SizeOf() const override { return sizeof(PathPlugin); }

  // This plug-in serves that mount path.
  virtual bool Equals(const Path& path) const = 0;
  virtual bool CanRead(const Path& path) const = 0;
  // Prepares the plug-in for the mount path.
  virtual int Parse(const Path& path, StorageDevice device) = 0;
  virtual bool CanCreate(const PhysicalPath& path) const = 0;
  virtual int NewFile(const VirtualPath& path, const PhysicalPath& real, StrongPtr<VirtualFile>& file,
                      bool bigEndian) = 0;
  virtual bool CanCreateDirectory(const PhysicalPath& path) const = 0;
  virtual int MakeDirectory(const PhysicalPath& path) = 0;
  virtual int OpenFile(const VirtualFAT& fat, StrongPtr<VirtualFile>& file, const OpenFileDesc& desc) = 0;
  virtual int OpenStreamFile(const VirtualFAT&, StrongPtr<VirtualFile>&, int) { return 0x10000; }
  virtual int LoadLibraryFromFile(const VirtualFAT&, StrongPtr<VirtualDll>&) { return c_iResultNotProvided; }
  // Read-ahead hints of the asynchronous loader; only plug-ins that say they
  // read ahead are sent them.
  virtual bool ReadsAhead() const { return false; }
  virtual void SetNextFileToLoad(const VirtualFAT&) {}
  virtual void FlushAsyncReadBuffers() {}
  virtual int GetFileList(const PhysicalPath& folder, Array<PhysicalPath>& out, bool includeFolders,
                          bool recursive) = 0;
  // 0 when this plug-in holds the file, with `fat` filled.
  virtual int Access(const VirtualPath&, const PhysicalPath&, VirtualFAT&) { return c_iResultNotProvided; }
  virtual bool IsDirectory(const VirtualFAT& fat) const = 0;
  virtual bool IsPathPluginFolder() const { return false; }

  bool IsRegularFile(const VirtualFAT& fat) const { return !IsDirectory(fat); }
  StorageDevice GetStorageDevice() const { return m_eStorageDevice; }

  // Puts the plug-in first in the installed controller's list; 0x10000 when
  // no controller is installed.
  static int Register(const StrongPtr<PathPlugin>& plugin);

 protected:
  StorageDevice m_eStorageDevice = E_DEFAULT;
};

// A host folder.
class PathPluginFolder final : public PathPlugin {
 public:
  uint32_t SizeOf() const override { return sizeof(PathPluginFolder); }

  bool Equals(const Path& path) const override;
  bool CanRead(const Path& path) const override;
  int Parse(const Path& path, StorageDevice device) override;
  bool CanCreate(const PhysicalPath& path) const override;
  int NewFile(const VirtualPath& path, const PhysicalPath& real, StrongPtr<VirtualFile>& file,
              bool bigEndian) override;
  bool CanCreateDirectory(const PhysicalPath& path) const override { return CanCreate(path); }
  // Missing folders down from the root are made with upper-case names.
  int MakeDirectory(const PhysicalPath& path) override;
  int OpenFile(const VirtualFAT& fat, StrongPtr<VirtualFile>& file, const OpenFileDesc& desc) override;
  int OpenStreamFile(const VirtualFAT& fat, StrongPtr<VirtualFile>& file, int bufferSize) override;
  int LoadLibraryFromFile(const VirtualFAT& fat, StrongPtr<VirtualDll>& library) override;
  // Names starting with "." are never listed.
  int GetFileList(const PhysicalPath& folder, Array<PhysicalPath>& out, bool includeFolders,
                  bool recursive) override;
  int Access(const VirtualPath& path, const PhysicalPath& real, VirtualFAT& fat) override;
  bool IsDirectory(const VirtualFAT& fat) const override;
  bool IsPathPluginFolder() const override { return true; }

  const PhysicalPath& GetRootPath() const { return m_oRootPath; }

  // Folders more than this many levels below the root are not made at once.
  static constexpr int c_iMaxNewDirectories = 64;

 private:
  PhysicalPath Absolute(const PhysicalPath& path) const;
  bool IsUnderRoot(const PhysicalPath& absolute) const;

  PhysicalPath m_oRootPath;
};

}  // namespace Arvenne::Core
