// Render targets as the device layer registers them, and the manager that
// makes the windows' split-screen targets. A target knows its size, its colour
// surfaces' formats, its depth mode and its mip count; the drivers derive it
// and create the GPU surfaces.
#pragma once

#include <cstdint>

#include "engine/core/intrusive.h"
#include "engine/core/namable.h"
#include "engine/image/image_format.h"
#include "engine/reflection/type_info_traits.h"

namespace Arvenne::Graphics {

class Window;

enum ZBufferMode : int32_t {
  E_ZBUFFER_NONE = 0,
  E_ZBUFFER_DEFAULT = 1,
  E_ZBUFFER_CREATE = 2,
  E_ZBUFFER_TEXTURE = 3,
  E_ZBUFFER_SHADOW_MAP = 4,
};

// "E_ZBUFFER_NONE" ... "E_ZBUFFER_SHADOW_MAP"; "" outside 0..4.
const char* GetZBufferModeName(int32_t mode);

class RenderTarget : public Core::Namable {
 public:
  static constexpr int c_iMaxSurfaces = 8;

  RenderTarget() = default;
  // Leaves the device's registry, so no list keeps a dead target.
  ~RenderTarget() override;
  RenderTarget(const RenderTarget&) = delete;
  RenderTarget& operator=(const RenderTarget&) = delete;

  const TYPE_INFO* GetTypeInfo() const override;
  uint32_t SizeOf() const override { return sizeof(RenderTarget); }

  int32_t GetWidth() const { return m_iWidth; }
  int32_t GetHeight() const { return m_iHeight; }
  void SetSize(int32_t width, int32_t height) {
    m_iWidth = width;
    m_iHeight = height;
  }
  int32_t GetSurfaceCount() const { return m_iSurfaceCount; }
  ImageFormat GetSurfaceFormat(int index) const {
    return index >= 0 && index < m_iSurfaceCount ? m_aFormats[index] : IMAGE_FORMAT_NONE;
  }
  // Appends a colour surface; false when all eight are taken.
  bool AddSurface(ImageFormat format);
  int32_t GetDepthMode() const { return m_eDepthMode; }
  ImageFormat GetDepthFormat() const { return m_eDepthFormat; }
  void SetDepth(int32_t mode, ImageFormat format) {
    m_eDepthMode = mode;
    m_eDepthFormat = format;
  }
  int32_t GetMipCount() const { return m_iMipCount; }
  void SetMipCount(int32_t count) { m_iMipCount = count; }
  Window* GetWindow() const { return m_pWindow; }
  void SetWindow(Window* window) { m_pWindow = window; }

  // The bytes the target's surfaces take: the bytes per pixel of every
  // colour format, plus the depth format's when the target creates its own
  // depth (modes 2 to 4), times the pixels of every mip level (width and
  // height halved per level). Block-compressed formats count one byte.
  uint64_t ComputeByteSize() const;
  // Bytes per pixel of a texture format code (block-compressed: 1).
  static uint32_t GetFormatBytesPerPixel(ImageFormat format);

 protected:
  int32_t m_iWidth = 0;
  int32_t m_iHeight = 0;
  int32_t m_iSurfaceCount = 0;
  ImageFormat m_aFormats[c_iMaxSurfaces] = {};
  int32_t m_eDepthMode = E_ZBUFFER_NONE;
  ImageFormat m_eDepthFormat = IMAGE_FORMAT_NONE;
  int32_t m_iMipCount = 1;
  Window* m_pWindow = nullptr;
};

// Makes the split-screen target of each window, following the split mode
// of the graphics description.
class RenderTargetManager {
 public:
  struct Desc {
    int32_t m_iSplitMode = 0;
  };

  // 0x10000 when one exists already.
  static int CreateInstance(const Desc& desc);
  // 0x10000 when there is none.
  static int DestroyInstance();
  static RenderTargetManager* GetInstance() { return s_pInstance; }

  int32_t GetSplitMode() const { return m_oDesc.m_iSplitMode; }
  // A target of the window's size, registered with the device, put in
  // `target`. 0x10000 without a window.
  int CreateSplitRenderTarget(Core::StrongPtr<RenderTarget>& target, Window* window);

 private:
  explicit RenderTargetManager(const Desc& desc) : m_oDesc(desc) {}
  Desc m_oDesc;
  static RenderTargetManager* s_pInstance;
};

}  // namespace Arvenne::Graphics

QV_DECLARE_TYPE_INFO(Arvenne::Graphics::RenderTarget)
