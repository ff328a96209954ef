#include "engine/image/texture.h"

#include <atomic>

#include "engine/core/log.h"

namespace Arvenne::Graphics {

namespace {

Texture2D* NewMemoryTexture() { return QV_NEW(Memory::OT_Texture) Texture2D; }

std::atomic<Texture2D::Factory> g_pfnFactory{&NewMemoryTexture};
std::atomic<Texture2D::FileLoader> g_pfnFileLoader{nullptr};

}  // namespace

Texture2D::Texture2D() { m_eKind = TEXTURE_KIND_2D; }
Texture2D::~Texture2D() = default;

int Texture2D::Create(uint32_t width, uint32_t height, uint32_t mipCount, ImageFormat format, uint32_t usage) {
  const ImageFormatInfo info = GetTextureFormatInfo(format);
  if (info.uiBitsPerPixel == 0) {
    QV_LOG_ERROR(Core::LOG_GRAPHICS, "Texture2D::Create", "Unsupported texture format 0x%08X", unsigned(format));
    return 0x10022;
  }
  const uint64_t size = LayoutMips(info, width, height, mipCount, m_aMips);
  if (m_aMips.empty() || size > 0x7FFFFFFFu) {
    QV_LOG_ERROR(Core::LOG_GRAPHICS, "Texture2D::Create", "Texture of %u by %u is too large", width, height);
    m_aMips.clear();
    return c_iResultFail;
  }
  m_aData.assign(int(size), 0);
  m_xDesc.eFormat = format;
  m_xDesc.uiWidth = width;
  m_xDesc.uiHeight = height;
  m_xDesc.uiSliceCount = 1;
  m_xDesc.uiMipCount = uint32_t(m_aMips.size());
  m_uiUsage = usage;
  return 0;
}

int Texture2D::Lock(LockedRect& rect, uint32_t level, uint32_t /*mode*/) {
  if (level >= uint32_t(m_aMips.size())) return c_iResultFail;
  rect.uiPitch = MipPitch(m_aMips[int(level)]);
  rect.pData = m_aData.data() + MipOffset(m_aMips[int(level)]);
  return 0;
}

int Texture2D::Unlock(uint32_t level) { return level < uint32_t(m_aMips.size()) ? 0 : c_iResultFail; }

Core::StrongPtr<Texture2D> Texture2D::New() { return Core::StrongPtr<Texture2D>(g_pfnFactory.load()()); }

void Texture2D::SetFactory(Factory factory) { g_pfnFactory = factory ? factory : &NewMemoryTexture; }

int Texture2D::CreateTextureFromFile(Core::StrongPtr<Texture2D>& texture, Core::VirtualFile* file) {
  const FileLoader loader = g_pfnFileLoader.load();
  if (loader == nullptr) {
    QV_LOG_ERROR(Core::LOG_GRAPHICS, "Texture2D::CreateTextureFromFile", "No texture file loader installed");
    return c_iResultFail;
  }
  return loader(texture, file);
}

void Texture2D::SetFileLoader(FileLoader loader) { g_pfnFileLoader = loader; }

}  // namespace Arvenne::Graphics
