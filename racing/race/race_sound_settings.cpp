#include "racing/race/race_sound_settings.h"

namespace Arvenne::Racing {

namespace {
constexpr const char* c_pFolder = "Racing.Sound";
constexpr int c_iFlags = Core::E_CVAR_FLAG_SETTING;
}  // namespace

Tz5RaceSoundSettings::Tz5RaceSoundSettings()
    : m_fCrowdMaxDistanceForUpdate("CrowdMaxDistanceForUpdate", c_pFolder, c_iFlags, 50.0f, 0.0f, 5000.0f),
      m_bWooshEventDebug("WooshEventDebug", c_pFolder, c_iFlags, false, false, true),
      m_fWooshMaxDistanceForUpdate("WooshMaxDistanceForUpdate", c_pFolder, c_iFlags, 50.0f, 0.0f, 5000.0f),
      m_fWooshEventMaxSpeed("WooshEventMaxSpeed", c_pFolder, c_iFlags, 200.0f, 0.0f, 400.0f) {}

Tz5RaceSoundSettings& Tz5RaceSoundSettings::Get() {
  static Tz5RaceSoundSettings s_oSettings;
  return s_oSettings;
}

}  // namespace Arvenne::Racing
