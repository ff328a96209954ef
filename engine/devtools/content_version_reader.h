// Guard put around every binary content stream: reads the content version at
// the start and, when the reader is done, checks that it stopped exactly on
// the end marker. A mismatch only warns; it never fails the load.
#pragma once

#include <cstdint>

#include "engine/core/intrusive.h"
#include "engine/filesystem/virtual_file.h"

namespace Arvenne::Core {

class ContentVersionReader {
 public:
  static constexpr uint16_t c_uiEndMarker = 0xABCD;

  explicit ContentVersionReader(VirtualFile* file);
  ~ContentVersionReader();
  ContentVersionReader(const ContentVersionReader&) = delete;
  ContentVersionReader& operator=(const ContentVersionReader&) = delete;

  operator unsigned int() const { return m_uiVersion; }  // NOLINT: read like the version itself
  // Reads and checks the end marker; always 0.
  int Destroy();
  // For readers that stop before the end of their stream.
  int DestroyWithoutCheck();

 private:
  StrongPtr<VirtualFile> m_pFile;
  uint16_t m_uiVersion = 0;
  bool m_bEndChecked = false;
};

}  // namespace Arvenne::Core
