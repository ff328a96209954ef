// One element of a factory file as a record reads it: the element's Lua table
// and the value kinds every record reader shares (integer, number, boolean,
// string, localisation id, enumeration, string list, vector).
//
// A read stores its value only when the Lua value has the expected kind;
// otherwise the destination keeps what it held and the read answers false.
// A required read that fails also notes why in the element's report (the
// first failure only): the factory logs that reason after its "failed to
// load" line, so a broken element names its first bad key and what was wrong
// with it ("missing", "is a string, not a number", "12 is no HylTyreType
// value"). Nested tables ("BaseCar", "PilotInfo") share their parent's report
// and name their keys with the parent's key in front.
#pragma once

#include <cstdint>

#include "engine/core/array.h"
#include "engine/core/string.h"
#include "engine/core/string_enumeration.h"
#include "engine/core/string_id.h"
#include "engine/lua/lua_object.h"
#include "engine/math/vector.h"

namespace Arvenne::Game {

// The first reason an element failed to load.
class FactoryReport {
 public:
  bool HasFailure() const { return !m_sKey.empty() || !m_sReason.empty(); }
  const String& GetKey() const { return m_sKey; }
  const String& GetReason() const { return m_sReason; }
  // Keeps only the first failure.
  void Note(const String& key, const String& reason);
  void Clear();

 private:
  String m_sKey;
  String m_sReason;
};

class FactoryElement {
 public:
  // Optional reads note nothing; required ones note a missing value or one
  // of the wrong kind; checked ones are optional but note a value that is
  // there and wrong.
  enum Need : int { E_OPTIONAL = 0, E_REQUIRED = 1, E_CHECKED = 2 };

  FactoryElement() = default;
  // An element without a report (records read outside a factory).
  FactoryElement(const LuaPlus::LuaObject& table)  // NOLINT: a Lua table is an element
      : m_xTable(table) {}
  FactoryElement(const LuaPlus::LuaObject& table, FactoryReport* report, const String& keyPrefix = String())
      : m_xTable(table), m_pReport(report), m_sPrefix(keyPrefix) {}

  const LuaPlus::LuaObject& GetTable() const { return m_xTable; }
  bool IsTable() const { return m_xTable.IsTable(); }
  FactoryReport* GetReport() const { return m_pReport; }

  // The raw field (nil when the element is no table).
  LuaPlus::LuaObject Get(const char* key) const;
  bool Has(const char* key) const { return !Get(key).IsNil(); }
  // A nested table as an element sharing this one's report; the result is no
  // table when the field is not one.
  FactoryElement Sub(const char* key) const;
  // A value of a list of this element's tables as an element.
  FactoryElement Wrap(const LuaPlus::LuaObject& value, const char* key) const;

  bool ReadInt(const char* key, int32_t& out, Need need = E_OPTIONAL) const;
  bool ReadFloat(const char* key, float& out, Need need = E_OPTIONAL) const;
  bool ReadBool(const char* key, bool& out, Need need = E_OPTIONAL) const;
  bool ReadString(const char* key, String& out, Need need = E_OPTIONAL) const;
  // A wide string only: a narrow string is of the wrong kind.
  bool ReadWString(const char* key, WString& out, Need need = E_OPTIONAL) const;
  bool ReadLocaId(const char* key, int32_t& out, Need need = E_OPTIONAL) const;
  // A string made an identifier.
  bool ReadStringId(const char* key, StringId& out, Need need = E_OPTIONAL) const;
  // A table: the list is emptied, then every string value is appended in
  // iteration order; a value that is not a table leaves the list.
  bool ReadStringList(const char* key, Array<String>& out, Need need = E_OPTIONAL) const;
  // A table: its first three values (as numbers) become x, y and z; one of
  // fewer values overwrites the components it has and counts as missing.
  bool ReadVector(const char* key, Math::Vector3& out, Need need = E_OPTIONAL) const;
  // A number assigned to the enumeration, which must then name one of its
  // rows other than the end row; a number that names none is still stored
  // (the field then holds no row) and the read fails, as does the end row,
  // which stands for "not chosen" and is no value a file may give.
  template <class E>
  bool ReadEnum(const char* key, E& out, Need need = E_OPTIONAL) const {
    const LuaPlus::LuaObject value = Get(key);
    if (!value.IsNumber()) return Fail(key, value, "a number", need);
    out = value.GetInteger();
    if (IsRealRow(out.GetEnumerator())) return true;
    if (need != E_OPTIONAL) NoteInvalidEnum(key, value.GetNumber(), EnumName(out));
    return false;
  }

  // A row of a table other than its end row.
  static bool IsRealRow(const Core::StringEnumerator* row);

  // Notes a failure of this element against a key (the first one only).
  void Note(const char* key, const String& reason) const;
  // The key as the report names it: the prefix, then the key.
  String KeyPath(const char* key) const;

 private:
  template <class E>
  static const char* EnumName(const E&) {
    if constexpr (requires { E::c_pClassName; }) {
      return E::c_pClassName;
    } else {
      return "enumeration";
    }
  }
  // Notes a value of the wrong kind (or a missing one) when required;
  // always false.
  bool Fail(const char* key, const LuaPlus::LuaObject& value, const char* expected, Need need) const;
  void NoteInvalidEnum(const char* key, double value, const char* enumName) const;

  LuaPlus::LuaObject m_xTable;
  FactoryReport* m_pReport = nullptr;
  String m_sPrefix;
};

}  // namespace Arvenne::Game
