#include "game/enums/enum_rows.h"

#include "engine/core/string.h"

using Arvenne::Core::PlainNameTable;
using Arvenne::Core::StringEnumerator;

namespace HylEnumRows {

PlainNameTable Counted(std::initializer_list<const char*> names, int first) {
  PlainNameTable table;
  int value = first;
  for (const char* name : names) table.Add(StringEnumerator(value++, name));
  table.Close();
  return table;
}

PlainNameTable CountedWithData(std::initializer_list<NamedRow> rows, int first) {
  PlainNameTable table;
  int value = first;
  for (const NamedRow& row : rows) table.Add(StringEnumerator(value++, row.pName, row.pName, row.uiData));
  table.Close();
  return table;
}

void AddComposed(PlainNameTable& table, const char* name, uint64_t data) {
  const int value = table.GetCount() == 0 ? 0 : table.GetStart()[table.GetCount() - 1].m_iValue + 1;
  table.Add(value, Arvenne::String(name), Arvenne::String(name), data);
}

}  // namespace HylEnumRows
