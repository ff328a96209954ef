// The game's console variables: each found by its exact path with its type,
// default, limits and flags; values from settings texts clamped to the
// limits; what the settings files keep.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <string>

#include "engine/core/string.h"
#include "engine/cvar/cvar.h"
#include "engine/cvar/cvar_manager.h"

using Arvenne::Core::CVar;
using Arvenne::Core::CVarManager;
using Arvenne::Core::ICVar;

namespace {

enum Type { B, I, F };
constexpr int S = Arvenne::Core::E_CVAR_FLAG_SETTING;
constexpr int U = Arvenne::Core::E_CVAR_FLAG_USER_SETTING;
constexpr double NONE = 1e300;

struct Row {
  const char* pPath;
  Type eType;
  double dDefault;
  double dMin;
  double dMax;
  int iFlags;
};

constexpr Row c_aRows[] = {
    {"HYL.ApplyLiveryQMAs", B, 1, NONE, NONE, S},
    {"HYL.EnableServerRequestsDebugDisplay", B, 0, NONE, NONE, S},
    {"HYL.PauseSoundOnFocusLoss", B, 1, NONE, NONE, S},
    {"HYL.ShowRaceMgrContext", B, 0, NONE, NONE, S},
    {"HYL.SplitscreenFXAlpha", F, 0.15, 0.0, 1.0, S},
    {"HYL.SplitscreenFXAmountofparticles", F, 0.15, 0.0, 1.0, S},
    {"HYL.UseLanNetwork", B, 0, NONE, NONE, S},
    {"HYL.AI.AddDynaSimulationDebugger", B, 0, NONE, NONE, S},
    {"HYL.ActivityManager.DrawActivityManagerDebugWindow", B, 0, NONE, NONE, S},
    {"HYL.Deformations.Factor", F, 0.5, 0.01, 100.0, S},
    {"HYL.Deformations.FactorBR", F, 2.0, 0.01, 100.0, S},
    {"HYL.FreeRoaming.FreeRoamingOffRoadRespawnDistance", F, 8.0, NONE, NONE, S},
    {"HYL.FreeRoaming.ShowFreeRoamingRespawn", B, 0, NONE, NONE, S},
    {"HYL.Gameplay.ActivateCheckpointJump", B, 0, NONE, NONE, S},
    {"HYL.Gameplay.ClearCollisionPoints", B, 0, NONE, NONE, S},
    {"HYL.Gameplay.DisplayCollisionPoints", B, 0, NONE, NONE, S},
    {"HYL.Gameplay.DrawLineDetectionDummies", B, 0, NONE, NONE, S},
    {"HYL.Gameplay.EnableAILog", B, 0, NONE, NONE, S},
    {"HYL.Gameplay.EnableLineDetectionDummies", B, 1, NONE, NONE, S},
    {"HYL.Gameplay.EnableStartSoundSequence", B, 0, NONE, NONE, 0},
    {"HYL.Gameplay.GISPenetrationFactor", F, 0.75, 0.0, 1.0, S},
    {"HYL.Gameplay.PlayLocalGhost", B, 1, NONE, NONE, S},
    {"HYL.Gameplay.UseAverageContacts", B, 1, NONE, NONE, S},
    {"HYL.Gameplay.UsePaceNoteBlock", B, 1, NONE, NONE, S},
    {"HYL.Gameplay.UseVelocityLoss", B, 1, NONE, NONE, S},
    {"HYL.Gameplay.VehicleSDKDebugInfos", B, 0, NONE, NONE, S},
    {"HYL.Gameplay.CarBottomCollider.DrawCollider", B, 0, NONE, NONE, S},
    {"HYL.Gameplay.CarBottomCollider.EnableCollision", B, 1, NONE, NONE, S},
    {"HYL.Gameplay.Friction.UseFriction", B, 1, NONE, NONE, S},
    {"HYL.Gameplay.Friction.FrictionEffectPercentage", F, 0.2, 0.0, 1.0, S},
    {"HYL.Gameplay.Friction.FrictionMinAngle", I, 45, 0, 90, S},
    {"HYL.Gameplay.Friction.MinFrictionSpeed", I, 50, 0, 100, S},
    {"HYL.Gameplay.PuddleSettings.Stage2Depth", F, 0.075, NONE, NONE, S},
    {"HYL.Gameplay.PuddleSettings.Stage3Depth", F, 0.15, NONE, NONE, S},
    {"HYL.HDR.UseHDRCfgFile", B, 0, NONE, NONE, S},
    {"HYL.QuickPlay.ForceCrashedOpponentIndex", I, -1, NONE, NONE, S},
    {"HYL.Tools.CarCameraEditor", B, 1, NONE, NONE, S},
    {"HYL.Tools.DontCloneVehicleMaterials", B, 0, NONE, NONE, S},
    {"HYL.Tools.ShowChunkLoaderDebug", B, 0, NONE, NONE, S},
    {"HYL.Tutorial.IgnoreGameModeTutoScreen", B, 0, NONE, NONE, S},
    {"HYL9.Physic.HighPhysicSimulation", B, 1, NONE, NONE, S | U},
    {"Vestrel.Anim.IKHandSpeed", F, 4.0, 0.001, 100.0, S},
    {"FFB.SATReducCoeff", F, 1.8, 0.0, 10.0, S},
    {"FFB.PadPS5.Debug Display", B, 0, NONE, NONE, S},
    {"FFB.PadPS5.Audio.PS5 Haptic Debug", B, 0, NONE, NONE, 0},
    {"FFB.PadPS5.Audio.SURFACE_SOUND", B, 1, NONE, NONE, 0},
};

template <class T>
void CheckVariable(const Row& row, ICVar* node, T largest) {
  const auto* variable = dynamic_cast<const CVar<T>*>(node);
  ASSERT_NE(variable, nullptr) << row.pPath << ": wrong type";
  EXPECT_EQ(variable->Get(), T(row.dDefault)) << row.pPath;
  EXPECT_EQ(variable->GetSetting(), T(row.dDefault)) << row.pPath;
  EXPECT_EQ(variable->GetDebugValue(), T(row.dDefault)) << row.pPath;
  if (row.dMin == NONE) {
    EXPECT_EQ(variable->GetMin(), nullptr) << row.pPath;
    EXPECT_EQ(variable->GetMax(), nullptr) << row.pPath;
    EXPECT_EQ(variable->GetGameplay(0), largest) << row.pPath;
  } else {
    ASSERT_NE(variable->GetMin(), nullptr) << row.pPath;
    ASSERT_NE(variable->GetMax(), nullptr) << row.pPath;
    EXPECT_EQ(*variable->GetMin(), T(row.dMin)) << row.pPath;
    EXPECT_EQ(*variable->GetMax(), T(row.dMax)) << row.pPath;
    EXPECT_EQ(variable->GetGameplay(0), T(row.dMax)) << row.pPath;
  }
}

}  // namespace

TEST(HylCVarsTest, EveryVariableStandsUnderItsExactPath) {
  ASSERT_EQ(std::size(c_aRows), 46u);
  int counts[3] = {};
  for (const Row& row : c_aRows) {
    ICVar* node = CVarManager::FindCVar(row.pPath);
    ASSERT_NE(node, nullptr) << row.pPath;
    EXPECT_EQ(node->GetFullPath(), row.pPath);
    EXPECT_EQ(int(node->GetFlag() & (S | U)), row.iFlags) << row.pPath;
    ++counts[row.eType];
    switch (row.eType) {
      case B:
        CheckVariable<bool>(row, node, true);
        break;
      case I:
        CheckVariable<int>(row, node, INT_MAX);
        break;
      case F:
        CheckVariable<float>(row, node, FLT_MAX);
        break;
    }
  }
  EXPECT_EQ(counts[B], 32);
  EXPECT_EQ(counts[F], 11);
  EXPECT_EQ(counts[I], 3);
  // Names with spaces are found only as written.
  EXPECT_EQ(CVarManager::FindCVar("FFB.PadPS5.DebugDisplay"), nullptr);
  EXPECT_EQ(CVarManager::FindCVar("FFB.PadPS5.Audio.PS5HapticDebug"), nullptr);
}

TEST(HylCVarsTest, SettingsTextsAreClampedToTheLimits) {
  auto* angle = dynamic_cast<CVar<int>*>(CVarManager::FindCVar("HYL.Gameplay.Friction.FrictionMinAngle"));
  auto* respawn =
      dynamic_cast<CVar<float>*>(CVarManager::FindCVar("HYL.FreeRoaming.FreeRoamingOffRoadRespawnDistance"));
  ASSERT_NE(angle, nullptr);
  ASSERT_NE(respawn, nullptr);
  const struct {
    const char* pText;
    int iAngle;
  } cases[] = {{"HYL.Gameplay.Friction.FrictionMinAngle = 120;", 90},
               {"HYL.Gameplay.Friction.FrictionMinAngle = -5;", 0},
               {"HYL.Gameplay.Friction.FrictionMinAngle = 45;", 45},
               {"HYL.Gameplay.Friction.FrictionMinAngle = 60;", 60}};
  for (const auto& c : cases) {
    ASSERT_EQ(CVarManager::LoadFromString(c.pText, false), 0) << c.pText;
    EXPECT_EQ(angle->Get(), c.iAngle) << c.pText;
  }
  // Without limits any value of the type stands, negative ones too.
  ASSERT_EQ(CVarManager::LoadFromString("HYL.FreeRoaming.FreeRoamingOffRoadRespawnDistance = -12.5;", false), 0);
  EXPECT_EQ(respawn->Get(), -12.5f);
}

TEST(HylCVarsTest, TheSettingsFilesKeepWhatTheirFlagsSay) {
  // The manager reads its settings first: only then are variables saved.
  ASSERT_EQ(CVarManager::InitManager("", ""), 0);
  Arvenne::String settings;
  Arvenne::String user;
  ASSERT_EQ(CVarManager::SaveToString(settings, false), 0);
  ASSERT_EQ(CVarManager::SaveToString(user, true), 0);
  const std::string engineText = settings.c_str();
  const std::string userText = user.c_str();
  EXPECT_NE(engineText.find("HighPhysicSimulation"), std::string::npos) << engineText;
  EXPECT_NE(userText.find("HighPhysicSimulation"), std::string::npos) << userText;
  EXPECT_NE(engineText.find("FrictionMinAngle"), std::string::npos);
  EXPECT_EQ(userText.find("FrictionMinAngle"), std::string::npos);
  for (const char* name : {"EnableStartSoundSequence", "PS5 Haptic Debug", "SURFACE_SOUND"}) {
    EXPECT_EQ(engineText.find(name), std::string::npos) << name;
    EXPECT_EQ(userText.find(name), std::string::npos) << name;
  }
  CVarManager::DestroyManager();
}
