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

void ComponentWorkList::SortNew() {
  int32_t low = m_aNew[0].iPriority;
  int32_t high = low;
  bool ordered = true;
  for (int i = 1; i < m_aNew.size(); ++i) {
    const int32_t priority = m_aNew[i].iPriority;
    ordered = ordered && m_aNew[i - 1].iPriority <= priority;
    low = std::min(low, priority);
    high = std::max(high, priority);
  }
  if (ordered) return;
  if (high - low >= c_iMaxCountingRange) {
    std::stable_sort(m_aNew.begin(), m_aNew.end(),
                     [](const Slot& a, const Slot& b) { return a.iPriority < b.iPriority; });
    return;
  }
  // Counting sort: each priority's first place, then every slot in
  // collection order into the next place of its priority.
  m_aCounts.clear();
  m_aCounts.resize(high - low + 1, 0);
  for (const Slot& slot : m_aNew) ++m_aCounts[slot.iPriority - low];
  int32_t next = 0;
  for (int32_t& count : m_aCounts) next += std::exchange(count, next);
  m_aSorted.resize(m_aNew.size());
  for (const Slot& slot : m_aNew) m_aSorted[m_aCounts[slot.iPriority - low]++] = slot;
  m_aNew.swap(m_aSorted);
}

void ComponentWorkList::EndCollect() {
  if (m_iDepth == 0 || --m_iDepth > 0) return;
  const int added = m_aPending.size();
  if (added == 0) return;
  // The weak entries in collection order.
  const int first = m_aEntries.size();
  m_aEntries.reserve(first + added);
  m_aNew.clear();
  m_aNew.reserve(added);
  for (int i = 0; i < added; ++i) {
    m_aEntries.emplace_back(m_aPending[i].pComponent);
    m_aNew.push_back(Slot{first + i, m_aPending[i].iPriority});
  }
  m_aPending.clear();
  if (m_bSorted) SortNew();
  if (!m_bSorted || m_aOrder.empty()) {
    m_aOrder.insert(m_aOrder.end(), m_aNew.begin(), m_aNew.end());
    return;
  }
  // Each new component goes before the first place of greater priority, the
  // new ones in collection order among equals: one merge in which a new
  // component passes a place only when that place's priority is greater
  // (places whose component is gone have none and are never passed).
  m_aMerged.clear();
  m_aMerged.reserve(m_aOrder.size() + added);
  int next = 0;
  for (const Slot& slot : m_aOrder) {
    if (!m_aEntries[slot.iEntry].IsNull())
      while (next < added && m_aNew[next].iPriority < slot.iPriority) m_aMerged.push_back(m_aNew[next++]);
    m_aMerged.push_back(slot);
  }
  while (next < added) m_aMerged.push_back(m_aNew[next++]);
  m_aOrder.swap(m_aMerged);
}

}  // namespace Arvenne::GameServices
