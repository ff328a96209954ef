// The asset list of a loading batch: the resource paths the batch names and,
// once loaded, their resources. The asynchronous loader owns it; loaders look
// resources up in it while they build the batch's assets.
#pragma once

#include "engine/core/array.h"
#include "engine/filesystem/path.h"
#include "engine/resource/resource.h"

namespace Arvenne::Core {

class QacLogAssets {
 public:
  struct Entry {
    VirtualPath oPath;
    StrongPtr<Resource> xResource;
  };

  // Appends an entry for `path`, without a resource yet.
  void Add(const VirtualPath& path) { m_aEntries.push_back(Entry{path, StrongPtr<Resource>()}); }
  // The resource of the first entry with that path; null when none.
  StrongPtr<Resource> Find(const Path& path) const;
  // Stores the resource in the first entry with that path; 0x10000 when no
  // entry has it.
  int SetResource(const Path& path, StrongPtr<Resource> resource);

  int GetCount() const { return m_aEntries.size(); }
  const Entry& GetEntry(int i) const { return m_aEntries[i]; }

 private:
  Array<Entry, 0, Memory::OT_QacLoader> m_aEntries;
};

}  // namespace Arvenne::Core
