// Pooled component creators. The object factory creates every component by
// its registered type name through one creator per component class; the
// creator owns a block pool of that class (32 components per block, tagged
// "Components"), constructs components in it for their actor, destroys them
// back into it, and lists a class's live components without walking the
// actors. Once a pool has room, creating and destroying components touches
// no general allocator.
//
// The factory sees only GenericComponentCreator; ComponentCreator<T> is made
// by ObjectFactory::RegisterComponent<T> and adds the typed queries for code
// that knows T.
#pragma once

#include <cstdint>
#include <new>

#include "engine/core/array.h"
#include "engine/core/string_id.h"
#include "engine/core/type_info.h"
#include "engine/gameservices/actor.h"
#include "engine/gameservices/component.h"
#include "engine/gameservices/creation_desc.h"
#include "engine/memory/block_pool.h"

namespace Arvenne::GameServices {

class GenericComponentCreator {
 public:
  // Components per pool block.
  static constexpr uint32_t c_uiElementsPerBlock = 32;

  GenericComponentCreator() = default;
  virtual ~GenericComponentCreator() = default;
  GenericComponentCreator(const GenericComponentCreator&) = delete;
  GenericComponentCreator& operator=(const GenericComponentCreator&) = delete;

  // The class's name without its namespaces.
  StringId GetLiteTypeName() const { return GetTypeInfo()->GetLiteTypeName(); }
  virtual StringId GetTypeName() const = 0;
  virtual const TYPE_INFO* GetTypeInfo() const = 0;
  // Makes sure `count` more components fit without growing the pool.
  virtual void EnsureFree(int count) = 0;
  // A new component for the actor, constructed in the pool; null when the
  // pool cannot grow.
  virtual Component* Create(Actor& actor, CreationDesc& desc) = 0;
  // Runs the component's destructor and gives its element back.
  virtual void Destroy(Component* component) = 0;
  // Appends the owner of every live component in pool order (once per
  // component), leaving out frozen owners when asked.
  virtual void GetActors(Array<Actor*>& out, bool skipFrozen) = 0;
  // Appends every live component in pool order, leaving out those of frozen
  // owners when asked.
  virtual void GetAll(Array<Component*>& out, bool skipFrozen) = 0;
  // The first live component (of an owner that is not frozen, when asked);
  // null when none.
  virtual Component* GetFirst(bool skipFrozen) = 0;
  // The first live component whose owner is started; null when none.
  virtual Component* GetFirstFlagged() = 0;
  virtual int GetFreeElementCount() = 0;
  virtual int GetBlockCount() const = 0;
  // Live components (used elements of the pool).
  virtual int GetLiveCount() = 0;
  // Gives the pool's empty blocks back.
  virtual void ShrinkToFit() = 0;
  // The component lives in this creator's pool.
  virtual bool Owns(const Component* component) const = 0;

  const StringId& GetCategoryName() const { return m_CategoryName; }
  void SetCategoryName(const StringId& category) { m_CategoryName = category; }

 private:
  StringId m_CategoryName;
};

template <class T>
class ComponentCreator final : public GenericComponentCreator {
  static_assert(alignof(T) <= 16, "pool elements are 16-byte aligned at most");

 public:
  ComponentCreator() : m_oPool(sizeof(T), c_uiElementsPerBlock, Memory::OT_Components, Memory::LOC_MainRam) {}
  // Destroying the pool releases its blocks; the factory destroys live
  // components first.
  ~ComponentCreator() override = default;

  StringId GetTypeName() const override { return GetTypeInfo()->GetTypeName(); }
  const TYPE_INFO* GetTypeInfo() const override { return Core::TypeInfoTraits<T>::GetTypeInfo(); }
  void EnsureFree(int count) override {
    if (count > 0) m_oPool.EnsureFree(static_cast<uint32_t>(count));
  }
  Component* Create(Actor& actor, CreationDesc& desc) override {
    void* element = m_oPool.AllocElement();
    if (element == nullptr) return nullptr;
    return new (element) T(actor, desc);
  }
  void Destroy(Component* component) override {
    if (component == nullptr) return;
    T* object = static_cast<T*>(component);
    object->~T();
    m_oPool.FreeElement(object);
  }
  void GetActors(Array<Actor*>& out, bool skipFrozen) override {
    Reserve(out);
    for (void* element : m_oPool) {
      Actor* owner = static_cast<T*>(element)->GetOwner();
      if (!skipFrozen || !IsFrozen(owner)) out.push_back(owner);
    }
  }
  void GetAll(Array<Component*>& out, bool skipFrozen) override {
    Reserve(out);
    for (void* element : m_oPool) {
      T* component = static_cast<T*>(element);
      if (!skipFrozen || !IsFrozen(component->GetOwner())) out.push_back(component);
    }
  }
  Component* GetFirst(bool skipFrozen) override { return GetFirstComponent(skipFrozen); }
  Component* GetFirstFlagged() override { return GetFirstStartedComponent(); }
  int GetFreeElementCount() override { return static_cast<int>(m_oPool.GetFreeElementCount()); }
  int GetBlockCount() const override { return m_oPool.GetBlockCount(); }
  int GetLiveCount() override {
    return m_oPool.GetBlockCount() * static_cast<int>(c_uiElementsPerBlock) - GetFreeElementCount();
  }
  void ShrinkToFit() override { m_oPool.ShrinkToFit(); }
  bool Owns(const Component* component) const override {
    const T* object = dynamic_cast<const T*>(component);
    return object != nullptr && m_oPool.IsElementInPool(object);
  }

  // ---- Typed queries
  T* GetFirstComponent(bool skipFrozen) {
    for (void* element : m_oPool) {
      T* component = static_cast<T*>(element);
      if (!skipFrozen || !IsFrozen(component->GetOwner())) return component;
    }
    return nullptr;
  }
  T* GetFirstStartedComponent() {
    for (void* element : m_oPool) {
      T* component = static_cast<T*>(element);
      if (component->GetOwner() != nullptr && component->GetOwner()->IsStarted()) return component;
    }
    return nullptr;
  }
  void GetComponents(Array<T*>& out, bool skipFrozen) {
    Reserve(out);
    for (void* element : m_oPool) {
      T* component = static_cast<T*>(element);
      if (!skipFrozen || !IsFrozen(component->GetOwner())) out.push_back(component);
    }
  }

 private:
  static bool IsFrozen(const Actor* owner) { return owner != nullptr && owner->IsFrozen(); }
  // Room for 32 more per block in use, as if every such block were full.
  template <class E>
  void Reserve(Array<E>& out) const {
    const int blocks = m_oPool.GetBlockCount() - static_cast<int>(m_oPool.GetEmptyBlockCount());
    if (blocks > 0) out.reserve(out.size() + blocks * static_cast<int>(c_uiElementsPerBlock));
  }

  Memory::BlockPool m_oPool;
};

}  // namespace Arvenne::GameServices
