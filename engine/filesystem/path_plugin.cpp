#include "engine/filesystem/path_plugin.h"

#include <dlfcn.h>

#include "engine/core/log.h"
#include "engine/core/string_functions.h"
#include "engine/filesystem/folder_iterator.h"
#include "engine/filesystem/host_path.h"
#include "engine/filesystem/physical_file.h"
#include "engine/filesystem/physical_file_system.h"
#include "engine/filesystem/stream_file.h"

namespace Arvenne::Core {

// ---- Libraries -------------------------------------------------------------------

VirtualDllPosix::~VirtualDllPosix() {
  if (m_pModule != nullptr) dlclose(m_pModule);
}

int VirtualDllPosix::Load(const String& hostPath) {
  if (m_pModule != nullptr) dlclose(m_pModule);
  m_pModule = dlopen(hostPath.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (m_pModule != nullptr) return 0;
  const char* error = dlerror();
  m_sLastError = error != nullptr ? error : "";
  return 0x10000;
}

int VirtualDllPosix::GetSymbol(const char* name, void*& symbol) {
  symbol = m_pModule != nullptr ? dlsym(m_pModule, name) : nullptr;
  if (symbol != nullptr) return 0;
  const char* error = dlerror();
  m_sLastError = error != nullptr ? error : "";
  return 0x10000;
}

// ---- Host folders ------------------------------------------------------------------

PhysicalPath PathPluginFolder::Absolute(const PhysicalPath& path) const {
  PhysicalPath absolute = path;
  if (!absolute.IsAbsolute()) {
    const PhysicalPath device = FileSystemController::GetStorageDeviceName(m_eStorageDevice);
    if (!device.empty()) absolute = PhysicalPath::Combine(device, path);
  }
  // Flattened before any test against the root, so "..\" cannot climb out.
  return PhysicalPath::Flatten(absolute);
}

bool PathPluginFolder::IsUnderRoot(const PhysicalPath& absolute) const {
  return absolute == m_oRootPath || m_oRootPath.IsParentOf(absolute);
}

int PathPluginFolder::Parse(const Path& path, StorageDevice device) {
  if (path.IsVirtualPath()) return c_iResultNothingToMount;
  m_eStorageDevice = device;
  m_oRootPath = Absolute(static_cast<const PhysicalPath&>(path));
  return 0;
}

bool PathPluginFolder::Equals(const Path& path) const {
  if (path.IsVirtualPath()) return false;
  return Absolute(static_cast<const PhysicalPath&>(path)) == m_oRootPath;
}

bool PathPluginFolder::CanRead(const Path& path) const {
  return !path.IsVirtualPath() && PhysicalFileSystem::IsDirectory(static_cast<const PhysicalPath&>(path));
}

int PathPluginFolder::Access(const VirtualPath& path, const PhysicalPath& real, VirtualFAT& fat) {
  const PhysicalPath absolute = Absolute(real);
  if (!IsUnderRoot(absolute)) return c_iResultNotHeld;
  FileAttributeData data;
  if (!PhysicalFileSystem::GetWin32FileInfo(&data, absolute)) return c_iResultNotHeld;
  fat = VirtualFAT(this, path, absolute, m_eStorageDevice);
  return 0;
}

bool PathPluginFolder::IsDirectory(const VirtualFAT& fat) const {
  return !fat.m_oRealPath.IsNull() && PhysicalFileSystem::IsDirectory(static_cast<const PhysicalPath&>(fat.m_oRealPath));
}

int PathPluginFolder::OpenFile(const VirtualFAT& fat, StrongPtr<VirtualFile>& file, const OpenFileDesc& desc) {
  file = nullptr;
  StrongPtr<PhysicalFile> opened(PhysicalFile::New());
  PhysicalFile::Desc physical;
  physical.oPath = fat.m_oPath;
  physical.oRealPath = static_cast<const PhysicalPath&>(fat.m_oRealPath);
  physical.uiBufferingSize =
      static_cast<uint32_t>(desc.iBufferingSize == -1 ? PhysicalFile::s_iDefaultBufferSize : desc.iBufferingSize);
  physical.pStorageCriticalSection = &FileSystemController::GetStorageCriticalSection(m_eStorageDevice);
  physical.bShareWrite = desc.bShareWrite;
  physical.bAsynchronous = desc.bAsynchronous;
  const int result = opened->Create(&physical);
  if (result != 0) {
    QV_LOG_ERROR(LOG_COMMON, "PathPluginFolder::OpenFile", "Could not open file %s", physical.oRealPath.c_str());
    return result;
  }
  file = opened.Get();
  return 0;
}

int PathPluginFolder::OpenStreamFile(const VirtualFAT& fat, StrongPtr<VirtualFile>& file, int bufferSize) {
  file = nullptr;
  StrongPtr<StreamFile> opened(StreamFile::New());
  PhysicalFile::Desc physical;
  physical.oPath = fat.m_oPath;
  physical.oRealPath = static_cast<const PhysicalPath&>(fat.m_oRealPath);
  physical.uiBufferingSize = static_cast<uint32_t>(bufferSize == -1 ? PhysicalFile::s_iDefaultBufferSize : bufferSize);
  physical.pStorageCriticalSection = &FileSystemController::GetStorageCriticalSection(m_eStorageDevice);
  const int result = opened->Create(&physical);
  if (result != 0) return result;
  file = opened.Get();
  return 0;
}

int PathPluginFolder::NewFile(const VirtualPath& path, const PhysicalPath& real, StrongPtr<VirtualFile>& file,
                              bool bigEndian) {
  file = nullptr;
  const PhysicalPath absolute = Absolute(real);
  if (!IsUnderRoot(absolute) || !PhysicalFileSystem::IsDirectory(absolute.GetParent())) return c_iResultCannotCreate;
  StrongPtr<PhysicalFile> created(PhysicalFile::New());
  PhysicalFile::Desc physical;
  physical.oPath = path;
  physical.oRealPath = absolute;
  physical.bWriteBigEndian = bigEndian;
  physical.eAccessMode = FILE_ACCESS_WRITE;
  physical.pStorageCriticalSection = &FileSystemController::GetStorageCriticalSection(m_eStorageDevice);
  const int result = created->Create(&physical);
  if (result != 0) return result;
  file = created.Get();
  return 0;
}

bool PathPluginFolder::CanCreate(const PhysicalPath& path) const {
  return FileSystemController::IsStorageWritable(m_eStorageDevice) && IsUnderRoot(Absolute(path));
}

int PathPluginFolder::MakeDirectory(const PhysicalPath& path) {
  const PhysicalPath absolute = Absolute(path);
  if (!IsUnderRoot(absolute)) return 0x10000;
  String rootText(m_oRootPath.AsString()), pathText(absolute.AsString());
  ToUpper(rootText);
  ToUpper(pathText);
  const PhysicalPath root(rootText);
  Array<PhysicalPath> chain;
  for (PhysicalPath current(pathText); !(current == root); current = current.GetParent()) {
    if (chain.size() >= c_iMaxNewDirectories) {
      QV_LOG_ERROR(LOG_COMMON, "PathPluginFolder::MakeDirectory",
                   "PathPluginFolder::MakeDirectory() wants to create too many sub directories ! (Path: '%s')",
                   absolute.c_str());
      return 0x10000;
    }
    chain.push_back(current);
  }
  for (int i = chain.size() - 1; i >= 0; --i) {
    if (PhysicalFileSystem::IsDirectory(chain[i])) continue;
    if (!FileSystemController::MakeDirectory(chain[i])) return 0x10000;
  }
  HostPath::ClearCache();
  return 0;
}

int PathPluginFolder::GetFileList(const PhysicalPath& folder, Array<PhysicalPath>& out, bool includeFolders,
                                  bool recursive) {
  if (!IsUnderRoot(Absolute(folder))) return 0;
  for (FolderIterator it(folder); it.IsValid(); it.Next()) {
    const String& name = it.GetFileName();
    if (name.empty() || name[0] == '.') continue;
    const PhysicalPath child = PhysicalPath::Combine(folder, PhysicalPath(name));
    const bool isFolder = PhysicalFileSystem::IsDirectory(child);
    if (includeFolders || !isFolder) out.push_back(child);
    if (recursive && isFolder) {
      const int result = GetFileList(child, out, includeFolders, recursive);
      if (result != 0) return result;
    }
  }
  return 0;
}

int PathPluginFolder::LoadLibraryFromFile(const VirtualFAT& fat, StrongPtr<VirtualDll>& library) {
  StrongPtr<VirtualDllPosix> loaded(QV_NEW(Memory::OT_FileSystem) VirtualDllPosix());
  library = loaded.Get();
  return loaded->Load(HostPath::Resolve(static_cast<const PhysicalPath&>(fat.m_oRealPath)));
}

}  // namespace Arvenne::Core
