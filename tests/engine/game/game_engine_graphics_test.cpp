// The engine's graphics: the driver chosen by "Engine.Device"/"Driver", the
// null device made in the core phase, the desktop path by Direct3D version,
// and the classes unregistered at shutdown.
#include <gtest/gtest.h>

#include <string>

#include "drivers/graphics/null/graphics_null.h"
#include "engine/core/result.h"
#include "engine/game/engine_steps.h"
#include "engine/game/game_engine.h"
#include "engine/graphics/video_device.h"
#include "engine/reflection/class_registry.h"
#include "engine/renderer/render_layer.h"
#include "tests/engine/game/engine_fixture.h"
#include "tests/support/log_capture.h"

using namespace Arvenne;
using namespace Arvenne::Game;
using EngineFixture::EngineTest;

using GameEngineGraphicsTest = EngineTest;

namespace {
// Whether the video device's class was still registered after the graphics
// shutdown step ran; -1 until it ran.
int g_iDeviceClassAfterShutdown = -1;
}  // namespace

TEST_F(GameEngineGraphicsTest, WithoutADriverSettingTheNullDeviceIsMadeAndItsClassesGoAtShutdown) {
  GameEngine engine;
  LogCapture log;
  const int started = Start(engine);
  const std::string text = log.Take();
  ASSERT_EQ(started, c_iResultOk) << text;
  EXPECT_NE(text.find("Graphics driver: Null"), std::string::npos) << text;
  EXPECT_TRUE(engine.UsesGraphicsNULL());
  Graphics::VideoDevice* device = Graphics::GetVideoDevice();
  ASSERT_NE(dynamic_cast<Graphics::VideoDeviceNULL*>(device), nullptr);
  // The null device takes a default description: the settings' size is the
  // desktop drivers'.
  EXPECT_EQ(device->GetWidth(), 1280);
  EXPECT_EQ(device->GetSamplerStatesCount(), 11);
  ASSERT_NE(device->GetRenderLayer(), nullptr);
  const Graphics::ConstantBuffer* camera = device->GetRenderLayer()->GetSharedCB(StringId("cbCameraStd"));
  ASSERT_NE(camera, nullptr);
  EXPECT_EQ(camera->GetSize(), 288u);
  EXPECT_EQ(camera->GetSlot(), 2);

  const EngineStepFunction shutdown = EngineSteps::Find("DestroyGraphics");
  ASSERT_NE(shutdown, nullptr);
  static EngineStepFunction s_pfnShutdown = shutdown;
  g_iDeviceClassAfterShutdown = -1;
  ScopedEngineStep check("DestroyGraphics", [](GameEngine& running) {
    const int result = s_pfnShutdown(running);
    const uint32_t id = Core::TypeInfoTraits<Graphics::VideoDevice>::GetTypeInfo()->GetTypeId();
    g_iDeviceClassAfterShutdown = Core::ClassRegistry::GetInstance()->FindClass(id) != nullptr ? 1 : 0;
    return result;
  });
  EXPECT_EQ(engine.Destroy(), c_iResultOk);
  EXPECT_EQ(g_iDeviceClassAfterShutdown, 0);
  EXPECT_FALSE(Graphics::IsVideoDeviceInit());
}

TEST_F(GameEngineGraphicsTest, AnUnknownDriverStopsTheStart) {
  AddSettings("Engine.Device.Driver = \"Nothing\"\n");
  GameEngine engine;
  LogCapture log;
  EXPECT_NE(Start(engine), c_iResultOk);
  EXPECT_NE(log.Take().find("Unknown graphics driver \"Nothing\""), std::string::npos);
  EXPECT_FALSE(Graphics::IsVideoDeviceInit());
  engine.Destroy();
}

TEST_F(GameEngineGraphicsTest, TheDesktopDriverWithoutItsVersionFailsWithTheVersion) {
  AddSettings("Engine.Device.Driver = \"Vulkan\"\nEngine.Device.DirectXVersion = 11\n");
  GameEngine engine;
  LogCapture log;
  EXPECT_EQ(Start(engine), 0x10001);
  const std::string text = log.Take();
  EXPECT_NE(text.find("Graphics driver: Vulkan"), std::string::npos);
  EXPECT_NE(text.find("Creating video device"), std::string::npos);
  EXPECT_NE(text.find("Invalid DirectX version 11"), std::string::npos);
  EXPECT_FALSE(engine.UsesGraphicsNULL());
  EXPECT_EQ(engine.GetGraphicsDesc().m_iWidth, 1280);
  EXPECT_EQ(engine.GetGraphicsDesc().m_iDirectXVersion, 11);
  EXPECT_EQ(engine.Destroy(), c_iResultOk);
}

TEST_F(GameEngineGraphicsTest, ConfigureVideoDeviceReadsTheDeviceTable) {
  AddSettings(
      "Engine.Device.PossibleSplitMode = \"HORIZONTAL\"\n"
      "Engine.Device.PC = { Width = 1600, Height = 900, VSyncInterval = 2, RefreshRate = 75, Fullscreen = true }\n");
  GameEngine engine;
  ASSERT_EQ(Start(engine), c_iResultOk);
  Graphics::GraphicsDescWIN desc;
  engine.ConfigureVideoDevice(desc);
  EXPECT_EQ(desc.m_iSplitMode, 2);
  EXPECT_EQ(desc.m_iWidth, 1600);
  EXPECT_EQ(desc.m_iHeight, 900);
  EXPECT_EQ(desc.m_iVSyncInterval, 2);
  EXPECT_EQ(desc.m_iRefreshRate, 75);
  EXPECT_EQ(desc.m_eScreenMode.GetIndex(), 1u);
  EXPECT_EQ(engine.Destroy(), c_iResultOk);
}
