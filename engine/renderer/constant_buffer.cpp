#include "engine/renderer/constant_buffer.h"

#include <cstring>

#include "engine/memory/memory.h"
#include "engine/reflection/type_info_traits.h"

QV_DEFINE_TYPE_INFO(Arvenne::Graphics::ConstantBuffer, "Arvenne::Graphics::ConstantBuffer", Arvenne::Core::Reference)

namespace Arvenne::Graphics {

ConstantBuffer::~ConstantBuffer() {
  for (auto& [id, data] : m_oContextData) QV_FREE(data);
}

const TYPE_INFO* ConstantBuffer::GetTypeInfo() const { return Core::TypeInfoTraits<ConstantBuffer>::GetTypeInfo(); }

int ConstantBuffer::Create(const Desc& desc) {
  if (desc.m_uiSize == 0 || desc.m_iSlot < -1 || desc.m_iSlot >= c_iSlotCount) return 0x10000;
  m_oDesc = desc;
  return 0;
}

uint8_t* ConstantBuffer::GetContextData(uint32_t contextId) {
  if (m_oDesc.m_uiSize == 0) return nullptr;
  std::lock_guard<std::mutex> lock(m_xLock);
  uint8_t*& data = m_oContextData[contextId];
  if (data == nullptr) {
    data = static_cast<uint8_t*>(QV_ALLOC(m_oDesc.m_uiSize, 16, Memory::MakeTag(Memory::OT_ConstantBuffer)));
    if (data != nullptr) std::memset(data, 0, m_oDesc.m_uiSize);
  }
  return data;
}

const uint8_t* ConstantBuffer::FindContextData(uint32_t contextId) const {
  std::lock_guard<std::mutex> lock(m_xLock);
  const auto found = m_oContextData.find(contextId);
  return found != m_oContextData.end() ? found->second : nullptr;
}

}  // namespace Arvenne::Graphics
