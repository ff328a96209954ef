// Console variables of the audio driver.
#include "engine/core/startup_registration.h"
#include "engine/cvar/cvar.h"

namespace Arvenne::Audio {
namespace {

QV_STARTUP_FUNCTION(RegisterAudioCVars) {
  static Core::CVar<int> s_iSampleRate("SampleRate", "Engine.Audio", Core::E_CVAR_FLAG_SETTING, 0);
  static Core::CVar<bool> s_bDeviceSelector("DeviceSelector", "Engine.Audio", 0, false);
}

}  // namespace
}  // namespace Arvenne::Audio
