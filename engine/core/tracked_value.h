// Records of the value tracker: a tracked float keeps a fixed ring of samples
// (value and stamp) that the tracker fills while it is enabled; groups gather
// tracked floats for display.
#pragma once

#include <cstdint>

#include "engine/core/array.h"
#include "engine/core/string.h"

namespace Arvenne::Core {

struct TrackedValue {
  TrackedValue() = default;
  TrackedValue(float value, uint64_t stamp) : m_fValue(value), m_uiStamp(stamp) {}

  float m_fValue = 0.0f;
  uint64_t m_uiStamp = 0;
};

struct TrackedVar {
  static constexpr uint32_t c_uiHistoryLength = 30000;

  TrackedVar(float* value, const char* name, bool enabled);

  float* m_pValue;
  Basic_string<char> m_sName;
  Array<TrackedValue> m_aHistory;  // exactly c_uiHistoryLength samples
  void* m_pUserData = nullptr;
  uint32_t m_uiHistoryLength = c_uiHistoryLength;
  bool m_bEnabled;
  uint32_t m_uiSampleIndex = 0;
};

struct TrackedGroup {
  explicit TrackedGroup(const char* name) : m_sName(name != nullptr ? name : "") {}

  Basic_string<char> m_sName;
  Array<TrackedVar*> m_aVars;
};

}  // namespace Arvenne::Core
