// The video device's base: the singleton, the render thread, windows, the
// render-target registry and its size rule, the screen mode, the debug entry
// and statistics pages, and the sampler table's deletion at Destroy.
#include <gtest/gtest.h>

#include <thread>

#include "engine/cvar/menu_debug.h"
#include "engine/devtools/stats_window.h"
#include "engine/renderer/render_layer.h"
#include "engine/renderer/render_target.h"
#include "tests/engine/graphics/device_fixture.h"
#include "tests/support/log_capture.h"

namespace Arvenne::Graphics::Test {
namespace {

using Core::StrongPtr;

class VideoDeviceTest : public DeviceFixture {};

TEST_F(VideoDeviceTest, TheSingletonIsMadeOnceOfTheRegisteredClassAndWarnsWhenDestroyedTwice) {
  EXPECT_FALSE(IsVideoDeviceInit());
  ASSERT_EQ(CreateVideoDevice(), 0);
  VideoDevice* first = GetVideoDevice();
  ASSERT_NE(first, nullptr);
  EXPECT_NE(dynamic_cast<TestVideoDevice*>(first), nullptr);
  EXPECT_EQ(CreateVideoDevice(), 0x10000);
  EXPECT_EQ(GetVideoDevice(), first);
  DestroyVideoDevice();
  EXPECT_FALSE(IsVideoDeviceInit());
  LogCapture log;
  DestroyVideoDevice();
  EXPECT_NE(log.Take().find("Trying to destroy a null videodevice"), std::string::npos);
}

TEST_F(VideoDeviceTest, CreateTakesTheDescriptionAndRecordsTheRenderThread) {
  GraphicsDesc desc;
  desc.m_iVSyncInterval = 3;
  desc.m_sShaderOutputPath = "Shaders/Out/";
  ASSERT_EQ(MakeDevice(desc), 0);
  EXPECT_EQ(Device()->GetVSyncInterval(), 3);
  EXPECT_STREQ(Device()->GetShaderOutputPath().c_str(), "Shaders/Out/");
  EXPECT_TRUE(Device()->ValidThread());
  EXPECT_EQ(Device()->GetVideoAdapterCount(), 1);
  EXPECT_NE(g_pGraphicsStatCounter, nullptr);
  bool other = true;
  std::thread([&] { other = Device()->ValidThread(); }).join();
  EXPECT_FALSE(other);
  uint32_t otherId = 0;
  std::thread([&] { otherId = VideoDevice::GetCurrentThreadID(); }).join();
  Device()->SetRenderThreadID(otherId);
  EXPECT_FALSE(Device()->ValidThread());
  Device()->SetRenderThreadID(VideoDevice::GetCurrentThreadID());
  EXPECT_TRUE(Device()->ValidThread());
}

TEST_F(VideoDeviceTest, WindowsComeAndGoAndTheCurrentOneFollows) {
  ASSERT_EQ(MakeDevice(), 0);
  StrongPtr<RenderTarget> target(new RenderTarget());
  target->SetSize(320, 200);
  Window* window = Device()->AddWindow(target.Get());
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->GetBackBufferRenderTarget(), target.Get());
  EXPECT_EQ(window->GetWidth(), 320);
  EXPECT_EQ(window->GetHeight(), 200);
  EXPECT_FLOAT_EQ(window->GetScale(), 1.0f);
  EXPECT_EQ(target->GetWindow(), window);
  EXPECT_EQ(Device()->GetCurrentWindow(), window);

  // A pointer never added: the list stays, the current window is cleared
  // only when it was that pointer.
  Window stranger;
  Device()->RemoveWindow(&stranger);
  EXPECT_EQ(Device()->GetWindowsArray().size(), 1);
  EXPECT_EQ(Device()->GetCurrentWindow(), window);
  Device()->SetCurrentWindow(&stranger);
  Device()->RemoveWindow(&stranger);
  EXPECT_EQ(Device()->GetWindowsArray().size(), 1);
  EXPECT_EQ(Device()->GetCurrentWindow(), nullptr);

  window->MakeCurrent();
  EXPECT_EQ(Device()->GetCurrentWindow(), window);
  Device()->RemoveWindow(window);
  EXPECT_TRUE(Device()->GetWindowsArray().empty());
  EXPECT_EQ(Device()->GetCurrentWindow(), nullptr);
  EXPECT_EQ(target->GetWindow(), nullptr);
}

TEST_F(VideoDeviceTest, ResizeListenersRunInOrderUntilOneFails) {
  ASSERT_EQ(MakeDevice(), 0);
  std::vector<int> calls;
  auto listener = [&](int id, int result) {
    return StrongPtr<VideoDevice::WindowResizeCallback>(
        new Function1DynArgCallback<Window*, std::function<int(Window*)>>([&calls, id, result](Window*) {
          calls.push_back(id);
          return result;
        }));
  };
  Device()->RegisterWindowResizeCallback(listener(1, 0));
  Device()->RegisterWindowResizeCallback(listener(2, 0x10007));
  Device()->RegisterWindowResizeCallback(listener(3, 0));
  EXPECT_EQ(Device()->OnWindowResized(nullptr), 0x10007);
  EXPECT_EQ(calls, (std::vector<int>{1, 2}));
}

TEST_F(VideoDeviceTest, TheRenderTargetRegistryKeepsDuplicatesAndForgetsNewTargetsAtTheFlip) {
  ASSERT_EQ(MakeDevice(), 0);
  StrongPtr<RenderTarget> a(new RenderTarget());
  StrongPtr<RenderTarget> b(new RenderTarget());
  Device()->RegisterRenderTarget(a.Get());
  Device()->RegisterRenderTarget(b.Get());
  Device()->RegisterRenderTarget(a.Get());
  EXPECT_EQ(Device()->RenderTargetCount(), 3);
  Device()->UnregisterRenderTarget(a.Get());
  ASSERT_EQ(Device()->RenderTargetCount(), 2);
  EXPECT_EQ(Device()->GetRenderTarget(0), b.Get());
  EXPECT_EQ(Device()->GetRenderTarget(1), a.Get());
  EXPECT_EQ(Device()->GetNewlyCreatedRenderTargets().size(), 2);
  StrongPtr<RenderTarget> absent(new RenderTarget());
  Device()->UnregisterRenderTarget(absent.Get());
  EXPECT_EQ(Device()->RenderTargetCount(), 2);
  Device()->PostFlip();
  EXPECT_TRUE(Device()->GetNewlyCreatedRenderTargets().empty());
  EXPECT_EQ(Device()->RenderTargetCount(), 2);
  // A target that goes away leaves the registry.
  b = nullptr;
  EXPECT_EQ(Device()->RenderTargetCount(), 1);
}

TEST_F(VideoDeviceTest, IndexedGettersOutsideTheirRangeGiveNullAndLog) {
  ASSERT_EQ(MakeDevice(), 0);
  LogCapture log;
  EXPECT_EQ(Device()->GetVideoAdapter(1), nullptr);
  EXPECT_EQ(Device()->GetVideoAdapter(-1), nullptr);
  EXPECT_EQ(Device()->GetRenderTarget(0), nullptr);
  EXPECT_EQ(Device()->GetSamplerStates(64), nullptr);
  EXPECT_EQ(Device()->GetSamplerStates(-1), nullptr);
  EXPECT_FALSE(Device()->SetSamplerStates(64, nullptr));
  EXPECT_EQ(log.Errors().size(), 6u);
  EXPECT_NE(Device()->GetVideoAdapter(0), nullptr);
}

TEST_F(VideoDeviceTest, ScreenModesOutsideTheEnumerationAreNoneOfTheThree) {
  ASSERT_EQ(MakeDevice(), 0);
  struct Case {
    int iValue;
    bool bWindowed, bFullscreen, bBorderless;
  };
  for (const Case& c : {Case{0, true, false, false}, Case{1, false, true, false}, Case{2, false, false, true},
                        Case{7, false, false, false}}) {
    Device()->m_eScreenMode = ScreenMode(c.iValue);
    EXPECT_EQ(Device()->IsWindowed(), c.bWindowed) << c.iValue;
    EXPECT_EQ(Device()->IsFullscreen(), c.bFullscreen) << c.iValue;
    EXPECT_EQ(Device()->IsBorderless(), c.bBorderless) << c.iValue;
  }
}

TEST_F(VideoDeviceTest, DestroyDeletesASamplerObjectSharedByEntriesOnce) {
  ASSERT_EQ(MakeDevice(), 0);
  const int fixed = CountingSamplerStates::s_iLive;
  EXPECT_EQ(fixed, 11);
  auto* shared = new CountingSamplerStates();
  for (int index : {20, 30, 40}) ASSERT_TRUE(Device()->SetSamplerStates(index, shared));
  EXPECT_EQ(Device()->Destroy(), 0);
  EXPECT_EQ(CountingSamplerStates::s_iLive, 0);
  EXPECT_EQ(CountingSamplerStates::s_iDeleted, fixed + 1);
  EXPECT_EQ(Device()->GetSamplerStatesCount(), 0);
  EXPECT_EQ(Device()->GetSamplerStates(30), nullptr);
  EXPECT_GE(Device()->m_iUnsetCount, 1);
  EXPECT_EQ(Device()->GetVideoAdapterCount(), 0);
  EXPECT_EQ(g_pGraphicsStatCounter, nullptr);
}

TEST_F(VideoDeviceTest, CreateAddsTheVSyncEntryAndBothStatisticsPagesAndDestroyTakesThemBack) {
  ASSERT_EQ(Core::MenuDebug::Create(), 0);
  ASSERT_EQ(MakeDevice(), 0);
  EXPECT_TRUE(Core::StatsWindow::IsStatCategoryExist("Render target stats"));
  EXPECT_TRUE(Core::StatsWindow::IsStatCategoryExist("Render Stats"));
  ASSERT_TRUE(Core::MenuDebug::OpenDirectory("Graphic"));
  ASSERT_TRUE(Core::MenuDebug::OpenDirectory("Sync"));
  EXPECT_TRUE(Core::MenuDebug::DirectoryExists("VSync Interval"));
  EXPECT_EQ(Core::MenuDebug::GetChildCount(), 1);
  Core::MenuDebug::CloseDirectory();
  Core::MenuDebug::CloseDirectory();
  EXPECT_EQ(Device()->Destroy(), 0);
  EXPECT_FALSE(Core::StatsWindow::IsStatCategoryExist("Render target stats"));
  EXPECT_FALSE(Core::StatsWindow::IsStatCategoryExist("Render Stats"));
  ASSERT_TRUE(Core::MenuDebug::OpenDirectory("Graphic"));
  ASSERT_TRUE(Core::MenuDebug::OpenDirectory("Sync"));
  EXPECT_EQ(Core::MenuDebug::GetChildCount(), 0);
  Core::MenuDebug::CloseDirectory();
  Core::MenuDebug::CloseDirectory();
  Core::MenuDebug::Destroy();
}

TEST_F(VideoDeviceTest, TheRenderLayerIsMadeOnceAndSmartVSyncResetsItsFlipCounter) {
  ASSERT_EQ(Core::RegisterCreatableClass<RenderLayer>(true), 0);
  ASSERT_EQ(MakeDevice(), 0);
  ASSERT_EQ(Device()->CreateRenderLayer(), 0);
  RenderLayer* layer = Device()->GetRenderLayer();
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(Device()->CreateRenderLayer(), 0);
  EXPECT_EQ(Device()->GetRenderLayer(), layer);
  EXPECT_EQ(layer->GetDefaultSamplerStates(10), Device()->GetSamplerStates(10));
  layer->Flip();
  layer->Flip();
  EXPECT_EQ(layer->GetFrameFlipID(), 2u);
  EXPECT_EQ(layer->GetFrameID(), 2u);
  auto* smart = VideoDevice::GetSmartVSyncCVar();
  ASSERT_NE(smart, nullptr);
  smart->SetSetting(true);
  EXPECT_EQ(layer->GetFrameFlipID(), 0u);
  EXPECT_EQ(layer->GetFrameID(), 2u);
  smart->SetSetting(false);
}

// The size of a target on the statistics page: bytes per pixel of every
// colour surface, plus the depth format's for depth modes 2 to 4, times the
// pixels of every mip level (halved per level); block formats count one.
TEST_F(VideoDeviceTest, RenderTargetSizesFollowTheRule) {
  struct Case {
    const char* pName;
    int32_t iWidth, iHeight, iMips;
    std::vector<ImageFormat> aFormats;
    int32_t iDepthMode;
    ImageFormat eDepthFormat;
    uint64_t uiBytes;
  };
  const Case cases[] = {
      {"one RGBA", 64, 32, 1, {IMAGE_FORMAT_RGBA}, E_ZBUFFER_NONE, IMAGE_FORMAT_24S8, 64 * 32 * 4},
      {"two surfaces", 16, 16, 1, {IMAGE_FORMAT_RGBA, IMAGE_FORMAT_4HLF}, E_ZBUFFER_NONE, IMAGE_FORMAT_NONE,
       16 * 16 * 12},
      {"default depth not counted", 16, 16, 1, {IMAGE_FORMAT_RGBA}, E_ZBUFFER_DEFAULT, IMAGE_FORMAT_24S8, 16 * 16 * 4},
      {"created depth", 16, 16, 1, {IMAGE_FORMAT_RGBA}, E_ZBUFFER_CREATE, IMAGE_FORMAT_24S8, 16 * 16 * 8},
      {"texture depth", 16, 16, 1, {IMAGE_FORMAT_RGBA}, E_ZBUFFER_TEXTURE, IMAGE_FORMAT_24S8, 16 * 16 * 8},
      {"shadow map", 16, 16, 1, {}, E_ZBUFFER_SHADOW_MAP, IMAGE_FORMAT_24S8, 16 * 16 * 4},
      {"three mips", 16, 8, 3, {IMAGE_FORMAT_RGBA}, E_ZBUFFER_NONE, IMAGE_FORMAT_NONE, (128 + 32 + 8) * 4},
      {"mips past one pixel", 4, 2, 4, {IMAGE_FORMAT_RGBA}, E_ZBUFFER_NONE, IMAGE_FORMAT_NONE, (8 + 2 + 0 + 0) * 4},
      {"block compressed", 32, 32, 1, {IMAGE_FORMAT_DXT1, IMAGE_FORMAT_BC7}, E_ZBUFFER_NONE, IMAGE_FORMAT_NONE,
       32 * 32 * 2},
  };
  for (const Case& c : cases) {
    RenderTarget target;
    target.SetIsOnStack();
    target.SetSize(c.iWidth, c.iHeight);
    target.SetMipCount(c.iMips);
    for (ImageFormat format : c.aFormats) target.AddSurface(format);
    target.SetDepth(c.iDepthMode, c.eDepthFormat);
    EXPECT_EQ(target.ComputeByteSize(), c.uiBytes) << c.pName;
  }
  EXPECT_STREQ(GetZBufferModeName(0), "E_ZBUFFER_NONE");
  EXPECT_STREQ(GetZBufferModeName(4), "E_ZBUFFER_SHADOW_MAP");
  EXPECT_STREQ(GetZBufferModeName(5), "");
}

TEST_F(VideoDeviceTest, TheRenderTargetPageListsByRegistrationOrSize) {
  ASSERT_EQ(MakeDevice(), 0);
  StrongPtr<RenderTarget> small(new RenderTarget());
  small->SetSize(2, 2);
  small->AddSurface(IMAGE_FORMAT_RGBA);
  StrongPtr<RenderTarget> big(new RenderTarget());
  big->SetSize(1024, 1024);
  big->AddSurface(IMAGE_FORMAT_RGBA);
  Device()->RegisterRenderTarget(small.Get());
  Device()->RegisterRenderTarget(big.Get());
  uint64_t total = 0;
  auto rows = Device()->CollectRenderTargetStats(false, total);
  ASSERT_EQ(rows.size(), 2);
  EXPECT_EQ(rows[0].pTarget, small.Get());
  EXPECT_EQ(total, 16u + 4u * 1048576u);
  rows = Device()->CollectRenderTargetStats(true, total);
  EXPECT_EQ(rows[0].pTarget, big.Get());
  EXPECT_EQ(rows[0].uiBytes / 1048576, 4u);
}

}  // namespace
}  // namespace Arvenne::Graphics::Test
