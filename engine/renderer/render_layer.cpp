#include "engine/renderer/render_layer.h"

#include "engine/core/log.h"
#include "engine/graphics/video_device.h"
#include "engine/memory/memory.h"

QV_DEFINE_TYPE_INFO(Arvenne::Graphics::RenderLayer, "Arvenne::Graphics::RenderLayer", Arvenne::Core::Reference)

namespace Arvenne::Graphics {

RenderLayer* RenderLayer::s_pInstance = nullptr;

RenderLayer::~RenderLayer() {
  if (s_pInstance == this) s_pInstance = nullptr;
}

const TYPE_INFO* RenderLayer::GetTypeInfo() const { return Core::TypeInfoTraits<RenderLayer>::GetTypeInfo(); }

int RenderLayer::Create() {
  if (s_pInstance != nullptr && s_pInstance != this) return 0x10000;
  s_pInstance = this;
  if (VideoDevice* device = GetVideoDevice()) {
    for (int i = 0; i < c_iDefaultSamplerCount; ++i) m_apDefaultSamplers[i] = device->GetSamplerStates(i);
  }
  return 0;
}

int RenderLayer::Destroy() {
  m_aSharedCBs.clear();
  for (SamplerStates*& sampler : m_apDefaultSamplers) sampler = nullptr;
  if (s_pInstance == this) s_pInstance = nullptr;
  return 0;
}

bool RenderLayer::BeginRender() {
  if (VideoDevice* device = GetVideoDevice()) device->UnsetResources();
  for (const Core::StrongPtr<ConstantBuffer>& buffer : m_aSharedCBs) buffer->SetUpdatedThisFrame(false);
  return true;
}

void RenderLayer::EndRender() {}

void RenderLayer::Flip() {
  VideoDevice* device = GetVideoDevice();
  if (device != nullptr) device->UnsetResources();
  ++m_uiFrameId;
  ++m_uiFrameFlipId;
  if (device != nullptr) device->PostFlip();
}

int RenderLayer::CreateSharedCB(const ConstantBuffer::Desc& desc) {
  if (GetSharedCB(desc.m_sName) != nullptr) return 0x10000;
  Core::StrongPtr<ConstantBuffer> buffer(QV_NEW(Memory::MakeTag(Memory::OT_ConstantBuffer)) ConstantBuffer());
  const int result = buffer->Create(desc);
  if (result != 0) return result;
  m_aSharedCBs.push_back(buffer);
  return 0;
}

ConstantBuffer* RenderLayer::GetSharedCB(StringId name) const {
  for (const Core::StrongPtr<ConstantBuffer>& buffer : m_aSharedCBs)
    if (buffer->GetName() == name) return buffer.Get();
  return nullptr;
}

void* RenderLayer::MapConstantBuffer(uint32_t contextId, ConstantBuffer* buffer, int size, int) {
  if (buffer == nullptr) return nullptr;
  if (size >= 0 && uint32_t(size) > buffer->GetSize()) {
    QV_LOG_ERROR(Core::LOG_GRAPHICS, "Arvenne::Graphics::RenderLayer::MapConstantBuffer",
                 "Mapping %d bytes of constant buffer %s, which holds %u", size, buffer->GetName().c_str(),
                 buffer->GetSize());
    return nullptr;
  }
  buffer->SetUpdatedThisFrame(true);
  return buffer->GetContextData(contextId);
}

void RenderLayer::UnmapConstantBuffer(uint32_t, ConstantBuffer*) {}

void RenderLayer::SamplerHighQualityChanged(const char*, void*) {
  VideoDevice* device = GetVideoDevice();
  if (device == nullptr) return;
  device->SetSamplerHighQuality(VideoDevice::GetHighQualityFilter(), VideoDevice::GetMaxAnisoHigh(),
                                VideoDevice::GetMipLodBiasHigh());
}

void RenderLayer::SamplerMediumQualityChanged(const char*, void*) {
  VideoDevice* device = GetVideoDevice();
  if (device == nullptr) return;
  device->SetSamplerMediumQuality(VideoDevice::GetMediumQualityFilter(), VideoDevice::GetMaxAnisoMedium(),
                                  VideoDevice::GetMipLodBiasMedium());
}

}  // namespace Arvenne::Graphics
