// The base of every behaviour attached to an actor: meshes, lights,
// colliders, cameras, sounds, HUD items, vehicles and every game component
// derive from it. A component belongs to exactly one owner actor, which holds
// it through a strong pointer in a list sorted by priority; everything else
// refers to it through weak pointers. The base keeps only the owner, the
// priority, the per-frame callbacks the component asked for and its
// lifecycle state; derived classes keep the rest.
//
// Components are made and freed only by the object factory: each class has a
// pooled creator (component_creator.h), and when the last strong reference
// goes, Delete hands the component back to the factory, which destroys it in
// its pool.
//
// Lifecycle: created → initialised (PostObjectInit) → started → ready (the
// readiness hook reported ready) → stopped. The owners drive the moves through
// the Component* entry points, which change the state only when the hook
// succeeds. Only ready components receive the world's per-frame hooks.
//
// ComponentDesc is the stored form of one component inside an actor
// description: its class's registered type name and its property values.
#pragma once

#include <cstdint>

#include "engine/core/events/core_event_manager.h"
#include "engine/core/intrusive.h"
#include "engine/core/string_id.h"
#include "engine/gameservices/creation_desc.h"
#include "engine/reflection/member_registry.h"
#include "engine/reflection/member_registry_desc.h"

struct lua_State;

namespace Arvenne {

namespace Math {
struct Matrix34;
struct Vector3;
}  // namespace Math
namespace Graphics {
class ViewContext;
}
namespace Game {
class BitStream;
class GameContext;
class NetworkSnapshotHeader;
}  // namespace Game

namespace GameServices {

class Actor;
struct CollisionInfo;
struct PickedActor;
struct TriggerInfo;

class ComponentDesc : public Core::MemberRegistryDesc {
 public:
  ComponentDesc() = default;
  // Copies the type name and a clone of every property, in order.
  ComponentDesc(const ComponentDesc& other);
  ComponentDesc& operator=(const ComponentDesc&) = delete;
  ~ComponentDesc() override = default;

  // A copy taken from the object factory's description pool (to be given
  // back with ObjectFactory::FreeComponentDesc); null without a factory.
  ComponentDesc* Clone() const override;

  // Type names compared without regard to case, a before b.
  static bool LessThanPredicate(const ComponentDesc* a, const ComponentDesc* b);

  // The name the component's class is registered under with the factory.
  StringId m_TypeName;
};

// Kinds of resource that component members may name, in the order in which
// LoadResources offers each member to their loaders. Models come last: they
// are not loaded but reloaded from the path they already hold.
enum ResourceKind : int32_t {
  E_RESOURCE_MATERIAL = 0,
  E_RESOURCE_EFFECT,
  E_RESOURCE_SKINSET,
  E_RESOURCE_TEXTURE,
  E_RESOURCE_FONT,
  E_RESOURCE_AUTOMATE,
  E_RESOURCE_PHYSICAL_MATERIAL,
  E_RESOURCE_ANIMATION,
  E_RESOURCE_MODEL,
  E_RESOURCE_KIND_COUNT,
};

// Loads the resource one member names when the member is of a type this
// loader serves (a resource wrapper of its kind, a reference to one, or an
// array of them) and returns true; false passes the member on to the next
// kind. A loader that fails to load logs and keeps its default resource: it
// still returns true.
using ResourceLoader = bool (*)(const Core::AbstractMember& member, CreationDesc& desc,
                                Core::SerializationContext& context, const Core::WeakPtr<Actor>& owner);

class Component : public Core::MemberRegistry, public Core::EventListener {
  QV_MEMBER_REGISTRY(Component);

 public:
  enum State : int8_t {
    E_STATE_CREATED = 0,
    E_STATE_INITIALIZED = 1,
    E_STATE_STARTED = 2,
    E_STATE_READY = 3,
    E_STATE_STOPPED = 4,
    // Taken off its actor by ObjectFactory::RemoveComponent.
    E_STATE_REMOVED = 5,
  };

  // Per-frame hooks a component can ask the world for; the value is the bit
  // number in the callback mask.
  enum CallbackType : int32_t {
    E_CALLBACK_MANAGE = 0,
    E_CALLBACK_POST_MANAGE = 1,
    E_CALLBACK_POST_UPDATE = 2,
    E_CALLBACK_RENDER_DEBUG = 3,
    E_CALLBACK_DRAW_GIZMO = 4,
    E_CALLBACK_BEFORE_PHYSICS_STEP = 5,
    E_CALLBACK_AFTER_PHYSICS_STEP = 6,
    E_CALLBACK_SHIFT = 7,
  };

  static constexpr int16_t s_iDefaultComponentPriority = 0;

  // The creation description is not read by the base.
  Component(Actor& owner, CreationDesc& desc);
  ~Component() override;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  Actor* GetOwner() const { return m_pOwner; }
  // Whether the owner is started. The owner keeps this copy of its own flag
  // as it starts and stops, so that the world's passes decide whether to
  // call the component without reading the actor.
  bool IsOwnerStarted() const { return m_bOwnerStarted; }
  int GetPriority() const { return m_iPriority; }
  uint8_t GetCallbacks() const { return m_uiCallbacks; }
  bool HasCallback(CallbackType type) const { return ((m_uiCallbacks >> type) & 1u) != 0; }
  int8_t GetComponentState() const { return m_iState; }
  int8_t GetInternalState() const { return m_iState; }
  void SetComponentState(int8_t state) { m_iState = state; }

  // Records the callback in the mask. Every type is recorded, the debug
  // render and gizmo passes included, because the world dispatches those
  // too. A component whose actor is already in the world (started, in a
  // chunk that the world lists) is queued for the new list at once. There is
  // no way to clear a bit.
  void RegisterCallback(CallbackType type);

  // ---- Lifecycle entry points: each runs its hook and moves the state only
  // when the hook succeeds (and, for the iterative and readiness forms,
  // reports done or ready). A failure is returned unchanged.
  int ComponentPostObjectInit(CreationDesc& desc);
  int ComponentStart(Game::GameContext& context);
  int ComponentStartIterative(Game::GameContext& context, bool& done);
  int ComponentUpdateTillReady(Game::GameContext& context, float& progress, bool& ready);
  int ComponentStop(Game::GameContext& context);
  int ComponentStopIterative(Game::GameContext& context, bool& done);

  // ---- Reflection
  using MemberRegistry::Deserialize;
  using MemberRegistry::Serialize;
  // Without a description nothing changes.
  int Deserialize(Core::SerializationContext& context, const Core::MemberRegistryDesc* desc) override;
  // Writes the class's type name into the description when it is a
  // ComponentDesc, then every property that differs from the reference.
  int Serialize(Core::SerializationContext& context, Core::MemberRegistryDesc& out,
                const Core::MemberRegistryDesc* reference) const override;
  void Deserialize(Core::SerializationContext& context, const ComponentDesc* desc);
  void Serialize(Core::SerializationContext& context, ComponentDesc& out, const ComponentDesc* defaults) const;

  void OnEvent(Core::EventChannelID channel, const Core::Event& event) override {}

  // An actor's UID changed from `oldUID`: every actor reference among the
  // component's members (single or listed) that named the old UID now names
  // the actor's current one.
  virtual void OnUIDChanged(const Actor& actor, uint32_t oldUID);

  // ---- Per-frame hooks called by the world while the component is ready
  virtual int Manage(Game::GameContext& context) { return 0; }
  virtual int PostManage(Game::GameContext& context) { return 0; }
  virtual int PostUpdate(Game::GameContext& context) { return 0; }
  virtual int RenderDebug(Game::GameContext& context) { return 0; }
  virtual int OnShift(Game::GameContext& context, const Math::Vector3& shift) { return 0; }
  virtual int BeforePhysicsStep(Game::GameContext& context) { return 0; }
  virtual int AfterPhysicsStep(Game::GameContext& context) { return 0; }
  // True when this step's BeforePhysicsStep only reads the physics scene and
  // shared state and writes nothing but what its own actor owns: the world
  // then runs the hooks of such components of one class, next in its pass,
  // side by side on the task scheduler. Their results may not depend on
  // their order, so that the step comes out the same on any number of
  // threads. Asked on the pass's thread just before the hook.
  virtual bool CanStepBesidePeers() const { return false; }
  virtual int DrawGizmo(const Graphics::ViewContext& view) { return 0; }

  // ---- Notifications
  virtual void OnTimedEvent(Core::EventChannelID channel, const Core::Event& event, uint64_t time) {}
  virtual void OnCollisionPhysics(const CollisionInfo& info) {}
  virtual void OnTriggerPhysics(const TriggerInfo& info) {}
  virtual void OnCollisionGameplay(const CollisionInfo& info) {}
  virtual void OnTriggerGameplay(const TriggerInfo& info) {}
  virtual void OnTriggerAction(const TriggerInfo& info) {}
  virtual void Select(const Graphics::ViewContext* view, const PickedActor* picked) {}
  virtual void UnSelect() {}
  virtual bool ShouldOwnerBeDynamic() const { return false; }
  virtual bool CanOwnerBeFrozen() const { return true; }
  // Offers every member not flagged 4 to the resource loaders, kind by kind
  // in ResourceKind order; the first that accepts it ends its turn. Never
  // fails as a whole.
  virtual void LoadResources(CreationDesc& desc, Core::SerializationContext& context);
  virtual void OnActorPropertyModified(const StringId& property, bool flag) {}
  virtual void OnChildrenActorPropertyModified(uint32_t uid, int depth, const StringId& property, bool flag) {}
  virtual void OnParentActorPropertyModified(uint32_t uid, int depth, const StringId& property, bool flag) {}
  virtual void WriteNetworkSnapshot(Game::BitStream* stream) {}
  virtual uint64_t GetPreciseSnapshotTime() { return 0; }
  virtual void ReadNetworkSnapshot(Game::BitStream* stream, const Game::NetworkSnapshotHeader& header) {}
  virtual void OnTeleport(const Math::Matrix34& matrix) {}

  // Hidden by classes that register nested types or script functions.
  static int RegisterSubTypes(bool) { return 0; }
  static void RegisterScriptFunction(lua_State* state) {}

  // The loader of one kind of resource, installed by its subsystem; null
  // removes it. Loaders are installed at start-up, on the main thread.
  static void SetResourceLoader(ResourceKind kind, ResourceLoader loader);
  static ResourceLoader GetResourceLoader(ResourceKind kind);

  // Member flag bit that keeps a member away from LoadResources.
  static constexpr uint32_t c_uiMemberFlagNoResourceLoad = 4;

 protected:
  // ---- Lifecycle hooks (0 or a failure code)
  virtual int PostObjectInit(CreationDesc& desc) { return 0; }
  virtual int Start(Game::GameContext& context) { return 0; }
  // Calls Start; done on success.
  virtual int StartIterative(Game::GameContext& context, bool& done);
  // Ready at once, progress 1.
  virtual int UpdateTillReady(Game::GameContext& context, float& progress, bool& ready);
  virtual int Stop(Game::GameContext& context) { return 0; }
  // Calls Stop; done on success.
  virtual int StopIterative(Game::GameContext& context, bool& done);

  // Leaves the engine world's lists, then goes back to the object factory,
  // which owns the memory.
  void Delete() override;

  // Order of the component in its actor and in the world's lists, lower
  // first; derived classes set their own in their constructor.
  int16_t m_iPriority = s_iDefaultComponentPriority;

 private:
  friend class Actor;

  Actor* m_pOwner;
  uint8_t m_uiCallbacks = 0;
  int8_t m_iState = E_STATE_CREATED;
  bool m_bOwnerStarted = false;
};

}  // namespace GameServices
}  // namespace Arvenne

QV_DECLARE_TYPE_INFO(Arvenne::GameServices::Component)
