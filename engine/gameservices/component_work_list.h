// The list of components that a start, stop or readiness pass collects over
// an actor subtree and then runs, one component after the other: at once for
// Actor::Start and Stop, or spread over frames by a caller that passes its
// own list (a level chunk's iterative passes).
//
// Entries are weak pointers, so a component destroyed while the list is in
// use (by another component's hook) reads null and is skipped.
//
// A sorted pass places each component after every entry of lower or equal
// priority, so the list runs in ascending priority and, among equals, in the
// order collected. Placing them one by one would cost a search and a shift
// per component; the list instead gathers a pass's components and merges
// them in once, when the outermost collection ends, which gives the same
// order in linear time after a stable sort of the new entries (a counting
// sort over the narrow priority ranges components use).
//
// The weak entries are kept in collection order, which follows the
// components' memory, and the running order is a separate list of indices
// carrying each entry's priority: linking and unlinking the weak pointers
// walk the components in memory order, and sorting and merging move small
// index records without touching a component.
//
// A list keeps its storage when cleared, so one reused from pass to pass
// (the object factory lends them to the passes that run at once) stops
// allocating once warm.
#pragma once

#include <cstdint>

#include "engine/core/array.h"
#include "engine/core/intrusive.h"
#include "engine/gameservices/component.h"

namespace Arvenne::GameServices {

class ComponentWorkList {
 public:
  ComponentWorkList() = default;
  ComponentWorkList(const ComponentWorkList&) = delete;
  ComponentWorkList& operator=(const ComponentWorkList&) = delete;

  // Entries in running order; an entry reads null once its component is
  // gone.
  int size() const { return m_aOrder.size(); }
  bool empty() const { return m_aOrder.empty(); }
  Component* operator[](int index) const { return m_aEntries[m_aOrder[index].iEntry].Get(); }
  void clear() {
    m_aOrder.clear();
    m_aEntries.clear();
  }
  // Drops the entry at `index` from the running order, keeping the order of
  // the others.
  void RemoveAt(int index) { m_aOrder.RemoveAt(index); }

  // ---- Collection (used by the actor's passes). Collections nest: the
  // components added between the outermost Begin and its End join the list
  // together at that End.
  void BeginCollect(bool sorted);
  void Add(Component* component);
  void EndCollect();

 private:
  struct Pending {
    Component* pComponent;
    int32_t iPriority;
  };
  // One place in the running order: the entry and its component's priority
  // when collected.
  struct Slot {
    int32_t iEntry;
    int32_t iPriority;
  };

  // Sorts m_aNew by priority, keeping the collection order among equals.
  void SortNew();

  Array<Core::WeakPtr<Component>> m_aEntries;
  Array<Slot> m_aOrder;
  Array<Pending> m_aPending;
  // Working storage of the sort and the merge, kept between collections.
  Array<Slot> m_aNew;
  Array<Slot> m_aSorted;
  Array<int32_t> m_aCounts;
  Array<Slot> m_aMerged;
  int m_iDepth = 0;
  bool m_bSorted = false;
};

// Opens a collection for a scope.
class ComponentCollectScope {
 public:
  ComponentCollectScope(ComponentWorkList& list, bool sorted) : m_rList(list) { m_rList.BeginCollect(sorted); }
  ~ComponentCollectScope() { m_rList.EndCollect(); }
  ComponentCollectScope(const ComponentCollectScope&) = delete;
  ComponentCollectScope& operator=(const ComponentCollectScope&) = delete;

 private:
  ComponentWorkList& m_rList;
};

}  // namespace Arvenne::GameServices
