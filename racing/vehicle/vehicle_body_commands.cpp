#include "racing/vehicle/vehicle_body_commands.h"

#include <limits>

#include "engine/math/matrix.h"
#include "engine/math/quaternion.h"
#include "engine/physics/physics_actor.h"
#include "racing/vehicle/vehicle_drive_binding.h"
#include "racing/vehicle/vehicle_sdk.h"

namespace Arvenne::Racing {

namespace {

constexpr int c_iResultOk = 0;
constexpr int c_iResultFail = 0x10000;

bool IsZero(const Math::Vector3& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }

}  // namespace

Math::Vector3 UnsetBodyCommand() {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  return Math::Vector3(nan, nan, nan);
}

void ResetBodyCommands(PxVehicleDrivePostStepRequest& commands) {
  commands.m_newLinearVelocity = commands.m_newAngularVelocity = UnsetBodyCommand();
  commands.m_linearAcceleration = commands.m_angularAcceleration = UnsetBodyCommand();
  commands.m_uiPositionRequest = 0;
  commands.m_uiWakeUp = 0;
}

int FlushBodyCommands(PxVehicleDrivePostStepRequest& commands, Physics::Actor& body) {
  int result = c_iResultOk;
  // The engine's setters wake the body; a body that sleeps and is not asked
  // to wake is left as it is (its step asked for nothing).
  if (!body.IsSleeping() || commands.m_uiWakeUp) {
    if (commands.m_newLinearVelocity.IsValid() && !body.SetLinearVelocity(commands.m_newLinearVelocity))
      result = c_iResultFail;
    if (commands.m_newAngularVelocity.IsValid() && !body.SetAngularVelocity(commands.m_newAngularVelocity))
      result = c_iResultFail;
    if (commands.m_linearAcceleration.IsValid() && !IsZero(commands.m_linearAcceleration))
      body.AddForce(commands.m_linearAcceleration, Physics::Actor::E_ACCELERATION);
    if (commands.m_angularAcceleration.IsValid() && !IsZero(commands.m_angularAcceleration))
      body.AddTorque(commands.m_angularAcceleration, Physics::Actor::E_ACCELERATION);
  }
  if (commands.m_uiPositionRequest) {
    commands.m_uiPositionRequest = 0;
    if (commands.m_requestedPosition.IsValid()) {
      Math::Matrix34 pose(Math::Quaternion(0.0f, 0.0f, 0.0f, 1.0f));
      pose.SetTranslation(commands.m_requestedPosition.x, commands.m_requestedPosition.y,
                          commands.m_requestedPosition.z);
      if (!body.SetWorldMatrixDirectly(pose, false)) result = c_iResultFail;
    }
  }
  if (commands.m_uiWakeUp) {
    body.RequestSleep(false);
    body.ApplySleepRequest();
  }
  return result;
}

void TZ5VehicleSDK::FlushBodyCommands() {
  if (m_pDrive == nullptr) return;
  // The drive's chassis is the car's body on the physics scene.
  auto* chassis = dynamic_cast<Tz5ChassisBody*>(m_pDrive->m_pActor);
  if (chassis == nullptr) return;
  Racing::FlushBodyCommands(m_pDrive->m_postStep, chassis->GetActor());
}

}  // namespace Arvenne::Racing
