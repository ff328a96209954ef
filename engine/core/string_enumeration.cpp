#include "engine/core/string_enumeration.h"

#include <atomic>

#include "engine/core/log.h"
#include "engine/core/result.h"
#include "engine/core/string_functions.h"

namespace Arvenne::Core {

namespace {

std::atomic<EnumScriptHost*> g_pEnumScriptHost{nullptr};

// Replaces the filled global table by an empty proxy whose metatable answers
// reads from the filled one, now held as _<name>, and reports unknown names.
// The key goes through tostring: a nil or boolean key (a misspelt variable
// used as index) is reported like a misspelt name instead of raising an
// error that would fail the whole file. Every %s receives the table name.
constexpr const char* c_pLuaProxyTemplate =
    "%s_mt =\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t{\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t"
    "__index = function( t, key )\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t"
    "if( _%s[key] ) then\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t"
    "return _%s[key];\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t"
    "end\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t"
    "printError('Invalid %s id : ' .. tostring(key));\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t"
    "return -1;\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t"
    "end,\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t"
    "};\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t"
    "_%s = %s;\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t"
    "%s = {};\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t"
    "setmetatable(%s, %s_mt);";

}  // namespace

void SetEnumScriptHost(EnumScriptHost* host) { g_pEnumScriptHost.store(host); }
EnumScriptHost* GetEnumScriptHost() { return g_pEnumScriptHost.load(); }

const StringEnumerator* StringEnumeration::GetEnumerator() const {
  const StringEnumerator* first = GetFirstElement();
  return first && m_uiIndex < GetElementCount() ? first + m_uiIndex : nullptr;
}

const char* StringEnumeration::GetName() const {
  const StringEnumerator* entry = GetEnumerator();
  return entry ? entry->m_Name.c_str() : nullptr;
}

const char* StringEnumeration::c_str() const {
  const char* name = GetName();
  return name ? name : "";
}

const char* StringEnumeration::GetDescription() const {
  const StringEnumerator* entry = GetEnumerator();
  return entry ? entry->m_Description.c_str() : nullptr;
}

uint64_t StringEnumeration::GetData() const {
  const StringEnumerator* entry = GetEnumerator();
  return entry ? entry->m_uiData : 0;
}

uint32_t StringEnumeration::GetIndex(const StringEnumerator* entry) const {
  const StringEnumerator* first = GetFirstElement();
  if (!first || !entry || entry < first || entry >= first + GetElementCount()) return c_uiInvalidIndex;
  return static_cast<uint32_t>(entry - first);
}

StringEnumeration& StringEnumeration::operator++() {
  ++m_uiIndex;
  if (m_uiIndex >= GetElementCount()) m_uiIndex = 0;
  return *this;
}

StringEnumeration& StringEnumeration::operator--() {
  const uint32_t count = GetElementCount();
  m_uiIndex = m_uiIndex == 0 ? (count > 0 ? count - 1 : 0) : m_uiIndex - 1;
  return *this;
}

bool StringEnumeration::SetValue(const char* name) {
  const StringEnumerator* entry = FindElement(name);
  if (!entry) return false;
  m_uiIndex = GetIndex(entry);
  return true;
}

const StringEnumerator* StringEnumeration::FindElement(const StringEnumerator* first, uint32_t count,
                                                       const char* name) {
  if (!first || !name) return nullptr;
  for (uint32_t i = 0; i < count; ++i)
    if (first[i].m_Name.IsValid() && StrICmp(first[i].m_Name.c_str(), name) == 0) return first + i;
  return nullptr;
}

uint32_t StringEnumeration::GetIndex(const StringEnumerator* first, uint32_t count, int value) {
  if (!first) return c_uiInvalidIndex;
  for (uint32_t i = 0; i < count; ++i)
    if (first[i].m_iValue == value) return i;
  return c_uiInvalidIndex;
}

bool StringEnumeration::SerializeEnum(const StringEnumeration& value, String& out) {
  out = value.c_str();
  return true;
}

bool StringEnumeration::DeserializeEnum(StringEnumeration& value, const char* text) {
  return value.SetValue(text);
}

String StringEnumeration::GetLuaProxyScript(const char* name) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  return Sprintf(c_pLuaProxyTemplate, name, name, name, name, name, name, name, name, name);
#pragma GCC diagnostic pop
}

int StringEnumeration::LuaRegister(const char* name, const StringEnumerator* first, uint32_t count) {
  EnumScriptHost* host = GetEnumScriptHost();
  if (!host || !name || !*name || (!first && count > 0)) {
    QV_LOG_ERROR(LOG_SCRIPT, "StringEnumeration::LuaRegister", "Cannot publish enumeration \"%s\"%s",
                 name ? name : "", host ? "" : ": no script host");
    return c_iResultFail;
  }
  if (!host->CreateTable(name)) {
    QV_LOG_ERROR(LOG_SCRIPT, "StringEnumeration::LuaRegister", "Cannot create the script table \"%s\"", name);
    return c_iResultFail;
  }
  for (uint32_t i = 0; i < count; ++i)
    if (first[i].m_Name.IsValid()) host->SetNumber(first[i].m_Name.c_str(), double(first[i].m_iValue));
  host->CloseTable();
  const int result = host->DoString(GetLuaProxyScript(name).c_str());
  if (result != c_iResultOk)
    QV_LOG_ERROR(LOG_SCRIPT, "StringEnumeration::LuaRegister", "Script proxy of \"%s\" failed", name);
  return result;
}

void GenericStringEnum::SetEnum(const StringEnumeration& other) {
  m_pFirstElement = other.GetFirstElement();
  m_uiElementCount = other.GetElementCount();
  m_uiIndex = other.GetIndex();
}

}  // namespace Arvenne::Core
