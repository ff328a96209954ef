#include "engine/devtools/path_plugin_inspector.h"

#include "engine/core/log.h"
#include "engine/devtools/info_tracking.h"
#include "engine/filesystem/memory_file.h"

namespace Arvenne::Core {

namespace {

bool IsLinkActive() {
  const InfoTrackingAPI* link = InfoTrackingAPI::GetInstance();
  return link != nullptr && link->IsActive();
}

bool IsServedDrive(const VirtualPath& path) {
  const VirtualPath drive = path.GetDrive();
  return drive == "DATA:/" || drive == "ASSETS:/" || drive == "ENGINE:/";
}

}  // namespace

int PathPluginInspector::Access(const VirtualPath& path, const PhysicalPath& real, VirtualFAT& fat) {
  if (!IsLinkActive() || !IsServedDrive(path)) return c_iResultNotHeld;
  fat = VirtualFAT(this, path, real, m_eStorageDevice);
  StrongPtr<VirtualFile> file;
  if (AskFile(path, file) != 0) return c_iResultNotHeld;
  m_oLastPath = path;
  m_xLastFile = file;
  return 0;
}

int PathPluginInspector::OpenFile(const VirtualFAT& fat, StrongPtr<VirtualFile>& file, const OpenFileDesc&) {
  file = nullptr;
  if (m_xLastFile && fat.m_oPath == m_oLastPath) {
    file = m_xLastFile;
    m_xLastFile = nullptr;
    m_oLastPath = VirtualPath();
    return 0;
  }
  return AskFile(fat.m_oPath, file) == 0 ? 0 : c_iResultNotHeld;
}

int PathPluginInspector::AskFile(const VirtualPath& path, StrongPtr<VirtualFile>& file) {
  file = nullptr;
  InfoTrackingAPI* link = InfoTrackingAPI::GetInstance();
  if (link == nullptr) return c_iResultNotHeld;
  InfoTrackingMsgAskForFileData message(path.c_str());
  link->SendMsg(&message);
  const Array<uint8_t>& data = message.GetFileData();
  if (data.empty()) return c_iResultNotHeld;

  StrongPtr<MemoryFile> memory(MemoryFile::New());
  MemoryFile::Desc desc;
  desc.oPath = path;
  desc.uiSize = uint32_t(data.size());
  desc.pData = const_cast<uint8_t*>(data.data());
  desc.bInPlace = false;
  const int result = memory->Create(&desc);
  if (result != 0) {
    QV_LOG_ERROR(LOG_COMMON, "PathPluginInspector::AskFile", "MemoryFile create issue for the file '%s' via inspector",
                 path.c_str());
    return result;
  }
  file = memory.Get();
  return 0;
}

}  // namespace Arvenne::Core
