// The game's adjustments of the engine's set-up hooks, and the physics rate's
// answer to the display.
#include "engine/core/log.h"
#include "engine/core/result.h"
#include "engine/core/string_functions.h"
#include "engine/cvar/cvar.h"
#include "engine/cvar/cvar_manager.h"
#include "engine/gameservices/physics/physics_manager.h"
#include "engine/input/input_definitions.h"
#include "game/application/hyl_game_engine.h"

namespace {
// The game's result for a physics set-up without a description.
constexpr int c_iResultNoPhysicsDesc = 0x10003;
}  // namespace

int HylGameEngine::ConfigureInput(Arvenne::Input::InputDriverDesc* desc) {
  const int result = GameEngine::ConfigureInput(desc);
  if (result != Arvenne::c_iResultOk) return result;
  // The keyboard is shared with the rest of the desktop.
  if (desc != nullptr) desc->m_bKeyboardExclusive = 0;
  return Arvenne::c_iResultOk;
}

int HylGameEngine::ConfigurePhysics(Arvenne::GameServices::PhysicsManagerDesc* desc) {
  const int result = GameEngine::ConfigurePhysics(desc);
  if (desc == nullptr) return c_iResultNoPhysicsDesc;
  return result;
}

void HylGameEngine::AddMenuDebugEntries() { GameEngine::AddMenuDebugEntries(); }

bool HylGameEngine::WantsHighPhysicUpdate(bool highPhysicSimulation, bool vsync, uint32_t refreshRate) {
  return highPhysicSimulation && (!vsync || refreshRate % 50u != 0u);
}

int HylGameEngine::OnHighPhysicSimulationChanged(const Arvenne::Core::CVarInfo& info) {
  bool vsync = false;
  uint32_t refreshRate = 0;
  if (!GetVideoMode(vsync, refreshRate)) return Arvenne::c_iResultOk;
  const auto* variable = dynamic_cast<const Arvenne::Core::CVar<bool>*>(
      info.pCVar != nullptr ? info.pCVar : m_pHighPhysicSimulation);
  const bool high = variable != nullptr && variable->Get();
  using Arvenne::GameServices::PhysicsManager;
  if (!PhysicsManager::IsNull())
    PhysicsManager::GetInstance()->Use120HzUpdate(WantsHighPhysicUpdate(high, vsync, refreshRate));
  return Arvenne::c_iResultOk;
}

bool HylGameEngine::IsLanNetworkGame() const {
  const auto* variable =
      dynamic_cast<const Arvenne::Core::CVar<bool>*>(Arvenne::Core::CVarManager::FindCVar("HYL.UseLanNetwork"));
  return variable != nullptr && variable->Get();
}

Arvenne::String HylGameEngine::GetDefaultWin32Name() const {
  // Several copies of the game on one desk are told apart by their pilots.
  if (IsLanNetworkGame() && !m_sLanPilotName.empty()) return Arvenne::ConvertWideCharToUTF8(m_sLanPilotName);
  return GameEngine::GetDefaultWin32Name();
}
