#include "game/application/hyl_localisation_keys.h"

#include <cstdio>
#include <cstring>

namespace HylLocalisationKeys {

namespace {

struct KnownKey {
  int32_t iTextId;
  const char* pKey;
};

// The keys the game names, by text id.
constexpr KnownKey c_aKnownKeys[] = {
    {1142, "LUMO_COONECTION_FAIL_EPIC"},
    {2491, "MSGBOX_TITLE_NETWORK_ERROR"},
    {4462, "PROMPT_MSG_HYL_SERVER_ERROR_SHORT"},
};

}  // namespace

const Arvenne::StringId* GetTable() {
  static const Arvenne::StringId* s_pTable = [] {
    static Arvenne::StringId s_aTable[c_iCount + 1];
    char name[32];
    for (int32_t i = 0; i < c_iCount; ++i) {
      std::snprintf(name, sizeof name, "HYL_TEXT_%04d", int(i));
      s_aTable[i].Reset(name, Arvenne::StringId::ST_Copy);
    }
    for (const KnownKey& key : c_aKnownKeys) s_aTable[key.iTextId].Reset(key.pKey, Arvenne::StringId::ST_Static);
    return s_aTable;
  }();
  return s_pTable;
}

Arvenne::StringId GetKey(int32_t textId) {
  if (textId < 0 || textId >= c_iCount) return Arvenne::StringId();
  return GetTable()[textId];
}

int32_t GetTextId(const char* key) {
  if (key == nullptr || *key == '\0') return -1;
  const Arvenne::StringId* table = GetTable();
  for (int32_t i = 0; i < c_iCount; ++i)
    if (table[i] == key) return i;
  return -1;
}

}  // namespace HylLocalisationKeys
