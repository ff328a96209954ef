#include "engine/memory/budget.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

#include "engine/core/log.h"

namespace Arvenne::Core {
namespace {

// Names of the built-in groups by index; "Null Group" keeps the numbering
// where no group is in use.
constexpr const char* c_apBuiltInNames[Budget::c_iBuiltInGroupCount] = {
    "Texture",    "VertexBuffer", "IndexBuffer", "VertexBufferDyn", "Null Group", "Null Group",
    "RenderTarget", "Physic",     "Null Group",  "Anim",            "Null Group", "Audio",
    "Null Group", "Null Group",   "Null Group",  "Null Group",      "Null Group", "Null Group",
    "TreeType",   "Flash",        "RendererOverhead", "Null Group", "Null Group"};

std::atomic<const BudgetTrackingLink*> g_pTrackingLink{nullptr};

bool IsEnabled(const Budget::Group& group) { return __atomic_load_n(&group.m_bEnabled, __ATOMIC_RELAXED); }

// Reads the limit of every group in use from the open table.
void ReadLimits(BudgetConfigSource& config) {
  for (int i = 0; i < Budget::GetGroupCount(); ++i) {
    Budget::Group* group = Budget::GetGroup(i);
    int64_t limit = 0;
    if (config.GetInt64(group->m_sName.c_str(), limit)) group->m_iLimit = limit;
  }
}

}  // namespace

Budget::Group* Budget::GetGroups() {
  static Group s_oGroups[c_iGroupCapacity];
  return s_oGroups;
}

int& Budget::GetGroupCountRef() {
  static int s_iGroupCount = c_iBuiltInGroupCount;
  return s_iGroupCount;
}

const char* Budget::GetBuiltInGroupName(int index) {
  return index >= 0 && index < c_iBuiltInGroupCount ? c_apBuiltInNames[index] : nullptr;
}

int Budget::Create(BudgetConfigSource* config, const char* platform, const char* platformFamily) {
  Group* groups = GetGroups();
  for (int i = 0; i < c_iBuiltInGroupCount; ++i) {
    groups[i].m_bCreateFlag = true;
    groups[i].m_sName = StringId(c_apBuiltInNames[i], StringId::ST_Copy);
    __atomic_store_n(&groups[i].m_iCurrent, int64_t(0), __ATOMIC_SEQ_CST);
    groups[i].m_iLimit = -1;
  }
  if (config == nullptr) return 0;

  if (config->OpenTable("Engine")) {
    if (config->OpenTable("Budget")) {
      ReadLimits(*config);
      if ((platform && config->OpenTable(platform)) || (platformFamily && config->OpenTable(platformFamily))) {
        ReadLimits(*config);
        config->CloseTable();
      }
      config->CloseTable();
    }
    config->CloseTable();
  }
  if (config->OpenMultiTable("Engine.Budget")) {
    bool blocked = false;
    s_bExceededTextureBlocked = config->GetBool("BlockExceededTexture", blocked) && blocked;
    config->CloseTable();
  }
  return 0;
}

int Budget::CreateGroup(StringId name, bool createFlag, int64_t limit) {
  int& count = GetGroupCountRef();
  if (count >= c_iGroupCapacity) {
    QV_LOG_ERROR(LOG_COMMON, "Budget::CreateGroup", "Budget group %s cannot be created: all %d groups are in use",
                 name.c_str(), c_iGroupCapacity);
    return -1;
  }
  Group& group = GetGroups()[count];
  group.m_bCreateFlag = createFlag;
  group.m_sName = name;
  __atomic_store_n(&group.m_iCurrent, int64_t(0), __ATOMIC_SEQ_CST);
  group.m_iLimit = limit;
  return count++;
}

void Budget::CreateSubGroup(int group, int subGroup, StringId name) {
  SubGroup& entry = GetGroups()[group].m_aSubGroups[subGroup];
  entry.m_sName = name;
  entry.m_bActive = true;
}

Budget::Group* Budget::FindGroup(StringId name) {
  Group* groups = GetGroups();
  const int count = GetGroupCount();
  for (int i = 0; i < count; ++i) {
    if (groups[i].m_sName == name) return &groups[i];
  }
  return nullptr;
}

void Budget::Account(int group, int subGroup, int64_t amount) {
  Group& entry = GetGroups()[group];
  if (!IsEnabled(entry)) return;
  __atomic_add_fetch(&entry.m_iCurrent, amount, __ATOMIC_SEQ_CST);
  if (subGroup != -1) {
    // Sub-totals are 32-bit counters that wrap like the interlocked add on
    // them; the arithmetic is done unsigned so wrapping is defined.
    auto* counter = reinterpret_cast<uint32_t*>(&entry.m_aSubGroups[subGroup].m_iCurrent);
    __atomic_add_fetch(counter, static_cast<uint32_t>(amount), __ATOMIC_SEQ_CST);
  }
}

// The description is formatted only when a link will read it.
void Budget::ReportAdd(uint64_t id, uint16_t group, uint32_t size, const char* format, va_list args) {
  const BudgetTrackingLink* link = g_pTrackingLink.load(std::memory_order_acquire);
  if (!link) return;
  char description[c_iDescriptionSize];
  std::vsnprintf(description, sizeof description, format ? format : "", args);
  link->pAddMemInfo(id, group, size, description);
}

void Budget::AddMem(uint64_t id, uint16_t group, uint32_t size, const char* format, ...) {
  va_list args;
  va_start(args, format);
  ReportAdd(id, group, size, format, args);
  va_end(args);
  Account(group, -1, static_cast<int32_t>(size));
}

void Budget::AddMemSubGroup(uint64_t id, uint16_t group, int subGroup, uint32_t size, const char* format, ...) {
  va_list args;
  va_start(args, format);
  ReportAdd(id, group, size, format, args);
  va_end(args);
  Account(group, subGroup, static_cast<int32_t>(size));
}

void Budget::RemoveMem(uint64_t id, uint16_t group, uint32_t size) {
  if (const BudgetTrackingLink* link = g_pTrackingLink.load(std::memory_order_acquire)) link->pRemoveMemInfo(id, group);
  Account(group, -1, -int64_t(static_cast<int32_t>(size)));
}

void Budget::RemoveMemSubGroup(uint64_t id, uint16_t group, int subGroup, uint32_t size) {
  if (const BudgetTrackingLink* link = g_pTrackingLink.load(std::memory_order_acquire)) link->pRemoveMemInfo(id, group);
  Account(group, subGroup, -int64_t(static_cast<int32_t>(size)));
}

void Budget::Increase(int group, int subGroup, int amount) { Account(group, subGroup, amount); }

void Budget::Decrease(int group, int subGroup, int amount) { Account(group, subGroup, -int64_t(amount)); }

void Budget::ResetCounter(int group, bool withSubGroups) {
  Group& entry = GetGroups()[group];
  __atomic_store_n(&entry.m_iCurrent, int64_t(0), __ATOMIC_SEQ_CST);
  if (!withSubGroups) return;
  for (SubGroup& sub : entry.m_aSubGroups) __atomic_store_n(&sub.m_iCurrent, int32_t(0), __ATOMIC_SEQ_CST);
}

int64_t Budget::GetCurrent(int group) { return __atomic_load_n(&GetGroups()[group].m_iCurrent, __ATOMIC_SEQ_CST); }

int32_t Budget::GetSubGroupCurrent(int group, int subGroup) {
  return __atomic_load_n(&GetGroups()[group].m_aSubGroups[subGroup].m_iCurrent, __ATOMIC_SEQ_CST);
}

void Budget::SetTrackingLink(const BudgetTrackingLink* link) { g_pTrackingLink.store(link, std::memory_order_release); }

Budget::ScopedCountingPause::ScopedCountingPause() {
  static const StringId s_sDrawCalls("DrawCalls", StringId::ST_Static);
  m_pGroup = FindGroup(s_sDrawCalls);
  if (m_pGroup) __atomic_store_n(&m_pGroup->m_bEnabled, false, __ATOMIC_RELAXED);
}

Budget::ScopedCountingPause::~ScopedCountingPause() {
  if (m_pGroup) __atomic_store_n(&m_pGroup->m_bEnabled, true, __ATOMIC_RELAXED);
}

}  // namespace Arvenne::Core
