// The game's table of localisation keys: a text id of the game is the
// position of its key here. The table is handed to the locale manager after
// each load of the game's texts, which then finds a text by its key.
#pragma once

#include <cstdint>

#include "engine/core/string_id.h"

namespace HylLocalisationKeys {

// The number of keys; the table holds one more entry, the empty key that ends
// it.
constexpr int32_t c_iCount = 4589;

// The whole table, built on first use. Positions whose key the game does not
// name yet hold a key of their own ("HYL_TEXT_<id>"): the locale manager's
// table ends at the first empty key.
const Arvenne::StringId* GetTable();
// The key of a text id; the empty key outside the table.
Arvenne::StringId GetKey(int32_t textId);
// The text id of a key; -1 for a key the table does not hold.
int32_t GetTextId(const char* key);

}  // namespace HylLocalisationKeys
