#include "racing/race/flags_registerer.h"

#include <cstring>

#include "zvr/physics/zvr_flags_registerer.h"

namespace Arvenne::Racing {

uint32_t Tz5FlagsRegisterer(const String& name) {
  uint32_t flags = ZVRFlagsRegisterer(name);
  if (std::strstr(name.c_str(), "$LINE") != nullptr) flags |= c_uiRacingLineFlag;
  return flags;
}

}  // namespace Arvenne::Racing
