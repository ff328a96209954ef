#include "engine/core/string_id.h"

#include <atomic>
#include <new>

#include "engine/core/hash.h"
#include "engine/core/log.h"
#include "engine/core/mutex.h"
#include "engine/core/result.h"
#include "engine/memory/memory.h"
#include "engine/memory/virtual_memory_buffer.h"

namespace Arvenne {

namespace {

// One interned text: 16 bytes from the table memory. Beside the chain link
// the entry keeps the hash's bits above the bucket's (the bucket's own bits
// are the same for every entry of the chain) and the text's length, so a
// probe rejects the other texts of its bucket without touching them, and
// confirms a match with one compare of known size.
struct StringIdEntry {
  const char* pText;
  int32_t iNext;   // offset of the next entry of the bucket, -1 ends the chain
  uint32_t uiKey;  // EntryKey
};
static_assert(sizeof(StringIdEntry) == 16);

constexpr int32_t c_iNoEntry = -1;
constexpr uint32_t c_uiBucketMask = StringId::c_uiBucketCount - 1;
// Lengths from this one up share the key's length field and compare whole.
constexpr uint32_t c_uiLongText = c_uiBucketMask;

constexpr uint32_t EntryKey(uint32_t hash, size_t length) {
  return (hash & ~c_uiBucketMask) | (length < c_uiLongText ? uint32_t(length) : c_uiLongText);
}


}  // namespace

// The process-wide table. Its storage is never destroyed, so identifiers
// built or copied by static destructors after main still find it (until
// ShutDown).
class StringIdInternal {
 public:
  StringIdInternal() {
    for (std::atomic<int32_t>& head : m_aHeads) head.store(c_iNoEntry, std::memory_order_relaxed);
    for (Core::Mutex& lock : m_aBucketLocks) lock.Create();
    m_xMemoryLock.Create();
  }

  // Builds the table memory and registers the shared empty text; false
  // (logged) when the range cannot be reserved or committed.
  bool Initialise() {
    auto* pool = QV_NEW(Memory::MakeTag(Memory::OT_StringId)) Memory::VirtualMemoryBuffer(
        Memory::MakeTag(Memory::OT_StringId), 0);
    if (pool->Reserve(StringId::c_uiPoolReservedBytes) != c_iResultOk ||
        pool->Commit(StringId::c_uiPoolInitialCommit) != c_iResultOk) {
      QV_LOG_ERROR(0, "StringId::GetStringIdInternal", "Cannot set up the string identifier table");
      delete pool;
      return false;
    }
    StringId::s_pMemoryPool = pool;
    StringId::s_pCurrentPosMemPool = pool->GetBase();
    m_pBase = pool->GetBase();
    return Insert(0, 0, Detail::c_acEmptyText, 0, StringId::ST_Static) != nullptr;
  }

  // The text of the bucket's entry equal to `text` (`length` bytes before its
  // terminator), or null. Safe without the bucket lock: an entry is complete
  // before the head that reaches it is published, and it never changes
  // afterwards.
  const char* Find(uint32_t bucket, uint32_t hash, const char* text, size_t length) const {
    const uint32_t key = EntryKey(hash, length);
    int32_t offset = m_aHeads[bucket].load(std::memory_order_acquire);
    while (offset != c_iNoEntry) {
      const auto* entry = reinterpret_cast<const StringIdEntry*>(m_pBase + offset);
      // Equal keys below c_uiLongText mean equal lengths: both texts hold
      // `length` bytes before their terminators.
      if (entry->uiKey == key && (length < c_uiLongText ? std::memcmp(entry->pText, text, length) == 0
                                                        : std::strcmp(entry->pText, text) == 0))
        return entry->pText;
      offset = entry->iNext;
    }
    return nullptr;
  }

  // Adds a new entry at the front of the bucket's chain. The caller holds the
  // bucket's lock. Null when the table memory is exhausted.
  const char* Insert(uint32_t bucket, uint32_t hash, const char* text, size_t length,
                     StringId::StringType type) {
    const bool copy = type != StringId::ST_Static;
    const uint64_t textBytes = copy ? ((length + 1 + 15) & ~uint64_t(15)) : 0;
    auto* block = static_cast<uint8_t*>(StringId::AllocInMemoryPool(sizeof(StringIdEntry) + textBytes));
    if (!block) return nullptr;
    auto* entry = reinterpret_cast<StringIdEntry*>(block);
    if (copy) {
      char* stored = reinterpret_cast<char*>(block + sizeof(StringIdEntry));
      std::memcpy(stored, text, length + 1);
      entry->pText = stored;
    } else {
      entry->pText = text;
    }
    entry->uiKey = EntryKey(hash, length);
    entry->iNext = m_aHeads[bucket].load(std::memory_order_relaxed);
    m_aHeads[bucket].store(static_cast<int32_t>(block - m_pBase), std::memory_order_release);
    return entry->pText;
  }

  // The caller holds the memory lock.
  void ShutDown() {
    for (std::atomic<int32_t>& head : m_aHeads) head.store(c_iNoEntry, std::memory_order_relaxed);
    for (Core::Mutex& lock : m_aBucketLocks) lock.Destroy();
    m_pBase = nullptr;
    m_bShutDown = true;
  }

  bool IsAlive() const { return m_pBase != nullptr; }
  bool WasShutDown() const { return m_bShutDown; }

  Core::Mutex& BucketLock(uint32_t bucket) { return m_aBucketLocks[bucket]; }
  Core::Mutex& MemoryLock() { return m_xMemoryLock; }

 private:
  std::atomic<int32_t> m_aHeads[StringId::c_uiBucketCount];
  Core::Mutex m_aBucketLocks[StringId::c_uiBucketCount];
  // Taken inside a bucket lock, never the other way round.
  Core::Mutex m_xMemoryLock;
  uint8_t* m_pBase = nullptr;
  bool m_bShutDown = false;
};

namespace {
// Set before the table registers its first entry, so that the table memory
// can be reached while the table is still being built.
StringIdInternal* g_pTable = nullptr;
// Set once the table is complete: interning reads it instead of going through
// the function-local static's guard.
std::atomic<StringIdInternal*> g_pReadyTable{nullptr};
}  // namespace

constinit const StringId StringId::s_empty;
Memory::VirtualMemoryBuffer* StringId::s_pMemoryPool = nullptr;
uint8_t* StringId::s_pCurrentPosMemPool = nullptr;

StringIdInternal* StringId::GetStringIdInternal() {
  // The first interning runs during static construction on the main thread;
  // the function-local static still makes a racing first use safe.
  alignas(StringIdInternal) static unsigned char s_acStorage[sizeof(StringIdInternal)];
  static StringIdInternal* const s_pTable = [] {
    auto* table = new (s_acStorage) StringIdInternal();
    g_pTable = table;
    table->Initialise();
    g_pReadyTable.store(table, std::memory_order_release);
    return table;
  }();
  return s_pTable;
}

void* StringId::AllocInMemoryPool(uint64_t bytes) {
  Core::Lock lock(g_pTable->MemoryLock());
  if (!s_pMemoryPool) return nullptr;
  const uint64_t rounded = (bytes + 15) & ~uint64_t(15);
  const uint64_t used = uint64_t(s_pCurrentPosMemPool - s_pMemoryPool->GetBase());
  const uint64_t end = used + rounded;
  // Growth is measured from the next free byte, not from the committed end,
  // so a request that fits the reservation is never refused for asking to
  // commit past it.
  if (rounded < bytes || end > s_pMemoryPool->GetReservedBytes()) {
    QV_LOG_ERROR(0, "StringId::AllocInMemoryPool",
                 "String identifier table is full: %llu bytes asked, %llu of %u bytes in use",
                 (unsigned long long)bytes, (unsigned long long)used, s_pMemoryPool->GetReservedBytes());
    return nullptr;
  }
  if (end > s_pMemoryPool->GetCommittedBytes() &&
      s_pMemoryPool->Commit(static_cast<uint32_t>(end)) != c_iResultOk)
    return nullptr;
  void* block = s_pCurrentPosMemPool;
  s_pCurrentPosMemPool += rounded;
  return block;
}

int StringId::Reset(const char* text, StringType type) {
  if (!text) text = Detail::c_acEmptyText;
  // Length first, then a hash loop that carries nothing but the hash, all
  // before any lock is taken.
  const size_t length = std::strlen(text);
  return Intern(text, length, Core::FNVHashText(text, length, 0), type);
}

int StringId::Intern(const char* text, size_t length, uint32_t hash, StringType type) {
  StringIdInternal* table = g_pReadyTable.load(std::memory_order_acquire);
  if (__builtin_expect(table == nullptr, 0)) table = GetStringIdInternal();
  if (!table->IsAlive()) {
    QV_LOG_ERROR(0, "StringId::Reset", "Cannot intern \"%.64s\": the string identifier table %s", text,
                 table->WasShutDown() ? "was shut down" : "does not exist");
    m_pText = nullptr;
    return c_iResultFail;
  }
  const uint32_t bucket = hash & c_uiBucketMask;
  if (const char* found = table->Find(bucket, hash, text, length)) {
    m_pText = found;
    return c_iResultOk;
  }

  Core::Lock lock(table->BucketLock(bucket));
  // Another thread may have added the text between the probe and the lock.
  const char* found = table->Find(bucket, hash, text, length);
  if (!found) found = table->Insert(bucket, hash, text, length, type);
  m_pText = found;
  if (!found) {
    QV_LOG_ERROR(0, "StringId::Reset", "Cannot intern \"%.64s\" (%llu bytes)", text,
                 (unsigned long long)length);
    return c_iResultFail;
  }
  return c_iResultOk;
}

void StringId::ShutDown() {
  StringIdInternal* table = GetStringIdInternal();
  Core::Lock lock(table->MemoryLock());
  table->ShutDown();
  if (s_pMemoryPool) {
    s_pMemoryPool->Release();
    delete s_pMemoryPool;
  }
  s_pMemoryPool = nullptr;
  s_pCurrentPosMemPool = nullptr;
}

uint32_t StringId::GetPoolUsedBytes() {
  Core::Lock lock(GetStringIdInternal()->MemoryLock());
  return s_pMemoryPool ? static_cast<uint32_t>(s_pCurrentPosMemPool - s_pMemoryPool->GetBase()) : 0;
}

uint32_t StringId::GetPoolCommittedBytes() {
  Core::Lock lock(GetStringIdInternal()->MemoryLock());
  return s_pMemoryPool ? s_pMemoryPool->GetCommittedBytes() : 0;
}

namespace Core {

int StringPool::Create() {
  m_uiNextId = 0;
  m_xPairs.clear();
  return m_xLock.Create() == c_iResultOk ? c_iResultOk : c_iResultFail;
}

int StringPool::Destroy() {
  {
    Lock lock(m_xLock);
    m_xPairs.Free();
    m_uiNextId = 0;
  }
  return m_xLock.Destroy();
}

uint32_t StringPool::GetIdFromString(StringId name) {
  Lock lock(m_xLock);
  return GetIdFromStringRecursive(name);
}

uint32_t StringPool::GetIdFromStringRecursive(StringId name) {
  const auto [it, inserted] = m_xPairs.insert(name, m_uiNextId);
  if (inserted) ++m_uiNextId;
  return it->second;
}

StringId StringPool::GetStringFromId(uint32_t id) {
  Lock lock(m_xLock);
  if (m_xPairs.empty()) return StringId::s_empty;
  for (const auto& pair : m_xPairs)
    if (pair.second == id) return pair.first;
  return m_xPairs[0].first;
}

}  // namespace Core
}  // namespace Arvenne
