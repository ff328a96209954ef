// Readers of the game's Lua configuration files. A configuration loader runs
// its file, walks to the table of the record at hand and calls one reader per
// key. Every reader checks the value's Lua type strictly (a numeric string is
// not a number, a number is not a string), converts it into the engine's type
// and, when the key is missing or the value has the wrong type, logs one
// error that names the file, the section and the key, then reports failure.
// A failed single-value read leaves the caller's variable untouched, so its
// default stays in force.
#pragma once

#include <cstdint>

#include "engine/core/array.h"
#include "engine/core/color32.h"
#include "engine/core/string.h"
#include "engine/core/string_enumeration.h"
#include "engine/lua/lua_object.h"

namespace HylUtils {

using String = Arvenne::String;

bool GetBoolByName(bool& out, const LuaPlus::LuaObject& table, const String& key, const String& section,
                   const String& file);
// The number narrowed to 32 bits.
bool GetFloatByName(float& out, const LuaPlus::LuaObject& table, const String& key, const String& section,
                    const String& file);
// The number with its fractional part dropped.
bool GetIntByName(int& out, const LuaPlus::LuaObject& table, const String& key, const String& section,
                  const String& file);
bool GetLocaIdByName(int& out, const LuaPlus::LuaObject& table, const String& key, const String& section,
                     const String& file);
bool GetStringByName(String& out, const LuaPlus::LuaObject& table, const String& key, const String& section,
                     const String& file);
// A list {red, green, blue[, alpha]}: each value's low 8 bits; without an
// alpha the output's alpha stays as it was. With fewer than three values the
// read fails, the channels already read staying written.
bool GetColor32ByName(Arvenne::Core::Color32& out, const LuaPlus::LuaObject& table, const String& key,
                      const String& section, const String& file);

// The list readers empty the output first. A value of the wrong type stops
// the walk (the elements read before it stay) and fails; a positive expected
// count that the list does not have empties the output, is logged, and still
// succeeds. An expected count of 0 or less takes any length.
bool FillFloatArray(Arvenne::Array<float>& out, const LuaPlus::LuaObject& table, const String& key,
                    const String& section, const String& file, int expectedCount);
// An empty key reads the given table itself as the list.
bool FillIntArray(Arvenne::Array<int>& out, const LuaPlus::LuaObject& table, const String& key,
                  const String& section, const String& file, int expectedCount);
bool FillStringArray(Arvenne::Array<String>& out, const LuaPlus::LuaObject& table, const String& key,
                     const String& section, const String& file, int expectedCount);

namespace Detail {
// The row of a name in an enumeration's table (names compare ignoring case),
// or null.
const Arvenne::Core::StringEnumerator* FindEnumElement(const Arvenne::Core::StringEnumerator* first,
                                                       uint32_t count, const char* name);
void LogUnknownEnumValue(const String& key, const String& section, const String& file, const char* text,
                         const char* enumName);
// Checks the list object itself: nil and non-table values are logged.
bool CheckEnumList(const LuaPlus::LuaObject& list, const String& key, const String& section,
                   const String& file);
// The text of one list value; null (and logged) when it is not a string.
const char* EnumListItemText(const LuaPlus::LuaObject& item, const String& key, const String& section,
                             const String& file);
void LogUnknownEnumItem(const String& key, const String& section, const String& file, const char* text,
                        const char* enumName);
}  // namespace Detail

// Reads the key's text and stores the enumeration row of that name; a text
// that names no row is logged with the enumeration name and leaves the
// output unchanged.
template <typename E>
bool GetEnumByName(E& out, const LuaPlus::LuaObject& table, const String& key, const String& section,
                   const String& file, const char* enumName) {
  String text;
  if (!GetStringByName(text, table, key, section, file)) return false;
  const Arvenne::Core::StringEnumerator* element =
      Detail::FindEnumElement(E::GetStart(), E::GetCount(), text.c_str());
  if (element == nullptr) {
    Detail::LogUnknownEnumValue(key, section, file, text.c_str(), enumName);
    return false;
  }
  out = E(static_cast<uint32_t>(element - E::GetStart()));
  return true;
}

// Appends the rows named by a list of texts (the list object itself, looked
// up by the caller; the key only names it in messages) after what the output
// already holds. Stops at the first value that is no string or names no row.
template <typename E>
bool FillEnumArray(Arvenne::Array<E>& out, const LuaPlus::LuaObject& list, const String& key,
                   const String& section, const String& file, const char* enumName) {
  if (!Detail::CheckEnumList(list, key, section, file)) return false;
  for (LuaPlus::LuaTableIterator it(list); it; it.Next()) {
    const char* text = Detail::EnumListItemText(it.GetValue(), key, section, file);
    if (text == nullptr) return false;
    const Arvenne::Core::StringEnumerator* element = Detail::FindEnumElement(E::GetStart(), E::GetCount(), text);
    if (element == nullptr) {
      Detail::LogUnknownEnumItem(key, section, file, text, enumName);
      return false;
    }
    out.push_back(E(static_cast<uint32_t>(element - E::GetStart())));
  }
  return true;
}

}  // namespace HylUtils
