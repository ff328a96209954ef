// The base of the per-kind resource managers.
//
// A manager keeps the resources of its kind that are loaded, each in one
// reference-counted holder filed under its resource identifier; users keep the
// holder, so a reload or a default substitution changes what all of them see.
// Several holders may also share one identifier (private copies of a
// resource), filed in the multi table.
//
// The manager releases a resource once nobody but its table holds the holder:
// at once on an immediate purge, or on the second Manage after a deferred
// purge, so that a resource dropped and taken again within a frame or two
// (typically across a level change) is not reloaded. Loading itself belongs to
// GenericResourceManager<T> (generic_resource_manager.h).
//
// Managers run on the main thread; the tables take no lock.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/core/array.h"
#include "engine/core/reference.h"
#include "engine/core/sorted_pair_vector.h"
#include "engine/core/string.h"
#include "engine/resource/resource.h"

namespace Arvenne::Core {

class VirtualFile;

// A named, shared reference to one resource. The manager's table holds one
// strong reference, so a count of 1 means no user holds it.
class IResourcePtrHolder : public Intrusive {
 public:
  const String& GetName() const { return m_sName; }
  void SetName(const String& name) { m_sName = name; }
  virtual Resource* GetBaseResource() const = 0;
  // Drops the resource; the holder stays, empty.
  virtual void ClearResource() = 0;

 protected:
  explicit IResourcePtrHolder(const String& name) : m_sName(name) {}

 private:
  String m_sName;
};

class IResourceManager : public Reference {
 public:
  using HolderPtr = StrongPtr<IResourcePtrHolder>;
  using HolderArray = Array<HolderPtr, 0, Memory::OT_CoreLib>;

  IResourceManager() = default;
  // Two managers never share a table: a holder filed twice would always look
  // in use.
  IResourceManager(const IResourceManager&) = delete;
  IResourceManager& operator=(const IResourceManager&) = delete;
  ~IResourceManager() override;

  const TYPE_INFO* GetTypeInfo() const override;
  uint32_t SizeOf() const override { return sizeof(IResourceManager); }

  virtual int Create();
  // Purges every resource not in use; 0 when the manager was never created.
  virtual int Destroy();
  // Loads `path` (from `file` when given) and hands out its holder.
  virtual int Load(HolderPtr& holder, const String& path, VirtualFile* file, ResourceLoadFlags flags) = 0;
  // Files a resource that was loaded elsewhere (by the asynchronous loader).
  virtual int AddLoadedResource(HolderPtr& holder, const String& path, ResourceLoadFlags flags) = 0;
  // Once per frame: carries out the deferred purges that have come due and
  // sets `purged` when it released something.
  virtual int Manage(bool& purged);
  virtual int Purge(bool immediate);
  // Purges the resource filed exactly under `id` (no normalisation).
  virtual int PurgeOne(const String& id, bool immediate);
  virtual int TryCreateDefaultResource() = 0;
  virtual bool Exist(const String& path) = 0;
  // The holder filed under the path's identifier; 0x10000 when none.
  virtual int GetResource(HolderPtr& holder, const String& path) = 0;
  // A new holder of this manager's kind for a resource built elsewhere (by
  // the asynchronous loader's dispatcher), not filed; null when the resource
  // is not of the kind. It touches no table, so any thread may ask.
  virtual HolderPtr MakeHolder(const String& name, Resource* resource) const { return HolderPtr(); }

  // The holder filed under an identifier already normalised; 0x10000 when none.
  int GetNormalizedResource(HolderPtr& holder, const String& id) const;
  unsigned int GetResourceCount() const { return static_cast<unsigned int>(m_oResources.size()); }
  // Logs the title, then one line per filed resource in identifier order.
  void LogResourceList(const String& title) const;
  void SetLogResourceListOnStopUpdate(const String& title, bool enabled) {
    m_sLogTitle = title;
    m_bLogResourceListOnStopUpdate = enabled;
  }
  bool GetLogResourceListOnStopUpdate() const { return m_bLogResourceListOnStopUpdate; }
  const String& GetLogTitle() const { return m_sLogTitle; }

  // Whether the level management purges this kind before and after a level
  // change.
  bool GetPurgeBeforeChangeLevel() const { return m_bPurgeBeforeChangeLevel; }
  void SetPurgeBeforeChangeLevel(bool purge) { m_bPurgeBeforeChangeLevel = purge; }
  bool GetPurgeAfterChangeLevel() const { return m_bPurgeAfterChangeLevel; }
  void SetPurgeAfterChangeLevel(bool purge) { m_bPurgeAfterChangeLevel = purge; }

  bool IsCreated() const { return m_bCreated; }
  // Deferred purges not yet carried out.
  int GetPendingPurgeCount() const { return m_aPendingPurges.size() + m_aPendingMultiPurges.size(); }

 protected:
  // Budget accounting of the kind; the base keeps none.
  virtual void AddBudgetResource(const String& path, HolderPtr holder) const {}
  virtual void RemoveBudgetResource(HolderPtr holder) const {}

  SortedPairVector<String, HolderPtr, Memory::OT_CoreLib> m_oResources;
  SortedPairVector<String, HolderArray, Memory::OT_CoreLib> m_oMultiResources;

 private:
  // Deferred purges refer to their holder weakly, so a pending purge neither
  // keeps a holder in use nor acts on another holder filed later under the
  // same identifier.
  struct PendingPurge {
    String sId;
    WeakPtr<IResourcePtrHolder> xHolder;
    int iFrames = 0;
  };

  static bool IsInUse(const IResourcePtrHolder* holder) { return holder->GetNbStrongRefs() > 1; }
  void Release(IResourcePtrHolder* holder) const;
  static bool IsPending(const Array<PendingPurge, 0, Memory::OT_CoreLib>& list, const IResourcePtrHolder* holder);
  // Counts a frame for every pending purge and hands over, then drops, those
  // whose second frame has come.
  static void AdvancePending(Array<PendingPurge, 0, Memory::OT_CoreLib>& list,
                             const std::function<void(PendingPurge&)>& due);

  String m_sLogTitle;
  Array<PendingPurge, 0, Memory::OT_CoreLib> m_aPendingPurges;
  Array<PendingPurge, 0, Memory::OT_CoreLib> m_aPendingMultiPurges;
  bool m_bLogResourceListOnStopUpdate = false;
  bool m_bPurgeBeforeChangeLevel = true;
  bool m_bPurgeAfterChangeLevel = false;
  bool m_bCreated = false;
};

template <>
const TYPE_INFO* TypeInfoTraits<IResourceManager>::GetTypeInfo();

}  // namespace Arvenne::Core
