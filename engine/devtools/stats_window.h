// A registry of statistics pages for the debug UI: each page has a name and a
// drawing callback; the window shows the names as a row of tabs and draws the
// selected page below them. Also draws the pages of a StatCounter, a table of
// named per-entry counters (current, average, maximum).
#pragma once

#include <cstdint>

#include "engine/core/array.h"
#include "engine/core/string.h"

namespace Arvenne::Memory {
class ConcurrentLinearAllocator;
}

namespace Arvenne::Core {

struct StatCounter {
  static constexpr int c_iMaxSlots = 64;
  enum ECounter : int { E_CURRENT = 0, E_AVERAGE = 2, E_MAX = 3, E_COUNTER_COUNT = 5 };

  struct Entry {
    String m_sName;
    int32_t m_aValues[2] = {};
    int32_t m_aSlots[c_iMaxSlots][E_COUNTER_COUNT] = {};
  };
  struct Group {
    String m_sName;
    Array<Entry> m_oEntries;
  };

  int m_iSlotCount = 0;  // at most c_iMaxSlots
  const char* const* m_pSlotNames = nullptr;
  bool* m_pReverse = nullptr;
  int m_iSortColumn = 0;  // 0 current, 1 average, 2 maximum
  Array<int> m_oShownGroups;
  Array<Group> m_oGroups;
};

class StatsWindow {
 public:
  using Callback = void (*)(void* userData);

  struct Category {
    int id = 0;
    String name;
    Callback callback = nullptr;
    void* userData = nullptr;
  };

  // The new page's id, or -1 when the name is taken or the callback is null.
  static int RegisterNewStatsCategory(const char* name, Callback callback, void* userData);
  // A page showing a per-slot linear allocator's use; it becomes the
  // allocator's statistics category, removed when the allocator is destroyed.
  static int RegisterLinearAllocatorStats(const char* name, Memory::ConcurrentLinearAllocator& allocator);
  static bool UnregisterStatsCategory(int id);
  static bool IsStatCategoryExist(const char* name);
  static void ImguiRenderStatsWindow();
  static void ImguiRenderStatsWindowRoot();
  // A page callback for a StatCounter (userData is the counter).
  static void ImguiRenderStatCounter(void* userData);

  static const Array<Category>& GetCategories() { return s_oCategories; }
  // Empties the registry; ids keep growing.
  static void Clear() { s_oCategories.clear(); }

 private:
  static inline Array<Category> s_oCategories;
  static inline int s_iLastId = 0;
};

}  // namespace Arvenne::Core
