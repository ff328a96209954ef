// Console variables of the game engine's areas: the loader, the bug
// reporter, the game context and engine, levels, the crowd, the renderer's
// settings (shadows, dynamic resolution), roads, sky animation, splines, the
// generic instance spawner, the terrain, the UX and the frame value logger.
// Each is a static of the function below, which runs before main; owners
// reach their variables by path until their own classes hold them.
#include "engine/core/startup_registration.h"
#include "engine/cvar/cvar.h"
#include "engine/game/game_enums.h"
#include "engine/game/terrain_ux_enums.h"

namespace Arvenne::Game {
namespace {

using Core::CVar;
using Core::CVarEnum;
constexpr int S = Core::E_CVAR_FLAG_SETTING;
constexpr int U = Core::E_CVAR_FLAG_USER_SETTING;
constexpr int C = Core::E_CVAR_FLAG_CONST;

QV_STARTUP_FUNCTION(RegisterGameCVars) {
  static CVar<bool> s_bDispatchOnMainThread("DispatchOnMainThread", "Engine.AsyncLoader", S, false);

  // The bug reporter's folder is shared through one reference.
  static Core::CVarFolderRef s_oBugReporterFolder("Engine.BugReporter");
  static CVar<bool> s_bEnableGamepadShortkey("EnableGamepadShortkey", s_oBugReporterFolder, S, true);
  static CVar<bool> s_bTakeScreenshot("TakeScreenshot", s_oBugReporterFolder, S, true);
  static CVar<bool> s_bShowDescriptionDialog("ShowDescriptionDialog", s_oBugReporterFolder, S, true);
  static CVar<bool> s_bDescriptionDialogNeedPause("DescriptionDialogNeedPause", s_oBugReporterFolder, S, false);
  static CVar<String> s_sServer("Server", s_oBugReporterFolder, S, String());
  static CVar<String> s_sProjectKey("ProjectKey", s_oBugReporterFolder, S, String());
  static CVar<bool> s_bSendReport("SendReport", s_oBugReporterFolder, 0, false);
  static CVar<bool> s_bBugReporterEnable("Enable", "Engine.BugReporter", S | C, false);

  static CVar<bool> s_bShowMixer("ShowMixer", "Game.EnvSettings", 0, false);

  static CVar<bool> s_bShowMemoryWarning("ShowMemoryWarning", "Engine", S, true);
  static CVarEnum<FpsInfoLevel> s_eFpsLevelInfo("ShowFPS", "Engine", S | U, FpsInfoLevel(0));
  static CVar<bool> s_bUseLumo("UseLumo", "Engine", S, false);

  static CVar<bool> s_bUseAnsel("UseAnsel", "Engine.Renderer", S | C, true);
  static CVar<float> s_fImposterLoadDistance("ImposterLoadDistance", "Engine.Renderer", S, 10000.0f, 0.0f, 10000.0f);
  static CVar<bool> s_bCreateBloom("CreateBloom", "Engine.Renderer", S, true);
  static CVar<int> s_iDirectXVersion("DirectXVersion", "Engine.Device", U, 11, 11, 12);
  static CVar<String> s_sGameLanguage("GameLanguage", "Engine.Locale", U, String());
  static CVar<unsigned int> s_uCrowdMaxActor("MaxActors", "Engine.Renderer.Public", S | U, 150u, 0u, 300u);

  static CVar<int> s_iLightCount("LightCount", "Engine.Renderer.Shadow", S | U, 80, 80, 80);
  static CVar<int> s_iSpotShadowCount("SpotShadowCount", "Engine.Renderer.Shadow", S | U, 2, 0, 4);
  static CVar<int> s_iSpotShadowMapSize("SpotShadowMapSize", "Engine.Renderer.Shadow", S | U, 512, 0, 2048);
  static CVar<int> s_iShadowQuality("ShadowQuality", "Engine.Renderer.Shadow", S | U, 2, 0, 9);
  static CVar<int> s_iCascadeShadowMapSize("CascadeShadowMapSize", "Engine.Renderer.Shadow", S | U, 512, 0, 2048);
  static CVar<int> s_iCascadeCount("CascadeCount", "Engine.Renderer.Shadow", S | U, 3, 0, 4);

  constexpr const char* dr = "Engine.Renderer.DynamicResolution";
  static CVarEnum<DynamicResolutionMode> s_eMode("DynamicResolutionMode", dr, S | U, DynamicResolutionMode(0));
  static CVar<float> s_fResolutionScale("ResolutionScale", dr, 0, 1.0f, 0.1f, 1.0f);
  static CVar<float> s_fMaximumScale("MaximumResolutionScale", dr, S | U, 1.0f, 0.1f, 1.0f);
  static CVar<float> s_fMinimumScale("MinimumResolutionScale", dr, S | U, 0.5f, 0.1f, 1.0f);
  static CVar<float> s_fOptimalFrame("OptimalFrameDuration_ms", dr, S | U, 33.3f, 1.0f, 100.0f);
  static CVarEnum<DynamicResolutionLog> s_ePrintDebug("PrintDebug", dr, 0, DynamicResolutionLog(2));
  static CVar<float> s_fSinusFrequency("SinusFrequency", dr, 0, 1.0f, 0.01f, 3.0f);
  static CVar<float> s_fPikeAmplitude("PikeAmplitude_ms", dr, 0, 1.0f, 0.01f, 200.0f);
  static CVarEnum<DynamicResolutionAxis> s_eScalingAxis("ScalingAxis", dr, S, DynamicResolutionAxis(0));
  static CVar<int> s_iHistorySize("HistorySize", dr, S, 3, 1, 10);
  static CVar<int> s_iMeasureDelay("MeasureDelay", dr, S, 0, 0, 9);
  static CVar<bool> s_bDisplayHistory("DisplayHistory", dr, 0, false);

  static CVar<bool> s_bDumpRoadNetwork("DumpRoadNetwork", "Engine.Road", 0, false);
  static CVar<bool> s_bSkyShowDebug("ShowDebug", "Engine.SkyAnimation", S, false);
  static CVar<bool> s_bEnableAnimationPlay("EnableAnimationPlay", "Engine.SkyAnimation", S, true);
  static CVar<float> s_fAnimationSpeedCoeff("AnimationSpeedCoeff", "Engine.SkyAnimation", S, 1.0f, 0.1f, 20.0f);
  static CVar<bool> s_bEnableRotation("EnableRotation", "Engine.Spline", S | C, false);

  // Instance spawner, biomes, spline instancer.
  static CVar<bool> s_bStaticShadowIgnoreShadowFlag("StaticShadowIgnoreTreeShadowFlag", "Engine.Renderer", S | U,
                                                     false);
  static CVar<float> s_fLocalDensity("LocalDensity", "Engine.Renderer.GIS", S | U, 1.0f, 0.1f, 1.0f);
  static CVar<float> s_fDistanceFactor("DistanceFactor", "Engine.Renderer.GIS", S | U, 1.0f, 0.1f, 2.0f);
  static CVar<bool> s_bUseNewPaintBiomeID("NewPaintBiomeID", "Engine.Biome", S, false);
  static CVar<float> s_fSplineSpawnerRangeScaleFactor("SplineSpawnerRangeScaleFactor",
                                                      "Engine.Renderer.SpawnDistance", S | U, 1.0f, 0.1f, 2.0f);

  // Terrain.
  static CVarEnum<Terrain::GraphicsQuality> s_eGraphicsQuality("TerrainQuality", "Engine.Renderer", S,
                                                                Terrain::GraphicsQuality(1));
  static CVar<bool> s_bUsePreLoadPositions("UsePreLoadPositions", "Engine.Terrain", S, false);
  static CVar<bool> s_bLodForceOffsetedPositionCallback("LodForceOffsetedPositionCallback", "Engine.Terrain", S,
                                                         false);
  static CVar<float> s_fPreLoadPositionsOffset("PreLoadPositionsOffset", "Engine.Terrain", S | C, 320.0f);
  static CVar<int> s_iChunkPoolLod0("ChunkPoolLod0", "Engine.Terrain", S | C, 80);
  static CVar<int> s_iChunkPoolLod1("ChunkPoolLod1", "Engine.Terrain", S | C, 100);
  static CVar<int> s_iChunkPoolLod2("ChunkPoolLod2", "Engine.Terrain", S | C, 200);
  static CVar<int> s_iClipMapTextureRows("ClipMapTextureRows", "Engine.Terrain", S | C, 10, 6, 12);
  static CVar<int> s_iPreloadClipMapTextureRows("PreloadClipMapTextureRows", "Engine.Terrain", S | C, 10, 6, 12);
  static CVar<int> s_iTexturePoolSize("TexturePoolSize", "Engine.Terrain", S | C, 160, 40, 320);
  static CVar<float> s_fLodCoef("LODCoef", "Engine.Renderer.Terrain", S | U, 1.0f, 0.5f, 2.0f);

  static CVar<bool> s_bShowUI("ShowUI", "UX", S, true);
  // Engine.ActivateFrameValueLogger belongs to the frame value logger, which
  // reads it: it is registered there, once.
}

}  // namespace
}  // namespace Arvenne::Game
