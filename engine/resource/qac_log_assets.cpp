#include "engine/resource/qac_log_assets.h"

namespace Arvenne::Core {

StrongPtr<Resource> QacLogAssets::Find(const Path& path) const {
  for (const Entry& entry : m_aEntries)
    if (entry.oPath == path) return entry.xResource;
  return StrongPtr<Resource>();
}

int QacLogAssets::SetResource(const Path& path, StrongPtr<Resource> resource) {
  for (Entry& entry : m_aEntries) {
    if (entry.oPath == path) {
      entry.xResource = std::move(resource);
      return 0;
    }
  }
  return 0x10000;
}

}  // namespace Arvenne::Core
