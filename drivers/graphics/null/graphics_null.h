// The null graphics driver: every device-independent class with nothing
// drawn. Buffers and constants live in tagged main memory, so everything
// that needs no image (start-up, resource creation, constant tables, view
// contexts) runs headless and in tests. Its one adapter, "NULL", offers the
// description's mode and 640x480 at 60 Hz; without a window it renders to
// an off-screen back buffer.
#pragma once

#include "engine/graphics/sampler_states.h"
#include "engine/graphics/shader_program.h"
#include "engine/graphics/vertex_declaration.h"
#include "engine/graphics/video_device.h"
#include "engine/renderer/render_layer.h"

namespace Arvenne::Graphics {

class VideoAdapterNULL : public VideoAdapter {
 public:
  const TYPE_INFO* GetTypeInfo() const override;
  uint32_t SizeOf() const override { return sizeof(VideoAdapterNULL); }
};

class VideoDeviceNULL : public VideoDevice {
 public:
  const TYPE_INFO* GetTypeInfo() const override;
  uint32_t SizeOf() const override { return sizeof(VideoDeviceNULL); }

  // The base creation, the adapter enabled, an off-screen back buffer of
  // the chosen mode as the current window, the vertex declarations and the
  // sampler states.
  int Create(const GraphicsDesc& desc) override;
  int Destroy() override;
  int EnumerateVideoAdapters() override;
  int EnableVideoAdapter() override;
  int DisableVideoAdapter() override;

  RenderTarget* GetBackBuffer() const { return m_xBackBuffer.Get(); }

 private:
  GraphicsDesc m_oDesc;
  Core::StrongPtr<RenderTarget> m_xBackBuffer;
};

class VertexDeclarationNULL : public VertexDeclaration {
 public:
  const TYPE_INFO* GetTypeInfo() const override;
  uint32_t SizeOf() const override { return sizeof(VertexDeclarationNULL); }
};

class VertexBufferNULL : public VertexBuffer {
 public:
  VertexBufferNULL() = default;
  ~VertexBufferNULL() override;
  VertexBufferNULL(const VertexBufferNULL&) = delete;
  VertexBufferNULL& operator=(const VertexBufferNULL&) = delete;

  const TYPE_INFO* GetTypeInfo() const override;
  uint32_t SizeOf() const override { return sizeof(VertexBufferNULL); }
  // The base, then a zeroed block of the size in main memory; 0x10000 when
  // it cannot be had.
  int Create(const Desc& desc) override;
  const uint8_t* GetData() const { return m_pData; }

 protected:
  void* DriverLock(LockFlag flag) override { return m_pData; }
  void DriverUnlock() override {}
  void DriverRelease() override;

 private:
  uint8_t* m_pData = nullptr;
};

class IndexBufferNULL : public IndexBuffer {
 public:
  IndexBufferNULL() = default;
  ~IndexBufferNULL() override;
  IndexBufferNULL(const IndexBufferNULL&) = delete;
  IndexBufferNULL& operator=(const IndexBufferNULL&) = delete;

  const TYPE_INFO* GetTypeInfo() const override;
  uint32_t SizeOf() const override { return sizeof(IndexBufferNULL); }
  int Create(uint32_t count, bool dynamic, EFormat format) override;
  void* Lock(LockFlag flag) override;
  void Unlock() override { m_bLocked = false; }
  void Release() override;

 private:
  uint8_t* m_pData = nullptr;
  bool m_bLocked = false;
};

class SamplerStatesNULL : public SamplerStates {
 public:
  const TYPE_INFO* GetTypeInfo() const override;
  uint32_t SizeOf() const override { return sizeof(SamplerStatesNULL); }
};

class RenderLayerNULL : public RenderLayer {
 public:
  const TYPE_INFO* GetTypeInfo() const override;
  uint32_t SizeOf() const override { return sizeof(RenderLayerNULL); }
};

class ShaderConstantTableNULL : public ShaderConstantTable {
 public:
  const TYPE_INFO* GetTypeInfo() const override;
  uint32_t SizeOf() const override { return sizeof(ShaderConstantTableNULL); }
  // The second buffer and the items, kept as read.
  void OnSecondConstantBuffer(const ConstantBuffer::Desc& desc) override { m_oSecondBuffer = desc; }
  void OnItems(const Array<uint64_t>& items) override { m_aItems = items; }
  const ConstantBuffer::Desc& GetSecondBuffer() const { return m_oSecondBuffer; }
  const Array<uint64_t>& GetItems() const { return m_aItems; }

 private:
  ConstantBuffer::Desc m_oSecondBuffer;
  Array<uint64_t> m_aItems;
};

// The programs keep their constants in a table of the driver's class.
class VertexShaderProgramNULL : public VertexShaderProgram {
 public:
  VertexShaderProgramNULL();
  const TYPE_INFO* GetTypeInfo() const override;
  uint32_t SizeOf() const override { return sizeof(VertexShaderProgramNULL); }
};

class PixelShaderProgramNULL : public PixelShaderProgram {
 public:
  PixelShaderProgramNULL();
  const TYPE_INFO* GetTypeInfo() const override;
  uint32_t SizeOf() const override { return sizeof(PixelShaderProgramNULL); }
};

class ComputeShaderProgramNULL : public ComputeShaderProgram {
 public:
  ComputeShaderProgramNULL();
  const TYPE_INFO* GetTypeInfo() const override;
  uint32_t SizeOf() const override { return sizeof(ComputeShaderProgramNULL); }
};

// Registers (true) or unregisters (false) the driver's classes as overloads
// of the device-independent ones; 0 or the first registry failure.
int RegisterGraphicsNULL(bool registering);
// The common classes, the driver's, then the common start-up.
int CreateGraphicsNULL(const GraphicsDesc& desc);
// The driver's classes unregistered, then the common shutdown.
int DestroyGraphicsNULL();

}  // namespace Arvenne::Graphics

QV_DECLARE_TYPE_INFO(Arvenne::Graphics::VideoAdapterNULL)
QV_DECLARE_TYPE_INFO(Arvenne::Graphics::VideoDeviceNULL)
QV_DECLARE_TYPE_INFO(Arvenne::Graphics::VertexDeclarationNULL)
QV_DECLARE_TYPE_INFO(Arvenne::Graphics::VertexBufferNULL)
QV_DECLARE_TYPE_INFO(Arvenne::Graphics::IndexBufferNULL)
QV_DECLARE_TYPE_INFO(Arvenne::Graphics::SamplerStatesNULL)
QV_DECLARE_TYPE_INFO(Arvenne::Graphics::RenderLayerNULL)
QV_DECLARE_TYPE_INFO(Arvenne::Graphics::ShaderConstantTableNULL)
QV_DECLARE_TYPE_INFO(Arvenne::Graphics::VertexShaderProgramNULL)
QV_DECLARE_TYPE_INFO(Arvenne::Graphics::PixelShaderProgramNULL)
QV_DECLARE_TYPE_INFO(Arvenne::Graphics::ComputeShaderProgramNULL)
