// Console variables of the input manager and its driver, and of the game
// camera's field of view (no limits: read as set).
#include "engine/core/startup_registration.h"
#include "engine/cvar/cvar.h"

namespace Arvenne::Input {
namespace {

constexpr int S = Core::E_CVAR_FLAG_SETTING;
constexpr int U = Core::E_CVAR_FLAG_USER_SETTING;

QV_STARTUP_FUNCTION(RegisterInputCVars) {
  static Core::CVar<bool> s_bUseMouseControl("UseMouseControl", "Engine.Input", S, false);
  static Core::CVar<bool> s_bXInputAsDInput("XInputAsDInput", "Engine.Input", S, false);
  static Core::CVar<float> s_fHorizontalFov("HorizontalFov", "Engine.Camera", S | U, 1.25f);
  static Core::CVar<float> s_fVerticalFov("VerticalFov", "Engine.Camera", S | U, 0.75f);
}

}  // namespace
}  // namespace Arvenne::Input
