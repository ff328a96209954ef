#include "engine/gameservices/component_work_list.h"

#include <algorithm>
#include <utility>

namespace Arvenne::GameServices {

namespace {

// Widest priority range sorted by counting; wider ones take a merge sort.
constexpr int32_t c_iMaxCountingRange = 4096;

}  // namespace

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

void ComponentWorkList::SortPending() {
  int32_t low = m_aPending[0].iPriority;
  int32_t high = low;
  bool ordered = true;
  for (int i = 1; i < m_aPending.size(); ++i) {
    const int32_t priority = m_aPending[i].iPriority;
    ordered = ordered && m_aPending[i - 1].iPriority <= priority;
    low = std::min(low, priority);
    high = std::max(high, priority);
  }
  if (ordered) return;
  if (high - low >= c_iMaxCountingRange) {
    std::stable_sort(m_aPending.begin(), m_aPending.end(),
                     [](const Pending& a, const Pending& b) { return a.iPriority < b.iPriority; });
    return;
  }
  // Counting sort: each priority's first slot, then every entry in
  // collection order into the next slot of its priority.
  m_aCounts.clear();
  m_aCounts.resize(high - low + 1, 0);
  for (const Pending& pending : m_aPending) ++m_aCounts[pending.iPriority - low];
  int32_t next = 0;
  for (int32_t& count : m_aCounts) next += std::exchange(count, next);
  m_aSorted.resize(m_aPending.size());
  for (const Pending& pending : m_aPending) m_aSorted[m_aCounts[pending.iPriority - low]++] = pending;
  m_aPending.swap(m_aSorted);
}

void ComponentWorkList::EndCollect() {
  if (m_iDepth == 0 || --m_iDepth > 0) return;
  const int added = m_aPending.size();
  if (added == 0) return;
  if (m_bSorted) SortPending();
  m_aEntries.reserve(m_aEntries.size() + added);
  if (!m_bSorted || m_aEntries.empty()) {
    for (const Pending& pending : m_aPending) m_aEntries.emplace_back(pending.pComponent);
    m_aPending.clear();
    return;
  }
  // Each new component goes before the first entry of greater priority, the
  // new ones in collection order among equals: one merge in which a new
  // component passes an entry only when that entry's priority is greater
  // (entries whose component is gone have none and are never passed).
  m_aMerged.clear();
  m_aMerged.reserve(m_aEntries.size() + added);
  int next = 0;
  for (const Core::WeakPtr<Component>& entry : m_aEntries) {
    if (const Component* component = entry.Get()) {
      const int priority = component->GetPriority();
      while (next < added && m_aPending[next].iPriority < priority)
        m_aMerged.emplace_back(m_aPending[next++].pComponent);
    }
    m_aMerged.emplace_back(entry);
  }
  while (next < added) m_aMerged.emplace_back(m_aPending[next++].pComponent);
  m_aEntries.swap(m_aMerged);
  m_aMerged.clear();
  m_aPending.clear();
}

}  // namespace Arvenne::GameServices
