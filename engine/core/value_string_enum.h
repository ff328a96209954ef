// The value form of the enumerations with a static name table. A value object
// still holds the index of its row, so it copies and compares as cheaply as
// the simple form, but it is set from and read as the value its row carries:
// assigning a value selects the first row holding it (no row when none does)
// and the integer form is the row's value, -1 when the index names no row.
// Tables whose values are not their positions (a first row valued -1, flag
// masks, numbering that continues another table's) read right through it, and
// a value read from a file that no row has leaves the object invalid instead
// of pointing at an unrelated row. Stepping counts the index without wrapping,
// as the simple form does.
//
// A class may carry the name its table is published under to scripts
// (c_pScriptName); classes without one are never published.
#pragma once

#include <cstdint>

#include "engine/core/name_table.h"
#include "engine/core/string_enumeration.h"

namespace Arvenne::Core {

class ValueStringEnum : public SimpleStringEnum {
 public:
  using SimpleStringEnum::SimpleStringEnum;

  // The current row's value; -1 when the index names no row.
  int GetIntValue() const {
    const StringEnumerator* entry = GetEnumerator();
    return entry ? entry->m_iValue : -1;
  }
  explicit operator int() const { return GetIntValue(); }

  // Selects the first row of that value; no row (c_uiInvalidIndex) when none
  // has it, which CheckEnumIsValid then reports.
  ValueStringEnum& operator=(const int& value) {
    m_uiIndex = GetIndex(value);
    return *this;
  }
};

// Base of the value-form classes. E provides `static const StringEnumerator*
// GetStart()`, `static uint32_t GetCount()` (rows, end row included) and
// `static constexpr const char* c_pClassName`, and may provide
// `static constexpr const char* c_pScriptName`.
template <typename E>
class StaticValueStringEnum : public ValueStringEnum {
 public:
  StaticValueStringEnum() = default;
  StaticValueStringEnum(const StaticValueStringEnum&) = default;
  StaticValueStringEnum& operator=(const StaticValueStringEnum&) = default;
  // A value object on row `index`, to read that row.
  explicit StaticValueStringEnum(uint32_t index) : ValueStringEnum(index) {}
  StaticValueStringEnum& operator=(const int& value) {
    m_uiIndex = StringEnumeration::GetIndex(E::GetStart(), E::GetCount(), value);
    return *this;
  }

  const StringEnumerator* GetFirstElement() const override { return E::GetStart(); }
  uint32_t GetElementCount() const override { return E::GetCount(); }

  // Values of one class compare by index, never by text.
  bool operator==(const StaticValueStringEnum& other) const { return m_uiIndex == other.m_uiIndex; }
  bool operator<(const StaticValueStringEnum& other) const { return m_uiIndex < other.m_uiIndex; }
  bool operator>(const StaticValueStringEnum& other) const { return m_uiIndex > other.m_uiIndex; }

  // The first row whose name matches ignoring case, the end row included.
  static const StringEnumerator* FindName(const char* name) {
    return StringEnumeration::FindElement(E::GetStart(), E::GetCount(), name);
  }
  // The value object on the row of that name, or on no row when none has it.
  static E FromName(const char* name) {
    const StringEnumerator* entry = FindName(name);
    return E(entry ? static_cast<uint32_t>(entry - E::GetStart()) : c_uiInvalidIndex);
  }
  // The value object on the first row of that value, or on no row.
  static E FromValue(int value) { return E(StringEnumeration::GetIndex(E::GetStart(), E::GetCount(), value)); }

  static constexpr bool HasScriptName() { return requires { E::c_pScriptName; }; }
  // The name scripts know the table by; null when it is never published.
  static constexpr const char* GetScriptName() {
    if constexpr (HasScriptName()) {
      return E::c_pScriptName;
    } else {
      return nullptr;
    }
  }
  // Publishes every row, the end row included, under the script name.
  static int LuaRegister()
    requires(HasScriptName())
  {
    return StringEnumeration::LuaRegister(E::c_pScriptName, E::GetStart(), E::GetCount());
  }
};

}  // namespace Arvenne::Core

// Declares a value-form enumeration class whose table QV_DEFINE_NAME_TABLE
// defines; the script form also names the table for scripts, the mask form
// adds the static instance s_oFlags that names the bits of Bitfields over it
// (define it beside the table).
#define QV_VALUE_NAME_TABLE_ENUM(Class) QV_VALUE_NAME_TABLE_ENUM_BODY(Class, )
#define QV_SCRIPT_NAME_TABLE_ENUM(Class, scriptName) \
  QV_VALUE_NAME_TABLE_ENUM_BODY(Class, static constexpr const char* c_pScriptName = scriptName;)
#define QV_VALUE_MASK_NAME_TABLE_ENUM(Class) QV_VALUE_NAME_TABLE_ENUM_BODY(Class, static const Class s_oFlags;)
#define QV_VALUE_NAME_TABLE_ENUM_BODY(Class, extra)                          \
  class Class : public ::Arvenne::Core::StaticValueStringEnum<Class> {       \
   public:                                                                   \
    using StaticValueStringEnum::StaticValueStringEnum;                      \
    using StaticValueStringEnum::operator=;                                  \
    static constexpr const char* c_pClassName = #Class;                      \
    static const ::Arvenne::Core::StringEnumerator* GetStart();              \
    static uint32_t GetCount();                                              \
    extra                                                                    \
  }
