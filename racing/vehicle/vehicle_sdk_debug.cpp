// The vehicle dynamics component's debug overlay: while a designer tunes a
// car in the physics editor, a block of coloured lines with the drive's
// inputs, gear, engine, turbo, speeds, chassis motion and fuel, a table of
// the wheels and, in the advanced form, markers of the suspension geometry
// on the car and a top view of the tyre forces and the load.
#include <cmath>
#include <cstdio>

#include "engine/cvar/menu_debug.h"
#include "engine/gameservices/actor.h"
#include "engine/gameservices/physics/rigid_body.h"
#include "engine/graphics/render_utils.h"
#include "engine/physics/physics_actor.h"
#include "racing/vehicle/physic_wheel.h"
#include "racing/vehicle/vehicle_physic_editor.h"
#include "racing/vehicle/vehicle_sdk.h"
#include "racing/vehicle/world_physic.h"
#include "racing/vehicledrive/vehicle_drive4w.h"

namespace Arvenne::Racing {

using Math::Vector2;
using Math::Vector3;

namespace {

constexpr float c_fPi = 3.14159265f;

Graphics::Color ColorOf(Core::Color32 c) { return Graphics::ToColor(c); }
Graphics::Color Rgb(int r, int g, int b, int a = 255) {
  return Graphics::Color(float(r) / 255.0f, float(g) / 255.0f, float(b) / 255.0f, float(a) / 255.0f);
}
const Graphics::Color c_xYellow = Rgb(255, 255, 0);
const Graphics::Color c_xGreen = Rgb(0, 255, 0);
const Graphics::Color c_xCyan = Rgb(0, 255, 255);
const Graphics::Color c_xRed = Rgb(255, 0, 0);
const Graphics::Color c_xWhite = Rgb(255, 255, 255);
const Graphics::Color c_xLightBlue = Rgb(0, 128, 255);
const Graphics::Color c_xOrange = Rgb(255, 128, 0);
const Graphics::Color c_xGrey = Rgb(128, 128, 128);

// The colour of an input: its value as red over full green.
Graphics::Color InputColor(float value) {
  const float red = std::fmin(std::fmax(value, 0.0f), 1.0f);
  return Graphics::Color(red, 1.0f, 0.0f, 1.0f);
}

Graphics::Color Ramp(float value) { return ColorOf(TZ5VehicleSDK::GetDebugRampColor(value)); }

float LogSpeed(float v) { return (v < 0.0f ? -1.0f : 1.0f) * std::log10(1.0f + std::fabs(v)); }

// A ratio from a table by gear (gear − 1), the last entry past its end.
float GearEntry(const Array<float>& table, uint32_t gear) {
  if (table.empty()) return 0.0f;
  const int index = gear >= 1 ? int(gear - 1) : 0;
  return table[index < table.size() ? index : table.size() - 1];
}

}  // namespace

Core::Color32 TZ5VehicleSDK::GetDebugRampColor(float v) {
  if (!(v > 0.0f)) return Core::Color32(0, 0, 255);
  if (v < 0.5f) return Core::Color32(uint8_t(2.0f * v * 255.0f), 255, 0);
  if (v <= 1.0f) return Core::Color32(255, uint8_t(255.0f - 2.0f * (v - 0.5f) * 255.0f), 0);
  return Core::Color32(255, 0, 255);
}

void TZ5VehicleSDK::DrawArrow(const Vector2& from, const Vector2& to, Core::Color32 color) {
  Graphics::RenderUtils* utils = Graphics::GetRenderUtils();
  if (utils == nullptr) return;
  const Vector2 d = to - from;
  const Vector2 p = Vector2(d.y, -d.x) * 0.125f;
  utils->Add2DLine(to, from + p, color);
  utils->Add2DLine(from + p, from - p, color);
  utils->Add2DLine(from - p, to, color);
}

void TZ5VehicleSDK::DrawTopView() {
  Graphics::RenderUtils* utils = Graphics::GetRenderUtils();
  if (utils == nullptr || m_pDrive == nullptr) return;
  const Vector2 o(-0.1f, -0.25f);
  const Vector2 corners[4] = {o + Vector2(0.25f, 0.5f), o + Vector2(0.5f, 0.5f), o + Vector2(0.25f, 0.0f),
                              o + Vector2(0.5f, 0.0f)};
  const Core::Color32 yellow(255, 255, 0);
  utils->Add2DLine(corners[0], corners[1], yellow);
  utils->Add2DLine(corners[1], corners[3], yellow);
  utils->Add2DLine(corners[3], corners[2], yellow);
  utils->Add2DLine(corners[2], corners[0], yellow);
  const Vector2 center = o + Vector2(0.375f, 0.25f);
  utils->Printf2D(center.x, center.y, c_xYellow, 1.0f, "*");

  float loads[4];
  for (int i = 0; i < 4; ++i) loads[i] = m_aWheelResults[i].m_fSuspSpringForce;
  const float total = loads[0] + loads[1] + loads[2] + loads[3];
  // No load at all (a car in the air) puts the mark at the outline's centre.
  const float left = total != 0.0f && std::isfinite(total) ? (loads[0] + loads[2]) / total : 0.5f;
  const float front = total != 0.0f && std::isfinite(total) ? (loads[0] + loads[1]) / total : 0.5f;
  const Vector2 load = o + Vector2((0.75f - (left - 0.5f) * 0.5f) * 0.5f, front * 0.5f);
  utils->Printf2D(load.x, load.y, Rgb(255, 0, 255), 1.0f, "W");

  const Core::Color32 magenta(255, 0, 255), red(255, 0, 0), white(255, 255, 255), blue(0, 0, 255);
  for (int i = 0; i < 4; ++i) {
    Tz5TyreModelRecord& record = m_aTyreRecords[i];
    const Vector2 force(record.m_afForce2D[0] * 0.5f / 10000.0f, record.m_afForce2D[1] * 0.5f / 10000.0f);
    DrawArrow(corners[i], corners[i] + force, magenta);
    record.m_afForce2D[0] = record.m_afForce2D[1] = 0.0f;
    DrawArrow(corners[i], corners[i] + Vector2(0.0f, LogSpeed(m_aWheelResults[i].m_fLongitudinalSlipSpeed) * 0.25f), red);
    DrawArrow(corners[i], corners[i] + Vector2(LogSpeed(m_aWheelResults[i].m_fLateralSpeed) * 0.25f, 0.0f), white);
  }
  Vector2 u(m_pDrive->m_driveDynData.m_fForwardSpeed, -m_pDrive->m_driveDynData.m_chassisLinearVelocity.x);
  const float length = std::sqrt(u.x * u.x + u.y * u.y);
  u = u * (std::log10(1.0f + length) / (length + 1.0f));
  DrawArrow(center, center + u * 0.25f, blue);
}

void TZ5VehicleSDK::DrawPhysicsDebug() {
  Graphics::RenderUtils* utils = Graphics::GetRenderUtils();
  if (!m_bDrawPhysicsDebug || utils == nullptr || m_pDrive == nullptr || Core::MenuDebug::IsEnabled()) return;
  const Tz5VehiclePhysicEditor* editor = Tz5VehiclePhysicEditor::GetInstance();
  if (editor == nullptr || editor->GetSelectedVehicle() != GetOwner()) return;
  const bool advanced = m_bDrawPhysicsDebugAdvanced;
  const PxVehicleDriveDynData& dyn = m_pDrive->m_driveDynData;
  const PxVehicleEngineData& engine = m_oEngine;
  const uint32_t gear = dyn.m_uiCurrentGear;
  const float maxOmega = engine.m_fMaxOmega > 0.0f ? engine.m_fMaxOmega : 1.0f;

  if (advanced) {
    DrawTopView();
    struct Legend { float y; const char* text; Graphics::Color color; };
    const Legend legend[] = {{-0.30f, "- Max Compression", c_xYellow},
                             {-0.34f, "- Rest Position", c_xOrange},
                             {-0.38f, "- Max Droop", c_xRed},
                             {-0.42f, ". Application point of suspension forces", c_xWhite},
                             {-0.46f, ". Center of mass", c_xGrey},
                             {-0.50f, "- Wheel physic radius", c_xGreen},
                             {-0.54f, "- Suspension raycast", c_xCyan}};
    for (const Legend& line : legend) utils->Printf2D(0.7f, line.y, line.color, 1.0f, "%s", line.text);

    if (m_pChassisActor != nullptr) {
      const Math::Matrix34 world = m_pChassisActor->GetWorldMatrixDirectly();
      const Vector3 lateral = world.GetVector(0).GetNormalized();
      const Vector3 up = world.GetVector(2).GetNormalized();
      utils->AddFillSphere(Math::Sphere(m_pChassisActor->GetWorldCenterOfMass(), 0.02f), Core::Color32(80, 80, 80));
      for (int i = 0; i < 4; ++i) {
        const Tz5PhysicWheel* wheel = m_apWheels[i];
        if (wheel == nullptr) continue;
        const Vector3 p = world * wheel->GetOwner()->GetPos();
        const float r = m_pDrive->m_wheelsSimData.getWheelData(uint32_t(i)).m_fRadius;
        const PxVehicleSuspensionData& suspension = m_pDrive->m_wheelsSimData.getSuspensionData(uint32_t(i));
        const float c = suspension.m_fMaxCompression, d = suspension.m_fMaxDroop;
        utils->AddFillCylinder(p - lateral * 0.3f, p + lateral * 0.3f, 0.01f, Core::Color32(255, 50, 0));
        utils->AddFillCylinder(p - lateral * 0.4f + up * (r + c), p + lateral * 0.4f + up * (r + c), 0.005f,
                               Core::Color32(255, 255, 0));
        utils->AddFillCylinder(p - lateral * 0.4f - up * (r + d), p + lateral * 0.4f - up * (r + d), 0.005f,
                               Core::Color32(255, 0, 0));
        const float side = (i == 0 || i == 2) ? 0.15f : -0.15f;
        const Vector3 centre = p + lateral * side - up * wheel->GetVisualRadiusOffset();
        utils->AddWireCircle(centre, lateral, r, Core::Color32(0, 255, 0));
        utils->AddFillSphere(Math::Sphere(m_pChassisActor->GetWorldCenterOfMass(), 0.01f), Core::O_WHITE);
        const PxVehicleWheelQueryResult& result = m_aWheelResults[i];
        utils->AddFillCylinder(result.m_suspLineStart,
                               result.m_suspLineStart + result.m_suspLineDir * result.m_fSuspLineLength, 0.01f,
                               Core::Color32(0, 255, 255));
      }
    }
  }

  utils->Printf2D(0.3f, 0.9f, c_xCyan, 1.0f, "%s", GetOwner()->GetName().c_str());
  if (m_apWheels[0] != nullptr) utils->Printf2D(0.3f, 0.8f, c_xLightBlue, 1.0f, "Tyre %s", "default");
  if (const Tz5WorldPhysic* world = Tz5WorldPhysic::GetInstance()) {
    // The chassis' ground surface: the first surface bit of its contact's mask.
    const uint32_t mask = m_aContacts[0].m_uiMaterialMask;
    const int ground = mask != 0 ? __builtin_ctz(mask) : -1;
    utils->Printf2D(0.365f, 0.73f, c_xWhite, 1.0f, "%s", world->GetSurfaceName(ground));
    for (int i = 0; i < 4; ++i) {
      if (m_apWheels[i] == nullptr) continue;
      const uint32_t surface = m_aWheelResults[i].m_uiTireSurfaceType;
      utils->Printf2D(0.3f + ((i & 1) != 0 ? 0.15f : 0.0f), 0.75f - (i >= 2 ? 0.05f : 0.0f), c_xWhite, 1.0f, "%s",
                      world->GetSurfaceName(int(surface)));
    }
  }

  // ---- the text block --------------------------------------------------------------------
  if (gear == 0) {
    utils->Printf2D(20, 20, c_xCyan, "Current gear : REVERSE");
  } else if (gear == 1) {
    utils->Printf2D(20, 20, c_xCyan, "Current gear : NEUTRAL");
  } else {
    utils->Printf2D(20, 20, c_xCyan, "Current gear : %d", int(gear) - 1);
  }
  const float clutch = dyn.getAnalogInput(PxVehicleDriveDynData::eANALOG_INPUT_CLUTCH);
  const float handbrake = dyn.getAnalogInput(PxVehicleDriveDynData::eANALOG_INPUT_HANDBRAKE);
  const float brake = dyn.getAnalogInput(PxVehicleDriveDynData::eANALOG_INPUT_BRAKE);
  const float accel = dyn.getAnalogInput(PxVehicleDriveDynData::eANALOG_INPUT_ACCEL);
  const float steer = dyn.getAnalogInput(PxVehicleDriveDynData::eANALOG_INPUT_STEER_RIGHT) -
                      dyn.getAnalogInput(PxVehicleDriveDynData::eANALOG_INPUT_STEER_LEFT);
  if (advanced) {
    utils->Printf2D(130, 20, InputColor(clutch), "Clutch : %.2f", double(clutch));
    utils->Printf2D(230, 20, InputColor(handbrake), "Handbrake : %.2f", double(handbrake));
    utils->Printf2D(350, 20, InputColor(brake), "Brake : %.2f", double(brake));
    utils->Printf2D(460, 20, c_xGreen, "Steering : %.2f", double(steer));
    utils->Printf2D(570, 20, InputColor(accel), "Accel : %.2f", double(accel));
    utils->Printf2D(670, 20, InputColor(dyn.m_fClutchSlipRatio), "Clutch slip : %.1f%s",
                    double(dyn.m_fClutchSlipRatio), "%");
  }
  utils->Printf2D(20, 40, c_xCyan, "Brake assistance:");
  if (m_oExtended.m_uiAbs != 0) utils->Printf2D(150, 40, c_xYellow, "ABS");
  if (m_oExtended.m_uiAntiStoppie != 0) utils->Printf2D(220, 40, c_xYellow, "Anti stoppie");
  const float rpmRatio = dyn.m_fEnginespeed / maxOmega;
  if (gear != m_uiDebugGear) {
    m_uiDebugGear = gear;
    m_iDebugShiftCounter = 0;
    m_fDebugLowestRpmRatio = rpmRatio;
  }
  if (m_iDebugShiftCounter < 200) {
    ++m_iDebugShiftCounter;
    if (rpmRatio < m_fDebugLowestRpmRatio) m_fDebugLowestRpmRatio = rpmRatio;
  }
  if (advanced && gear != 0) {
    const float down = GearEntry(m_aAutoDownRatios, gear), up = GearEntry(m_aAutoUpRatios, gear);
    utils->Printf2D(300, 40, Ramp(m_fDebugLowestRpmRatio), "RPM : %.2f", double(m_fDebugLowestRpmRatio));
    utils->Printf2D(420, 40, Ramp(down), "RPM Down : %.2f", double(down));
    utils->Printf2D(550, 40, Ramp(rpmRatio), "RPM : %.2f", double(rpmRatio));
    utils->Printf2D(640, 40, Ramp(up), "RPM Up : %.2f", double(up));
  }
  utils->Printf2D(20, 60, c_xCyan, "Engine assistance:");
  if (m_oExtended.m_uiTractionControl != 0) utils->Printf2D(150, 60, c_xYellow, "TCS");
  if (m_oExtended.m_uiAntiWheelie != 0) utils->Printf2D(220, 60, c_xYellow, "Anti wheeling");
  utils->Printf2D(200, 60, Ramp(std::fabs(m_fTorqueFactor) / (m_fTorqueFactor + 1.0f)), "Torque Factor: %d",
                  int(m_fTorqueFactor));
  const uint32_t subSteps = m_uiLowSpeedSubSteps != 0 ? m_uiLowSpeedSubSteps : 1;
  const float engineCounter = float(dyn.m_uiRevLimiterHits) / float(subSteps);
  switch (dyn.m_uiIgnitionState) {
    case 0: utils->Printf2D(340, 60, c_xRed, "Engine STALLED"); break;
    case 1: utils->Printf2D(340, 60, c_xYellow, "Engine IGNITION"); break;
    case 2:
      if (engineCounter > 0.0f) {
        utils->Printf2D(340, 60, c_xGreen, "Engine %d%s", int(100.0f - 100.0f * engineCounter), "%");
      } else {
        utils->Printf2D(340, 60, c_xGreen, "Engine RUNNING");
      }
      break;
    case 3: utils->Printf2D(340, 60, c_xCyan, "Engine STALLING"); break;
    default: utils->Printf2D(340, 60, c_xWhite, "Engine ??????"); break;
  }
  utils->Printf2D(470, 60, c_xWhite, "Peak power %d(BHP) at %d (Rad/s) %d(RPM)", int(m_fPeakPower / 745.7f),
                  int(m_fPeakPowerOmega), int(m_fPeakPowerOmega / 6.28f * 60.0f));
  utils->Printf2D(820, 60, Ramp(m_fTorqueLimitPercent / 100.0f), "Clutch clamp PCT:%d, Torque:%d",
                  int(m_fTorqueLimitPercent), int(dyn.m_fEngineTorqueBeforeLimiter));
  const float forward = dyn.m_fForwardSpeed;
  utils->Printf2D(20, 80, c_xGreen, "Car Speed: %d KM/H  ", int(forward * 3.6f));
  bool flying = true;
  for (const PxVehicleWheelQueryResult& result : m_aWheelResults) flying = flying && result.m_bIsInAir != 0;
  if (flying) utils->Printf2D(170, 80, c_xYellow, "Is flying!");
  if (advanced) {
    const float radius = m_pDrive->m_wheelsSimData.getWheelData(3).m_fRadius;
    const uint32_t ratios = m_oGears.m_uiNbRatios;
    for (uint32_t g = 0; g < ratios && g < PxVehicleGearsData::eGEARSRATIO_COUNT; ++g) {
      const Graphics::Color color = g == gear ? c_xYellow : c_xGreen;
      const float ratio = m_oGears.m_afRatios[g] * m_oGears.m_fFinalRatio;
      // Neutral (a ratio of 0) has no top speed.
      const float top = ratio != 0.0f ? engine.m_fMaxOmega / ratio * radius * 3.6f : 0.0f;
      if (g == 0) {
        utils->Printf2D(180, 80, color, "R: %.0f", double(top));
      } else if (g == 1) {
        utils->Printf2D(260, 80, color, "N: 0");
      } else {
        utils->Printf2D(340 + 80 * (int(g) - 2), 80, color, "%d: %.0f", int(g) - 1, double(top));
      }
    }
  }
  utils->Printf2D(20, 100, Ramp(rpmRatio), "Engine RPM:%.1f    ", double(dyn.m_fEnginespeed * 60.0f / (2.0f * c_fPi)));
  if (advanced) {
    const float turboRatio = m_oTurbo.m_fMaxTurboSpeed > 0.0f ? dyn.m_fTurboSpeed / m_oTurbo.m_fMaxTurboSpeed : 0.0f;
    utils->Printf2D(180, 100, Ramp(turboRatio), "Turbo RPM:%d", int(dyn.m_fTurboSpeed));
    utils->Printf2D(340, 100, Ramp(dyn.m_fDumpValveOpening), " DumpValve flow rate: %f  ", double(dyn.m_fDumpValveOpening));
    utils->Printf2D(620, 100, Ramp(dyn.m_fBoost), " Pressure: %f  ", double(dyn.m_fBoost));
    utils->Printf2D(820, 100, c_xYellow, "Engine temperature: %.1f ", double(m_fEngineHeat));
    utils->Printf2D(1020, 100, Rgb(255, 255, 255, 0), "Cooling fan stopped ");

    const float peak = engine.m_fPeakTorque * (m_oTurbo.m_uiActivated != 0 ? m_oTurbo.m_fMaxPressure : 1.0f);
    const float torque = gear == 1 ? 0.0f : dyn.m_fEngineDriveTorque;
    utils->Printf2D(20, 120, Ramp(peak > 0.0f ? torque / peak : 0.0f), "Max Torque : %.1f = ", double(torque));
    const float atmo = torque - dyn.m_fBoostTorque;
    utils->Printf2D(180, 120, Ramp(engine.m_fPeakTorque > 0.0f ? atmo / engine.m_fPeakTorque : 0.0f),
                    "Atmo Torque : %.1f ", double(atmo));
    utils->Printf2D(320, 120, c_xWhite, "+");
    utils->Printf2D(340, 120, c_xWhite, "Turbo Torque : %.1f ", double(dyn.m_fBoostTorque));
    utils->Printf2D(500, 120, c_xWhite, "Drive Torque : %.1f ", double(dyn.m_fClutchTorque));
    const float power = torque * dyn.m_fEnginespeed;
    utils->Printf2D(640, 120, Ramp(peak > 0.0f ? torque / peak : 0.0f), " Power: %d%s %d%s", int(power / 735.5f),
                    "bhp", int(power / 1000.0f), "kw");
    if (m_oExtended.m_uiTractionControl == 0 && m_oExtended.m_uiAntiWheelie == 0) {
      utils->Printf2D(830, 120, Ramp(1.0f), "Traction control: DISABLE");
    } else {
      const float cut = dyn.m_fTractionControlFactor;
      utils->Printf2D(830, 120, Ramp(1.0f - cut), "Traction control: %.1f%s", double(100.0f - 100.0f * cut), "%");
    }
    const float linear = dyn.m_chassisLinearVelocity.Length();
    utils->Printf2D(20, 140, c_xYellow, "Car Speed: %3d KM/H     %3d MPH     % 4.1f M/S   linear speed % 4.1f M/S",
                    int(forward * 3.6f), int(forward / 0.447f), double(forward), double(linear));
    const float hud = GetWheelSpeed();
    utils->Printf2D(480, 140, Rgb(127, 255, 0), "HUD Speed: % 4.1f M/S     % 4.1f KPH     % 4.1f MPH", double(hud),
                    double(hud * 3.6f), double(hud * 2.23694f));
    utils->Printf2D(20, 160, c_xYellow, "Max Speed: %d KM/H     %d MPH     %f M/S ", int(m_fMaxSpeed * 3.6f),
                    int(m_fMaxSpeed / 0.447f), double(m_fMaxSpeed));
    if (m_pChassisActor != nullptr) {
      utils->Printf2D(420, 160, c_xGreen, "Angular damping:%f  Linear Damping:%f   MaxAngVelocity:%f",
                      double(m_pChassisActor->GetAngularDamping()), double(m_pChassisActor->GetLinearDamping()),
                      double(m_pChassisActor->GetMaxAngularVelocity()));
    }
    const Vector3& lv = dyn.m_chassisLinearVelocity;
    const Vector3& la = dyn.m_chassisLinearAcceleration;
    utils->Printf2D(20, 180, c_xGreen, "Linear speed(% 10.4f,% 10.4f,% 10.4f ) Acceleration(% 10.4f,% 10.4f,% 10.4f )",
                    double(lv.x), double(lv.y), double(lv.z), double(la.x), double(la.y), double(la.z));
    const Vector3& af = dyn.m_aeroForce;
    const Vector3& at = dyn.m_aeroTorque;
    utils->Printf2D(620, 180, c_xGreen, "AeroForce(% 6.1f,% 6.1f,% 6.1f ) AeroTorque(% 6.1f,% 6.1f,% 6.1f )",
                    double(af.x), double(af.y), double(af.z), double(at.x), double(at.y), double(at.z));
    const Vector3& av = dyn.m_chassisAngularVelocity;
    const Vector3& aa = dyn.m_chassisAngularAcceleration;
    const Vector3 inertia = m_pChassisActor != nullptr ? m_pChassisActor->GetInertiaTensor() : Vector3(0.0f);
    utils->Printf2D(20, 200, c_xGreen,
                    "Angular speed(% 10.4f,% 10.4f,% 10.4f ) Acceleration(% 10.4f,% 10.4f,% 10.4f )  Inertia tensor "
                    "(% 10.3f,% 10.3f,% 10.3f)",
                    double(av.x), double(av.y), double(av.z), double(aa.x), double(aa.y), double(aa.z),
                    double(inertia.x), double(inertia.y), double(inertia.z));
    utils->Printf2D(20, 220, c_xGreen, "Fuel(kG):%.3f  Consumption(kG/100km):%.1f Autonomy(km):%.1f Vehicle Mass:%.1f",
                    double(m_fFuel), double(m_fFuelConsumption), double(m_fFuelRange),
                    double(m_pChassisActor != nullptr ? m_pChassisActor->GetMass() : 0.0f));

    // ---- the wheel table -------------------------------------------------------------------
    utils->Printf2D(20, 240, c_xWhite, "Wheel:");
    const char* headers[4] = {"FL", "FR", "RL", "RR"};
    const uint32_t diff = m_oDiff.m_uiType;
    for (int i = 0; i < 4; ++i) {
      const bool driven = diff == 0 || (diff == 1 && i < 2) || (diff == 2 && i >= 2);
      utils->Printf2D(150 + 100 * i, 240, driven ? c_xYellow : c_xGrey, "%s", headers[i]);
    }
    const char* labels[] = {"Friction",         "Jounce Amplitude", "Stick constraint",  "Lat slip angle",
                            "Slip Long",        "Susp force",       "Susp Jounce",       "Jounce speed",
                            "Camber(DEGRES)",   "Brake Torque",     "Brake temperature", "Wheel speed(KPH)",
                            "Wheel turn angle", "ABS",              "Long slip speed",   "Lat slip speed",
                            "Diff torque",      "Tire deformation", "Tire Jounce",       "Tire Temperature",
                            "Susp shock hit"};
    for (int row = 0; row < int(std::size(labels)); ++row) utils->Printf2D(20, 260 + 20 * row, c_xWhite, "%s", labels[row]);
    const bool absOff = m_oExtended.m_uiAbs == 0 && m_oExtended.m_uiAntiStoppie == 0;
    for (int i = 0; i < 4; ++i) {
      const int x = 150 + 100 * i;
      const PxVehicleWheelQueryResult& r = m_aWheelResults[i];
      const PxVehicleSuspensionData& suspension = m_pDrive->m_wheelsSimData.getSuspensionData(uint32_t(i));
      const float radius = m_pDrive->m_wheelsSimData.getWheelData(uint32_t(i)).m_fRadius;
      utils->Printf2D(x, 260, c_xGreen, "% 2.4f", double(r.m_fTireFriction));
      utils->Printf2D(x, 280, c_xGreen, "% 2.4f", double(suspension.m_fMaxCompression + suspension.m_fMaxDroop));
      utils->Printf2D(x, 300, c_xGreen, "%s   |", "D");
      utils->Printf2D(x + 32, 300, c_xGreen, "%s", "D");
      utils->Printf2D(x, 320, c_xGreen, "% 2.4f", double(r.m_fLateralSlip));
      utils->Printf2D(x, 340, c_xGreen, "% 2.4f", double(r.m_fLongitudinalSlip));
      utils->Printf2D(x, 360, c_xGreen, "%d", int(r.m_fSuspSpringForce));
      utils->Printf2D(x, 380, c_xGreen, "% 2.4f", double(r.m_fSuspJounce - dyn.m_afTyreCompression[i]));
      utils->Printf2D(x, 400, c_xGreen, "% 2.4f", double(r.m_fSuspJounceSpeed));
      utils->Printf2D(x, 420, c_xGreen, "% 2.1f", double(m_aTyreRecords[i].m_fCamber * 180.0f / 3.14f));
      utils->Printf2D(x, 440, c_xGreen, "% d", int(m_afBrakeTorque[i]));
      utils->Printf2D(x, 460, c_xGreen, "% d", int(m_afBrakeHeat[i]));
      utils->Printf2D(x, 480, c_xGreen, "% 2.4f",
                      double(m_pDrive->m_wheelsDynData.getWheelRotationSpeed(uint32_t(i)) * radius * 3.6f));
      utils->Printf2D(x, 500, c_xGreen, "% 2.4f", double(r.m_fSteerAngle));
      if (absOff) {
        utils->Printf2D(x, 520, c_xGreen, "DISABLE");
      } else {
        utils->Printf2D(x, 520, c_xGreen, "% 2.1f%s", 100.0, "%");
      }
      utils->Printf2D(x, 540, c_xGreen, "% 2.4f", double(r.m_fLongitudinalSlipSpeed));
      utils->Printf2D(x, 560, c_xGreen, "% 2.4f", double(r.m_fLateralSpeed));
      utils->Printf2D(x, 580, c_xGreen, "%d", int(dyn.m_afDiffTorques[i]));
      utils->Printf2D(x, 600, c_xGreen, "%.2f", double(m_afVisualDeformation[i]));
      utils->Printf2D(x, 620, c_xGreen, "%.3f", double(dyn.m_afTyreCompression[i]));
      utils->Printf2D(x, 640, c_xGreen, "%.1f", double(m_afTyreHeat[i]));
      utils->Printf2D(x, 660, c_xGreen, "%d", int(dyn.m_auiBumpStopLatch[i]));
    }
  }
}

}  // namespace Arvenne::Racing
