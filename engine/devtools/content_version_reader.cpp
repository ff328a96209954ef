#include "engine/devtools/content_version_reader.h"

#include "engine/core/log.h"

namespace Arvenne::Core {

ContentVersionReader::ContentVersionReader(VirtualFile* file) : m_pFile(file) {
  if (m_pFile) m_pFile->Read(m_uiVersion);
}

ContentVersionReader::~ContentVersionReader() {
  if (!m_bEndChecked) Destroy();
}

int ContentVersionReader::Destroy() {
  m_bEndChecked = true;
  if (!m_pFile) return 0;
  uint16_t marker = 0;
  const char* path = m_pFile->GetFilePath().c_str();
  uint32_t read = 0;
  if (m_pFile->Read16(&marker, sizeof(marker), &read) != 0 || read != sizeof(marker)) {
    QV_LOG_WARNING(LOG_COMMON, "ContentVersionReader::Destroy", "Failed to read end marker tag : %s", path);
  }
  if (marker != c_uiEndMarker) {
    QV_LOG_WARNING(LOG_COMMON, "ContentVersionReader::Destroy",
                   "There was an error reading the file %s (the reader did not reach the end of the file)", path);
  }
  return 0;
}

int ContentVersionReader::DestroyWithoutCheck() {
  m_bEndChecked = true;
  return 0;
}

}  // namespace Arvenne::Core
