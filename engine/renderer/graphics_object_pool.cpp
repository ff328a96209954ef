#include "engine/renderer/graphics_object_pool.h"

#include <cstring>

#include "engine/memory/memory.h"

namespace Arvenne::Graphics {

GraphicsObjectPool* GraphicsObjectPool::s_pInstance = nullptr;

int GraphicsObjectPool::CreateInstance() {
  if (s_pInstance != nullptr) return 0x10000;
  s_pInstance = QV_NEW(Memory::MakeTag(Memory::OT_ShaderData)) GraphicsObjectPool();
  return 0;
}

int GraphicsObjectPool::DestroyInstance() {
  if (s_pInstance == nullptr) return 0x10000;
  delete s_pInstance;
  s_pInstance = nullptr;
  return 0;
}

GraphicsObjectPool::~GraphicsObjectPool() {
  for (ShaderData* data : m_aShaderData) {
    QV_FREE(data->pCPUData);
    delete data;
  }
}

int32_t GraphicsObjectPool::AllocateShaderData(uint32_t size) {
  if (size == 0) return -1;
  void* block = QV_ALLOC(size, 16, Memory::MakeTag(Memory::OT_ShaderData));
  if (block == nullptr) return -1;
  std::memset(block, 0, size);
  std::lock_guard<std::mutex> lock(m_xLock);
  m_aShaderData.push_back(QV_NEW(Memory::MakeTag(Memory::OT_ShaderData)) ShaderData{static_cast<uint8_t*>(block), size});
  return m_aShaderData.size() - 1;
}

ShaderData* GraphicsObjectPool::GetShaderData(uint32_t index) {
  index &= ~c_uiPerFrameBit;
  std::lock_guard<std::mutex> lock(m_xLock);
  return index < uint32_t(m_aShaderData.size()) ? m_aShaderData[int(index)] : nullptr;
}

}  // namespace Arvenne::Graphics
