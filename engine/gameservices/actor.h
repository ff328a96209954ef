// The engine's scene object. Every object of a level is an actor: a car, a
// camera, a light, a trigger, a layer of a level, the root of a level chunk.
// An actor has a name and a unique identifier (UID), sits in a parent and
// children hierarchy, owns an ordered list of components that carry all its
// behaviour, and owns one scene-graph node that holds its local and world
// transforms (the actor keeps no transform of its own).
//
// Actors are made, linked and destroyed only by the object factory, which
// hands out UIDs, keeps the UID map and owns the actors' memory. They are
// reference counted as Intrusive objects so that weak pointers can observe
// them, but the count never frees them: only the factory does.
//
// The members are spread over three files: actor.cpp (identity, hierarchy,
// components, notices), actor_transform.cpp and actor_lifecycle.cpp (start,
// stop, readiness, initialisation). Everything runs on the main thread.
#pragma once

#include <cstdint>

#include "engine/core/array.h"
#include "engine/core/bitfield.h"
#include "engine/core/events/event.h"
#include "engine/core/intrusive.h"
#include "engine/core/list.h"
#include "engine/core/string.h"
#include "engine/core/string_enumeration.h"
#include "engine/core/string_id.h"
#include "engine/gameservices/component.h"
#include "engine/gameservices/creation_desc.h"
#include "engine/math/matrix.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"
#include "engine/memory/allocator.h"
#include "engine/reflection/member_registry.h"

namespace Arvenne {

namespace Graphics {
class GraphNode;
}
namespace Game {
class GameContext;
class LevelChunk;
}  // namespace Game

namespace GameServices {

class ActorDesc;
class ComponentWorkList;
class ObjectFactory;

// Result of UpdateTillReadyBlocking when the subtree stops making progress.
constexpr int c_iResultActorNotReady = 0x10060;

class Actor : public Core::MemberRegistry {
  QV_MEMBER_REGISTRY(Actor);

 public:
  enum Type : int32_t {
    E_TYPE_CLASSIC = 0,
    E_TYPE_LAYER = 1,
    E_TYPE_LEVELCHUNK = 2,
  };

  // Bits of the flag byte.
  enum Flag : uint8_t {
    E_FLAG_SELECTED = 0x01,
    E_FLAG_LINKED_TO_CAMERA = 0x02,
    E_FLAG_INITIALIZED = 0x04,
    E_FLAG_LOCKED = 0x08,
    E_FLAG_STARTED = 0x10,
    E_FLAG_FROZEN = 0x20,
    E_FLAG_STATIC = 0x40,
    E_FLAG_ACCEPTS_CHILDREN = 0x80,
  };

  using ComponentList = Array<Core::StrongPtr<Component>>;
  using ActorList = Array<Actor*>;

  // ---- Identity
  const String& GetName() const { return m_sName; }
  // The node keeps the name it was given at construction.
  void SetName(const String& name) { m_sName = name; }
  uint32_t GetUID() const { return m_uiUID; }
  Type GetType() const { return m_eType; }
  void SetType(Type type) { m_eType = type; }
  bool IsClassic() const { return m_eType == E_TYPE_CLASSIC; }
  bool IsLayer() const { return m_eType == E_TYPE_LAYER; }
  bool IsLevelChunk() const { return m_eType == E_TYPE_LEVELCHUNK; }
  int GetActorIndex() const { return m_iActorIndex; }
  // The names from the level chunk (or the root) down to this actor, each
  // followed by a dot, behind the chunk's path name and a colon when the
  // actor belongs to a chunk: "Stage01:Cars.Car.".
  String GetFullPath() const;
  static ObjectFactory* GetFactory();
  // The process runs as an editor (the game context says so).
  static bool IsEditorMode();
  // The archetype description the actor instantiates (set by the factory).
  const ActorDesc* GetDesc() const { return m_pDesc; }
  void SetDesc(const ActorDesc* desc) { m_pDesc = desc; }
  // The actor instantiates a whole archetype file / a child inside one.
  bool IsPrefabInstance() const;
  bool IsPrefabInstanceSubchild() const;
  // The first child whose archetype description, or one further along its
  // archetype chain, has that UID; null when none.
  Actor* FindPrefabChild(uint32_t uid) const;
  // Maps the actors created for `desc`'s children (recursively) to the UIDs
  // those children bear in the archetype; a child not found is logged and
  // skipped.
  void GetPrefabChildren(const ActorDesc* desc, map<Actor*, uint32_t>& out);
  // References the archetype's components hold by the archetype's own UIDs
  // are turned into references to the actors created for them (null: the
  // actor's own archetype description).
  void UpdateInternalPrefabLinks(const ActorDesc* desc);

  // True when `id` fits `selection`, the selection bits (0 to 27) and the
  // class bits (28 to 31) tested apart: an id's non-zero part must be all
  // set in the selection's same part, unless that part of the selection is 0.
  static bool IsLoadIdCoherent(uint32_t id, uint32_t selection);

  // ---- Hierarchy
  Actor* GetParent() const { return m_pParent; }
  bool HasParent() const { return m_pParent != nullptr; }
  bool HasChildren() const { return m_oChildren.size() > 0; }
  ActorList& GetChildrenList() { return m_oChildren; }
  const ActorList& GetChildrenList() const { return m_oChildren; }
  // Appends the children in order; without `directOnly`, each child's
  // descendants follow it (pre-order).
  void GetChildrenList(ActorList& out, bool directOnly) const;
  // Appends every descendant, pre-order; not the actor itself.
  void GetHierarchy(list<Actor*>& out);
  // The first direct child of that name (byte-wise), or null.
  Actor* FindChild(const String& name) const;
  // Children in order, each child's subtree searched before the next child
  // when `recursive`; null when none has the name.
  Actor* GetChildByName(const String& name, bool recursive);
  Actor* GetNextActorSibling() const;
  Actor* GetPrevActorSibling() const;
  uint32_t GetNextSiblingUID() const;
  uint32_t GetPrevSiblingUID() const;
  // This actor or its nearest ancestor of that type; null when none.
  Actor* GetLayer();
  const Actor* GetLayer() const;
  Actor* GetLevelChunkActor();
  const Actor* GetLevelChunkActor() const;
  // The level chunk whose root actor is this actor's level-chunk actor: one
  // of the world's chunks, else one of the current level's; null for an actor
  // outside chunks.
  Game::LevelChunk* GetLevelChunk() const;
  // Re-attaches the node by the node parent rule: under the parent's node or
  // the main scene's root; detached when frozen outside the editor; under the
  // active camera when linked to it.
  void UpdateLink();
  void LinkToCam();

  // ---- Components
  const ComponentList& GetComponents() const { return m_oComponents; }
  int GetComponentCount() const { return m_oComponents.size(); }
  // The caller keeps `index` below GetComponentCount.
  Component* GetComponent(int index) const { return m_oComponents[index].Get(); }
  // The first component whose class is `typeName` or derives from it.
  Component* GetComponent(const StringId& typeName) const;
  // The first component whose own class is `typeName`.
  Component* GetComponentExact(const StringId& typeName) const;
  // The first component whose class is `type` or derives from it.
  Component* GetComponentIntern(const TYPE_INFO* type) const;
  template <class T>
  T* GetComponent() const {
    return static_cast<T*>(GetComponentIntern(Core::TypeInfoTraits<T>::GetTypeInfo()));
  }
  // Appends every own component of that kind in order, then, when
  // `recursive`, those of each child's subtree in turn.
  void GetComponentsOfKind(Array<Component*>& out, const TYPE_INFO* type, bool recursive) const;

  // ---- Flags
  bool IsSelected() const { return HasFlag(E_FLAG_SELECTED); }
  bool IsLinkedToCam() const { return HasFlag(E_FLAG_LINKED_TO_CAMERA); }
  bool IsInitialized() const { return HasFlag(E_FLAG_INITIALIZED); }
  bool IsStarted() const { return HasFlag(E_FLAG_STARTED); }
  bool IsLocked() const { return HasFlag(E_FLAG_LOCKED); }
  void SetLocked(const bool& locked) { SetFlag(E_FLAG_LOCKED, locked); }
  // Setting the bit alone moves no node: the node parent rule applies it.
  bool IsFrozen() const { return HasFlag(E_FLAG_FROZEN); }
  void SetFrozen(bool frozen) { SetFlag(E_FLAG_FROZEN, frozen); }
  // This actor and every descendant; no node is re-attached.
  void SetHierarchyFrozen(bool frozen);
  bool GetStatic() const { return HasFlag(E_FLAG_STATIC); }
  bool AcceptsChildren() const { return HasFlag(E_FLAG_ACCEPTS_CHILDREN); }
  void SetAcceptsChildren(const bool& accepts) { SetFlag(E_FLAG_ACCEPTS_CHILDREN, accepts); }
  bool GetNetworkOwnership() const { return (m_uiFlags2 & 0x01) != 0; }
  void SetNetworkOwnership(bool owned) { m_uiFlags2 = owned ? (m_uiFlags2 | 0x01) : (m_uiFlags2 & ~0x01); }
  uint8_t GetFlags() const { return m_uiFlags; }
  bool IsEditorVisible() const { return true; }
  void SetEditorVisible(bool visible, bool recursive) {}
  const Core::Bitfield& GetMasks() const { return m_oMasks; }
  void SetMasks(uint32_t masks) { m_oMasks = masks; }
  // The selective-load identifier of the description the actor came from.
  const Core::Bitfield& GetSelectiveLoadId() const { return m_oSelectiveLoadId; }
  void SetSelectiveLoadId(uint32_t id) { m_oSelectiveLoadId = id; }

  // ---- Scene-graph node and transforms (actor_transform.cpp)
  Graphics::GraphNode* GetNode() const { return m_xNode.Get(); }
  const Math::Matrix34& GetLocalMatrix() const;
  const Math::Matrix34& GetWorldMatrix() const;
  Math::Vector3 GetPos() const;
  // Stale until the scene graph's update after a local change.
  Math::Vector3 GetWorldPos() const;
  Math::Vector3 GetScale() const;
  Math::Vector3 GetWorldScale() const;
  Math::Quaternion GetQuaternion() const;
  Math::Quaternion GetWorldQuaternion() const;
  Math::Vector3 GetRotRad() const;
  Math::Vector3 GetRotDeg() const;
  Math::Vector3 GetWorldRotRad() const;
  // Writers of the local transform mark the node; the world follows at the
  // next hierarchy update.
  void SetLocalMatrix(const Math::Matrix34& m);
  void SetPos(const Math::Vector3& position);
  void SetQuaternion(const Math::Quaternion& q);
  void SetRotDeg(const Math::Vector3& degrees);
  // Radians; the previous rotation is discarded.
  void SetRotZ(float angle);
  // Each component is raised to at least 0.001.
  void SetScale(const Math::Vector3& scale);
  void RotateLocal(const Math::Quaternion& q);
  // Adds to the scale, without lower limit.
  void ScaleLocal(const Math::Vector3& delta);
  // Moves the actor by `delta` in its parent's frame.
  void Translate(const Math::Vector3& delta);
  // Jumps to `m` (local) and tells every component, so physical ones move
  // their bodies without sweeping.
  void TeleportTo(const Math::Matrix34& m);
  // Places the actor from a description's placement: position, rotation in
  // degrees and scale (not clamped). Both matrices are current afterwards.
  void SetPlacement(const Math::Vector3& position, const Math::Vector3& rotationDegrees, const Math::Vector3& scale);
  void SetPlacement(const ActorDesc* desc);
  // World writers take effect at once.
  void SetWorldMatrix(const Math::Matrix34& m);
  void SetWorldPos(const Math::Vector3& position);
  void SetWorldQuaternion(const Math::Quaternion& q);
  void SetWorldScale(const Math::Vector3& scale);

  // Euler angles (radians, Rz·Rx·Ry order) of a rotation; at x = ±90° the y
  // angle reads 0 and the whole yaw is in z.
  static Math::Vector3 QuaternionToEuler(const Math::Quaternion& q);

  // ---- Start, stop, readiness (actor_lifecycle.cpp). Every result is 0 or
  // the first component failure, unchanged.
  // Initialises every component (failures logged, not fatal), attaches the
  // node and flags the actor initialised.
  void PostObjectInit(CreationDesc& desc);
  // Starts the subtree in priority order, then waits for readiness.
  int Start();
  // Stops the subtree, reverse start order.
  int Stop();
  // Collect the subtree's components into the caller's list (which the
  // caller runs) and set or clear the actors' started flags.
  int StartRecursive(ComponentWorkList* list, bool sorted);
  int StopRecursive(ComponentWorkList* list, bool sorted);
  int UpdateTillReadyRecursive(ComponentWorkList* list, bool sorted);
  // One readiness round over the subtree: `ready` when every started
  // component reported ready, `progress` the smallest progress reported.
  int UpdateTillReady(Game::GameContext& context, float& progress, bool& ready);
  // Rounds of UpdateTillReady until the subtree is ready, yielding the
  // processor between rounds. After 10,000 rounds in which neither the
  // readiness nor the smallest progress changed it gives up with
  // c_iResultActorNotReady, naming the component that held it back.
  int UpdateTillReadyBlocking();
  static constexpr int c_iMaxRoundsWithoutProgress = 10000;

  // ---- Property notices: travel to the components, up to the root and down
  // to every descendant; nothing passes before the actor is initialised.
  void OnPropertyModified(const StringId& property, bool flag) override;
  virtual void OnChildrenActorPropertyModified(uint32_t uid, int depth, const StringId& property, bool flag);
  virtual void OnParentActorPropertyModified(uint32_t uid, int depth, const StringId& property, bool flag);
  // Tells every component (and, when `recursive`, every descendant's) that
  // `actor`'s UID changed from `oldUID`.
  void OnUIDChanged(const Actor& actor, uint32_t oldUID, bool recursive);

  // ---- Reflection
  static int RegisterSubTypes(bool) { return 0; }

  // ---- Statics
  // Every live actor; an actor's index is its position. Removal swaps the
  // last actor into the hole, so the order is not creation order.
  static Array<Actor*> s_oActors;
  // Read by the destructor: destroy the children too, or hand them to the
  // grandparent. Set for the duration of a deletion by
  // ObjectFactory::DestroyActor.
  static bool s_bDeleteWithChildren;
  static const Core::StringEnumeration* s_oDefaultSelectiveLoadMask;
  static const StringId& GetEditorVisibleId();
  // "ChildActorAdded" and "ChildActorRemoved", one pointer argument (the
  // child); sent on channel 0 in the editor.
  static const Core::EventDef& GetChildActorAddedEvent();
  static const Core::EventDef& GetChildActorRemovedEvent();

 protected:
  friend class ObjectFactory;
  // Clears the parent of an actor it takes out.
  friend class Game::LevelChunk;
  // Start and stop the children of a tile as the tile comes and goes.
  friend class TileSpawner;
  friend class TileNotifier;

  // The factory argument is not kept: GetFactory answers the singleton.
  Actor(const String& name, uint32_t uid, ObjectFactory& factory);
  ~Actor() override;
  Actor(const Actor&) = delete;
  Actor& operator=(const Actor&) = delete;

  // Reached only through a reference count that dropped to zero: refused
  // with an error, the actor stays alive.
  void Delete() override;

  // Leaves the former parent's list, takes the new parent and re-attaches
  // the node; does not enter the new parent's list (LinkActorTo does).
  void SetParent(Actor* parent, bool sendEvents);
  void SendPropertyModified(const StringId& property, bool flag);
  // Releases the components from the last to the first.
  void ReleaseComponents();
  // Inserts after every component of lower or equal priority.
  void InsertComponent(Component* component);
  // Takes the component out of the list; false when it is not there.
  bool RemoveComponentFromList(Component* component);

  int InternalStart(bool child, ComponentWorkList* list, bool sorted);
  int InternalStop(ComponentWorkList* list, bool sorted);
  int InternalUpdateTillReady(ComponentWorkList* list, bool sorted);

 private:
  void SetStaticProperty(const bool& isStatic);
  bool HasFlag(uint8_t flag) const { return (m_uiFlags & flag) != 0; }
  void SetFlag(uint8_t flag, bool on) { m_uiFlags = on ? (m_uiFlags | flag) : (m_uiFlags & ~flag); }
  // Sets the started flag and every component's copy of it.
  void SetStarted(bool started);
  // Marks the local matrix changed.
  void MarkLocalDirty();
  // Writes a block R(q)·S(scale) with translation `t` into the local matrix.
  void WriteLocal(const Math::Quaternion& q, const Math::Vector3& scale, const Math::Vector3& translation);
  void WriteWorld(const Math::Quaternion& q, const Math::Vector3& scale, const Math::Vector3& translation);
  struct ReadinessRound;
  // One readiness round over the subtree, accumulated into `round`.
  int UpdateTillReadyRound(Game::GameContext& context, ReadinessRound& round);
  bool HasStartedComponent() const;
  // Removes the actor's last occurrence from its parent's children.
  void LeaveParentList();

  int32_t m_iActorIndex = -1;
  const ActorDesc* m_pDesc = nullptr;
  String m_sName;
  uint32_t m_uiUID;
  Actor* m_pParent = nullptr;
  Type m_eType = E_TYPE_CLASSIC;
  ComponentList m_oComponents;
  Core::StrongPtr<Graphics::GraphNode> m_xNode;
  ActorList m_oChildren;
  uint8_t m_uiFlags = E_FLAG_ACCEPTS_CHILDREN;
  uint8_t m_uiFlags2 = 0x01;
  Core::Bitfield m_oMasks;
  Core::Bitfield m_oSelectiveLoadId;
};

}  // namespace GameServices
}  // namespace Arvenne

QV_DECLARE_TYPE_INFO(Arvenne::GameServices::Actor)
