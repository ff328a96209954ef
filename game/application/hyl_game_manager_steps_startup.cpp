// The steps of the game-manager creation and destruction that the game
// engine runs itself. The managers of the other areas register their own
// steps beside their classes.
#include "game/application/hyl_game_engine.h"
#include "game/application/hyl_game_steps.h"
#include "racing/vehicle/vehicle_overlap_group.h"

namespace {

// The collision group of vehicles that overlap another vehicle.
constexpr int c_iVehicleOverlapGroup = 8;

QV_HYL_GAME_STEP(ChooseStartupLanguage, "ChooseStartupLanguage") { return engine.ChooseStartupLanguage(); }
QV_HYL_GAME_STEP(BuildVoiceLanguages, "BuildVoiceLanguages") {
  engine.BuildVoiceLanguages();
  return 0;
}
QV_HYL_GAME_STEP(CreateFrameworkGameManagers, "ZVRGameEngine::CreateGameManagers") {
  return engine.CreateFrameworkGameManagers();
}
QV_HYL_GAME_STEP(SetVehicleOverlapGroup, "SetVehicleOverlapGroup") {
  Arvenne::Racing::SetVehicleOverlapGroup(c_iVehicleOverlapGroup);
  return 0;
}
QV_HYL_GAME_STEP(ReadFadeTimes, "ReadFadeTimes") { return engine.ReadFadeTimes(); }
QV_HYL_GAME_STEP(LoadSoundBanks, "LoadSoundBanks") { return engine.LoadSoundBanks(); }
QV_HYL_GAME_STEP(LoadDynaQacLog, "LoadDynaQacLog") { return engine.LoadDynaQacLog(); }
QV_HYL_GAME_STEP(SetVersionNumber, "SetVersionNumber") { return engine.SetVersionNumber(); }
QV_HYL_GAME_STEP(ReadQAVersion, "ReadQAVersion") { return engine.ReadQAVersion(); }
QV_HYL_GAME_STEP(ReadAudioVolumes, "ReadAudioVolumes") { return engine.ReadAudioVolumes(); }
QV_HYL_GAME_STEP(AddSoundsDebugEntries, "AddSoundsDebugEntries") { return engine.AddSoundsDebugEntries(); }

QV_HYL_GAME_STEP(ReleaseDynaQacLog, "ReleaseDynaQacLog") { return engine.ReleaseDynaQacLog(); }
QV_HYL_GAME_STEP(UnloadSoundBanks, "UnloadSoundBanks") { return engine.UnloadSoundBanks(); }
QV_HYL_GAME_STEP(ReleaseLiveryManager, "ReleaseLiveryManager") { return engine.ReleaseLiveryManager(); }
QV_HYL_GAME_STEP(DestroyFrameworkGameManagers, "ZVRGameEngine::DestroyGameManagers") {
  return engine.DestroyFrameworkGameManagers();
}

}  // namespace
