// Feeds arbitrary bytes to the typed file reader and the deflate unpacker: a
// damaged file must give error results, never a crash, an over-read or a huge
// allocation. The first byte picks the reader's switches; the next bytes pick
// the reads, which then run over the whole input as a file.
#include <cstddef>
#include <cstdint>

#include "engine/filesystem/memory_file.h"

using namespace Arvenne;
using namespace Arvenne::Core;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > 0xFFFFFF) return 0;
  StrongPtr<MemoryFile> file(MemoryFile::New());
  MemoryFile::Desc desc;
  desc.pData = const_cast<uint8_t*>(data);
  desc.uiSize = static_cast<uint32_t>(size);
  desc.bInPlace = true;
  desc.bEndianSwap = (data[0] & 1) != 0;
  if (file->Create(&desc) != 0) return 0;
  file->SetEncrypted((data[0] & 2) != 0);

  const size_t operations = data[1] % 32;
  for (size_t i = 0; i < operations; ++i) {
    const uint8_t op = data[(2 + i) % size];
    String text;
    WString wide;
    uint64_t wideValue = 0;
    uint16_t units[8];
    switch (op % 9) {
      case 0: file->Read(text, nullptr); break;
      case 1: file->Read(wide, nullptr); break;
      case 2: file->Read32u(); break;
      case 3: file->Read(wideValue); break;
      case 4: file->ReadLine(text, nullptr); break;
      case 5: file->ReadLine(wide, nullptr); break;
      case 6: file->Read16(units, sizeof(units), nullptr); break;
      case 7: file->Seek(int8_t(op), VirtualFile::FROM_CURRENT); break;
      default: file->Seek(op, VirtualFile::FROM_START); break;
    }
  }

  StrongPtr<VirtualFile> unpacked(file.Get());
  if (file->Depack(unpacked) == 0) {
    uint8_t chunk[4096];
    uint32_t got = 0;
    while (unpacked->Read(chunk, sizeof(chunk), &got) == 0 && got != 0) {
    }
  }
  return 0;
}
