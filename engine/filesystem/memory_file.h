// A file held whole in one memory block: a copy of caller data, caller data
// used in place, a copy of another file, or an empty block that grows by
// doubling as it is written. A memory file holding a ZIP local-file entry
// compressed with deflate can be unpacked into a new memory file.
#pragma once

#include <cstdint>

#include "engine/filesystem/virtual_file.h"

namespace Arvenne::Core {

// Offsets of the ZIP local-file header fields the file kinds read.
namespace Zip {
constexpr uint32_t c_uiLocalSignature = 0x04034B50;
constexpr uint32_t c_uiHeaderSize = 30;
constexpr uint32_t c_uiMethodOffset = 8;
constexpr uint32_t c_uiPackedSizeOffset = 18;
constexpr uint32_t c_uiUnpackedSizeOffset = 22;
constexpr uint32_t c_uiNameLengthOffset = 26;
constexpr uint32_t c_uiExtraLengthOffset = 28;
constexpr uint16_t c_uiMethodDeflate = 8;
// Deflate cannot expand data more than this: a declared size beyond it is a
// damaged header, found before anything is allocated.
constexpr uint64_t c_uiMaxDeflateRatio = 1032;

inline uint16_t Read16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
inline uint32_t Read32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline bool PlausibleSizes(uint32_t packed, uint32_t unpacked) {
  return uint64_t(unpacked) <= uint64_t(packed) * c_uiMaxDeflateRatio + 64;
}
}  // namespace Zip

class MemoryFile : public VirtualFile {
 public:
  struct Desc : VirtualFile::Desc {
    VirtualFile* pSource = nullptr;  // its whole contents become the file
    void* pData = nullptr;           // bytes that become the file
    bool bInPlace = false;           // use pData without copying; the caller keeps it
    // With bInPlace: the file whose bytes pData points into. The new file
    // holds it alive and refuses writes, so readers of one block each keep
    // their own position without copying it.
    StrongPtr<VirtualFile> xOwner;
    VirtualPath oPath;
  };

  static const VirtualPath s_oMemoryDrive;
  static constexpr uint32_t c_uiInitialCapacity = 4096;

  static MemoryFile* New();
  ~MemoryFile() override;

  uint32_t SizeOf() const override { return sizeof(MemoryFile); }
  using VirtualFile::Create;
  int Create(const Desc* desc);
  // Replaces `file` by a new memory file holding the unpacked entry. 0x10009
  // when this file is not a deflated ZIP entry; 0x10010 when the entry is
  // damaged. On failure `file` is left as it was.
  int Depack(StrongPtr<VirtualFile>& file);

  int Close() override;
  using VirtualFile::Write;
  int Write(const void* data, uint32_t length, uint32_t* written) override;
  bool IsMemoryFile() const override { return true; }

  uint8_t* GetMemBuffer() const { return m_pData; }
  uint32_t GetCapacity() const { return m_uiCapacity; }

 protected:
  MemoryFile() = default;
  int InternalRead(void* data, uint32_t length, uint32_t* read) override;
  int InternalSeek(uint32_t position, uint32_t* newPosition) override;

 private:
  bool IsValid() const { return m_pData != nullptr; }
  bool AllocateMemoryBuffer(uint32_t size);
  bool ResizeMemoryBuffer(uint32_t size);

  uint8_t* m_pData = nullptr;
  uint32_t m_uiCapacity = 0;
  bool m_bGrowable = false;
  bool m_bExternal = false;
  uint32_t m_uiCursor = 0;
  StrongPtr<VirtualFile> m_xOwner;
};

}  // namespace Arvenne::Core
