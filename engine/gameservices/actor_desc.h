// The stored form of an actor and its subtree: name, UID, placement, flags,
// masks, the descriptions of its components and of its children. Level and
// archetype files are read into trees of descriptions; the object factory
// builds actors from them.
//
// A description may inherit from an archetype (the root of an archetype file
// or a child description inside one): it takes over the archetype's
// placement, components and children, overrides what it states itself,
// drops the inherited components and children it lists as ignored and adds
// its own. Flatten resolves the effective components and placement of one
// description, FillSubActorsList its effective children, Collapse a whole
// archetype-free copy of the tree.
//
// Ownership: a description owns its component and child descriptions; the
// archetype and parent pointers do not own. Descriptions come from the
// object factory's pool (AllocateActorDesc) or, for Clone, from the heap;
// each remembers which, and Release gives it back the way it came.
#pragma once

#include <cstdint>
#include <utility>

#include "engine/core/array.h"
#include "engine/core/string.h"
#include "engine/core/string_id.h"
#include "engine/gameservices/component.h"
#include "engine/math/matrix.h"
#include "engine/math/vector.h"
#include "engine/memory/allocator.h"

namespace Arvenne::GameServices {

class ComponentDescArray : public Array<ComponentDesc*> {
 public:
  // Frees every element through the object factory (dropped without one)
  // and empties the array; nothing for null.
  static void FreeAllDesc(ComponentDescArray* array);
};

class ActorDesc {
 public:
  using ChildPair = std::pair<uint32_t, ActorDesc*>;
  using ChildList = Array<ChildPair>;

  enum Flag : uint8_t {
    E_FLAG_FROZEN = 0x01,
    E_FLAG_STATIC = 0x02,
    E_FLAG_ACCEPTS_CHILDREN = 0x04,
    E_FLAG_DRAW_GIZMOS = 0x08,
    E_FLAG_LOCKED = 0x10,
    // Set on the root description of every archetype loaded from a file.
    E_FLAG_ARCHETYPE_ROOT = 0x20,
  };
  // Flatten and Collapse carry bits 0 to 4; Clone carries the root bit too.
  static constexpr uint8_t c_uiInheritedFlags = 0x1F;
  static constexpr uint8_t c_uiClonedFlags = 0x3F;
  static constexpr uint32_t c_uiDefaultMasks = 5;
  // Placement values closer than this to their default count as unstated.
  static constexpr float c_fDefaultTolerance = 0.0001f;

  ActorDesc();
  ~ActorDesc();
  ActorDesc(const ActorDesc&) = delete;
  ActorDesc& operator=(const ActorDesc&) = delete;

  // Gives `desc` back the way it was allocated: to the factory's pool (only
  // dropped when the factory is gone) or to the heap. Ignores null.
  static void Release(ActorDesc* desc);
  bool IsFromPool() const { return m_bFromPool; }

  // Frees the component descriptions and their storage and resets the
  // placement to the origin, no rotation, unit scale.
  void ClearComponents();
  // Frees every child description; the list keeps its storage.
  void ClearChildren();

  ComponentDesc* FindComponentDesc(StringId typeName) const;
  int FindComponentDescIndex(StringId typeName) const;
  // The own description of that type; else, when `recursive`, the first
  // found in the children's subtrees, in order.
  ComponentDesc* GetComponent(const StringId& typeName, bool recursive) const;
  // The first child pair of that UID; end() of the children when none.
  ChildPair* FindChild(uint32_t uid);
  const ChildPair* FindChild(uint32_t uid) const;
  // The first child pair whose description's archetype has that UID.
  ChildPair* FindPrefabChild(uint32_t uid);
  const ChildPair* FindPrefabChild(uint32_t uid) const;
  // `other` lies on the archetype chain (this description not counted).
  bool Inherits(const ActorDesc* other) const;
  // No component description holds a static property.
  bool IsEmpty() const;

  static bool IsDefaultPosition(const Math::Vector3& v);
  static bool IsDefaultRotation(const Math::Vector3& v);
  static bool IsDefaultScale(const Math::Vector3& v);
  Math::Matrix34 GetLocalMatrix() const;
  // The parents' local matrices times this one.
  Math::Matrix34 GetWorldMatrix() const;

  // Properties of `from` win, properties only in `to` stay.
  static void FillCompDesc(const ComponentDesc* from, ComponentDesc* to);

  // Writes the effective description (inherited values first, own ones
  // over them) into `out`, normally freshly constructed.
  void Flatten(ActorDesc* out) const;
  // Appends the effective children: inherited ones first, own ones after
  // (an own child deriving from an inherited one replaces it, at the end),
  // ignored UIDs removed. `recursive` follows each own child at once with
  // its own list.
  void FillSubActorsList(ChildList& out, bool recursive) const;
  // A deep copy with every inheritance resolved; the copy has no archetype.
  void Collapse(ActorDesc* out) const;
  // Strips the inheritance that comes from being a child inside an
  // archetype instance, down the tree, stopping at links to whole archetypes.
  void CollapseOutofPrefab();
  // A heap copy (given back by Release) under `parent`; masks and the
  // selective-load id keep their constructor values.
  ActorDesc* Clone(bool withChildren, const ActorDesc* parent) const;
  // Points every link to `old` along the archetype chains of this tree at
  // `replacement`.
  void OnArchetypeChanged(const ActorDesc* old, const ActorDesc* replacement);
  // Takes out of the tree (into `removed`, not freed) every child that is
  // `gone` or inherits from it.
  void OnArchetypeDestroyed(const ActorDesc* gone, Array<ActorDesc*>& removed);

  // ---- Archetype cache (main thread)
  // The cached archetype of that file, read by the level serializer on
  // first use; a file that cannot be read is logged and null is returned
  // (never cached, so a later call tries again).
  static const ActorDesc* GetActorArchetype(StringId path);
  // Enters an archetype read elsewhere (the cache owns it from now on; it
  // is marked an archetype root and named by its path). A path already
  // cached keeps its first description and `desc` is released.
  static const ActorDesc* AddActorArchetype(StringId path, ActorDesc* desc);
  // Frees every cached archetype; live actors that instantiate one of them
  // forget it.
  static void CleanArchetypes();

  String m_sName;
  uint32_t m_uiUID = 0;
  ComponentDescArray m_oComponents;
  Math::Vector3 m_vPosition;
  Math::Vector3 m_vRotation;
  Math::Vector3 m_vScale;
  ChildList m_oChildren;
  Array<uint32_t> m_oIgnoredChildren;
  Array<StringId> m_oIgnoredComponents;
  const ActorDesc* m_pArchetype = nullptr;
  ActorDesc* m_pParent = nullptr;
  uint32_t m_uiMasks = c_uiDefaultMasks;
  uint32_t m_uiSelectiveLoadId = 0;
  uint8_t m_uiFlags = 0;

  bool HasFlag(uint8_t flag) const { return (m_uiFlags & flag) != 0; }
  void SetFlag(uint8_t flag, bool on) { m_uiFlags = on ? (m_uiFlags | flag) : (m_uiFlags & ~flag); }
  bool IsArchetypeRoot() const { return HasFlag(E_FLAG_ARCHETYPE_ROOT); }

 private:
  friend class ObjectFactory;

  // Merges the direct archetype in (what is unstated here) and inherits
  // from the archetype's own archetype instead.
  void FlattenOneLevel();
  // A new component description of that type with the type's defaults,
  // appended; null without a factory.
  ComponentDesc* AddDefaultComponent(StringId typeName);
  void RemoveFirstComponentOfType(StringId typeName);

  static map<StringId, ActorDesc*> s_oActorArchetypes;

  bool m_bFromPool = false;
};

}  // namespace Arvenne::GameServices
