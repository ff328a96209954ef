// Enumerations with names: each enumeration class carries a name table, an
// array of StringEnumerator entries in declaration order that ends with one
// terminating entry named "The end" (its value, as a rule, the number of
// entries before it). A table's element count includes the terminator. An
// enumeration object holds an index into such a table (not a value), so it is
// a small value that copies freely; the table gives the value, the name used
// in files and scripts, a display text and an extra data word.
//
// Names are matched without regard to ASCII case everywhere. An index at or
// past the count reads as "no entry": null, 0 or the empty text.
#pragma once

#include <cstdint>
#include <type_traits>

#include "engine/core/array.h"
#include "engine/core/string.h"
#include "engine/core/string_id.h"

namespace Arvenne::Core {

constexpr const char* c_pStringEnumEndName = "The end";

struct StringEnumerator {
  StringEnumerator() = default;
  StringEnumerator(int value, uint64_t data, StringId name, StringId description)
      : m_iValue(value), m_uiData(data), m_Name(name), m_Description(description) {}
  // Entry of a static table: the texts outlive the process and are interned
  // without copying. Without a description the name serves as one.
  StringEnumerator(int value, const char* name, const char* description = nullptr, uint64_t data = 0)
      : m_iValue(value),
        m_uiData(data),
        m_Name(name, StringId::ST_Static),
        m_Description(description ? description : name, StringId::ST_Static) {}

  int32_t m_iValue = 0;
  uint64_t m_uiData = 0;
  StringId m_Name;
  StringId m_Description;
};

// The script host as seen by the publication of name tables. The Lua layer
// installs its global host at start-up; until then publishing fails (logged).
class EnumScriptHost {
 public:
  virtual ~EnumScriptHost() = default;
  // Creates a global table of that name and opens it; false on failure.
  virtual bool CreateTable(const char* name) = 0;
  // Sets a number field of the open table.
  virtual void SetNumber(const char* key, double value) = 0;
  virtual bool CloseTable() = 0;
  // Runs a script text; 0 on success.
  virtual int DoString(const char* script) = 0;
};
void SetEnumScriptHost(EnumScriptHost* host);
EnumScriptHost* GetEnumScriptHost();

class StringEnumeration {
 public:
  static constexpr uint32_t c_uiInvalidIndex = 0xFFFFFFFFu;

  explicit StringEnumeration(uint32_t index = 0) : m_uiIndex(index) {}
  virtual ~StringEnumeration() = default;

  virtual const StringEnumerator* GetFirstElement() const = 0;
  virtual uint32_t GetElementCount() const = 0;

  // The current entry, or null when the index is past the table.
  const StringEnumerator* GetEnumerator() const;
  // The current entry's name (null when there is no entry).
  const char* GetName() const;
  // The current entry's name, or the empty text.
  const char* c_str() const;
  const char* GetDescription() const;
  uint64_t GetData() const;

  // The entry whose name matches ignoring case, the terminator included.
  const StringEnumerator* FindElement(const char* name) const {
    return FindElement(GetFirstElement(), GetElementCount(), name);
  }
  // Index of the first entry with that value, or c_uiInvalidIndex.
  uint32_t GetIndex(int value) const { return GetIndex(GetFirstElement(), GetElementCount(), value); }
  // Position of an entry of this table, or c_uiInvalidIndex for any other.
  uint32_t GetIndex(const StringEnumerator* entry) const;
  uint32_t GetIndex() const { return m_uiIndex; }
  void SetIndex(uint32_t index) { m_uiIndex = index; }
  // The index designates an entry (the terminator counts).
  bool IsSet() const { return m_uiIndex < GetElementCount(); }
  // The index is an entry or one past the table, the position an iteration
  // ends on.
  bool CheckEnumIsValid() const { return m_uiIndex <= GetElementCount(); }
  // Selects the entry with that name; false (index kept) when there is none.
  bool SetValue(const char* name);

  // Stepping through the whole table, the terminator included: past the last
  // entry comes the first again, before the first the last.
  StringEnumeration& operator++();
  StringEnumeration& operator--();
  // Positions compare as unsigned numbers, so "no entry" sorts last.
  bool operator<=(const StringEnumeration& other) const { return m_uiIndex <= other.m_uiIndex; }
  bool operator>=(const StringEnumeration& other) const { return m_uiIndex >= other.m_uiIndex; }
  // Selects the first entry of that value (no entry when none has it).
  StringEnumeration& operator=(const int& value) {
    m_uiIndex = GetIndex(value);
    return *this;
  }

  static const StringEnumerator* FindElement(const StringEnumerator* first, uint32_t count, const char* name);
  static uint32_t GetIndex(const StringEnumerator* first, uint32_t count, int value);

  // Publishes a table to scripts as a read-only global of that name: reading
  // a known name gives its value, an unknown one prints
  // "Invalid <name> id : <key>" through printError and gives -1. The filled
  // table itself becomes the global "_<name>". 0, or 0x10000 (logged) without
  // a script host or when the host refuses.
  static int LuaRegister(const char* name, const StringEnumerator* first, uint32_t count);
  // The script that turns the filled table into its read-only proxy.
  static String GetLuaProxyScript(const char* name);

 protected:
  // Text forms shared by the enumeration kinds that serialise.
  static bool SerializeEnum(const StringEnumeration& value, String& out);
  static bool DeserializeEnum(StringEnumeration& value, const char* text);

  uint32_t m_uiIndex;
};

// An enumeration whose index is its integer form.
class SimpleStringEnum : public StringEnumeration {
 public:
  using StringEnumeration::StringEnumeration;
  int GetIntValue() const { return static_cast<int>(m_uiIndex); }
  explicit operator int() const { return GetIntValue(); }

  // Plain counting, without wrapping.
  SimpleStringEnum& operator++() {
    ++m_uiIndex;
    return *this;
  }
  SimpleStringEnum& operator--() {
    --m_uiIndex;
    return *this;
  }
  // The value is the index.
  SimpleStringEnum& operator=(const int& value) {
    m_uiIndex = static_cast<uint32_t>(value);
    return *this;
  }
};

// An enumeration whose entries carry values of their own (masks, codes with
// gaps): it is built and assigned from a value, stored as the position of the
// first entry holding it.
class ValuedStringEnum : public StringEnumeration {
 public:
  using StringEnumeration::StringEnumeration;
  using StringEnumeration::operator=;
  // The current entry's value, -1 when there is no entry.
  int GetValue() const {
    const StringEnumerator* entry = GetEnumerator();
    return entry ? entry->m_iValue : -1;
  }
};

// Base of the enumeration classes with a static name table. E provides
// `static const StringEnumerator* GetStart()` (its table, built on first use
// by a function-local static), `static uint32_t GetCount()` (entries,
// terminator included) and `static constexpr const char* c_pClassName` (the
// name its table is published under). A simple class (the default) stores a
// value as its index; a valued one (`Valued` true) looks the value up.
//
// E's own copy assignment hides the value assignment of its bases: a class
// that assigns values writes `using StaticStringEnum::operator=;` (the
// declaration macros of name_table.h do).
template <typename E, bool Valued = false>
class StaticStringEnum : public std::conditional_t<Valued, ValuedStringEnum, SimpleStringEnum> {
  using Base = std::conditional_t<Valued, ValuedStringEnum, SimpleStringEnum>;

 public:
  StaticStringEnum() = default;
  StaticStringEnum(const StaticStringEnum&) = default;
  StaticStringEnum& operator=(const StaticStringEnum&) = default;
  explicit StaticStringEnum(const int& value) : Base(IndexOf(value)) {}
  StaticStringEnum& operator=(const int& value) {
    this->m_uiIndex = IndexOf(value);
    return *this;
  }

  const StringEnumerator* GetFirstElement() const override { return E::GetStart(); }
  uint32_t GetElementCount() const override { return E::GetCount(); }

  static const StringEnumerator* FindName(const char* name) {
    return StringEnumeration::FindElement(E::GetStart(), E::GetCount(), name);
  }
  static const char* GetEnumName(const E& value) { return value.GetName(); }
  static int LuaRegister() { return StringEnumeration::LuaRegister(E::c_pClassName, E::GetStart(), E::GetCount()); }

  // Cycling over the real entries: the terminator is skipped, and a table of
  // fewer than two of them stays on the first.
  void NextAndLoop() { this->m_uiIndex = NextIndex(this->m_uiIndex); }
  void PreviousAndLoop() { this->m_uiIndex = PreviousIndex(this->m_uiIndex); }
  E GetNextAndLoop() const {
    E copy(static_cast<const E&>(*this));
    copy.NextAndLoop();
    return copy;
  }
  E GetPreviousAndLoop() const {
    E copy(static_cast<const E&>(*this));
    copy.PreviousAndLoop();
    return copy;
  }

 private:
  static uint32_t IndexOf(int value) {
    if constexpr (Valued) {
      return StringEnumeration::GetIndex(E::GetStart(), E::GetCount(), value);
    } else {
      return static_cast<uint32_t>(value);
    }
  }
  static uint32_t NextIndex(uint32_t index) {
    const uint32_t count = E::GetCount();
    if (count < 3) return 0;
    return index + 1 >= count - 1 ? 0 : index + 1;
  }
  static uint32_t PreviousIndex(uint32_t index) {
    const uint32_t count = E::GetCount();
    if (count < 3) return 0;
    return index == 0 ? count - 2 : index - 1;
  }
};

// The reflection system's accessor of one member of one object (defined
// with the reflection system, which also defines the property forms below).
template <class T>
class GenericMember;

// Carries its table with it; adopts the table of any enumeration it is given.
class GenericStringEnum : public SimpleStringEnum {
 public:
  GenericStringEnum() = default;
  GenericStringEnum(const StringEnumerator* first, uint32_t count, uint32_t index = 0)
      : SimpleStringEnum(index), m_pFirstElement(first), m_uiElementCount(count) {}
  GenericStringEnum(const GenericStringEnum&) = default;
  explicit GenericStringEnum(const StringEnumeration& other) { SetEnum(other); }
  GenericStringEnum& operator=(const GenericStringEnum&) = default;
  GenericStringEnum& operator=(const StringEnumeration& other) {
    SetEnum(other);
    return *this;
  }
  // Keeps the table; selects the first entry of that value.
  GenericStringEnum& operator=(int value) {
    m_uiIndex = GetIndex(value);
    return *this;
  }

  const StringEnumerator* GetFirstElement() const override { return m_pFirstElement; }
  uint32_t GetElementCount() const override { return m_uiElementCount; }
  // Takes the other's table and index.
  virtual void SetEnum(const StringEnumeration& other);

  static bool Serialize(const StringEnumeration& value, String& out) { return SerializeEnum(value, out); }
  static bool Deserialize(StringEnumeration& value, const char* text) { return DeserializeEnum(value, text); }
  // A reflected member of this type as the name of its current entry; reading
  // selects the entry of that name and leaves the member alone when none has it.
  static bool SerializeProperty(const GenericMember<GenericStringEnum>& member, String& out);
  static bool DeserializeProperty(GenericMember<GenericStringEnum>& member, const String& text);

 private:
  const StringEnumerator* m_pFirstElement = nullptr;
  uint32_t m_uiElementCount = 0;
};

using StringEnumeratorArray = Array<StringEnumerator, 0, Memory::OT_CoreLib>;

// Refers to a table its owner fills at run time.
class DynamicStringEnum : public StringEnumeration {
 public:
  explicit DynamicStringEnum(StringEnumeratorArray* map = nullptr, uint32_t index = 0)
      : StringEnumeration(index), m_pMap(map) {}

  const StringEnumerator* GetFirstElement() const override {
    return m_pMap && !m_pMap->empty() ? m_pMap->data() : nullptr;
  }
  uint32_t GetElementCount() const override { return m_pMap ? static_cast<uint32_t>(m_pMap->size()) : 0; }
  StringEnumeratorArray* GetMap() const { return m_pMap; }
  // Selects the first entry of that value.
  DynamicStringEnum& operator=(int value) {
    m_uiIndex = GetIndex(value);
    return *this;
  }

  static bool Serialize(const StringEnumeration& value, String& out) { return SerializeEnum(value, out); }
  static bool Deserialize(StringEnumeration& value, const char* text) { return DeserializeEnum(value, text); }
  static bool SerializeProperty(const GenericMember<DynamicStringEnum>& member, String& out);
  static bool DeserializeProperty(GenericMember<DynamicStringEnum>& member, const String& text);

 private:
  StringEnumeratorArray* m_pMap;
};

// ---- Text forms of reflected members ---------------------------------------
// `Member` is the reflection system's accessor of one member of one object:
// it offers `value_type`, `Read(value_type&) const` and
// `Write(const value_type&)`.

template <typename Member>
bool SerializeEnumProperty(const Member& member, String& out) {
  typename Member::value_type value;
  member.Read(value);
  return GenericStringEnum::Serialize(value, out);
}

// Writes the member back only when the name was found.
template <typename Member>
bool DeserializeEnumProperty(Member& member, const char* text) {
  typename Member::value_type value;
  member.Read(value);
  if (!GenericStringEnum::Deserialize(value, text)) return false;
  member.Write(value);
  return true;
}

// Arrays of enumerations as lists: every element's name in braces, "{A}{B}".
template <typename E, int O, uint32_t T>
bool SerializeEnumArray(const Array<E, O, T>& elements, String& out) {
  out.clear();
  for (const E& element : elements) {
    out += '{';
    out += element.c_str();
    out += '}';
  }
  return true;
}

// One element per "{...}" of the text: new elements are copies of
// `defaultElement`; an element whose text names no entry keeps its index.
// An opening brace without a closing one ends the list.
template <typename E, int O, uint32_t T>
bool DeserializeEnumArray(Array<E, O, T>& elements, const E& defaultElement, const char* text) {
  Array<String, 0, Memory::OT_CoreLib> names;
  for (const char* p = text; p && *p;) {
    const char* open = std::strchr(p, '{');
    if (!open) break;
    const char* close = std::strchr(open + 1, '}');
    if (!close) break;
    names.push_back(String(open + 1, uint64_t(close - open - 1)));
    p = close + 1;
  }
  elements.resize(names.size(), defaultElement);
  for (int i = 0; i < names.size(); ++i) elements[i].SetValue(names[i].c_str());
  return true;
}

}  // namespace Arvenne::Core
