#include "engine/locale/locale_manager.h"

#include <bit>

#include "engine/core/intrusive.h"
#include "engine/core/log.h"
#include "engine/filesystem/file_system_controller.h"
#include "engine/filesystem/virtual_file.h"
#include "engine/lua/lua_state.h"
#include "engine/system/system_info.h"

namespace Arvenne::Core {
namespace {

static_assert(std::endian::native == std::endian::little, "localisation files are read in place as UTF-16LE");

// Moves the table the game filled into _LocalesId and leaves in its place an
// empty proxy that answers from it, so that a name missing from the table is
// reported instead of silently reading nil. An existing proxy is kept: wrapping
// it again would make the proxy answer from itself.
constexpr const char* c_pLocalesIdProxy =
    "if LocalesId and (LocalesId_mt == nil or getmetatable(LocalesId) ~= LocalesId_mt) then\n"
    "  LocalesId_mt = { __index = function(t, key)\n"
    "    local value = _LocalesId[key]\n"
    "    if value ~= nil then return value end\n"
    "    printError('Invalid localisation id : ' .. tostring(key))\n"
    "    return -1\n"
    "  end }\n"
    "  _LocalesId = LocalesId\n"
    "  LocalesId = {}\n"
    "  setmetatable(LocalesId, LocalesId_mt)\n"
    "end\n";

// Length of a wide text without its terminator.
uint64_t WideLength(const char16_t* text) {
  uint64_t length = 0;
  while (text[length] != 0) ++length;
  return length;
}

// First "%k" of the text (k a single digit).
uint64_t FindMarker(const WString& text, int k) {
  const char16_t marker[3] = {u'%', char16_t(u'0' + k), 0};
  return text.find(marker, 0, 2);
}

}  // namespace

// ---- Singleton -------------------------------------------------------------------

int LocaleManager::CreateInstance() {
  if (s_pSingletonInstance) return 0x10000;
  s_pSingletonInstance = QV_NEW(Memory::OT_CoreLib) LocaleManager();
  return s_pSingletonInstance->Create();
}

int LocaleManager::DestroyInstance() {
  if (!s_pSingletonInstance) return 0x10000;
  s_pSingletonInstance->UnLoadEverything();
  delete s_pSingletonInstance;
  s_pSingletonInstance = nullptr;
  return 0;
}

int LocaleManager::ReplaceInstance(LocaleManager* manager) {
  if (!s_pSingletonInstance) return 0x10000;
  s_pSingletonInstance = manager;
  return 0;
}

const EventDef& LocaleManager::GetLocaLanguageChangeEvent() {
  static const EventDef s_evLocaLanguageChange("LocaLanguageChange");
  return s_evLocaLanguageChange;
}

// Registered with the other event definitions before the process entry.
[[maybe_unused]] static const EventDef& g_evLocaLanguageChange = LocaleManager::GetLocaLanguageChangeEvent();

// ---- Script proxy ----------------------------------------------------------------

int LocaleManager::Create() {
  LuaPlus::LuaState* state = s_pScriptState;
  if (!state) {
    QV_LOG_ERROR(LOG_SCRIPT, "LocaleManager::Create", "No script host: the localisation ids cannot be published");
    return 0x10000;
  }
  const int top = state->GetTop();
  if (!state->GetGlobal("LocalesId").IsTable()) {
    QV_LOG_WARNING(LOG_SCRIPT, "LocaleManager::Create", "No localisation loaded!!");
    state->GetGlobals().CreateTable("LocalesId");
  }
  const int result = state->DoString(c_pLocalesIdProxy) == 0 ? 0 : 0x10000;
  state->SetTop(top);
  return result;
}

// ---- Banks -----------------------------------------------------------------------

int LocaleManager::LoadText(const VirtualPath& path, const String& bank, bool warnOutsideLoading) {
  if (m_oBanks.contains(bank)) {
    QV_LOG_WARNING(LOG_COMMON, "LocaleManager::LoadText", "The name of the bank you try to create is already used : %s",
                   bank.c_str());
    return 0x10000;
  }
  FileSystemController* controller = FileSystemController::GetInstance();
  if (!controller) {
    QV_LOG_ERROR(LOG_COMMON, "LocaleManager::LoadText", "No file system to read %s", path.c_str());
    return c_iResultFileOpen;
  }
  OpenFileDesc desc;
  desc.bWarnOutsideLoading = warnOutsideLoading;
  StrongPtr<VirtualFile> file;
  if (const int result = controller->OpenFile(path, file, desc); result != 0) return result;
  if (!file) return c_iResultFileOpen;

  const uint32_t size = file->GetSize();
  if (size % 2 != 0) {
    QV_LOG_ERROR(LOG_COMMON, "LocaleManager::LoadText", "Localisation file %s is damaged: odd size %u", path.c_str(),
                 size);
    return c_iResultLocaleDamaged;
  }
  LocaleBank loaded;
  const int units = int(size / 2);
  loaded.m_aText.resize(units);
  uint32_t read = 0;
  if (const int result = file->Read(loaded.m_aText.data(), size, &read); result != 0) return result;
  if (read != size) {
    QV_LOG_ERROR(LOG_COMMON, "LocaleManager::LoadText", "Localisation file %s is damaged: %u of %u bytes read",
                 path.c_str(), read, size);
    return c_iResultLocaleDamaged;
  }

  // Unit 0 is the byte-order mark; every string must end inside the text.
  const char16_t* text = loaded.m_aText.data();
  for (int start = 1; start < units;) {
    int end = start;
    while (end < units && text[end] != 0) ++end;
    if (end == units) {
      QV_LOG_ERROR(LOG_COMMON, "LocaleManager::LoadText",
                   "Localisation file %s is damaged: string %d has no terminator", path.c_str(),
                   loaded.m_aOffsets.size());
      return c_iResultLocaleDamaged;
    }
    loaded.m_aOffsets.push_back(uint32_t(start));
    start = end + 1;
  }
  m_oBanks.emplace(bank, std::move(loaded));
  return 0;
}

int LocaleManager::UnLoadText(const String& bank) {
  if (m_oBanks.erase(bank) == 0) {
    QV_LOG_WARNING(LOG_COMMON, "LocaleManager::UnLoadText", "The bank you try to unload doesn't exists : %s",
                   bank.c_str());
    return 0x10000;
  }
  return 0;
}

int LocaleManager::UnLoadEverything() {
  m_oBanks.clear();
  return 0;
}

String LocaleManager::GetCurrentBankName() {
  return String(SystemInfo::SystemInfo::GetSystemInfo()->GetAppLocaleLanguage().c_str());
}

const LocaleBank* LocaleManager::FindBank(const String& bank) const {
  const auto it = m_oBanks.find(bank);
  return it == m_oBanks.end() ? nullptr : &it->second;
}

void LocaleManager::SetStringIds(const String& bank, const StringId* ids) {
  const auto it = m_oBanks.find(bank);
  if (it != m_oBanks.end()) it->second.m_pStringIds = ids;
}

void LocaleManager::SetStringIds(const StringId* ids) { SetStringIds(GetCurrentBankName(), ids); }

// ---- Look-ups --------------------------------------------------------------------

int LocaleManager::GetLocaId(const String& bank, StringId id) const {
  const LocaleBank* found = FindBank(bank);
  if (!found || !found->m_pStringIds) return s_LocaIdEmpty;
  for (int i = 0; !found->m_pStringIds[i].empty(); ++i) {
    if (found->m_pStringIds[i] == id) return i;
  }
  return s_LocaIdEmpty;
}

int LocaleManager::GetLocaId(StringId id) const { return GetLocaId(GetCurrentBankName(), id); }

StringId LocaleManager::GetLocaId(const String& bank, int index) const {
  const LocaleBank* found = FindBank(bank);
  if (!found || !found->m_pStringIds || index < 0 || index >= found->GetStringCount()) return StringId();
  // The table may be shorter than the bank: never read past its end.
  for (int i = 0; i < index; ++i) {
    if (found->m_pStringIds[i].empty()) return StringId();
  }
  return found->m_pStringIds[index];
}

StringId LocaleManager::GetLocaId(int index) const { return GetLocaId(GetCurrentBankName(), index); }

const char16_t* LocaleManager::GetString16(const String& bank, int index) const {
  const LocaleBank* found = FindBank(bank);
  const char16_t* text = found ? found->GetString(index) : nullptr;
  return text ? text : c_pNotFound;
}

const char16_t* LocaleManager::GetString16(const String& bank, StringId id) const {
  return GetString16(bank, GetLocaId(bank, id));
}

const char16_t* LocaleManager::GetString16(StringId id) const { return GetString16(GetCurrentBankName(), id); }

const char16_t* LocaleManager::GetString16(int index) const { return GetString16(GetCurrentBankName(), index); }

// ---- Variants and markers -----------------------------------------------------------

StringId LocaleManager::GetSuffixId(StringId id) const {
  const String bank = GetCurrentBankName();
  const String name(id.c_str());
  const String candidates[3] = {m_sPrefix + name + m_sSuffix, m_sPrefix + name, name + m_sSuffix};
  for (const String& candidate : candidates) {
    const StringId variant(candidate);
    if (GetLocaId(bank, variant) != s_LocaIdEmpty) return variant;
  }
  return id;
}

WString LocaleManager::FillMarkers(const char16_t* text, const char16_t* const* args, int count) {
  WString result(text);
  for (int k = 1; k <= c_iMaxMarkers && k <= count; ++k) {
    const uint64_t at = FindMarker(result, k);
    if (at == WString::npos) break;
    const char16_t* value = args[k - 1] ? args[k - 1] : u"";
    result.replace(at, 2, value, WideLength(value));
  }
  return result;
}

WString LocaleManager::PrintString16Args(int index, const char16_t* const* args, int count) const {
  return FillMarkers(GetString16(index), args, count);
}

}  // namespace Arvenne::Core
