#include "game/utils/hyl_string_utils.h"

#include <cstring>

namespace HylUtils {

Arvenne::String TruncateAtChar(const Arvenne::String& text, char character, bool fromStart) {
  const char* begin = text.c_str();
  const char* at = fromStart ? std::strchr(begin, character) : std::strrchr(begin, character);
  if (at == nullptr || character == '\0') return text;
  return Arvenne::String(begin, static_cast<uint64_t>(at - begin));
}

}  // namespace HylUtils
