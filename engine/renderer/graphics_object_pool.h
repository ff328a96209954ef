// The pool of per-object GPU data blocks that materials and render
// instances write their shader constants into. A block is known by its
// index; bit 30 of an index marks a per-frame copy and is ignored on look-up.
#pragma once

#include <cstdint>
#include <mutex>

#include "engine/core/array.h"

namespace Arvenne::Graphics {

struct ShaderData {
  uint8_t* pCPUData = nullptr;
  uint32_t uiSize = 0;
};

class GraphicsObjectPool {
 public:
  static constexpr uint32_t c_uiPerFrameBit = 1u << 30;

  // 0x10000 when one exists already.
  static int CreateInstance();
  // 0x10000 when there is none.
  static int DestroyInstance();
  static GraphicsObjectPool* GetInstance() { return s_pInstance; }

  // A zeroed block of `size` bytes and its index; -1 for a size of 0.
  int32_t AllocateShaderData(uint32_t size);
  // The block of the index (bit 30 cleared), or null for an index never
  // handed out.
  ShaderData* GetShaderData(uint32_t index);
  int32_t GetShaderDataCount() const { return m_aShaderData.size(); }

  // Whether blocks are filled by several threads in one frame.
  bool IsThreaded() const { return m_bThreaded; }
  void SetThreaded(bool threaded) { m_bThreaded = threaded; }

 private:
  GraphicsObjectPool() = default;
  ~GraphicsObjectPool();

  std::mutex m_xLock;
  // Each block record stays where it is while the list grows.
  Array<ShaderData*, 0, Memory::OT_ShaderData> m_aShaderData;
  bool m_bThreaded = false;
  static GraphicsObjectPool* s_pInstance;
};

}  // namespace Arvenne::Graphics
