#include "racing/controls/driving_aids.h"

#include <algorithm>
#include <cmath>

#include "engine/gameservices/actor.h"
#include "engine/reflection/class_registry.h"
#include "racing/controls/controller.h"
#include "racing/controls/input_filter.h"
#include "racing/vehicle/physic_wheel.h"
#include "racing/vehicle/vehicle.h"
#include "racing/vehicle/vehicle_sdk.h"
#include "racing/vehicledrive/vehicle_drive4w.h"

QV_DEFINE_TYPE_INFO(Arvenne::Racing::TZ5VehicleDrivingAids, "TZ5VehicleDrivingAids", Arvenne::Core::Reference)

namespace Arvenne::Racing {

namespace {

using Dyn = PxVehicleDriveDynData;

constexpr int c_iClassCar = 0;

float Clamp(float v, float low, float high) { return std::min(std::max(v, low), high); }

// The drive of the aids' vehicle component, or null.
PxVehicleDrive4W* DriveOf(const TZ5VehicleSDK* sdk) { return sdk != nullptr ? sdk->GetDrive() : nullptr; }

int TopGear(const PxVehicleDrive4W& drive) {
  return static_cast<int>(drive.m_driveSimData.getGearsData().m_uiNbRatios) - 1;
}

}  // namespace

TZ5VehicleDrivingAids::~TZ5VehicleDrivingAids() = default;

const TYPE_INFO* TZ5VehicleDrivingAids::GetTypeInfo() const {
  return Core::TypeInfoTraits<TZ5VehicleDrivingAids>::GetTypeInfo();
}

int TZ5VehicleDrivingAids::RegisterClass(bool registering) {
  return Core::RegisterCreatableClass<TZ5VehicleDrivingAids>(registering);
}

TZ5VehicleDrivingAids* TZ5VehicleDrivingAids::Create() {
  if (Core::ClassRegistry* registry = Core::ClassRegistry::GetInstance()) {
    const uint32_t id = Core::TypeInfoTraits<TZ5VehicleDrivingAids>::GetTypeInfo()->GetTypeId();
    if (registry->FindClass(id) != nullptr) {
      Core::Reference* object = registry->New(id);
      if (auto* aids = dynamic_cast<TZ5VehicleDrivingAids*>(object)) return aids;
      // Not aids after all: nobody holds it yet, so it goes here.
      if (object != nullptr) {
        object->AddRef();
        object->Release();
      }
    }
  }
  return QV_NEW(Memory::OT_RacingLib) TZ5VehicleDrivingAids();
}

// ---- Settings ------------------------------------------------------------------------------

void TZ5VehicleDrivingAids::FetchWheelSettings() {
  if (m_pVehicleSdk == nullptr) return;
  const GameServices::Actor* owner = m_pVehicleSdk->GetOwner();
  const Tz5PhysicWheel* wheel = owner != nullptr ? owner->GetComponent<Tz5PhysicWheel>() : nullptr;
  // The wheels sit on the car's wheel actors: the front left one answers.
  if (wheel == nullptr) wheel = m_pVehicleSdk->GetWheel(0);
  if (wheel != nullptr) m_fMaxSteerAngle = wheel->GetWheelData().m_fMaxSteer;
}

void TZ5VehicleDrivingAids::SetManualGearbox(bool manual) {
  if (PxVehicleDrive4W* drive = DriveOf(m_pVehicleSdk)) drive->m_driveDynData.m_uiUseAutoGears = manual ? 0 : 1;
  m_bManualGearbox = manual;
}

void TZ5VehicleDrivingAids::SetClutchMode(int mode) {
  m_iClutchMode = mode;
  if (m_pVehicleSdk != nullptr) m_pVehicleSdk->SetUseShiftTime(mode != c_iClutchManual);
}

// ---- Gear commands ---------------------------------------------------------------------------

void TZ5VehicleDrivingAids::ShiftUp() {
  PxVehicleDrive4W* drive = DriveOf(m_pVehicleSdk);
  if (drive == nullptr) return;
  Dyn& dyn = drive->m_driveDynData;
  const int target = static_cast<int>(dyn.m_uiCurrentGear) + 1;
  // From the top gear there is nothing to command, nor a request to hold.
  if (dyn.m_uiCurrentGear >= PxVehicleGearsData::eGEARSRATIO_COUNT || target > TopGear(*drive)) return;
  if (!dyn.m_uiGearUpPressed) {
    dyn.m_uiTargetGear = static_cast<uint32_t>(target);
    dyn.m_fExtraShiftTime = m_pVehicleSdk->GetClutchedPenaltyTime();
    dyn.m_fAutoBoxTimer = -m_pVehicleSdk->GetSemiAutoLatency();
    dyn.m_uiAutoBoxChange = 1;
  }
  // A held button commands once, until the drive ends the change.
  dyn.m_uiGearUpPressed = 1;
}

void TZ5VehicleDrivingAids::ShiftDown() {
  PxVehicleDrive4W* drive = DriveOf(m_pVehicleSdk);
  if (drive == nullptr) return;
  Dyn& dyn = drive->m_driveDynData;
  const uint32_t current = dyn.m_uiCurrentGear;
  if (!m_bReverseAllowed && current <= static_cast<uint32_t>(c_iGearNeutral)) return;
  // Below reverse there is no gear: the car stays in reverse, no request held.
  if (current == static_cast<uint32_t>(c_iGearReverse) || current >= PxVehicleGearsData::eGEARSRATIO_COUNT) return;
  if (!dyn.m_uiGearDownPressed) {
    dyn.m_uiTargetGear = current - 1;
    dyn.m_fExtraShiftTime = m_pVehicleSdk->GetClutchedPenaltyTime();
    dyn.m_fAutoBoxTimer = -m_pVehicleSdk->GetSemiAutoLatency();
    dyn.m_uiAutoBoxChange = 1;
  }
  dyn.m_uiGearDownPressed = 1;
}

void TZ5VehicleDrivingAids::ShiftToGear(int gear) {
  PxVehicleDrive4W* drive = DriveOf(m_pVehicleSdk);
  if (drive == nullptr || gear < c_iGearReverse || gear > TopGear(*drive)) return;
  Dyn& dyn = drive->m_driveDynData;
  dyn.m_uiTargetGear = static_cast<uint32_t>(gear);
  dyn.m_fExtraShiftTime = m_pVehicleSdk->GetClutchedPenaltyTime();
  dyn.m_uiAutoBoxChange = 1;
  dyn.m_fAutoBoxTimer = -2.0f;
}

void TZ5VehicleDrivingAids::EngageGear(int gear) {
  PxVehicleDrive4W* drive = DriveOf(m_pVehicleSdk);
  if (drive == nullptr) return;
  Dyn& dyn = drive->m_driveDynData;
  dyn.m_uiTargetGear = static_cast<uint32_t>(gear);
  dyn.m_fExtraShiftTime = 0.0f;
  dyn.m_uiAutoBoxChange = 1;
  dyn.m_fAutoBoxTimer = -0.0f;
}

bool TZ5VehicleDrivingAids::RunHoldTimer(float dt) {
  if (!m_bHoldTimerRunning) {
    m_bHoldTimerRunning = true;
    m_fHoldTimer = 0.0f;
  }
  m_fHoldTimer += dt;
  if (!(m_fHoldTimer > c_fHoldToReverse)) return false;
  m_bHoldTimerRunning = false;
  return true;
}

// ---- Steering hooks --------------------------------------------------------------------------

float TZ5VehicleDrivingAids::ApplyStabilityHelp(float steer, uint8_t /*player*/, bool /*fromInputSource*/) {
  switch (m_iStabilityHelpLevel) {
    case 1:
      return StabilityHelpLevel1(steer, 0);
    case 2:
      return StabilityHelpLevel2(steer, 1);
    default:
      return steer;
  }
}

void TZ5VehicleDrivingAids::ApplySteeringNoise() {
  PxVehicleDrive4W* drive = DriveOf(m_pVehicleSdk);
  if (drive == nullptr) return;
  Dyn& dyn = drive->m_driveDynData;
  const float steer = dyn.getAnalogInput(Dyn::eANALOG_INPUT_STEER_RIGHT);
  dyn.setAnalogInput(Dyn::eANALOG_INPUT_STEER_RIGHT, Clamp(steer + m_pVehicleSdk->GetSteeringNoise(), -1.0f, 1.0f));
}

// ---- The step ----------------------------------------------------------------------------------

bool TZ5VehicleDrivingAids::ReadDriver(const Tz5Vehicle& vehicle, uint8_t player, DriverInputs& out) const {
  const Tz5Vehicle::Control type = vehicle.GetControl();
  Tz5VirtualController* virtualController = vehicle.GetVirtualController();
  if (type == Tz5Vehicle::E_CONTROL_NETWORK) return false;
  if (type == Tz5Vehicle::E_CONTROL_HUMAN && vehicle.GetHumanController() == nullptr) return false;
  if (type == Tz5Vehicle::E_CONTROL_AI && virtualController == nullptr) return false;
  out = DriverInputs();
  if (!vehicle.IsMotorAlive()) return true;

  Tz5InputFilter* filter = m_pVehicleSdk->GetController();
  if (type == Tz5Vehicle::E_CONTROL_AI) {
    const Tz5InputSource* source = virtualController->GetInputSource();
    out.m_bFromSource = source != nullptr;
    if (source == nullptr) {
      out.m_fSteer = Clamp(-virtualController->GetSteer(), -0.9999f, 0.99999f);
      const float throttleBrake = virtualController->GetThrottleBrake();
      out.m_fAccel = Clamp(throttleBrake, 0.0f, 1.0f);
      out.m_fBrake = Clamp(-throttleBrake, 0.0f, 1.0f);
      out.m_fHandbrake = virtualController->GetHandbrake();
      out.m_fClutch = virtualController->GetClutch();
    } else if (filter != nullptr) {
      out.m_fSteer = filter->GetSourceFilteredSteer(*source);
      out.m_fAccel = filter->GetSourceAccelerator(*source);
      out.m_fBrake = filter->GetSourceBrake(*source);
      out.m_fHandbrake = filter->GetSourceHandbrake(*source);
      out.m_fClutch = filter->GetSourceClutch(*source);
    }
    out.m_fRawAccel = out.m_fAccel;
    out.m_fRawBrake = out.m_fBrake;
  } else if (filter != nullptr) {
    out.m_fSteer = filter->GetSteer(player);
    out.m_fAccel = filter->GetAccelerator(player);
    out.m_fBrake = filter->GetBrake(player);
    out.m_fHandbrake = filter->GetHandbrake(player);
    out.m_fClutch = filter->GetClutch(player);
    out.m_fRawAccel = filter->GetRawAccelerator(player);
    out.m_fRawBrake = filter->GetRawBrake(player);
  }
  return true;
}

void TZ5VehicleDrivingAids::Update(float dt) {
  PxVehicleDrive4W* drive = DriveOf(m_pVehicleSdk);
  const Tz5Vehicle* vehicle = m_pVehicleSdk != nullptr ? m_pVehicleSdk->GetRacingVehicle() : nullptr;
  if (drive == nullptr || vehicle == nullptr) return;
  // The camera-switch debug mode of the driving AI would use player 0; there
  // is no AI manager to ask in this framework.
  const uint8_t player = vehicle->GetLocalPlayerIndex();
  DriverInputs in;
  if (!ReadDriver(*vehicle, player, in)) return;

  Dyn& dyn = drive->m_driveDynData;
  const auto gear = [&dyn] { return static_cast<int>(dyn.m_uiCurrentGear); };
  float steer = in.m_fSteer, accel = in.m_fAccel, brake = in.m_fBrake, handbrake = in.m_fHandbrake;
  const float clutch = in.m_fClutch;

  // First gear from neutral.
  if (m_bAutoFirstGear && gear() == c_iGearNeutral) {
    if (m_bManualGearbox)
      accel = 0.0f;
    else if (accel > 0.0f)
      EngageGear(c_iGearFirst);
  }

  const float speed = dyn.m_fForwardSpeed;
  const float absSpeed = std::fabs(speed);
  if (!m_bManualGearbox) {
    m_bReversing = gear() == c_iGearReverse;
    const float drivePedal = m_bReversing ? brake : accel;
    const float stopPedal = m_bReversing ? accel : brake;
    // A car standing on its stop pedal is held by the handbrake.
    if (stopPedal > 0.1f && drivePedal < 0.1f && absSpeed < 1.0f) handbrake = 1.0f;

    if (m_iClutchMode == c_iClutchManual) {
      dyn.setAnalogInput(Dyn::eANALOG_INPUT_CLUTCH, clutch);
    } else if (m_iClutchMode == c_iClutchAuto || m_iClutchMode == c_iClutchAutoHandbrake) {
      if (m_pVehicleSdk->GetVehicleClass() == c_iClassCar) {
        if (gear() == c_iGearFirst) {
          // A launch: the clutch stays pressed until the engine has spun up.
          const float maxOmega = drive->m_driveSimData.getEngineData().m_fMaxOmega;
          const float r = maxOmega > 0.0f ? dyn.m_fEnginespeed / maxOmega : 0.0f;
          const PxVehicleAutoBoxData& box = drive->m_driveSimData.getAutoBoxData();
          const bool wasHeld = m_bLaunchClutchHeld;
          if (wasHeld && r > box.m_afUpRatios[c_iGearNeutral]) m_bLaunchClutchHeld = false;
          if (!wasHeld && r < box.m_afDownRatios[c_iGearFirst]) m_bLaunchClutchHeld = true;
          const float held = m_bLaunchClutchHeld ? 1.0f : clutch;
          const float pedal = speed < 0.1f ? std::max(stopPedal, handbrake) : stopPedal;
          dyn.setAnalogInput(Dyn::eANALOG_INPUT_CLUTCH, std::max(pedal, held));
        } else {
          dyn.setAnalogInput(Dyn::eANALOG_INPUT_CLUTCH, clutch);
        }
      } else {
        const bool stopping = (stopPedal > 0.75f || handbrake > 0.75f) && drivePedal < 0.25f;
        dyn.setAnalogInput(Dyn::eANALOG_INPUT_CLUTCH, stopping ? 1.0f : clutch);
      }
    }

    if (!m_bReversing && m_bReverseByBrake) {
      if (!m_bBrakeTapReverse) {
        if ((brake > 0.75f || in.m_fRawBrake > 0.75f) && accel < 0.25f && speed < 0.1f) {
          if (RunHoldTimer(dt)) EngageGear(c_iGearReverse);
        } else {
          m_bHoldTimerRunning = false;
        }
      } else if (speed >= 0.1f) {
        m_iBrakeTapState = 0;
      } else if (m_iBrakeTapState == 0) {
        m_iBrakeTapState = 1;
      } else if (m_iBrakeTapState == 1) {
        if (brake < 0.25f) m_iBrakeTapState = 2;
      } else if (brake > 0.25f) {
        EngageGear(c_iGearReverse);
        m_iBrakeTapState = 0;
      }
    }
    if (m_bReversing) {
      if (!m_bInstantForward) {
        if ((accel > 0.75f || in.m_fRawAccel > 0.75f) && brake < 0.25f && speed > -0.1f) {
          if (RunHoldTimer(dt)) EngageGear(c_iGearFirst);
        } else {
          m_bHoldTimerRunning = false;
        }
      } else if (accel > 0.75f) {
        EngageGear(c_iGearFirst);
      }
    }
  } else {
    m_bReversing = false;
    const bool standing = absSpeed < 0.1f;
    if (m_iClutchMode == c_iClutchManual || m_iClutchMode == c_iClutchAuto ||
        m_iClutchMode == c_iClutchAutoHandbrake) {
      float value = clutch;
      if (standing)
        value = std::max(std::max(brake, handbrake), clutch);
      else if (m_iClutchMode != c_iClutchManual && absSpeed < 6.0f && accel < 0.1f)
        value = 1.0f;
      dyn.setAnalogInput(Dyn::eANALOG_INPUT_CLUTCH, value);
    }
  }

  // Outputs.
  float steerOut = ApplyStabilityHelp(steer, player, in.m_bFromSource);
  const float brakeOut = FilterBrake(brake);
  if (m_fPullAmount > 0.0f) {
    const float k1 = m_fPullStrength * m_fPullAmount;
    const float k2 = m_fPullStrength * 0.33f * m_fPullAmount;
    if (m_bPullRight)
      steerOut = steerOut < 0.0f ? Clamp((1.0f - k1) * steerOut + k2, -1.0f, 0.0f)
                                 : Clamp((1.0f + k1) * steerOut + k2, 0.0f, 1.0f);
    if (m_bPullLeft)
      steerOut = steerOut > 0.0f ? Clamp((1.0f - k1) * steerOut - k2, 0.0f, 1.0f)
                                 : Clamp((1.0f + k1) * steerOut - k2, -1.0f, 0.0f);
  }

  const float brakeScale = m_bFullBrakes ? 1.0f : 0.25f;
  float brakeValue;
  if (!m_bReversing) {
    if (m_bThrottleEnabled) {
      if (!m_bReverseAllowed && gear() == c_iGearReverse) {
        // A car found in reverse where reverse is not allowed stays put.
        dyn.setAnalogInput(Dyn::eANALOG_INPUT_ACCEL, 0.0f);
        dyn.setAnalogInput(Dyn::eANALOG_INPUT_CLUTCH, 1.0f);
        dyn.setAnalogInput(Dyn::eANALOG_INPUT_HANDBRAKE, 1.0f);
      } else {
        dyn.setAnalogInput(Dyn::eANALOG_INPUT_ACCEL, accel);
      }
    }
    brakeValue = brakeOut;
  } else {
    // In reverse the brake pedal drives and the accelerator stops.
    if (m_bThrottleEnabled) dyn.setAnalogInput(Dyn::eANALOG_INPUT_ACCEL, brakeOut);
    brakeValue = accel;
  }
  dyn.setAnalogInput(Dyn::eANALOG_INPUT_BRAKE, brakeValue * brakeScale);
  dyn.setAnalogInput(Dyn::eANALOG_INPUT_STEER_LEFT, 0.0f);
  dyn.setAnalogInput(Dyn::eANALOG_INPUT_STEER_RIGHT, -steerOut);

  const float drivingPedal = m_bReversing ? brakeOut : accel;
  if (drivingPedal <= 0.05f && absSpeed < 0.5f && m_bHandbrakeHeld) handbrake = 1.0f;
  if (m_bReverseAllowed || gear() != c_iGearReverse) {
    dyn.setAnalogInput(Dyn::eANALOG_INPUT_HANDBRAKE, handbrake * brakeScale);
    const bool handbrakeClutch = handbrake > 0.5f && absSpeed < 6.0f;
    if (m_iClutchMode == c_iClutchHandbrake)
      dyn.setAnalogInput(Dyn::eANALOG_INPUT_CLUTCH, handbrakeClutch ? 1.0f : clutch);
    else if (m_iClutchMode == c_iClutchAutoHandbrake && handbrakeClutch)
      dyn.setAnalogInput(Dyn::eANALOG_INPUT_CLUTCH, 1.0f);
  }
  m_bHandbrakeHeld = handbrake > 0.5f;

  ApplySteeringNoise();
  m_fElapsedTime += dt;
}

}  // namespace Arvenne::Racing
