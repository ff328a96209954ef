// The game's console variables. Each feature that reads one reaches it by its
// path until the feature's own class holds it; the game application installs
// its change callback on HYL9.Physic.HighPhysicSimulation.
//
// Flags: S is saved to and loaded from the settings file, U also to the
// user's; variables without either live in the console only.

#include "engine/core/startup_registration.h"
#include "engine/cvar/cvar.h"

namespace {

using Arvenne::Core::CVar;
constexpr int S = Arvenne::Core::E_CVAR_FLAG_SETTING;
constexpr int U = Arvenne::Core::E_CVAR_FLAG_USER_SETTING;

QV_STARTUP_FUNCTION(RegisterHylCVars) {
  static CVar<bool> s_bApplyLiveryQMAs("ApplyLiveryQMAs", "HYL", S, true);
  static CVar<bool> s_bEnableServerRequestsDebugDisplay("EnableServerRequestsDebugDisplay", "HYL", S, false);
  static CVar<bool> s_bPauseSoundOnFocusLoss("PauseSoundOnFocusLoss", "HYL", S, true);
  static CVar<bool> s_bShowRaceMgrContext("ShowRaceMgrContext", "HYL", S, false);
  static CVar<float> s_fSplitscreenFXAlpha("SplitscreenFXAlpha", "HYL", S, 0.15f, 0.0f, 1.0f);
  static CVar<float> s_fSplitscreenFXAmountofparticles("SplitscreenFXAmountofparticles", "HYL", S, 0.15f, 0.0f, 1.0f);
  static CVar<bool> s_bUseLanNetwork("UseLanNetwork", "HYL", S, false);

  static CVar<bool> s_bAddDynaSimulationDebugger("AddDynaSimulationDebugger", "HYL.AI", S, false);
  static CVar<bool> s_bDrawActivityManagerDebugWindow("DrawActivityManagerDebugWindow", "HYL.ActivityManager", S,
                                                       false);

  static CVar<float> s_fFactor("Factor", "HYL.Deformations", S, 0.5f, 0.01f, 100.0f);
  static CVar<float> s_fFactorBR("FactorBR", "HYL.Deformations", S, 2.0f, 0.01f, 100.0f);

  static CVar<float> s_fFreeRoamingOffRoadRespawnDistance("FreeRoamingOffRoadRespawnDistance", "HYL.FreeRoaming", S,
                                                          8.0f);
  static CVar<bool> s_bShowFreeRoamingRespawn("ShowFreeRoamingRespawn", "HYL.FreeRoaming", S, false);

  constexpr const char* gameplay = "HYL.Gameplay";
  static CVar<bool> s_bActivateCheckpointJump("ActivateCheckpointJump", gameplay, S, false);
  static CVar<bool> s_bClearCollisionPoints("ClearCollisionPoints", gameplay, S, false);
  static CVar<bool> s_bDisplayCollisionPoints("DisplayCollisionPoints", gameplay, S, false);
  static CVar<bool> s_bDrawLineDetectionDummies("DrawLineDetectionDummies", gameplay, S, false);
  static CVar<bool> s_bEnableAILog("EnableAILog", gameplay, S, false);
  static CVar<bool> s_bEnableLineDetectionDummies("EnableLineDetectionDummies", gameplay, S, true);
  static CVar<bool> s_bEnableStartSoundSequence("EnableStartSoundSequence", gameplay, 0, false);
  static CVar<float> s_fGISPenetrationFactor("GISPenetrationFactor", gameplay, S, 0.75f, 0.0f, 1.0f);
  static CVar<bool> s_bPlayLocalGhost("PlayLocalGhost", gameplay, S, true);
  static CVar<bool> s_bUseAverageContacts("UseAverageContacts", gameplay, S, true);
  static CVar<bool> s_bUsePaceNoteBlock("UsePaceNoteBlock", gameplay, S, true);
  static CVar<bool> s_bUseVelocityLoss("UseVelocityLoss", gameplay, S, true);
  static CVar<bool> s_bVehicleSDKDebugInfos("VehicleSDKDebugInfos", gameplay, S, false);

  static CVar<bool> s_bDrawCollider("DrawCollider", "HYL.Gameplay.CarBottomCollider", S, false);
  static CVar<bool> s_bEnableCollision("EnableCollision", "HYL.Gameplay.CarBottomCollider", S, true);

  constexpr const char* friction = "HYL.Gameplay.Friction";
  static CVar<bool> s_bUseFriction("UseFriction", friction, S, true);
  static CVar<float> s_fFrictionEffectPercentage("FrictionEffectPercentage", friction, S, 0.2f, 0.0f, 1.0f);
  static CVar<int> s_iFrictionMinAngle("FrictionMinAngle", friction, S, 45, 0, 90);
  static CVar<int> s_iMinFrictionSpeed("MinFrictionSpeed", friction, S, 50, 0, 100);

  static CVar<float> s_fStage2Depth("Stage2Depth", "HYL.Gameplay.PuddleSettings", S, 0.075f);
  static CVar<float> s_fStage3Depth("Stage3Depth", "HYL.Gameplay.PuddleSettings", S, 0.15f);

  static CVar<bool> s_bUseHDRCfgFile("UseHDRCfgFile", "HYL.HDR", S, false);
  static CVar<int> s_iForceCrashedOpponentIndex("ForceCrashedOpponentIndex", "HYL.QuickPlay", S, -1);

  static CVar<bool> s_bCarCameraEditor("CarCameraEditor", "HYL.Tools", S, true);
  static CVar<bool> s_bDontCloneVehicleMaterials("DontCloneVehicleMaterials", "HYL.Tools", S, false);
  static CVar<bool> s_bShowChunkLoaderDebug("ShowChunkLoaderDebug", "HYL.Tools", S, false);

  static CVar<bool> s_bIgnoreGameModeTutoScreen("IgnoreGameModeTutoScreen", "HYL.Tutorial", S, false);

  static CVar<bool> s_bHighPhysicSimulation("HighPhysicSimulation", "HYL9.Physic", S | U, true);

  static CVar<float> s_fIKHandSpeed("IKHandSpeed", "Vestrel.Anim", S, 4.0f, 0.001f, 100.0f);
  static CVar<float> s_fSATReducCoeff("SATReducCoeff", "FFB", S, 1.8f, 0.0f, 10.0f);
  static CVar<bool> s_bDebugDisplay("Debug Display", "FFB.PadPS5", S, false);
  static CVar<bool> s_bPS5HapticDebug("PS5 Haptic Debug", "FFB.PadPS5.Audio", 0, false);
  static CVar<bool> s_bSurfaceSound("SURFACE_SOUND", "FFB.PadPS5.Audio", 0, true);
}

}  // namespace
