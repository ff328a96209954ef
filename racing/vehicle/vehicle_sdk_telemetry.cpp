// TZ5VehicleSDK's telemetry: while a tuner watches the car, the live values of
// its drive and of the component are channels of the value tracker, which
// keeps their addresses and samples them every physics step. The channels
// point into the drive, so they are taken down before any drive goes away.
#include "engine/core/value_tracker.h"
#include "engine/gameservices/actor.h"
#include "racing/controls/input_filter.h"
#include "racing/vehicle/physic_wheel.h"
#include "racing/vehicle/vehicle_sdk.h"
#include "racing/vehicledrive/vehicle_drive4w.h"

namespace Arvenne::Racing {

namespace {

using Tracker = Core::ValueTracker;
constexpr Tracker::E_TRACKED_FREQUENCY c_eEveryStep = Tracker::E_TRACKED_PHYSIC_STEP;
constexpr int c_iClassBike = 1;

// The groups in the order they are taken down.
constexpr const char* c_apGroupsByRemoval[] = {"Turbo",           "Inputs", "Engine",     "Chassis Linear",
                                               "Chassis Angular", "Brake",  "Suspension", "Tire"};

// Registers channels of one group, making the group first.
class GroupWriter {
 public:
  GroupWriter(Tracker& tracker, const char* group) : m_rTracker(tracker), m_sGroup(group) {
    m_rTracker.CreateGroup(m_sGroup, c_eEveryStep);
  }
  GroupWriter& Add(const char* channel, float* address) {
    m_rTracker.AddVar(address, m_sGroup, String(channel), c_eEveryStep);
    return *this;
  }
  GroupWriter& Add(const char* channel, int* address) {
    m_rTracker.AddVar(address, m_sGroup, String(channel), c_eEveryStep);
    return *this;
  }
  // The three axes of a vector under "<prefix> X", "<prefix> Y", "<prefix> Z".
  GroupWriter& AddAxes(const char* (&channels)[3], Math::Vector3& vector) {
    return Add(channels[0], &vector.x).Add(channels[1], &vector.y).Add(channels[2], &vector.z);
  }

 private:
  Tracker& m_rTracker;
  String m_sGroup;
};

}  // namespace

void TZ5VehicleSDK::SetTelemetryMode(int mode) {
  if (mode == m_iTelemetryMode) return;
  if (!Tracker::IsValueTrackingEnabled() || Tracker::GetInstance() == nullptr) return;
  // The channels live in the drive: without one, publishing waits as asked for.
  if (mode == 2 && m_pDrive == nullptr) mode = 1;
  if (mode == m_iTelemetryMode) return;
  if (mode == 2) {
    if (m_pController != nullptr) SwitchControllerTelemetry(m_pController, true);
    RegisterTelemetry();
    SwitchWheelTelemetry(true);
  } else if (m_iTelemetryMode == 2) {
    if (m_pController != nullptr) SwitchControllerTelemetry(m_pController, false);
    SwitchWheelTelemetry(false);
    UnregisterTelemetry();
  }
  m_iTelemetryMode = mode;
}

void TZ5VehicleSDK::ShowTelemetry(bool show) {
  if (!show)
    SetTelemetryMode(0);
  else
    SetTelemetryMode(m_pDrive != nullptr && !GameServices::Actor::IsEditorMode() ? 2 : 1);
}

void TZ5VehicleSDK::SwitchControllerTelemetry(Tz5InputFilter* controller, bool on) {
  // The filter publishes its steering chain itself.
  if (controller != nullptr) controller->RegisterDebugValues(on);
}

void TZ5VehicleSDK::RegisterTelemetry() {
  Tracker& tracker = *Tracker::GetInstance();
  PxVehicleDriveDynData& dyn = m_pDrive->m_driveDynData;
  PxVehicleWheels4DynData& wheels = m_pDrive->m_wheelsDynData.getBlock(0);
  PxVehicleWheelQueryResult* results = m_pDrive->m_wheelsDynData.m_pStepResults;
  float* inputs = dyn.m_afControlAnalogVals;
  using Dyn = PxVehicleDriveDynData;

  // The steering the drive applies is steer right - steer left; the driving
  // aids write it whole into steer right.
  GroupWriter(tracker, "Inputs")
      .Add("Steer", &inputs[Dyn::eANALOG_INPUT_STEER_RIGHT])
      .Add("Accel", &inputs[Dyn::eANALOG_INPUT_ACCEL])
      .Add("Brake", &inputs[Dyn::eANALOG_INPUT_BRAKE])
      .Add("Handbrake", &inputs[Dyn::eANALOG_INPUT_HANDBRAKE])
      .Add("Clutch", &inputs[Dyn::eANALOG_INPUT_CLUTCH]);
  GroupWriter(tracker, "Turbo").Add("TurboRPM", &dyn.m_fTurboSpeed).Add("Dump valve flow rate", &dyn.m_fDumpValveOpening);
  // The gear is an unsigned word of the drive, read as the int it always fits.
  static_assert(sizeof(dyn.m_uiCurrentGear) == sizeof(int));
  GroupWriter(tracker, "Engine")
      .Add("Engine Speed(Rad/s)", &dyn.m_fEnginespeed)
      .Add("Engine Torque(N/M)", &dyn.m_fEngineDriveTorque)
      .Add("Gear", reinterpret_cast<int*>(&dyn.m_uiCurrentGear))
      .Add("Power BHP", &m_fPowerHp)
      .Add("Drive Power BHP", &m_fDrivePowerHp);
  const char* speeds[3] = {"Speed X", "Speed Y", "Speed Z"};
  const char* accelerations[3] = {"Accel X", "Accel Y", "Accel Z"};
  GroupWriter(tracker, "Chassis Angular")
      .AddAxes(speeds, dyn.m_chassisAngularVelocity)
      .AddAxes(accelerations, dyn.m_chassisAngularAcceleration);
  GroupWriter(tracker, "Chassis Linear")
      .AddAxes(speeds, dyn.m_chassisLinearVelocity)
      .AddAxes(accelerations, dyn.m_chassisLinearAcceleration);
  GroupWriter(tracker, "Brake")
      .Add("Brake force Front Left", &m_afBrakeTorque[0])
      .Add("Brake force Front Right", &m_afBrakeTorque[1])
      .Add("Brake force Rear Left", &m_afBrakeTorque[2])
      .Add("Brake force Rear Right", &m_afBrakeTorque[3]);
  GroupWriter(tracker, "Suspension")
      .Add("Jounce Front Left", &results[0].m_fSuspJounce)
      .Add("Jounce Front Right", &results[1].m_fSuspJounce)
      .Add("Jounce Rear Left", &results[2].m_fSuspJounce)
      .Add("Jounce Rear Right", &results[3].m_fSuspJounce);
  // The rim speed names after the first carry two spaces: the tools know
  // the channels by these names.
  GroupWriter(tracker, "Tire")
      .Add("Jounce Front Left", &dyn.m_afTyreCompression[0])
      .Add("Jounce Front Right", &dyn.m_afTyreCompression[1])
      .Add("Jounce Rear Left", &dyn.m_afTyreCompression[2])
      .Add("Jounce Rear Right", &dyn.m_afTyreCompression[3])
      .Add("Rim Speed Front Left", &wheels.m_afCorrectedWheelSpeeds[0])
      .Add("Rim Speed  Front Right", &wheels.m_afCorrectedWheelSpeeds[1])
      .Add("Rim Speed  Rear Left", &wheels.m_afCorrectedWheelSpeeds[2])
      .Add("Rim Speed  Rear Right", &wheels.m_afCorrectedWheelSpeeds[3]);
  GroupWriter(tracker, "Suspension")
      .Add("Noise Front Left", &m_aNoiseStates[0].m_oSuspension.m_fOutput)
      .Add("Noise Front Right", &m_aNoiseStates[1].m_oSuspension.m_fOutput)
      .Add("Noise Rear Left", &m_aNoiseStates[2].m_oSuspension.m_fOutput)
      .Add("Noise Rear Right", &m_aNoiseStates[3].m_oSuspension.m_fOutput)
      .Add("Chassis Coll. FX Force", &m_fCollisionForce);
}

void TZ5VehicleSDK::UnregisterTelemetry() {
  Tracker& tracker = *Tracker::GetInstance();
  for (const char* group : c_apGroupsByRemoval) tracker.DestroyGroup(String(group), c_eEveryStep);
}

void TZ5VehicleSDK::SwitchWheelTelemetry(bool on) {
  for (Tz5PhysicWheel* wheel : m_apWheels) {
    if (wheel == nullptr) continue;
    // A bike's two wheels are its right-hand ones.
    if (m_iVehicleClass == c_iClassBike && wheel->GetSide() != Tz5PhysicWheel::E_RIGHT) continue;
    wheel->DrawWheelDebugCurves(on);
  }
}

}  // namespace Arvenne::Racing
