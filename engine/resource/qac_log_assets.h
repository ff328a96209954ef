// The asset list of one load step of a loading batch: the files the step
// names and, once they are loaded or found loaded, what the engine keeps of
// them: the holder of a resource, or the memory file of a plain file. The
// asynchronous loader owns it and shares it between its threads, so it is
// counted with interlocked references; loaders look up in it the resources a
// file refers to while they build the batch's assets.
#pragma once

#include "engine/core/array.h"
#include "engine/core/intrusive.h"
#include "engine/filesystem/memory_file.h"
#include "engine/filesystem/path.h"
#include "engine/resource/resource.h"
#include "engine/resource/resource_manager.h"

namespace Arvenne::Core {

class QacLogAssets : public Intrusive {
 public:
  struct Entry {
    VirtualPath oPath;
    StrongPtr<IResourcePtrHolder> xHolder;  // resources
    StrongPtr<MemoryFile> xFile;            // plain files
    bool bFiltered = false;                 // already loaded: not to be read
  };

  QacLogAssets() { m_bThreadSafe = true; }

  // Appends an entry for `path`, with nothing loaded yet.
  void Add(const VirtualPath& path) { m_aEntries.push_back(Entry{path, nullptr, nullptr, false}); }
  void Reserve(int count) { m_aEntries.reserve(count); }

  // The resource of the first entry with that path; null when none.
  StrongPtr<Resource> Find(const Path& path) const;
  // Stores the resource, in a holder named after the path, in the first
  // entry with that path; 0x10000 when no entry has it.
  int SetResource(const Path& path, StrongPtr<Resource> resource);
  // Store into the first entry with that path; a path no entry has is
  // dropped (0x10000).
  int SetHolder(const String& path, StrongPtr<IResourcePtrHolder> holder);
  int SetFile(const String& path, StrongPtr<MemoryFile> file);

  int GetCount() const { return m_aEntries.size(); }
  const Entry& GetEntry(int i) const { return m_aEntries[i]; }
  Entry& GetEntry(int i) { return m_aEntries[i]; }

 private:
  Entry* FindEntry(const String& path);

  Array<Entry, 0, Memory::OT_QacLoader> m_aEntries;
};

}  // namespace Arvenne::Core
