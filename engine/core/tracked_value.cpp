#include "engine/core/tracked_value.h"

namespace Arvenne::Core {

TrackedVar::TrackedVar(float* value, const char* name, bool enabled)
    : m_pValue(value),
      m_sName(name != nullptr ? name : ""),
      m_aHistory(static_cast<int>(c_uiHistoryLength)),
      m_bEnabled(enabled) {}

}  // namespace Arvenne::Core
