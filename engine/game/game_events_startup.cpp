// Event definitions and the budget group of the game engine's areas: the
// engine, installation, level loading, sign-in, zones, the
// instance spawner and biomes, the network manager, spline atoms and
// cut-scenes.
#include "engine/core/events/event.h"
#include "engine/core/startup_registration.h"
#include "engine/memory/budget.h"

namespace Arvenne::Game {
namespace {

using Core::EventDef;

QV_STARTUP_FUNCTION(RegisterGameEvents) {
  static const EventDef s_evQsiResourceModified("QsiResourceModified", "s");
  static const EventDef s_evTextureResourceModified("TextureResourceModified", "s");
  static const EventDef s_evFocusGain("FocusGain");
  static const EventDef s_evQaclogAccessible("QaclogAccessible", "sii");
  static const EventDef s_evChunkAccessible("ChunkAccessible");
  static const EventDef s_evInstallationCompleted("InstallationCompleted");
  static const EventDef s_evLevelChunkLoaded("LevelChunkLoaded", "vi");
  static const EventDef s_evLevelChunkUnloaded("LevelChunkUnloaded", "vi");
  static const EventDef s_evLevelChunkReady("LevelChunkReady");
  static const EventDef s_evLevelChunkUnloadingBegin("LevelChunkUnloadingBegin");
  static const EventDef g_evOnUserSignedIn("UserSignedIn", "i");
  static const EventDef g_evOnUserSignedOut("UserSignedOut", "i");
  static const EventDef s_evZoneModified("ZoneModified", "ii");
  static const EventDef s_evRegionModified("RegionModified", "iif");

  static const EventDef s_evGenericInstanceTypeRemoved("GenericInstanceTypeRemoved");
  static const EventDef s_evBiomeIDChanges("BiomeIDChanges", "i");
  static const EventDef s_evBiomeIDRemoved("BiomeIDRemoved", "i");
  static const EventDef s_evRefreshAllBiomesOnTile("RefreshAllBiomes", "i");
  static const EventDef s_evBiomeIDNameChanges("BiomeIDNameChanges");
  static const EventDef s_evStartMergingRoom("StartMergingRoom");
  static const EventDef s_evOnAcceptInvitation("AcceptInvitation");
  static const EventDef s_evRegisteredActor("RegisteredActor", "iss");
  static const EventDef s_evBaseSplineAtomRebuild("BaseSplineAtomRebuild", "i");
  static const EventDef s_evBaseSplineAtomDelete("BaseSplineAtomDelete", "i");
  static const EventDef s_evBaseSplineAtomPoolDestroyed("BaseSplineAtomPoolDestroyed", "i");
}

QV_STARTUP_FUNCTION(RegisterCutsceneBudget) {
  static const int s_iCutsceneBudgetGroup = Core::Budget::CreateGroup(StringId("Cutscene", StringId::ST_Copy), false, -1);
  (void)s_iCutsceneBudgetGroup;
}

}  // namespace
}  // namespace Arvenne::Game
