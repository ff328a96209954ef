// The drive model on the engine's physics scene. The car's rigid dynamic
// actor is the drive's chassis body, the scene's ray queries answer its wheel
// rays, each block of four wheels holds its suspension-limit and sticky-tyre
// rows through a body-to-world row constraint on that actor, and the drive's
// post-step request is applied to the actor after every update.
//
// One physics sub-step of a car, under the scene's write lock:
//   suspensionRaycasts(raySource, ...)   wheel rays, results attached
//   updateVehicles(...)                  the drive model's step
//   ApplyDrivePostStep(drive, actor)     the request reaches the body
// then the scene steps (the rows act inside the step).
#pragma once

#include <cstdint>

#include "engine/physics/physics_query.h"
#include "racing/vehicledrive/vehicle_drive4w.h"
#include "racing/vehicledrive/vehicle_world.h"

namespace Arvenne::Physics {
class Actor;
class RowConstraint;
class Scene;
}  // namespace Arvenne::Physics

namespace Arvenne::Racing {

// ---- Chassis ---------------------------------------------------------------------

// The drive's view of the car's rigid dynamic actor.
class Tz5ChassisBody final : public PxVehicleChassisBody {
 public:
  explicit Tz5ChassisBody(Physics::Actor& actor) : m_rActor(actor) {}

  Physics::Actor& GetActor() const { return m_rActor; }

  PxVehicleTransform getGlobalPose() const override;
  PxVehicleTransform getCMassLocalPose() const override;
  float getMass() const override;
  Math::Vector3 getMassSpaceInertiaTensor() const override;
  Math::Vector3 getLinearVelocity() const override;
  Math::Vector3 getAngularVelocity() const override;
  bool isSleeping() const override;
  bool isKinematic() const override;
  bool isSimulationDisabled() const override;
  void resetMotion() override;
  // A shape index the actor does not have is refused (logged).
  void setShapeLocalPose(uint32_t shapeIndex, const PxVehicleTransform& pose) override;

 private:
  Physics::Actor& m_rActor;
};

// ---- Wheel rays --------------------------------------------------------------------

// The four filter words of a wheel's ray:
//   word0  collision groups whose shapes block the ray (bit g: group g)
//   word1  collision groups whose shapes are reported as touching hits, in
//          front of the blocking one (a shape in both counts as blocking)
//   word2  material mask of the surfaces the ray sees; 0 means any material
//   word3  groups in which the shapes of moving bodies (bit 1 of a shape's
//          filter word 3, which dynamic and kinematic actors set) are not
//          seen
struct Tz5WheelQueryFilter {
  // The car's own choice: the default and terrain groups (0 and 6) block,
  // group 4 touches, and in groups 0 and 4 moving bodies are not ground.
  static constexpr uint32_t c_uiBlockingGroups = (1u << 0) | (1u << 6);
  static constexpr uint32_t c_uiTouchingGroups = 1u << 4;
  static constexpr uint32_t c_uiMovingIgnoredGroups = (1u << 0) | (1u << 4);
  // The shape filter word 3 bit of moving bodies.
  static constexpr uint32_t c_uiMovingBodyFlag = 1u << 1;

  static PxVehicleQueryFilterData Make(uint32_t blockingGroups = c_uiBlockingGroups,
                                       uint32_t touchingGroups = c_uiTouchingGroups, uint32_t materialMask = 0,
                                       uint32_t movingIgnoredGroups = c_uiMovingIgnoredGroups);
};

// The wheel rays over a scene's queries. Each ray is answered at once: the
// nearest blocking hit and up to the ray's touch count (at most 3) touching
// hits in front of it, nearest first; the car's own actor is never hit. The
// query flags give the shape types seen (bit 0 static, bit 1 dynamic; neither
// means both). Actor, shape and material handles are the engine's
// Physics::Actor, Physics::Shape and Physics::Material.
//
// The touching hits live in the source until the first ray after the next
// execute; one batch holds at most c_uiMaxTouchesPerBatch of them (further
// ones are dropped). Callers hold the scene's lock: a read lock for the rays,
// the write lock for addForceAtPosition (the drive update pushes on dynamic
// ground).
class Tz5WheelRaySource final : public PxVehicleWheelRaySource {
 public:
  // Shapes one ray looks at (the ground, a few objects on it).
  static constexpr uint32_t c_uiMaxCandidates = 16;
  static constexpr uint32_t c_uiMaxTouchesPerBatch = 3 * 64;

  // `chassis`: the car whose wheels cast (may be null).
  Tz5WheelRaySource(Physics::Scene& scene, const Physics::Actor* chassis) : m_rScene(scene), m_pChassis(chassis) {}

  void raycast(const PxVehicleWheelRay& ray, PxVehicleRaycastResult& result) override;
  void execute() override { m_bExecuted = true; }
  const void* getMaterial(const void* shape, uint32_t faceIndex) const override;
  PxVehicleActorKind getActorKind(const void* actor) const override;
  Math::Vector3 getPointVelocity(const void* actor, const Math::Vector3& point) const override;
  void addForceAtPosition(const void* actor, const Math::Vector3& force, const Math::Vector3& position) override;

  Physics::Scene& GetScene() const { return m_rScene; }
  uint32_t GetRayCount() const { return m_uiRays; }

 private:
  Physics::Scene& m_rScene;
  const Physics::Actor* m_pChassis;
  PxVehicleRaycastHit m_aTouches[c_uiMaxTouchesPerBatch];
  uint32_t m_uiTouchCount = 0;
  uint32_t m_uiRays = 0;  // since creation
  bool m_bExecuted = false;
};

// ---- Set-up and the rows ---------------------------------------------------------

// setupDrive4W, then one row constraint between the chassis actor and the
// world per wheel block, attached to the block's constraint connector so that
// releaseDrive removes them (and the drive's memory goes with the last). A
// block that already holds a constraint keeps it. A refused set-up creates
// nothing; a constraint the scene refuses fails the call (logged) with the
// drive set up and the blocks bound so far kept.
int SetupDrive4WOnActor(PxVehicleDrive4W* drive, Tz5WheelRaySource* raySource, Tz5ChassisBody* chassis,
                        const PxVehicleWheelsSimData& wheelsSimData, const PxVehicleDriveSimData4W& driveSimData,
                        uint32_t nonDrivenWheelCount, PxVehicleDriveHooks* hooks, void* hookUser);

// The row constraints that hold the drive's wheel blocks on the chassis, in
// block order (blocks without one are skipped); at most `capacity` are
// written, their number is answered.
uint32_t GetDriveRowConstraints(const PxVehicleDrive4W& drive, Physics::RowConstraint** out, uint32_t capacity);

// ---- Post-step -------------------------------------------------------------------

// Applies the drive's post-step request to the chassis actor: in
// velocity-change mode the new linear and angular velocities; in acceleration
// mode the non-zero accelerations as acceleration-type force and torque; a
// position request places the body at (identity rotation, the requested
// position) and is cleared; the wake-up byte wakes the body. A body that
// sleeps and is not asked to wake is left asleep (its update ended early and
// asks for nothing). A value that is not finite never reaches the body: that
// request is logged and skipped, and the call answers 0x10000.
int ApplyDrivePostStep(PxVehicleDrive4W& drive, Physics::Actor& chassis);

}  // namespace Arvenne::Racing
