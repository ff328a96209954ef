#include "engine/core/tracked_value.h"

namespace Arvenne::Core {

TrackedVar::TrackedVar(float* value, const char* name, bool enabled)
    : m_pValue(value),
      m_sName(name != nullptr ? name : ""),
      m_aHistory(static_cast<int>(c_uiHistoryLength)),
      m_bEnabled(enabled) {}

}  // namespace Arvenne::Core

namespace Arvenne::Core {

void TrackedVar::Update(uint64_t now) {
  const float value = m_bIsInteger ? static_cast<float>(*reinterpret_cast<const int*>(m_pValue)) : *m_pValue;
  const uint32_t capacity = m_uiHistoryLength;
  if (capacity == 0 || m_aHistory.size() < int(capacity)) return;
  if (m_uiValidCount > 0) {
    const uint32_t oldest = m_uiSampleIndex + capacity - m_uiValidCount < capacity
                                ? m_uiSampleIndex + capacity - m_uiValidCount
                                : m_uiSampleIndex - m_uiValidCount;
    if (now - m_aHistory[int(oldest)].m_uiStamp > c_uiKeptMilliseconds) --m_uiValidCount;
  }
  m_aHistory[int(m_uiSampleIndex)] = TrackedValue(value, now);
  m_uiSampleIndex = m_uiSampleIndex + 1 == capacity ? 0 : m_uiSampleIndex + 1;
  if (m_uiValidCount < capacity) ++m_uiValidCount;
}

const TrackedValue& TrackedVar::GetSample(uint32_t i) const {
  const uint32_t capacity = m_uiHistoryLength;
  return m_aHistory[int((m_uiSampleIndex + capacity - m_uiValidCount + i) % capacity)];
}

TrackedGroup::~TrackedGroup() { m_aVars.DeleteAll(); }

TrackedGroup::TrackedGroup(const TrackedGroup& other) : m_sName(other.m_sName) {
  for (const TrackedVar* var : other.m_aVars) m_aVars.push_back(QV_NEW(Memory::OT_CoreLib) TrackedVar(*var));
}

TrackedGroup::TrackedGroup(TrackedGroup&& other) noexcept
    : m_sName(std::move(other.m_sName)), m_aVars(std::move(other.m_aVars)) {}

TrackedGroup& TrackedGroup::operator=(const TrackedGroup& other) {
  if (this != &other) {
    TrackedGroup copy(other);
    *this = std::move(copy);
  }
  return *this;
}

TrackedGroup& TrackedGroup::operator=(TrackedGroup&& other) noexcept {
  if (this != &other) {
    m_aVars.DeleteAll();
    m_sName = std::move(other.m_sName);
    m_aVars = std::move(other.m_aVars);
  }
  return *this;
}

void TrackedGroup::Update(uint64_t now) {
  for (TrackedVar* var : m_aVars) var->Update(now);
}

void TrackedGroup::RemoveVar(const void* address) {
  for (int i = 0; i < m_aVars.size(); ++i) {
    if (m_aVars[i]->m_pValue == address) {
      delete m_aVars[i];
      m_aVars.RemoveAt(i);
      return;
    }
  }
}

}  // namespace Arvenne::Core
