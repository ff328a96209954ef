// The null graphics driver: its start-up builds the whole device layer in
// main memory (the driver's classes standing in for the common ones), and
// its shutdown leaves no graphics class registered.
#include <gtest/gtest.h>

#include <cstring>

#include "drivers/graphics/null/graphics_null.h"
#include "engine/graphics/graphics_registration.h"
#include "engine/reflection/class_registry.h"
#include "engine/renderer/graphics_object_pool.h"
#include "engine/renderer/render_target.h"
#include "tests/support/log_capture.h"

namespace Arvenne::Graphics::Test {
namespace {

class GraphicsNullTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (Core::ClassRegistry::IsNull()) {
      ASSERT_EQ(Core::ClassRegistry::CreateInstance(), 0);
      m_bOwnsRegistry = true;
    }
  }
  void TearDown() override {
    if (IsVideoDeviceInit()) DestroyGraphicsNULL();
    if (m_bOwnsRegistry) Core::ClassRegistry::DestroyInstance();
  }
  bool m_bOwnsRegistry = false;
};

TEST_F(GraphicsNullTest, StartUpBuildsTheDeviceLayerOfTheDriversClasses) {
  GraphicsDesc desc;
  desc.m_iWidth = 1024;
  desc.m_iHeight = 768;
  desc.m_iRefreshRate = 50;
  desc.m_iSplitMode = 2;
  LogCapture log;
  ASSERT_EQ(CreateGraphicsNULL(desc), 0);
  VideoDevice* device = GetVideoDevice();
  ASSERT_NE(dynamic_cast<VideoDeviceNULL*>(device), nullptr);
  EXPECT_EQ(device->GetPlatformEnum(), E_VIDEO_DEVICE_PLATFORM_NULL);
  EXPECT_STREQ(device->GetPlatformName().c_str(), "NULL");
  ASSERT_EQ(device->GetVideoAdapterCount(), 1);
  const VideoAdapter* adapter = device->GetVideoAdapter(0);
  EXPECT_NE(dynamic_cast<const VideoAdapterNULL*>(adapter), nullptr);
  EXPECT_STREQ(adapter->GetName(), "NULL");
  ASSERT_EQ(adapter->GetVideoModeCount(), 2);
  EXPECT_EQ(adapter->GetVideoMode(0)->m_iWidth, 1024);
  EXPECT_EQ(adapter->GetVideoMode(1)->m_iWidth, 640);
  EXPECT_EQ(device->GetCurrentVideoAdapter(), adapter);
  EXPECT_EQ(device->GetWidth(), 1024);
  EXPECT_EQ(device->GetHeight(), 768);
  EXPECT_EQ(device->GetRefreshRate(), 50);
  // No window: an off-screen back buffer is the current window's target.
  ASSERT_NE(device->GetCurrentWindow(), nullptr);
  EXPECT_EQ(device->GetCurrentWindow()->GetWidth(), 1024);
  EXPECT_EQ(device->RenderTargetCount(), 1);
  EXPECT_EQ(RenderTargetManager::GetInstance()->GetSplitMode(), 2);
  EXPECT_NE(GraphicsObjectPool::GetInstance(), nullptr);

  for (int32_t type = 0; type < 34; ++type) {
    ASSERT_NE(dynamic_cast<VertexDeclarationNULL*>(device->GetVertexDeclaration(type)), nullptr) << type;
  }
  EXPECT_EQ(device->GetSamplerStatesCount(), 11);
  for (int i = 0; i < 11; ++i) EXPECT_NE(dynamic_cast<SamplerStatesNULL*>(device->GetSamplerStates(i)), nullptr);
  RenderLayer* layer = device->GetRenderLayer();
  ASSERT_NE(dynamic_cast<RenderLayerNULL*>(layer), nullptr);
  EXPECT_EQ(RenderLayer::s_pInstance, layer);
  int rows = 0;
  GetSharedConstantBufferRows(rows);
  EXPECT_EQ(layer->GetSharedCBCount(), rows);
  const ConstantBuffer* camera = layer->GetSharedCB(StringId("cbCameraStd"));
  ASSERT_NE(camera, nullptr);
  EXPECT_EQ(camera->GetSize(), 288u);
  EXPECT_EQ(camera->GetSlot(), 2);
  EXPECT_NE(log.Take().find("Graphics ready: NULL device, 34 vertex declarations, 11 sampler states"),
            std::string::npos);

  // A second start-up keeps the first device.
  EXPECT_EQ(CreateGraphicsNULL(desc), 0x10000);
  EXPECT_EQ(GetVideoDevice(), device);
}

TEST_F(GraphicsNullTest, BuffersLiveInMainMemory) {
  ASSERT_EQ(CreateGraphicsNULL(GraphicsDesc()), 0);
  Core::ClassRegistry* registry = Core::ClassRegistry::GetInstance();
  Core::StrongPtr<VertexBuffer> vertices(static_cast<VertexBuffer*>(
      registry->New(Core::TypeInfoTraits<VertexBuffer>::GetTypeInfo()->GetTypeId())));
  ASSERT_NE(dynamic_cast<VertexBufferNULL*>(vertices.Get()), nullptr);
  VertexBuffer::Desc desc;
  desc.m_uiByteSize = 64;
  ASSERT_EQ(vertices->Create(desc), 0);
  auto* data = static_cast<uint8_t*>(vertices->Lock(E_LOCK_WRITE));
  ASSERT_NE(data, nullptr);
  std::memset(data, 0x5A, 64);
  vertices->Unlock();
  ASSERT_NE(vertices->Lock(E_LOCK_READ), nullptr);
  EXPECT_EQ(static_cast<const uint8_t*>(static_cast<VertexBufferNULL*>(vertices.Get())->GetData())[63], 0x5A);
  vertices->Unlock();

  Core::StrongPtr<IndexBuffer> indices(static_cast<IndexBuffer*>(
      registry->New(Core::TypeInfoTraits<IndexBuffer>::GetTypeInfo()->GetTypeId())));
  ASSERT_NE(indices, nullptr);
  ASSERT_EQ(indices->Create(6, true, IndexBuffer::E_FORMAT_16), 0);
  auto* index = static_cast<uint16_t*>(indices->Lock(E_LOCK_WRITE));
  ASSERT_NE(index, nullptr);
  index[5] = 7;
  EXPECT_EQ(indices->Lock(E_LOCK_WRITE), nullptr);
  indices->Unlock();
  EXPECT_EQ(indices->Lock(E_LOCK_READ), nullptr);  // dynamic buffers are not read back
}

TEST_F(GraphicsNullTest, ShutdownLeavesNoGraphicsClassRegistered) {
  ASSERT_EQ(CreateGraphicsNULL(GraphicsDesc()), 0);
  Core::ClassRegistry* registry = Core::ClassRegistry::GetInstance();
  const uint32_t deviceId = Core::TypeInfoTraits<VideoDevice>::GetTypeInfo()->GetTypeId();
  const uint32_t nullId = Core::TypeInfoTraits<VideoDeviceNULL>::GetTypeInfo()->GetTypeId();
  ASSERT_NE(registry->FindClass(nullId), nullptr);
  LogCapture log;
  EXPECT_EQ(DestroyGraphicsNULL(), 0);
  EXPECT_FALSE(IsVideoDeviceInit());
  for (const TYPE_INFO* record :
       {Core::TypeInfoTraits<VideoDevice>::GetTypeInfo(), Core::TypeInfoTraits<VideoDeviceNULL>::GetTypeInfo(),
        Core::TypeInfoTraits<SamplerStates>::GetTypeInfo(), Core::TypeInfoTraits<SamplerStatesNULL>::GetTypeInfo(),
        Core::TypeInfoTraits<VertexDeclaration>::GetTypeInfo(), Core::TypeInfoTraits<RenderLayerNULL>::GetTypeInfo(),
        Core::TypeInfoTraits<VideoAdapter>::GetTypeInfo(), Core::TypeInfoTraits<Window>::GetTypeInfo()})
    EXPECT_EQ(registry->FindClass(record->GetTypeId()), nullptr) << record->GetTypeName().c_str();
  EXPECT_EQ(registry->New(deviceId), nullptr);
  EXPECT_EQ(RenderTargetManager::GetInstance(), nullptr);
  EXPECT_EQ(GraphicsObjectPool::GetInstance(), nullptr);
  EXPECT_EQ(RenderLayer::s_pInstance, nullptr);
  EXPECT_NE(log.Take().find("Graphics classes unregistered"), std::string::npos);
}

TEST(GraphicsDrivers, TheNullDriverIsRegisteredByNameAndNamesAreUnique) {
  const GraphicsDriver* driver = FindGraphicsDriver("Null");
  ASSERT_NE(driver, nullptr);
  EXPECT_EQ(driver->pfnCreate, &CreateGraphicsNULL);
  EXPECT_EQ(FindGraphicsDriverByVersion(0), nullptr);
  EXPECT_EQ(FindGraphicsDriver("Nothing"), nullptr);
  LogCapture log;
  EXPECT_FALSE(RegisterGraphicsDriver(*driver));
  EXPECT_FALSE(RegisterGraphicsDriver(GraphicsDriver{}));
  EXPECT_EQ(log.Errors().size(), 2u);
}

}  // namespace
}  // namespace Arvenne::Graphics::Test
