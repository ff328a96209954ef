#include "engine/core/name_table.h"

namespace Arvenne::Core {

PlainNameTable::PlainNameTable(std::initializer_list<StringEnumerator> rows) {
  for (const StringEnumerator& row : rows) m_aEntries.push_back(row);
  Close();
}

void PlainNameTable::Add(int value, const String& name, const String& description, uint64_t data) {
  m_aEntries.emplace_back(value, data, StringId(name), StringId(description));
}

void PlainNameTable::Close() {
  const int value = m_aEntries.empty() ? 0 : m_aEntries.back().m_iValue + 1;
  const StringId end(c_pStringEnumEndName, StringId::ST_Static);
  m_aEntries.emplace_back(value, 0, end, end);
}

}  // namespace Arvenne::Core
