// Package files (".QKG"): one host file holding many data files, each stored
// plain, as a zlib stream or as an LZ4 frame, found through a lookup table
// right after the header.
//
// Layout (little-endian): a 48-byte header ("QQKG", version 2, entry count,
// table size, four reserved 64-bit words); the table (entries one after the
// other, each a 32-bit name length, the name, then 80 bytes of fields); the
// data blocks, each "QKGB", the stored bytes, "QKGE", anywhere after the
// table. Names are relative to the default storage device's folder, upper
// case, with "\" or "/" separators.
//
// The reader trusts nothing in the file: the table must fit the file, every
// entry's block (guards included) must lie inside the file after the table,
// a declared size must be one its stored bytes can decode to, and each block's
// guards are compared when the entry is opened. A damaged package fails to
// mount with 0x10010; nothing is allocated from a size the file declares
// beyond what the file holds.
#pragma once

#include <cstdint>

#include "engine/core/array.h"
#include "engine/core/mutex.h"
#include "engine/core/string.h"
#include "engine/filesystem/path_plugin.h"
#include "engine/filesystem/virtual_file.h"

namespace Arvenne::Core {

class PhysicalFile;
class Inflater;
class Lz4FrameDecoder;

enum QkgCompression : uint32_t { QKG_STORED = 0, QKG_ZLIB = 1, QKG_LZ4 = 2 };

struct Qkgheader {
  static constexpr uint32_t c_uiMagic = 0x474B5151;  // "QQKG"
  static constexpr uint32_t c_uiVersion = 2;
  static constexpr uint32_t c_uiSize = 48;

  uint32_t m_uiMagic = c_uiMagic;
  uint32_t m_uiVersion = c_uiVersion;
  uint32_t m_uiEntryCount = 0;
  uint32_t m_uiLookupTableSize = 0;
  uint64_t m_uiReserved0 = 0;
  uint64_t m_uiReserved1 = 0;
  uint64_t m_uiReserved2 = 0;
  uint64_t m_uiReserved3 = 0;

  // The first failing field's result is returned; `count` receives the bytes.
  int Read(const StrongPtr<VirtualFile>& file, uint32_t* count = nullptr);
  int Write(const StrongPtr<VirtualFile>& file, uint32_t* count = nullptr) const;
};

struct QkgLookupTableEntry {
  // Bytes of an entry besides its name's characters.
  static constexpr uint32_t c_uiFixedSize = 84;

  String m_sName;
  uint32_t m_uiNameHash = 0;
  uint64_t m_uiOffset = 0;
  uint64_t m_uiReserved0 = 0;
  uint64_t m_uiStoredSize = 0;
  uint64_t m_uiSize = 0;
  uint32_t m_uiCompression = QKG_STORED;
  uint32_t m_uiStoredCrc = 0;
  uint32_t m_uiCrc = 0;
  uint64_t m_uiReserved1 = 0;
  uint64_t m_uiReserved2 = 0;
  uint64_t m_uiReserved3 = 0;
  uint64_t m_uiReserved4 = 0;

  int Read(const StrongPtr<VirtualFile>& file, uint32_t* count = nullptr);
  int Write(const StrongPtr<VirtualFile>& file, uint32_t* count = nullptr) const;
};

// The name index: open addressing over a power-of-two slot count, at most
// half full, probing downwards from the slot the name's hash picks (a hash
// of its own, quicker than the package hashes on names of a few dozen bytes);
// names compared byte for byte. A slot is eight bytes (so that the slots of a
// large package stay in the processor's caches): where the name's record
// lies in one packed block of the indexed names, sixteen bits of the name's
// hash and its length, so that a probe rejects almost every other name
// without leaving the slot array. A record holds the name's full hash, its
// entry index, its length and its bytes; a match is confirmed there with a
// single compare.
class QkgIndex {
 public:
  // The first insertion of a name wins; the name's bytes are copied.
  void Insert(const char* name, uint32_t length, uint32_t index);
  // The entry index, or -1.
  int Find(const char* key, uint32_t length) const;
  // The entry index of the upper-case form (ToUpper) of `key`, or -1: the
  // key is folded as it is hashed and compared, never copied.
  int FindUpper(const char* key, uint32_t length) const;
  // HashOf the upper-case form of `key`, in one pass over its bytes.
  static uint32_t HashOfUpper(const char* key, uint32_t length);
  // Room for `count` names of `nameBytes` bytes in all.
  void Reserve(uint32_t count, uint64_t nameBytes = 0);
  bool IsEmpty() const { return m_uiUsed == 0; }

 private:
  static constexpr uint32_t c_uiFree = 0xFFFFFFFFu;
  struct Slot {
    uint32_t uiRecord = c_uiFree;  // offset of the name's record in m_aNames
    uint16_t usTag = 0;            // the low bits of HashOf the name
    uint16_t usLength = 0;         // the name's length, at most 0xFFFF
  };
  static_assert(sizeof(Slot) == 8);
  // A record: hash, entry index, length (32-bit each), then the bytes.
  static constexpr uint32_t c_uiRecordHeader = 12;
  static uint32_t HashOf(const char* key, uint32_t length);
  template <bool Upper>
  static uint32_t NameHash(const char* key, uint32_t length);
  template <bool Upper>
  static bool SameName(const char* name, const char* key, uint32_t length);
  static uint16_t TagOf(uint32_t hash) { return static_cast<uint16_t>(hash); }
  static uint16_t ShortLength(uint32_t length) { return length < 0xFFFFu ? static_cast<uint16_t>(length) : 0xFFFFu; }
  uint32_t RecordField(const Slot& slot, uint32_t field) const;
  uint32_t SlotOf(uint32_t hash) const { return m_uiShift >= 32 ? 0 : hash >> m_uiShift; }
  void Rebuild(uint32_t slots);
  // The slot of a name, or of the free slot where it would go; null after a
  // full cycle of used slots.
  // With `Upper`, the names are compared with the upper-case form of `key`.
  template <bool Upper = false>
  const Slot* Probe(uint32_t hash, const char* key, uint32_t length) const;

  Array<Slot, 0, Memory::OT_FileSystem> m_aSlots;
  Array<char, 0, Memory::OT_FileSystem> m_aNames;
  uint32_t m_uiShift = 32;
  uint32_t m_uiUsed = 0;
};

class PathPluginQkg final : public PathPlugin {
 public:
  ~PathPluginQkg() override;
  uint32_t SizeOf() const override { return sizeof(PathPluginQkg); }

  // Opens the package (a virtual path through the controller, a host path
  // directly) and reads its table. 0x10014: cannot be opened or wrong magic;
  // 0x10009: wrong version; 0x10010: damaged table.
  int Parse(const Path& path, StorageDevice device) override;
  bool Equals(const Path& path) const override;
  bool CanRead(const Path&) const override { return true; }
  bool CanCreate(const PhysicalPath&) const override { return false; }
  int NewFile(const VirtualPath&, const PhysicalPath&, StrongPtr<VirtualFile>& file, bool) override {
    file = nullptr;
    return 0x1000B;
  }
  bool CanCreateDirectory(const PhysicalPath&) const override { return false; }
  int MakeDirectory(const PhysicalPath&) override { return c_iResultNotProvided; }
  int OpenFile(const VirtualFAT& fat, StrongPtr<VirtualFile>& file, const OpenFileDesc& desc) override;
  int GetFileList(const PhysicalPath& folder, Array<PhysicalPath>& out, bool includeFolders,
                  bool recursive) override;
  int Access(const VirtualPath& path, const PhysicalPath& real, VirtualFAT& fat) override;
  bool IsDirectory(const VirtualFAT&) const override { return false; }

  // The entry of a path relative to the default device's folder (an absolute
  // path is made relative first); null when the package lacks it.
  const QkgLookupTableEntry* GetLookupTableEntry(const PhysicalPath& path) const;
  const Array<QkgLookupTableEntry>& GetLookupTableEntries() const { return m_aEntries; }
  PathProxy GetPathPluginName() const { return m_oPath; }
  uint64_t GetPackageSize() const { return m_uiPackageSize; }
  // Reads package bytes at a 64-bit position; safe from several threads.
  int ReadAtPos(void* buffer, uint64_t position, uint32_t size, uint32_t* count);

 private:
  PhysicalPath GetAbsolutePath(const PhysicalPath& path) const;
  PhysicalPath GetRelativePath(const PhysicalPath& path) const;
  int OpenPackage(const Path& path, StrongPtr<VirtualFile>& file) const;
  // Checks every entry against the package's size; logs the first bad one.
  bool CheckEntries(uint64_t tableEnd) const;

  Array<QkgLookupTableEntry> m_aEntries;
  QkgIndex m_oIndex;
  PathProxy m_oPath;
  StrongPtr<VirtualFile> m_xFile;
  PhysicalFile* m_pPhysicalFile = nullptr;
  uint64_t m_uiPackageSize = 0;
  CriticalSection m_oMutex;  // serialises reads of a package that is not a host file
};

// One entry of a package, decoded in 256 KiB chunks.
//
// Damage shows as an error, never as different bytes: the decoded content
// must end exactly at the size the table declares (more or fewer bytes is a
// damaged entry), and the checksums of the stored and decoded bytes are
// compared with the table's whenever a pass over the entry computed them. A
// pass computes them when the file is read whole in one read from its start,
// when SetCrcCheck asked for it, and for every pass while the streamed check
// is on (by default in debug builds; the console variable
// "Engine.FileSystem.CheckPackageCrc" switches it).
class QkgFile final : public VirtualFile {
 public:
  static constexpr uint32_t c_uiChunkSize = 0x40000;
  static constexpr uint32_t s_sGuardStartCode = 0x42474B51;  // "QKGB"
  static constexpr uint32_t s_sGuardEndCode = 0x45474B51;    // "QKGE"

  struct Desc : VirtualFile::Desc {
    const QkgLookupTableEntry* pEntry = nullptr;
    PathPluginQkg* pPlugin = nullptr;
  };

  static QkgFile* New();
  ~QkgFile() override;
  uint32_t SizeOf() const override { return sizeof(QkgFile); }

  using VirtualFile::Create;
  // 0x1000C without an entry; 0x10010 when a guard of the block is wrong.
  int Create(const Desc* desc);
  using VirtualFile::Write;
  int Write(const void*, uint32_t, uint32_t* written) override {
    if (written != nullptr) *written = 0;
    return c_iResultFileReadOnly;
  }
  int OpenStream(const VirtualPath&) override { return 0x10000; }

  // With the check on, a file read or skipped to its end fails (0x10000)
  // when a checksum differs from the table's. Asked for before the first
  // byte is read, it covers the current pass; otherwise the next one.
  void SetCrcCheck(bool check);
  // The check of streamed reads, for every file opened from now on.
  static void SetStreamedCrcCheck(bool check);
  static bool GetStreamedCrcCheck();

 protected:
  QkgFile() = default;
  int InternalRead(void* data, uint32_t length, uint32_t* read) override;
  int InternalSeek(uint32_t position, uint32_t* newPosition) override;

 private:
  int InitDecoder();
  void ReleaseDecoder();
  void Restart();
  // Decodes the next piece into the output buffer.
  int Refill();
  // At the end of the content: the decoder must end there too, and the
  // checksums computed on the way must match. Runs once per pass.
  int FinishContent();
  int Damaged(const char* problem);
  bool NothingDecodedYet() const { return m_uiDecodedPosition == 0 && m_uiStoredConsumed == 0; }
  int CheckGuards() const;

  StrongPtr<PathPluginQkg> m_xPlugin;  // kept alive while the file is open
  QkgLookupTableEntry m_oEntry;
  uint8_t* m_pOutput = nullptr;
  uint8_t* m_pInput = nullptr;
  uint32_t m_uiOutCursor = 0;
  uint32_t m_uiOutFill = 0;
  uint32_t m_uiInCursor = 0;
  uint32_t m_uiInFill = 0;
  uint64_t m_uiStoredConsumed = 0;  // stored bytes fetched from the package
  uint32_t m_uiDecodedPosition = 0;
  Inflater* m_pInflater = nullptr;
  Lz4FrameDecoder* m_pLz4 = nullptr;
  bool m_bDecoderEnded = false;
  uint64_t m_uiDecodedTotal = 0;  // bytes the decoder produced in this pass
  uint32_t m_uiStoredCrc = 0xFFFFFFFF;
  uint32_t m_uiDecodedCrc = 0xFFFFFFFF;
  bool m_bCrcCheck = false;  // asked for through SetCrcCheck or the streamed check
  bool m_bChecking = false;  // this pass computes the checksums
  bool m_bFinished = false;  // FinishContent ran in this pass
  int m_iFinishResult = 0;
};

}  // namespace Arvenne::Core
