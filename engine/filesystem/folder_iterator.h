// Lists the entries of a host folder one at a time, in the order the host
// gives them: files, folders, "." and ".." alike. Callers filter.
#pragma once

#include "engine/core/string.h"
#include "engine/filesystem/path.h"

namespace Arvenne::Core {

class FolderIterator {
 public:
  // A folder that does not exist gives an iterator that is not valid.
  explicit FolderIterator(const PhysicalPath& folder);
  ~FolderIterator();
  FolderIterator(const FolderIterator&) = delete;
  FolderIterator& operator=(const FolderIterator&) = delete;

  // True while an entry is current.
  bool IsValid() const { return m_pHandle != nullptr; }
  // The current entry's name, without its folder.
  const String& GetFileName() const { return m_sFileName; }
  void Next();

 private:
  void* m_pHandle = nullptr;  // the host's directory stream
  String m_sFileName;
};

}  // namespace Arvenne::Core
