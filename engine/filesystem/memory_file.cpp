#include "engine/filesystem/memory_file.h"

#include <algorithm>
#include <cstring>

#include "engine/core/log.h"
#include "engine/filesystem/deflate.h"
#include "engine/memory/memory.h"

namespace Arvenne::Core {

const VirtualPath MemoryFile::s_oMemoryDrive("QV_Memory:/");

MemoryFile* MemoryFile::New() { return QV_NEW(Memory::OT_FileSystem) MemoryFile(); }

MemoryFile::~MemoryFile() { Close(); }

bool MemoryFile::AllocateMemoryBuffer(uint32_t size) {
  // Zeroed, so bytes skipped by a seek past the end never show stale memory.
  m_pData = static_cast<uint8_t*>(QV_ALLOC(size, 16, Memory::OT_CoreLib));
  if (m_pData == nullptr) return false;
  std::memset(m_pData, 0, size);
  m_uiCapacity = size;
  return true;
}

bool MemoryFile::ResizeMemoryBuffer(uint32_t size) {
  uint8_t* block = static_cast<uint8_t*>(QV_ALLOC(size, 8, Memory::OT_CoreLib));
  if (block == nullptr) return false;
  const uint32_t kept = std::min(size, m_uiCapacity);
  if (kept != 0) std::memcpy(block, m_pData, kept);
  std::memset(block + kept, 0, size - kept);
  if (!m_bExternal) QV_FREE(m_pData);
  m_pData = block;
  m_bExternal = false;
  m_uiCapacity = size;
  return true;
}

int MemoryFile::Create(const Desc* desc) {
  Close();
  m_bExternal = false;
  m_uiCursor = 0;
  VirtualFile::Desc base;
  base.oPath = desc->oPath;
  base.bEndianSwap = desc->bEndianSwap;
  base.bWriteBigEndian = desc->bWriteBigEndian;
  base.eAccessMode = FILE_ACCESS_READ;

  if (desc->pData != nullptr) {
    m_bExternal = desc->bInPlace;
    base.uiSize = desc->uiSize;
    const int result = VirtualFile::Create(&base);
    if (result != 0) return result;
    if (desc->bInPlace) {
      m_xOwner = desc->xOwner;
      m_pData = static_cast<uint8_t*>(desc->pData);
      m_uiCapacity = desc->uiSize;
    } else {
      if (!AllocateMemoryBuffer(desc->uiSize)) return 0x10000;
      if (m_uiSize != 0) std::memcpy(m_pData, desc->pData, m_uiSize);
    }
    m_bGrowable = false;
    return 0;
  }

  if (desc->pSource != nullptr) {
    VirtualFile* source = desc->pSource;
    const uint32_t n = source->GetSize();
    base.uiSize = n;
    const int result = VirtualFile::Create(&base);
    if (result != 0) return result;
    if (!AllocateMemoryBuffer(n)) return 0x10000;
    m_bGrowable = true;
    const uint32_t position = source->Tell();
    source->Seek(0, FROM_START);
    uint32_t got = 0;
    const int read = source->Read(m_pData, n, &got);
    if (read != 0) return read;
    if (got < n) m_uiSize = got;  // the source delivered less than it declared
    source->Seek(static_cast<int>(position), FROM_START);
    return 0;
  }

  base.uiSize = 0;
  const int result = VirtualFile::Create(&base);
  if (result != 0) return result;
  if (!AllocateMemoryBuffer(c_uiInitialCapacity)) return 0x10000;
  m_bGrowable = true;
  return 0;
}

int MemoryFile::InternalRead(void* data, uint32_t length, uint32_t* read) {
  const uint32_t count = m_uiCursor < m_uiSize ? std::min(length, m_uiSize - m_uiCursor) : 0;
  if (count != 0) std::memcpy(data, m_pData + m_uiCursor, count);
  m_uiCursor += count;
  if (read != nullptr) *read = count;
  return 0;
}

int MemoryFile::InternalSeek(uint32_t position, uint32_t* newPosition) {
  m_uiCursor = position;
  if (newPosition != nullptr) *newPosition = position;
  return 0;
}

int MemoryFile::Write(const void* data, uint32_t length, uint32_t* written) {
  if (written != nullptr) *written = 0;
  if (!IsValid()) return c_iResultFileClosed;
  if (m_xOwner) return c_iResultFileReadOnly;
  const uint64_t end = uint64_t(m_uiCursor) + length;
  if (end > 0xFFFFFFFFull) return c_iResultFileWrite;
  if (end > m_uiCapacity) {
    if (!m_bGrowable) return c_iResultFileWrite;
    const uint64_t grown = std::min<uint64_t>(std::max<uint64_t>(uint64_t(m_uiCapacity) * 2, end), 0xFFFFFFFFull);
    if (!ResizeMemoryBuffer(static_cast<uint32_t>(grown))) return c_iResultFileWrite;
  }
  if (length != 0) {
    if (m_bEncrypted)
      EncryptDecrypt(reinterpret_cast<char*>(m_pData + m_uiCursor), static_cast<const char*>(data), length,
                     static_cast<int>(m_uiPosition));
    else
      std::memmove(m_pData + m_uiCursor, data, length);
  }
  m_uiCursor += length;
  m_uiSize = std::max(m_uiSize, m_uiCursor);
  m_uiPosition = m_uiCursor;
  if (written != nullptr) *written = length;
  InvalidateBuffer();
  return 0;
}

int MemoryFile::Close() {
  if (!m_bExternal) QV_FREE(m_pData);
  m_pData = nullptr;
  m_bExternal = false;
  m_uiCapacity = 0;
  m_xOwner = nullptr;
  return 0;
}

int MemoryFile::Depack(StrongPtr<VirtualFile>& file) {
  using namespace Zip;
  if (!IsValid() || m_uiSize < c_uiHeaderSize || Zip::Read32(m_pData) != c_uiLocalSignature ||
      Zip::Read16(m_pData + c_uiMethodOffset) != c_uiMethodDeflate)
    return c_iResultFileUnpack;

  const uint32_t packed = Zip::Read32(m_pData + c_uiPackedSizeOffset);
  const uint32_t unpacked = Zip::Read32(m_pData + c_uiUnpackedSizeOffset);
  const uint64_t dataOffset = uint64_t(c_uiHeaderSize) + Zip::Read16(m_pData + c_uiNameLengthOffset) +
                              Zip::Read16(m_pData + c_uiExtraLengthOffset);
  if (dataOffset + packed > m_uiSize || !PlausibleSizes(packed, unpacked)) {
    QV_LOG_ERROR(LOG_ASSETS, "MemoryFile::Depack",
                 "Damaged entry in %s: %u bytes packed to %u bytes, %u bytes held", m_oFilePath.c_str(),
                 packed, unpacked, m_uiSize);
    return c_iResultFileRead;
  }
  QV_LOG_INFO(LOG_ASSETS, "MemoryFile::Depack", "MemoryFile: depacking %d bytes to %d bytes.", int(packed),
              int(unpacked));

  StrongPtr<MemoryFile> result(New());
  Desc desc;
  desc.oPath = s_oMemoryDrive;
  desc.uiSize = 0;
  if (result->Create(&desc) != 0 || !result->ResizeMemoryBuffer(unpacked)) return 0x10000;
  result->m_uiSize = unpacked;
  result->m_bGrowable = false;
  if (!InflateRaw(m_pData + dataOffset, packed, result->m_pData, unpacked)) {
    QV_LOG_ERROR(LOG_ASSETS, "MemoryFile::Depack", "Damaged deflate data in %s", m_oFilePath.c_str());
    return c_iResultFileRead;
  }
  file = StrongPtr<VirtualFile>(result.Get());
  return 0;
}

}  // namespace Arvenne::Core
