#include "engine/filesystem/package_plugin.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>

#include "engine/core/hash.h"
#include "engine/core/log.h"
#include "engine/core/string_functions.h"
#include "engine/filesystem/deflate.h"
#include "engine/filesystem/lz4_frame.h"
#include "engine/filesystem/memory_file.h"
#include "engine/filesystem/physical_file.h"
#include "engine/filesystem/physical_file_system.h"
#include "engine/memory/memory.h"

namespace Arvenne::Core {

namespace {

constexpr uint32_t c_uiGuardSize = 4;

// The most a stored block can decode to: deflate expands at most 1032 times,
// an LZ4 frame at most 255 times (plus the sizes of their headers).
bool PlausibleSize(const QkgLookupTableEntry& entry) {
  switch (entry.m_uiCompression) {
    case QKG_STORED: return entry.m_uiSize == entry.m_uiStoredSize;
    case QKG_ZLIB: return entry.m_uiSize <= entry.m_uiStoredSize * 1032 + 64;
    case QKG_LZ4: return entry.m_uiSize <= entry.m_uiStoredSize * 256 + 64;
    default: return false;
  }
}

// A field the file cannot deliver whole is a damaged file.
template <typename T>
int ReadField(const StrongPtr<VirtualFile>& file, T& value, uint32_t& total) {
  uint32_t got = 0;
  const int result = sizeof(T) == 8 ? file->Read64(&value, 8, &got) : file->Read32(&value, 4, &got);
  if (result != 0) return result;
  if (got != sizeof(T)) return c_iResultFileRead;
  total += got;
  return 0;
}

template <typename T>
int WriteField(const StrongPtr<VirtualFile>& file, T value, uint32_t& total) {
  const int result = file->Write(value);
  if (result == 0) total += sizeof(T);
  return result;
}

}  // namespace

// ---- Header and entries ------------------------------------------------------------

int Qkgheader::Read(const StrongPtr<VirtualFile>& file, uint32_t* count) {
  uint32_t total = 0;
  int r;
  if ((r = ReadField(file, m_uiMagic, total)) || (r = ReadField(file, m_uiVersion, total)) ||
      (r = ReadField(file, m_uiEntryCount, total)) || (r = ReadField(file, m_uiLookupTableSize, total)) ||
      (r = ReadField(file, m_uiReserved0, total)) || (r = ReadField(file, m_uiReserved1, total)) ||
      (r = ReadField(file, m_uiReserved2, total)) || (r = ReadField(file, m_uiReserved3, total)))
    return r;
  if (total != Qkgheader::c_uiSize) return c_iResultFileRead;
  if (count != nullptr) *count = total;
  return 0;
}

int Qkgheader::Write(const StrongPtr<VirtualFile>& file, uint32_t* count) const {
  uint32_t total = 0;
  int r;
  if ((r = WriteField(file, m_uiMagic, total)) || (r = WriteField(file, m_uiVersion, total)) ||
      (r = WriteField(file, m_uiEntryCount, total)) || (r = WriteField(file, m_uiLookupTableSize, total)) ||
      (r = WriteField(file, m_uiReserved0, total)) || (r = WriteField(file, m_uiReserved1, total)) ||
      (r = WriteField(file, m_uiReserved2, total)) || (r = WriteField(file, m_uiReserved3, total)))
    return r;
  if (count != nullptr) *count = total;
  return 0;
}

int QkgLookupTableEntry::Read(const StrongPtr<VirtualFile>& file, uint32_t* count) {
  uint32_t total = 0, name = 0;
  int r = file->Read(m_sName, &name);
  if (r != 0) return r;
  total += name;
  if ((r = ReadField(file, m_uiNameHash, total)) || (r = ReadField(file, m_uiOffset, total)) ||
      (r = ReadField(file, m_uiReserved0, total)) || (r = ReadField(file, m_uiStoredSize, total)) ||
      (r = ReadField(file, m_uiSize, total)) || (r = ReadField(file, m_uiCompression, total)) ||
      (r = ReadField(file, m_uiStoredCrc, total)) || (r = ReadField(file, m_uiCrc, total)) ||
      (r = ReadField(file, m_uiReserved1, total)) || (r = ReadField(file, m_uiReserved2, total)) ||
      (r = ReadField(file, m_uiReserved3, total)) || (r = ReadField(file, m_uiReserved4, total)))
    return r;
  // A field cut short by the end of the table reads as a damaged table.
  if (total != c_uiFixedSize + m_sName.length()) return c_iResultFileRead;
  if (count != nullptr) *count = total;
  return 0;
}

int QkgLookupTableEntry::Write(const StrongPtr<VirtualFile>& file, uint32_t* count) const {
  uint32_t total = 0, name = 0;
  int r = file->Write(m_sName, &name);
  if (r != 0) return r;
  total += name;
  if ((r = WriteField(file, m_uiNameHash, total)) || (r = WriteField(file, m_uiOffset, total)) ||
      (r = WriteField(file, m_uiReserved0, total)) || (r = WriteField(file, m_uiStoredSize, total)) ||
      (r = WriteField(file, m_uiSize, total)) || (r = WriteField(file, m_uiCompression, total)) ||
      (r = WriteField(file, m_uiStoredCrc, total)) || (r = WriteField(file, m_uiCrc, total)) ||
      (r = WriteField(file, m_uiReserved1, total)) || (r = WriteField(file, m_uiReserved2, total)) ||
      (r = WriteField(file, m_uiReserved3, total)) || (r = WriteField(file, m_uiReserved4, total)))
    return r;
  if (count != nullptr) *count = total;
  return 0;
}

namespace {

// ToUpper of eight characters at once: each byte from 'a' to 'z' loses 0x20,
// every other byte (those of 0x80 and above too) stays as it is.
inline uint64_t UpperAscii8(uint64_t bytes) {
  constexpr uint64_t c_uiLow7 = 0x7F7F7F7F7F7F7F7Full, c_uiHigh = 0x8080808080808080ull;
  const uint64_t low = bytes & c_uiLow7;
  const uint64_t atLeastA = low + 0x1F1F1F1F1F1F1F1Full;  // high bit: byte >= 'a'
  const uint64_t beyondZ = low + 0x0505050505050505ull;   // high bit: byte > 'z'
  const uint64_t lower = atLeastA & ~beyondZ & ~bytes & c_uiHigh;
  return bytes - (lower >> 2);
}

}  // namespace

// ---- Name index -------------------------------------------------------------------

// The index's own hash of a name: sixteen bytes per step in two lanes of
// one multiplication each, so that a look-up spends a few nanoseconds on it;
// with `Upper`, of the upper-case form of the bytes, read eight at a time.
template <bool Upper>
uint32_t QkgIndex::NameHash(const char* key, uint32_t length) {
  constexpr uint64_t c_uiOdd1 = 0x9E3779B97F4A7C15ull, c_uiOdd2 = 0xC2B2AE3D27D4EB4Full;
  const auto load = [](const char* from, uint32_t count) {
    uint64_t bytes = 0;
    std::memcpy(&bytes, from, count);
    if constexpr (Upper) bytes = UpperAscii8(bytes);
    return bytes;
  };
  uint64_t a = c_uiOdd1 ^ length, b = c_uiOdd2;
  uint32_t i = 0;
  for (; i + 16 <= length; i += 16) {
    a = std::rotl((a ^ load(key + i, 8)) * c_uiOdd1, 31);
    b = std::rotl((b ^ load(key + i + 8, 8)) * c_uiOdd2, 29);
  }
  const uint32_t left = length - i;
  if (left > 0) {
    a = std::rotl((a ^ load(key + i, left < 8 ? left : 8)) * c_uiOdd1, 31);
    if (left > 8) b = std::rotl((b ^ load(key + i + 8, left - 8)) * c_uiOdd2, 29);
  }
  uint64_t h = a ^ std::rotl(b, 17);
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 33;
  return static_cast<uint32_t>(h);
}

uint32_t QkgIndex::HashOf(const char* key, uint32_t length) { return NameHash<false>(key, length); }

uint32_t QkgIndex::HashOfUpper(const char* key, uint32_t length) { return NameHash<true>(key, length); }

template <bool Upper>
bool QkgIndex::SameName(const char* name, const char* key, uint32_t length) {
  if constexpr (!Upper) {
    return std::memcmp(name, key, length) == 0;
  } else {
    uint32_t i = 0;
    for (; i + 8 <= length; i += 8) {
      uint64_t stored, given;
      std::memcpy(&stored, name + i, 8);
      std::memcpy(&given, key + i, 8);
      if (stored != UpperAscii8(given)) return false;
    }
    for (; i < length; ++i)
      if (name[i] != ToUpper(key[i])) return false;
    return true;
  }
}

uint32_t QkgIndex::RecordField(const Slot& slot, uint32_t field) const {
  uint32_t value;
  std::memcpy(&value, m_aNames.data() + slot.uiRecord + 4 * field, 4);
  return value;
}

void QkgIndex::Reserve(uint32_t count, uint64_t nameBytes) {
  uint64_t slots = 4;
  while (slots < uint64_t(std::max(count, 1u)) * 2) slots *= 2;
  const uint64_t bytes = nameBytes + uint64_t(count) * c_uiRecordHeader;
  if (bytes > uint64_t(m_aNames.size()) && bytes <= 0x7FFFFFFF) m_aNames.reserve(int(bytes));
  Rebuild(static_cast<uint32_t>(slots));
}

void QkgIndex::Rebuild(uint32_t slots) {
  Array<Slot, 0, Memory::OT_FileSystem> old;
  old.swap(m_aSlots);
  m_aSlots = Array<Slot, 0, Memory::OT_FileSystem>(static_cast<int>(slots));
  m_uiShift = 32;
  for (uint32_t s = slots; s > 1; s >>= 1) --m_uiShift;
  // Records stay where they are in the packed block; only slots move.
  const uint32_t mask = slots - 1;
  for (const Slot& slot : old) {
    if (slot.uiRecord == c_uiFree) continue;
    uint32_t at = SlotOf(RecordField(slot, 0));
    while (m_aSlots[int(at)].uiRecord != c_uiFree) at = (at - 1) & mask;
    m_aSlots[int(at)] = slot;
  }
}

template <bool Upper>
const QkgIndex::Slot* QkgIndex::Probe(uint32_t hash, const char* key, uint32_t length) const {
  const Slot* const slots = m_aSlots.data();
  const char* const names = m_aNames.data();
  const uint32_t mask = uint32_t(m_aSlots.size()) - 1;
  const uint16_t tag = TagOf(hash), shortLength = ShortLength(length);
  uint32_t at = SlotOf(hash);
  for (uint32_t probes = 0; probes <= mask; ++probes, at = (at - 1) & mask) {
    const Slot& slot = slots[at];
    if (slot.uiRecord == c_uiFree) return &slot;
    if (slot.usTag != tag || slot.usLength != shortLength) continue;
    const char* const record = names + slot.uiRecord;
    uint32_t fullHash, fullLength;
    std::memcpy(&fullHash, record, 4);
    std::memcpy(&fullLength, record + 8, 4);
    if (fullHash == hash && fullLength == length && SameName<Upper>(record + c_uiRecordHeader, key, length))
      return &slot;
  }
  return nullptr;
}

void QkgIndex::Insert(const char* name, uint32_t length, uint32_t index) {
  if (m_aSlots.empty()) Rebuild(4);
  if (m_uiUsed + 1 > (uint32_t(m_aSlots.size()) + 1) / 2) Rebuild(uint32_t(m_aSlots.size()) * 2);
  const uint32_t hash = HashOf(name, length);
  const Slot* found = Probe(hash, name, length);
  if (found == nullptr || uint64_t(m_aNames.size()) + c_uiRecordHeader + length > 0x7FFFFFFFull) {
    crnlib::crnlib_assert("insert() failed", __FILE__, __LINE__);
    return;
  }
  if (found->uiRecord != c_uiFree) return;  // the first entry of a name keeps it
  Slot& slot = m_aSlots[int(found - m_aSlots.data())];
  slot.uiRecord = uint32_t(m_aNames.size());
  slot.usTag = TagOf(hash);
  slot.usLength = ShortLength(length);
  const uint32_t header[3] = {hash, index, length};
  const char* const bytes = reinterpret_cast<const char*>(header);
  m_aNames.insert(m_aNames.end(), bytes, bytes + c_uiRecordHeader);
  m_aNames.insert(m_aNames.end(), name, name + length);
  ++m_uiUsed;
}

int QkgIndex::Find(const char* key, uint32_t length) const {
  if (m_uiUsed == 0) return -1;
  const Slot* slot = Probe(HashOf(key, length), key, length);
  return slot == nullptr || slot->uiRecord == c_uiFree ? -1 : int(RecordField(*slot, 1));
}

int QkgIndex::FindUpper(const char* key, uint32_t length) const {
  if (m_uiUsed == 0) return -1;
  const Slot* slot = Probe<true>(HashOfUpper(key, length), key, length);
  return slot == nullptr || slot->uiRecord == c_uiFree ? -1 : int(RecordField(*slot, 1));
}

// ---- The plug-in --------------------------------------------------------------------

PathPluginQkg::~PathPluginQkg() = default;

int PathPluginQkg::OpenPackage(const Path& path, StrongPtr<VirtualFile>& file) const {
  file = nullptr;
  if (path.IsVirtualPath()) {
    FileSystemController* controller = FileSystemController::GetInstance();
    if (controller == nullptr) return c_iResultNothingToMount;
    OpenFileDesc desc;
    desc.iBufferingSize = 0;
    desc.bFromAsyncLoading = true;
    return controller->OpenFile(static_cast<const VirtualPath&>(path), file, desc) == 0 ? 0
                                                                                          : c_iResultNothingToMount;
  }
  return PhysicalFileSystem::OpenFile(static_cast<const PhysicalPath&>(path), file) == 0 ? 0
                                                                                         : c_iResultNothingToMount;
}

bool PathPluginQkg::CheckEntries(uint64_t tableEnd) const {
  for (const QkgLookupTableEntry& entry : m_aEntries) {
    const char* problem = nullptr;
    if (entry.m_uiCompression > QKG_LZ4)
      problem = "unknown compression";
    else if (entry.m_uiOffset < tableEnd || entry.m_uiOffset > m_uiPackageSize ||
             m_uiPackageSize - entry.m_uiOffset < 2 * c_uiGuardSize ||
             entry.m_uiStoredSize > m_uiPackageSize - entry.m_uiOffset - 2 * c_uiGuardSize)
      problem = "block outside the package";
    else if (entry.m_uiSize > 0xFFFFFFFFull || !PlausibleSize(entry))
      problem = "size its stored bytes cannot hold";
    if (problem == nullptr) continue;
    QV_LOG_ERROR(LOG_ASSETS, "PathPluginQkg::Parse", "Damaged package %s: entry %s has a %s", m_oPath->c_str(),
                 entry.m_sName.c_str(), problem);
    return false;
  }
  return true;
}

int PathPluginQkg::Parse(const Path& path, StorageDevice device) {
  m_eStorageDevice = device;
  m_oPath = path;
  int result = OpenPackage(path, m_xFile);
  if (result != 0) return result;
  m_uiPackageSize = m_xFile->GetSize();

  Qkgheader header;
  result = header.Read(m_xFile);
  if (result != 0) {
    QV_LOG_ERROR(LOG_ASSETS, "PathPluginQkg::Parse", "Damaged package %s: the header cannot be read", path.c_str());
    return result;
  }
  if (header.m_uiMagic != Qkgheader::c_uiMagic) return c_iResultNothingToMount;
  if (header.m_uiVersion != Qkgheader::c_uiVersion) {
    QV_LOG_ERROR(LOG_ASSETS, "PathPluginQkg::Parse", "Package %s refused: version %u, where this build reads version %u",
                 path.c_str(), header.m_uiVersion, Qkgheader::c_uiVersion);
    return c_iResultFileUnpack;
  }

  // The table must lie inside the file and hold its entries' fixed parts, so
  // neither the buffer nor the entry array can grow beyond the file's size.
  const uint64_t tableEnd = uint64_t(Qkgheader::c_uiSize) + header.m_uiLookupTableSize;
  if (tableEnd > m_uiPackageSize ||
      uint64_t(header.m_uiEntryCount) * QkgLookupTableEntry::c_uiFixedSize > header.m_uiLookupTableSize) {
    QV_LOG_ERROR(LOG_ASSETS, "PathPluginQkg::Parse", "Damaged package %s: %u entries in a table of %u bytes",
                 path.c_str(), header.m_uiEntryCount, header.m_uiLookupTableSize);
    return c_iResultFileRead;
  }

  m_aEntries.clear();
  m_aEntries.resize(static_cast<int>(header.m_uiEntryCount));
  m_oIndex.Reserve(header.m_uiEntryCount);

  const uint32_t tableSize = header.m_uiLookupTableSize;
  uint8_t* table = static_cast<uint8_t*>(QV_ALLOC(std::max(tableSize, 1u), 16, Memory::OT_FileSystem));
  if (table == nullptr) return 0x10000;
  uint32_t got = 0;
  result = m_xFile->Read(table, tableSize, &got);
  if (result == 0 && got != tableSize) result = c_iResultFileRead;
  if (result == 0) {
    StrongPtr<MemoryFile> memory(MemoryFile::New());
    MemoryFile::Desc desc;
    desc.oPath = MemoryFile::s_oMemoryDrive;
    desc.pData = table;
    desc.bInPlace = true;
    desc.uiSize = got;
    result = memory->Create(&desc);
    const StrongPtr<VirtualFile> reader(memory.Get());
    for (int i = 0; result == 0 && i < m_aEntries.size(); ++i) {
      QkgLookupTableEntry& entry = m_aEntries[i];
      result = entry.Read(reader);
      if (result != 0) break;
      entry.m_sName = PhysicalPath(entry.m_sName).AsString();
      entry.m_uiNameHash = FNVHash(entry.m_sName.c_str(), 0);
    }
    memory->Close();
  }
  QV_FREE(table);
  if (result != 0) {
    QV_LOG_ERROR(LOG_ASSETS, "PathPluginQkg::Parse", "Damaged package %s: the lookup table cannot be read",
                 path.c_str());
    m_aEntries.clear();
    return result;
  }
  if (!CheckEntries(tableEnd)) {
    m_aEntries.clear();
    return c_iResultFileRead;
  }
  uint64_t nameBytes = 0;
  for (const QkgLookupTableEntry& entry : m_aEntries) nameBytes += entry.m_sName.length();
  m_oIndex.Reserve(uint32_t(m_aEntries.size()), nameBytes);
  for (int i = 0; i < m_aEntries.size(); ++i) {
    const String& name = m_aEntries[i].m_sName;
    m_oIndex.Insert(name.c_str(), uint32_t(name.length()), uint32_t(i));
  }

  m_pPhysicalFile = m_xFile->IsPhysicalFile() ? static_cast<PhysicalFile*>(m_xFile.Get()) : nullptr;
  return 0;
}

bool PathPluginQkg::Equals(const Path& path) const { return !m_oPath.IsNull() && *m_oPath.Get() == path; }

PhysicalPath PathPluginQkg::GetAbsolutePath(const PhysicalPath& path) const {
  return PhysicalFileSystem::MakeAbsolute(path, m_eStorageDevice);
}

PhysicalPath PathPluginQkg::GetRelativePath(const PhysicalPath& path) const {
  if (!path.IsAbsolute()) return path;
  return PhysicalPath(path.Subtract(FileSystemController::GetStorageDeviceName(m_eStorageDevice)));
}

const QkgLookupTableEntry* PathPluginQkg::GetLookupTableEntry(const PhysicalPath& path) const {
  // The key is upper-cased as it is hashed and compared: a look-up copies
  // and allocates nothing unless the path must be made relative first. A
  // drive is only looked for in a key whose second character is a colon.
  const auto find = [this](const String& key) -> const QkgLookupTableEntry* {
    const uint64_t length = key.length();
    const int index = length > 0x7FFFFFFFull ? -1 : m_oIndex.FindUpper(key.c_str(), uint32_t(length));
    return index < 0 ? nullptr : &m_aEntries[index];
  };
  const String& text = path.AsString();
  if (text.length() >= 3 && text[1] == ':' && path.IsAbsolute()) return find(GetRelativePath(path).AsString());
  return find(text);
}

int PathPluginQkg::Access(const VirtualPath& path, const PhysicalPath& real, VirtualFAT& fat) {
  const PhysicalPath relative = GetRelativePath(real);
  if (GetLookupTableEntry(relative) == nullptr) return c_iResultNotHeld;
  fat = VirtualFAT(this, path, relative, m_eStorageDevice);
  return 0;
}

int PathPluginQkg::OpenFile(const VirtualFAT& fat, StrongPtr<VirtualFile>& file, const OpenFileDesc&) {
  file = nullptr;
  const QkgLookupTableEntry* entry =
      fat.m_oRealPath.IsNull() ? nullptr : GetLookupTableEntry(static_cast<const PhysicalPath&>(fat.m_oRealPath));
  if (entry == nullptr) return c_iResultFileOpen;
  StrongPtr<QkgFile> opened(QkgFile::New());
  QkgFile::Desc desc;
  desc.oPath = fat.m_oPath;
  desc.uiSize = static_cast<uint32_t>(entry->m_uiSize);
  desc.pEntry = entry;
  desc.pPlugin = this;
  const int result = opened->Create(&desc);
  if (result != 0) return result;
  file = opened.Get();
  return 0;
}

int PathPluginQkg::GetFileList(const PhysicalPath& folder, Array<PhysicalPath>& out, bool, bool recursive) {
  const PhysicalPath absoluteFolder = GetAbsolutePath(folder);
  for (const QkgLookupTableEntry& entry : m_aEntries) {
    const PhysicalPath absolute = GetAbsolutePath(PhysicalPath(entry.m_sName));
    if ((recursive && absoluteFolder.IsParentOf(absolute)) || absolute.GetParent() == absoluteFolder)
      out.push_back(absolute);
  }
  return 0;
}

int PathPluginQkg::ReadAtPos(void* buffer, uint64_t position, uint32_t size, uint32_t* count) {
  if (count != nullptr) *count = 0;
  if (position > m_uiPackageSize || size > m_uiPackageSize - position) return c_iResultFileRead;
  uint32_t got = 0;
  int result;
  if (m_pPhysicalFile != nullptr) {
    result = m_pPhysicalFile->ReadAt(buffer, position, size, &got);
  } else {
    // Any other file has one position: readers take turns.
    Lock lock(m_oMutex);
    if (position > 0xFFFFFFFFull) return c_iResultFileRead;
    if (m_xFile->Tell() != position) m_xFile->Seek(static_cast<int>(position), VirtualFile::FROM_START);
    result = m_xFile->Read(buffer, size, &got);
  }
  if (count != nullptr) *count = got;
  if (result == 0 && got != size) result = c_iResultFileRead;
  return result;
}

// ---- Files of a package ---------------------------------------------------------------

QkgFile* QkgFile::New() { return QV_NEW(Memory::OT_FileSystem) QkgFile(); }

QkgFile::~QkgFile() {
  ReleaseDecoder();
  if (m_pInput != m_pOutput) QV_FREE(m_pInput);
  QV_FREE(m_pOutput);
}

int QkgFile::CheckGuards() const {
  uint8_t start[c_uiGuardSize], end[c_uiGuardSize];
  const uint64_t endPosition = m_oEntry.m_uiOffset + c_uiGuardSize + m_oEntry.m_uiStoredSize;
  if (m_xPlugin->ReadAtPos(start, m_oEntry.m_uiOffset, c_uiGuardSize, nullptr) != 0 ||
      m_xPlugin->ReadAtPos(end, endPosition, c_uiGuardSize, nullptr) != 0)
    return c_iResultFileRead;
  uint32_t startCode, endCode;
  std::memcpy(&startCode, start, 4);
  std::memcpy(&endCode, end, 4);
  return startCode == s_sGuardStartCode && endCode == s_sGuardEndCode ? 0 : c_iResultFileRead;
}

int QkgFile::Create(const Desc* desc) {
  if (desc->pEntry == nullptr || desc->pPlugin == nullptr) return c_iResultFileOpen;
  VirtualFile::Desc base;
  base.oPath = desc->oPath;
  base.uiSize = static_cast<uint32_t>(desc->pEntry->m_uiSize);
  if (VirtualFile::Create(&base) != 0) return c_iResultFileOpen;
  m_xPlugin = desc->pPlugin;
  m_oEntry = *desc->pEntry;
  m_bCrcCheck = GetStreamedCrcCheck();
  if (CheckGuards() != 0) {
    QV_LOG_ERROR(LOG_ASSETS, "QkgFile::Create", "Damaged package entry %s: its block guards are wrong",
                 m_oEntry.m_sName.c_str());
    return c_iResultFileRead;
  }
  m_pOutput = static_cast<uint8_t*>(QV_ALLOC(c_uiChunkSize, 16, Memory::OT_FileSystem));
  if (m_pOutput == nullptr) return 0x10000;
  if (m_oEntry.m_uiCompression == QKG_STORED) {
    m_pInput = m_pOutput;
  } else {
    m_pInput = static_cast<uint8_t*>(QV_ALLOC(c_uiChunkSize, 16, Memory::OT_FileSystem));
    if (m_pInput == nullptr) return 0x10000;
  }
  if (const int result = InitDecoder(); result != 0) return result;
  // An empty file is read by nobody: whether its stream really is empty is
  // decided now, so that a size lowered to 0 cannot pass for an empty file.
  if (m_uiSize == 0) return FinishContent();
  return 0;
}

void QkgFile::SetCrcCheck(bool check) {
  m_bCrcCheck = check;
  if (NothingDecodedYet()) m_bChecking = check;
}

namespace {
#ifdef NDEBUG
std::atomic<bool> s_bStreamedCrcCheck{false};
#else
std::atomic<bool> s_bStreamedCrcCheck{true};
#endif
}  // namespace

void QkgFile::SetStreamedCrcCheck(bool check) { s_bStreamedCrcCheck.store(check, std::memory_order_relaxed); }

bool QkgFile::GetStreamedCrcCheck() { return s_bStreamedCrcCheck.load(std::memory_order_relaxed); }

int QkgFile::InitDecoder() {
  m_uiOutCursor = m_uiOutFill = m_uiInCursor = m_uiInFill = 0;
  m_uiStoredConsumed = 0;
  m_uiDecodedPosition = 0;
  m_uiDecodedTotal = 0;
  m_bDecoderEnded = false;
  m_uiStoredCrc = m_uiDecodedCrc = Crc32Init();
  m_bChecking = m_bCrcCheck;
  m_bFinished = false;
  m_iFinishResult = 0;
  if (m_oEntry.m_uiCompression == QKG_ZLIB && m_pInflater == nullptr)
    m_pInflater = QV_NEW(Memory::OT_FileSystem) Inflater(true);
  if (m_oEntry.m_uiCompression == QKG_LZ4 && m_pLz4 == nullptr)
    m_pLz4 = QV_NEW(Memory::OT_FileSystem) Lz4FrameDecoder();
  if ((m_pInflater != nullptr && !m_pInflater->IsValid()) || (m_pLz4 != nullptr && !m_pLz4->IsValid())) return 0x10000;
  return 0;
}

void QkgFile::ReleaseDecoder() {
  delete m_pInflater;
  m_pInflater = nullptr;
  delete m_pLz4;
  m_pLz4 = nullptr;
}

void QkgFile::Restart() {
  if (m_pInflater != nullptr) m_pInflater->Reset();
  if (m_pLz4 != nullptr) m_pLz4->Reset();
  InitDecoder();
}

int QkgFile::Damaged(const char* problem) {
  QV_LOG_ERROR(LOG_ASSETS, "QkgFile::Read", "Damaged package entry %s: %s", m_oEntry.m_sName.c_str(), problem);
  return 0x10000;
}

int QkgFile::Refill() {
  const bool stored = m_oEntry.m_uiCompression == QKG_STORED;
  if (m_uiInCursor == m_uiInFill) {
    if (m_uiStoredConsumed == m_oEntry.m_uiStoredSize) {
      return stored || m_bDecoderEnded ? 0x10000 : Damaged("its stream ends before its stored bytes say");
    }
    const uint32_t chunk =
        static_cast<uint32_t>(std::min<uint64_t>(m_oEntry.m_uiStoredSize - m_uiStoredConsumed, c_uiChunkSize));
    uint32_t got = 0;
    const int result =
        m_xPlugin->ReadAtPos(m_pInput, m_oEntry.m_uiOffset + c_uiGuardSize + m_uiStoredConsumed, chunk, &got);
    if (result != 0) return result;
    m_uiStoredConsumed += got;
    // Plain bytes are checked as content, whichever way they were read.
    if (m_bChecking && !stored) {
      m_uiStoredCrc = Crc32Update(m_uiStoredCrc, m_pInput, int(got));
      if (m_uiStoredConsumed == m_oEntry.m_uiStoredSize && Crc32Finish(m_uiStoredCrc) != m_oEntry.m_uiStoredCrc)
        return Damaged("the checksum of its stored bytes differs");
    }
    m_uiInCursor = 0;
    m_uiInFill = got;
  }
  m_uiOutCursor = m_uiOutFill = 0;
  if (stored) {
    m_uiOutFill = m_uiInFill;
    m_uiInCursor = m_uiInFill;
  } else {
    if (m_bDecoderEnded) return Damaged("bytes follow the end of its stream");
    uint32_t consumed = 0, produced = 0;
    bool ended, failed;
    if (m_pInflater != nullptr) {
      const Inflater::Status status = m_pInflater->Run(m_pInput + m_uiInCursor, m_uiInFill - m_uiInCursor, m_pOutput,
                                                       c_uiChunkSize, consumed, produced);
      ended = status == Inflater::INFLATE_END;
      failed = status == Inflater::INFLATE_ERROR;
    } else {
      const Lz4FrameDecoder::Status status = m_pLz4->Run(m_pInput + m_uiInCursor, m_uiInFill - m_uiInCursor,
                                                         m_pOutput, c_uiChunkSize, consumed, produced);
      ended = status == Lz4FrameDecoder::LZ4_END;
      failed = status == Lz4FrameDecoder::LZ4_ERROR;
    }
    if (failed) return Damaged("its stream cannot be decoded");
    m_bDecoderEnded = ended;
    m_uiInCursor += consumed;
    m_uiOutFill = produced;
    m_uiDecodedTotal += produced;
    // The declared size is the content's size: a stream that decodes to
    // more, or ends with less, is not the file the table describes.
    if (m_uiDecodedTotal > m_uiSize) return Damaged("it decodes to more bytes than its size");
    if (ended && m_uiDecodedTotal < m_uiSize) return Damaged("it decodes to fewer bytes than its size");
    // A decoder that takes nothing and gives nothing would never progress.
    if (consumed == 0 && produced == 0 && !ended) return Damaged("its stream stops making progress");
  }
  if (m_bChecking) m_uiDecodedCrc = Crc32Update(m_uiDecodedCrc, m_pOutput, int(m_uiOutFill));
  return 0;
}

int QkgFile::FinishContent() {
  if (m_bFinished || m_uiDecodedPosition < m_uiSize) return m_iFinishResult;
  m_bFinished = true;
  int result = 0;
  if (m_oEntry.m_uiCompression != QKG_STORED) {
    if (m_uiOutCursor < m_uiOutFill) {
      result = Damaged("it decodes to more bytes than its size");
    } else {
      // The stream must end where the content does; its end marker and
      // checksum trailer may still wait in the stored bytes.
      while (result == 0 && !m_bDecoderEnded) {
        result = Refill();
        if (result == 0 && m_uiOutFill != 0) result = Damaged("it decodes to more bytes than its size");
      }
      if (result == 0 && (m_uiInCursor < m_uiInFill || m_uiStoredConsumed < m_oEntry.m_uiStoredSize))
        result = Damaged("bytes follow the end of its stream");
    }
  }
  if (result == 0 && m_bChecking) {
    if (m_oEntry.m_uiCompression == QKG_STORED && Crc32Finish(m_uiDecodedCrc) != m_oEntry.m_uiStoredCrc)
      result = Damaged("the checksum of its stored bytes differs");
    else if (Crc32Finish(m_uiDecodedCrc) != m_oEntry.m_uiCrc)
      result = Damaged("the checksum of its content differs");
  }
  m_iFinishResult = result;
  return result;
}

int QkgFile::InternalRead(void* data, uint32_t length, uint32_t* read) {
  uint8_t* out = static_cast<uint8_t*>(data);
  const uint32_t wanted = std::min(length, m_uiSize > m_uiDecodedPosition ? m_uiSize - m_uiDecodedPosition : 0u);
  // A read of the whole content from its start is checked against the
  // table's checksums, whatever the streamed check says.
  if (!m_bChecking && NothingDecodedYet() && wanted == m_uiSize) m_bChecking = true;
  uint32_t delivered = 0;
  while (delivered < wanted) {
    if (m_uiOutCursor < m_uiOutFill) {
      const uint32_t n = std::min(wanted - delivered, m_uiOutFill - m_uiOutCursor);
      std::memcpy(out + delivered, m_pOutput + m_uiOutCursor, n);
      m_uiOutCursor += n;
      m_uiDecodedPosition += n;
      delivered += n;
      continue;
    }
    if (m_oEntry.m_uiCompression == QKG_STORED) {
      // Plain bytes go straight to the caller: no chunk is read for a
      // small request.
      const uint32_t n = wanted - delivered;
      uint32_t got = 0;
      const int result = m_xPlugin->ReadAtPos(out + delivered, m_oEntry.m_uiOffset + c_uiGuardSize + m_uiStoredConsumed,
                                              n, &got);
      if (m_bChecking) m_uiDecodedCrc = Crc32Update(m_uiDecodedCrc, out + delivered, int(got));
      m_uiStoredConsumed += got;
      m_uiDecodedPosition += got;
      delivered += got;
      if (result != 0) {
        if (read != nullptr) *read = delivered;
        return result;
      }
      continue;
    }
    const int result = Refill();
    if (result != 0) {
      if (read != nullptr) *read = delivered;
      return result;
    }
  }
  if (read != nullptr) *read = delivered;
  return FinishContent();
}

int QkgFile::InternalSeek(uint32_t position, uint32_t* newPosition) {
  const uint32_t target = std::min(position, m_uiSize);
  if (!m_bChecking && m_oEntry.m_uiCompression == QKG_STORED) {
    // A pass that computes no checksum may jump: plain bytes are found by
    // their position alone. Going back starts a new pass all the same, which
    // a whole read may then check.
    if (target < m_uiDecodedPosition) Restart();
    m_uiOutCursor = m_uiOutFill = m_uiInCursor = m_uiInFill = 0;
    m_uiStoredConsumed = target;
    m_uiDecodedPosition = target;
    if (newPosition != nullptr) *newPosition = target;
    return 0;
  }
  if (target < m_uiDecodedPosition) Restart();
  while (m_uiDecodedPosition < target) {
    if (m_uiOutCursor < m_uiOutFill) {
      const uint32_t n = std::min(target - m_uiDecodedPosition, m_uiOutFill - m_uiOutCursor);
      m_uiOutCursor += n;
      m_uiDecodedPosition += n;
      continue;
    }
    const int result = Refill();
    if (result != 0) {
      if (newPosition != nullptr) *newPosition = m_uiDecodedPosition;
      return result;
    }
  }
  if (newPosition != nullptr) *newPosition = m_uiDecodedPosition;
  return FinishContent();
}

}  // namespace Arvenne::Core
