#include "engine/core/string_id.h"

#include <emmintrin.h>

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

uint64_t Load64(const char* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}
uint32_t Load32(const char* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// 64x64 to 128-bit product, folded.
uint64_t Fold(uint64_t a, uint64_t b) {
  const unsigned __int128 r = static_cast<unsigned __int128>(a) * b;
  return uint64_t(r) ^ uint64_t(r >> 64);
}

// A hash of the text for the quick index only: it takes eight bytes at a
// time, where the table's FNV-1 takes one byte per multiplication. Inlined:
// as a call it cost a tenth of an intern.
inline __attribute__((always_inline)) uint64_t QuickHash(const char* p, size_t n) {
  constexpr uint64_t k0 = 0xA0761D6478BD642Full, k1 = 0xE7037ED1A0B428DBull, k2 = 0x8EBC6AF09C88C6E3ull;
  uint64_t a = 0, b = 0;
  if (n > 16) {
    // Two independent products over the first and the last 16 bytes (they
    // overlap below 32), and before them one per further 16 bytes.
    uint64_t seed = k0;
    const char* const last = p + n - 16;
    for (size_t left = n; left > 32; left -= 16, p += 16) seed = Fold(Load64(p) ^ k1, Load64(p + 8) ^ seed);
    a = Fold(Load64(p) ^ k1, Load64(p + 8) ^ seed);
    b = Fold(Load64(last) ^ k2, Load64(last + 8) ^ k0);
  } else if (n >= 8) {
    a = Load64(p) ^ k1;
    b = Load64(p + n - 8) ^ k0;
  } else if (n >= 4) {
    a = Load32(p) ^ k1;
    b = Load32(p + n - 4) ^ k0;
  } else if (n > 0) {
    a = (uint64_t(uint8_t(p[0])) << 16 | uint64_t(uint8_t(p[n >> 1])) << 8 | uint8_t(p[n - 1])) ^ k1;
    b = k0;
  }
  return Fold(a ^ k2 ^ n, b);
}

// Equality of two runs of `n` bytes, in words where it can.
bool SameBytes(const char* a, const char* b, size_t n) {
  if (n >= 16 && n <= 64) {
    // Four windows of 16 bytes cover it: the first, the last and two moved
    // back so as not to pass the end. No branch on the length.
    const size_t second = n < 32 ? n - 16 : 16, third = n < 48 ? n - 16 : 32, last = n - 16;
    const auto diff = [a, b](size_t at) {
      return _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + at)),
                           _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + at)));
    };
    const __m128i d = _mm_or_si128(_mm_or_si128(diff(0), diff(second)), _mm_or_si128(diff(third), diff(last)));
    return _mm_movemask_epi8(_mm_cmpeq_epi8(d, _mm_setzero_si128())) == 0xFFFF;
  }
  if (n >= 8) {
    for (size_t i = 0; i + 8 < n; i += 8)
      if (Load64(a + i) != Load64(b + i)) return false;
    return Load64(a + n - 8) == Load64(b + n - 8);
  }
  if (n >= 4) return Load32(a) == Load32(b) && Load32(a + n - 4) == Load32(b + n - 4);
  for (size_t i = 0; i < n; ++i)
    if (a[i] != b[i]) return false;
  return true;
}

// A second way into the table for the texts it holds, so that interning a
// text seen before costs a quick hash instead of the FNV-1 loop (one
// multiplication per byte, in a chain). The table's buckets stay the only
// record: the index merely points at their entries, and a text it does not
// know goes to the buckets. Open addressing with linear probing; each slot
// holds the text, its length and the high half of its quick hash, so most
// probes of other texts are rejected without leaving the slot array.
// Readers take no lock: a slot's hash and length are written before its text
// is published and never change. Writers hold the table memory's lock; the
// index stops taking texts at half full (the buckets still find them).
class QuickIndex {
 public:
  static constexpr uint32_t c_uiSlots = 1u << 16;

  const char* Find(const char* text, size_t length, uint64_t hash) const {
    const uint32_t tag = uint32_t(hash >> 32);
    for (uint32_t i = uint32_t(hash) & (c_uiSlots - 1);; i = (i + 1) & (c_uiSlots - 1)) {
      const Slot& slot = m_aSlots[i];
      const char* stored = slot.pText.load(std::memory_order_acquire);
      if (!stored) return nullptr;
      if (slot.uiTag.load(std::memory_order_relaxed) == tag &&
          slot.uiLength.load(std::memory_order_relaxed) == length && SameBytes(stored, text, length))
        return stored;
    }
  }

  // `text` is new to the table. The caller holds the table memory's lock.
  void Add(const char* text, size_t length, uint64_t hash) {
    if (length > UINT32_MAX) return;
    if (m_uiCount >= c_uiSlots / 2) return;
    uint32_t i = uint32_t(hash) & (c_uiSlots - 1);
    while (m_aSlots[i].pText.load(std::memory_order_relaxed)) i = (i + 1) & (c_uiSlots - 1);
    m_aSlots[i].uiTag.store(uint32_t(hash >> 32), std::memory_order_relaxed);
    m_aSlots[i].uiLength.store(uint32_t(length), std::memory_order_relaxed);
    m_aSlots[i].pText.store(text, std::memory_order_release);
    ++m_uiCount;
  }

  // No reader may run any more; the caller holds the table memory's lock.
  void Clear() {
    for (Slot& slot : m_aSlots) slot.pText.store(nullptr, std::memory_order_relaxed);
    m_uiCount = 0;
  }

 private:
  struct Slot {
    std::atomic<const char*> pText{nullptr};
    std::atomic<uint32_t> uiTag{0};
    std::atomic<uint32_t> uiLength{0};
  };
  static_assert(sizeof(Slot) == 16);

  Slot m_aSlots[c_uiSlots];
  uint32_t m_uiCount = 0;
};

// Empty (all zero) from the start of the program, before any constructor.
constinit QuickIndex g_oQuickIndex;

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
    {
      Core::Lock lock(m_xMemoryLock);
      g_oQuickIndex.Add(entry->pText, length, QuickHash(entry->pText, length));
    }
    return entry->pText;
  }

  // The caller holds the memory lock.
  void ShutDown() {
    for (std::atomic<int32_t>& head : m_aHeads) head.store(c_iNoEntry, std::memory_order_relaxed);
    for (Core::Mutex& lock : m_aBucketLocks) lock.Destroy();
    g_oQuickIndex.Clear();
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
  // A text the table holds is most often found by the quick index; the
  // index is empty until the table is built and after it is shut down.
  if (const char* found = g_oQuickIndex.Find(text, length, QuickHash(text, length))) {
    m_pText = found;
    return c_iResultOk;
  }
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
