#include "engine/game/factory_element.h"

#include <cmath>

#include "engine/core/narrow_number.h"
#include "engine/core/string_functions.h"

namespace Arvenne::Game {

void FactoryReport::Note(const String& key, const String& reason) {
  if (HasFailure()) return;
  m_sKey = key;
  m_sReason = reason;
}

void FactoryReport::Clear() {
  m_sKey.clear();
  m_sReason.clear();
}

namespace {

// The kind of a Lua value in a report.
const char* KindName(const LuaPlus::LuaObject& value) {
  switch (value.Type()) {
    case LUA_TBOOLEAN:
      return "a boolean";
    case LUA_TNUMBER:
      return "a number";
    case LUA_TSTRING:
      return "a string";
    case LUA_TWSTRING:
      return "a wide string";
    case LUA_TTABLE:
      return "a table";
    case LUA_TFUNCTION:
      return "a function";
    default:
      return "another kind of value";
  }
}

}  // namespace

bool FactoryElement::IsRealRow(const Core::StringEnumerator* row) {
  return row != nullptr && row->m_Name != Core::c_pStringEnumEndName;
}

LuaPlus::LuaObject FactoryElement::Get(const char* key) const {
  if (!m_xTable.IsTable() || key == nullptr) return LuaPlus::LuaObject();
  return m_xTable.RawGetByName(key);
}

String FactoryElement::KeyPath(const char* key) const {
  if (m_sPrefix.empty()) return String(key ? key : "");
  String path = m_sPrefix;
  path += '.';
  path += key ? key : "";
  return path;
}

FactoryElement FactoryElement::Sub(const char* key) const { return FactoryElement(Get(key), m_pReport, KeyPath(key)); }

FactoryElement FactoryElement::Wrap(const LuaPlus::LuaObject& value, const char* key) const {
  return FactoryElement(value, m_pReport, KeyPath(key));
}

void FactoryElement::Note(const char* key, const String& reason) const {
  if (m_pReport != nullptr) m_pReport->Note(KeyPath(key), reason);
}

bool FactoryElement::Fail(const char* key, const LuaPlus::LuaObject& value, const char* expected, Need need) const {
  if (need == E_OPTIONAL) return false;
  const bool absent = value.IsNil() || value.IsNone();
  if (need == E_CHECKED && absent) return false;
  if (absent)
    Note(key, "missing");
  else
    Note(key, Sprintf("is %s, not %s", KindName(value), expected));
  return false;
}

void FactoryElement::NoteInvalidEnum(const char* key, double value, const char* enumName) const {
  if (std::isfinite(value) && std::fabs(value) < 1e15)
    Note(key, Sprintf("%lld is no %s value", static_cast<long long>(value), enumName));
  else
    Note(key, Sprintf("%g is no %s value", value, enumName));
}

bool FactoryElement::ReadInt(const char* key, int32_t& out, Need need) const {
  const LuaPlus::LuaObject value = Get(key);
  if (!value.IsNumber()) return Fail(key, value, "a number", need);
  // A number no 32-bit integer holds is refused, not cast.
  if (!Core::NarrowNumber(value.GetNumber(), out)) {
    Note(key, Sprintf("%.17g does not fit a 32-bit integer", value.GetNumber()));
    return false;
  }
  return true;
}

bool FactoryElement::ReadFloat(const char* key, float& out, Need need) const {
  const LuaPlus::LuaObject value = Get(key);
  if (!value.IsNumber()) return Fail(key, value, "a number", need);
  if (!Core::NarrowNumber(value.GetNumber(), out)) {
    Note(key, Sprintf("%.17g does not fit a float", value.GetNumber()));
    return false;
  }
  return true;
}

bool FactoryElement::ReadBool(const char* key, bool& out, Need need) const {
  const LuaPlus::LuaObject value = Get(key);
  if (!value.IsBoolean()) return Fail(key, value, "a boolean", need);
  out = value.GetBoolean();
  return true;
}

bool FactoryElement::ReadString(const char* key, String& out, Need need) const {
  const LuaPlus::LuaObject value = Get(key);
  if (!value.IsString()) return Fail(key, value, "a string", need);
  out.assign(value.GetString(), value.StrLen());
  return true;
}

bool FactoryElement::ReadWString(const char* key, WString& out, Need need) const {
  const LuaPlus::LuaObject value = Get(key);
  if (!value.IsWString()) return Fail(key, value, "a wide string", need);
  out.assign(value.GetWString(), value.StrLen());
  return true;
}

bool FactoryElement::ReadLocaId(const char* key, int32_t& out, Need need) const {
  const LuaPlus::LuaObject value = Get(key);
  if (!value.IsNumber()) return Fail(key, value, "a text id", need);
  out = value.GetInteger();
  return true;
}

bool FactoryElement::ReadStringId(const char* key, StringId& out, Need need) const {
  const LuaPlus::LuaObject value = Get(key);
  if (!value.IsString()) return Fail(key, value, "a string", need);
  out = StringId(value.GetString());
  return true;
}

bool FactoryElement::ReadStringList(const char* key, Array<String>& out, Need need) const {
  const LuaPlus::LuaObject value = Get(key);
  if (!value.IsTable()) return Fail(key, value, "a table", need);
  out.clear();
  for (LuaPlus::LuaTableIterator it(value); it; it.Next()) {
    const LuaPlus::LuaObject& entry = it.GetValue();
    if (entry.IsString()) out.push_back(String(entry.GetString(), entry.StrLen()));
  }
  return true;
}

bool FactoryElement::ReadVector(const char* key, Math::Vector3& out, Need need) const {
  const LuaPlus::LuaObject value = Get(key);
  if (!value.IsTable()) return Fail(key, value, "a table", need);
  float* components[3] = {&out.x, &out.y, &out.z};
  int count = 0;
  for (LuaPlus::LuaTableIterator it(value); it && count < 3; it.Next())
    *components[count++] = static_cast<float>(it.GetValue().ToNumber());
  if (count == 3) return true;
  if (need != E_OPTIONAL) Note(key, Sprintf("holds %d of the 3 components", count));
  return false;
}

}  // namespace Arvenne::Game
