// The part of an open file that writers of whole texts need: whether it takes
// writes, and a write that reports how much went out. The file system's open
// files implement it; tests use a file in memory.
#pragma once

#include <cstdint>

namespace Arvenne::Core {

class WritableFile {
 public:
  virtual ~WritableFile() = default;
  virtual bool IsOpenForWriting() const = 0;
  // Returns 0 or a failure code; `written` receives the bytes written.
  virtual int Write(const void* data, uint32_t size, uint32_t& written) = 0;
};

}  // namespace Arvenne::Core
