// Builds a ZIP local-file entry with deflated data, as packages store them.
#pragma once

#include <cstring>
#include <vector>

#include "engine/filesystem/deflate.h"

namespace Arvenne::Core::Testing {

inline std::vector<uint8_t> MakeZipEntry(const std::vector<uint8_t>& payload, const char* name,
                                         uint16_t method = 8) {
  std::vector<uint8_t> packed(DeflateBound(uint32_t(payload.size())));
  packed.resize(DeflateRaw(payload.data(), uint32_t(payload.size()), packed.data(), uint32_t(packed.size())));
  const uint16_t nameLength = uint16_t(std::strlen(name));
  std::vector<uint8_t> entry(30, 0);
  auto put16 = [&](size_t at, uint32_t v) { entry[at] = uint8_t(v), entry[at + 1] = uint8_t(v >> 8); };
  auto put32 = [&](size_t at, uint32_t v) { put16(at, v & 0xFFFF), put16(at + 2, v >> 16); };
  put32(0, 0x04034B50);
  put16(4, 20);
  put16(8, method);
  put32(18, uint32_t(packed.size()));
  put32(22, uint32_t(payload.size()));
  put16(26, nameLength);
  put16(28, 0);
  entry.insert(entry.end(), name, name + nameLength);
  entry.insert(entry.end(), packed.begin(), packed.end());
  return entry;
}

}  // namespace Arvenne::Core::Testing
