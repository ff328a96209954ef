#include "engine/filesystem/physical_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "engine/core/log.h"
#include "engine/filesystem/file_system_controller.h"
#include "engine/filesystem/host_path.h"
#include "engine/filesystem/memory_buffer.h"
#include "engine/filesystem/physical_file.h"

namespace Arvenne::Core {

namespace {

FileTime ToFileTime(const timespec& time) {
  // Seconds between 1601-01-01 and 1970-01-01.
  constexpr uint64_t c_uiEpochOffset = 11644473600ull;
  const uint64_t ticks = (uint64_t(time.tv_sec) + c_uiEpochOffset) * 10000000ull + uint64_t(time.tv_nsec) / 100;
  return FileTime{static_cast<uint32_t>(ticks), static_cast<uint32_t>(ticks >> 32)};
}

bool StatPath(const PhysicalPath& path, struct stat& info) {
  const String host = HostPath::Resolve(path);
  return stat(host.empty() ? "." : host.c_str(), &info) == 0;
}

const char* ErrnoName(int error) {
  switch (error) {
    case ENOENT: return "Error ENOENT on file %s";
    case EACCES: return "Error EACCES on file %s";
    case ENOTDIR: return "Error ENOTDIR on file %s";
    case ENOSPC: return "Error ENOSPC on file %s";
    case EROFS: return "Error EROFS on file %s";
    case EMLINK: return "Error EMLINK on file %s";
    case ENAMETOOLONG: return "Error ENAMETOOLONG on file %s";
    default: return "Unknown error on file %s";
  }
}

int CreatePhysicalFile(const PhysicalPath& path, StrongPtr<VirtualFile>& file, uint32_t mode, bool bigEndian) {
  file = nullptr;
  StrongPtr<PhysicalFile> created(PhysicalFile::New());
  PhysicalFile::Desc desc;
  desc.oPath = VirtualPath("PHYSICAL:/PATH");
  desc.oRealPath = path;
  desc.uiBufferingSize = mode == FILE_ACCESS_READ ? PhysicalFile::s_iDefaultBufferSize : 0;
  desc.bWriteBigEndian = bigEndian;
  desc.eAccessMode = mode;
  desc.pStorageCriticalSection = &FileSystemController::GetStorageCriticalSection(E_DEFAULT);
  const int result = created->Create(&desc);
  if (result != 0) return result;
  file = created.Get();
  return 0;
}

}  // namespace

// ---- Host operations of the controller ------------------------------------

bool FileSystemController::Erase(const PhysicalPath& path) {
  return unlink(HostPath::Resolve(path).c_str()) == 0;
}

bool FileSystemController::Exists(const PhysicalPath& path) {
  struct stat info;
  if (!StatPath(path, info) || S_ISDIR(info.st_mode)) return false;
  return access(HostPath::Resolve(path).c_str(), R_OK) == 0;
}

bool FileSystemController::MakeDirectory(const PhysicalPath& path) {
  return mkdir(HostPath::Resolve(path).c_str(), 0777) == 0 || errno == EEXIST;
}

PhysicalPath FileSystemController::GetStorageDeviceName(StorageDevice device) {
  if (device != E_DEFAULT && device != E_HOST_HDD && device != E_INTERNAL_HDD) return PhysicalPath();
  char buffer[PATH_MAX];
  if (getcwd(buffer, sizeof(buffer)) == nullptr) return PhysicalPath();
  return HostPath::FromPosix(buffer);
}

CriticalSection& FileSystemController::GetStorageCriticalSection(StorageDevice device) {
  static CriticalSection s_aLocks[c_iStorageDeviceCount];
  const int index = device >= 0 && device < c_iStorageDeviceCount ? device : E_DEFAULT;
  return s_aLocks[index];
}

// ---- PhysicalFileSystem ------------------------------------------------------

int PhysicalFileSystem::OpenFile(const PhysicalPath& path, StrongPtr<VirtualFile>& file) {
  const int result = CreatePhysicalFile(path, file, FILE_ACCESS_READ, false);
  if (result != 0) QV_LOG_ERROR(LOG_ASSETS, "PhysicalFileSystem::OpenFile", "Could not open file %s", path.c_str());
  return result;
}

int PhysicalFileSystem::NewFile(const PhysicalPath& path, StrongPtr<VirtualFile>& file, bool bigEndian) {
  const int result = CreatePhysicalFile(path, file, FILE_ACCESS_WRITE, bigEndian);
  if (result != 0) QV_LOG_ERROR(LOG_ASSETS, "PhysicalFileSystem::NewFile", "Could not create file %s", path.c_str());
  return result;
}

int PhysicalFileSystem::ReadAllMemoryBuffer(const PhysicalPath& path, MemoryBuffer& buffer) {
  buffer.Release();
  StrongPtr<VirtualFile> file;
  const int result = OpenFile(path, file);
  if (result != 0) return result;
  return buffer.ReadFile(file.Get());
}

int PhysicalFileSystem::WriteAllText(const PhysicalPath& path, const String& text) {
  StrongPtr<VirtualFile> file;
  int result = NewFile(path, file, false);
  if (result != 0) return result;
  result = file->WriteText(text, nullptr);
  const int closed = file->Close();
  return result != 0 ? result : closed;
}

int PhysicalFileSystem::Copy(const PhysicalPath& from, const PhysicalPath& to) {
  const int in = open(HostPath::Resolve(from).c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return 0x10000;
  const String target = HostPath::Resolve(to);
  const int out = open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (out < 0) {
    close(in);
    return 0x10000;
  }
  bool ok = true;
  char buffer[65536];
  for (;;) {
    const ssize_t n = read(in, buffer, sizeof(buffer));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    for (ssize_t done = 0; done < n && ok;) {
      const ssize_t put = write(out, buffer + done, size_t(n - done));
      if (put < 0 && errno == EINTR) continue;
      ok = put > 0;
      done += put > 0 ? put : 0;
    }
    if (!ok) break;
  }
  close(in);
  if (close(out) != 0) ok = false;
  if (!ok) unlink(target.c_str());
  return ok ? 0 : 0x10000;
}

int PhysicalFileSystem::Rename(const PhysicalPath& from, const PhysicalPath& to) {
  const String target = HostPath::Resolve(to);
  struct stat info;
  if (lstat(target.c_str(), &info) == 0) return 0x10000;
  return rename(HostPath::Resolve(from).c_str(), target.c_str()) == 0 ? 0 : 0x10000;
}

bool PhysicalFileSystem::Erase(const PhysicalPath& path) { return FileSystemController::Erase(path); }

bool PhysicalFileSystem::Exists(const PhysicalPath& path) { return FileSystemController::Exists(path); }

int PhysicalFileSystem::GetRealPathFromVirtualPath(const VirtualPath& path, PhysicalPath& real) {
  FileSystemController* controller = FileSystemController::GetInstance();
  if (controller == nullptr) return 0x10000;
  const PathProxy found = controller->GetRealPath(path);
  if (found.IsNull() || found->empty() || found->IsVirtualPath()) return 0x10000;
  real = static_cast<const PhysicalPath&>(found);
  return 0;
}

int PhysicalFileSystem::Exists(const VirtualPath& path, bool& exists) {
  exists = false;
  PhysicalPath real;
  if (GetRealPathFromVirtualPath(path, real) != 0) return 0x10000;
  exists = FileSystemController::Exists(real);
  return 0;
}

bool PhysicalFileSystem::IsDirectory(const PhysicalPath& path) {
  struct stat info;
  return StatPath(path, info) && S_ISDIR(info.st_mode);
}

bool PhysicalFileSystem::IsRegularFile(const PhysicalPath& path) {
  struct stat info;
  return StatPath(path, info) && !S_ISDIR(info.st_mode);
}

bool PhysicalFileSystem::GetWin32FileInfo(FileAttributeData* data, const PhysicalPath& path) {
  struct stat info;
  if (data == nullptr || !StatPath(path, info)) return false;
  data->bDirectory = S_ISDIR(info.st_mode);
  data->uiSize = uint64_t(info.st_size);
  data->oLastAccessTime = ToFileTime(info.st_atim);
  data->oLastWriteTime = ToFileTime(info.st_mtim);
  return true;
}

bool PhysicalFileSystem::FileAOlderThanFileB(const FileTime* a, const FileTime* b) {
  if (a->uiHighDateTime != b->uiHighDateTime) return a->uiHighDateTime < b->uiHighDateTime;
  return a->uiLowDateTime < b->uiLowDateTime;
}

PhysicalPath PhysicalFileSystem::MakeAbsolute(const PhysicalPath& path) { return MakeAbsolute(path, E_DEFAULT); }

PhysicalPath PhysicalFileSystem::MakeAbsolute(const PhysicalPath& path, StorageDevice storage) {
  if (path.IsAbsolute()) return path;
  const PhysicalPath device = FileSystemController::GetStorageDeviceName(storage);
  if (path.AsString().starts_with('\\')) return PhysicalPath(device.GetDrive() + path.AsString().substr(1));
  return PhysicalPath::Combine(device, path);
}

PhysicalPath PhysicalFileSystem::GetExecutablePath() {
  char buffer[2048];
  const ssize_t n = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
  if (n <= 0) return PhysicalPath();
  buffer[n] = 0;
  return MakeAbsolute(HostPath::FromPosix(buffer));
}

int PhysicalFileSystem::MakeDirectory(const PhysicalPath& path, bool recursive) {
  if (path.IsRootPath()) return 0;
  const PhysicalPath flattened = PhysicalPath::Flatten(path);
  Array<PhysicalPath> folders;
  folders.push_back(flattened);
  if (recursive) {
    for (PhysicalPath parent = flattened.GetParent();
         !parent.empty() && !parent.IsRootPath() && !parent.Equals(flattened.AsString());
         parent = parent.GetParent())
      folders.insert(folders.begin(), parent);
  }
  for (const PhysicalPath& folder : folders) {
    if (mkdir(HostPath::Resolve(folder).c_str(), 0777) == 0 || errno == EEXIST) continue;
    QV_LOG_INFO(LOG_ASSETS, "PhysicalFileSystem::MakeDirectory", ErrnoName(errno), folder.c_str());
    return 0x10000;
  }
  return 0;
}

PhysicalFileSystem::HostEntry PhysicalFileSystem::GetHostEntry(const PhysicalPath& path) {
  struct stat info;
  if (!StatPath(path, info)) return HOST_MISSING;
  return S_ISREG(info.st_mode) ? HOST_FILE : S_ISDIR(info.st_mode) ? HOST_FOLDER : HOST_OTHER;
}

namespace {

struct FolderIdentity {
  dev_t uiDevice;
  ino_t uiInode;
};

void ListFolder(const PhysicalPath& folder, const char* match, bool recursive, Array<FolderIdentity>& visited,
                Array<PhysicalPath>& files) {
  const String host = HostPath::Resolve(folder);
  DIR* dir = opendir(host.empty() ? "." : host.c_str());
  if (dir == nullptr) return;
  while (const dirent* entry = readdir(dir)) {
    const char* name = entry->d_name;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
    if (fnmatch(match, name, FNM_CASEFOLD | FNM_PERIOD) != 0 && fnmatch(match, name, FNM_CASEFOLD) != 0) continue;
    const PhysicalPath child = PhysicalPath::Combine(folder, PhysicalPath(name));
    if (entry->d_type == DT_REG) {
      files.push_back(child);
      continue;
    }
    struct stat info;
    if (entry->d_type != DT_DIR && entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN) {
      QV_LOG_WARNING(LOG_ASSETS, "PhysicalFileSystem::GetFileList", "%s is skipped: not a file or a folder",
                     child.c_str());
      continue;
    }
    if (!StatPath(child, info)) {
      QV_LOG_WARNING(LOG_ASSETS, "PhysicalFileSystem::GetFileList", "%s is skipped: it leads nowhere",
                     child.c_str());
      continue;
    }
    if (S_ISREG(info.st_mode)) {
      files.push_back(child);
    } else if (!S_ISDIR(info.st_mode)) {
      QV_LOG_WARNING(LOG_ASSETS, "PhysicalFileSystem::GetFileList", "%s is skipped: not a file or a folder",
                     child.c_str());
    } else if (recursive) {
      bool seen = false;
      for (const FolderIdentity& identity : visited)
        seen = seen || (identity.uiDevice == info.st_dev && identity.uiInode == info.st_ino);
      if (seen) {
        QV_LOG_WARNING(LOG_ASSETS, "PhysicalFileSystem::GetFileList",
                       "%s is skipped: it leads to a folder already listed", child.c_str());
        continue;
      }
      visited.push_back({info.st_dev, info.st_ino});
      ListFolder(child, match, recursive, visited, files);
    }
  }
  closedir(dir);
}

}  // namespace

Array<PhysicalPath> PhysicalFileSystem::GetFileList(const PhysicalPath& folder, const String& pattern,
                                                      bool recursive) {
  Array<PhysicalPath> files;
  // "*.*" matches every name on the system the patterns were written for.
  const char* match = pattern == "*.*" ? "*" : pattern.c_str();
  Array<FolderIdentity> visited;
  struct stat info;
  if (StatPath(folder, info)) visited.push_back({info.st_dev, info.st_ino});
  ListFolder(folder, match, recursive, visited, files);
  return files;
}

void PhysicalFileSystem::Reduce(PhysicalPath& path) {
  if (path.IsRootPath()) return;
  Array<String> kept;
  kept.push_back(path.GetName());
  int pending = 0;
  for (PhysicalPath parent = path.GetParent(); !parent.empty() && !parent.IsRootPath() && !(parent == path);
       parent = parent.GetParent()) {
    const String name = parent.GetName();
    if (name == "..")
      ++pending;
    else if (pending > 0)
      --pending;
    else
      kept.insert(kept.begin(), name);
  }
  String text = path.GetDrive();
  // A host path rooted without a drive ("/tmp/x") stays rooted.
  const String& whole = path.AsString();
  if (text.empty() && !whole.empty() && (whole[0] == '/' || whole[0] == '\\')) text.push_back('/');
  for (int i = 0; i < kept.size(); ++i) {
    if (i != 0) text.push_back('/');
    text.append(kept[i]);
  }
  path = PhysicalPath(text);
}

VirtualPath PhysicalFileSystem::DriveToPath(const PhysicalPath& path) {
  return VirtualPath(String(s_oTranslatedPathDrive) + path.GetDrive().substr(0, 3));
}

std::map<VirtualPath, PhysicalPath>& PhysicalFileSystem::GetMountedDrives() {
  static std::map<VirtualPath, PhysicalPath> s_oMountedDrives;
  return s_oMountedDrives;
}

int PhysicalFileSystem::TranslateToVirtualPath(const PhysicalPath& physical, VirtualPath& result) {
  FileSystemController* controller = FileSystemController::GetInstance();
  if (controller == nullptr) return 0x10000;
  const PhysicalPath absolute = MakeAbsolute(physical);
  const VirtualPath found = controller->FindFirstVirtualPath(absolute);
  if (!found.empty()) {
    result = found;
    return 0;
  }
  const VirtualPath drive = DriveToPath(absolute);
  auto& mounted = GetMountedDrives();
  if (mounted.find(drive) == mounted.end()) {
    const PhysicalPath root(absolute.GetDrive());
    int code = controller->Mount(root, E_DEFAULT);
    if (code == 0 || code == c_iResultAlreadyMounted) code = controller->AddAlias(drive, root);
    if (code != 0 && code != c_iResultAlreadyMounted) return code;
    mounted.emplace(drive, root);
  }
  result = VirtualPath::Combine(drive, absolute.GetDriveRelative());
  return 0;
}

void PhysicalFileSystem::Shutdown() {
  FileSystemController* controller = FileSystemController::GetInstance();
  auto& mounted = GetMountedDrives();
  if (controller != nullptr)
    for (const auto& [drive, root] : mounted)
      if (controller->RemoveAlias(drive, root) == 0) controller->UnMount(root, E_DEFAULT);
  mounted.clear();
}

}  // namespace Arvenne::Core
