#include "game/factory/hyl_pace_notes_factory.h"

#include "engine/locale/locale_manager.h"
#include "engine/lua/lua_object.h"

using Arvenne::Game::FactoryElement;

namespace {

// A non-empty text key becomes the text id of its identifier.
void ReadDescription(const FactoryElement& element, const char* key, int32_t& out) {
  Arvenne::String text;
  if (!element.ReadString(key, text) || text.empty()) return;
  const Arvenne::Core::LocaleManager* locale = Arvenne::Core::LocaleManager::GetInstance();
  out = locale ? locale->GetLocaId(Arvenne::StringId(text)) : -1;
}

}  // namespace

bool HylPaceNotesLibraryData::Load(const FactoryElement& element, Arvenne::StringId name) {
  m_oName = name;
  if (!element.ReadString("DetailedSound", m_sDetailedSound, FactoryElement::E_REQUIRED)) return false;
  if (!element.ReadString("DetailedSign", m_sDetailedSign, FactoryElement::E_REQUIRED)) return false;
  ReadDescription(element, "DetailedDesc", m_iDetailedDesc);
  if (!element.ReadString("AccessibleSound", m_sAccessibleSound, FactoryElement::E_REQUIRED)) return false;
  if (!element.ReadString("AccessibleSign", m_sAccessibleSign, FactoryElement::E_REQUIRED)) return false;
  ReadDescription(element, "AccessibleDesc", m_iAccessibleDesc);
  m_eCategory = HylPaceNoteCategory::FromValue(0);
  Arvenne::String category;
  if (element.ReadString("Category", category)) m_eCategory.SetValue(category.c_str());
  element.ReadBool("PlayFirst", m_bPlayFirst);
  element.ReadString("Text", m_sText);
  m_bIsFinish = name == c_szFinishName;
  return true;
}

bool HylPaceNotesMergingData::Load(const FactoryElement& element, Arvenne::StringId name) {
  m_oName = name;
  if (!element.IsTable()) return false;
  for (LuaPlus::LuaTableIterator it(element.GetTable()); it; it.Next()) {
    LuaPlus::LuaObject key = it.GetKey();
    LuaPlus::LuaObject value = it.GetValue();
    if (!key.IsConvertibleToString() || !value.IsConvertibleToString()) continue;
    m_aPairs.insert(Arvenne::StringId(key.ToString()), Arvenne::StringId(value.ToString()));
  }
  return true;
}

Arvenne::StringId HylPaceNotesMergingData::Find(Arvenne::StringId key) const {
  const Arvenne::StringId* value = m_aPairs.GetValue(key);
  return value ? *value : Arvenne::StringId();
}
