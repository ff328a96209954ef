// Name tables of the enumeration classes that the engine's and the game's
// areas declare. A plain table lists its rows (value, name, description,
// data) and ends with the terminator "The end", whose value is one more than
// the last row's; a mask table is the startup MaskNameTable. Each class's
// table is a function-local static built on its first use, so no table
// depends on the order in which the program's files are initialised.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "engine/core/array.h"
#include "engine/core/startup_registration.h"
#include "engine/core/string_enumeration.h"

namespace Arvenne::Core {

class PlainNameTable {
 public:
  PlainNameTable() = default;
  explicit PlainNameTable(std::initializer_list<StringEnumerator> rows);
  // Row with copied texts, for tables whose names are composed.
  void Add(int value, const String& name, const String& description, uint64_t data = 0);
  void Add(const StringEnumerator& row) { m_aEntries.push_back(row); }
  // Appends the terminator; call once after the last row.
  void Close();
  const StringEnumerator* GetStart() const { return m_aEntries.data(); }
  uint32_t GetCount() const { return static_cast<uint32_t>(m_aEntries.size()); }

 private:
  Array<StringEnumerator, 0, Memory::OT_CoreLib> m_aEntries;
};

}  // namespace Arvenne::Core

// Declares an enumeration class with a static name table: a simple one, whose
// values are its positions, or a valued one, built and assigned from the
// values its entries carry.
#define QV_NAME_TABLE_ENUM(Class) QV_NAME_TABLE_ENUM_KIND(Class, false)
#define QV_VALUED_NAME_TABLE_ENUM(Class) QV_NAME_TABLE_ENUM_KIND(Class, true)
#define QV_NAME_TABLE_ENUM_KIND(Class, valued)                                  \
  class Class : public ::Arvenne::Core::StaticStringEnum<Class, valued> {       \
   public:                                                                      \
    using StaticStringEnum::StaticStringEnum;                                   \
    using StaticStringEnum::operator=;                                          \
    static constexpr const char* c_pClassName = #Class;                         \
    static const ::Arvenne::Core::StringEnumerator* GetStart();                 \
    static uint32_t GetCount();                                                 \
  }

// A mask enumeration: valued (its entries carry flag values and bit
// numbers), with the static instance s_oFlags that names the bits of the
// Bitfields over it. Define s_oFlags beside the table.
#define QV_MASK_NAME_TABLE_ENUM(Class)                                      \
  class Class : public ::Arvenne::Core::StaticStringEnum<Class, true> {     \
   public:                                                                  \
    using StaticStringEnum::StaticStringEnum;                               \
    using StaticStringEnum::operator=;                                      \
    static constexpr const char* c_pClassName = #Class;                     \
    static const ::Arvenne::Core::StringEnumerator* GetStart();             \
    static uint32_t GetCount();                                             \
    static const Class s_oFlags;                                            \
  }

// Defines the table of `Class` (a qualified name is fine) from a builder
// expression of type PlainNameTable or MaskNameTable.
#define QV_DEFINE_NAME_TABLE(Class, ...)                                                           \
  static const auto& QV_STARTUP_CONCAT(NameTable_, __LINE__)() {                                    \
    static const auto s_oTable = __VA_ARGS__;                                                      \
    return s_oTable;                                                                               \
  }                                                                                                \
  const ::Arvenne::Core::StringEnumerator* Class::GetStart() {                                     \
    return QV_STARTUP_CONCAT(NameTable_, __LINE__)().GetStart();                                   \
  }                                                                                                \
  uint32_t Class::GetCount() { return QV_STARTUP_CONCAT(NameTable_, __LINE__)().GetCount(); }

// A plain table from its rows, terminator added.
#define QV_PLAIN_ROWS(...) ::Arvenne::Core::PlainNameTable({__VA_ARGS__})
#define QV_MASK_FLAGS(...) ::Arvenne::Core::MaskNameTable({__VA_ARGS__})
