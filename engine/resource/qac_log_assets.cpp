#include "engine/resource/qac_log_assets.h"

#include "engine/resource/generic_resource_manager.h"

namespace Arvenne::Core {

StrongPtr<Resource> QacLogAssets::Find(const Path& path) const {
  for (const Entry& entry : m_aEntries) {
    if (entry.oPath == path)
      return entry.xHolder.IsNull() ? StrongPtr<Resource>() : StrongPtr<Resource>(entry.xHolder->GetBaseResource());
  }
  return StrongPtr<Resource>();
}

int QacLogAssets::SetResource(const Path& path, StrongPtr<Resource> resource) {
  for (Entry& entry : m_aEntries) {
    if (entry.oPath == path) {
      entry.xHolder = ResourcePtrHolder<Resource>::New(path.AsString(), std::move(resource));
      return 0;
    }
  }
  return 0x10000;
}

QacLogAssets::Entry* QacLogAssets::FindEntry(const String& path) {
  for (Entry& entry : m_aEntries)
    if (entry.oPath.AsString() == path) return &entry;
  return nullptr;
}

int QacLogAssets::SetHolder(const String& path, StrongPtr<IResourcePtrHolder> holder) {
  Entry* entry = FindEntry(path);
  if (entry == nullptr) return 0x10000;
  entry->xHolder = std::move(holder);
  return 0;
}

int QacLogAssets::SetFile(const String& path, StrongPtr<MemoryFile> file) {
  Entry* entry = FindEntry(path);
  if (entry == nullptr) return 0x10000;
  entry->xFile = std::move(file);
  return 0;
}

}  // namespace Arvenne::Core
