// Feeds arbitrary bytes to the image loaders and the picture decoders: a
// damaged file must give an error result, never a crash, a write outside the
// image or a huge allocation. The first byte picks the loader.
#include <cstddef>
#include <cstdint>

#include "engine/filesystem/memory_file.h"
#include "engine/image/image.h"
#include "engine/image/image_convert.h"

using namespace Arvenne;
using namespace Arvenne::Core;
using namespace Arvenne::Graphics;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 0xFFFFFF) return 0;
  const uint8_t* body = data + 1;
  const uint32_t length = static_cast<uint32_t>(size - 1);
  if (data[0] % 4 == 3) {
    StrongPtr<Texture2D> texture;
    ImageConvert::ImageFileDataToTexture(texture, "fuzz", body, length);
    return 0;
  }
  StrongPtr<MemoryFile> file(MemoryFile::New());
  MemoryFile::Desc desc;
  desc.pData = const_cast<uint8_t*>(body);
  desc.uiSize = length;
  desc.bInPlace = true;
  if (file->Create(&desc) != 0) return 0;
  StrongPtr<VirtualFile> virtualFile(file.Get());
  StrongPtr<Image> image(new Image);
  switch (data[0] % 4) {
    case 0: image->LoadTga(virtualFile); break;
    case 1: image->LoadDds(virtualFile, data[0] / 4 % 7); break;
    default: image->LoadJpeg(virtualFile); break;
  }
  return 0;
}
