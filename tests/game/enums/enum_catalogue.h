// Every game enumeration in one list, with what its table must show: element
// count, first row, last row before the end row, the end row's value and the
// name scripts know it by. The tests walk this list.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/string_enumeration.h"

namespace HylEnumTest {

struct EnumCase {
  const char* pClass;
  uint32_t uiCount;
  const char* pFirstName;
  int iFirstValue;
  const char* pLastName;  // the row before the end row
  int iEndValue;
  const char* pScriptName;  // null when the table is never published
  // What the class itself says.
  const char* pClassName;
  const char* pClassScriptName;
  const Arvenne::Core::StringEnumerator* (*pStart)();
  uint32_t (*pCount)();
  // The index a value object holds after being assigned the value.
  uint32_t (*pAssign)(int value);
  // The value object's integer form on row `index`.
  int (*pIntValue)(uint32_t index);
  // The class's own lookup by name; null when none matches.
  const Arvenne::Core::StringEnumerator* (*pFindName)(const char* name);
  // Publishes the table under its script name (0 on success); null when the
  // class has none.
  int (*pLuaRegister)();
};

const std::vector<EnumCase>& Catalogue();
const EnumCase* FindCase(const char* className);

}  // namespace HylEnumTest
