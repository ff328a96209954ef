// Records of the value tracker: a tracked float (or int) keeps a fixed ring of
// samples (value and stamp) that the tracker fills while it is enabled; groups
// gather tracked values for display and own them.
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

  // Samples older than this (in milliseconds of the tracker's clock) go, one per update.
  static constexpr uint64_t c_uiKeptMilliseconds = 30000;

  TrackedVar(float* value, const char* name, bool enabled);

  // Takes one sample stamped `now`, first dropping the oldest sample when it
  // is more than c_uiKeptMilliseconds old.
  void Update(uint64_t now);
  // The i-th valid sample, oldest first (i below m_uiValidCount).
  const TrackedValue& GetSample(uint32_t i) const;

  float* m_pValue;
  Basic_string<char> m_sName;
  Array<TrackedValue> m_aHistory;  // exactly c_uiHistoryLength samples
  void* m_pUserData = nullptr;
  uint32_t m_uiHistoryLength = c_uiHistoryLength;
  bool m_bEnabled;
  uint32_t m_uiSampleIndex = 0;  // where the next sample goes
  uint32_t m_uiValidCount = 0;
  bool m_bIsInteger = false;  // m_pValue then designates an int
};

// Owns its variables: copies are deep, moves take them over.
struct TrackedGroup {
  explicit TrackedGroup(const char* name) : m_sName(name != nullptr ? name : "") {}
  ~TrackedGroup();
  TrackedGroup(const TrackedGroup& other);
  TrackedGroup(TrackedGroup&& other) noexcept;
  TrackedGroup& operator=(const TrackedGroup& other);
  TrackedGroup& operator=(TrackedGroup&& other) noexcept;

  void Update(uint64_t now);
  // Removes and frees the first variable that tracks that address, keeping
  // the order of the others.
  void RemoveVar(const void* address);

  Basic_string<char> m_sName;
  Array<TrackedVar*> m_aVars;
};

}  // namespace Arvenne::Core
