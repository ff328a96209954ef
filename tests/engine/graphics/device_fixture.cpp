#include "tests/engine/graphics/device_fixture.h"

#include "engine/cvar/cvar.h"
#include "engine/cvar/menu_debug.h"
#include "engine/renderer/graphics_enums.h"

QV_DEFINE_TYPE_INFO(Arvenne::Graphics::Test::TestVideoDevice, "Arvenne::Graphics::Test::TestVideoDevice",
                    Arvenne::Graphics::VideoDevice)
QV_DEFINE_TYPE_INFO(Arvenne::Graphics::Test::CountingSamplerStates, "Arvenne::Graphics::Test::CountingSamplerStates",
                    Arvenne::Graphics::SamplerStates)
QV_DEFINE_TYPE_INFO(Arvenne::Graphics::Test::RecordingVertexDeclaration,
                    "Arvenne::Graphics::Test::RecordingVertexDeclaration", Arvenne::Graphics::VertexDeclaration)

namespace Arvenne::Graphics::Test {

void EnsureDeviceCVars() {
  using Core::CVar;
  using Core::CVarEnum;
  constexpr int U = Core::E_CVAR_FLAG_USER_SETTING;
  constexpr const char* tf = "Engine.Renderer.TextureFiltering";
  static CVarEnum<TextureFilterSetting> s_eHigh("TextureFilteringQualityHigh", tf, U, TextureFilterSetting(3));
  static CVarEnum<TextureFilterSetting> s_eMedium("TextureFilteringQualityMedium", tf, U, TextureFilterSetting(2));
  static CVar<float> s_fBiasHigh("MipLodBiasQualityHigh", tf, U, 0.0f, 0.0f, 16.0f);
  static CVar<float> s_fBiasMedium("MipLodBiasQualityMedium", tf, U, 0.0f, 0.0f, 16.0f);
  static CVar<int> s_iAnisoHigh("MaxAnisoQualityHigh", tf, U, 4, 0, 16);
  static CVar<int> s_iAnisoMedium("MaxAnisoQualityMedium", tf, U, 1, 0, 8);
  static CVar<bool> s_bSmartVSync("SmartVSync", "Engine.Device", U, false);
}

const TYPE_INFO* TestVideoDevice::GetTypeInfo() const { return Core::TypeInfoTraits<TestVideoDevice>::GetTypeInfo(); }

int TestVideoDevice::Create(const GraphicsDesc& desc) {
  int result = VideoDevice::Create(desc);
  if (result != 0) return result;
  if (s_bMakeDeclarations) {
    result = CreateVertexDeclarations();
    if (result != 0) return result;
  }
  return s_bMakeSamplers ? CreateSamplerStates() : 0;
}

int TestVideoDevice::EnumerateVideoAdapters() {
  VideoAdapter* adapter = CreateVideoAdapter();
  if (adapter == nullptr) return 0x10000;
  adapter->SetName(StringId("Test adapter"));
  *adapter->CreateVideoMode() = VideoMode(800, 600, 60);
  SetCurrentVideoAdapter(adapter);
  m_oCurrentVideoMode = VideoMode(800, 600, 60);
  return 0;
}

const TYPE_INFO* CountingSamplerStates::GetTypeInfo() const {
  return Core::TypeInfoTraits<CountingSamplerStates>::GetTypeInfo();
}

int CountingSamplerStates::Create(const SamplerAddressFilter& desc) {
  if (s_bFail) return 0x10042;
  ++s_iCreated;
  {
    std::lock_guard<std::mutex> lock(s_xLock);
    s_aCreated.push_back(desc);
  }
  return SamplerStates::Create(desc);
}

const TYPE_INFO* RecordingVertexDeclaration::GetTypeInfo() const {
  return Core::TypeInfoTraits<RecordingVertexDeclaration>::GetTypeInfo();
}

int RecordingVertexDeclaration::Create(const VertexElement* elements, int32_t type, uint32_t uvCount) {
  s_aOrder.push_back(type);
  if (type == s_iFailType) return 0x10000;
  return VertexDeclaration::Create(elements, type, uvCount);
}

void DeviceFixture::SetUp() {
  EnsureDeviceCVars();
  if (Core::ClassRegistry::IsNull()) {
    ASSERT_EQ(Core::ClassRegistry::CreateInstance(), 0);
    m_bOwnsRegistry = true;
  }
  ASSERT_EQ(RegisterGraphics(true), 0);
  ASSERT_EQ(Core::RegisterDriverClass<TestVideoDevice>(true), 0);
  ASSERT_EQ(Core::RegisterDriverClass<CountingSamplerStates>(true), 0);
  ASSERT_EQ(Core::RegisterDriverClass<RecordingVertexDeclaration>(true), 0);
  TestVideoDevice::s_bMakeDeclarations = true;
  TestVideoDevice::s_bMakeSamplers = true;
  CountingSamplerStates::s_iLive = 0;
  CountingSamplerStates::s_iDeleted = 0;
  CountingSamplerStates::s_iCreated = 0;
  CountingSamplerStates::s_bFail = false;
  CountingSamplerStates::s_aCreated.clear();
  RecordingVertexDeclaration::s_aOrder.clear();
  RecordingVertexDeclaration::s_iFailType = -1;
}

void DeviceFixture::TearDown() {
  if (VideoDevice* device = GetVideoDevice()) {
    device->Destroy();
    DestroyVideoDevice();
  }
  RegisterGraphics(false);
  if (m_bOwnsRegistry) Core::ClassRegistry::DestroyInstance();
}

int DeviceFixture::MakeDevice(const GraphicsDesc& desc) {
  const int made = CreateVideoDevice();
  if (made != 0) return made;
  return GetVideoDevice()->Create(desc);
}

}  // namespace Arvenne::Graphics::Test
