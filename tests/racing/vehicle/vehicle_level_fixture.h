// The vehicle test level of data/ run headless at the fixed step: a long
// ground box with a ramp beside the lane and the sample car built from its
// archetype, its physics values read from its DYN file by the physics editor
// (made here as the game makes it at start-up).
//
// Until the car has controllers the test is its driver: four actions
// ("ACTION_RACE_ACCELERATE", "ACTION_RACE_BRAKE", "ACTION_RACE_LEAN_LEFT",
// "ACTION_RACE_LEAN_RIGHT") are bound to a pad that the null input driver's
// script plugs in; the test hands the driver its pad values for the next
// frame (SetPad) and, every frame, right after the input update, writes the
// drive's six analog inputs from the actions' states as the driving aids
// will: steer = right - left (-1 left to 1 right) goes to the drive's steer
// right input negated (the drive turns left for a positive steer), steer
// left 0, clutch 0, handbrake 0.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "drivers/input/input_driver_null.h"
#include "engine/game/game_context.h"
#include "engine/game/game_engine.h"
#include "engine/game/level_chunk.h"
#include "engine/game/level_manager.h"
#include "engine/gameservices/actor.h"
#include "engine/gameservices/object_factory.h"
#include "engine/gameservices/physics/physics_manager.h"
#include "engine/gameservices/physics/rigid_body.h"
#include "engine/input/input_driver.h"
#include "engine/input/input_manager.h"
#include "engine/physics/physics_actor.h"
#include "racing/vehicle/physic_wheel.h"
#include "racing/vehicle/vehicle.h"
#include "racing/vehicle/vehicle_physic_editor.h"
#include "racing/vehicle/vehicle_sdk.h"
#include "racing/vehicledrive/vehicle_drive4w.h"
#include "tests/racing/racing_level_fixture.h"

namespace Arvenne::Racing::Testing {

// A test driver's hold on the car's speed: throttle and brake from the speed
// error, with an integral term so that the held speed has no offset.
class SpeedHold {
 public:
  explicit SpeedHold(float target) : m_fTarget(target) {}
  void SetTarget(float target) { m_fTarget = target; }
  // Once per frame, before the brake.
  float Throttle(float speed, float frameTime = 0.005f) {
    const float error = m_fTarget - speed;
    m_fIntegral = std::clamp(m_fIntegral + error * frameTime, 0.0f, 2.0f);
    return std::clamp(0.4f * error + 0.5f * m_fIntegral, 0.0f, 1.0f);
  }
  float Brake(float speed) const { return std::clamp(0.3f * (speed - m_fTarget - 0.5f), 0.0f, 1.0f); }

 private:
  float m_fTarget;
  float m_fIntegral = 0.0f;
};

// The circle through a path (least squares, algebraic): its centre and
// radius in the horizontal plane; a radius that is not finite when the path
// gives none.
struct Circle {
  double m_fCentreX = 0.0;
  double m_fCentreY = 0.0;
  double m_fRadius = 0.0;
};
inline Circle FitCircle(const std::vector<Math::Vector3>& path) {
  Circle circle;
  circle.m_fRadius = std::nan("");
  if (path.size() < 3) return circle;
  double mx = 0.0, my = 0.0;
  for (const Math::Vector3& p : path) {
    mx += p.x;
    my += p.y;
  }
  mx /= static_cast<double>(path.size());
  my /= static_cast<double>(path.size());
  // Minimises the sum of (x^2 + y^2 + a x + b y + c)^2 over the centred points.
  double sxx = 0, sxy = 0, syy = 0, sx = 0, sy = 0, sxz = 0, syz = 0, sz = 0, n = 0;
  for (const Math::Vector3& p : path) {
    const double x = p.x - mx, y = p.y - my, z = x * x + y * y;
    sxx += x * x;
    sxy += x * y;
    syy += y * y;
    sx += x;
    sy += y;
    sxz += x * z;
    syz += y * z;
    sz += z;
    n += 1.0;
  }
  const double m[3][3] = {{sxx, sxy, sx}, {sxy, syy, sy}, {sx, sy, n}};
  const double r[3] = {-sxz, -syz, -sz};
  const auto det3 = [](const double a[3][3]) {
    return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
           a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
  };
  const double d = det3(m);
  if (std::fabs(d) < 1e-12) return circle;
  double solution[3];
  for (int k = 0; k < 3; ++k) {
    double mk[3][3];
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) mk[i][j] = j == k ? r[i] : m[i][j];
    solution[k] = det3(mk) / d;
  }
  const double cx = -solution[0] / 2.0, cy = -solution[1] / 2.0;
  circle.m_fCentreX = cx + mx;
  circle.m_fCentreY = cy + my;
  circle.m_fRadius = std::sqrt(cx * cx + cy * cy - solution[2]);
  return circle;
}

class VehicleLevelFixture : public RacingLevelFixture {
 protected:
  static constexpr const char* c_pLevel = "DATA:/LEVELS/VEHICLETEST/VEHICLETEST.QLM";
  static constexpr const char* c_pCarName = "Car";

  void TearDown() override {
    if (m_pContext != nullptr) m_pContext->SetFrameStepObserver(nullptr, nullptr);
    RacingLevelFixture::TearDown();
  }

  // Loads the level, finds the car and binds the pad.
  void LoadLevel(const char* path = c_pLevel) {
    WaitForLevel(path, c_pCarName);
    if (HasFatalFailure()) return;
    ASSERT_NE(Chassis(), nullptr);
    BindPad();
  }

  // ---- driving ----
  void BindPad() {
    FindInput();
    if (HasFatalFailure()) return;
    const std::string plug = "0 plug " + std::to_string(c_uiPadSlot) + " 4 0x028E045E 0 0 Test pad\n";
    ASSERT_EQ(m_pDriver->SetScript(plug.c_str(), plug.size(), "vehicle level pad"), 0);
    if (m_pInput->GetPlayerLayersCount(0) == 0) m_pInput->AddNewLayer(0);
    m_pInput->BindDevice(0, c_uiPadSlot);
    Bind("ACTION_RACE_ACCELERATE", c_uiRightTrigger, false);
    Bind("ACTION_RACE_BRAKE", c_uiLeftTrigger, false);
    Bind("ACTION_RACE_LEAN_LEFT", c_uiStickX, true);
    Bind("ACTION_RACE_LEAN_RIGHT", c_uiStickX, false);
    m_pContext->SetFrameStepObserver(&VehicleLevelFixture::OnFrameStep, this);
  }
  // An action of the first player on the pad.
  void Bind(const char* name, uint32_t control, bool invert) {
    BindAction(name, c_uiPadSlot, control, invert, 0);
  }

  // The pad's values from the next frame on: pedals 0..1, steer -1 (left)
  // to 1 (right).
  void SetPad(float accelerate, float brake, float steer) {
    SetPadOf(c_uiPadSlot, "vehicle level pad", accelerate, brake, steer);
  }
  // The same for the pad in slot `pad`, through a script named `label`.
  void SetPadOf(uint32_t pad, const char* label, float accelerate, float brake, float steer) {
    char text[256];
    const int length = std::snprintf(text, sizeof(text), "0 set %u %u %.9g\n0 set %u %u %.9g\n0 set %u %u %.9g\n",
                                     pad, c_uiRightTrigger, static_cast<double>(accelerate), pad, c_uiLeftTrigger,
                                     static_cast<double>(brake), pad, c_uiStickX, static_cast<double>(steer));
    ASSERT_EQ(m_pDriver->SetScript(text, static_cast<size_t>(length), label), 0);
  }

  static void OnFrameStep(int step, void* data) {
    if (step == Game::GameContext::E_FRAME_MEMORY_COUNTERS) static_cast<VehicleLevelFixture*>(data)->WriteDriveInputs();
  }

  // What the controllers will do: the actions' states into the drive.
  void WriteDriveInputs() {
    PxVehicleDrive4W* drive = m_pSdk != nullptr ? m_pSdk->GetDrive() : nullptr;
    if (drive == nullptr || m_pInput == nullptr) return;
    using Dyn = PxVehicleDriveDynData;
    const auto state = [this](const char* name) { return m_pInput->GetActionState(StringId(name), Input::E_PLAYER_INDEX_1); };
    const float steer = state("ACTION_RACE_LEAN_RIGHT") - state("ACTION_RACE_LEAN_LEFT");
    Dyn& dyn = drive->m_driveDynData;
    dyn.setAnalogInput(Dyn::eANALOG_INPUT_ACCEL, state("ACTION_RACE_ACCELERATE"));
    dyn.setAnalogInput(Dyn::eANALOG_INPUT_BRAKE, state("ACTION_RACE_BRAKE"));
    dyn.setAnalogInput(Dyn::eANALOG_INPUT_HANDBRAKE, 0.0f);
    // As the driving aids write it: the drive's steer (right input less left
    // input) turns the car left when positive.
    dyn.setAnalogInput(Dyn::eANALOG_INPUT_STEER_LEFT, 0.0f);
    dyn.setAnalogInput(Dyn::eANALOG_INPUT_STEER_RIGHT, -steer);
    dyn.setAnalogInput(Dyn::eANALOG_INPUT_CLUTCH, 0.0f);
  }

  // Frames for that much game time (whole fixed steps).
  void Run(float seconds) {
    const int frames = FramesFor(seconds);
    for (int i = 0; i < frames && !testing::Test::HasFatalFailure(); ++i) Frame();
  }

  // ---- the car ----
  Math::Vector3 Velocity() const { return Chassis()->GetLinearVelocity(); }
  float ForwardSpeed() const { return m_pSdk->GetDrive()->m_driveDynData.m_fForwardSpeed; }
  int Gear() const { return m_pSdk->GetCurrentGear(); }
  int WheelsOnGround() const { return static_cast<int>(m_pVehicle->CountWheelsOnGround()); }

  // Every value of the chassis and of the drive's state is a number.
  bool IsStateFinite() const {
    const auto finite = [](const Math::Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); };
    const Physics::Actor* chassis = Chassis();
    const Math::Quaternion q = chassis->GetWorldOrientationDirectly();
    if (!finite(chassis->GetWorldPositionDirectly()) || !finite(chassis->GetLinearVelocity()) ||
        !finite(chassis->GetAngularVelocity()) || !std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z) ||
        !std::isfinite(q.w))
      return false;
    const PxVehicleDrive4W* drive = m_pSdk->GetDrive();
    if (!std::isfinite(drive->m_driveDynData.m_fEnginespeed) || !std::isfinite(drive->m_driveDynData.m_fForwardSpeed))
      return false;
    for (uint32_t i = 0; i < 4; ++i) {
      if (!std::isfinite(drive->m_wheelsDynData.getWheelRotationSpeed(i)) ||
          !std::isfinite(drive->m_wheelsDynData.getWheelRotationAngle(i)))
        return false;
    }
    return true;
  }

  // The car placed at rest (its wheels at that height), facing -Y.
  void PlaceCar(const Math::Vector3& position, const Math::Quaternion& rotation = Math::Quaternion(0, 0, 0, 1)) {
    m_pVehicle->Teleport(position, rotation, 0.0f);
    m_pSdk->SetVehicleSpeed(0.0f);
  }

};

}  // namespace Arvenne::Racing::Testing
