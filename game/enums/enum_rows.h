// Builders of the game's plain name tables. Almost every game table numbers
// its rows 0, 1, 2 ... in order (a few start elsewhere) and carries either
// nothing or one number per row in its data (a text id, a mask, a count), so
// a table is written as its list of names, or of names with data, and the
// values are counted here rather than typed beside every name. Names are
// static texts, interned without a copy; the end row is added last.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "engine/core/name_table.h"

namespace HylEnumRows {

struct NamedRow {
  const char* pName;
  uint64_t uiData;
};

// Rows valued from `first` upwards in order, data 0.
Arvenne::Core::PlainNameTable Counted(std::initializer_list<const char*> names, int first = 0);
// Rows valued from `first` upwards in order, each with its data.
Arvenne::Core::PlainNameTable CountedWithData(std::initializer_list<NamedRow> rows, int first = 0);
// Appends a row whose name is composed at run time (copied and interned),
// valued one past the table's last row.
void AddComposed(Arvenne::Core::PlainNameTable& table, const char* name, uint64_t data = 0);

}  // namespace HylEnumRows
