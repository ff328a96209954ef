#include "drivers/graphics/null/graphics_null.h"

#include <cstring>

#include "engine/core/log.h"
#include "engine/core/startup_registration.h"
#include "engine/graphics/graphics_registration.h"
#include "engine/memory/memory.h"
#include "engine/reflection/class_registry.h"
#include "engine/renderer/render_target.h"

QV_DEFINE_TYPE_INFO(Arvenne::Graphics::VideoAdapterNULL, "Arvenne::Graphics::VideoAdapterNULL",
                    Arvenne::Graphics::VideoAdapter)
QV_DEFINE_TYPE_INFO(Arvenne::Graphics::VideoDeviceNULL, "Arvenne::Graphics::VideoDeviceNULL",
                    Arvenne::Graphics::VideoDevice)
QV_DEFINE_TYPE_INFO(Arvenne::Graphics::VertexDeclarationNULL, "Arvenne::Graphics::VertexDeclarationNULL",
                    Arvenne::Graphics::VertexDeclaration)
QV_DEFINE_TYPE_INFO(Arvenne::Graphics::VertexBufferNULL, "Arvenne::Graphics::VertexBufferNULL",
                    Arvenne::Graphics::VertexBuffer)
QV_DEFINE_TYPE_INFO(Arvenne::Graphics::IndexBufferNULL, "Arvenne::Graphics::IndexBufferNULL",
                    Arvenne::Graphics::IndexBuffer)
QV_DEFINE_TYPE_INFO(Arvenne::Graphics::SamplerStatesNULL, "Arvenne::Graphics::SamplerStatesNULL",
                    Arvenne::Graphics::SamplerStates)
QV_DEFINE_TYPE_INFO(Arvenne::Graphics::RenderLayerNULL, "Arvenne::Graphics::RenderLayerNULL",
                    Arvenne::Graphics::RenderLayer)
QV_DEFINE_TYPE_INFO(Arvenne::Graphics::ShaderConstantTableNULL, "Arvenne::Graphics::ShaderConstantTableNULL",
                    Arvenne::Graphics::ShaderConstantTable)
QV_DEFINE_TYPE_INFO(Arvenne::Graphics::VertexShaderProgramNULL, "Arvenne::Graphics::VertexShaderProgramNULL",
                    Arvenne::Graphics::VertexShaderProgram)
QV_DEFINE_TYPE_INFO(Arvenne::Graphics::PixelShaderProgramNULL, "Arvenne::Graphics::PixelShaderProgramNULL",
                    Arvenne::Graphics::PixelShaderProgram)
QV_DEFINE_TYPE_INFO(Arvenne::Graphics::ComputeShaderProgramNULL, "Arvenne::Graphics::ComputeShaderProgramNULL",
                    Arvenne::Graphics::ComputeShaderProgram)

namespace Arvenne::Graphics {

namespace {

ShaderConstantTable* NewNullTable() { return QV_NEW(Memory::MakeTag(Memory::OT_Shader)) ShaderConstantTableNULL(); }

constexpr const char* c_szAdapterName = "NULL";

QV_STARTUP_FUNCTION(RegisterNullGraphicsDriver) {
  GraphicsDriver driver;
  driver.pName = "Null";
  driver.pfnCreate = &CreateGraphicsNULL;
  driver.pfnDestroy = &DestroyGraphicsNULL;
  RegisterGraphicsDriver(driver);
}

}  // namespace

// ---- adapter and device ------------------------------------------------------------

const TYPE_INFO* VideoAdapterNULL::GetTypeInfo() const {
  return Core::TypeInfoTraits<VideoAdapterNULL>::GetTypeInfo();
}

const TYPE_INFO* VideoDeviceNULL::GetTypeInfo() const { return Core::TypeInfoTraits<VideoDeviceNULL>::GetTypeInfo(); }

int VideoDeviceNULL::Create(const GraphicsDesc& desc) {
  m_oDesc = desc;
  m_ePlatform = E_VIDEO_DEVICE_PLATFORM_NULL;
  m_sPlatformName = "NULL";
  int result = VideoDevice::Create(desc);
  if (result != 0) return result;
  result = EnableVideoAdapter();
  if (result != 0) return result;
  // No window: the device renders to a back buffer of its own.
  RenderTarget* backBuffer = QV_NEW(Memory::MakeTag(Memory::OT_RenderTarget)) RenderTarget();
  m_xBackBuffer = backBuffer;
  backBuffer->SetName(StringId("BackBuffer"));
  backBuffer->SetSize(GetWidth(), GetHeight());
  backBuffer->AddSurface(IMAGE_FORMAT_RGBA);
  backBuffer->SetDepth(E_ZBUFFER_CREATE, IMAGE_FORMAT_24S8);
  RegisterRenderTarget(backBuffer);
  if (AddWindow(backBuffer) == nullptr) return 0x10000;
  result = CreateVertexDeclarations();
  if (result != 0) return result;
  return CreateSamplerStates();
}

int VideoDeviceNULL::Destroy() {
  const int result = VideoDevice::Destroy();
  if (result != 0) return result;
  m_xBackBuffer = nullptr;
  return 0;
}

int VideoDeviceNULL::EnumerateVideoAdapters() {
  VideoAdapter* adapter = CreateVideoAdapter();
  if (adapter == nullptr) return 0x10000;
  adapter->SetName(StringId(c_szAdapterName));
  VideoMode* wanted = adapter->CreateVideoMode();
  VideoMode* fallback = adapter->CreateVideoMode();
  if (wanted == nullptr || fallback == nullptr) return 0x10000;
  wanted->m_iWidth = m_oDesc.m_iWidth;
  wanted->m_iHeight = m_oDesc.m_iHeight;
  wanted->m_iRefreshRate = m_oDesc.m_iRefreshRate;
  wanted->m_iRefreshNumerator = m_oDesc.m_iRefreshRate;
  wanted->m_iRefreshDenominator = 1;
  *fallback = VideoMode(640, 480, 60, 60, 1);
  adapter->SortVideoMode();
  return 0;
}

int VideoDeviceNULL::EnableVideoAdapter() {
  if (GetVideoAdapterCount() == 0) return 0x10000;
  VideoAdapter* adapter = GetVideoAdapter(0);
  SetCurrentVideoAdapter(adapter);
  if (const VideoMode* mode = adapter->GetBestVideoMode(m_oDesc.m_iWidth, m_oDesc.m_iHeight, m_oDesc.m_iRefreshRate))
    m_oCurrentVideoMode = *mode;
  return 0;
}

int VideoDeviceNULL::DisableVideoAdapter() {
  SetCurrentVideoAdapter(nullptr);
  return 0;
}

// ---- declarations and buffers -------------------------------------------------------

const TYPE_INFO* VertexDeclarationNULL::GetTypeInfo() const {
  return Core::TypeInfoTraits<VertexDeclarationNULL>::GetTypeInfo();
}

const TYPE_INFO* VertexBufferNULL::GetTypeInfo() const {
  return Core::TypeInfoTraits<VertexBufferNULL>::GetTypeInfo();
}

VertexBufferNULL::~VertexBufferNULL() {
  DriverRelease();
  m_bDynamic = false;
}

int VertexBufferNULL::Create(const Desc& desc) {
  const int result = VertexBuffer::Create(desc);
  if (result != 0) return result;
  DriverRelease();
  if (m_uiByteSize == 0) return 0;
  const uint32_t tag = m_bDynamic ? Memory::OT_VertexBufferDynamic : Memory::OT_VertexBuffer;
  m_pData = static_cast<uint8_t*>(QV_ALLOC(m_uiByteSize, 16, Memory::MakeTag(tag)));
  if (m_pData == nullptr) return 0x10000;
  std::memset(m_pData, 0, m_uiByteSize);
  return 0;
}

void VertexBufferNULL::DriverRelease() {
  QV_FREE(m_pData);
  m_pData = nullptr;
}

const TYPE_INFO* IndexBufferNULL::GetTypeInfo() const { return Core::TypeInfoTraits<IndexBufferNULL>::GetTypeInfo(); }

IndexBufferNULL::~IndexBufferNULL() { IndexBufferNULL::Release(); }

int IndexBufferNULL::Create(uint32_t count, bool dynamic, EFormat format) {
  const int result = IndexBuffer::Create(count, dynamic, format);
  if (result != 0) return result;
  Release();
  const uint64_t bytes = uint64_t(m_uiCount) * m_uiElementSize;
  if (bytes == 0) return 0;
  if (bytes > 0xFFFFFFFFull) return 0x10000;
  const uint32_t tag = m_bDynamic ? Memory::OT_IndexBufferDynamic : Memory::OT_IndexBuffer;
  m_pData = static_cast<uint8_t*>(QV_ALLOC(bytes, 16, Memory::MakeTag(tag)));
  if (m_pData == nullptr) return 0x10000;
  std::memset(m_pData, 0, size_t(bytes));
  return 0;
}

void* IndexBufferNULL::Lock(LockFlag flag) {
  if (m_bLocked || (m_bDynamic && flag == E_LOCK_READ)) return nullptr;
  m_bLocked = m_pData != nullptr;
  return m_pData;
}

void IndexBufferNULL::Release() {
  QV_FREE(m_pData);
  m_pData = nullptr;
  m_bLocked = false;
}

const TYPE_INFO* SamplerStatesNULL::GetTypeInfo() const {
  return Core::TypeInfoTraits<SamplerStatesNULL>::GetTypeInfo();
}

const TYPE_INFO* RenderLayerNULL::GetTypeInfo() const { return Core::TypeInfoTraits<RenderLayerNULL>::GetTypeInfo(); }

// ---- shader programs --------------------------------------------------------------------

const TYPE_INFO* ShaderConstantTableNULL::GetTypeInfo() const {
  return Core::TypeInfoTraits<ShaderConstantTableNULL>::GetTypeInfo();
}

VertexShaderProgramNULL::VertexShaderProgramNULL() { SetShaderConstantTable(NewNullTable()); }
const TYPE_INFO* VertexShaderProgramNULL::GetTypeInfo() const {
  return Core::TypeInfoTraits<VertexShaderProgramNULL>::GetTypeInfo();
}
PixelShaderProgramNULL::PixelShaderProgramNULL() { SetShaderConstantTable(NewNullTable()); }
const TYPE_INFO* PixelShaderProgramNULL::GetTypeInfo() const {
  return Core::TypeInfoTraits<PixelShaderProgramNULL>::GetTypeInfo();
}
ComputeShaderProgramNULL::ComputeShaderProgramNULL() { SetShaderConstantTable(NewNullTable()); }
const TYPE_INFO* ComputeShaderProgramNULL::GetTypeInfo() const {
  return Core::TypeInfoTraits<ComputeShaderProgramNULL>::GetTypeInfo();
}

// ---- registration and start-up -------------------------------------------------------

int RegisterGraphicsNULL(bool registering) {
  const int results[] = {
      Core::RegisterDriverClass<VideoAdapterNULL>(registering),
      Core::RegisterDriverClass<VertexDeclarationNULL>(registering),
      Core::RegisterDriverClass<VertexBufferNULL>(registering),
      Core::RegisterDriverClass<IndexBufferNULL>(registering),
      Core::RegisterDriverClass<SamplerStatesNULL>(registering),
      Core::RegisterDriverClass<RenderLayerNULL>(registering),
      Core::RegisterDriverClass<ShaderConstantTableNULL>(registering),
      Core::RegisterDriverClass<VertexShaderProgramNULL>(registering),
      Core::RegisterDriverClass<PixelShaderProgramNULL>(registering),
      Core::RegisterDriverClass<ComputeShaderProgramNULL>(registering),
      Core::RegisterDriverClass<VideoDeviceNULL>(registering),
  };
  for (int result : results)
    if (result != 0 && result != Core::ClassRegistry::c_iResultAlreadyRegistered) return result;
  return 0;
}

int CreateGraphicsNULL(const GraphicsDesc& desc) {
  int result = RegisterGraphics(true);
  if (result != 0) return result;
  result = RegisterGraphicsNULL(true);
  if (result != 0) return result;
  return CreateGraphicsCommon(desc);
}

int DestroyGraphicsNULL() {
  RegisterGraphicsNULL(false);
  return DestroyGraphicsCommon();
}

}  // namespace Arvenne::Graphics
