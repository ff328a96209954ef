// Small image files built by the tests: TGA headers and pixels, memory files
// named with the extension a loader is chosen by.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include <gtest/gtest.h>

#include "engine/filesystem/memory_file.h"

namespace ImageTest {

using Bytes = std::vector<uint8_t>;

inline Arvenne::Core::StrongPtr<Arvenne::Core::VirtualFile> FileOf(const Bytes& bytes, const char* path) {
  Arvenne::Core::StrongPtr<Arvenne::Core::MemoryFile> file(Arvenne::Core::MemoryFile::New());
  Arvenne::Core::MemoryFile::Desc desc;
  desc.oPath = Arvenne::Core::VirtualPath(path);
  desc.pData = const_cast<uint8_t*>(bytes.data());
  desc.uiSize = static_cast<uint32_t>(bytes.size());
  EXPECT_EQ(file->Create(&desc), 0);
  return Arvenne::Core::StrongPtr<Arvenne::Core::VirtualFile>(file.Get());
}

inline Bytes TgaHeader(uint8_t type, uint16_t width, uint16_t height, uint8_t depth, uint8_t descriptor,
                       uint8_t idLength = 0) {
  Bytes b(18, 0);
  b[0] = idLength;
  b[2] = type;
  b[12] = uint8_t(width);
  b[13] = uint8_t(width >> 8);
  b[14] = uint8_t(height);
  b[15] = uint8_t(height >> 8);
  b[16] = depth;
  b[17] = descriptor;
  b.resize(18 + idLength, 'i');
  return b;
}

inline void Append(Bytes& b, std::initializer_list<uint8_t> bytes) { b.insert(b.end(), bytes); }

}  // namespace ImageTest
