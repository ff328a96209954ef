// The drive object of one car, `PxVehicleDrive4W`: its creation in one
// allocation with its wheel blocks, its binding to the chassis body, its rest
// state and release; the model-wide settings every update reads (basis
// vectors, update mode, tolerance-scaled thresholds); and the sprung-mass
// computation the vehicle component uses to fill the suspension records.
#pragma once

#include <cstdint>

#include "engine/math/vector.h"
#include "racing/vehicledrive/vehicle_constraint.h"
#include "racing/vehicledrive/vehicle_drive_data.h"
#include "racing/vehicledrive/vehicle_wheels_data.h"
#include "racing/vehicledrive/vehicle_world.h"

namespace Arvenne::Racing {

class PxVehicleDriveHooks;

// A serialisable object's identity: its type code, its base flags and its
// class names.
class PxBase {
 public:
  enum BaseFlag : uint16_t { eOWNS_MEMORY = 1, eIS_RELEASABLE = 2 };

  virtual void release() = 0;
  virtual const char* getConcreteTypeName() const = 0;
  virtual bool isKindOf(const char* name) const;
  uint16_t getConcreteType() const { return m_uiConcreteType; }
  uint16_t getBaseFlags() const { return m_uiBaseFlags; }

 protected:
  PxBase(uint16_t concreteType, uint16_t baseFlags) : m_uiConcreteType(concreteType), m_uiBaseFlags(baseFlags) {}
  virtual ~PxBase() = default;

  uint16_t m_uiConcreteType;
  uint16_t m_uiBaseFlags;
};

// What a step asks of the chassis; the vehicle component applies it after
// the update. A vector with a component that is not finite is unset: the
// velocities in acceleration mode.
struct PxVehicleDrivePostStepRequest {
  Math::Vector3 m_newLinearVelocity{0.0f, 0.0f, 0.0f};
  Math::Vector3 m_newAngularVelocity{0.0f, 0.0f, 0.0f};
  Math::Vector3 m_linearAcceleration{0.0f, 0.0f, 0.0f};
  Math::Vector3 m_angularAcceleration{0.0f, 0.0f, 0.0f};
  uint8_t m_uiWakeUp = 0;
  uint8_t m_uiPositionRequest = 0;
  uint8_t m_auiPad[2] = {};
  Math::Vector3 m_requestedPosition{0.0f, 0.0f, 0.0f};
};

class PxVehicleDrive : public PxBase {
 public:
  const char* getConcreteTypeName() const override { return "PxVehicleDrive"; }
  bool isKindOf(const char* name) const override;

  PxVehicleWheelsSimData m_wheelsSimData;
  PxVehicleWheelsDynData m_wheelsDynData;
  PxVehicleChassisBody* m_pActor = nullptr;
  PxVehicleWheelRaySource* m_pRaySource = nullptr;
  uint32_t m_uiNbNonDrivenWheels = 0;
  // Constraints still to be released; the memory goes with the last.
  uint8_t m_uiOnConstraintReleaseCounter = 0;
  uint8_t m_uiType = 0;  // 0: four-wheel drive, the only type created
  uint8_t m_bSetUp = 0;
  uint8_t m_uiPad = 0;

 protected:
  using PxBase::PxBase;
};

class PxVehicleDrive4W final : public PxVehicleDrive {
 public:
  static constexpr uint16_t c_uiConcreteType = 513;

  PxVehicleDrive4W() : PxVehicleDrive(c_uiConcreteType, eOWNS_MEMORY | eIS_RELEASABLE) {}

  // releaseDrive.
  void release() override;
  const char* getConcreteTypeName() const override { return "PxVehicleDrive4W"; }
  bool isKindOf(const char* name) const override;

  // The chassis at rest (zero velocities, no pending forces, unless it is
  // kinematic or out of the simulation), the wheel blocks zeroed, and the
  // drive state's rest state.
  void setToRestState();
  // The hook object (null: the drive model's own operations) and its user.
  void setHooks(PxVehicleDriveHooks* hooks, void* hookUser) {
    m_pHooks = hooks;
    m_pHookUser = hookUser;
  }
  PxVehicleDriveHooks* getHooks() const { return m_pHooks; }
  void* getHookUser() const { return m_pHookUser; }

  PxVehicleDriveDynData m_driveDynData;
  PxVehicleDriveSimData4W m_driveSimData;
  PxVehicleDriveHooks* m_pHooks = nullptr;
  void* m_pHookUser = nullptr;
  PxVehicleDrivePostStepRequest m_postStep;
  // A step found a turbo record it cannot use and said so once.
  uint8_t m_bTurboFaultLogged = 0;

 private:
  ~PxVehicleDrive4W() override = default;
  friend PxVehicleDrive4W* createDrive4W(uint32_t);
  friend class PxVehicleConstraintShader;
};

// Allocates and constructs a drive for 1 to 20 wheels in one block of the
// engine allocator, wheel blocks after it. Null (logged) for another count.
PxVehicleDrive4W* createDrive4W(uint32_t wheelCount);

// Binds the drive to its chassis and ray source and copies the wheel and
// drive records, which must match the drive's wheel count and hold a
// positive radius and moment of inertia for every active wheel. A refused
// set-up leaves the drive as it was.
int setupDrive4W(PxVehicleDrive4W* drive, PxVehicleWheelRaySource* raySource, PxVehicleChassisBody* actor,
                 const PxVehicleWheelsSimData& wheelsSimData, const PxVehicleDriveSimData4W& driveSimData,
                 uint32_t nonDrivenWheelCount, PxVehicleDriveHooks* hooks, void* hookUser);

// Releases each block's constraint (through its link when one is attached);
// the memory is freed with the last release. The drive must not be used
// afterwards.
void releaseDrive(PxVehicleDrive4W* drive);

// ---- Model globals ---------------------------------------------------------------

struct PxVehicleModelGlobals {
  Math::Vector3 m_up{0.0f, 0.0f, 1.0f};
  Math::Vector3 m_forward{0.0f, -1.0f, 0.0f};
  Math::Vector3 m_right{1.0f, 0.0f, 0.0f};  // up × forward
  // Per vector: the index of its +1/-1 component and that component (-1
  // and 0 for a vector that is not axis-aligned).
  int32_t m_iUpAxis = 2, m_iForwardAxis = 1, m_iRightAxis = 0;
  float m_fUpSign = 1.0f, m_fForwardSign = -1.0f, m_fRightSign = 1.0f;
  uint32_t m_uiUpdateMode = 0;  // 0 velocity change, 1 acceleration
  float m_fToleranceLength = 0.0f;  // 0 until initVehicleModel
  float m_fMinLatSpeedForTireModel = 0.0f;
  float m_fStickyThresholdSpeed = 0.0f;
  float m_fWheelAngleBlendThreshold = 0.0f;
  float m_fRecipWheelAngleBlendThreshold = 0.0f;
};

constexpr uint32_t c_uiVehicleUpdateVelocityChange = 0;
constexpr uint32_t c_uiVehicleUpdateAcceleration = 1;

const PxVehicleModelGlobals& getVehicleModelGlobals();
// The tolerance length L scales the speed thresholds; a non-positive or
// non-finite length is refused.
int initVehicleModel(float toleranceLength);
void closeVehicleModel();
// Refused for non-finite vectors; the update refuses basis vectors that are
// not axis-aligned.
int setBasisVectors(const Math::Vector3& up, const Math::Vector3& forward);
int setUpdateMode(uint32_t mode);

// Masses of n points holding up a body of mass M at centre g, the gravity
// along axis gravityAxis: one point carries all; two use coordinates 1 and 3
// (the two-wheel layout) and write masses 1 and 3; three solve the moment
// balance; four to 18 take the balance nearest to equal shares. A failure
// (n = 0 or over 18, coincident two-wheel points, a singular system, a bad
// axis or mass) leaves the outputs untouched.
int computeSprungMasses(uint32_t count, const Math::Vector3* coordinates, const Math::Vector3& centreOfMass,
                        float totalMass, uint32_t gravityAxis, float* outMasses);

}  // namespace Arvenne::Racing
