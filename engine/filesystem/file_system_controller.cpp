#include "engine/filesystem/file_system_controller.h"

#include "engine/core/log.h"
#include "engine/core/string_functions.h"
#include "engine/core/tasks/task_manager.h"
#include "engine/core/thread_config.h"
#include "engine/filesystem/memory_file.h"
#include "engine/filesystem/package_plugin.h"
#include "engine/filesystem/path_plugin.h"
#include "engine/filesystem/physical_file_system.h"
#include "engine/filesystem/virtual_file.h"
#include "engine/memory/memory.h"

namespace Arvenne::Core {

namespace {

// A chain of virtual paths resolving through one another ends here, so a
// drive aliased onto itself cannot loop.
constexpr int c_iMaxResolveChain = 16;

String UpperCase(const String& text) {
  String upper(text);
  ToUpper(upper);
  return upper;
}

}  // namespace

struct FileSystemController::PendingMount {
  PathProxy oPath;
  StorageDevice eDevice;
};

// Mounts one request, then every request queued meanwhile, in order.
class AsyncMountTask final : public Task {
 public:
  AsyncMountTask(FileSystemController* controller, const Path& path, StorageDevice device)
      : m_pController(controller), m_oPath(path), m_eDevice(device) {}
  void Exec() override { m_pController->RunPendingMounts(m_oPath, m_eDevice); }

 private:
  FileSystemController* m_pController;
  PathProxy m_oPath;
  StorageDevice m_eDevice;
};

// ---- The instance --------------------------------------------------------------

FileSystemController::FileSystemController() = default;

FileSystemController::~FileSystemController() {
  if (m_pMountTaskManager != nullptr) Destroy();
  for (PendingMount* pending : m_aPendingMounts) delete pending;
}

FileSystemController* FileSystemController::SetInstance(FileSystemController* controller) {
  FileSystemController* previous = s_pSingletonInstance;
  s_pSingletonInstance = controller;
  return previous;
}

int FileSystemController::CreateInstance() {
  if (s_pSingletonInstance != nullptr) return 0x10000;
  FileSystemController* controller = QV_NEW(Memory::OT_CoreLib) FileSystemController();
  const int result = controller->Create();
  if (result != 0) {
    delete controller;
    return result;
  }
  s_pSingletonInstance = controller;
  return 0;
}

int FileSystemController::DestroyInstance() {
  if (s_pSingletonInstance == nullptr) return 0x10000;
  PhysicalFileSystem::Shutdown();
  FileSystemController* controller = s_pSingletonInstance;
  s_pSingletonInstance = nullptr;
  controller->Destroy();
  delete controller;
  return 0;
}

int FileSystemController::ReplaceInstance(FileSystemController* controller) {
  if (s_pSingletonInstance == nullptr) return 0x10000;
  s_pSingletonInstance = controller;
  return 0;
}

int FileSystemController::Create() {
  QV_LOG_INFO(LOG_COMMON, "FileSystemController::Create", "Creating File System Controller");
  m_oMutex.Create();
  if (const int result = m_oMountsDone.Create(m_oMutex); result != 0) return result;
  for (int device = 0; device < c_iStorageDeviceCount; ++device)
    GetStorageCriticalSection(static_cast<StorageDevice>(device)).Create();
  m_pMountTaskManager = QV_NEW(Memory::OT_CoreLib) TaskManager();
  const int result = m_pMountTaskManager->Create(GetArvenneThreadConfig()->m_oTaskManager);
  if (result != 0) {
    delete m_pMountTaskManager;
    m_pMountTaskManager = nullptr;
  }
  return result;
}

int FileSystemController::Destroy() {
  QV_LOG_INFO(LOG_COMMON, "FileSystemController::Destroy", "Destroying File System Controller");
  // The worker may be mounting and then takes the lock: stop it unlocked.
  if (m_pMountTaskManager != nullptr) {
    const int result = m_pMountTaskManager->Destroy();
    if (result != 0) return result;
    delete m_pMountTaskManager;
    m_pMountTaskManager = nullptr;
  }
  Lock lock(m_oMutex);
  m_aPlugins.clear();
  m_aAliases.clear();
  for (PendingMount* pending : m_aPendingMounts) delete pending;
  m_aPendingMounts.clear();
  m_oCachedFiles.clear();
  m_bMountTaskRunning = false;
  return 0;
}

// ---- Mounting ------------------------------------------------------------------

PathProxy FileSystemController::MountTarget(const Path& path, StorageDevice device) {
  if (path.IsVirtualPath()) return PathProxy(path);
  return PathProxy(PhysicalPath::Flatten(PhysicalFileSystem::MakeAbsolute(PhysicalPath(path.AsString()), device)));
}

bool FileSystemController::IsTargetMounted(const Path& target) {
  Lock lock(m_oMutex);
  for (const StrongPtr<PathPlugin>& plugin : m_aPlugins)
    if (plugin->Equals(target)) return true;
  return false;
}

void FileSystemController::RegisterPlugin(const StrongPtr<PathPlugin>& plugin) {
  Lock lock(m_oMutex);
  m_aPlugins.insert(m_aPlugins.begin(), plugin);
}

int PathPlugin::Register(const StrongPtr<PathPlugin>& plugin) {
  FileSystemController* controller = FileSystemController::GetInstance();
  if (controller == nullptr || !plugin) return 0x10000;
  controller->RegisterPlugin(plugin);
  return 0;
}

int FileSystemController::Mount(const Path& path, StorageDevice device) {
  const PathProxy target = MountTarget(path, device);
  if (IsTargetMounted(*target.Get())) return c_iResultAlreadyMounted;

  StrongPtr<PathPlugin> plugin;
  if (target->IsVirtualPath()) {
    if (target->GetExtension() != ".QKG") return 0;
    plugin = QV_NEW(Memory::OT_FileSystem) PathPluginQkg();
  } else if (PhysicalFileSystem::IsDirectory(static_cast<const PhysicalPath&>(target))) {
    plugin = QV_NEW(Memory::OT_FileSystem) PathPluginFolder();
  } else {
    QV_LOG_WARNING(LOG_COMMON, "FileSystemController::Mount", "Failed to mount \"%s\"", target->c_str());
    return c_iResultNothingToMount;
  }
  // Parsing a package reads it, possibly through the mounts: not under the
  // lock, so readers on other threads go on meanwhile.
  const int result = plugin->Parse(*target.Get(), device);
  if (result != 0) return result;

  Lock lock(m_oMutex);
  if (IsTargetMounted(*target.Get())) return c_iResultAlreadyMounted;
  m_aPlugins.insert(m_aPlugins.begin(), plugin);
  return 0;
}

int FileSystemController::UnMount(const Path& path, StorageDevice device) {
  const PathProxy target = MountTarget(path, device);
  Lock lock(m_oMutex);
  QV_LOG_INFO(LOG_COMMON, "FileSystemController::UnMount", "Unmounting %s", target->c_str());
  for (int i = 0; i < m_aPlugins.size(); ++i) {
    if (!m_aPlugins[i]->Equals(*target.Get())) continue;
    m_aPlugins.erase(m_aPlugins.begin() + i);
    return 0;
  }
  return c_iResultNotMounted;
}

int FileSystemController::MountAsync(const Path& path, StorageDevice device) {
  Lock lock(m_oMutex);
  const int ticket = m_iMountsRequested++;
  if (m_bMountTaskRunning) {
    m_aPendingMounts.push_back(QV_NEW(Memory::OT_CoreLib) PendingMount{PathProxy(path), device});
    return ticket;
  }
  if (m_pMountTaskManager == nullptr) {
    // No worker (a controller that was never started): mount right away.
    RunPendingMounts(PathProxy(path), device);
    return ticket;
  }
  AsyncMountTask* task = m_pMountTaskManager->CreateTask<AsyncMountTask>(this, path, device);
  task->DeleteAfterExec(true);
  m_bMountTaskRunning = true;
  m_pMountTaskManager->EnqueueTask(task);
  return ticket;
}

void FileSystemController::RunPendingMounts(PathProxy path, StorageDevice device) {
  for (;;) {
    const int result = Mount(*path.Get(), device);
    if (result != 0 && result != c_iResultAlreadyMounted)
      QV_LOG_ERROR(LOG_COMMON, "AsyncMountTask::Exec", "Error mounting QKG %s", path->c_str());
    Lock lock(m_oMutex);
    ++m_iMountsDone;
    m_oMountsDone.NotifyAll();
    if (m_aPendingMounts.empty()) {
      m_bMountTaskRunning = false;
      return;
    }
    PendingMount* next = m_aPendingMounts[0];
    m_aPendingMounts.erase(m_aPendingMounts.begin());
    path = next->oPath;
    device = next->eDevice;
    delete next;
  }
}

bool FileSystemController::IsMounted(int ticket) {
  Lock lock(m_oMutex);
  return m_iMountsDone >= ticket;
}

void FileSystemController::WaitMounted(int ticket) {
  Lock lock(m_oMutex);
  // Without a worker every mount ran before MountAsync returned.
  while (m_iMountsDone < ticket && m_pMountTaskManager != nullptr) m_oMountsDone.Wait();
}

FileSystemController::AliasEntry* FileSystemController::FindAlias(const String& drive) {
  int low = 0, high = m_aAliases.size();
  while (low < high) {
    const int mid = low + (high - low) / 2;
    if (m_aAliases[mid].sDrive < drive)
      low = mid + 1;
    else
      high = mid;
  }
  return low < m_aAliases.size() && m_aAliases[low].sDrive == drive ? &m_aAliases[low] : nullptr;
}

namespace {

PhysicalPath AliasFolder(const PhysicalPath& folder) {
  return PhysicalPath::Flatten(PhysicalFileSystem::MakeAbsolute(folder, E_DEFAULT));
}

}  // namespace

int FileSystemController::AddAlias(const VirtualPath& drive, const PhysicalPath& folder) {
  const String key = UpperCase(drive.AsString());
  const PhysicalPath absolute = AliasFolder(folder);
  Lock lock(m_oMutex);
  if (AliasEntry* entry = FindAlias(key)) {
    entry->aFolders.insert(entry->aFolders.begin(), absolute);
    return 0;
  }
  int at = 0;
  while (at < m_aAliases.size() && m_aAliases[at].sDrive < key) ++at;
  AliasEntry entry;
  entry.sDrive = key;
  entry.aFolders.push_back(absolute);
  m_aAliases.insert(m_aAliases.begin() + at, entry);
  return 0;
}

int FileSystemController::RemoveAlias(const VirtualPath& drive, const PhysicalPath& folder) {
  const String key = UpperCase(drive.AsString());
  // Flattened as AddAlias stores it, so a folder given with ".." still matches.
  const PhysicalPath absolute = AliasFolder(folder);
  Lock lock(m_oMutex);
  AliasEntry* entry = FindAlias(key);
  if (entry == nullptr) return 0;
  for (int i = entry->aFolders.size() - 1; i >= 0; --i) {
    if (entry->aFolders[i] != absolute) continue;
    entry->aFolders.erase(entry->aFolders.begin() + i);
    break;
  }
  if (entry->aFolders.empty()) m_aAliases.erase(m_aAliases.begin() + (entry - m_aAliases.begin()));
  return 0;
}

// ---- Resolution ------------------------------------------------------------------

int FileSystemController::AccessFile(const VirtualPath& path, VirtualFAT& fat) {
  Lock lock(m_oMutex);
  const AliasEntry* entry = FindAlias(UpperCase(path.GetDrive().AsString()));
  if (entry == nullptr) return c_iResultNoFile;
  const String rest = path.GetDriveRelative();
  const PhysicalPath device = GetStorageDeviceName(E_DEFAULT);
  for (const PhysicalPath& folder : entry->aFolders) {
    PhysicalPath physical = folder;
    const int joined = physical.Join(rest);
    if (joined != 0) return joined;
    const PhysicalPath relative(physical.Subtract(device));
    for (const StrongPtr<PathPlugin>& plugin : m_aPlugins)
      if (plugin->Access(path, plugin->IsPathPluginFolder() ? physical : relative, fat) == 0) return 0;
  }
  return c_iResultNoFile;
}

StrongPtr<VirtualFile> FileSystemController::ShareCachedFile(const StrongPtr<VirtualFile>& cached) {
  if (!cached->IsMemoryFile()) return StrongPtr<VirtualFile>();
  MemoryFile* source = static_cast<MemoryFile*>(cached.Get());
  StrongPtr<MemoryFile> view(MemoryFile::New());
  MemoryFile::Desc desc;
  desc.oPath = source->GetFilePath();
  desc.uiSize = source->GetSize();
  desc.pData = source->GetMemBuffer();
  desc.bInPlace = true;
  desc.xOwner = cached;
  if (desc.pData == nullptr || view->Create(&desc) != 0) return StrongPtr<VirtualFile>();
  return StrongPtr<VirtualFile>(view.Get());
}

int FileSystemController::OpenFile(const VirtualPath& path, StrongPtr<VirtualFile>& file, const OpenFileDesc& desc) {
  Lock lock(m_oMutex);
  file = nullptr;
  const auto cached = m_oCachedFiles.find(path.AsString());
  if (cached != m_oCachedFiles.end()) {
    // Each opener reads through a view of its own: a position shared between
    // openers would let one reader move another's.
    file = ShareCachedFile(cached->second);
    if (file) return 0;
  }
  VirtualFAT fat;
  const int result = AccessFile(path, fat);
  if (result != 0) {
    QV_LOG_ERROR(LOG_COMMON, "FileSystemController::OpenFile",
                 "File %s not accessible. Please check file existence with Exist() before opening if this behavior is "
                 "expected",
                 path.c_str());
    return result;
  }
  if (desc.bWarnOutsideLoading && IsAsyncLoaderWarningEnabled() && !desc.bFromAsyncLoading)
    QV_LOG_ERROR(LOG_COMMON, "FileSystemController::OpenFile", "**/!\\** OPENING FILE OUTSIDE ASYNCLOADING : %s",
                 path.c_str());
  const StrongPtr<PathPlugin> plugin(fat.m_pPlugin);
  return plugin->OpenFile(fat, file, desc);
}

int FileSystemController::OpenStreamFile(const VirtualPath& path, StrongPtr<VirtualFile>& file, int bufferSize) {
  Lock lock(m_oMutex);
  file = nullptr;
  if (path.empty()) return c_iResultNoFile;
  const auto cached = m_oCachedFiles.find(path.AsString());
  if (cached != m_oCachedFiles.end()) {
    file = ShareCachedFile(cached->second);
    if (file) return 0;
  }
  VirtualFAT fat;
  const int result = AccessFile(path, fat);
  if (result != 0) return result;
  const StrongPtr<PathPlugin> plugin(fat.m_pPlugin);
  return plugin->OpenStreamFile(fat, file, bufferSize);
}

int FileSystemController::NewFile(const VirtualPath& path, StrongPtr<VirtualFile>& file, bool bigEndian) {
  Lock lock(m_oMutex);
  file = nullptr;
  if (path.empty()) return c_iResultPathEmptyName;
  const AliasEntry* entry = FindAlias(path.GetDrive().AsString());
  if (entry == nullptr) return c_iResultNoFile;
  const String rest = path.GetDriveRelative();
  for (const PhysicalPath& folder : entry->aFolders) {
    PhysicalPath physical = folder;
    const int joined = physical.Join(rest);
    if (joined != 0) return joined;
    for (const StrongPtr<PathPlugin>& plugin : m_aPlugins)
      if (plugin->CanCreate(physical) && plugin->NewFile(path, physical, file, bigEndian) == 0) return 0;
  }
  return c_iResultCannotCreate;
}

int FileSystemController::MakeDirectory(const VirtualPath& path) {
  Lock lock(m_oMutex);
  if (path.empty()) return c_iResultPathEmptyName;
  const AliasEntry* entry = FindAlias(path.GetDrive().AsString());
  if (entry == nullptr) return c_iResultNoFile;
  const String rest = path.GetDriveRelative();
  for (const PhysicalPath& folder : entry->aFolders) {
    PhysicalPath physical = folder;
    const int joined = physical.Join(rest);
    if (joined != 0) return joined;
    for (const StrongPtr<PathPlugin>& plugin : m_aPlugins)
      if (plugin->CanCreateDirectory(physical) && plugin->MakeDirectory(physical) == 0) return 0;
  }
  return c_iResultCannotCreate;
}

bool FileSystemController::Exists(const VirtualPath& path, bool force) {
  Lock lock(m_oMutex);
  if (IsAsyncLoaderWarningEnabled() && !force) return m_oCachedFiles.count(path.AsString()) != 0;
  VirtualFAT fat;
  return AccessFile(path, fat) == 0;
}

bool FileSystemController::IsDirectory(const VirtualPath& path) {
  Lock lock(m_oMutex);
  VirtualFAT fat;
  return AccessFile(path, fat) == 0 && fat.m_pPlugin->IsDirectory(fat);
}

bool FileSystemController::IsRegularFile(const VirtualPath& path) {
  Lock lock(m_oMutex);
  VirtualFAT fat;
  return AccessFile(path, fat) == 0 && fat.m_pPlugin->IsRegularFile(fat);
}

PathProxy FileSystemController::GetRealPath(const VirtualPath& path) {
  VirtualFAT fat;
  if (AccessFile(path, fat) != 0) return PathProxy();
  return fat.m_oRealPath;
}

VirtualPath FileSystemController::FindFirstVirtualPath(const VirtualPath& path) {
  VirtualPath current = path;
  for (int step = 0; step < c_iMaxResolveChain; ++step) {
    const PathProxy real = GetRealPath(current);
    if (real.IsNull() || real->empty()) break;
    current = VirtualPath(real->AsString());
  }
  return current;
}

VirtualPath FileSystemController::FindFirstVirtualPath(const PhysicalPath& host) {
  Lock lock(m_oMutex);
  for (const AliasEntry& entry : m_aAliases)
    for (const PhysicalPath& folder : entry.aFolders)
      if (folder.IsParentOf(host) || UpperCase(folder.AsString()) == UpperCase(host.AsString()))
        return VirtualPath::Combine(VirtualPath(entry.sDrive), host.Subtract(folder));
  return VirtualPath();
}

void FileSystemController::FindAllVirtualPaths(const PhysicalPath& host, Array<VirtualPath>* out) {
  if (out == nullptr) return;
  Lock lock(m_oMutex);
  for (const AliasEntry& entry : m_aAliases)
    for (const PhysicalPath& folder : entry.aFolders)
      if (folder.IsParentOf(host) || UpperCase(folder.AsString()) == UpperCase(host.AsString()))
        out->push_back(VirtualPath::Combine(VirtualPath(entry.sDrive), host.Subtract(folder)));
}

Array<VirtualPath> FileSystemController::GetFileList(const VirtualPath& folder, bool includeFolders, bool recursive,
                                                     bool foldersOnly, bool skipCache) {
  Array<VirtualPath> result;
  Lock lock(m_oMutex);
  if (!skipCache) {
    for (const auto& [text, file] : m_oCachedFiles) {
      const VirtualPath cached(text);
      if (cached.GetParent() == folder || (recursive && folder.IsParentOf(cached))) result.push_back(cached);
    }
    if (!result.empty()) return result;
  }
  const AliasEntry* entry = FindAlias(UpperCase(folder.GetDrive().AsString()));
  if (entry == nullptr) return result;
  const String rest = folder.GetDriveRelative();
  Array<PhysicalPath> found;
  for (const PhysicalPath& alias : entry->aFolders) {
    PhysicalPath physical = alias;
    if (physical.Join(rest) != 0) return Array<VirtualPath>();
    for (const StrongPtr<PathPlugin>& plugin : m_aPlugins) {
      if (foldersOnly && !plugin->IsPathPluginFolder()) continue;
      found.clear();
      plugin->GetFileList(physical, found, includeFolders, recursive);
      for (const PhysicalPath& host : found)
        result.push_back(VirtualPath::Combine(VirtualPath(entry->sDrive), host.Subtract(alias)));
    }
  }
  std::sort(result.begin(), result.end());
  result.erase(std::unique(result.begin(), result.end()), result.end());
  return result;
}

int FileSystemController::LoadLibraryFromFile(const VirtualPath& path, StrongPtr<VirtualDll>& library) {
  Lock lock(m_oMutex);
  VirtualFAT fat;
  const int result = AccessFile(path, fat);
  if (result != 0) return result;
  return fat.m_pPlugin->LoadLibraryFromFile(fat, library);
}

void FileSystemController::SetNextFileToLoad(const VirtualPath& path) {
  Lock lock(m_oMutex);
  // Resolving the path costs a look-up on every mount: none is made for a
  // hint that no plug-in would take.
  bool readAhead = false;
  for (const StrongPtr<PathPlugin>& plugin : m_aPlugins) readAhead = readAhead || plugin->ReadsAhead();
  if (!readAhead) return;
  VirtualFAT fat;
  if (AccessFile(path, fat) == 0) fat.m_pPlugin->SetNextFileToLoad(fat);
}

void FileSystemController::FlushAsyncReadBuffers() {
  Lock lock(m_oMutex);
  for (const StrongPtr<PathPlugin>& plugin : m_aPlugins) plugin->FlushAsyncReadBuffers();
}

Array<StrongPtr<PathPlugin>> FileSystemController::GetPluginVector() {
  Lock lock(m_oMutex);
  return m_aPlugins;
}

// ---- Cache -----------------------------------------------------------------------

bool FileSystemController::AddCachedFileEntry(const String& path, const StrongPtr<VirtualFile>& file) {
  Lock lock(m_oMutex);
  return m_oCachedFiles.emplace(path, file).second;
}

bool FileSystemController::GetCachedFileEntry(const String& path, StrongPtr<VirtualFile>& file) {
  Lock lock(m_oMutex);
  const auto found = m_oCachedFiles.find(path);
  file = found != m_oCachedFiles.end() ? found->second : StrongPtr<VirtualFile>();
  return found != m_oCachedFiles.end();
}

void FileSystemController::RemoveCachedFileEntry(const VirtualPath& path) {
  Lock lock(m_oMutex);
  m_oCachedFiles.erase(path.AsString());
}

void FileSystemController::CachedFilePurge() {
  Lock lock(m_oMutex);
  for (auto it = m_oCachedFiles.begin(); it != m_oCachedFiles.end();) {
    if (it->second && it->second->GetNbStrongRefs() == 1)
      it = m_oCachedFiles.erase(it);
    else
      ++it;
  }
}

void FileSystemController::SetQacLogGen(bool enable) {
  Lock lock(m_oMutex);
  m_bQacLogGen = enable;
}

}  // namespace Arvenne::Core
