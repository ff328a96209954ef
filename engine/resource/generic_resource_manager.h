// The manager of one kind of resource (textures, materials, meshes ...).
//
// GenericResourceManager<T> adds to the resource tables of IResourceManager
// the kind's loader, the kind's default resource, loading by path with
// optional private copies, the filing of resources loaded elsewhere, reloading
// in place and copying. Every caller gets a ResourcePtrHolder<T> rather than
// the resource itself, so a reload or a default substitution changes what all
// users of a path see.
//
// Paths are turned into resource identifiers with
// IResourceLoader::NormalizeResourceID, so two spellings of one file share one
// holder. A kind makes its loader in CreateResourceLoader and, when it has a
// default resource, builds it in CreateDefaultResource; the default is built on
// the first TryCreateDefaultResource (or GetDefaultResource), not by a load.
#pragma once

#include <type_traits>

#include "engine/core/log.h"
#include "engine/resource/resource_loader.h"
#include "engine/resource/resource_manager.h"

namespace Arvenne::Core {

constexpr int c_iResultDefaultResource = 0x10036;  // the default resource stands in for a failed load

template <class T>
class ResourcePtrHolder final : public IResourcePtrHolder {
  static_assert(std::is_base_of_v<Resource, T>, "resources derive from Resource");

 public:
  explicit ResourcePtrHolder(const String& name, StrongPtr<T> resource = StrongPtr<T>())
      : IResourcePtrHolder(name), m_xResource(std::move(resource)) {}

  static ResourcePtrHolder* New(const String& name, StrongPtr<T> resource = StrongPtr<T>()) {
    return QV_NEW(Memory::OT_CoreLib) ResourcePtrHolder(name, std::move(resource));
  }

  T* Get() const { return m_xResource.Get(); }
  T* operator->() const { return m_xResource.Get(); }
  const StrongPtr<T>& GetResource() const { return m_xResource; }
  void SetResource(StrongPtr<T> resource) { m_xResource = std::move(resource); }
  Resource* GetBaseResource() const override { return m_xResource.Get(); }
  void ClearResource() override { m_xResource = nullptr; }

 private:
  StrongPtr<T> m_xResource;
};

template <class T>
class GenericResourceManager : public IResourceManager {
 public:
  using Holder = ResourcePtrHolder<T>;
  using TypedHolderPtr = StrongPtr<Holder>;

  ~GenericResourceManager() override { m_xDefaultResource = nullptr; }

  int Create() override {
    int result = IResourceManager::Create();
    if (result != 0) return result;
    m_bDefaultResourceCreated = false;
    m_xLoader = CreateResourceLoader();
    if (m_xLoader.IsNull()) return 0x10000;
    return m_xLoader->Create();
  }

  int Destroy() override {
    int result = IResourceManager::Destroy();
    if (result != 0) return result;
    if (!m_xLoader.IsNull()) {
      result = m_xLoader->Destroy();
      if (result != 0) return result;
      m_xLoader = nullptr;
    }
    return 0;
  }

  int Load(HolderPtr& holder, const String& path, VirtualFile* file, ResourceLoadFlags flags) override {
    TypedHolderPtr typed;
    const int result = Load(typed, path, file, flags);
    holder = typed.Get();
    return result;
  }

  // 0 with the holder of `path`, loading it when it is not filed yet;
  // 0x10036 when the load failed and the default resource stands in; 0x10037
  // and a null holder when it failed and the kind has no default (yet). With
  // E_RESOURCE_LOAD_CLONE, a caller that did not cause the load gets a
  // private copy, filed among the path's copies.
  int Load(TypedHolderPtr& holder, const String& path, VirtualFile* file, ResourceLoadFlags flags) {
    const String id = IResourceLoader::NormalizeResourceID(path);
    bool loadedNow = false;
    bool substituted = false;
    holder = FindHolder(id);
    if (holder.IsNull()) {
      StrongPtr<T> resource = LoadThroughLoader(path, file, flags);
      if (!resource.IsNull()) {
        holder = File(id, std::move(resource));
        AddBudgetResource(path, HolderPtr(holder.Get()));
        loadedNow = true;
      }
    }
    if (holder.IsNull()) {
      if (m_xDefaultResource.IsNull()) return c_iResultResourceLoad;
      QV_LOG_ERROR(LOG_ASSETS, "GenericResourceManager::Load", "Switching to default resource.");
      holder = File(id, m_xDefaultResource->GetResource());
      substituted = true;
    }
    if (!loadedNow && (flags & E_RESOURCE_LOAD_CLONE) != 0) holder = AddClone(id, path, holder);
    return substituted ? c_iResultDefaultResource : 0;
  }

  int AddLoadedResource(HolderPtr& holder, const String& path, ResourceLoadFlags flags) override {
    const String id = IResourceLoader::NormalizeResourceID(path);
    if (!holder.IsNull()) {
      Holder* typed = dynamic_cast<Holder*>(holder.Get());
      if (typed == nullptr) {
        QV_LOG_ERROR(LOG_ASSETS, "GenericResourceManager::AddLoadedResource",
                     "Resource %s is not of this manager's kind.", path.c_str());
        return 0x10000;
      }
      TypedHolderPtr registered = FindHolder(id);
      if (registered.IsNull()) {
        m_oResources.insert(id, holder);
        AddBudgetResource(path, holder);
      } else if (registered.Get() != typed) {
        registered->SetResource(typed->GetResource());
        RefreshClones(id, registered);
      }
      return 0;
    }
    if (m_xDefaultResource.IsNull()) return c_iResultResourceLoad;
    QV_LOG_ERROR(LOG_ASSETS, "GenericResourceManager::AddLoadedResource", "Switching to default resource.");
    TypedHolderPtr substitute = File(id, m_xDefaultResource->GetResource());
    holder = substitute.Get();
    if ((flags & E_RESOURCE_LOAD_CLONE) != 0) {
      TypedHolderPtr clone = Holder::New(id, CloneResource(substitute));
      FileClone(id, clone);
      AddBudgetResource(path, HolderPtr(clone.Get()));
    }
    return c_iResultDefaultResource;
  }

  // Loads a filed path again into its holder and refreshes its copies. A
  // failed reload keeps the resource users already have and returns the
  // loader's failure. 0x10000 and a warning when the path was never loaded.
  int Reload(const String& path, VirtualFile* file, ResourceLoadFlags flags) {
    const String id = IResourceLoader::NormalizeResourceID(path);
    TypedHolderPtr holder = FindHolder(id);
    if (holder.IsNull()) {
      QV_LOG_WARNING(LOG_COMMON, "GenericResourceManager::Reload",
                     "Resource %s has never been loaded, you must load it first before being able to reload it.",
                     path.c_str());
      return 0x10000;
    }
    StrongPtr<T> resource = LoadThroughLoader(path, file, flags);
    if (resource.IsNull()) return c_iResultResourceLoad;
    holder->SetResource(std::move(resource));
    RefreshClones(id, holder);
    return 0;
  }

  int TryCreateDefaultResource() override {
    if (m_bDefaultResourceCreated) return 0;
    const int result = CreateDefaultResource();
    if (result != 0) return result;
    m_bDefaultResourceCreated = true;
    return 0;
  }

  // Builds the default on first use; null when the kind has none.
  TypedHolderPtr GetDefaultResource() {
    TryCreateDefaultResource();
    return m_xDefaultResource;
  }

  bool Exist(const String& path) override {
    return m_oResources.ContainsKey(IResourceLoader::NormalizeResourceID(path));
  }

  int GetResource(HolderPtr& holder, const String& path) override {
    return GetNormalizedResource(holder, IResourceLoader::NormalizeResourceID(path));
  }
  int GetResource(TypedHolderPtr& holder, const String& path) const {
    return GetNormalizedResource(holder, IResourceLoader::NormalizeResourceID(path));
  }
  HolderPtr MakeHolder(const String& name, Resource* resource) const override {
    T* typed = dynamic_cast<T*>(resource);
    return typed != nullptr ? HolderPtr(Holder::New(name, StrongPtr<T>(typed))) : HolderPtr();
  }
  using IResourceManager::GetNormalizedResource;
  int GetNormalizedResource(TypedHolderPtr& holder, const String& id) const {
    holder = FindHolder(id);
    return holder.IsNull() ? 0x10000 : 0;
  }

  // A private copy of `holder`'s resource in a new holder of the same name,
  // filed among that name's copies.
  virtual TypedHolderPtr CloneAndManageResource(TypedHolderPtr holder) {
    TypedHolderPtr clone = Holder::New(holder->GetName(), CloneResource(holder));
    FileClone(holder->GetName(), clone);
    AddBudgetResource(holder->GetName(), HolderPtr(clone.Get()));
    return clone;
  }

  IResourceLoader* GetLoader() const { return m_xLoader.Get(); }
  // The default resource's holder as it stands, without making it.
  const TypedHolderPtr& PeekDefaultResource() const { return m_xDefaultResource; }

 protected:
  GenericResourceManager() = default;

  // The kind's loader, made by Create.
  virtual IResourceLoader* CreateResourceLoader() = 0;
  // Builds the kind's default with SetDefaultResource; a non-zero result is
  // retried by the next TryCreateDefaultResource. Kinds without a default
  // keep this one.
  virtual int CreateDefaultResource() {
    m_xDefaultResource = nullptr;
    return 0;
  }
  // The resource a private copy starts from; kinds that can copy their
  // resources return a copy, the others share it.
  virtual StrongPtr<T> CloneResource(TypedHolderPtr holder) { return holder->GetResource(); }

  void SetDefaultResource(StrongPtr<T> resource, const String& name) {
    m_xDefaultResource = Holder::New(name, std::move(resource));
  }
  // Forgets the default resource; the next TryCreateDefaultResource makes it
  // again.
  void ResetDefaultResource() {
    m_xDefaultResource = nullptr;
    m_bDefaultResourceCreated = false;
  }

 private:
  TypedHolderPtr FindHolder(const String& id) const {
    const HolderPtr* found = m_oResources.GetValue(id);
    return found != nullptr ? TypedHolderPtr(static_cast<Holder*>(found->Get())) : TypedHolderPtr();
  }

  TypedHolderPtr File(const String& id, StrongPtr<T> resource) {
    TypedHolderPtr holder = Holder::New(id, std::move(resource));
    m_oResources.insert(id, HolderPtr(holder.Get()));
    return holder;
  }

  void FileClone(const String& id, const TypedHolderPtr& clone) {
    auto inserted = m_oMultiResources.insert(id, HolderArray());
    inserted.first->second.push_back(HolderPtr(clone.Get()));
  }

  TypedHolderPtr AddClone(const String& id, const String& path, const TypedHolderPtr& shared) {
    TypedHolderPtr clone = Holder::New(path, CloneResource(shared));
    FileClone(id, clone);
    AddBudgetResource(path, HolderPtr(clone.Get()));
    return clone;
  }

  // Each copy of `id` is made again from the filed holder's new resource (a
  // copy made from the copy itself would keep the old resource).
  void RefreshClones(const String& id, const TypedHolderPtr& shared) {
    HolderArray* clones = m_oMultiResources.GetValue(id);
    if (clones == nullptr) return;
    for (const HolderPtr& clone : *clones) {
      StrongPtr<T> copy = CloneResource(shared);
      if (!copy.IsNull()) static_cast<Holder*>(clone.Get())->SetResource(std::move(copy));
    }
  }

  // The loader's result as this kind; null when it failed, when the manager
  // was not created, or when the loader built another kind.
  StrongPtr<T> LoadThroughLoader(const String& path, VirtualFile* file, ResourceLoadFlags flags) {
    if (m_xLoader.IsNull()) return StrongPtr<T>();
    StrongPtr<Resource> resource;
    if (m_xLoader->Load(resource, path, nullptr, file, flags) != 0) return StrongPtr<T>();
    StrongPtr<T> typed(dynamic_cast<T*>(resource.Get()));
    if (typed.IsNull() && !resource.IsNull())
      QV_LOG_ERROR(LOG_ASSETS, "GenericResourceManager::Load", "Resource %s is not of this manager's kind.",
                   path.c_str());
    return typed;
  }

  StrongPtr<IResourceLoader> m_xLoader;
  TypedHolderPtr m_xDefaultResource;
  bool m_bDefaultResourceCreated = false;
};

}  // namespace Arvenne::Core
