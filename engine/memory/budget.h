// Budgets: named accounting groups for the resources the engine watches
// (texture and buffer memory, physics, animation, audio, draw calls ...).
// Each group keeps a running total, a limit from the engine configuration and
// up to c_iSubGroupCount sub-totals that split it. Owners add and subtract as
// they create and free resources, from any thread; readers (statistics,
// tests) read the totals.
//
// Everything is static over one process-wide table of c_iGroupCapacity groups
// that is built on first use, so start-up initialisers may create groups
// before the process entry runs. The first c_iBuiltInGroupCount indices are
// the built-in groups, named by Create; CreateGroup appends after them.
//
// Totals change with interlocked operations only, so accounting takes no lock
// and never allocates. Names, limits and flags are written at start-up or by
// the main thread.
#pragma once

#include <cstdarg>
#include <cstdint>

#include "engine/core/string_id.h"

namespace Arvenne::Core {

// Where Create reads the limits: the engine's configuration script host seen
// as nested tables. The Lua host implements it.
class BudgetConfigSource {
 public:
  virtual ~BudgetConfigSource() = default;
  // Opens a table of the open table (of the globals when none is open).
  virtual bool OpenTable(const char* name) = 0;
  // Opens each segment of a dotted path; all or nothing.
  virtual bool OpenMultiTable(const char* path) = 0;
  // Closes what the last successful open opened.
  virtual bool CloseTable() = 0;
  // Field readers of the open table: false, target unchanged, when the field
  // is absent or of another type.
  virtual bool GetInt64(const char* key, int64_t& value) = 0;
  virtual bool GetBool(const char* key, bool& value) = 0;
};

// The tools link that mirrors allocations with their descriptions. Absent
// (null) unless a tools connection installs one.
struct BudgetTrackingLink {
  void (*pAddMemInfo)(uint64_t id, uint16_t group, uint32_t size, const char* description);
  void (*pRemoveMemInfo)(uint64_t id, uint16_t group);
};

class Budget {
 public:
  static constexpr int c_iGroupCapacity = 39;
  static constexpr int c_iBuiltInGroupCount = 23;
  static constexpr int c_iSubGroupCount = 40;
  // Size of the buffer an allocation description is formatted into.
  static constexpr int c_iDescriptionSize = 2048;

  // Built-in group indices that owners pass to the accounting functions.
  enum BuiltInGroup : int {
    E_TEXTURE = 0,
    E_VERTEX_BUFFER = 1,
    E_INDEX_BUFFER = 2,
    E_VERTEX_BUFFER_DYN = 3,
    E_RENDER_TARGET = 6,
    E_PHYSIC = 7,
    E_ANIM = 9,
    E_AUDIO = 11,
    E_TREE_TYPE = 18,
    E_FLASH = 19,
    E_RENDERER_OVERHEAD = 20,
  };

  // Debug-menu choices of budget reporting.
  enum Combo : int { E_COMBO_NONE = 0, E_COMBO_WARNINGS = 1, E_COMBO_ALL = 2 };

  struct SubGroup {
    StringId m_sName;
    int32_t m_iCurrent = 0;
    bool m_bActive = false;
  };

  struct Group {
    StringId m_sName;
    int64_t m_iCurrent = 0;
    int64_t m_iLimit = -1;  // -1: no limit
    bool m_bCreateFlag = false;
    bool m_bEnabled = true;  // accounting is ignored while false
    bool m_bReserved = false;
    SubGroup m_aSubGroups[c_iSubGroupCount];
  };

  // Suspends the counting of the "DrawCalls" group for its lifetime (renders
  // that must not count, such as picking). Nothing happens without the group.
  class ScopedCountingPause {
   public:
    ScopedCountingPause();
    ~ScopedCountingPause();
    ScopedCountingPause(const ScopedCountingPause&) = delete;
    ScopedCountingPause& operator=(const ScopedCountingPause&) = delete;

   private:
    Group* m_pGroup;
  };

  // Names the built-in groups (their totals restart at 0, without limit),
  // then reads the limits of every group in use and the texture-blocking
  // switch from the table "Engine.Budget" of `config`: a field named after a
  // group sets its limit, and the same field in the sub-table named after
  // `platform` (or, when there is none, after `platformFamily`) overrides it.
  // Without a source, or without the table, the limits stay -1. Returns 0.
  static int Create(BudgetConfigSource* config = nullptr, const char* platform = "PC",
                    const char* platformFamily = "PC");

  // Takes the next free index: the name, the flag and the limit, total 0.
  // Returns the index, or -1 (logged) when all c_iGroupCapacity groups are in
  // use.
  static int CreateGroup(StringId name, bool createFlag, int64_t limit);
  static void CreateSubGroup(int group, int subGroup, StringId name);
  // The first group in use with that very name, or null.
  static Group* FindGroup(StringId name);
  // No range test: callers pass an index below the group count.
  static Group* GetGroup(int index) { return &GetGroups()[index]; }
  static int GetGroupCount() { return GetGroupCountRef(); }

  // ---- Accounting. A sub-group index of -1 changes only the group total.
  // Sizes are 32-bit values: an unsigned size is taken as signed and widened.
  static void AddMem(uint64_t id, uint16_t group, uint32_t size, const char* format, ...)
      __attribute__((format(printf, 4, 5)));
  static void AddMemSubGroup(uint64_t id, uint16_t group, int subGroup, uint32_t size, const char* format, ...)
      __attribute__((format(printf, 5, 6)));
  static void RemoveMem(uint64_t id, uint16_t group, uint32_t size);
  static void RemoveMemSubGroup(uint64_t id, uint16_t group, int subGroup, uint32_t size);
  static void Increase(int group, int subGroup, int amount);
  static void Decrease(int group, int subGroup, int amount);
  // Zeroes the total (and all sub-totals with the flag), enabled or not.
  static void ResetCounter(int group, bool withSubGroups);

  // Totals read atomically, for readers on other threads.
  static int64_t GetCurrent(int group);
  static int32_t GetSubGroupCurrent(int group, int subGroup);

  static void SetCurrentSubGroup(int index) { s_iCurrentSubGroup = index; }
  static int GetCurrentSubGroup() { return s_iCurrentSubGroup; }
  static int GetCombo() { return s_iCombo; }
  static void SetCombo(int combo) { s_iCombo = combo; }
  static bool IsExceededTextureBlocked() { return s_bExceededTextureBlocked; }
  static bool IsBudgetPresetActive() { return s_bBudgetPresetActive; }
  static void SetBudgetPresetActive(bool active) { s_bBudgetPresetActive = active; }
  static bool IsBudgetPresetAvailable() { return s_bBudgetPresetAvailable; }
  static void SetBudgetPresetAvailable(bool available) { s_bBudgetPresetAvailable = available; }
  static void DoNothing() {}

  // Null uninstalls. The link must outlive its installation.
  static void SetTrackingLink(const BudgetTrackingLink* link);

  // The built-in name of an index below c_iBuiltInGroupCount.
  static const char* GetBuiltInGroupName(int index);

 private:
  static Group* GetGroups();
  static int& GetGroupCountRef();
  static void Account(int group, int subGroup, int64_t amount);
  static void ReportAdd(uint64_t id, uint16_t group, uint32_t size, const char* format, va_list args)
      __attribute__((format(printf, 4, 0)));

  static inline int s_iCurrentSubGroup = 0;
  static inline int s_iCombo = E_COMBO_WARNINGS;
  static inline bool s_bExceededTextureBlocked = false;
  static inline bool s_bBudgetPresetActive = false;
  static inline bool s_bBudgetPresetAvailable = false;
};

}  // namespace Arvenne::Core
