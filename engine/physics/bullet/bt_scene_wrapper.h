// Arvenne::Physics::BtSceneWrapper - the physics scene over one Bullet
// dynamics world.
//
// Creation fills the collision-group pair table from "TUNING:/PHYSIC.LUA"
// (through Physic.SetCollisionGroupPair, bound to the scene while it exists)
// and builds the world. Stepping is one call per step of exactly the given
// time: blocking on the caller (SimulateAConstantStep), or started as one job
// on the engine's task scheduler and joined later (StartSimulate,
// WaitEndSimulate). A step applies the actors' damping and kinematic moves,
// simulates, clamps angular speeds, lists the actors that moved and records
// contacts and trigger events (BtUserContactReportWrapper). Bodies are added
// and stepped in a fixed order, so a run repeats exactly.
//
// What Bullet lacks and the scene supplies:
// - pair filtering per shape: the 32 × 32 group table decides for each pair of
//   simulation shapes, inside compound bodies too; triggers bypass it;
// - combining materials per contact: the larger combine mode of the two
//   surfaces wins (average 0 < min 1 < multiply 2 < max 3), static friction
//   while the contact does not slide, dynamic friction once it does, and a
//   height field's triangle brings its own material;
// - one solver iteration count per world: the largest of its bodies'.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "engine/core/array.h"
#include "engine/physics/bullet/bt_contact_report.h"
#include "engine/physics/bullet/bt_task_dispatcher.h"
#include "engine/physics/physics_scene.h"
#include "engine/physics/scene_rw_lock.h"

class btCollisionObject;
class btCollisionShape;
class btConvexShape;
class btDbvtBroadphase;
class btDiscreteDynamicsWorld;
class btTransform;

namespace Arvenne::Physics {

class BtActorWrapper;
class BtEngineWrapper;
class BtJointWrapper;
class BtShapeWrapper;
class Material;
struct BtQueryFilter;

class BtSceneWrapper : public Scene {
 public:
  static constexpr int c_iGroupCount = 32;
  static constexpr float c_fSlidingSpeed = 0.1f;

  BtSceneWrapper();
  ~BtSceneWrapper() override;

  int Create(const SceneDesc* desc) override;
  int Destroy() override;
  Engine* GetEngine() const override;
  // Groups of 32 and above are refused (warned).
  void SetCollisionGroupPairFlag(uint32_t group0, uint32_t group1, bool collide) override;
  bool GetCollisionGroupPairFlag(uint32_t group0, uint32_t group1) const override;
  void SetGravity(const Math::Vector3& gravity) override;
  Math::Vector3 GetGravity() const override;
  void SimulateAConstantStep(float dt) override;
  void StartSimulate(float dt, enki::IJobSet* continuation) override;
  void WaitEndSimulate() override;
  void WaitWriteable(bool force) override;
  void GetStats(SceneStats& stats) override;
  // Developer tools (bt_scene_debug.cpp): the actors and shapes drawn with the
  // debug primitives, filtered and coloured by the engine's debug settings;
  // the introspector window listing them. Both only read the scene.
  void RenderDebug(bool, const Math::Vector3& cameraPosition) override;
  bool Introspector(Math::Vector3* focus, const Math::Vector3& cameraPosition) override;
  void LockWrite(const char* file, uint32_t line) override;
  void UnlockWrite() override;
  void LockRead(const char* file, uint32_t line) override;
  void UnlockRead() override;
  void SetTriggerCallback(TriggerCallback* callback) override { m_pTriggerCallback = callback; }
  void FlushQueryUpdates() override;
  // Bullet has no origin shift of its own: bt_scene_shift.cpp moves the
  // bodies and the persistent contacts.
  void ShiftOrigin(const Math::Vector3& shift) override;
  void OnShapeDestroyed(Shape& shape) override;

  bool RaycastNearest(RaycastHit& hit, const Math::Ray& ray, ShapesType type, uint32_t groupMask,
                      uint32_t materialMask) override;
  uint32_t Raycast(RaycastHit* hits, int maxHits, const Math::Ray& ray, ShapesType type, uint32_t groupMask,
                   uint32_t materialMask) override;
  bool SphereSweep(SweepHit& hit, const Math::Sphere& sphere, const Math::Vector3& target, ShapesType type,
                   uint32_t groupMask, uint32_t materialMask) override;
  bool SphereSweep(SweepHitArray& hits, const Math::Sphere& sphere, const Math::Vector3& target, ShapesType type,
                   uint32_t groupMask, uint32_t materialMask) override;
  bool CapsuleSweep(SweepHitArray& hits, const Math::Capsule& capsule, const Math::Vector3& motion, ShapesType type,
                    uint32_t groupMask, uint32_t materialMask) override;
  bool SphereOverlaps(const Math::Sphere& sphere, ShapesType type, uint32_t groupMask) override;
  bool CapsuleOverlaps(const Math::Capsule& capsule, ShapesType type, uint32_t groupMask) override;

  // The surface mask of a hit on `face` of `shape`: a height-field
  // triangle's own material's mask when its material index names one of the
  // shape's materials, `defaultMask` (normally the shape's word 1) otherwise.
  static uint32_t ProcessLocationHitMaterialMask(const Shape* shape, uint32_t face, uint32_t defaultMask);

  // ---- for the rest of the back end ----------------------------------------------
  // The material of shapes that name none: the material manager's default, or
  // the scene's own (from its description) without a manager.
  Material* GetDefaultMaterial();
  // Bits of the groups that collide with any group of `groups`.
  uint32_t GetCollideMask(uint32_t groups) const;
  const uint32_t* GetGroupPairTable() const { return m_auiGroupPairs; }
  btDiscreteDynamicsWorld* GetWorld() const;
  btDbvtBroadphase* GetBroadphase() const;
  TriggerCallback* GetTriggerCallback() const { return m_pTriggerCallback; }
  BtUserContactReportWrapper& GetContactReport() { return m_xContactReport; }
  SceneReadWriteLock& GetLock() { return m_xLock; }
  BtTaskSchedulerDispatcher& GetDispatcher() { return m_xDispatcher; }

  // An actor's collision objects enter and leave the world.
  void AddActorObjects(BtActorWrapper& actor);
  void RemoveActorObjects(BtActorWrapper& actor);
  // The actor's filters changed: its pairs are found again.
  void RefreshActorFilters(BtActorWrapper& actor);
  void UpdateBounds(btCollisionObject* object);
  // Kinematic moves pending for the next step.
  void AddKinematicMove(BtActorWrapper& actor);
  // Actors whose trigger objects follow their bodies.
  void AddTriggerFollower(BtActorWrapper& actor);
  void RemoveTriggerFollower(BtActorWrapper& actor);
  void MarkSolverIterationsDirty() { m_bIterationsDirty = true; }
  // A joint's constraint enters (leaves) the world; the scene prepares it
  // before every step.
  void AddJointConstraint(BtJointWrapper& joint, bool disableCollisions);
  void RemoveJointConstraint(BtJointWrapper& joint);

  // The scene's shape table: every shape of its actors, by slot.
  int RegisterShape(BtShapeWrapper& shape);
  void UnregisterShape(BtShapeWrapper& shape);
  BtShapeWrapper* GetShapeBySlot(int slot) const {
    return slot >= 0 && slot < m_aShapeSlots.size() ? m_aShapeSlots[slot] : nullptr;
  }
  int GetShapeCount() const { return m_iShapeCount; }
  // Counts (delta +1) or stops counting (-1) a shape among those that ask for
  // contact reports or are triggers; shapes changing either leave and come
  // back.
  void CountReportingShape(const BtShapeWrapper& shape, int delta);
  // Some shape asks for contact reports or is a trigger.
  bool HasReportingShapes() const { return m_iReportingShapes > 0 || m_iTriggerShapes > 0; }

  float GetDebugMaxDistance() const { return m_fDebugMaxDistance; }
  float GetBounceThresholdVelocity() const { return m_fBounceThreshold; }
  int GetSolverIterationCount() const;
  // Steps taken since creation.
  uint64_t GetStepCount() const { return m_uiStepCount; }

  // The scene of the world that a Bullet object belongs to (through its actor).
  static BtSceneWrapper* FromObject(const btCollisionObject* object);

 private:
  struct World;

  int RunTuningFile();
  void ReleaseLuaBinding();
  void AddMenuEntries();
  void RemoveMenuEntries();
  // One whole step with its results, on the thread that holds the write lock.
  void Step(float dt);
  static void RunStartedStep(void* scene);
  void UpdateSolverIterations();
  // One cast from `from` along `motion`: the nearest hit into hits[0]
  // (maxHits 0) or up to maxHits hits; the number written.
  int Sweep(const btConvexShape& cast, const btTransform& from, const Math::Vector3& motion,
            const BtQueryFilter& filter, SweepHit* hits, int maxHits);
  bool Overlaps(btCollisionShape& volume, const btTransform& pose, const BtQueryFilter& filter);

  Core::StrongPtr<BtEngineWrapper> m_xEngine;
  World* m_pWorld = nullptr;
  BtTaskSchedulerDispatcher m_xDispatcher;
  uint32_t m_auiGroupPairs[c_iGroupCount] = {};
  BtUserContactReportWrapper m_xContactReport;
  TriggerCallback* m_pTriggerCallback = nullptr;
  SceneReadWriteLock m_xLock;
  // Sweeps and overlaps run one at a time (see bt_scene_query.cpp).
  std::mutex m_xQueryMutex;

  // The started step: its time and the job to queue when it is done.
  float m_fStartedDt = 0.0f;
  enki::IJobSet* m_pContinuation = nullptr;
  std::atomic<bool> m_bStepPending{false};

  Array<BtShapeWrapper*, 0, Memory::OT_PhysX> m_aShapeSlots;
  Array<int, 0, Memory::OT_PhysX> m_aFreeSlots;
  int m_iShapeCount = 0;
  int m_iReportingShapes = 0;
  int m_iTriggerShapes = 0;
  Array<BtActorWrapper*, 0, Memory::OT_PhysX> m_aKinematicMoves;
  Array<BtActorWrapper*, 0, Memory::OT_PhysX> m_aTriggerFollowers;
  // In creation order, so they are prepared in the same order every run.
  Array<BtJointWrapper*, 0, Memory::OT_PhysX> m_aJoints;
  bool m_bIterationsDirty = true;
  uint64_t m_uiStepCount = 0;

  Core::StrongPtr<Material> m_xFallbackMaterial;
  float m_fBounceThreshold = 2.0f;
  float m_fDebugMaxDistance = 250.0f;
  bool m_bMenuEntriesAdded = false;
  // The Lua side of Physic.SetCollisionGroupPair: a box the function reads the
  // scene from, cleared when the scene goes.
  struct LuaBinding;
  LuaBinding* m_pLuaBinding = nullptr;
};

}  // namespace Arvenne::Physics
