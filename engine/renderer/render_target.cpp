#include "engine/renderer/render_target.h"

#include "engine/graphics/video_device.h"
#include "engine/memory/memory.h"

QV_DEFINE_TYPE_INFO(Arvenne::Graphics::RenderTarget, "Arvenne::Graphics::RenderTarget", Arvenne::Core::Namable)

namespace Arvenne::Graphics {

RenderTargetManager* RenderTargetManager::s_pInstance = nullptr;

const char* GetZBufferModeName(int32_t mode) {
  static constexpr const char* c_aNames[] = {"E_ZBUFFER_NONE", "E_ZBUFFER_DEFAULT", "E_ZBUFFER_CREATE",
                                             "E_ZBUFFER_TEXTURE", "E_ZBUFFER_SHADOW_MAP"};
  return mode >= 0 && mode < 5 ? c_aNames[mode] : "";
}

RenderTarget::~RenderTarget() {
  if (VideoDevice* device = GetVideoDevice()) device->UnregisterRenderTarget(this);
}

const TYPE_INFO* RenderTarget::GetTypeInfo() const { return Core::TypeInfoTraits<RenderTarget>::GetTypeInfo(); }

bool RenderTarget::AddSurface(ImageFormat format) {
  if (m_iSurfaceCount >= c_iMaxSurfaces) return false;
  m_aFormats[m_iSurfaceCount++] = format;
  return true;
}

uint32_t RenderTarget::GetFormatBytesPerPixel(ImageFormat format) {
  const ImageFormatInfo info = GetTextureFormatInfo(format);
  if (info.uiBlockBytes != 0) return 1;
  return info.uiBitsPerPixel / 8;
}

uint64_t RenderTarget::ComputeByteSize() const {
  uint64_t bytesPerPixel = 0;
  for (int i = 0; i < m_iSurfaceCount; ++i) bytesPerPixel += GetFormatBytesPerPixel(m_aFormats[i]);
  if (m_eDepthMode >= E_ZBUFFER_CREATE && m_eDepthMode <= E_ZBUFFER_SHADOW_MAP)
    bytesPerPixel += GetFormatBytesPerPixel(m_eDepthFormat);
  uint64_t pixels = 0;
  const uint32_t width = m_iWidth > 0 ? uint32_t(m_iWidth) : 0;
  const uint32_t height = m_iHeight > 0 ? uint32_t(m_iHeight) : 0;
  // Shifts of 32 or more would be undefined; such levels hold no pixel.
  for (int32_t level = 0; level < m_iMipCount && level < 32; ++level)
    pixels += uint64_t(width >> level) * uint64_t(height >> level);
  return bytesPerPixel * pixels;
}

int RenderTargetManager::CreateInstance(const Desc& desc) {
  if (s_pInstance != nullptr) return 0x10000;
  s_pInstance = QV_NEW(Memory::MakeTag(Memory::OT_RenderTarget)) RenderTargetManager(desc);
  return 0;
}

int RenderTargetManager::DestroyInstance() {
  if (s_pInstance == nullptr) return 0x10000;
  delete s_pInstance;
  s_pInstance = nullptr;
  return 0;
}

int RenderTargetManager::CreateSplitRenderTarget(Core::StrongPtr<RenderTarget>& target, Window* window) {
  if (window == nullptr) return 0x10000;
  RenderTarget* made = QV_NEW(Memory::MakeTag(Memory::OT_RenderTarget)) RenderTarget();
  made->SetName(StringId("SplitRenderTarget"));
  int width = window->GetWidth();
  int height = window->GetHeight();
  // Each player's view takes half of the window along the split.
  if (m_oDesc.m_iSplitMode == 1) width /= 2;
  if (m_oDesc.m_iSplitMode == 2) height /= 2;
  made->SetSize(width, height);
  made->AddSurface(IMAGE_FORMAT_RGBA);
  made->SetWindow(window);
  target = made;
  if (VideoDevice* device = GetVideoDevice()) device->RegisterRenderTarget(made);
  return 0;
}

}  // namespace Arvenne::Graphics
