// References from components to actors and zones by unique identifier, so
// that they survive saving, loading, copying and re-creating levels: what is
// stored is the UID, what code uses is a weak pointer resolved again through
// the object factory whenever it is null or no longer matches the UID.
//
// - EntityHolder: the abstract target of an actor reference; ActorWeakPtrHolder
//   is the implementation for actors, ComponentWeakPtrHolder the one for a
//   component of a given class on the referenced actor.
// - EntityProperty: the reflected property wrapping a holder; copies share
//   the holder. Its text form is the UID in decimal. EntityPropertyVector is
//   a list of them, written as brace groups joined by commas ("{3},{7}").
// - ZoneHolder: a reference to a zone by its 64-bit identifier.
//
// A component declares members of these types; when an actor's UID changes
// (prefab instantiation), Component::OnUIDChanged rewrites the references
// that named the old one.
#pragma once

#include <cstdint>

#include "engine/core/array.h"
#include "engine/core/intrusive.h"
#include "engine/core/string.h"
#include "engine/core/type_info.h"
#include "engine/memory/allocator.h"
#include "engine/reflection/type_info_traits.h"

namespace Arvenne {

namespace Game {
class LevelChunk;
}

namespace GameServices {

class Actor;
class Component;

// Candidates for a reference, by actor name (several actors may share one).
using EntitiesList = Arvenne::multimap<String, uint32_t>;

// Two (predicate, user data) pairs: the first tests an actor, the second a
// level chunk. A null pair list or a null predicate accepts everything.
struct EntityFilterCallbacks {
  bool (*pfnActorFilter)(const Actor* actor, void* userData) = nullptr;
  void* pActorUserData = nullptr;
  bool (*pfnLevelChunkFilter)(const Game::LevelChunk* chunk, void* userData) = nullptr;
  void* pLevelChunkUserData = nullptr;
};

// Shared by the properties that wrap it (counted).
class EntityHolder : public Core::Intrusive {
 public:
  explicit EntityHolder(Actor* owner) : m_pOwner(owner) {}
  // Copies the owner, the filter and the UID.
  EntityHolder(const EntityHolder& other)
      : Core::Intrusive(),
        m_pOwner(other.m_pOwner),
        m_pFilterActor(other.m_pFilterActor),
        m_bFilterFlag(other.m_bFilterFlag),
        m_uiUID(other.m_uiUID) {}
  EntityHolder& operator=(const EntityHolder&) = delete;
  ~EntityHolder() override = default;

  // The record of the class of object the holder references.
  virtual const TYPE_INFO* GetHolderTypeInfo() const = 0;
  // Resolves again when nothing is resolved or the resolved target's UID no
  // longer matches.
  virtual void Refresh() = 0;
  // Resolves the UID again, whatever is resolved now.
  virtual void ForceRefresh() = 0;
  // The candidates an editor may offer for the reference.
  virtual EntitiesList GetEntitiesList(bool onlyLayer, const EntityFilterCallbacks* filters) const = 0;

  Actor* GetOwner() const { return m_pOwner; }
  void SetOwner(Actor* owner) { m_pOwner = owner; }
  Actor* GetFilterActor() const { return m_pFilterActor; }
  bool GetFilterFlag() const { return m_bFilterFlag; }
  void SetEntitiesListFilter(Actor* actor, bool flag) {
    m_pFilterActor = actor;
    m_bFilterFlag = flag;
  }
  // 0 means no target.
  uint32_t GetUID() const { return m_uiUID; }
  void SetUID(uint32_t uid) { m_uiUID = uid; }

  // The level chunks the target is looked for in: every chunk of the
  // current level without an owner; with one, the owner's chunk and the
  // level's main chunk. Appends nothing while levels are not part of the
  // engine.
  void GetLevelChunks(Array<Game::LevelChunk*>* out) const;

 protected:
  Actor* m_pOwner;
  Actor* m_pFilterActor = nullptr;
  bool m_bFilterFlag = false;
  uint32_t m_uiUID = 0;
};

// The reference to an actor: the UID is what is saved, the weak pointer what
// code uses. Every access resolves again when the pointer is null or its
// actor's UID differs.
class ActorWeakPtrHolder final : public EntityHolder {
 public:
  explicit ActorWeakPtrHolder(Actor* owner) : EntityHolder(owner) {}
  ActorWeakPtrHolder(const ActorWeakPtrHolder& other);
  ~ActorWeakPtrHolder() override;

  // A holder for `owner` from the engine's allocator.
  static EntityHolder* New(Actor* owner);

  const TYPE_INFO* GetHolderTypeInfo() const override;
  void Refresh() override;
  // The actor of that UID in the factory's map, or null.
  void ForceRefresh() override;
  // The direct children of the filter actor (or, with `onlyLayer` and no
  // filter actor, of the owner's layer); without such a scope, the actors of
  // the level chunks the reference may point into.
  EntitiesList GetEntitiesList(bool onlyLayer, const EntityFilterCallbacks* filters) const override;

  // Points at `target` and takes its UID (0 for none).
  ActorWeakPtrHolder& operator=(const Core::WeakPtr<Actor>& target);
  Actor* GetPtr();
  bool operator!();
  bool operator==(const Core::WeakPtr<Actor>& other);
  bool operator!=(const Core::WeakPtr<Actor>& other) { return !(*this == other); }
  Core::WeakPtr<Actor>& GetWeakPtr();
  operator Core::WeakPtr<Actor>&() { return GetWeakPtr(); }
  Actor* operator->() { return GetPtr(); }

 private:
  Core::WeakPtr<Actor> m_xActor;
};

// The reference to the component of one class (or a class derived from it)
// on an actor: the actor's UID is what is saved, a weak pointer to the
// component what code uses, resolved again whenever it is null or its
// actor's UID no longer matches. An actor without such a component resolves
// to null; the candidates offered are the actors that carry one.
class ComponentWeakPtrHolder final : public EntityHolder {
 public:
  ComponentWeakPtrHolder(Actor* owner, const TYPE_INFO* componentType)
      : EntityHolder(owner), m_pComponentType(componentType) {}
  ComponentWeakPtrHolder(const ComponentWeakPtrHolder& other);
  ~ComponentWeakPtrHolder() override;

  // A holder for `owner` from the engine's allocator.
  static EntityHolder* New(Actor* owner, const TYPE_INFO* componentType);
  template <class T>
  static EntityHolder* New(Actor* owner) {
    return New(owner, Core::TypeInfoTraits<T>::GetTypeInfo());
  }

  // The component class.
  const TYPE_INFO* GetHolderTypeInfo() const override { return m_pComponentType; }
  void Refresh() override;
  void ForceRefresh() override;
  // The actors an actor reference offers (ActorWeakPtrHolder) that carry
  // the class, each also passing the caller's filters.
  EntitiesList GetEntitiesList(bool onlyLayer, const EntityFilterCallbacks* filters) const override;

  // Points at the actor of `component` and takes its UID (0 for none).
  void Set(const Component* component);
  Component* GetPtr();
  template <class T>
  T* Get() {
    return static_cast<T*>(GetPtr());
  }

 private:
  const TYPE_INFO* m_pComponentType;
  Core::WeakPtr<Component> m_xComponent;
};

class EntityProperty : public Core::Intrusive {
 public:
  // Takes a reference on the holder; null makes a property without one.
  explicit EntityProperty(EntityHolder* holder = nullptr) : m_xHolder(holder) {}
  // Copies share the holder.
  EntityProperty(const EntityProperty& other) : Core::Intrusive(), m_xHolder(other.m_xHolder) {}
  EntityProperty& operator=(const EntityProperty& other) {
    m_xHolder = other.m_xHolder;
    return *this;
  }
  ~EntityProperty() override = default;

  const TYPE_INFO* GetTypeInfo() const override;
  uint32_t SizeOf() const override { return sizeof(EntityProperty); }

  EntityHolder* GetHolder() const { return m_xHolder.Get(); }
  // 0 without a holder.
  uint32_t GetUID() const;
  EntitiesList GetEntitiesList(bool onlyLayer, const EntityFilterCallbacks* filters) const;
  void SetEntitiesListFilter(Actor* actor, bool flag);
  // The actor that had `oldUID` now has another: a reference to the old UID
  // follows it and resolves again.
  void OnUIDChanged(const Actor& actor, uint32_t oldUID);

  // Equal UIDs, whatever the holders.
  bool operator==(const EntityProperty& other) const { return GetUID() == other.GetUID(); }
  bool operator!=(const EntityProperty& other) const { return !(*this == other); }

  // Text form: the UID in decimal. Reading refreshes the holder on success;
  // false when the text is no unsigned 32-bit decimal.
  static bool Serialize(const EntityProperty& property, String& out);
  static bool Deserialize(EntityProperty& property, const String& text);
  // The same for a member reached through accessors (the reflection layer's
  // member handle: value_type, Read, Write); the value read is written back.
  template <typename Member>
  static bool SerializeProperty(const Member& member, String& out) {
    EntityProperty value;
    member.Read(value);
    return Serialize(value, out);
  }
  template <typename Member>
  static bool DeserializeProperty(Member& member, const String& text) {
    EntityProperty value;
    member.Read(value);
    if (!Deserialize(value, text)) return false;
    member.Write(value);
    return true;
  }

 private:
  Core::StrongPtr<EntityHolder> m_xHolder;
};

// A list of references to actors, or to the components of one class; copies
// share the elements. Elements that reading adds are references held for
// `owner`, of the list's kind.
class EntityPropertyVector : public Array<Core::StrongPtr<EntityProperty>> {
 public:
  EntityPropertyVector() = default;
  explicit EntityPropertyVector(Actor* owner) : m_pOwner(owner) {}
  // A list whose elements reference the component of one class (or a class
  // derived from it), as ComponentWeakPtrHolder does.
  EntityPropertyVector(Actor* owner, const TYPE_INFO* elementType) : m_pOwner(owner), m_pElementType(elementType) {}
  virtual ~EntityPropertyVector() = default;
  EntityPropertyVector(const EntityPropertyVector&) = default;
  EntityPropertyVector& operator=(const EntityPropertyVector&) = default;

  virtual const TYPE_INFO* GetTypeInfo() const;
  virtual uint32_t SizeOf() const { return sizeof(EntityPropertyVector); }

  Actor* GetOwner() const { return m_pOwner; }
  void SetOwner(Actor* owner) { m_pOwner = owner; }
  // The component class the elements reference; null for actor references.
  const TYPE_INFO* GetElementType() const { return m_pElementType; }
  // A new element referencing nothing, appended: a reference to the element
  // class, or to an actor.
  EntityProperty* AddNew();

  // Text form: "{uid}" per element, joined by ",". Reading takes the brace
  // groups in order (text outside them is ignored, a group left open ends
  // the text), makes the list as long as the groups and reads each group
  // into its element, refreshing it; the first group that is no decimal
  // stops the reading with false. "" reads as an empty list.
  static bool Serialize(const EntityPropertyVector& list, String& out);
  static bool Deserialize(EntityPropertyVector& list, const String& text);
  // Through accessors the list is written back only when every group read.
  template <typename Member>
  static bool SerializeProperty(const Member& member, String& out) {
    EntityPropertyVector value;
    member.Read(value);
    return Serialize(value, out);
  }
  template <typename Member>
  static bool DeserializeProperty(Member& member, const String& text) {
    EntityPropertyVector value;
    member.Read(value);
    if (!Deserialize(value, text)) return false;
    member.Write(value);
    return true;
  }

 private:
  EntityHolder* NewHolder() const;

  Actor* m_pOwner = nullptr;
  const TYPE_INFO* m_pElementType = nullptr;
};

// A reference to a zone by its 64-bit identifier, whose high half is the UID
// of the actor owning the zone. Zones are found through a resolver that the
// zones' subsystem installs; without one no zone is found.
class ZoneHolder {
 public:
  // The zone (a reference-counted object) of that identifier, or null.
  using ZoneResolver = Core::Intrusive* (*)(uint64_t zoneUID);

  explicit ZoneHolder(Actor* owner = nullptr, bool acceptsEditorOnly = false)
      : m_pOwner(owner), m_bAcceptsEditorOnly(acceptsEditorOnly) {}
  ZoneHolder(const ZoneHolder& other);
  ZoneHolder& operator=(const ZoneHolder& other);
  virtual ~ZoneHolder() = default;

  virtual const TYPE_INFO* GetTypeInfo() const;
  virtual uint32_t SizeOf() const { return sizeof(ZoneHolder); }

  Actor* GetOwner() const { return m_pOwner; }
  void SetOwner(Actor* owner) { m_pOwner = owner; }
  uint64_t GetUID() const { return m_uiUID; }
  bool AcctepsEditorOnly() const { return m_bAcceptsEditorOnly; }
  // Stores the identifier and resolves it; a zone that cannot be found is
  // reported once, at this resolution.
  void SetUID(uint64_t uid);
  // Resolves when nothing is resolved or the identifier changed.
  void Refresh();
  void ForceRefresh();
  // The resolved zone, or null.
  Core::Intrusive* GetZoneObject() const { return m_xZone.Get(); }

  bool operator==(const ZoneHolder& other) const { return m_uiUID == other.m_uiUID; }
  bool operator!=(const ZoneHolder& other) const { return m_uiUID != other.m_uiUID; }

  // Text form: the identifier as an unsigned 64-bit decimal; a successful
  // read resolves it (without the missing-zone report).
  static bool Serialize(const ZoneHolder& holder, String& out);
  static bool Deserialize(ZoneHolder& holder, const String& text);
  template <typename Member>
  static bool SerializeProperty(const Member& member, String& out) {
    ZoneHolder value;
    member.Read(value);
    return Serialize(value, out);
  }
  template <typename Member>
  static bool DeserializeProperty(Member& member, const String& text) {
    ZoneHolder value;
    member.Read(value);
    if (!Deserialize(value, text)) return false;
    member.Write(value);
    return true;
  }

  static void SetZoneResolver(ZoneResolver resolver) { s_pfnZoneResolver = resolver; }
  static ZoneResolver GetZoneResolver() { return s_pfnZoneResolver; }

 private:
  static ZoneResolver s_pfnZoneResolver;

  Core::WeakPtr<Core::Intrusive> m_xZone;
  // The identifier the resolved zone was found under.
  uint64_t m_uiResolvedUID = 0;
  Actor* m_pOwner;
  uint64_t m_uiUID = 0;
  bool m_bAcceptsEditorOnly;
  bool m_bWarnIfMissing = false;
};

}  // namespace GameServices
}  // namespace Arvenne

QV_DECLARE_TYPE_INFO(Arvenne::GameServices::EntityProperty)
QV_DECLARE_TYPE_INFO(Arvenne::GameServices::EntityPropertyVector)
QV_DECLARE_TYPE_INFO(Arvenne::GameServices::ZoneHolder)
