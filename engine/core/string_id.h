// Arvenne::StringId - the engine's interned name.
//
// Class, property, event, resource and enumeration names are held as
// StringIds. Every distinct text is stored once in a process-wide table, so an
// identifier is one pointer: copying, comparing and hashing it cost a pointer
// operation. The table lives in a reserved range of address space that is
// committed as it fills and never moves, so the texts it hands out stay valid
// until ShutDown at the very end of the program.
//
// Interning hashes the text outside any lock, then probes the bucket's chain
// without locking (entries are published with release stores and never
// removed or changed); only a text that is not there yet takes the bucket's
// lock, and then the table memory's lock inside it, never the other way
// round. A text known when compiling (StringId::Literal) arrives with its
// length and hash already worked out, so interning it is one bucket walk and
// one compare.
//
// Arvenne::Core::StringPool numbers identifiers 0, 1, 2, ... for code that
// stores names as small integers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>

#include "engine/core/hash.h"
#include "engine/core/mutex.h"
#include "engine/core/sorted_pair_vector.h"
#include "engine/core/string.h"

namespace Arvenne {

namespace Memory {
class VirtualMemoryBuffer;
}

class StringIdInternal;

namespace Detail {
// The empty text every empty identifier points at; it is registered as the
// table's entry for "" so that interning "" gives this very pointer.
inline constexpr char c_acEmptyText[1] = "";
}  // namespace Detail

class StringId {
 public:
  // How interning treats the caller's text when it is new to the table.
  enum StringType : int {
    ST_Static = 0,  // keep the caller's pointer: the text must outlive the process (a literal)
    ST_Copy = 1,    // copy the text into the table's memory
  };

  // Size of the table's reserved range and of the part committed up front.
  static constexpr uint32_t c_uiPoolReservedBytes = 0x1000000;   // 16 MiB
  static constexpr uint32_t c_uiPoolInitialCommit = 0x400000;    // 4 MiB
  static constexpr uint32_t c_uiBucketCount = 4096;

  // A text known when compiling (a literal, or a constexpr array of static
  // storage), with its length (up to its first zero) and hash computed by the
  // compiler. It interns like ST_Static: the table may keep its pointer.
  class Literal {
   public:
    template <size_t N>
    consteval Literal(const char (&text)[N]) : m_pText(text) {  // NOLINT: implicit on purpose
      while (m_uiLength < N && text[m_uiLength] != '\0') ++m_uiLength;
      m_uiHash = Core::FNVHashText(text, m_uiLength, 0);
    }
    constexpr const char* c_str() const { return m_pText; }
    constexpr size_t length() const { return m_uiLength; }
    constexpr uint32_t hash() const { return m_uiHash; }

   private:
    friend consteval Literal operator""_sid(const char* text, size_t length);
    consteval Literal(const char* text, size_t length) : m_pText(text) {
      while (m_uiLength < length && text[m_uiLength] != '\0') ++m_uiLength;
      m_uiHash = Core::FNVHashText(text, m_uiLength, 0);
    }

    const char* m_pText;
    size_t m_uiLength = 0;
    uint32_t m_uiHash = 0;
  };

  // The empty identifier.
  constexpr StringId() noexcept : m_pText(Detail::c_acEmptyText) {}
  // A null text interns as the empty text.
  explicit StringId(const char* text, StringType type = ST_Copy) { Reset(text, type); }
  explicit StringId(const String& text) { Reset(text.c_str(), ST_Copy); }
  StringId(Literal text) { Reset(text); }  // NOLINT: implicit, as cheap as a copy of the name

  // Interns the text and makes this identifier refer to it. Returns 0, or
  // 0x10000 (logged) when the table cannot take the text: its reserved range
  // is full or it was shut down. The identifier is then invalid (null text).
  int Reset(const char* text, StringType type = ST_Copy);
  int Reset(Literal text) { return Intern(text.c_str(), text.length(), text.hash(), ST_Static); }

  const char* c_str() const noexcept { return m_pText; }
  bool empty() const noexcept { return m_pText == Detail::c_acEmptyText; }
  bool IsValid() const noexcept { return m_pText != nullptr; }
  void clear() noexcept { m_pText = Detail::c_acEmptyText; }

  friend bool operator==(StringId a, StringId b) noexcept { return a.m_pText == b.m_pText; }
  friend bool operator!=(StringId a, StringId b) noexcept { return a.m_pText != b.m_pText; }
  // Order of the texts' addresses: stable within one run, not alphabetical.
  friend bool operator<(StringId a, StringId b) noexcept {
    return std::less<const char*>{}(a.m_pText, b.m_pText);
  }
  // Byte-wise comparison with a text; a null text or identifier reads as "".
  friend bool operator==(StringId a, const char* text) noexcept {
    return std::strcmp(a.m_pText ? a.m_pText : "", text ? text : "") == 0;
  }
  friend bool operator!=(StringId a, const char* text) noexcept { return !(a == text); }

  // Ends the table: its memory is returned to the system and every text it
  // handed out becomes invalid. Interning afterwards fails (logged).
  static void ShutDown();

  // Table memory in use and committed, for diagnostics and tests.
  static uint32_t GetPoolUsedBytes();
  static uint32_t GetPoolCommittedBytes();

  static const StringId s_empty;

 private:
  friend class StringIdInternal;

  // Bump allocation of `bytes` (rounded up to 16) from the table memory;
  // null (logged) when it would pass the reservation.
  static void* AllocInMemoryPool(uint64_t bytes);
  static StringIdInternal* GetStringIdInternal();
  // Interning of a text whose length and hash are known.
  int Intern(const char* text, size_t length, uint32_t hash, StringType type);

  static Memory::VirtualMemoryBuffer* s_pMemoryPool;
  static uint8_t* s_pCurrentPosMemPool;

  const char* m_pText;
};

// "Engine.Renderer"_sid: a StringId::Literal, for code that names identifiers
// in place.
consteval StringId::Literal operator""_sid(const char* text, size_t length) {
  return StringId::Literal(text, length);
}

// Alphabetical order of the texts (unsigned bytes), for sorted listings.
struct StringIdAlphaLess {
  bool operator()(StringId a, StringId b) const noexcept {
    return std::strcmp(a.c_str() ? a.c_str() : "", b.c_str() ? b.c_str() : "") < 0;
  }
};

namespace Core {

// Numbers identifiers in the order they are first asked for. Every operation
// holds the pool's lock.
class StringPool {
 public:
  StringPool() = default;
  StringPool(const StringPool&) = delete;
  StringPool& operator=(const StringPool&) = delete;

  int Create();
  int Destroy();

  uint32_t GetIdFromString(StringId name);
  // An unknown number gives the identifier with the lowest text address; an
  // empty pool gives the empty identifier.
  StringId GetStringFromId(uint32_t id);

 private:
  uint32_t GetIdFromStringRecursive(StringId name);

  uint32_t m_uiNextId = 0;
  SortedPairVector<StringId, uint32_t, Memory::OT_StringId> m_xPairs;
  Mutex m_xLock;
};

}  // namespace Core
}  // namespace Arvenne

template <>
struct std::hash<Arvenne::StringId> {
  size_t operator()(Arvenne::StringId id) const noexcept { return std::hash<const char*>{}(id.c_str()); }
};
