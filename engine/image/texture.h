// The texture as the image code sees it: a named 2D texture that can be
// created, locked level by level for writing (mode 0) or reading (mode 1)
// and unlocked. The base keeps its levels in main memory, which is all the
// null driver and the tools need; a graphics driver installs a factory that
// makes its own device textures, and a loader for the engine's texture files.
#pragma once

#include <cstdint>

#include "engine/core/array.h"
#include "engine/core/intrusive.h"
#include "engine/core/reference.h"
#include "engine/core/result.h"
#include "engine/core/string.h"
#include "engine/image/image_format.h"

namespace Arvenne::Core {
class VirtualFile;
}

namespace Arvenne::Graphics {

enum TextureKind : uint32_t { TEXTURE_KIND_NONE = 0, TEXTURE_KIND_2D = 1 };
enum TextureLockMode : uint32_t { TEXTURE_LOCK_WRITE = 0, TEXTURE_LOCK_READ = 1 };

class BaseTexture : public Core::Reference {
 public:
  struct LockedRect {
    uint32_t uiPitch = 0;
    void* pData = nullptr;
  };

  virtual int Lock(LockedRect& rect, uint32_t level, uint32_t mode) = 0;
  virtual int Unlock(uint32_t level) = 0;

  const ImageDesc& GetDesc() const { return m_xDesc; }
  uint32_t GetKind() const { return m_eKind; }
  void SetName(const char* name) { m_sName = name ? name : ""; }
  const String& GetName() const { return m_sName; }

 protected:
  ImageDesc m_xDesc;
  uint32_t m_eKind = TEXTURE_KIND_NONE;
  String m_sName;
};

class Texture2D : public BaseTexture {
 public:
  Texture2D();
  ~Texture2D() override;

  // 0 on success; 0x10022 for a format the texture cannot hold.
  virtual int Create(uint32_t width, uint32_t height, uint32_t mipCount, ImageFormat format, uint32_t usage);
  int Lock(LockedRect& rect, uint32_t level, uint32_t mode) override;
  int Unlock(uint32_t level) override;
  uint32_t GetUsage() const { return m_uiUsage; }

  using Factory = Texture2D* (*)();
  using FileLoader = int (*)(Core::StrongPtr<Texture2D>& texture, Core::VirtualFile* file);
  // A new texture from the installed factory (a main-memory one by default).
  static Core::StrongPtr<Texture2D> New();
  static void SetFactory(Factory factory);
  // Reads an engine texture file; without an installed loader 0x10000.
  static int CreateTextureFromFile(Core::StrongPtr<Texture2D>& texture, Core::VirtualFile* file);
  static void SetFileLoader(FileLoader loader);

 private:
  uint32_t m_uiUsage = 0;
  // Main-memory levels, laid out as an image's.
  Array<uint8_t, 0, Memory::OT_Texture> m_aData;
  MipTable m_aMips;
};

}  // namespace Arvenne::Graphics
