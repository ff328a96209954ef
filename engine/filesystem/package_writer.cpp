#include "engine/filesystem/package_writer.h"

#include "engine/core/hash.h"
#include "engine/core/string_functions.h"
#include "engine/filesystem/deflate.h"
#include "engine/filesystem/lz4_frame.h"
#include "engine/filesystem/physical_file_system.h"

namespace Arvenne::Core {

int PackageWriter::AddFile(const String& name, const void* data, uint64_t size, QkgCompression compression) {
  if (size > 0xFFFFFFFEull || name.empty()) return 0x10000;
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  const uint32_t length = static_cast<uint32_t>(size);
  Pending pending;
  QkgLookupTableEntry& entry = pending.oEntry;
  entry.m_sName = PhysicalPath(name).AsString();
  ToUpper(entry.m_sName);
  entry.m_uiNameHash = FNVHash(entry.m_sName.c_str(), 0);
  entry.m_uiSize = size;
  entry.m_uiCompression = compression;
  switch (compression) {
    case QKG_STORED:
      pending.aStored.assign(bytes, bytes + length);
      break;
    case QKG_ZLIB: {
      pending.aStored.resize(static_cast<int>(DeflateBound(length)));
      const uint32_t packed = DeflateZlib(bytes, length, pending.aStored.data(), uint32_t(pending.aStored.size()));
      if (packed == 0) return 0x10000;
      pending.aStored.resize(static_cast<int>(packed));
      break;
    }
    case QKG_LZ4: {
      pending.aStored.resize(static_cast<int>(Lz4FrameBound(length)));
      const uint64_t packed = Lz4CompressFrame(bytes, length, pending.aStored.data(), uint64_t(pending.aStored.size()));
      if (packed == 0) return 0x10000;
      pending.aStored.resize(static_cast<int>(packed));
      break;
    }
    default:
      return 0x10000;
  }
  entry.m_uiStoredSize = uint64_t(pending.aStored.size());
  entry.m_uiStoredCrc = Crc32Compute(pending.aStored.data(), pending.aStored.size());
  entry.m_uiCrc = Crc32Compute(bytes, static_cast<int>(length));
  m_aEntries.push_back(std::move(pending));
  return 0;
}

int PackageWriter::Write(const StrongPtr<VirtualFile>& file) const {
  Qkgheader header;
  header.m_uiEntryCount = uint32_t(m_aEntries.size());
  uint64_t tableSize = 0;
  for (const Pending& pending : m_aEntries)
    tableSize += QkgLookupTableEntry::c_uiFixedSize + pending.oEntry.m_sName.length();
  if (tableSize > 0xFFFFFFFFull) return 0x10000;
  header.m_uiLookupTableSize = uint32_t(tableSize);

  uint64_t offset = Qkgheader::c_uiSize + tableSize;
  Array<QkgLookupTableEntry> entries;
  for (const Pending& pending : m_aEntries) {
    QkgLookupTableEntry entry = pending.oEntry;
    entry.m_uiOffset = offset;
    offset += 8 + entry.m_uiStoredSize;
    entries.push_back(entry);
  }
  int result = header.Write(file);
  for (int i = 0; result == 0 && i < entries.size(); ++i) result = entries[i].Write(file);
  for (int i = 0; result == 0 && i < m_aEntries.size(); ++i) {
    const Array<uint8_t>& stored = m_aEntries[i].aStored;
    uint32_t written = 0;
    result = file->Write(QkgFile::s_sGuardStartCode);
    if (result == 0 && !stored.empty()) result = file->Write(stored.data(), uint32_t(stored.size()), &written);
    if (result == 0 && written != uint32_t(stored.size())) result = c_iResultFileWrite;
    if (result == 0) result = file->Write(QkgFile::s_sGuardEndCode);
  }
  return result;
}

int PackageWriter::WriteToHost(const PhysicalPath& path) const {
  StrongPtr<VirtualFile> file;
  int result = PhysicalFileSystem::NewFile(path, file, false);
  if (result != 0) return result;
  result = Write(file);
  const int closed = file->Close();
  return result != 0 ? result : closed;
}

}  // namespace Arvenne::Core
