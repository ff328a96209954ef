// Arvenne::Physics::Scene - the engine's side of one simulated world.
//
// The scene keeps the bookkeeping that the rest of the program relies on,
// whatever simulator runs underneath: every actor in insertion order, the
// dynamic ones, the actors the simulation moved since the last write-back of
// poses into the scene graph, the actors removed during the frame, the joints,
// and one pool of recorded contacts per fixed sub-step of the frame. The
// concrete scene of the back end (BtSceneWrapper) creates the world from a
// SceneDesc and the tuning file "TUNING:/PHYSIC.LUA", steps it and fills the
// pools.
//
// Every thread touching simulated state holds the scene's reader/writer lock,
// normally through a PhysicsSceneLock: Write to change the world (add or move
// actors, dispatch contacts), Read to query it or copy poses.
#pragma once

#include <cstdint>

#include "engine/core/array.h"
#include "engine/core/intrusive.h"
#include "engine/core/list.h"
#include "engine/math/geometry.h"
#include "engine/math/vector.h"
#include "engine/memory/memory.h"
#include "engine/physics/physics_engine.h"
#include "engine/physics/physics_query.h"
#include "engine/physics/wrapper_param.h"

namespace enki {
class IJobSet;
}

namespace Arvenne::Physics {

class Actor;
class Engine;
class Joint;
class Shape;
struct SceneDesc;
struct SceneStats;

// One contact point of a step.
struct ContactPoint {
  Math::Vector3 m_vPosition{0.0f, 0.0f, 0.0f};
  // Points from the second shape of the pair towards the first.
  Math::Vector3 m_vNormal{0.0f, 0.0f, 0.0f};
  // 0 when the simulator gave none.
  float m_fImpulse = 0.0f;
};

// One pair of touching shapes of a step, with its points in the pool.
struct ContactPair {
  // Bits of m_uiFlags (the touch events of the step).
  enum Event : uint32_t {
    E_TOUCH_PERSISTS = 1u << 0,
    E_TOUCH_FOUND = 1u << 1,
    E_TOUCH_LOST = 1u << 2,
  };

  Actor* m_pActorA = nullptr;
  Shape* m_pShapeA = nullptr;
  Actor* m_pActorB = nullptr;
  Shape* m_pShapeB = nullptr;
  // Zero for a side that is not a dynamic actor.
  Math::Vector3 m_vVelocityA{0.0f, 0.0f, 0.0f};
  Math::Vector3 m_vVelocityB{0.0f, 0.0f, 0.0f};
  // The surface mask of each touching shape (a height field's: the mask of
  // the material of the triangle under the first point).
  uint32_t m_uiMaterialA = 0;
  uint32_t m_uiMaterialB = 0;
  // The report's own identification of the pair; the dispatch ignores it.
  uint64_t m_uiReportValue = 0;
  // The pair's points, consecutive in the pool; null when it kept none.
  ContactPoint* m_pPoints = nullptr;
  int32_t m_iPointCount = 0;
  uint32_t m_uiFlags = 0;
};

// The contacts of one sub-step. Recording a point never allocates: the points
// live in a fixed array; the pair array grows by doubling and keeps its memory
// from frame to frame.
class ContactPairPool {
 public:
  static constexpr int c_iMaxContactPoints = 256;
  using PairArray = Array<ContactPair, 0, Memory::OT_PhysicsLib>;

  ContactPairPool() = default;
  // Copies points, count and pairs; the copied pairs point into the copy.
  ContactPairPool(const ContactPairPool& other);
  ContactPairPool(ContactPairPool&& other) noexcept;
  ContactPairPool& operator=(const ContactPairPool& other);
  ContactPairPool& operator=(ContactPairPool&& other) noexcept;

  // Stores the point while fewer than 256 are stored; otherwise drops it
  // (logged while the overflow log is on). True when stored.
  bool AddContactPoint(const ContactPoint& point);
  // Counts back to 0; the memory stays.
  void Clear() {
    m_iPointCount = 0;
    m_aPairs.clear();
  }

  int GetPointCount() const { return m_iPointCount; }
  ContactPoint* GetPoints() { return m_aPoints; }
  const ContactPoint* GetPoints() const { return m_aPoints; }
  // The next free point, where a pair's first point goes.
  ContactPoint* GetNextPoint() { return m_aPoints + m_iPointCount; }
  PairArray& GetPairs() { return m_aPairs; }
  const PairArray& GetPairs() const { return m_aPairs; }

  static void SetLogOverflow(bool log) { s_bLogOverflow = log; }
  static bool GetLogOverflow() { return s_bLogOverflow; }

 private:
  void RebasePairs(const ContactPoint* oldPoints);

  ContactPoint m_aPoints[c_iMaxContactPoints];
  int32_t m_iPointCount = 0;
  PairArray m_aPairs;

  static bool s_bLogOverflow;
};

// One trigger event: a shape flagged as trigger and the other shape.
struct TriggerPairReport {
  Shape* m_pTriggerShape = nullptr;
  Actor* m_pTriggerActor = nullptr;
  Shape* m_pOtherShape = nullptr;
  Actor* m_pOtherActor = nullptr;
  // ContactPair::Event bits: found or lost.
  uint32_t m_uiEvents = 0;
};

// Receives the trigger events of a step, from the thread that steps, while
// that thread holds the scene's write lock.
class TriggerCallback {
 public:
  virtual ~TriggerCallback() = default;
  virtual void OnTrigger(const TriggerPairReport* pairs, uint32_t count) = 0;
};

class Scene {
 public:
  // Public scene flags (none defined by the engine) and the two private bits.
  enum Flag : uint32_t { E_FLAG_NONE = 0 };
  enum PrivateFlag : uint32_t {
    Simulating = 0x10000,
    Disabled = 0x20000,
  };
  enum TimeStepMethod : int32_t { E_TIME_STEP_FIXED = 0, E_TIME_STEP_VARIABLE = 1 };

  using ActorArray = Array<Actor*, 0, Memory::OT_PhysicsLib>;
  using JointList = list<Core::WeakPtr<Joint>>;
  using ContactPoolArray = Array<ContactPairPool, 0, Memory::OT_PhysicsLib>;
  using SweepHitArray = Array<SweepHit, 0, Memory::OT_PhysicsLib>;

  static constexpr float F_DEFAULT_MAX_SIMULATION_TIME_STEP_CLAMPING_VALUE = 0.1f;
  static constexpr const char* _S_PROFILER_START_SIMU_LABEL = "PhyStartSimu";
  static constexpr const char* _S_PROFILER_END_SIMU_LABEL = "PhyEndSimu";
  static constexpr uint32_t _F_PROFILER_COLOR = 0xFF2D637Du;

  Scene();
  // Copies the flags, the current step, the four actor lists, the contact
  // pools and the joint links.
  Scene(const Scene& other);
  Scene& operator=(const Scene&) = delete;
  virtual ~Scene();

  // ---- what the concrete scene provides ------------------------------------------
  virtual int Create(const SceneDesc* desc) = 0;
  virtual int Destroy() = 0;
  virtual Engine* GetEngine() const = 0;
  // Group numbers 0 to 31; the table is symmetric.
  virtual void SetCollisionGroupPairFlag(uint32_t group0, uint32_t group1, bool collide) = 0;
  virtual bool GetCollisionGroupPairFlag(uint32_t group0, uint32_t group1) const = 0;
  virtual void SetActorPairFlags(Actor&, Actor&, uint32_t) {}
  virtual uint32_t GetActorPairFlags(Actor&, Actor&) const { return 0; }
  virtual void SetGravity(const Math::Vector3&) {}
  virtual Math::Vector3 GetGravity() const { return {0.0f, 0.0f, 0.0f}; }
  virtual void SetSceneFlag(Flag flag, bool value) { ChangeFlags(flag, value); }
  virtual void SetSceneFlag(PrivateFlag flag, bool value) { ChangeFlags(flag, value); }
  virtual void BeforeSimulationSteps() { SetSceneFlag(Simulating, true); }
  // One step of exactly dt, results fetched before returning.
  virtual void SimulateAConstantStep(float dt) = 0;
  // Starts one step; `continuation` (may be null) is queued on the task
  // scheduler once the step is done.
  virtual void StartSimulate(float dt, enki::IJobSet* continuation) = 0;
  // Waits for the started step and fetches its results.
  virtual void WaitEndSimulate() = 0;
  virtual void AfterSimulationSteps() { SetSceneFlag(Simulating, false); }
  // Returns once the scene may be written (no step in flight).
  virtual void WaitWriteable(bool) {}
  virtual bool IsSimulating() const { return GetSceneFlag(Simulating); }
  // The world's origin moves to `shift`: every actor, its bounds and the
  // contacts cached between steps move by -shift, in creation order.
  virtual void ShiftOrigin(const Math::Vector3&) {}
  virtual void OnBeginLevelUnload() {}
  virtual void OnLevelUnloaded() {}
  virtual void SetTiming(float, uint32_t, TimeStepMethod) {}
  // first -1 means 0, count -1 the whole list; the range stops at the list's
  // end. Each actor enters (leaves) through its own operation.
  virtual void AddActors(ActorArray& actors, int first, int count);
  virtual void RemoveActors(ActorArray& actors, int first, int count);
  // The base part refreshes the engine's statistics when asked to.
  virtual void RenderDebug(bool, const Math::Vector3& viewPosition);
  virtual bool Introspector(Math::Vector3*, const Math::Vector3&) { return false; }
  virtual void GetStats(SceneStats& stats) = 0;
  virtual void LockWrite(const char* file, uint32_t line) = 0;
  virtual void UnlockWrite() = 0;
  virtual void LockRead(const char* file, uint32_t line) = 0;
  virtual void UnlockRead() = 0;
  // Null allowed.
  virtual void SetTriggerCallback(TriggerCallback* callback) = 0;
  // Brings the query structures up to date with the poses set since the step.
  virtual void FlushQueryUpdates() = 0;
  // A shape of an actor of this scene is being destroyed.
  virtual void OnShapeDestroyed(Shape&) {}

  // ---- queries ---------------------------------------------------------------------
  // Callers hold the scene's read (or write) lock; queries from several
  // threads under read locks are safe. Masks and filtering: physics_query.h.
  // A ray, sweep or motion of zero or non-finite length hits nothing. The
  // base scene has no simulator and nothing to hit.
  //
  // The nearest hit along the ray (up to its length); `hit` is untouched
  // when there is none.
  virtual bool RaycastNearest(RaycastHit&, const Math::Ray&, ShapesType, uint32_t /*groupMask*/,
                              uint32_t /*materialMask*/) {
    return false;
  }
  // Every shape the ray meets, one hit each, not sorted by distance; stops
  // once `maxHits` are written. Returns the number written (0 when maxHits
  // is not positive).
  virtual uint32_t Raycast(RaycastHit*, int /*maxHits*/, const Math::Ray&, ShapesType, uint32_t, uint32_t) {
    return 0;
  }
  // The sphere swept from its centre to `target`: the nearest hit.
  virtual bool SphereSweep(SweepHit&, const Math::Sphere&, const Math::Vector3& /*target*/, ShapesType, uint32_t,
                           uint32_t) {
    return false;
  }
  // The same sweep: every shape met, appended to `hits` (at most 16).
  virtual bool SphereSweep(SweepHitArray&, const Math::Sphere&,
                           const Math::Vector3& /*target*/, ShapesType, uint32_t, uint32_t) {
    return false;
  }
  // The capsule moved by `motion` (a displacement, not a target point):
  // every shape met, appended to `hits` (at most 16; a full buffer is warned).
  virtual bool CapsuleSweep(SweepHitArray&, const Math::Capsule&,
                            const Math::Vector3& /*motion*/, ShapesType, uint32_t, uint32_t) {
    return false;
  }
  // Whether any shape of the groups overlaps the volume (materials ignored).
  virtual bool SphereOverlaps(const Math::Sphere&, ShapesType, uint32_t /*groupMask*/) { return false; }
  virtual bool CapsuleOverlaps(const Math::Capsule&, ShapesType, uint32_t /*groupMask*/) { return false; }

  // ---- bookkeeping -----------------------------------------------------------------
  // An actor enters the lists; refused (false, warned) when it is in them.
  bool _AddActor(Actor& actor);
  void _RemoveActor(Actor& actor);
  void _AddJoint(Joint& joint);
  // Removes every link to the joint.
  void _RemoveJoint(Joint& joint);

  void Enable() { SetSceneFlag(Disabled, false); }
  // Once: waits for the scene to be writeable, marks every owner node, then
  // sets Disabled. A disabled scene is not stepped.
  void Disable();
  bool IsEnabled() const { return !GetSceneFlag(Disabled); }
  bool GetSceneFlag(Flag flag) const { return (m_uiFlags & flag) != 0; }
  bool GetSceneFlag(PrivateFlag flag) const { return (m_uiFlags & flag) != 0; }
  uint32_t GetSceneFlags() const { return m_uiFlags; }

  // Shallow owner nodes first; actors without owner last, by creation.
  void SortActorByOwnerDepth();
  // The same, ties broken by creation so that duplicates end up together.
  void SortModifiedActorsByOwnerDepth();
  int StartPhysicalSimulationOfAllActors();
  int StopPhysicalSimulationOfAllActors();

  int ActorCount() const { return m_aActors.size(); }
  int JointCount() const { return static_cast<int>(m_xJoints.size()); }
  ActorArray& GetActors() { return m_aActors; }
  const ActorArray& GetActors() const { return m_aActors; }
  Actor** BeginActor() { return m_aActors.begin(); }
  Actor** EndActor() { return m_aActors.end(); }
  ActorArray& GetDynamicActors() { return m_aDynamicActors; }
  ActorArray& GetModifiedActors() { return m_aModifiedActors; }
  ActorArray& GetRemovedActors() { return m_aRemovedActors; }
  void ClearModifiedActors() { m_aModifiedActors.clear(); }
  void ClearRemovedActors() { m_aRemovedActors.clear(); }
  JointList::iterator BeginJoint() { return m_xJoints.begin(); }
  JointList::iterator EndJoint() { return m_xJoints.end(); }

  // One pool per sub-step of the frame.
  ContactPoolArray& GetContactPools() { return m_aContactPools; }
  void SetContactPoolCount(int count);
  // The pool of the current step; null when the step index lies outside.
  ContactPairPool* GetCurrentContactPool();
  int GetCurrentStep() const { return m_iCurrentStep; }
  void SetCurrentStep(int step) { m_iCurrentStep = step; }

  static float GetMaxSimulationTimeStepClampingValue() { return s_fMaxSimulationTimeStepClampingValue; }
  static void SetMaxSimulationTimeStepClampingValue(float value) { s_fMaxSimulationTimeStepClampingValue = value; }

 protected:
  void ChangeFlags(uint32_t bits, bool value) {
    if (value)
      m_uiFlags |= bits;
    else
      m_uiFlags &= ~bits;
  }

 private:
  ContactPoolArray m_aContactPools;
  int32_t m_iCurrentStep = 0;
  uint32_t m_uiFlags = 0;
  ActorArray m_aActors;
  ActorArray m_aDynamicActors;
  ActorArray m_aModifiedActors;
  ActorArray m_aRemovedActors;
  JointList m_xJoints;

  static float s_fMaxSimulationTimeStepClampingValue;
};

// What a concrete scene is created from.
struct SceneDesc {
  Core::StrongPtr<Engine> m_xEngine;
  Math::Vector3 m_vGravity{0.0f, 0.0f, 0.0f};
  // Speed below which contacts do not bounce; left to the scene's own value
  // (twice the engine's tolerance speed fraction) unless assigned.
  WrapperParam<float> m_xBounceThresholdVelocity;
  // Continuous collision detection of fast bodies.
  WrapperParam<bool> m_xEnableContinuousCollision{false};
  uint32_t m_uiSceneSlotCount = 1;
  // Set by the simulation manager when it steps the scene on its own task.
  uint32_t m_uiThreaded = 0;
  // The material of shapes that name none, while no material manager exists.
  float m_fDefaultStaticFriction = 0.5f;
  float m_fDefaultDynamicFriction = 0.5f;
  float m_fDefaultRestitution = 0.45f;

  SceneDesc() {
    m_xBounceThresholdVelocity.Set(2.0f);
    m_xBounceThresholdVelocity.SetUseFallback(true);
  }
};

enum PhysicsSceneLockType : int32_t { Read = 0, Write = 1 };

// The scoped form of the scene lock. Lock and Unlock do nothing when the lock
// is already held, respectively free, so a branch that may or may not lock
// cannot unbalance the scene's lock.
class PhysicsSceneLock {
 public:
  PhysicsSceneLock(Scene* scene, PhysicsSceneLockType type, bool lockNow = true);
  ~PhysicsSceneLock();
  PhysicsSceneLock(const PhysicsSceneLock&) = delete;
  PhysicsSceneLock& operator=(const PhysicsSceneLock&) = delete;

  void Lock();
  void Unlock();
  bool IsLocked() const { return m_bLocked; }

 private:
  bool IsWrite() const { return m_eType == Write; }

  Scene* m_pScene;
  PhysicsSceneLockType m_eType;
  bool m_bLocked = false;
};

}  // namespace Arvenne::Physics
