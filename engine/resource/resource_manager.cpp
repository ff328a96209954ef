#include "engine/resource/resource_manager.h"

#include "engine/core/log.h"

namespace Arvenne::Core {

IResourceManager::~IResourceManager() {
  if (m_bCreated) IResourceManager::Purge(true);
  m_aPendingPurges.clear();
  m_aPendingMultiPurges.clear();
  m_oMultiResources.clear();
  m_oResources.clear();
}

const TYPE_INFO* IResourceManager::GetTypeInfo() const { return TypeInfoTraits<IResourceManager>::GetTypeInfo(); }

template <>
const TYPE_INFO* TypeInfoTraits<IResourceManager>::GetTypeInfo() {
  static const TYPE_INFO s_oTypeInfo("Arvenne::Core::IResourceManager", TypeInfoTraits<Reference>::GetTypeInfo());
  return &s_oTypeInfo;
}

int IResourceManager::Create() {
  m_bCreated = true;
  return 0;
}

int IResourceManager::Destroy() {
  if (!m_bCreated) return 0;
  m_bCreated = false;
  return Purge(true);
}

void IResourceManager::Release(IResourcePtrHolder* holder) const {
  RemoveBudgetResource(HolderPtr(holder));
  holder->ClearResource();
}

bool IResourceManager::IsPending(const Array<PendingPurge, 0, Memory::OT_CoreLib>& list,
                                 const IResourcePtrHolder* holder) {
  for (const PendingPurge& pending : list)
    if (pending.xHolder.Get() == holder) return true;
  return false;
}

int IResourceManager::Purge(bool immediate) {
  if (immediate) {
    m_aPendingPurges.clear();
    m_aPendingMultiPurges.clear();
  }
  for (int i = 0; i < m_oResources.size();) {
    IResourcePtrHolder* holder = m_oResources[i].second.Get();
    if (holder == nullptr || IsInUse(holder)) {
      ++i;
    } else if (immediate) {
      Release(holder);
      m_oResources.RemoveAt(i);
    } else {
      if (!IsPending(m_aPendingPurges, holder))
        m_aPendingPurges.push_back(PendingPurge{m_oResources[i].first, WeakPtr<IResourcePtrHolder>(holder), 0});
      ++i;
    }
  }
  for (int i = 0; i < m_oMultiResources.size();) {
    HolderArray& holders = m_oMultiResources[i].second;
    for (int j = 0; j < holders.size();) {
      IResourcePtrHolder* holder = holders[j].Get();
      if (holder == nullptr || IsInUse(holder)) {
        ++j;
      } else if (immediate) {
        Release(holder);
        holders.RemoveAt(j);
      } else {
        if (!IsPending(m_aPendingMultiPurges, holder))
          m_aPendingMultiPurges.push_back(
              PendingPurge{m_oMultiResources[i].first, WeakPtr<IResourcePtrHolder>(holder), 0});
        ++j;
      }
    }
    if (holders.empty())
      m_oMultiResources.RemoveAt(i);
    else
      ++i;
  }
  return 0;
}

int IResourceManager::PurgeOne(const String& id, bool immediate) {
  const int index = m_oResources.FindIndex(id);
  if (index < 0) return 0;
  IResourcePtrHolder* holder = m_oResources[index].second.Get();
  if (holder == nullptr || IsInUse(holder)) return 0;
  if (immediate) {
    Release(holder);
    m_oResources.RemoveAt(index);
  } else if (!IsPending(m_aPendingPurges, holder)) {
    m_aPendingPurges.push_back(PendingPurge{id, WeakPtr<IResourcePtrHolder>(holder), 0});
  }
  return 0;
}

void IResourceManager::AdvancePending(Array<PendingPurge, 0, Memory::OT_CoreLib>& list,
                                      const std::function<void(PendingPurge&)>& due) {
  for (int i = 0; i < list.size();) {
    if (++list[i].iFrames < 2) {
      ++i;
      continue;
    }
    due(list[i]);
    list.RemoveAt(i);
  }
}

int IResourceManager::Manage(bool& purged) {
  purged = false;
  // A holder taken again since its purge was queued is in use and stays.
  AdvancePending(m_aPendingPurges, [&](PendingPurge& pending) {
    IResourcePtrHolder* holder = pending.xHolder.Get();
    const int index = holder != nullptr ? m_oResources.FindIndex(pending.sId) : -1;
    if (index < 0 || m_oResources[index].second.Get() != holder || IsInUse(holder)) return;
    Release(holder);
    m_oResources.RemoveAt(index);
    purged = true;
  });
  AdvancePending(m_aPendingMultiPurges, [&](PendingPurge& pending) {
    IResourcePtrHolder* holder = pending.xHolder.Get();
    const int index = holder != nullptr ? m_oMultiResources.FindIndex(pending.sId) : -1;
    if (index < 0) return;
    HolderArray& holders = m_oMultiResources[index].second;
    for (int j = 0; j < holders.size(); ++j) {
      if (holders[j].Get() != holder) continue;
      if (!IsInUse(holder)) {
        Release(holder);
        holders.RemoveAt(j);
        purged = true;
      }
      break;
    }
    if (holders.empty()) m_oMultiResources.RemoveAt(index);
  });
  return 0;
}

int IResourceManager::GetNormalizedResource(HolderPtr& holder, const String& id) const {
  const HolderPtr* found = m_oResources.GetValue(id);
  if (found == nullptr) return 0x10000;
  holder = *found;
  return 0;
}

void IResourceManager::LogResourceList(const String& title) const {
  QV_LOG_INFO(LOG_COMMON, "IResourceManager::LogResourceList", "%s", title.c_str());
  for (const auto& entry : m_oResources)
    QV_LOG_INFO(LOG_COMMON, "IResourceManager::LogResourceList", "\tId: %s", entry.first.c_str());
}

}  // namespace Arvenne::Core
