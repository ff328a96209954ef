// Feeds arbitrary bytes to the resource reading path: the common resource
// header, then the chunk tree walked by the dispatcher with handlers that read
// typed values, strings and raw bytes within their chunks. A damaged or
// hostile file must give error results, never a crash, an over-read, a huge
// allocation or unbounded recursion. The first byte picks the file's byte
// order and whether a header comes first.
#include <cstddef>
#include <cstdint>

#include "engine/core/log.h"
#include "engine/filesystem/memory_file.h"
#include "engine/resource/resource_loader.h"
#include "engine/resource/riff.h"

using namespace Arvenne;
using namespace Arvenne::Core;

namespace {

// Reads every chunk's data in a way the chunk's first byte chooses, never more
// than the chunk holds.
int ReadChunkData(VirtualFile* file, const RIFF::ChunkHeader& header) {
  if (!header.bPlainData || header.uiSize == 0) return 0;
  uint8_t mode = 0;
  if (file->Read(mode) != 0) return 0x10000;
  uint32_t left = header.uiSize - 1;
  switch (mode % 4) {
    case 0: {
      String text;
      return file->Read(text, nullptr) == 0 ? 0 : 0x10000;
    }
    case 1:
      while (left >= 4) {
        file->Read32u();
        left -= 4;
      }
      return 0;
    case 2: {
      uint16_t units[16];
      const uint32_t bytes = left < sizeof(units) ? left & ~1u : sizeof(units);
      return file->Read16(units, bytes, nullptr);
    }
    default:
      return 0;  // left for EndReadingChunk to skip
  }
}

class FuzzLoader : public IResourceLoader {
 public:
  FuzzLoader() { SetFileIdentifier("FUZZRES "); }
  StrongPtr<Resource> CreateResource(StrongPtr<VirtualFile>& file, const String&, ResourceLoadFlags) override {
    if (ReadFileHeader(file.Get()) != 0) return nullptr;
    return WalkTree(file.Get()) == 0 ? StrongPtr<Resource>(QV_NEW(Memory::OT_UnitTest) Resource()) : nullptr;
  }
  static int WalkTree(VirtualFile* file) {
    RIFFChunkDispatcher dispatcher;
    for (const char* code : {"RIFF", "LIST", "DATA", "NAME", "VERT", "ABCD"})
      dispatcher.SetHandler(FourCC(String(code)), &ReadChunkData);
    return dispatcher.Read(file);
  }
};

void DropLog(uint16_t, uint16_t, const char*, const char*, int, const char*) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 0xFFFFFF) return 0;
  UserLogCallback = &DropLog;
  StrongPtr<MemoryFile> file(MemoryFile::New());
  MemoryFile::Desc desc;
  desc.pData = const_cast<uint8_t*>(data + 1);
  desc.uiSize = static_cast<uint32_t>(size - 1);
  desc.bInPlace = true;
  desc.bEndianSwap = (data[0] & 1) != 0;
  if (size == 1) {
    static uint8_t s_uiEmpty = 0;
    desc.pData = &s_uiEmpty;
  }
  if (file->Create(&desc) != 0) return 0;

  if ((data[0] & 2) != 0) {
    FuzzLoader loader;
    loader.SetIsOnStack();
    StrongPtr<Resource> resource;
    loader.Load(resource, String("DATA:/FUZZ.RES"), nullptr, file.Get(), E_RESOURCE_LOAD_SHARED);
  } else {
    FuzzLoader::WalkTree(file.Get());
  }
  return 0;
}
