// Languages, sound banks and texts of the game engine: the voice languages
// the installed data holds, the resident sound banks loaded once at start-up,
// and the texts of the application language with the game's key table.
#include <cstdio>

#include "engine/audio/audio_driver.h"
#include "engine/core/log.h"
#include "engine/core/result.h"
#include "engine/filesystem/file_system_controller.h"
#include "engine/locale/locale_manager.h"
#include "game/application/hyl_game_engine.h"
#include "game/application/hyl_localisation_keys.h"

namespace {

using Arvenne::c_iResultOk;
namespace Core = Arvenne::Core;
using Arvenne::Audio::IAudioDriver;

constexpr const char* c_szLoadSoundBanks = "HylGameEngine::LoadSoundBanks";
constexpr const char* c_szLoadLocalization = "HylGameEngine::LoadLocalization";

bool VoiceFolderExists(const char* language) {
  char folder[64];
  std::snprintf(folder, sizeof folder, "DATA:/SOUNDS/VOICE/%s", language);
  Core::FileSystemController* files = Core::FileSystemController::GetInstance();
  return files != nullptr && files->Exists(Core::VirtualPath(folder), true);
}

}  // namespace

const HylGameEngine::SystemLanguages::Value HylGameEngine::c_aeGameLanguages[c_iGameLanguageCount] = {
    SystemLanguages::EN, SystemLanguages::FR, SystemLanguages::GE, SystemLanguages::SP, SystemLanguages::IT};

const HylGameEngine::VoiceLanguage HylGameEngine::c_aVoiceLanguageCandidates[c_iGameLanguageCount] = {
    {SystemLanguages(SystemLanguages::EN), 2537}, {SystemLanguages(SystemLanguages::FR), 2536},
    {SystemLanguages(SystemLanguages::GE), 2527}, {SystemLanguages(SystemLanguages::SP), 2532},
    {SystemLanguages(SystemLanguages::IT), 2546}};

const char* const HylGameEngine::c_aSoundBankPaths[c_iSoundBankCount] = {
    "DATA:/SOUNDS/Common.strings.bank", "DATA:/SOUNDS/Common.bank", "DATA:/SOUNDS/GUI.bank",
    "DATA:/SOUNDS/AmbLoc.bank", "DATA:/SOUNDS/CMusic.bank"};

void HylGameEngine::BuildVoiceLanguages() {
  m_aVoiceLanguages.clear();
  for (const VoiceLanguage& candidate : c_aVoiceLanguageCandidates) m_aVoiceLanguages.push_back(candidate);
  int index = 0;
  while (index < m_aVoiceLanguages.size()) {
    if (VoiceFolderExists(m_aVoiceLanguages[index].eLanguage.c_str()))
      ++index;
    else
      m_aVoiceLanguages.RemoveAt(index);
  }
}

bool HylGameEngine::IsVoiceLanguageAvailable(SystemLanguages language) const {
  if (language.GetIntValue() == SystemLanguages::COUNT) return false;
  for (const VoiceLanguage& entry : m_aVoiceLanguages)
    if (entry.eLanguage.GetIntValue() == language.GetIntValue()) return true;
  return false;
}

HylGameEngine::SystemLanguages HylGameEngine::GetSubstituteLanguage(const SystemLanguages& language) {
  switch (language.GetIntValue()) {
    case SystemLanguages::SP_MX:
      return SystemLanguages(SystemLanguages::SP);
    case SystemLanguages::EN_US:
      return SystemLanguages(SystemLanguages::EN);
    case SystemLanguages::POR:
      return SystemLanguages(SystemLanguages::POR_B);
    default:
      return language;
  }
}

int HylGameEngine::LoadSoundBanks() {
  if (!m_aSoundBanks.empty()) return c_iResultOk;
  IAudioDriver* driver = Arvenne::Audio::GetAudioDriver();
  if (driver == nullptr) {
    if (!m_bNoAudioDriverSaid)
      QV_LOG_INFO(Core::LOG_COMMON, c_szLoadSoundBanks, "No audio driver: no sound bank is loaded");
    m_bNoAudioDriverSaid = true;
    return c_iResultOk;
  }
  driver->LoadEventPlugin(c_szEventPlugin);
  for (const char* path : c_aSoundBankPaths) m_aSoundBanks.push_back(driver->LoadEventBank(path));

  // The driver's update advances the loading. A bank that failed (or that
  // nothing loads) will never report loaded: it counts as finished, so the
  // wait always ends.
  bool finished[c_iSoundBankCount] = {};
  for (;;) {
    driver->Update(0.0f);
    bool waiting = false;
    for (int i = 0; i < m_aSoundBanks.size() && !waiting; ++i) {
      if (finished[i]) continue;
      const IAudioDriver::EventGroupOpenState state = driver->GetEventBankOpenState(m_aSoundBanks[i]);
      if (state == IAudioDriver::E_EVENT_GROUP_LOADED) {
        finished[i] = true;
      } else if (state == IAudioDriver::E_EVENT_GROUP_LOADING) {
        waiting = true;
      } else {
        finished[i] = true;
        QV_LOG_ERROR(Core::LOG_COMMON, c_szLoadSoundBanks, "The sound bank %s could not be loaded",
                     c_aSoundBankPaths[i]);
      }
    }
    if (!waiting) break;
  }
  return c_iResultOk;
}

int HylGameEngine::UnloadSoundBanks() {
  IAudioDriver* driver = Arvenne::Audio::GetAudioDriver();
  for (uint32_t& handle : m_aSoundBanks)
    if (handle != 0 && driver != nullptr) driver->UnloadEventBank(handle);
  m_aSoundBanks.clear();
  return c_iResultOk;
}

int HylGameEngine::LoadLocalization() {
  Core::LocaleManager* locale = Core::LocaleManager::GetInstance();
  const Arvenne::SystemInfo::SystemInfo* system = Arvenne::SystemInfo::SystemInfo::GetSystemInfo();
  if (locale == nullptr || system == nullptr) {
    QV_LOG_ERROR(Core::LOG_COMMON, c_szLoadLocalization, "No locale manager to load the game's texts with");
    return Arvenne::Game::c_iResultEngineFailed;
  }
  const Arvenne::String language = system->GetAppLocaleLanguage().c_str();
  if (locale->GetLocaBanks().find(language) != locale->GetLocaBanks().end()) {
    locale->SetStringIds(language, HylLocalisationKeys::GetTable());
    return c_iResultOk;
  }
  const Arvenne::String path = "COMMON:/LOCALISATION/LOCALISATION_" + language + ".QLOC";
  const int result = locale->LoadText(Core::VirtualPath(path), language, true);
  if (result == c_iResultOk) locale->SetStringIds(language, HylLocalisationKeys::GetTable());
  return result;
}
