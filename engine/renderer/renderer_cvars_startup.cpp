// Console variables of the renderer: the device and window, the render loop
// and layer, texture filtering, shadows, lighting, reflections, the scene's
// trees, ocean and culling, the HUD canvas, vegetation, particles and the
// physics contact warning. Each is a static of a function that runs before
// main; owners reach their variables by path until their classes hold them.
#include "engine/core/startup_registration.h"
#include "engine/cvar/cvar.h"
#include "engine/renderer/graphics_enums.h"
#include "engine/renderer/renderer_cvars.h"

namespace Arvenne::Graphics {
namespace {

using Core::CVar;
using Core::CVarEnum;
constexpr int S = Core::E_CVAR_FLAG_SETTING;
constexpr int U = Core::E_CVAR_FLAG_USER_SETTING;
constexpr int C = Core::E_CVAR_FLAG_CONST;
constexpr int P = Core::E_CVAR_FLAG_PER_CAMERA;
constexpr int M = Core::E_CVAR_FLAG_MODIFIABLE;

// Lighting, bloom, static and far shadows, reflections.
QV_STARTUP_FUNCTION(RegisterLightingCVars) {
  static CVar<bool> s_bCreateSSR("CreateSSR", "Engine.Renderer", S, true);
  static CVar<float> s_fPointLightRadiusMultiplier("PointLightRadiusMultiplier", "Engine.Renderer", S, 1.0f, 0.0f,
                                                   1.0f);
  static CVar<float> s_fSpotLightRadiusMultiplier("SpotLightRadiusMultiplier", "Engine.Renderer", S, 1.0f, 0.0f, 1.0f);
  static CVar<float> s_fSpotLightAngleMultiplier("SpotLightAngleMultiplier", "Engine.Renderer", S, 1.0f, 0.0f, 1.0f);
  static CVar<bool> s_bGenerateGBufferProbes("GenerateGBufferProbes", "Engine.Renderer", S | C, false);
  static CVar<bool> s_bUseFroxelLighting("UseFroxelLighting", "Engine.Renderer", S | C, true);
  static CVar<bool> s_bSSSOclusion("SSSOclusion", "Engine.Renderer", S, true);

  static CVar<bool> s_bBloomEnable("Enable", "Engine.Renderer.Bloom", S | U | P | M, true);

  constexpr const char* st = "Engine.Renderer.StaticShadow";
  static CVar<bool> s_bStaticShadowMapCreate("Create", st, S | U | C, false);
  static CVar<bool> s_bStaticShadowMapEnabled("Enabled", st, S | U, true);
  static CVar<bool> s_bStaticShadowMapEnabledInSplit("EnabledInSplit", st, S | U, true);
  static CVar<unsigned int> s_iStaticShadowMapSize("Size", st, S | U | C, 4096u, 32u, 16384u);
  static CVar<float> s_fStaticShadowMapDiameter("Diameter", st, S | U, 2000.0f, 1000.0f, 10000.0f);
  static CVar<float> s_fStaticShadowMapMinZ("MinZ", st, S, -2000.0f, -100000.0f, -1.0f);
  static CVar<float> s_fStaticShadowMapMaxZ("MaxZ", st, S, 2000.0f, 1.0f, 100000.0f);
  static CVar<bool> s_bForceOneFrameClear("ForceOneFrameClear", st, S | C, false);

  static CVar<bool> s_bFarShadowEnabled("Enabled", "Engine.Renderer.FarShadow", S | U, false);
  static CVar<bool> s_bFarShadowUpdate("UpdateFarShadow", "Engine.Renderer.FarShadow", 0, false);
  static CVar<unsigned int> s_iFarShadowDownSamplingRatio("DownSamplingRatio", "Engine.Renderer.FarShadow", S, 1u, 1u,
                                                          16u);

  constexpr const char* dbg = "Engine.Renderer.StaticShadow.Debug";
  static CVar<bool> s_bDraw("Draw", dbg, 0, false);
  static CVar<int> s_iSplitToDraw("SplitToDraw", dbg, 0, 0, 0, 1);
  static CVar<bool> s_bDrawBackBuffer("DrawBackBuffer", dbg, 0, false);
  static CVar<int> s_iClearTileCountX("ClearTileCountX", dbg, 0, 3, 1, 10);
  static CVar<int> s_iClearTileCountY("ClearTileCountY", dbg, 0, 3, 1, 10);
  static CVar<bool> s_bStepByStepClear("StepByStepClear", dbg, 0, false);
  static CVar<bool> s_bNextClearStep("NextClearStep", dbg, 0, false);

  static CVar<bool> s_bSSREnable("Enable", "Engine.Renderer.SSR", S | U, true);
  static CVar<bool> s_bEnableRaymarchingSSRNextFrame("EnableRaymarchingSSRNextFrame", "Engine.Renderer.SSR",
                                                     S | U | P | M, true);
  static CVar<float> s_fRaymarchingSSRThreshold("RaymarchingSSRThreshold", "Engine.Renderer.SSR", S | U, 0.5f, 0.0f,
                                                1.0f);
  static CVar<float> s_fSSRTextureRatio("SSRTextureRatio", "Engine.Renderer.SSR", S | U, 0.75f, 0.01f, 1.0f);
  static CVar<unsigned int> s_iSSRMaxSteps("SSRMaxSteps", "Engine.Renderer.SSR", S | U, 30u, 1u, 100u);
}

// The render loop, render layer and utilities, the device's texture
// filtering, the scene and post-processing.
QV_STARTUP_FUNCTION(RegisterRenderLoopCVars) {
  static CVar<bool> s_bCreateSSAO("CreateSSAO", "Engine.Renderer", S, true);
  static CVar<bool> s_bRGBShiftAllowed("RGBShiftEnable", "Engine.Renderer", S | U, true);
  static CVarEnum<AntiAliasing> s_eAntiAliasingMode("AntiAliasing", "Engine.Renderer", S | U | P | M,
                                                    AntiAliasing(0));
  static CVar<float> s_fSharpenRadiusFactor("SharpenRadiusFactor", "Engine.Renderer", S | U, 1.0f, 0.0f, 1.0f);
  static CVar<int> s_iZPrePassMaxRenderInstance("ZPrePassMaxRenderInstance", "Engine.Renderer", S, 200, 0, 5000);

  constexpr const char* mb = "Engine.Renderer.MotionBlur";
  static CVar<bool> s_bMotionBlurEnable("Enable", mb, S | U | P | M, true);
  static CVar<float> s_fMotionBlurBorderEpsilon("BorderEpsilon", mb, S | U, 0.0f, 0.0f, 1.0f);
  static CVar<float> s_fMotionBlurSampleCount("SampleCount", mb, S | U, 16.0f, 4.0f, 64.0f);
  static CVar<float> s_fMotionBlurSampleDistance("SampleDistance", mb, S | U, 2.0f, 0.0f, 10.0f);
  static CVar<float> s_fMotionBlurSampleFactor("SampleFactor", mb, S | U, 1.0f, 0.0f, 1.0f);
  static CVar<float> s_fMotionBlurShutterTime("ShutterTime", mb, S | U, 0.008f, 0.0f, 1.0f);
  static CVar<float> s_fMotionBlurTargetMs("TargetMs", mb, S | U, 33.0f, 1.0f, 200.0f);

  static CVar<bool> s_bCheckNaN("CheckNaN", "Engine.Renderer.Debug", 0, false);
  static CVar<bool> s_oUseImmediateRenderPass("UseImmediateRenderPass", "Engine.Renderer", 0, false);
  static CVar<bool> s_bUseTriangleFullScreenGeom("UseTriangleFullScreenGeom", "Engine.Renderer", S, true);
  static CVar<bool> s_bLinearDepthMipInCompute("LinearDepthMipInCompute", "Engine.Renderer", S, true);
  static CVar<bool> s_bForceRenderInOneFrame("ForceRenderInOneFrame", "Engine.Renderer.ProbeRelighting", 0, false);
  static CVar<int> s_iRenderJobCount("RenderJobCount", "Engine.Renderer", 0, 15, 1, 20);
  static CVar<int> s_iRenderJobCountDX12("RenderJobCountDX12", "Engine.Renderer", 0, 20, 1, 20);

  static CVar<bool> s_bForceSkipMip("ForceSkipMip", "Engine.Renderer", S | U, false);
  constexpr const char* tf = "Engine.Renderer.TextureFiltering";
  static CVarEnum<TextureFilterSetting> s_eTextureFilteringQualityHigh("TextureFilteringQualityHigh", tf, U,
                                                                       TextureFilterSetting(3));
  static CVarEnum<TextureFilterSetting> s_eTextureFilteringQualityMedium("TextureFilteringQualityMedium", tf, U,
                                                                         TextureFilterSetting(2));
  static CVar<float> s_fMipLodBiasQualityHigh("MipLodBiasQualityHigh", tf, U, 0.0f, 0.0f, 16.0f);
  static CVar<float> s_fMipLodBiasQualityMedium("MipLodBiasQualityMedium", tf, U, 0.0f, 0.0f, 16.0f);
  static CVar<int> s_iMaxAnisoQualityHigh("MaxAnisoQualityHigh", tf, U, 4, 0, 16);
  static CVar<int> s_iMaxAnisoQualityMedium("MaxAnisoQualityMedium", tf, U, 1, 0, 8);

  static CVarEnum<ExpandMaskMode> s_eExpandMaskMode("MeshPainterExpandMask", "Engine.Renderer", S, ExpandMaskMode(1));
  static CVarEnum<OceanQuality> s_eOceanQuality("Quality", "Engine.Renderer.Ocean", S | U, OceanQuality(2));
  static CVar<float> s_fGeomDistanceFactor("GeomDistanceFactor", "Engine.Renderer.Ocean", S | U, 1.0f, 1.0f, 2.0f);
  static CVar<int> s_iGeomLodOffset("GeomLodOffset", "Engine.Renderer.Ocean", S | U, 0, 0, 4);
  static CVar<float> s_fDistanceCullingFactor("DistanceCullingFactor", "Engine.Renderer.SpawnDistance", S | U, 1.0f,
                                              0.1f, 2.0f);
  static CVar<bool> s_bForceShadowBackfaceCulling("ForceShadowBackFaceCulling", "Engine.Renderer.GIS", S | U | M,
                                                  false);
  static CVar<bool> s_bSSAOEnable("Enable", "Engine.Renderer.SSAO", S | U | P | M, true);
  static CVar<int> s_iSSAOQuality("Quality", "Engine.Renderer.SSAO", S | U | M, 1, 0, 3);
  constexpr const char* sf = "Engine.Renderer.SimpleForward";
  static CVar<bool> s_bEnableSimpleForward("EnableSimpleForward", sf, 0, true);
  static CVar<float> s_fForwardLodFactor("ForwardLodFactor", sf, 0, 1.0f, 0.1f, 2.0f);
  static CVar<int> s_iSimpleForwardToVisualize("SimpleForwardToVisualize", sf, 0, -1, -1, 20);
}

// The display device and window, the HUD canvas, vegetation, physics and
// particles.
QV_STARTUP_FUNCTION(RegisterDeviceCVars) {
  constexpr const char* dev = "Engine.Device";
  static CVar<bool> s_bVSync("VSync", dev, U | M, false);
  static CVar<bool> s_bSmartVSync("SmartVSync", dev, U, false);
  static CVar<int> s_iGpuProfilerThreadBlockCount("GpuProfilerThreadBlockCount", dev, S | C, 1024, 0, 2048);
  static CVar<int> s_iGpuAsyncProfilerThreadBlockCount("GpuAsyncProfilerThreadBlockCount", dev, S | C, 768, 0, 2048);
  static CVar<bool> s_bEnableDebugLayer("EnableDebugLayer", dev, S | C, false);
  static CVarEnum<ScreenMode> s_eScreenMode("ScreenMode", dev, U, ScreenMode(0));
  static CVar<bool> s_oIsMaximized("Maximized", dev, U, false);
  static CVar<int> s_oRefreshRateCVar("RefreshRate", dev, U, 0);
  static CVar<int> s_oResolutionWidthCVar("ResolutionWidth", dev, U, 0);
  static CVar<int> s_oResolutionHeightCVar("ResolutionHeight", dev, U, 0);
  static CVar<int> s_oScreenIndexCVar("ScreenIndex", dev, U, 0);
  GetEnableDebugLayerRef();

  static CVar<int> s_iCanvasWidth("CanvasWidth", "Engine.UI", S, 1920);
  static CVar<int> s_iCanvasHeight("CanvasHeight", "Engine.UI", S, 1080);
  static CVar<bool> s_bEffectorEnabled("EffectorEnable", "Engine.Vegetation", S, true);
  static CVar<bool> s_bWindEnabled("WindEnable", "Engine.Vegetation", S, true);
  static CVar<bool> s_bTooManyContactPointsWarningEnabled("TooManyContactPointsWarningEnabled", "Engine.Physic", S,
                                                          true);

  constexpr const char* pa = "Engine.Renderer.Particles";
  static CVar<bool> s_bEnableParticles("Enable", pa, S | U, true);
  static CVar<float> s_fPhysicParticlesLOD("PhysicLOD", pa, S | U, 0.75f, 0.0f, 1.0f);
  static CVar<float> s_fSoftParticleRTRatio("SoftParticleRTRatio", pa, S | U, 0.5f, 0.0f, 1.0f);
  static CVar<bool> s_bPopcornFXLogErrors("PopcornFXLogErrors", pa, S | C, false);
  static CVar<int> s_iPopcornFXLogLevel("PopcornFXLogLevel", pa, S | C, 2, 0, 6);
  static CVar<bool> s_bParticlesRaycastDisplay("ParticlesRaycastDisplay", "Engine.Renderer", 0, false);
}

}  // namespace

const Core::CVarRef<Core::CVar<bool>>& GetEnableDebugLayerRef() {
  static const Core::CVarRef<Core::CVar<bool>> s_oEnableDebugLayerRef("Engine.Device.EnableDebugLayer");
  return s_oEnableDebugLayerRef;
}

}  // namespace Arvenne::Graphics
