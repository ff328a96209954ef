// Constant buffers as the device layer sees them: a named block of bytes
// bound to one of the eleven shader slots. The render layer owns the shared
// ones (scene, viewport, camera, object ...) and hands out one CPU copy per
// command context, so contexts recorded on different threads never write
// into the same mapping.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>

#include "engine/core/reference.h"
#include "engine/core/string_id.h"
#include "engine/reflection/type_info_traits.h"

namespace Arvenne::Graphics {

class ConstantBuffer : public Core::Reference {
 public:
  static constexpr int c_iSlotCount = 11;

  struct Desc {
    StringId m_sName;
    uint32_t m_uiSize = 0;
    int32_t m_iSlot = -1;     // -1: bound to no slot
    uint8_t m_uiFlag = 0;     // the first byte flag (read from effect files)
    uint8_t m_uiShader = 1;   // 1 in shader tables, 0 for the render layer's shared buffers
  };

  ConstantBuffer() = default;
  ~ConstantBuffer() override;
  ConstantBuffer(const ConstantBuffer&) = delete;
  ConstantBuffer& operator=(const ConstantBuffer&) = delete;

  const TYPE_INFO* GetTypeInfo() const override;
  uint32_t SizeOf() const override { return sizeof(ConstantBuffer); }

  // Takes the description; 0x10000 for a size of 0 or a slot outside -1..10.
  virtual int Create(const Desc& desc);

  const Desc& GetDesc() const { return m_oDesc; }
  StringId GetName() const { return m_oDesc.m_sName; }
  uint32_t GetSize() const { return m_oDesc.m_uiSize; }
  int32_t GetSlot() const { return m_oDesc.m_iSlot; }

  // The CPU copy of a command context, made zeroed on first use; null for a
  // buffer not created.
  uint8_t* GetContextData(uint32_t contextId);
  // The copy as last written, or null when that context never mapped it.
  const uint8_t* FindContextData(uint32_t contextId) const;

  // Whether the buffer was mapped since the frame began (reset by the
  // render layer at BeginRender).
  bool IsUpdatedThisFrame() const { return m_bUpdatedThisFrame; }
  void SetUpdatedThisFrame(bool updated) { m_bUpdatedThisFrame = updated; }

 private:
  Desc m_oDesc;
  mutable std::mutex m_xLock;
  std::map<uint32_t, uint8_t*> m_oContextData;
  bool m_bUpdatedThisFrame = false;
};

}  // namespace Arvenne::Graphics

QV_DECLARE_TYPE_INFO(Arvenne::Graphics::ConstantBuffer)
