// The choice, once per start, of the system language, the application region
// and language in which texts and voices load, and whether the confirm and
// cancel buttons are swapped.
//
// The system's language comes from the store platform when a user is signed
// in, otherwise from the system locale. The locale is the POSIX one (LC_ALL,
// then LC_MESSAGES, then LANG); its name is turned into the locale identifier
// the engine's table of supported locales is written in, so only the locales
// of that table choose a language and any other leaves the system language
// as it was.
#include <cstdlib>
#include <cstring>

#include "engine/core/log.h"
#include "engine/core/result.h"
#include "engine/cvar/cvar.h"
#include "engine/cvar/cvar_manager.h"
#include "engine/game/game_engine.h"
#include "engine/game/steam_wrapper.h"
#include "engine/game/supported_languages.h"
#include "engine/lua/lua_script.h"

namespace Arvenne::Game {

namespace {

using SystemInfo::SystemLanguages;
using SystemInfo::SystemRegions;

constexpr const char* c_szInitializeLocale = "Arvenne::Game::GameEngine::InitializeLocale";
constexpr const char* c_szGameLanguagePath = "Engine.Locale.GameLanguage";

struct PlatformLanguage {
  const char* pName;
  int iLanguage;
};

constexpr PlatformLanguage c_aPlatformLanguages[] = {
    {"english", SystemLanguages::EN},   {"french", SystemLanguages::FR},     {"italian", SystemLanguages::IT},
    {"german", SystemLanguages::GE},    {"spanish", SystemLanguages::SP},    {"koreana", SystemLanguages::KO},
    {"schinese", SystemLanguages::CH_S}, {"tchinese", SystemLanguages::CH_T}, {"russian", SystemLanguages::RU},
    {"japanese", SystemLanguages::JA},  {"portuguese", SystemLanguages::POR}, {"brazilian", SystemLanguages::POR_B},
    {"polish", SystemLanguages::POL},   {"danish", SystemLanguages::DA},     {"dutch", SystemLanguages::DU},
    {"finnish", SystemLanguages::FI},   {"norwegian", SystemLanguages::NO},  {"swedish", SystemLanguages::SW},
};

// The engine's supported locales, searched in this order, with the POSIX
// name of each.
struct SupportedLocale {
  uint32_t uiLocaleId;
  const char* pPosixName;
  int iLanguage;
};

constexpr SupportedLocale c_aSupportedLocales[] = {
    {2057, "en_GB", SystemLanguages::EN},  {1033, "en_US", SystemLanguages::EN},
    {1036, "fr_FR", SystemLanguages::FR},  {3084, "fr_CA", SystemLanguages::FR},
    {2060, "fr_BE", SystemLanguages::FR},  {5132, "fr_LU", SystemLanguages::FR},
    {6156, "fr_MC", SystemLanguages::FR},  {4108, "fr_CH", SystemLanguages::FR},
    {1041, "ja_JP", SystemLanguages::JA},  {1034, "es_ES", SystemLanguages::SP},
    {1031, "de_DE", SystemLanguages::GE},  {1040, "it_IT", SystemLanguages::IT},
    {1043, "nl_NL", SystemLanguages::DU},  {2070, "pt_PT", SystemLanguages::POR},
    {1049, "ru_RU", SystemLanguages::RU},  {1042, "ko_KR", SystemLanguages::KO},
    {31748, "zh_TW", SystemLanguages::CH_T}, {2052, "zh_CN", SystemLanguages::CH_S},
    {1035, "fi_FI", SystemLanguages::FI},  {1053, "sv_SE", SystemLanguages::SW},
    {1030, "da_DK", SystemLanguages::DA},  {1044, "nb_NO", SystemLanguages::NO},
    {2068, "nn_NO", SystemLanguages::NO},  {1045, "pl_PL", SystemLanguages::POL},
};

// The game's language setting: a string console variable, or null when it
// is not registered in this program.
Core::CVar<String>* FindGameLanguage() {
  return dynamic_cast<Core::CVar<String>*>(Core::CVarManager::FindCVar(c_szGameLanguagePath));
}

}  // namespace

uint32_t GameEngine::LocaleIdFromPosixName(const char* name) {
  if (name == nullptr) return 0;
  // "fr_CA.UTF-8" and "fr_CA@euro" name the locale "fr_CA".
  const size_t length = std::strcspn(name, ".@");
  for (const SupportedLocale& locale : c_aSupportedLocales)
    if (std::strlen(locale.pPosixName) == length && std::strncmp(locale.pPosixName, name, length) == 0)
      return locale.uiLocaleId;
  return 0;
}

uint32_t GameEngine::GetSystemDefaultLocaleId() {
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && value[0] != '\0') return LocaleIdFromPosixName(value);
  }
  return 0;
}

bool GameEngine::LanguageFromLocaleId(uint32_t localeId, SystemLanguages& language) {
  for (const SupportedLocale& locale : c_aSupportedLocales) {
    if (locale.uiLocaleId != localeId) continue;
    language = SystemLanguages(locale.iLanguage);
    return true;
  }
  return false;
}

bool GameEngine::LanguageFromPlatformName(const char* name, SystemLanguages& language) {
  if (name == nullptr) return false;
  for (const PlatformLanguage& entry : c_aPlatformLanguages) {
    if (std::strcmp(entry.pName, name) != 0) continue;
    language = SystemLanguages(entry.iLanguage);
    return true;
  }
  return false;
}

int GameEngine::InitializeLocale() {
  QV_LOG_INFO(Core::LOG_COMMON, c_szInitializeLocale, "Begin GameEngine::InitializeLocale");
  SystemInfo::SystemInfo* system = SystemInfo::SystemInfo::GetSystemInfo();
  const bool platformUser = IsUserConnected();

  SystemLanguages systemLanguage;
  if (platformUser) {
    if (LanguageFromPlatformName(m_pPlatformWrapper->GetCurrentGameLanguage().c_str(), systemLanguage))
      system->SetSystemLocaleLanguage(systemLanguage);
  } else {
    QV_LOG_INFO(Core::LOG_COMMON, c_szInitializeLocale, "GameEngine::InitializeLocale() => sSupportedLanguagesWIN32");
    if (LanguageFromLocaleId(GetSystemDefaultLocaleId(), systemLanguage)) system->SetSystemLocaleLanguage(systemLanguage);
  }

  Core::LuaScript* script = Core::LuaScript::GetInstance();
  if (script == nullptr || !script->OpenMultiTable("Engine.Locale")) return c_iResultOk;

  String regionName;
  bool regionFound = false;
  if (platformUser) {
    m_pPlatformWrapper->FillRegion(regionName);
    regionFound = !regionName.empty();
  } else {
    regionFound = script->GetStringVar("Region", regionName);
  }
  if (regionFound) {
    SystemRegions region;
    if (region.SetValue(regionName.c_str()) && region.GetIndex() < uint32_t(SystemRegions::COUNT)) {
      system->SetAppLocaleRegion(region);
      if (platformUser) {
        script->CloseTable();
        script->DoString(Sprintf("Engine.Locale.Region = \"%s\"", region.c_str()));
        script->OpenMultiTable("Engine.Locale");
      }
    }
  }

  SystemLanguages wanted = system->GetSystemLocaleLanguage();
  Core::CVar<String>* gameLanguage = FindGameLanguage();
  const String setting = gameLanguage != nullptr ? gameLanguage->Get() : String();
  if (!setting.empty()) {
    SystemLanguages chosen;
    if (chosen.SetValue(setting.c_str()) && chosen.GetIndex() < uint32_t(SystemLanguages::COUNT)) wanted = chosen;
  }

  SupportedLanguages supported;
  supported.Init();
  wanted = GetSubstituteLanguage(wanted);
  const SystemRegions& region = system->GetAppLocaleRegion();
  const SystemLanguages final =
      supported.IsSupported(region, wanted) ? wanted : supported.GetDefaultLanguageForRegion(region);
  system->SetAppLocaleLanguage(final);
  // Kept as the user's setting, so the next SaveUserSettings writes it.
  if (setting.empty() && gameLanguage != nullptr) gameLanguage->SetSetting(String(final.c_str()));
  m_eLanguage = final;
  m_eDebugLanguage = final;

  bool fixAssignButton = true;
  script->GetBoolean("FixAssignButton", fixAssignButton);
  const int regionValue = region.GetIntValue();
  const bool invert = fixAssignButton ? regionValue == SystemRegions::JAPAN || regionValue == SystemRegions::KOREA ||
                                            regionValue == SystemRegions::CHINA
                                      : system->GetSystemLocaleInvertAssignButton();
  system->SetAppLocaleInvertAssignButton(invert);
  script->CloseTable();
  QV_LOG_INFO(Core::LOG_COMMON, c_szInitializeLocale, "Language %s, region %s", final.c_str(), region.c_str());
  return c_iResultOk;
}

}  // namespace Arvenne::Game
