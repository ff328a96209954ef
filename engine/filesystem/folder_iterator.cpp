#include "engine/filesystem/folder_iterator.h"

#include <dirent.h>

#include "engine/filesystem/host_path.h"

namespace Arvenne::Core {

FolderIterator::FolderIterator(const PhysicalPath& folder) {
  String host = HostPath::Resolve(folder);
  if (host.empty()) host = ".";
  m_pHandle = opendir(host.c_str());
  Next();
}

FolderIterator::~FolderIterator() {
  if (m_pHandle != nullptr) closedir(static_cast<DIR*>(m_pHandle));
}

void FolderIterator::Next() {
  if (m_pHandle == nullptr) return;
  const dirent* entry = readdir(static_cast<DIR*>(m_pHandle));
  if (entry == nullptr) {
    closedir(static_cast<DIR*>(m_pHandle));
    m_pHandle = nullptr;
    m_sFileName.clear();
    return;
  }
  m_sFileName = entry->d_name;
}

}  // namespace Arvenne::Core
