#include "engine/gameservices/component_work_list.h"

#include <algorithm>

namespace Arvenne::GameServices {

void ComponentWorkList::BeginCollect(bool sorted) {
  if (m_iDepth++ == 0) {
    m_bSorted = sorted;
    m_aPending.clear();
  }
}

void ComponentWorkList::Add(Component* component) {
  if (component == nullptr) return;
  m_aPending.push_back(Pending{component, component->GetPriority()});
}

void ComponentWorkList::EndCollect() {
  if (m_iDepth == 0 || --m_iDepth > 0) return;
  const int added = m_aPending.size();
  if (added == 0) return;
  if (!m_bSorted) {
    m_aEntries.reserve(m_aEntries.size() + added);
    for (const Pending& pending : m_aPending) m_aEntries.emplace_back(pending.pComponent);
    m_aPending.clear();
    return;
  }
  // Each new component goes before the first entry of greater priority, the
  // new ones in collection order among equals: a stable sort of the new
  // ones, then one merge in which a new component passes an entry only when
  // that entry's priority is greater (entries whose component is gone have
  // none and are never passed).
  std::stable_sort(m_aPending.begin(), m_aPending.end(),
                   [](const Pending& a, const Pending& b) { return a.iPriority < b.iPriority; });
  Array<Core::WeakPtr<Component>> merged;
  merged.reserve(m_aEntries.size() + added);
  int next = 0;
  for (const Core::WeakPtr<Component>& entry : m_aEntries) {
    if (const Component* component = entry.Get()) {
      const int priority = component->GetPriority();
      while (next < added && m_aPending[next].iPriority < priority) merged.emplace_back(m_aPending[next++].pComponent);
    }
    merged.emplace_back(entry);
  }
  while (next < added) merged.emplace_back(m_aPending[next++].pComponent);
  m_aEntries.swap(merged);
  m_aPending.clear();
}

}  // namespace Arvenne::GameServices
