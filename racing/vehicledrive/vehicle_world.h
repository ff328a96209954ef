// How the drive model meets the world: through two small interfaces of its
// own, never through a physics library's types. The chassis body is the car's
// rigid body as the step reads it; the wheel ray source answers the wheel
// rays and the few questions the suspension pass asks about what a wheel
// stands on. Actors, shapes and materials travel as opaque handles that only
// the ray source interprets; the drive model compares and stores them and
// never looks inside.
//
// The engine's physics binding implements both over its scene; the tests
// implement them over a flat ground.
#pragma once

#include <cstdint>

#include "engine/math/vector.h"
#include "racing/vehicledrive/vehicle_transform.h"

namespace Arvenne::Racing {

// Four words handed to the scene query as its filter data.
struct PxVehicleQueryFilterData {
  uint32_t m_auiWords[4] = {};
};

// One hit of a wheel ray, in world space.
struct PxVehicleRaycastHit {
  const void* m_pActor = nullptr;
  const void* m_pShape = nullptr;
  uint32_t m_uiFaceIndex = 0;
  uint16_t m_uiFlags = 0;
  uint16_t m_uiPad = 0;
  Math::Vector3 m_position{0.0f, 0.0f, 0.0f};
  Math::Vector3 m_normal{0.0f, 0.0f, 0.0f};
  float m_fDistance = 0.0f;
  float m_fU = 0.0f;  // barycentric coordinates on the hit face
  float m_fV = 0.0f;
};

// The record a wheel ray fills: the blocking hit, the touching hits (owned
// by the ray source), and whether there is a blocking hit.
struct PxVehicleRaycastResult {
  PxVehicleRaycastHit m_block;
  const PxVehicleRaycastHit* m_pTouches = nullptr;
  uint32_t m_uiNbTouches = 0;
  void* m_pUserData = nullptr;
  uint8_t m_uiQueryStatus = 0;
  uint8_t m_bHasBlock = 0;
};
static_assert(sizeof(PxVehicleRaycastResult) == 96, "a wheel query result is 96 bytes");

// One wheel ray as the drive model issues it.
struct PxVehicleWheelRay {
  static constexpr uint16_t c_uiHitFlags = 15;  // position, normal, distance, barycentric coordinates
  static constexpr uint32_t c_uiMaxTouches = 3;

  Math::Vector3 m_origin{0.0f, 0.0f, 0.0f};
  Math::Vector3 m_direction{0.0f, 0.0f, -1.0f};
  float m_fLength = 0.0f;
  PxVehicleQueryFilterData m_filterData;
  uint32_t m_uiQueryFlags = 0;
  uint32_t m_uiMaxTouches = c_uiMaxTouches;
  uint16_t m_uiHitFlags = c_uiHitFlags;
};

// What a wheel can stand on.
enum class PxVehicleActorKind : uint8_t {
  eSTATIC = 0,     // static geometry, or no actor
  eDYNAMIC = 1,    // a simulated rigid body
  eKINEMATIC = 2,  // a rigid body moved by its owner
};

class PxVehicleWheelRaySource {
 public:
  // The face index that asks for a shape's first material.
  static constexpr uint32_t c_uiFirstMaterial = 0xFFFFFFFFu;

  virtual ~PxVehicleWheelRaySource() = default;

  // Queues one wheel ray; `result` is filled by execute (or at once).
  virtual void raycast(const PxVehicleWheelRay& ray, PxVehicleRaycastResult& result) = 0;
  // Runs the queued rays.
  virtual void execute() = 0;
  // The material of the shape at that face (c_uiFirstMaterial: its first
  // material); null when the shape has none.
  virtual const void* getMaterial(const void* shape, uint32_t faceIndex) const = 0;
  virtual PxVehicleActorKind getActorKind(const void* actor) const = 0;
  // World velocity of the actor's body at a world point (zero for static actors).
  virtual Math::Vector3 getPointVelocity(const void* actor, const Math::Vector3& point) const = 0;
  // Adds a world force at a world point to a dynamic actor, waking it.
  virtual void addForceAtPosition(const void* actor, const Math::Vector3& force, const Math::Vector3& position) = 0;
};

// The car's rigid body as the drive model sees it. The drive never moves it:
// the vehicle component applies the drive's post-step request afterwards.
class PxVehicleChassisBody {
 public:
  virtual ~PxVehicleChassisBody() = default;

  virtual PxVehicleTransform getGlobalPose() const = 0;
  // The centre of mass relative to the body.
  virtual PxVehicleTransform getCMassLocalPose() const = 0;
  virtual float getMass() const = 0;
  // The diagonal inertia about the centre-of-mass axes.
  virtual Math::Vector3 getMassSpaceInertiaTensor() const = 0;
  virtual Math::Vector3 getLinearVelocity() const = 0;
  virtual Math::Vector3 getAngularVelocity() const = 0;
  virtual bool isSleeping() const = 0;
  virtual bool isKinematic() const = 0;
  // The body is kept out of the simulation.
  virtual bool isSimulationDisabled() const = 0;
  // Zero velocities (waking the body) and no pending force, torque or
  // velocity change.
  virtual void resetMotion() = 0;
  // Places the body's shape of that index at a pose relative to the body.
  virtual void setShapeLocalPose(uint32_t shapeIndex, const PxVehicleTransform& pose) = 0;
};

}  // namespace Arvenne::Racing
