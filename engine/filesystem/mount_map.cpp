#include "engine/filesystem/mount_map.h"

#include "engine/core/log.h"
#include "engine/filesystem/physical_file_system.h"

namespace Arvenne::Core {

constexpr uint64_t npos = String::npos;

int MountMap::StringToStorageDeviceType(const String& text) {
  static const char* const c_aNames[] = {"E_DEFAULT", "E_HOST_HDD", "E_INTERNAL_HDD", "E_REMOVABLE", "E_OPTICAL"};
  for (int i = 0; i < c_iStorageDeviceCount; ++i)
    if (text == c_aNames[i]) return i;
  return -1;
}

void MountMap::TranslateLocalization(String& out, const String& text) {
  out = text;
  for (uint64_t star = out.find('*'); star != npos; star = out.find('*', star)) {
    const uint64_t slash = star == 0 ? npos : out.rfind('/', star - 1);
    if (slash == npos) return;
    const uint64_t before = slash == 0 ? npos : out.rfind('/', slash - 1);
    const uint64_t start = before == npos ? 0 : before + 1;
    const String replacement = "%" + out.substr(start, slash - start) + "%";
    out.replace(star, 1, replacement);
    star += replacement.length();
  }
}

void MountMap::Translate(String& out, const String& text, const MountVariables& variables) {
  out = text;
  for (uint64_t open = out.find('%'); open != npos; open = out.find('%', open + 1)) {
    const uint64_t close = out.find('%', open + 1);
    if (close == npos) return;
    if (const String* value = variables.GetValue(out.substr(open + 1, close - open - 1)))
      out.replace(open, close - open + 1, *value);
  }
}

void MountMap::MergeMountPath(const MountVariables& variables, const String& drive, const String& path,
                              const String& device) {
  MountPathStr entry;
  entry.m_sDrive = drive;
  entry.m_sPath = path;
  String localized;
  TranslateLocalization(localized, path);
  Translate(entry.m_sTranslatedPath, localized, variables);
  entry.m_eStorageDevice = StringToStorageDeviceType(device);
  m_aPaths.push_back(entry);
}

namespace {

// The host folder Runtime:/ resolves to, made absolute against the device.
int GetRuntimeRoot(FileSystemController* controller, StorageDevice device, PhysicalPath& root) {
  if (controller == nullptr) return c_iResultNothingToMount;
  const PathProxy runtime = controller->GetRealPath(VirtualPath("Runtime:/"));
  if (runtime.IsNull() || runtime->empty()) return c_iResultNothingToMount;
  root = PhysicalFileSystem::MakeAbsolute(PhysicalPath(runtime->AsString()), device);
  return 0;
}

}  // namespace

int MountMap::MountAll(StorageDevice device, bool stopOnError) {
  FileSystemController* controller = FileSystemController::GetInstance();
  PhysicalPath root;
  const int found = GetRuntimeRoot(controller, device, root);
  if (found != 0) return found;
  for (const MountPathStr& entry : m_aPaths) {
    const StorageDevice entryDevice =
        entry.m_eStorageDevice == -1 ? device : static_cast<StorageDevice>(entry.m_eStorageDevice);
    const PhysicalPath folder = PhysicalPath::Combine(root, PhysicalPath(entry.m_sTranslatedPath));
    int result = controller->Mount(folder, entryDevice);
    if (result == 0 || result == c_iResultAlreadyMounted) {
      const int aliased = controller->AddAlias(VirtualPath(entry.m_sDrive), folder);
      if (aliased != 0) result = aliased;
    }
    if (result == 0 || result == c_iResultAlreadyMounted) continue;
    if (stopOnError) return result;
    QV_LOG_WARNING(LOG_COMMON, "MountMap::MountAll", "Mount failed : Path = <%s>  Virtual Drive = <%s>",
                   entry.m_sTranslatedPath.c_str(), entry.m_sDrive.c_str());
  }
  return 0;
}

int MountMap::UnMountAll(StorageDevice device) {
  // The folders are taken from the same root MountAll mounted them under, so
  // they are found again whatever the working directory is.
  FileSystemController* controller = FileSystemController::GetInstance();
  PhysicalPath root;
  const int found = GetRuntimeRoot(controller, device, root);
  if (found != 0) return found;
  for (int i = m_aPaths.size() - 1; i >= 0; --i) {
    const MountPathStr& entry = m_aPaths[i];
    const StorageDevice entryDevice =
        entry.m_eStorageDevice == -1 ? device : static_cast<StorageDevice>(entry.m_eStorageDevice);
    const PhysicalPath folder = PhysicalPath::Combine(root, PhysicalPath(entry.m_sTranslatedPath));
    int result = controller->RemoveAlias(VirtualPath(entry.m_sDrive), folder);
    if (result == 0) result = controller->UnMount(folder, entryDevice);
    // Entries may share a folder (as MountAll lets them): the first of them
    // to go takes the folder down, and the others find it gone.
    if (result != 0 && result != c_iResultNotMounted) return result;
  }
  return 0;
}

}  // namespace Arvenne::Core
