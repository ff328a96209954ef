#include "game/utils/hyl_script_strings.h"

bool ReadLuaWideString(LuaPlus::LuaObject value, Arvenne::WString& target) {
  bool read = false;
  if (value.IsWString()) {
    target.assign(value.GetWString(), value.StrLen());
    read = true;
  }
  value.Reset();
  return read;
}

bool ReadLuaStringId(LuaPlus::LuaObject value, Arvenne::StringId& target) {
  bool read = false;
  if (value.IsString()) {
    target = Arvenne::StringId(value.GetString(), Arvenne::StringId::ST_Copy);
    read = true;
  }
  value.Reset();
  return read;
}
