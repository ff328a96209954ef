// The render layer: the device's command layer through which a frame is
// begun, recorded and presented. The base keeps what every driver shares:
// the shared constant buffers by name (each bound to its slot), one mapping
// per command context, the frame and flip counters and the eleven default
// sampler states; a driver derives it and records real command lists.
//
// Command contexts are numbered: 0x80 | task-thread index for the graphics
// queue, 0x40 | (queue - 1) for compute queues 1 to 6.
#pragma once

#include <cstdint>

#include "engine/core/array.h"
#include "engine/core/reference.h"
#include "engine/core/string_id.h"
#include "engine/renderer/constant_buffer.h"
#include "engine/reflection/type_info_traits.h"

namespace Arvenne::Graphics {

class SamplerStates;

class RenderLayer : public Core::Reference {
 public:
  static constexpr int c_iDefaultSamplerCount = 11;
  static constexpr uint32_t c_uiGraphicsContextBit = 0x80;
  static constexpr uint32_t c_uiComputeContextBit = 0x40;

  static RenderLayer* s_pInstance;

  RenderLayer() = default;
  ~RenderLayer() override;
  RenderLayer(const RenderLayer&) = delete;
  RenderLayer& operator=(const RenderLayer&) = delete;

  const TYPE_INFO* GetTypeInfo() const override;
  uint32_t SizeOf() const override { return sizeof(RenderLayer); }

  // Becomes the instance and takes the device's eleven first sampler states
  // as its defaults. 0x10000 when another layer is the instance.
  virtual int Create();
  // Releases the shared buffers; the instance is cleared.
  virtual int Destroy();
  // Starts a frame: unbinds the device's resources and resets the shared
  // buffers' per-frame state. False when the frame must not be recorded.
  virtual bool BeginRender();
  // Runs the frame's graph (nothing in the base).
  virtual void EndRender();
  // Ends the frame: unbinds the device's resources, advances both counters,
  // then lets the device finish its frame (PostFlip).
  virtual void Flip();
  virtual int LoadEffects() { return 0; }

  // Declares a shared buffer: 0, or 0x10000 for a name taken already or a
  // description the buffer refuses.
  int CreateSharedCB(const ConstantBuffer::Desc& desc);
  ConstantBuffer* GetSharedCB(StringId name) const;
  int GetSharedCBCount() const { return m_aSharedCBs.size(); }
  ConstantBuffer* GetSharedCBByIndex(int index) const {
    return index >= 0 && index < m_aSharedCBs.size() ? m_aSharedCBs[index].Get() : nullptr;
  }

  // The CPU copy of the buffer for the command context (size -1: the whole
  // buffer); null for a null buffer or a size larger than the buffer.
  virtual void* MapConstantBuffer(uint32_t contextId, ConstantBuffer* buffer, int size = -1, int flags = 0);
  virtual void UnmapConstantBuffer(uint32_t contextId, ConstantBuffer* buffer);

  uint64_t GetFrameID() const { return m_uiFrameId; }
  uint64_t GetFrameFlipID() const { return m_uiFrameFlipId; }
  void SetFrameFlipID(uint64_t id) { m_uiFrameFlipId = id; }

  // Context numbering (see the file comment). The calling thread's task
  // index is 0 for the thread that made the layer's frames.
  static uint32_t GetContextId(uint32_t queue, uint32_t threadIndex = 0) {
    return queue == 0 ? (c_uiGraphicsContextBit | (threadIndex & 0x3F))
                      : (c_uiComputeContextBit | ((queue - 1) & 0x3F));
  }
  static uint32_t GetContextQueue(uint32_t contextId) {
    return (contextId & c_uiGraphicsContextBit) != 0 ? 0 : (contextId & 0x3F) + 1;
  }
  static uint32_t GetThreadIndex(uint32_t contextId, uint32_t callingThreadIndex = 0) {
    return (contextId & c_uiGraphicsContextBit) != 0 ? (contextId & 0x3F) : callingThreadIndex;
  }
  static bool IsGraphicsContext(uint32_t contextId) { return (contextId & c_uiGraphicsContextBit) != 0; }

  SamplerStates* GetDefaultSamplerStates(int index) const {
    return index >= 0 && index < c_iDefaultSamplerCount ? m_apDefaultSamplers[index] : nullptr;
  }

  bool IsAsyncComputeEnabled() const { return m_bAsyncComputeEnabled; }
  void SetAsyncComputeEnabled(bool enabled) { m_bAsyncComputeEnabled = enabled; }
  bool IsAsyncComputeSupported() const { return m_bAsyncComputeSupported; }
  // Fences between queues are inserted only when both flags are set.
  bool UsesFences() const { return m_bAsyncComputeEnabled && m_bAsyncComputeSupported; }
  bool IsGraphExecutionInProgress() const { return m_bGraphExecutionInProgress; }

  // Debug-menu reactions to the filtering quality entries.
  static void SamplerHighQualityChanged(const char* name, void* userData);
  static void SamplerMediumQualityChanged(const char* name, void* userData);

 protected:
  Array<Core::StrongPtr<ConstantBuffer>, 0, Memory::OT_ConstantBuffer> m_aSharedCBs;
  SamplerStates* m_apDefaultSamplers[c_iDefaultSamplerCount] = {};
  uint64_t m_uiFrameId = 0;
  uint64_t m_uiFrameFlipId = 0;
  bool m_bAsyncComputeEnabled = false;
  bool m_bAsyncComputeSupported = false;
  bool m_bGraphExecutionInProgress = false;
};

}  // namespace Arvenne::Graphics

QV_DECLARE_TYPE_INFO(Arvenne::Graphics::RenderLayer)
