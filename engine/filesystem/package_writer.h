// Builds package files (".QKG") for tools and tests: files are added with
// their compression, then written out as header, lookup table and guarded
// data blocks in the order they were added. Names are stored upper case with
// "\" separators, as the reader looks them up.
#pragma once

#include <cstdint>

#include "engine/core/array.h"
#include "engine/core/intrusive.h"
#include "engine/core/string.h"
#include "engine/filesystem/package_plugin.h"

namespace Arvenne::Core {

class PackageWriter {
 public:
  // Compresses the bytes now; 0x10000 when they cannot be compressed, or are
  // too big for an entry (4 GiB or more).
  int AddFile(const String& name, const void* data, uint64_t size, QkgCompression compression);
  // Writes the whole package from the file's current position.
  int Write(const StrongPtr<VirtualFile>& file) const;
  // Writes the package to a host file, replacing it only when all went well.
  int WriteToHost(const PhysicalPath& path) const;

  int GetEntryCount() const { return m_aEntries.size(); }

 private:
  struct Pending {
    QkgLookupTableEntry oEntry;
    Array<uint8_t> aStored;
  };
  Array<Pending> m_aEntries;
};

}  // namespace Arvenne::Core
