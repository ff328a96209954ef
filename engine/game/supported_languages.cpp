#include "engine/game/supported_languages.h"

#include "engine/lua/lua_object.h"
#include "engine/lua/lua_script.h"
#include "engine/lua/lua_state.h"
#include "engine/reflection/runtime_platform.h"

namespace Arvenne::Game {

namespace {

// Reads an array of region entries into the list: the list takes the array's
// length (new entries empty) and entry i is read from element i + 1, each
// field only when it has the expected type. Not a table: nothing changes.
void ReadRegions(const LuaPlus::LuaObject& array, Array<SupportedLanguages::RegionEntry>& regions) {
  if (!array.IsTable()) return;
  const int count = static_cast<int>(array.GetCount());
  regions.resize(count);
  for (int i = 0; i < count; ++i) {
    const LuaPlus::LuaObject element = array.RawGetByIndex(i + 1);
    if (!element.IsTable()) continue;
    SupportedLanguages::RegionEntry& entry = regions[i];
    const LuaPlus::LuaObject region = element.RawGetByName("Region");
    if (region.IsString()) entry.m_Region = StringId(region.GetString());
    const LuaPlus::LuaObject languages = element.RawGetByName("Languages");
    if (!languages.IsTable()) continue;
    const int languageCount = static_cast<int>(languages.GetCount());
    entry.m_aLanguages.resize(languageCount);
    for (int j = 0; j < languageCount; ++j) {
      const LuaPlus::LuaObject name = languages.RawGetByIndex(j + 1);
      if (name.IsString()) entry.m_aLanguages[j] = StringId(name.GetString());
    }
  }
}

}  // namespace

void SupportedLanguages::Init() {
  Core::LuaScript* script = Core::LuaScript::GetInstance();
  if (script == nullptr || script->GetLuaPlusState() == nullptr) return;
  const LuaPlus::LuaObject engine = script->GetLuaPlusState()->GetGlobals().RawGetByName("Engine");
  if (!engine.IsTable()) return;
  const LuaPlus::LuaObject locale = engine.RawGetByName("Locale");
  if (!locale.IsTable()) return;
  ReadRegions(locale.RawGetByName("SupportedLanguages"), m_aRegions);
  LuaPlus::LuaObject platform = locale.RawGetByName(Core::GetVirtualRuntimePlatform().c_str());
  if (!platform.IsTable()) platform = locale.RawGetByName(Core::GetVirtualRuntimePlatformFamily().c_str());
  if (platform.IsTable()) ReadRegions(platform.RawGetByName("SupportedLanguages"), m_aRegions);
}

Array<StringId> SupportedLanguages::GetSupportedLanguages(const SystemInfo::SystemRegions& region) const {
  const StringId name(region.c_str());
  for (const RegionEntry& entry : m_aRegions)
    if (entry.m_Region == name) return entry.m_aLanguages;
  return Array<StringId>();
}

SystemInfo::SystemLanguages SupportedLanguages::GetDefaultLanguageForRegion(
    const SystemInfo::SystemRegions& region) const {
  const Array<StringId> languages = GetSupportedLanguages(region);
  SystemInfo::SystemLanguages language;
  if (!languages.empty() && !languages[0].empty() && language.SetValue(languages[0].c_str()) &&
      language.GetIndex() < uint32_t(SystemInfo::SystemLanguages::COUNT)) {
    return language;
  }
  return SystemInfo::SystemLanguages(0);
}

bool SupportedLanguages::IsSupported(const SystemInfo::SystemRegions& region,
                                     const SystemInfo::SystemLanguages& language) const {
  if (!language.IsSet()) return false;
  const StringId name(language.c_str());
  for (const StringId& supported : GetSupportedLanguages(region))
    if (supported == name) return true;
  return false;
}

}  // namespace Arvenne::Game
