// The whole content of a file (or a copy of other bytes) in one heap block
// that always ends with one extra zero byte, so text files can be used as C
// strings. A plain value, not copyable.
#pragma once

#include <cstdint>

#include "engine/filesystem/path.h"

namespace Arvenne::Core {

class VirtualFile;

class MemoryBuffer {
 public:
  MemoryBuffer() = default;
  // Reads the whole file; the result is not reported.
  explicit MemoryBuffer(VirtualFile* file);
  ~MemoryBuffer() { Release(); }
  MemoryBuffer(const MemoryBuffer&) = delete;
  MemoryBuffer& operator=(const MemoryBuffer&) = delete;

  // Frees the block unless it is kept (then it belongs to whoever took it).
  void Release();
  // size + 1 bytes, the last one zero; false when the block cannot be had.
  bool Alloc(unsigned size);
  int CreateFromBuffer(const char* data, unsigned size, bool keep);
  // Opens the file through the file system controller and reads it whole.
  int CreateFromFilename(const VirtualPath& path, bool keep, bool warnOutsideLoading);
  int ReadFile(VirtualFile* file);
  int ReadSizeFromFile(VirtualFile* file, unsigned size);

  char* GetBuffer() const { return m_pBuffer; }
  unsigned GetSize() const { return m_uiSize; }

 private:
  char* m_pBuffer = nullptr;
  uint32_t m_uiSize = 0;
  bool m_bKeep = false;
};

}  // namespace Arvenne::Core
