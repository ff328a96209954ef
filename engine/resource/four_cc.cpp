#include "engine/resource/four_cc.h"

namespace Arvenne::Core {

FourCC::FourCC(const String& text) {
  const uint64_t count = text.length() < 4 ? text.length() : 4;
  for (uint64_t i = 0; i < count; ++i) m_uiValue |= uint32_t(static_cast<unsigned char>(text[i])) << (8 * i);
}

String FourCC::ToString() const {
  char characters[4];
  uint64_t length = 0;
  while (length < 4 && (characters[length] = (*this)[static_cast<unsigned int>(length)]) != '\0') ++length;
  return String(characters, length);
}

}  // namespace Arvenne::Core
