// Every console variable registered before main, found by its path with its
// type, default, limits and flags; the settings files clamp or refuse values
// outside the limits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/cvar/cvar.h"
#include "engine/cvar/cvar_manager.h"
#include "engine/renderer/renderer_cvars.h"
#include "tests/support/log_capture.h"

using namespace Arvenne;
using namespace Arvenne::Core;

namespace {

enum class Kind { Bool, Int, UInt, Float, Text, Enum };
constexpr double none = std::numeric_limits<double>::quiet_NaN();
constexpr uint32_t S = 0x1, U = 0x2, C = 0x4, P = 0x20, M = 0x40;

struct Row {
  const char* path;
  Kind kind;
  double def;  // enums: the row index; text: unused
  double min;
  double max;
  uint32_t flags;             // as registered
  const char* name = nullptr;  // enums: the default's name; text: the default
};

const Row c_aRows[] = {
    {"Engine.AsyncLoader.DispatchOnMainThread", Kind::Bool, 0, none, none, S},
    {"Engine.BugReporter.EnableGamepadShortkey", Kind::Bool, 1, none, none, S},
    {"Engine.BugReporter.TakeScreenshot", Kind::Bool, 1, none, none, S},
    {"Engine.BugReporter.ShowDescriptionDialog", Kind::Bool, 1, none, none, S},
    {"Engine.BugReporter.DescriptionDialogNeedPause", Kind::Bool, 0, none, none, S},
    {"Engine.BugReporter.Server", Kind::Text, 0, none, none, S, ""},
    {"Engine.BugReporter.ProjectKey", Kind::Text, 0, none, none, S, ""},
    {"Engine.BugReporter.SendReport", Kind::Bool, 0, none, none, 0},
    {"Engine.BugReporter.Enable", Kind::Bool, 0, none, none, S | C},
    {"Game.EnvSettings.ShowMixer", Kind::Bool, 0, none, none, 0},
    {"Engine.ShowMemoryWarning", Kind::Bool, 1, none, none, S},
    {"Engine.ShowFPS", Kind::Enum, 0, none, none, S | U, "Hide"},
    {"Engine.UseLumo", Kind::Bool, 0, none, none, S},
    {"Engine.Renderer.UseAnsel", Kind::Bool, 1, none, none, S | C},
    {"Engine.Renderer.ImposterLoadDistance", Kind::Float, 10000.0, 0.0, 10000.0, S},
    {"Engine.Renderer.CreateBloom", Kind::Bool, 1, none, none, S},
    {"Engine.Device.DirectXVersion", Kind::Int, 11, 11, 12, U},
    {"Engine.Locale.GameLanguage", Kind::Text, 0, none, none, U, ""},
    {"Engine.Renderer.Public.MaxActors", Kind::UInt, 150, 0, 300, S | U},
    {"Engine.Renderer.Shadow.LightCount", Kind::Int, 80, 80, 80, S | U},
    {"Engine.Renderer.Shadow.SpotShadowCount", Kind::Int, 2, 0, 4, S | U},
    {"Engine.Renderer.Shadow.SpotShadowMapSize", Kind::Int, 512, 0, 2048, S | U},
    {"Engine.Renderer.Shadow.ShadowQuality", Kind::Int, 2, 0, 9, S | U},
    {"Engine.Renderer.Shadow.CascadeShadowMapSize", Kind::Int, 512, 0, 2048, S | U},
    {"Engine.Renderer.Shadow.CascadeCount", Kind::Int, 3, 0, 4, S | U},
    {"Engine.Renderer.DynamicResolution.DynamicResolutionMode", Kind::Enum, 0, none, none, S | U, "Off"},
    {"Engine.Renderer.DynamicResolution.ResolutionScale", Kind::Float, 1.0, 0.1, 1.0, 0},
    {"Engine.Renderer.DynamicResolution.MaximumResolutionScale", Kind::Float, 1.0, 0.1, 1.0, S | U},
    {"Engine.Renderer.DynamicResolution.MinimumResolutionScale", Kind::Float, 0.5, 0.1, 1.0, S | U},
    {"Engine.Renderer.DynamicResolution.OptimalFrameDuration_ms", Kind::Float, 33.3, 1.0, 100.0, S | U},
    {"Engine.Renderer.DynamicResolution.PrintDebug", Kind::Enum, 2, none, none, 0, "Auto"},
    {"Engine.Renderer.DynamicResolution.SinusFrequency", Kind::Float, 1.0, 0.01, 3.0, 0},
    {"Engine.Renderer.DynamicResolution.PikeAmplitude_ms", Kind::Float, 1.0, 0.01, 200.0, 0},
    {"Engine.Renderer.DynamicResolution.ScalingAxis", Kind::Enum, 0, none, none, S, "Horizontal"},
    {"Engine.Renderer.DynamicResolution.HistorySize", Kind::Int, 3, 1, 10, S},
    {"Engine.Renderer.DynamicResolution.MeasureDelay", Kind::Int, 0, 0, 9, S},
    {"Engine.Renderer.DynamicResolution.DisplayHistory", Kind::Bool, 0, none, none, 0},
    {"Engine.Road.DumpRoadNetwork", Kind::Bool, 0, none, none, 0},
    {"Engine.SkyAnimation.ShowDebug", Kind::Bool, 0, none, none, S},
    {"Engine.SkyAnimation.EnableAnimationPlay", Kind::Bool, 1, none, none, S},
    {"Engine.SkyAnimation.AnimationSpeedCoeff", Kind::Float, 1.0, 0.1, 20.0, S},
    {"Engine.Spline.EnableRotation", Kind::Bool, 0, none, none, S | C},
    // Spawner, terrain, UX, audio, logger, lighting and shadows.
    {"Engine.Renderer.StaticShadowIgnoreTreeShadowFlag", Kind::Bool, 0, none, none, S | U},
    {"Engine.Renderer.TerrainQuality", Kind::Enum, 1, none, none, S, "Default"},
    {"Engine.Renderer.CreateSSR", Kind::Bool, 1, none, none, S},
    {"Engine.Renderer.PointLightRadiusMultiplier", Kind::Float, 1.0, 0.0, 1.0, S},
    {"Engine.Renderer.SpotLightRadiusMultiplier", Kind::Float, 1.0, 0.0, 1.0, S},
    {"Engine.Renderer.SpotLightAngleMultiplier", Kind::Float, 1.0, 0.0, 1.0, S},
    {"Engine.Renderer.GenerateGBufferProbes", Kind::Bool, 0, none, none, S | C},
    {"Engine.Renderer.UseFroxelLighting", Kind::Bool, 1, none, none, S | C},
    {"Engine.Renderer.SSSOclusion", Kind::Bool, 1, none, none, S},
    {"Engine.Renderer.GIS.LocalDensity", Kind::Float, 1.0, 0.1, 1.0, S | U},
    {"Engine.Renderer.GIS.DistanceFactor", Kind::Float, 1.0, 0.1, 2.0, S | U},
    {"Engine.Biome.NewPaintBiomeID", Kind::Bool, 0, none, none, S},
    {"Engine.Renderer.SpawnDistance.SplineSpawnerRangeScaleFactor", Kind::Float, 1.0, 0.1, 2.0, S | U},
    {"Engine.Terrain.UsePreLoadPositions", Kind::Bool, 0, none, none, S},
    {"Engine.Terrain.LodForceOffsetedPositionCallback", Kind::Bool, 0, none, none, S},
    {"Engine.Terrain.PreLoadPositionsOffset", Kind::Float, 320.0, none, none, S | C},
    {"Engine.Terrain.ChunkPoolLod0", Kind::Int, 80, none, none, S | C},
    {"Engine.Terrain.ChunkPoolLod1", Kind::Int, 100, none, none, S | C},
    {"Engine.Terrain.ChunkPoolLod2", Kind::Int, 200, none, none, S | C},
    {"Engine.Terrain.ClipMapTextureRows", Kind::Int, 10, 6, 12, S | C},
    {"Engine.Terrain.PreloadClipMapTextureRows", Kind::Int, 10, 6, 12, S | C},
    {"Engine.Terrain.TexturePoolSize", Kind::Int, 160, 40, 320, S | C},
    {"Engine.Renderer.Terrain.LODCoef", Kind::Float, 1.0, 0.5, 2.0, S | U},
    {"UX.ShowUI", Kind::Bool, 1, none, none, S},
    {"Engine.Audio.SampleRate", Kind::Int, 0, none, none, S},
    {"Engine.Audio.DeviceSelector", Kind::Bool, 0, none, none, 0},
    {"Engine.ActivateFrameValueLogger", Kind::Bool, 0, none, none, S},
    {"Engine.Renderer.Bloom.Enable", Kind::Bool, 1, none, none, S | U | P | M},
    {"Engine.Renderer.StaticShadow.Create", Kind::Bool, 0, none, none, S | U | C},
    {"Engine.Renderer.StaticShadow.Enabled", Kind::Bool, 1, none, none, S | U},
    {"Engine.Renderer.StaticShadow.EnabledInSplit", Kind::Bool, 1, none, none, S | U},
    {"Engine.Renderer.StaticShadow.Size", Kind::UInt, 4096, 32, 16384, S | U | C},
    {"Engine.Renderer.StaticShadow.Diameter", Kind::Float, 2000.0, 1000.0, 10000.0, S | U},
    {"Engine.Renderer.StaticShadow.MinZ", Kind::Float, -2000.0, -100000.0, -1.0, S},
    {"Engine.Renderer.StaticShadow.MaxZ", Kind::Float, 2000.0, 1.0, 100000.0, S},
    {"Engine.Renderer.StaticShadow.ForceOneFrameClear", Kind::Bool, 0, none, none, S | C},
    {"Engine.Renderer.FarShadow.Enabled", Kind::Bool, 0, none, none, S | U},
    {"Engine.Renderer.FarShadow.UpdateFarShadow", Kind::Bool, 0, none, none, 0},
    {"Engine.Renderer.FarShadow.DownSamplingRatio", Kind::UInt, 1, 1, 16, S},
    {"Engine.Renderer.StaticShadow.Debug.Draw", Kind::Bool, 0, none, none, 0},
    {"Engine.Renderer.StaticShadow.Debug.SplitToDraw", Kind::Int, 0, 0, 1, 0},
    {"Engine.Renderer.StaticShadow.Debug.DrawBackBuffer", Kind::Bool, 0, none, none, 0},
    {"Engine.Renderer.StaticShadow.Debug.ClearTileCountX", Kind::Int, 3, 1, 10, 0},
    {"Engine.Renderer.StaticShadow.Debug.ClearTileCountY", Kind::Int, 3, 1, 10, 0},
    {"Engine.Renderer.StaticShadow.Debug.StepByStepClear", Kind::Bool, 0, none, none, 0},
    {"Engine.Renderer.StaticShadow.Debug.NextClearStep", Kind::Bool, 0, none, none, 0},
    {"Engine.Renderer.SSR.Enable", Kind::Bool, 1, none, none, S | U},
    {"Engine.Renderer.SSR.EnableRaymarchingSSRNextFrame", Kind::Bool, 1, none, none, S | U | P | M},
    {"Engine.Renderer.SSR.RaymarchingSSRThreshold", Kind::Float, 0.5, 0.0, 1.0, S | U},
    {"Engine.Renderer.SSR.SSRTextureRatio", Kind::Float, 0.75, 0.01, 1.0, S | U},
    {"Engine.Renderer.SSR.SSRMaxSteps", Kind::UInt, 30, 1, 100, S | U},
    // Render loop, layer, device, scene.
    {"Engine.Renderer.CreateSSAO", Kind::Bool, 1, none, none, S},
    {"Engine.Renderer.RGBShiftEnable", Kind::Bool, 1, none, none, S | U},
    {"Engine.Renderer.AntiAliasing", Kind::Enum, 0, none, none, S | U | P | M, "off"},
    {"Engine.Renderer.SharpenRadiusFactor", Kind::Float, 1.0, 0.0, 1.0, S | U},
    {"Engine.Renderer.ZPrePassMaxRenderInstance", Kind::Int, 200, 0, 5000, S},
    {"Engine.Renderer.MotionBlur.Enable", Kind::Bool, 1, none, none, S | U | P | M},
    {"Engine.Renderer.MotionBlur.BorderEpsilon", Kind::Float, 0.0, 0.0, 1.0, S | U},
    {"Engine.Renderer.MotionBlur.SampleCount", Kind::Float, 16.0, 4.0, 64.0, S | U},
    {"Engine.Renderer.MotionBlur.SampleDistance", Kind::Float, 2.0, 0.0, 10.0, S | U},
    {"Engine.Renderer.MotionBlur.SampleFactor", Kind::Float, 1.0, 0.0, 1.0, S | U},
    {"Engine.Renderer.MotionBlur.ShutterTime", Kind::Float, 0.008, 0.0, 1.0, S | U},
    {"Engine.Renderer.MotionBlur.TargetMs", Kind::Float, 33.0, 1.0, 200.0, S | U},
    {"Engine.Renderer.Debug.CheckNaN", Kind::Bool, 0, none, none, 0},
    {"Engine.Renderer.UseImmediateRenderPass", Kind::Bool, 0, none, none, 0},
    {"Engine.Renderer.UseTriangleFullScreenGeom", Kind::Bool, 1, none, none, S},
    {"Engine.Renderer.LinearDepthMipInCompute", Kind::Bool, 1, none, none, S},
    {"Engine.Renderer.ProbeRelighting.ForceRenderInOneFrame", Kind::Bool, 0, none, none, 0},
    {"Engine.Renderer.RenderJobCount", Kind::Int, 15, 1, 20, 0},
    {"Engine.Renderer.RenderJobCountDX12", Kind::Int, 20, 1, 20, 0},
    {"Engine.Renderer.ForceSkipMip", Kind::Bool, 0, none, none, S | U},
    {"Engine.Renderer.TextureFiltering.TextureFilteringQualityHigh", Kind::Enum, 3, none, none, U, "Anisotropic"},
    {"Engine.Renderer.TextureFiltering.TextureFilteringQualityMedium", Kind::Enum, 2, none, none, U, "Linear"},
    {"Engine.Renderer.TextureFiltering.MipLodBiasQualityHigh", Kind::Float, 0.0, 0.0, 16.0, U},
    {"Engine.Renderer.TextureFiltering.MipLodBiasQualityMedium", Kind::Float, 0.0, 0.0, 16.0, U},
    {"Engine.Renderer.TextureFiltering.MaxAnisoQualityHigh", Kind::Int, 4, 0, 16, U},
    {"Engine.Renderer.TextureFiltering.MaxAnisoQualityMedium", Kind::Int, 1, 0, 8, U},
    {"Engine.Renderer.MeshPainterExpandMask", Kind::Enum, 1, none, none, S, "Compute"},
    {"Engine.Renderer.Ocean.Quality", Kind::Enum, 2, none, none, S | U, "High"},
    {"Engine.Renderer.Ocean.GeomDistanceFactor", Kind::Float, 1.0, 1.0, 2.0, S | U},
    {"Engine.Renderer.Ocean.GeomLodOffset", Kind::Int, 0, 0, 4, S | U},
    {"Engine.Renderer.SpawnDistance.DistanceCullingFactor", Kind::Float, 1.0, 0.1, 2.0, S | U},
    {"Engine.Renderer.GIS.ForceShadowBackFaceCulling", Kind::Bool, 0, none, none, S | U | M},
    {"Engine.Renderer.SSAO.Enable", Kind::Bool, 1, none, none, S | U | P | M},
    {"Engine.Renderer.SSAO.Quality", Kind::Int, 1, 0, 3, S | U | M},
    {"Engine.Renderer.SimpleForward.EnableSimpleForward", Kind::Bool, 1, none, none, 0},
    {"Engine.Renderer.SimpleForward.ForwardLodFactor", Kind::Float, 1.0, 0.1, 2.0, 0},
    {"Engine.Renderer.SimpleForward.SimpleForwardToVisualize", Kind::Int, -1, -1, 20, 0},
    {"Engine.Device.VSync", Kind::Bool, 0, none, none, U | M},
    {"Engine.Device.SmartVSync", Kind::Bool, 0, none, none, U},
    {"Engine.Device.GpuProfilerThreadBlockCount", Kind::Int, 1024, 0, 2048, S | C},
    {"Engine.Device.GpuAsyncProfilerThreadBlockCount", Kind::Int, 768, 0, 2048, S | C},
    {"Engine.Device.EnableDebugLayer", Kind::Bool, 0, none, none, S | C},
    {"Engine.Device.ScreenMode", Kind::Enum, 0, none, none, U, "Windowed"},
    {"Engine.Device.Maximized", Kind::Bool, 0, none, none, U},
    {"Engine.Device.RefreshRate", Kind::Int, 0, none, none, U},
    {"Engine.Device.ResolutionWidth", Kind::Int, 0, none, none, U},
    {"Engine.Device.ResolutionHeight", Kind::Int, 0, none, none, U},
    {"Engine.Device.ScreenIndex", Kind::Int, 0, none, none, U},
    {"Engine.UI.CanvasWidth", Kind::Int, 1920, none, none, S},
    {"Engine.UI.CanvasHeight", Kind::Int, 1080, none, none, S},
    {"Engine.Vegetation.EffectorEnable", Kind::Bool, 1, none, none, S},
    {"Engine.Vegetation.WindEnable", Kind::Bool, 1, none, none, S},
    {"Engine.Physic.TooManyContactPointsWarningEnabled", Kind::Bool, 1, none, none, S},
    {"Engine.Renderer.Particles.Enable", Kind::Bool, 1, none, none, S | U},
    {"Engine.Renderer.Particles.PhysicLOD", Kind::Float, 0.75, 0.0, 1.0, S | U},
    {"Engine.Renderer.Particles.SoftParticleRTRatio", Kind::Float, 0.5, 0.0, 1.0, S | U},
    {"Engine.Renderer.Particles.PopcornFXLogErrors", Kind::Bool, 0, none, none, S | C},
    {"Engine.Renderer.Particles.PopcornFXLogLevel", Kind::Int, 2, 0, 6, S | C},
    {"Engine.Renderer.ParticlesRaycastDisplay", Kind::Bool, 0, none, none, 0},
    {"Engine.Input.UseMouseControl", Kind::Bool, 0, none, none, S},
    {"Engine.Input.XInputAsDInput", Kind::Bool, 0, none, none, S},
    {"Engine.Camera.HorizontalFov", Kind::Float, 1.25, none, none, S | U},
    {"Engine.Camera.VerticalFov", Kind::Float, 0.75, none, none, S | U},
};

// Checks every layer of a numeric variable against the row; T is the value type.
template <class T>
void ExpectNumeric(ICVar* node, const Row& row) {
  auto* variable = dynamic_cast<CVar<T>*>(node);
  ASSERT_NE(variable, nullptr) << row.path << " has another value type";
  const T def = static_cast<T>(row.def);
  for (uint16_t split : {0, 1}) {
    EXPECT_EQ(variable->Get(split), def) << row.path;
    EXPECT_EQ(variable->GetOverride(split), def) << row.path;
  }
  EXPECT_EQ(variable->GetSetting(), def) << row.path;
  EXPECT_EQ(variable->GetSettingSplit(), def) << row.path;
  EXPECT_EQ(variable->GetDebugValue(), def) << row.path;
  if (std::isnan(row.min)) {
    EXPECT_EQ(variable->GetMin(), nullptr) << row.path;
    EXPECT_EQ(variable->GetMax(), nullptr) << row.path;
    EXPECT_EQ(variable->GetGameplayStartValue(), MaxValue<T>()) << row.path;
  } else {
    ASSERT_NE(variable->GetMin(), nullptr) << row.path;
    ASSERT_NE(variable->GetMax(), nullptr) << row.path;
    EXPECT_EQ(*variable->GetMin(), static_cast<T>(row.min)) << row.path;
    EXPECT_EQ(*variable->GetMax(), static_cast<T>(row.max)) << row.path;
    EXPECT_EQ(variable->GetGameplay(0), static_cast<T>(row.max)) << row.path;
  }
}

TEST(StartupCVars, EveryVariableHasItsTypeDefaultLimitsAndFlags) {
  for (const Row& row : c_aRows) {
    SCOPED_TRACE(row.path);
    ICVar* node = CVarManager::FindCVar(row.path);
    ASSERT_NE(node, nullptr);
    const uint32_t flags = row.flags | ((row.flags & U) ? S : 0);
    EXPECT_EQ(node->GetFlag(), flags);
    EXPECT_EQ(node->GetType(), row.kind == Kind::Enum ? E_CVAR_TYPE_ENUM : E_CVAR_TYPE_VALUE);
    switch (row.kind) {
      case Kind::Bool: ExpectNumeric<bool>(node, row); break;
      case Kind::Int: ExpectNumeric<int>(node, row); break;
      case Kind::UInt: ExpectNumeric<unsigned int>(node, row); break;
      case Kind::Float: ExpectNumeric<float>(node, row); break;
      case Kind::Text: {
        auto* text = dynamic_cast<CVar<String>*>(node);
        ASSERT_NE(text, nullptr);
        EXPECT_STREQ(text->Get().c_str(), row.name);
        EXPECT_EQ(text->GetMin(), nullptr);
        break;
      }
      case Kind::Enum:
        // The setting's text is the default's name.
        EXPECT_STREQ(node->GetStringValue().c_str(), row.name);
        break;
    }
  }
}

TEST(StartupCVars, SameNameInSeveralFoldersAndSharedFolders) {
  const char* paths[] = {"Engine.Renderer.StaticShadow.Enabled", "Engine.Renderer.FarShadow.Enabled",
                         "Engine.Renderer.SSR.Enable", "Engine.Renderer.Bloom.Enable"};
  for (const char* a : paths)
    for (const char* b : paths)
      if (a != b) {
        EXPECT_NE(CVarManager::FindCVar(a), CVarManager::FindCVar(b));
      }
  // The bug reporter's variables, by reference or by text, share one folder.
  ICVar* folder = CVarManager::FindCVar("Engine.BugReporter");
  ASSERT_NE(folder, nullptr);
  EXPECT_EQ(folder->GetParent(), CVarManager::FindCVar("Engine"));
  EXPECT_EQ(folder->GetChildrensConst()->size(), 8u);
  EXPECT_EQ(CVarManager::FindCVar("Engine.BugReporter.Enable")->GetParent(), folder);
}

// A value given by the settings files: clamped to the nearer limit (with a
// warning) or, for a typo'd type, refused; constant variables still take it.
TEST(StartupCVars, SettingsFilesClampToTheLimits) {
  struct Case {
    const char* path;
    const char* assignment;
    double expected;
  };
  const Case cases[] = {
      {"Engine.Device.DirectXVersion", "13", 12},
      {"Engine.Renderer.DynamicResolution.MinimumResolutionScale", "0.05", 0.1f},
      {"Engine.Renderer.StaticShadow.MinZ", "-0.5", -1.0},
      {"Engine.Renderer.StaticShadow.MaxZ", "0.5", 1.0},
      {"Engine.Terrain.ClipMapTextureRows", "20", 12},
      {"Engine.Terrain.TexturePoolSize", "10", 40},
      {"Engine.Renderer.SSR.SSRTextureRatio", "0.005", 0.01f},
      {"Engine.Renderer.SSR.SSRTextureRatio", "0.01", 0.01f},
      {"Engine.Renderer.Shadow.LightCount", "3", 80},
      {"Engine.Renderer.MotionBlur.SampleCount", "100", 64},
      {"Engine.Renderer.Ocean.GeomDistanceFactor", "0.5", 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    LogCapture log;
    const std::string text = std::string(c.path) + " = " + c.assignment;
    ASSERT_EQ(CVarManager::InitManager(text.c_str(), ""), 0);
    ICVar* node = CVarManager::FindCVar(c.path);
    ASSERT_NE(node, nullptr);
    double value = 0;
    if (auto* i = dynamic_cast<CVar<int>*>(node)) value = i->Get();
    if (auto* f = dynamic_cast<CVar<float>*>(node)) value = f->Get();
    EXPECT_EQ(value, c.expected);
    CVarManager::DestroyManager();
  }
}

// Values given from code or the console: clamped to the nearer limit with
// the warning; a constant variable keeps its value outside settings loading.
TEST(StartupCVars, ValuesFromCodeAreClampedAndConstantsRefused) {
  struct Case {
    const char* path;
    const char* text;
    double expected;
    const char* warning;
  };
  const Case cases[] = {
      {"Engine.Renderer.SimpleForward.SimpleForwardToVisualize", "-2", -1, "lower than minimum"},
      {"Engine.Renderer.SimpleForward.SimpleForwardToVisualize", "21", 20, "upper than maximum"},
      {"Engine.Device.DirectXVersion", "13", 12, "upper than maximum"},
      {"Engine.Renderer.MotionBlur.SampleCount", "100", 64, "upper than maximum"},
      {"Engine.Renderer.DynamicResolution.MinimumResolutionScale", "0.05", 0.1f, "lower than minimum"},
      {"Engine.Terrain.PreloadClipMapTextureRows", "11", 10, nullptr},
      {"Engine.Renderer.StaticShadow.Size", "64", 4096, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    ICVar* node = CVarManager::FindCVar(c.path);
    ASSERT_NE(node, nullptr);
    LogCapture log;
    EXPECT_TRUE(node->SetStringValue(c.text));
    double value = 0;
    if (auto* i = dynamic_cast<CVar<int>*>(node)) value = i->Get();
    if (auto* u = dynamic_cast<CVar<unsigned int>*>(node)) value = u->Get();
    if (auto* f = dynamic_cast<CVar<float>*>(node)) value = f->Get();
    EXPECT_EQ(value, c.expected);
    const std::string logged = log.Take();
    if (c.warning != nullptr) {
      EXPECT_NE(logged.find(c.warning), std::string::npos) << logged;
    }
  }
}

// Handles made by path before the manager existed are resolved when it
// starts: the device's reference to the debug-layer switch is among them.
TEST(StartupCVars, DeferredReferenceResolvesAtManagerStart) {
  const auto& reference = Graphics::GetEnableDebugLayerRef();
  ASSERT_EQ(CVarManager::InitManager("", ""), 0);
  EXPECT_EQ(reference.GetCVar(), CVarManager::FindCVar("Engine.Device.EnableDebugLayer"));
  EXPECT_NE(reference.Get(), nullptr);
  CVarManager::DestroyManager();
}

}  // namespace

// Every variable registered before main holds a path of its own: a second
// variable on a path would load the same field and never be found by path.
TEST(StartupCVars, NoPathIsRegisteredTwice) {
  std::vector<std::string> paths;
  auto walk = [&paths](auto& self, const Array<ICVar*>& list) -> void {
    for (const ICVar* node : list) {
      if (node->GetType() == E_CVAR_TYPE_FOLDER)
        self(self, *node->GetChildrensConst());
      else
        paths.push_back(node->GetFullPath().c_str());
    }
  };
  walk(walk, CVarManager::GetGlobals());
  ASSERT_GT(paths.size(), 100u);
  std::sort(paths.begin(), paths.end());
  const auto twice = std::adjacent_find(paths.begin(), paths.end());
  EXPECT_EQ(twice, paths.end()) << *twice;
}
