#include <cstring>

#include "engine/core/color32.h"

namespace Arvenne::Core {

// The weight of a byte is its index, so the first byte never counts; existing
// colour assignments depend on this exact sum, keep it.
Color32 Color32::GetHashColor(const char* text) {
  uint32_t hash = 0;
  if (text != nullptr) {
    for (uint32_t i = 0; text[i] != 0; ++i) {
      hash += i * static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(text[i]))) * 11719u;
    }
  }
  Color32 colour;
  std::memcpy(static_cast<void*>(&colour), &hash, sizeof(colour));
  colour.m_uiAlpha = 255;
  return colour;
}

}  // namespace Arvenne::Core
