// Arvenne::Physics::Actor - the engine's rigid body: static or dynamic, made
// of shapes, carried by a scene-graph node (its owner), entered into at most
// one scene, linked to other actors by joints.
//
// The class holds the engine-side state every user relies on; the simulator
// body lives in the concrete actor of the back end (BtActorWrapper), which
// PhysicsFactory::CreateActor makes from an ActorDesc. Operations that only
// a simulator body can answer are virtual here with neutral base bodies.
//
// Flag words (kept apart, as their users expect):
//   body flags  (SetBodyFlag)  2 kinematic, 4 gravity off, 8 simulation off
//                              (no motion, no contact, forces and sleep
//                              requests ignored)
//   actor flags (SetActorFlag) 2 collision off (no shape simulates)
#pragma once

#include <cstdint>

#include "engine/core/array.h"
#include "engine/core/intrusive.h"
#include "engine/memory/allocator.h"
#include "engine/math/geometry.h"
#include "engine/math/matrix.h"
#include "engine/physics/owner_node.h"
#include "engine/physics/physics_query.h"
#include "engine/physics/physics_shape.h"
#include "engine/physics/wrapper_param.h"
#include "engine/resource/four_cc.h"

namespace Arvenne::Physics {

class Engine;
class Joint;
class Material;
class Scene;

namespace Body {
enum Flag : uint32_t {
  E_KINEMATIC = 2,
  E_DISABLE_GRAVITY = 4,
  E_DISABLE_SIMULATION = 8,
};
}  // namespace Body

struct BodyDesc {
  // Bit values of m_uiFlags.
  enum Flag : uint32_t {
    E_FLAG_KINEMATIC = 1u << 1,
    E_FLAG_DISABLE_GRAVITY = 1u << 2,
  };

  float m_fMass = 0.0f;
  // In the actor's frame.
  Math::Vector3 m_vCenterOfMass{0.0f, 0.0f, 0.0f};
  // -1 keeps the simulator's default.
  float m_fLinearDamping = -1.0f;
  float m_fAngularDamping = -1.0f;
  float m_fMaxAngularVelocity = -1.0f;
  float m_fSleepLinearVelocity = -1.0f;
  float m_fSleepAngularVelocity = -1.0f;
  int32_t m_iSolverPositionIterationCount = -1;
  int32_t m_iSolverVelocityIterationCount = -1;
  uint32_t m_uiFlags = 0;
};

struct ActorDesc {
  using ShapeDescArray = Array<ShapeDesc*, 0, Memory::OT_PhysicsLib>;
  // Bit values of m_iActorFlags.
  enum Flag : int32_t { E_FLAG_COLLISION_DISABLED = 1 << 1 };

  ActorDesc() = default;
  ActorDesc(const ActorDesc&) = default;
  ActorDesc& operator=(const ActorDesc&) = default;
  // Frees the array of shape-description pointers, not the descriptions.
  ~ActorDesc() = default;

  Graphics::GraphNode* m_pOwner = nullptr;
  Scene* m_pScene = nullptr;
  // Null makes a static actor. Not owned.
  const BodyDesc* m_pBodyDesc = nullptr;
  // World pose, scale included; the identity when unset.
  WrapperParam<Math::Matrix44> m_xGlobalPose;
  // Not owned: whoever filled them frees them.
  ShapeDescArray m_aShapeDescs;
  int32_t m_iActorFlags = 0;
  bool m_bExclude = false;
  // Handed to the actor as its user data (the game actor).
  void* m_pUserData = nullptr;
};

class Actor {
 public:
  enum SleepFlag : int32_t { E_SLEEP = 0, E_WAKE_UP = 1, E_SLEEP_NONE = 2 };
  // The simulator's force modes are force, impulse, velocity change and
  // acceleration; modes 3 and 4 act as force.
  enum ForceMode : int32_t {
    E_FORCE = 0,
    E_IMPULSE = 1,
    E_VELOCITY_CHANGE = 2,
    E_SMOOTH_IMPULSE = 3,
    E_SMOOTH_VELOCITY_CHANGE = 4,
    E_ACCELERATION = 5,
  };
  // E_ACTOR_FLAG_SELECTED marks an actor the developer picked in the debug
  // tools (the introspector); the simulation ignores it.
  enum ActorFlag : int32_t { E_ACTOR_FLAG_COLLISION_DISABLED = 2, E_ACTOR_FLAG_SELECTED = 128 };

  using ShapeArray = Array<Shape*, 0, Memory::OT_PhysicsLib>;
  struct JointEntry {
    Actor* pOther;
    Core::StrongPtr<Joint> xJoint;
  };
  // Keyed by the other actor's creation serial (0 for the world), so walking
  // the map is the same from run to run.
  using JointMap = multimap<uint64_t, JointEntry>;

  Actor();
  Actor(const Actor&) = delete;
  Actor& operator=(const Actor&) = delete;
  // Destroys the shapes still present, releases the joints and the owner.
  virtual ~Actor();

  // ---- creation ----------------------------------------------------------------------
  // The base part: waits for the scene to be writeable, takes the owner and
  // copies the flags.
  virtual int Create(const ActorDesc* desc);
  virtual int CreateShapes(const Array<ShapeDesc*, 0, Memory::OT_PhysicsLib>&) { return 0; }
  virtual int CreateShape(const ShapeDesc*) { return 0; }
  // Destroys the shapes one by one; 0.
  virtual int Destroy();
  virtual Core::FourCC GetType() const { return Core::FourCC::FromText("PhAc"); }
  virtual const char* GetName() const { return "unknown"; }

  // ---- flags ------------------------------------------------------------------------------
  virtual void SetActorFlag(int32_t flag, bool value);
  virtual void SetBodyFlag(uint32_t flag, bool value);
  virtual void SetShapesFlag(Shape::Flag flag, bool value);

  // ---- mass ---------------------------------------------------------------------------------
  virtual float GetMass() const { return 0.0f; }
  // Sets the mass and recomputes the inertia about the current centre of
  // mass; false (logged, nothing changed) for a mass that is not finite and
  // positive.
  virtual bool SetMass(float) { return false; }
  // Keeps the mass, moves the centre of mass (actor frame) and recomputes the
  // inertia; the actor's pose stays. False (logged) for a non-finite point.
  virtual bool SetCenterOfMassOffset(const Math::Vector3&) { return false; }
  virtual Math::Vector3 GetCenterOfMassOffset() const { return {0.0f, 0.0f, 0.0f}; }
  virtual Math::Vector3 GetWorldCenterOfMass() const { return {0.0f, 0.0f, 0.0f}; }
  // The frame of the principal axes, in the actor's frame.
  virtual Math::Quaternion GetCenterOfMassOrientation() const { return {0.0f, 0.0f, 0.0f, 1.0f}; }
  virtual bool SetCenterOfMassOrientation(const Math::Quaternion&) { return false; }
  // Inertia about the principal axes.
  virtual Math::Vector3 GetInertiaTensor() const { return {0.0f, 0.0f, 0.0f}; }
  virtual bool SetInertiaTensor(const Math::Vector3&) { return false; }

  // ---- forces (ignored with body flag 8; every call wakes the body) --------------------
  virtual void AddForce(const Math::Vector3&, ForceMode = E_FORCE) {}
  virtual void AddLocalForce(const Math::Vector3&, ForceMode = E_FORCE) {}
  virtual void AddForceAtPos(const Math::Vector3&, const Math::Vector3&, ForceMode = E_FORCE) {}
  virtual void AddForceAtLocalPos(const Math::Vector3&, const Math::Vector3&, ForceMode = E_FORCE) {}
  virtual void AddLocalForceAtLocalPos(const Math::Vector3&, const Math::Vector3&, ForceMode = E_FORCE) {}
  virtual void AddLocalForceAtPos(const Math::Vector3&, const Math::Vector3&, ForceMode = E_FORCE) {}
  virtual void AddTorque(const Math::Vector3&, ForceMode = E_FORCE) {}
  virtual void AddLocalTorque(const Math::Vector3&, ForceMode = E_FORCE) {}
  // Drops the forces and torques added since the last step (they would act
  // during the next one).
  virtual void ClearForces() {}

  // ---- velocities ----------------------------------------------------------------------
  virtual Math::Vector3 GetLinearVelocity() const { return {0.0f, 0.0f, 0.0f}; }
  virtual Math::Vector3 GetAngularVelocity() const { return {0.0f, 0.0f, 0.0f}; }
  virtual float GetKineticEnergy() const { return 0.0f; }
  // False (logged, nothing changed) for a non-finite velocity; nothing with
  // body flag 8.
  virtual bool SetLinearVelocity(const Math::Vector3&) { return false; }
  virtual bool SetAngularVelocity(const Math::Vector3&) { return false; }
  virtual float GetMaxAngularVelocity() const { return 0.0f; }
  virtual void SetMaxAngularVelocity(float) {}
  // Only the body description's values count (at creation).
  virtual void SetSleepLinearVelocity(float) {}
  virtual void SetSleepAngularVelocity(float) {}
  virtual void SetSleepThreshold(float) {}
  virtual float GetSleepThreshold() const { return 0.0f; }
  virtual void SetLinearDamping(float) {}
  virtual void SetAngularDamping(float) {}
  virtual float GetLinearDamping() const { return 0.0f; }
  virtual float GetAngularDamping() const { return 0.0f; }
  virtual Math::Vector3 GetPointVelocity(const Math::Vector3&) const { return {0.0f, 0.0f, 0.0f}; }
  virtual Math::Vector3 GetLocalPointVelocity(const Math::Vector3&) const { return {0.0f, 0.0f, 0.0f}; }

  // ---- sleep -----------------------------------------------------------------------------
  // Records a request (ignored for kinematic bodies and with body flag 8).
  virtual void RequestSleep(bool sleep);
  virtual bool IsSleeping() const { return false; }
  // Applies the pending request; afterwards none is pending.
  virtual void ApplySleepRequest() { m_eSleepRequest = E_SLEEP_NONE; }

  // ---- shape filter words and materials ------------------------------------------
  virtual void SetContactReportFlags(uint32_t) {}
  virtual uint32_t GetContactReportFlags() const { return 0; }
  virtual void SetCollisionGroup(int) {}
  virtual void SetMaterialMask(uint32_t) {}
  virtual void SetMaterial(Material*) {}
  // Words 3 of every shape: sets the bits (value true) or clears them.
  virtual void SetShapesFilterFlags(uint32_t, bool) {}
  // The nearest hit of the ray (up to its length) on this actor's shapes.
  virtual bool Raycast(RaycastHit&, const Math::Ray&) const { return false; }

  // ---- pose ------------------------------------------------------------------------------
  // The world matrix with the actor's scale on its axes.
  virtual Math::Matrix34 GetWorldMatrixDirectly() const { return Math::M_MATRIX34_IDENTITY; }
  // False (logged, nothing changed) for a non-finite or singular matrix.
  virtual bool SetWorldMatrixDirectly(const Math::Matrix34&, bool) { return false; }
  void MoveWorldMatrixDirectly(const Math::Matrix34& m) { MoveWorldMatrix(m, true); }
  virtual Math::Vector3 GetWorldPositionDirectly() const { return {0.0f, 0.0f, 0.0f}; }
  virtual bool SetWorldPositionDirectly(const Math::Vector3&, bool) { return false; }
  void MoveWorldPositionDirectly(const Math::Vector3& p) { MoveWorldPosition(p, true); }
  virtual Math::Quaternion GetWorldOrientationDirectly() const { return {0.0f, 0.0f, 0.0f, 1.0f}; }
  virtual bool SetWorldOrientationDirectly(const Math::Quaternion&, bool) { return false; }
  void MoveWorldOrientationDirectly(const Math::Quaternion& q) { MoveWorldOrientation(q, true); }
  virtual bool SetWorldTRSDirectly(const Math::Vector3&, const Math::Quaternion&, const Math::Vector3&, bool) {
    return false;
  }
  void MoveWorldTRSDirectly(const Math::Vector3& t, const Math::Quaternion& r, const Math::Vector3& s) {
    MoveWorldTRS(t, r, s, true);
  }
  // A move: a kinematic body reaches the pose during the next step (with the
  // velocity that takes), any other body is placed there. Unless `directly`,
  // the owner node follows at once.
  virtual void MoveWorldMatrix(const Math::Matrix34&, bool) {}
  virtual void MoveWorldPosition(const Math::Vector3&, bool) {}
  virtual void MoveWorldOrientation(const Math::Quaternion&, bool) {}
  virtual void MoveWorldTRS(const Math::Vector3&, const Math::Quaternion&, const Math::Vector3&, bool) {}

  // ---- solver ----------------------------------------------------------------------------
  virtual void GetSolverIterationCount(uint32_t& position, uint32_t& velocity) const {
    position = 0;
    velocity = 0;
  }
  virtual void SetSolverIterationCount(uint32_t, uint32_t) {}

  // ---- scene -----------------------------------------------------------------------------
  // Enters the scene; refused (warned) while the actor is in a scene.
  virtual int AddToScene(Scene&) { return 0x10000; }
  virtual int RemoveFromScene(Scene&) { return 0x10000; }
  virtual void Enable() { m_bEnabled = true; }
  virtual void Disable(bool) { m_bEnabled = false; }

  // ---- non-virtual -----------------------------------------------------------------------
  Engine* GetEngine() const;
  Shape* GetShape(uint32_t index) const { return m_aShapes[static_cast<int>(index)]; }
  int ShapeCount() const { return m_aShapes.size(); }
  Shape** BeginShape() { return m_aShapes.begin(); }
  Shape** EndShape() { return m_aShapes.end(); }
  const ShapeArray& GetShapes() const { return m_aShapes; }
  // A shape leaves the list (the later ones move down).
  void _RemoveShape(Shape& shape);

  void* GetUserData() const { return m_pUserData; }
  void SetUserData(void* data) { m_pUserData = data; }
  Graphics::GraphNode* GetOwner() const;
  Scene* GetScene() const { return m_pScene; }
  bool HasBody() const { return (m_uiBody & 1u) != 0; }
  uint32_t GetBodyFlags() const { return m_uiBodyFlags; }
  bool GetBodyFlag(uint32_t flag) const { return (m_uiBodyFlags & flag) != 0; }
  bool IsKinematic() const { return (m_uiBodyFlags & Body::E_KINEMATIC) != 0; }
  int32_t GetActorFlags() const { return m_iActorFlags; }
  bool IsSelected() const { return (m_iActorFlags & E_ACTOR_FLAG_SELECTED) != 0; }
  SleepFlag GetSleepFlag() const { return m_eSleepRequest; }
  bool IsEnabled() const { return m_bEnabled; }
  bool IsExclude() const { return m_bExcluded; }
  void Exclude(bool exclude) { m_bExcluded = exclude; }
  bool IsDynamic() const { return m_bDynamic; }
  bool IsDynamicWithShapes() const { return m_bDynamic && !m_aShapes.empty(); }
  bool IsDebugRenderEnabled() const { return m_bDebugRender; }
  void EnableDebugRender(bool enable) { m_bDebugRender = enable; }
  bool IsDebugRenderNameEnabled() const { return m_bDebugRenderName; }
  void EnableDebugRenderName(bool enable) { m_bDebugRenderName = enable; }
  // Increases with every actor made in the process: orders actors by creation.
  uint64_t GetSerial() const { return m_uiSerial; }
  // The hierarchy depth of the owner node; 255 without owner.
  uint32_t GetOwnerDepth() const;

  // ---- joints ----------------------------------------------------------------------------
  void AddJoint(Actor* other, Joint* joint);
  void RemoveJoint(const Joint& joint);
  void RemoveJointsFromOtherActor(const Actor& other);
  // Removes the entries linking the two actors, on both sides.
  void RemoteJoint(Actor& other);
  // Removes every entry and its mirror on the other actor, and drops the joints.
  void ReleaseJoints();
  const JointMap& GetJoints() const { return m_xJoints; }

  // ---- owner node ------------------------------------------------------------------
  // The actor's world matrix into the owner node, whose hierarchy is marked
  // as changed.
  void UpdateOwnerWorldMatrixFromActor();
  // The owner node's world matrix (the identity without owner) becomes the
  // actor's pose, as a placement, not a teleport.
  void UpdateWorldMatrixFromOwner();

  // Used by the scene's lists.
  bool _IsRegistered() const { return m_bRegistered; }
  void _SetRegistered(bool registered) { m_bRegistered = registered; }

 protected:
  void _SetScene(Scene* scene) { m_pScene = scene; }
  void _SetDynamic(bool dynamic) { m_bDynamic = dynamic; }
  void _SetHasBody(bool body) { m_uiBody = body ? (m_uiBody | 1u) : (m_uiBody & ~1u); }
  void ChangeBodyFlags(uint32_t flags, bool value) {
    if (value)
      m_uiBodyFlags |= flags;
    else
      m_uiBodyFlags &= ~flags;
  }
  void ChangeActorFlags(int32_t flags, bool value) {
    if (value)
      m_iActorFlags |= flags;
    else
      m_iActorFlags &= ~flags;
  }
  void SetSleepRequest(SleepFlag request) { m_eSleepRequest = request; }
  // The scene the description named, kept from the base Create for the
  // concrete actor to enter.
  Scene* GetCreationScene() const { return m_pCreationScene; }

  ShapeArray m_aShapes;

 private:
  void* m_pUserData = nullptr;
  OwnerNode m_xOwner;
  Scene* m_pScene = nullptr;
  Scene* m_pCreationScene = nullptr;
  uint8_t m_uiBody = 0;
  uint32_t m_uiBodyFlags = 0;
  int32_t m_iActorFlags = 0;
  SleepFlag m_eSleepRequest = E_SLEEP_NONE;
  bool m_bEnabled = false;
  bool m_bExcluded = false;
  bool m_bDynamic = false;
  bool m_bDebugRender = false;
  bool m_bDebugRenderName = false;
  bool m_bRegistered = false;
  uint64_t m_uiSerial;
  JointMap m_xJoints;
};

}  // namespace Arvenne::Physics
