#include "engine/filesystem/memory_buffer.h"

#include <cstring>

#include "engine/core/log.h"
#include "engine/filesystem/file_system_controller.h"
#include "engine/filesystem/virtual_file.h"
#include "engine/memory/memory.h"

namespace Arvenne::Core {

MemoryBuffer::MemoryBuffer(VirtualFile* file) { ReadFile(file); }

void MemoryBuffer::Release() {
  if (!m_bKeep) ::Arvenne::Memory::FreeAlignedInfo(m_pBuffer);
  m_pBuffer = nullptr;
  m_uiSize = 0;
}

bool MemoryBuffer::Alloc(unsigned size) {
  Release();
  m_pBuffer = static_cast<char*>(
      ::Arvenne::Memory::AllocAlignedInfo(uint64_t(size) + 1, 16, Memory::OT_CoreLib, "core/memorybuffer", __LINE__));
  if (m_pBuffer == nullptr) return false;
  m_pBuffer[size] = 0;
  m_uiSize = size;
  return true;
}

int MemoryBuffer::CreateFromBuffer(const char* data, unsigned size, bool keep) {
  if (!Alloc(size)) return 0x10000;
  if (size != 0) std::memcpy(m_pBuffer, data, size);
  m_bKeep = keep;
  return 0;
}

int MemoryBuffer::CreateFromFilename(const VirtualPath& path, bool keep, bool warnOutsideLoading) {
  FileSystemController* controller = FileSystemController::GetInstance();
  StrongPtr<VirtualFile> file;
  OpenFileDesc desc;
  desc.bWarnOutsideLoading = warnOutsideLoading;
  int result = controller != nullptr ? controller->OpenFile(path, file, desc) : c_iResultFileOpen;
  if (result == 0 && file) result = ReadFile(file.Get());
  m_bKeep = keep;
  return result;
}

int MemoryBuffer::ReadFile(VirtualFile* file) { return ReadSizeFromFile(file, file->GetSize()); }

int MemoryBuffer::ReadSizeFromFile(VirtualFile* file, unsigned size) {
  const uint32_t position = file->Tell(), total = file->GetSize();
  const uint32_t remaining = position < total ? total - position : 0;
  if (size > remaining) {
    QV_LOG_ERROR(LOG_ASSETS, "MemoryBuffer::ReadSizeFromFile", "Asked for %u bytes of %s, %u are left", size,
                 file->GetFilePath().c_str(), remaining);
    return c_iResultFileRead;
  }
  if (!Alloc(size)) return 0x10000;
  uint32_t got = 0;
  const int result = file->Read(m_pBuffer, size, &got);
  // A file that delivers less than asked leaves no bytes of unknown content.
  if (got < size) std::memset(m_pBuffer + got, 0, size - got);
  return result;
}

}  // namespace Arvenne::Core
