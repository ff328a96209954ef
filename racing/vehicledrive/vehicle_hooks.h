// The five decisions the drive update hands to its owner (extra chassis
// force, input filtering, aerodynamics, brake torques, traction control), and
// the drive model's own answers: brake torques with handbrake lock, ABS and
// anti-stoppie; traction control with anti-wheelie; and the basic
// aerodynamic model. A drive without a hook object uses the default hooks,
// which give those answers, no extra force and unfiltered inputs.
#pragma once

#include <cstdint>

#include "engine/math/vector.h"

namespace Arvenne::Racing {

class PxVehicleDrive4W;
class PxVehicleDriveSimData4W;
class PxVehicleWheelsSimData;
struct PxVehicleDriveDynData;
struct PxVehicleExtendedSettings;
struct PxVehicleWheelData;
struct PxVehicleWheelQueryResult;

class PxVehicleDriveHooks {
 public:
  virtual ~PxVehicleDriveHooks() = default;

  // Adds a chassis-frame force and torque to the totals, once per sub-step
  // after the stabilisation torques.
  virtual void extraChassisForce(PxVehicleDrive4W& drive, void* hookUser, Math::Vector3& force,
                                 Math::Vector3& torque) = 0;
  // May change the sub-step's inputs; called first in every sub-step.
  virtual void filterInputs(float h, float* steer, float* accel, float* brake, float* handbrake, float* clutch,
                            PxVehicleDrive4W& drive, const Math::Vector3& chassisAngularVelocity, void* hookUser) = 0;
  // Adds an aerodynamic chassis-frame force and torque.
  virtual void aero(float accel, float brake, bool inAir, const Math::Vector3& chassisLinearVelocity,
                    Math::Vector3& force, Math::Vector3& torque, PxVehicleDrive4W& drive) = 0;
  // Signed brake torques and brake-applied flags of one block's wheels
  // (block index `block`, its wheel records, speeds and step results).
  virtual void brakeTorques(uint32_t block, const PxVehicleWheelData* wheels, const float* wheelSpeeds, float brake,
                            float handbrake, float* brakeTorques, uint8_t* brakeApplied, PxVehicleDrive4W& drive,
                            const PxVehicleWheelQueryResult* results, float h) = 0;
  // Updates the traction-control factors from the step's results (all wheels).
  virtual void tractionControl(const PxVehicleWheelQueryResult* results, const PxVehicleDriveSimData4W& simData,
                               PxVehicleDriveDynData& dynData, const PxVehicleWheelsSimData& wheelsSimData) = 0;
};

// ---- The drive model's own operations ----------------------------------------

// The brake hook of the drive model. Only block 0 advances the handbrake hold
// time and writes the drive's brake factors and the drive state's brake
// torques.
void PxVehicleComputeBrakeTorques(uint32_t block, const PxVehicleWheelData* wheels, const float* wheelSpeeds,
                                  float brake, float handbrake, float* brakeTorques, uint8_t* brakeApplied,
                                  PxVehicleDrive4W& drive, const PxVehicleWheelQueryResult* results, float h);

void PxVehicleComputeTractionControl(const PxVehicleWheelQueryResult* results, const PxVehicleDriveSimData4W& simData,
                                     PxVehicleDriveDynData& dynData, const PxVehicleWheelsSimData& wheelsSimData);

// Downforce, drag and the downforce pitch torque, added in the chassis
// frame. Drag opposes the travel along the forward axis (a reversing car is
// slowed, not pushed); a drag saturation speed of 0 or less means no drag.
void PxVehicleComputeBasicAero(const PxVehicleExtendedSettings& settings, float accel, bool inAir,
                               const Math::Vector3& chassisLinearVelocity, Math::Vector3& force, Math::Vector3& torque);

class PxVehicleDefaultDriveHooks : public PxVehicleDriveHooks {
 public:
  void extraChassisForce(PxVehicleDrive4W& drive, void* hookUser, Math::Vector3& force, Math::Vector3& torque) override;
  void filterInputs(float h, float* steer, float* accel, float* brake, float* handbrake, float* clutch,
                    PxVehicleDrive4W& drive, const Math::Vector3& chassisAngularVelocity, void* hookUser) override;
  void aero(float accel, float brake, bool inAir, const Math::Vector3& chassisLinearVelocity, Math::Vector3& force,
            Math::Vector3& torque, PxVehicleDrive4W& drive) override;
  void brakeTorques(uint32_t block, const PxVehicleWheelData* wheels, const float* wheelSpeeds, float brake,
                    float handbrake, float* brakeTorques, uint8_t* brakeApplied, PxVehicleDrive4W& drive,
                    const PxVehicleWheelQueryResult* results, float h) override;
  void tractionControl(const PxVehicleWheelQueryResult* results, const PxVehicleDriveSimData4W& simData,
                       PxVehicleDriveDynData& dynData, const PxVehicleWheelsSimData& wheelsSimData) override;
};

// The process's default hooks (stateless).
PxVehicleDriveHooks& getDefaultDriveHooks();

}  // namespace Arvenne::Racing
