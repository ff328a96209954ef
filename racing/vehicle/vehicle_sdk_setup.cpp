// TZ5VehicleSDK's set-up: the drive built from the wheels' records and the
// component's blocks when the car starts, rebuilt when the physics editor
// edits the car, the friction table over the world's surfaces, the peak power
// and maximum speed derived from the drive, and the tear-down.
#include <algorithm>
#include <cstdio>
#include <cmath>
#include <memory>

#include "engine/core/log.h"
#include "engine/game/game_context.h"
#include "engine/gameservices/actor.h"
#include "engine/gameservices/physics/physics_manager.h"
#include "engine/gameservices/physics/rigid_body.h"
#include "engine/physics/physics_actor.h"
#include "engine/physics/physics_material.h"
#include "racing/controls/driving_aids.h"
#include "racing/vehicle/physic_wheel.h"
#include "racing/vehicle/tyre_grip.h"
#include "racing/vehicle/vehicle_drive_binding.h"
#include "racing/vehicle/vehicle_sdk.h"
#include "racing/vehicledrive/vehicle_drive4w.h"
#include "racing/vehicledrive/vehicle_friction.h"
#include "racing/vehicledrive/vehicle_hooks.h"

namespace Arvenne::Racing {

namespace {

constexpr int c_iFailure = 0x10000;
constexpr int c_iClassBike = 1;
constexpr float c_fCompressionRepairMargin = 0.1f;

// Vehicle components started and not yet stopped; the drive model's globals
// live as long as one of them does.
int s_iStartedVehicles = 0;

const char* OwnerName(const TZ5VehicleSDK& sdk) {
  return sdk.GetOwner() != nullptr ? sdk.GetOwner()->GetName().c_str() : "?";
}

GameServices::Actor* FindChild(GameServices::Actor& owner, const char* name) {
  for (GameServices::Actor* child : owner.GetChildrenList())
    if (child != nullptr && child->GetName() == name) return child;
  return nullptr;
}

}  // namespace

int TZ5VehicleSDK::GetStartedVehicleCount() { return s_iStartedVehicles; }

Tz5SuspensionHit TZ5VehicleSDK::SuspensionQueryFilter(uint32_t word0, uint32_t word3) {
  const bool movingBody = (word3 & Tz5WheelQueryFilter::c_uiMovingBodyFlag) != 0;
  switch (word0) {
    case 0:
      return movingBody ? Tz5SuspensionHit::E_IGNORE : Tz5SuspensionHit::E_BLOCK;
    case 6:
      return Tz5SuspensionHit::E_BLOCK;
    case 4:
      return movingBody ? Tz5SuspensionHit::E_IGNORE : Tz5SuspensionHit::E_TOUCH;
    default:
      return Tz5SuspensionHit::E_IGNORE;
  }
}

GameServices::RigidBody* TZ5VehicleSDK::GetRigidBody() const {
  if (m_pRigidBody != nullptr) return dynamic_cast<GameServices::RigidBody*>(m_pRigidBody);
  return GetOwner() != nullptr ? GetOwner()->GetComponent<GameServices::RigidBody>() : nullptr;
}

Tz5VehicleStepLink* TZ5VehicleSDK::GetVehicleLink() const { return dynamic_cast<Tz5VehicleStepLink*>(m_pVehicle); }

// ---- Start / Stop ------------------------------------------------------------------

int TZ5VehicleSDK::Start(Game::GameContext& context) {
  GameServices::Actor& owner = *GetOwner();
  m_sOwnerName = owner.GetName();
  for (int i = 0; i < 4; ++i) {
    m_apWheelActors[i] = FindChild(owner, GetWheelName(i));
    m_apWheels[i] = m_apWheelActors[i] != nullptr ? m_apWheelActors[i]->GetComponent<Tz5PhysicWheel>() : nullptr;
    m_apTyreGrips[i] = m_apWheelActors[i] != nullptr ? m_apWheelActors[i]->GetComponent<Tz5TyreGrip>() : nullptr;
  }
  m_xDrivingAids->FetchWheelSettings();

  GameServices::RigidBody* body = GetRigidBody();
  m_pChassisActor = body != nullptr ? body->GetPhysicActor(0) : nullptr;
  Physics::Scene* scene = m_pChassisActor != nullptr ? m_pChassisActor->GetScene() : nullptr;
  if (scene == nullptr && !GameServices::PhysicsManager::IsNull())
    scene = GameServices::PhysicsManager::GetInstance()->GetScene();
  if (m_pChassisActor == nullptr || scene == nullptr) {
    QV_LOG_ERROR(Core::LOG_COMMON, "TZ5VehicleSDK::Start", "Car %s: no %s; the car is not driven", OwnerName(*this),
                 m_pChassisActor == nullptr ? "physics actor on its rigid body" : "physics scene");
    m_pChassisActor = nullptr;
    return c_iFailure;
  }

  if (s_iStartedVehicles == 0) initVehicleModel(1.0f);
  ++s_iStartedVehicles;
  m_bStarted = true;
  setBasisVectors(Math::Vector3(0.0f, 0.0f, 1.0f), Math::Vector3(0.0f, -1.0f, 0.0f));
  setUpdateMode(c_uiVehicleUpdateVelocityChange);

  m_pChassisBody = std::make_unique<Tz5ChassisBody>(*m_pChassisActor);
  m_pRaySource = std::make_unique<Tz5WheelRaySource>(*scene, m_pChassisActor);
  for (PxVehicleWheelQueryResult& result : m_aWheelResults) result = PxVehicleWheelQueryResult();
  for (PxVehicleRaycastResult& result : m_aRayResults) result = PxVehicleRaycastResult();
  if (BuildFrictionTable() != 0) {
    QV_LOG_ERROR(Core::LOG_COMMON, "TZ5VehicleSDK::Start", "Car %s: the friction table cannot be built",
                 OwnerName(*this));
    ReleaseSetup();
    return c_iFailure;
  }

  PxVehicleDrive4W* drive = createDrive4W(4);
  m_oEngineTemperature.m_fAmbientTemperature = 20.0f;
  m_oEngineTemperature.m_bEnabled = 1;
  m_oEngineTemperature.m_fTimeConstant = 30.0f;
  m_oEngineTemperature.m_bFanPresent = 1;
  for (int i = 0; i < 4; ++i) {
    m_aBrakeTemperatures[i].m_fAmbientTemperature = 20.0f;
    m_aBrakeTemperatures[i].m_bEnabled = 1;
    m_aTyreTemperatures[i].m_fAmbientTemperature = 20.0f;
    m_aTyreTemperatures[i].m_bEnabled = 1;
    m_aTyreTemperatures[i].m_fMaxTemperature = 100.0f;
  }
  for (int i = 0; i < 4; ++i) {
    m_avWheelPositions[i] = m_apWheels[i] != nullptr ? m_apWheels[i]->GetLocalPosition() : Math::Vector3(0.0f);
    m_afTyreCondition[i] = 1.0f;
    m_abTyreBurst[i] = false;
    m_afPunctureRisk[i] = 0.0f;
    m_afTyreWear[i] = 0.0f;
    m_afWheelValues[i][0] = m_afWheelValues[i][1] = 0.0f;
    m_aiSurfaceIndex[i] = -1;
    m_afBurstValue[i] = 0.0f;
  }
  ResetSurfaceNoise();
  if (drive == nullptr || InitializeVehicleSetup(drive) != 0) {
    if (drive != nullptr) releaseDrive(drive);
    m_pDrive = nullptr;
    ReleaseSetup();
    return c_iFailure;
  }

  m_fSubStep = 0.01f;
  m_fElapsed = 0.0f;
  m_fFuelUsed = 0.0f;
  if (m_iTelemetryMode == 1 && !context.IsEditor()) SetTelemetryMode(2);
  // The drive applies gravity itself.
  if (body != nullptr) body->SetDisableGravity(true);
  m_pChassisActor->SetBodyFlag(Physics::Body::E_DISABLE_GRAVITY, true);
  FillDefaultSteerCurves();
  RegisterCallback(E_CALLBACK_BEFORE_PHYSICS_STEP);
  RegisterCallback(E_CALLBACK_AFTER_PHYSICS_STEP);
  RegisterCallback(E_CALLBACK_MANAGE);
  return 0;
}

void TZ5VehicleSDK::ReleaseSetup() {
  if (m_pFrictionTable != nullptr) m_pFrictionTable->release();
  m_pFrictionTable = nullptr;
  m_pMaterialLookup.reset();
  m_pRaySource.reset();
  m_pChassisBody.reset();
  if (m_bStarted) {
    m_bStarted = false;
    if (--s_iStartedVehicles == 0) closeVehicleModel();
  }
  m_pChassisActor = nullptr;
}

int TZ5VehicleSDK::Stop(Game::GameContext&) {
  // The tracker must hold no channel into the drive released below.
  if (m_iTelemetryMode == 2) SetTelemetryMode(1);
  if (m_pDrive != nullptr) releaseDrive(m_pDrive);
  m_pDrive = nullptr;
  for (Tz5PhysicWheel* wheel : m_apWheels)
    if (wheel != nullptr) wheel->SetVehicle(nullptr, nullptr);
  ReleaseSetup();
  return 0;
}

// ---- Friction table --------------------------------------------------------------

int TZ5VehicleSDK::BuildFrictionTable() {
  if (m_pFrictionTable != nullptr) m_pFrictionTable->release();
  m_pFrictionTable = nullptr;
  const Tz5WorldPhysic* world = Tz5WorldPhysic::GetInstance();
  const uint32_t n = world != nullptr ? static_cast<uint32_t>(std::max(1, world->GetTyreTypeCount())) : 1u;
  const uint32_t surfaces = world != nullptr ? static_cast<uint32_t>(std::max(1, world->GetSurfaceCount())) : 1u;
  m_uiTyreTypes = n;
  m_pFrictionTable = PxVehicleTireFrictionTable::allocate(2 * n, surfaces);
  if (m_pFrictionTable == nullptr) return c_iFailure;
  Array<const void*> materials;
  Array<uint32_t> types;
  for (uint32_t j = 0; j < surfaces; ++j) {
    materials.push_back(world != nullptr ? world->GetSurfaceObject(static_cast<int>(j)) : nullptr);
    types.push_back(j);
  }
  if (const int result = m_pFrictionTable->setup(2 * n, surfaces, materials.begin(), types.begin()); result != 0)
    return result;
  FillFrictionTable();
  m_pMaterialLookup = std::make_unique<PxVehicleMaterialLookup>();
  return m_pMaterialLookup->build(*m_pFrictionTable);
}

void TZ5VehicleSDK::FillFrictionTable() {
  const Tz5WorldPhysic* world = Tz5WorldPhysic::GetInstance();
  if (m_pFrictionTable == nullptr) return;
  if (world == nullptr) {
    for (uint32_t j = 0; j < m_pFrictionTable->getNbTireTypes(); ++j) m_pFrictionTable->setFriction(0, j, 1.0f);
    return;
  }
  const uint32_t n = m_uiTyreTypes;
  for (uint32_t k = 0; k < m_pFrictionTable->getNbSurfaceTypes(); ++k) {
    const float base = world->GetSurfaceFriction(static_cast<int>(k));
    for (uint32_t j = 0; j < 2 * n; ++j) {
      // The front-left wheel answers for the front tyre types, the rear-left
      // one for the rear types.
      const Tz5TyreGrip* grip = m_apTyreGrips[j < n ? 0 : 2];
      const int type = static_cast<int>(j < n ? j : j - n);
      const float factor = grip != nullptr ? grip->GetSurfaceGrip(type, static_cast<int>(k)) : 1.0f;
      m_pFrictionTable->setFriction(k, j, base * factor);
    }
  }
}

void TZ5VehicleSDK::RefreshTyreFrictionTable() {
  if (Tz5WorldPhysic::GetInstance() == nullptr || m_pFrictionTable == nullptr) return;
  FillFrictionTable();
}

// ---- The drive's records ------------------------------------------------------------

namespace {

// Limits each point of a tyre's grip curve to stay right of the previous one.
bool RepairGripCurve(PxVehicleTireData& tyre) {
  bool repaired = false;
  for (uint32_t k = 1; k < PxVehicleTireData::c_uiNbGraphPoints; ++k) {
    float* previous = tyre.m_aafFrictionVsSlipGraph[k - 1];
    float* point = tyre.m_aafFrictionVsSlipGraph[k];
    previous[0] = std::min(previous[0], 0.96f + 0.01f * static_cast<float>(k - 1));
    if (previous[0] >= point[0]) {
      point[1] = previous[1];
      point[0] = previous[0] + 0.01f;
      repaired = true;
    }
  }
  return repaired;
}

template <class T>
T ListValue(const Array<T>& list, int index) {
  return list[std::min(index, list.size() - 1)];
}

}  // namespace

int TZ5VehicleSDK::InitializeVehicleSetup(PxVehicleDrive4W* drive) {
  const char* const function = "TZ5VehicleSDK::InitializeVehicleSetup";
  int failure = 0;
  // The first record the drive refuses fails the set-up: logged with the car
  // and the record's values.
  const auto check = [&failure, this, function](int result, const char* what, int wheel, const char* values) {
    if (result == 0 || failure != 0) return;
    failure = c_iFailure;
    if (wheel >= 0)
      QV_LOG_ERROR(Core::LOG_COMMON, function, "Car %s: the drive refuses the %s of wheel %d (%s); the car has no drive",
                   OwnerName(*this), what, wheel, values);
    else
      QV_LOG_ERROR(Core::LOG_COMMON, function, "Car %s: the drive refuses the %s (%s); the car has no drive",
                   OwnerName(*this), what, values);
  };
  char values[160];
  const auto describe = [&values](const char* format, auto... numbers) -> const char* {
    std::snprintf(values, sizeof(values), format, static_cast<double>(numbers)...);
    return values;
  };
  if (drive == nullptr || m_pChassisActor == nullptr || m_pChassisBody == nullptr) return c_iFailure;
  for (int i = 0; i < 4; ++i) {
    if (m_apWheels[i] == nullptr) {
      QV_LOG_ERROR(Core::LOG_COMMON, function, "Car %s: no wheel \"%s\" with a Tz5PhysicWheel", OwnerName(*this),
                   GetWheelName(i));
      return c_iFailure;
    }
  }
  const bool bike = m_iVehicleClass == c_iClassBike;

  // 1-3: positions and sprung masses.
  PxVehicleWheelsSimData* wheels = PxVehicleWheelsSimData::allocate(4);
  if (wheels == nullptr) return c_iFailure;
  const Math::Vector3 centre = m_pChassisActor->GetCenterOfMassOffset();
  const float mass = m_pChassisActor->GetMass();
  Math::Vector3 positions[4];
  for (int i = 0; i < 4; ++i) {
    m_avWheelPositions[i] = m_apWheels[i]->GetLocalPosition();
    positions[i] = m_avWheelPositions[i];
    positions[i].z += m_apWheels[i]->GetSuspensionOffset();
  }
  float sprung[4] = {};
  check(computeSprungMasses(bike ? 2 : 4, positions, centre, mass, 2, sprung), "sprung masses", -1,
        describe("mass %g", mass));

  // 4-7: the per-wheel records.
  for (int i = 0; i < 4 && failure == 0; ++i) {
    const Tz5PhysicWheel& wheel = *m_apWheels[i];
    const uint32_t id = static_cast<uint32_t>(i);
    PxVehicleSuspensionData& record = m_aSuspensions[i];
    record = wheel.GetSuspensionData();
    if (record.m_fMaxCompression < 0.0f) {
      QV_LOG_WARNING(Core::LOG_COMMON, function,
                     "Use of deprecated setup, please replace pivot to chassis offset by correct value of "
                     "SuspMaxCompression");
      record.m_fMaxCompression = wheel.GetWheelData().m_fRadius + c_fCompressionRepairMargin - positions[i].z;
    }
    record.m_fSteerOffset = 0.0f;
    record.m_fSprungMass = sprung[i];
    record.m_fAntiRollStiffness = i < 2 ? m_fFrontAntiRoll : m_fRearAntiRoll;

    const Math::Vector3 centreOffset = positions[i] - centre;
    const Math::Vector3 forceOffset(positions[i].x - centre.x, positions[i].y - centre.y,
                                    wheel.GetSuspensionForceOffset() - centre.z);

    PxVehicleWheelData wheelData = wheel.GetWheelData();
    if (wheelData.m_fMOI < 0.0f) wheelData.m_fMOI = 0.5f * wheelData.m_fMass * wheelData.m_fRadius * wheelData.m_fRadius;
    check(wheels->setWheelData(id, wheelData), "wheel data", i,
          describe("radius %g, moment of inertia %g, mass %g", wheelData.m_fRadius, wheelData.m_fMOI, wheelData.m_fMass));

    PxVehicleTireData tyre = wheel.GetTireData();
    if (RepairGripCurve(tyre)) QV_LOG_WARNING(Core::LOG_COMMON, function, "malformed friction grip curve");
    if (i >= 2) tyre.m_uiType += m_uiTyreTypes;
    m_aTyreRecords[i].m_pOwner = this;
    m_aTyreRecords[i].m_iWheel = i;
    tyre.m_pUserData = &m_aTyreRecords[i];
    check(wheels->setTireData(id, tyre), "tyre data", i,
          describe("lateral stiffness %g, %g, longitudinal stiffness %g", tyre.m_fLatStiffX, tyre.m_fLatStiffY,
                   tyre.m_fLongitudinalStiffnessPerUnitGravity));

    check(wheels->setSuspensionData(id, record), "suspension data", i,
          describe("spring %g, max compression %g, max droop %g", record.m_fSpringStrength, record.m_fMaxCompression,
                   record.m_fMaxDroop));
    check(wheels->setSuspTravelDirection(id, Math::Vector3(0.0f, 0.0f, -1.0f)), "suspension direction", i, "-");
    check(wheels->setWheelCentreOffset(id, centreOffset), "wheel centre offset", i, "-");
    check(wheels->setSuspForceAppPointOffset(id, forceOffset), "suspension force offset", i, "-");
    check(wheels->setTireForceAppPointOffset(id, forceOffset), "tyre force offset", i, "-");
    check(wheels->setSceneQueryFilterData(id, Tz5WheelQueryFilter::Make()), "wheel query filter", i, "-");
    wheels->setWheelShapeMapping(id, -1);
    m_afMaxBrakeTorque[i] = wheelData.m_fMaxBrakeTorque;
    m_afMaxHandbrakeTorque[i] = wheelData.m_fMaxHandBrakeTorque;
  }

  // 8: scalars of the wheels data.
  check(wheels->setSubStepCount(5.0f, m_uiLowSpeedSubSteps, m_uiLowSpeedSubSteps), "sub-step count", -1, "-");
  check(wheels->setSuspensionSpeedSmoothing(m_fSuspSpeedSmooth), "suspension speed smoothing", -1, "-");
  check(wheels->setSuspensionDampingLimit(m_fSuspDampingMaxForce), "suspension damping limit", -1, "-");

  // 9-13: the drivetrain.
  PxVehicleDriveSimData4W simData;
  check(simData.setDiffData(m_oDiff), "differential", -1, "-");
  check(simData.setEngineData(m_oEngine), "engine", -1,
        describe("peak torque %g, max omega %g, moment of inertia %g", m_oEngine.m_fPeakTorque, m_oEngine.m_fMaxOmega,
                 m_oEngine.m_fMOI));
  m_oGears.m_afRatios[PxVehicleGearsData::eNEUTRAL] = 0.0f;
  m_oGears.m_uiNbRatios = static_cast<uint32_t>(2 + m_aGearRatios.size());
  for (int g = 0; g < m_aGearRatios.size(); ++g) m_oGears.m_afRatios[2 + g] = m_aGearRatios[g];
  if (m_aAutoSlipPct.empty()) m_aAutoSlipPct.push_back(m_fAutoMaxSlipPct);
  for (int i = 0; i + 2 <= static_cast<int>(m_oGears.m_uiNbRatios) && i + 1 < static_cast<int>(PxVehicleGearsData::eGEARSRATIO_COUNT); ++i) {
    // An empty ratio list leaves the gears it would cover at the box's defaults.
    if (!m_aAutoUpRatios.empty()) m_oAutoBox.m_afUpRatios[i + 1] = ListValue(m_aAutoUpRatios, i);
    if (!m_aAutoDownRatios.empty()) m_oAutoBox.m_afDownRatios[i + 1] = ListValue(m_aAutoDownRatios, i);
    m_oAutoBox.m_afAllowedSlip[i + 1] = ListValue(m_aAutoSlipPct, i);
  }
  m_oAutoBox.m_afAllowedSlip[0] = m_oAutoBox.m_afAllowedSlip[1];
  m_oAutoBox.m_uiAllowSeveralDownShifts = m_bAllowMultipleShiftDown ? 1 : 0;
  check(simData.setGearsData(m_oGears), "gearbox", -1,
        describe("%g ratios, final ratio %g", m_oGears.m_uiNbRatios, m_oGears.m_fFinalRatio));
  check(simData.setAutoBoxData(m_oAutoBox), "automatic gearbox", -1, "-");
  m_oClutch.m_uiEstimateIterations = 5;
  check(simData.setClutchData(m_oClutch), "clutch", -1, describe("strength %g", m_oClutch.m_fStrength));
  PxVehicleAckermannGeometryData ackermann;
  ackermann.m_fAxleSeparation = std::fabs(positions[0].y - positions[2].y);
  if (bike) {
    ackermann.m_fAccuracy = 0.0f;
    ackermann.m_fFrontWidth = ackermann.m_fRearWidth = 0.01f;
  } else {
    ackermann.m_fAccuracy = 1.0f;
    ackermann.m_fFrontWidth = std::fabs(positions[1].x - positions[0].x);
    ackermann.m_fRearWidth = std::fabs(positions[3].x - positions[2].x);
  }
  m_fAxleSeparation = ackermann.m_fAxleSeparation;
  check(simData.setAckermannGeometryData(ackermann), "steering geometry", -1, "-");
  check(simData.setTurboData(m_oTurbo), "turbo", -1, "-");

  // 15-17: the drive on the chassis.
  if (failure == 0)
    check(SetupDrive4WOnActor(drive, m_pRaySource.get(), m_pChassisBody.get(), *wheels, simData, 0, &DriveHooks(),
                              this),
          "set-up", -1, "-");
  wheels->free();
  if (failure != 0) return failure;
  drive->m_driveDynData.m_uiUseAutoGears = m_bAutomaticGearbox ? 1 : 0;
  if (const Tz5VehicleStepLink* link = GetVehicleLink())
    if (PxVehicleComputeTireForce function = link->GetTyreForceFunction())
      drive->m_wheelsDynData.setTireForceShaderFunction(function);
  m_pDrive = drive;

  // 18: the chassis body.
  m_pChassisActor->SetContactReportFlags(15);
  m_pChassisActor->SetSleepThreshold(0.0f);
  m_pChassisActor->SetInertiaTensor(m_vChassisInertia * mass);
  m_pChassisActor->SetCenterOfMassOrientation(Math::Quaternion(0.0f, 0.0f, 0.0f, 1.0f));

  // 19: aerodynamics and turbo.
  const uint32_t front = bike ? 1 : 0, rear = bike ? 3 : 2;
  m_oExtended.m_fFrontAxleDistance = std::fabs(drive->m_wheelsSimData.getWheelCentreOffset(front).y);
  m_oExtended.m_fRearAxleDistance = std::fabs(drive->m_wheelsSimData.getWheelCentreOffset(rear).y);
  m_oExtended.m_fAeroSaturationSpeed = m_fAeroSaturationKmh / c_fKmh;
  m_oExtended.m_fGravity = m_fGravity;
  m_oExtended.m_fExtraGravity = m_fExtraGravity;
  const float saturation = m_oExtended.m_fAeroSaturationSpeed;
  const float g = m_fGravity + m_fExtraGravity;
  m_oExtended.m_fFrontDownforce = g * m_fFrontDownforceKg / (saturation * saturation);
  m_oExtended.m_fRearDownforce = g * m_fRearDownforceKg / (saturation * saturation);
  for (uint32_t& word : m_oExtended.m_auiUnused) word = 0;
  check(drive->m_driveSimData.setExtendedSettings(m_oExtended), "extended settings", -1, "-");
  if (failure != 0) {
    m_pDrive = nullptr;
    return failure;
  }

  // 20-22.
  for (Tz5PhysicWheel* wheel : m_apWheels) wheel->SetVehicle(drive, this);
  UpdatePowerCurve();
  UpdateMaxSpeed();
  m_fChassisMassAtStart = m_fChassisMass = mass;

  // 23: the static compression of each wheel.
  for (uint32_t i = 0; i < 4; ++i) {
    PxVehicleSuspensionData suspension = drive->m_wheelsSimData.getSuspensionData(i);
    const float compression =
        suspension.m_fSpringStrength > 0.0f ? m_fGravity * suspension.m_fSprungMass / suspension.m_fSpringStrength : 0.0f;
    m_afStaticCompression[i] = compression;
    suspension.m_fRestCompression = compression;
    drive->m_wheelsSimData.setSuspensionData(i, suspension);
    m_aSuspensions[i].m_fRestCompression = compression;
  }
  return 0;
}

void TZ5VehicleSDK::RebuildVehicle() {
  // Published again from the new drive at the next manage.
  if (m_iTelemetryMode == 2) SetTelemetryMode(1);
  if (m_pDrive == nullptr) return;
  releaseDrive(m_pDrive);
  m_pDrive = nullptr;
  PxVehicleDrive4W* drive = createDrive4W(4);
  if (drive == nullptr || InitializeVehicleSetup(drive) != 0) {
    if (drive != nullptr) releaseDrive(drive);
    m_pDrive = nullptr;
    QV_LOG_ERROR(Core::LOG_COMMON, "TZ5VehicleSDK::RebuildVehicle", "Car %s: the rebuilt drive is refused; no drive",
                 OwnerName(*this));
    return;
  }
  for (uint8_t& reset : m_pDrive->m_driveDynData.m_auiResetSuspension) reset = 1;
  RefreshTyreFrictionTable();
}

// ---- Derived curves ----------------------------------------------------------------

void TZ5VehicleSDK::UpdatePowerCurve() {
  if (m_pDrive == nullptr) return;
  const PxVehicleEngineData& engine = m_pDrive->m_driveSimData.getEngineData();
  int best = 0;
  float bestPower = -1.0f;
  for (int j = 0; j < 100; ++j) {
    const float power = static_cast<float>(j) * engine.m_torqueCurve.getYVal(static_cast<float>(j) / 100.0f);
    if (power > bestPower) {
      bestPower = power;
      best = j;
    }
  }
  m_fPeakPowerOmega = static_cast<float>(best) * engine.m_fMaxOmega / 100.0f;
  m_fPeakPower = EvaluateTorqueCurve(m_fPeakPowerOmega) * m_fPeakPowerOmega;
  const PxVehicleTurboData& turbo = m_pDrive->m_driveSimData.getTurboData();
  if (turbo.m_uiActivated) m_fPeakPower *= turbo.m_fMaxPressure;
  m_fPeakPowerHp = m_fPeakPower / 745.7f;
  uint32_t peak = 0;
  for (uint32_t i = 1; i < engine.m_torqueCurve.getNbDataPairs(); ++i)
    if (engine.m_torqueCurve.getY(i) > engine.m_torqueCurve.getY(peak)) peak = i;
  m_fPeakTorqueOmega =
      engine.m_torqueCurve.getNbDataPairs() > 0 ? engine.m_torqueCurve.getX(peak) * engine.m_fMaxOmega : 0.0f;
}

void TZ5VehicleSDK::UpdateMaxSpeed() {
  if (m_pDrive == nullptr) return;
  const PxVehicleGearsData& gears = m_pDrive->m_driveSimData.getGearsData();
  const PxVehicleEngineData& engine = m_pDrive->m_driveSimData.getEngineData();
  const PxVehicleWheelData& wheel = m_pDrive->m_wheelsSimData.getWheelData(3);
  const float radius = wheel.m_fRadius;
  const float maxOmega = engine.m_fMaxOmega;
  const uint32_t top = gears.m_uiNbRatios > 0 ? gears.m_uiNbRatios - 1 : 0;
  const float topRatio = gears.m_afRatios[top] * gears.m_fFinalRatio;
  m_fTopGearSpeed = topRatio > 0.0f ? maxOmega / topRatio * radius : 0.0f;

  const float wheelCount = m_iVehicleClass == c_iClassBike ? 2.0f : 4.0f;
  m_fMaxSpeed = 0.0f;
  for (uint32_t g = top; g >= PxVehicleGearsData::eFIRST && g < gears.m_uiNbRatios; --g) {
    const float ratio = gears.m_afRatios[g] * gears.m_fFinalRatio;
    if (!(ratio > 0.0f) || !(radius > 0.0f)) break;
    float low = 1.0f, high = maxOmega, mid = 0.5f * (low + high);
    for (int iteration = 0; iteration < 10; ++iteration) {
      mid = 0.5f * (low + high);
      const float drive = (EvaluateTorqueCurve(mid) - mid * engine.m_fDampingRateFullThrottle) * ratio / radius -
                          (mid / ratio) * wheelCount * wheel.m_fDampingRate / radius;
      Math::Vector3 force(0.0f, 0.0f, 0.0f), torque(0.0f, 0.0f, 0.0f);
      const Math::Vector3 velocity(0.0f, -(mid / ratio) * radius, 0.0f);
      if (m_bUseNewAero)
        ComputeNewAero(velocity, force, torque);
      else
        PxVehicleComputeBasicAero(m_pDrive->m_driveSimData.getExtendedSettings(), 1.0f, false, velocity, force, torque);
      if (std::fabs(force.y) > drive)
        high = mid;
      else
        low = mid;
    }
    const float speed = mid / ratio * radius;
    if (!(speed > m_fMaxSpeed)) break;
    m_fMaxSpeed = speed;
  }
  m_pDrive->m_wheelsSimData.setBoostMaxSpeed(m_fBoostMaxSpeedKmh > 0.0f ? m_fBoostMaxSpeedKmh / c_fKmh
                                                                        : m_fTopGearSpeed);
}

}  // namespace Arvenne::Racing
