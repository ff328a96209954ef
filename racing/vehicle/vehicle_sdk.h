// TZ5VehicleSDK: the component that turns a car's rigid body into a driven
// four-wheel vehicle. It sits on the car's actor beside the racing vehicle
// and the rigid body, keeps every tuning value of the car as a reflected
// property (flag 0x200: the values the vehicle physics files save), and
// pushes the records into its drive once one exists. Without a drive every
// query answers its neutral value and every re-application does nothing.
//
// Units: SI (m/s, rad/s, N, N·m, kg, s) unless a property's name says km/h.
// Z is up, the car faces -Y, +X is its left; wheel 0 front left, 1 front
// right, 2 rear left, 3 rear right.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/array.h"
#include "engine/core/intrusive.h"
#include "engine/core/random.h"
#include "engine/core/string.h"
#include "engine/core/string_enumeration.h"
#include "engine/gameservices/component.h"
#include "engine/math/vector.h"
#include "engine/math/matrix.h"
#include "engine/math/quaternion.h"
#include "racing/vehicle/constraint_allocator.h"
#include "racing/vehicle/surface_noise.h"
#include "racing/vehicle/tyre_model_record.h"
#include "racing/vehicle/vehicle_thermal.h"
#include "racing/vehicle/world_physic.h"
#include "racing/vehicledrive/vehicle_drive_data.h"
#include "racing/vehicledrive/vehicle_wheels_data.h"

namespace Arvenne::Physics {
class Actor;
class Scene;
}  // namespace Arvenne::Physics

namespace Arvenne::GameServices {
class RigidBody;
}

namespace Arvenne::Racing {

class PxVehicleDrive4W;
class PxVehicleDriveHooks;
class TZ5VehicleDrivingAids;
class Tz5Vehicle;
class PxVehicleTireFrictionTable;
class Tz5ChassisBody;
class Tz5InputFilter;
class Tz5PhysicWheel;
class Tz5TyreGrip;
class Tz5WheelRaySource;
struct PxVehicleMaterialLookup;

// What the racing vehicle on the same actor offers the dynamics step. The
// racing vehicle derives from it; every answer defaults to "nothing to add".
class Tz5VehicleStepLink {
 public:
  virtual ~Tz5VehicleStepLink() = default;
  // Self-aligning torque fed back to the steering, while a wheel touches.
  virtual float ComputeSteeringTorque(Tz5InputFilter* /*controller*/) { return 0.0f; }
  // Every sub-step with no wheel on the ground.
  virtual void OnVehicleInAir(Tz5InputFilter* /*controller*/, Physics::Actor* /*chassis*/) {}
  // First thing of every drive update.
  virtual void OnDriveStep(Tz5InputFilter* /*controller*/) {}
  // The tyre model the drive uses; null keeps the drive's own.
  virtual PxVehicleComputeTireForce GetTyreForceFunction() const { return nullptr; }
};

// Averages of the wheels' ray hits on one side of the car (or all of it).
struct Tz5GroundContact {
  Math::Vector3 m_vPosition{0.0f, 0.0f, 0.0f};
  Math::Vector3 m_vNormal{0.0f, 0.0f, 0.0f};
  uint32_t m_uiMaterialMask = 0;
  float m_fHeight = 0.0f;
  float m_fDistance = 0.0f;
};

// How a wheel ray treats a shape, from the shape's query filter words.
enum class Tz5SuspensionHit : int { E_IGNORE = 0, E_TOUCH = 1, E_BLOCK = 2 };


class TZ5VehicleSDK : public GameServices::Component {
  QV_MEMBER_REGISTRY(TZ5VehicleSDK);

 public:
  // What a setter does after storing (the property table's follow-ups).
  enum FollowUp : int {
    E_NONE = 0,
    E_REBUILD,      // rebuilt when the physics editor edits this car live
    E_EXTENDED,     // the extended block into the drive
    E_GEARBOX,
    E_ENGINE,
    E_DIFFERENTIAL,
    E_TURBO,
    E_CLUTCH,
    E_AUTOBOX,
    E_DOWNFORCE,    // coefficients derived, the extended block copied
    E_BOOST_SPEED,  // UpdateMaxSpeed while edited live
    E_FUEL_TANK,    // the tank refilled
    E_ABS_FRONT_BIAS,
    E_ABS_REAR_BIAS,
    E_ABS_FRONT_SHARPNESS,
    E_ABS_REAR_SHARPNESS,
    E_STEER_CURVE,  // NormalizeSteerCurve
  };

  static constexpr int c_iMaxGearRatios = 32;
  static constexpr int c_iMaxForwardRatios = 30;
  static constexpr int c_iMaxTorquePoints = 20;
  static constexpr float c_fKmh = 3.6f;

  TZ5VehicleSDK(GameServices::Actor& owner, GameServices::CreationDesc& desc);
  ~TZ5VehicleSDK() override;

  // "front_left_wheel" ... "rear_right_wheel"; null beyond 3.
  static const char* GetWheelName(int index);

  // ---- component hooks ----
  // Without a rigid body or a racing vehicle on the actor: 0x10000.
  int PostObjectInit(GameServices::CreationDesc& desc) override;
  // The physics editor applies the car's vehicle physics file first.
  void LoadResources(GameServices::CreationDesc& desc, Core::SerializationContext& context) override;
  // The drive's cached contacts follow the world's origin.
  int OnShift(Game::GameContext& context, const Math::Vector3& shift) override;

  const String& GetPhysicSettingsPath() const { return m_sPhysicSettingsPath; }
  void SetPhysicSettingsPath(const String& path) { m_sPhysicSettingsPath = path; }
  // "Engine torque curve length": resampled to 3 to 20 points.
  void SetTorqueCurveLengthProperty(int length) { SetTorqueCurveLength(length); }
  Math::Vector2 GetTorquePoint(int index) const;
  // "Engine torque curve P<n>": the point, then ApplyEngineData; a point
  // past the curve's length changes nothing.
  void SetTorquePoint(int index, const Math::Vector2& point);

  // The names the component looks for on its actor: the rigid body's and the
  // racing vehicle's type names.
  static StringId GetRigidBodyTypeName();
  static StringId GetVehicleTypeName();

  // ---- tuning ----
  template <class T>
  void StoreTuning(T* field, const T& value, int followUp);

  // ---- set-up and tear-down (vehicle_sdk_setup.cpp) ----
  // Builds the drive on the owner's rigid body. A record the drive refuses
  // leaves no drive: logged with the car and the value, 0x10000.
  int Start(Game::GameContext& context) override;
  // Undoes what Start did; 0.
  int Stop(Game::GameContext& context) override;
  // The physics editor's live rebuild: a new drive from the current records.
  virtual void RebuildVehicle();
  // Fills `drive` from the wheels and the blocks and binds it to the
  // chassis. 0, or 0x10000 when the drive refuses a record (logged).
  int InitializeVehicleSetup(PxVehicleDrive4W* drive);
  // The friction table's entries again from the world physic and the grips.
  void RefreshTyreFrictionTable();
  // The wheel rays' pre-filter: group 0 blocks and group 4 touches unless the
  // shape is a moving body's (bit 1 of word3), group 6 always blocks.
  static Tz5SuspensionHit SuspensionQueryFilter(uint32_t word0, uint32_t word3);
  // Vehicle components started and not yet stopped, process-wide.
  static int GetStartedVehicleCount();

  // ---- the dynamics step (vehicle_sdk_step.cpp) ----
  // The drive runs before the scene simulates: the before-step prepares the
  // chassis, then rays, inputs, fuel, heat, clutch, grip and the drive update
  // whose velocities the scene integrates in this sub-step.
  int BeforePhysicsStep(Game::GameContext& context) override;
  // Distance, elapsed time and the once-a-second fuel mass and punctures.
  int AfterPhysicsStep(Game::GameContext& context) override;
  int Manage(Game::GameContext& context) override;
  // The parts of the before-step, in their order.
  void PrepareRays();
  void UpdateFuel();
  // Inputs, heat and the clutch rule.
  void UpdateInputsAndClutch(Game::GameContext& context);
  void UpdateLoad();
  void UpdateGripMultipliers();
  // Suspension hits, noise and tyre compression into the ray results.
  void UpdateSuspensionHits();
  // The step's drive update; the game's dynamics wrap it.
  virtual void UpdateVehicle();
  void UpdateGroundContact();
  void UpdateHeating();
  // Once a second: the random tyre failures (the game decides its own).
  virtual void UpdatePunctures();
  // The wheel's grip factor in water.
  virtual void UpdateAquaplaning(int wheel, float speed);
  virtual void UpdateSurfaceDrag();
  // v² × the surface drag coefficient (negative: it resists); clears the
  // extra force.
  virtual float GetSurfaceDragForce(float speed);
  void UpdateWheelVisuals();
  float GetTurnRadius() const;
  void Puncture(int wheel);
  void RepairTyre(int wheel);
  void AddTyreWear(int wheel, float lifetime);
  // The chassis hook's additions to the drive's chassis-frame force and
  // torque; the surface drag opposes the chassis-frame velocity along y.
  void AddChassisForces(const Math::Vector3& chassisVelocity, Math::Vector3& force, Math::Vector3& torque) const;
  bool UsesNewAero() const { return m_bUseNewAero; }
  // The progressive-clutch torque limit of this sub-step (-1: none).
  float ComputeTorqueLimitPercent() const;
  // The hook object every drive of this component is bound to.
  static PxVehicleDriveHooks& DriveHooks();
  // The aerodynamic force and torque of the alternative model for a
  // chassis-frame velocity.
  void ComputeNewAero(const Math::Vector3& velocity, Math::Vector3& force, Math::Vector3& torque) const;
  // Seeds the puncture draws.
  void SeedRandom(uint64_t seed) { m_oRandom.SetState(seed); }

  // ---- stepping alone (vehicle_sdk_alone.cpp) ----
  // The longest run of SimulateAlone; a longer time is cut to it (warned).
  static constexpr float c_fMaxAloneTime = 10.0f;
  // Simulates the car alone, outside the scene's step (after a teleport, so
  // that it settles on its suspension): whole steps of stepFactor × the step
  // length for as long as they fit into `time`, each one the before-step
  // hook (the drive runs, its body commands reach the chassis), the chassis
  // solved alone against the drive's rows with the car's gravity when the
  // rigid body's own is on, then the after-step hook. The wheel rays are
  // cast on every step, or on the first only with raycastFirstStepOnly;
  // withoutDriverInput holds the car on its handbrake with no input. Every
  // field the run changes is restored after it, except what the steps
  // themselves do to the car. Answers the time left over; `time` unchanged,
  // doing nothing, without a simulated rigid body, chassis, drive or game
  // context, with a factor of 0 or a time that is not positive.
  float SimulateAlone(float time, unsigned stepFactor, bool raycastFirstStepOnly, bool withoutDriverInput);
  // Wheel sub-steps: `low` per step below thresholdSpeed (m/s), `high` above
  // it; the clutch's estimate iterations. Nothing without a drive; values the
  // drive refuses are logged and change nothing.
  void SetSubStepping(float thresholdSpeed, int lowSpeedSubSteps, int highSpeedSubSteps, int clutchIterations);
  uint32_t GetLowSpeedSubSteps() const { return m_uiLowSpeedSubSteps; }
  bool IsStandAlone() const { return m_bStandAlone; }
  bool GetDriverInputs() const { return m_bDriverInputs; }
  bool GetPerStepPose() const { return m_bPerStepPose; }
  const Tz5ConstraintAllocator& GetConstraintAllocator() const { return m_oConstraintAllocator; }
  const Tz5WheelRaySource* GetRaySource() const { return m_pRaySource.get(); }

  // ---- the drive ----
  PxVehicleDrive4W* GetDrive() const { return m_pDrive; }
  // Binds a drive built elsewhere; null unbinds.
  void SetDrive(PxVehicleDrive4W* drive) { m_pDrive = drive; }
  Physics::Actor* GetChassisActor() const { return m_pChassisActor; }
  PxVehicleTireFrictionTable* GetFrictionTable() const { return m_pFrictionTable; }
  uint32_t GetTyreTypeCount() const { return m_uiTyreTypes; }
  Tz5TyreModelRecord& EditTyreRecord(int wheel) { return m_aTyreRecords[wheel & 3]; }
  const PxVehicleSuspensionData& GetSuspensionRecord(int wheel) const { return m_aSuspensions[wheel & 3]; }
  float GetStaticCompression(int wheel) const { return m_afStaticCompression[wheel & 3]; }
  float GetAxleSeparation() const { return m_fAxleSeparation; }
  void ApplyEngineData();
  void ApplyGearboxData();
  void ApplyDifferentialData();
  void ApplyTurboData();
  void ApplyClutchData();
  void ApplyAutoBoxData();
  virtual void ApplyExtendedDriveData();
  // The extended block's word that no property shows (the racing vehicle's
  // extended drive flag).
  void SetExtendedDriveWord(uint32_t value) { m_oExtended.m_uiWord68 = value; }
  void UpdatePowerCurve();
  void UpdateMaxSpeed();
  // Torque curve at x (a fraction of the max engine speed) × peak torque.
  float EvaluateTorqueCurve(float omega) const;

  // ---- queries (neutral without a drive) ----
  int GetCurrentGear() const;
  float GetWheelSpeed() const;
  float GetSpeedKmh() const { return GetWheelSpeed() * 3.6f; }
  float GetSpeedMph() const { return GetWheelSpeed() * 2.23694f; }
  float GetForwardSpeed() const;
  float GetDriveEngineRotationSpeed() const;
  bool IsEngineOverRevving() const;
  float GetEngineSpeedRatio() const;
  bool IsInAir() const;
  float GetAverageLateralSlip() const;
  float GetWheelSpringStrength(int wheel) const;
  virtual bool IsOutOfFuel() const { return m_fFuel == 0.0f; }
  const PxVehicleWheelQueryResult& GetWheelQueryResult(int wheel) const { return m_aWheelResults[wheel & 3]; }
  PxVehicleWheelQueryResult& EditWheelQueryResult(int wheel) { return m_aWheelResults[wheel & 3]; }
  // The wheel rays' results of the running sub-step.
  PxVehicleRaycastResult& EditRaycastResult(int wheel) { return m_aRayResults[wheel & 3]; }
  // The grip that answers for a wheel's tyre types (found on the wheel's
  // actor at start).
  void SetTyreGrip(int wheel, Tz5TyreGrip* grip) { m_apTyreGrips[wheel & 3] = grip; }
  Tz5PhysicWheel* GetWheel(int index) const { return index >= 0 && index < 4 ? m_apWheels[index] : nullptr; }
  void SetWheel(int index, Tz5PhysicWheel* wheel) {
    if (index >= 0 && index < 4) m_apWheels[index] = wheel;
  }

  // ---- the controller link ----
  // Attaches an input filter (null detaches): the filter's slot of the car's
  // player is bound to this component; with the telemetry panel on, the
  // old filter's debug values go and the new one's come.
  void SetController(Tz5InputFilter* controller);
  Tz5InputFilter* GetController() const { return m_pController; }
  // What the steering filter reads of the car (its physics file's overrides).
  bool IsSteerCurveOverridden() const { return m_bOverrideSteerCurve; }
  const Array<Math::Vector2>& GetSteerCurveOverride() const { return m_aSteerCurve; }
  bool IsSteerSpeedCurveOverridden() const { return m_bOverrideSteerSpeedCurve; }
  const Array<Math::Vector2>& GetSteerSpeedCurveOverride() const { return m_aSteerSpeedCurve; }
  float GetMaxSpeedOverrideKmh() const { return m_fMaxSpeedOverrideKmh; }
  float GetSteerSpeedLimitIncreaseOverride() const { return m_fSteerSpeedLimitIncrease; }
  float GetSteerSpeedLimitDecreaseOverride() const { return m_fSteerSpeedLimitDecrease; }
  float GetCounterSteerSpeedLimitOverride() const { return m_fCounterSteerSpeedLimit; }
  // The speeds (m/s) and factor of the steering torque's window.
  float GetTorqueFactor() const { return m_fTorqueFactor; }
  float GetTorqueFactorSpeedBias() const { return m_fTorqueFactorSpeedBias; }
  float GetTorqueFactorSpeedFull() const { return m_fTorqueFactorSpeedFull; }
  float GetTorqueFactorSpeedDecline() const { return m_fTorqueFactorSpeedDecline; }
  float GetTorqueFactorSpeedOff() const { return m_fTorqueFactorSpeedOff; }

  // ---- run-time switches ----
  // "ABS Enable", "Traction Control Enable" and "Turbo Activated", as their
  // property setters store them.
  void SetAbsEnabled(bool on) { StoreTuning(&m_oExtended.m_uiAbs, on ? 1u : 0u, E_EXTENDED); }
  void SetTractionControlEnabled(bool on) { StoreTuning(&m_oExtended.m_uiTractionControl, on ? 1u : 0u, E_EXTENDED); }
  void SetTurboActivated(bool on) { StoreTuning(&m_oTurbo.m_uiActivated, on ? 1u : 0u, E_TURBO); }
  void SetAutomaticGearbox(bool automatic);
  bool GetAutomaticGearbox() const { return m_bAutomaticGearbox; }
  void LockInNeutral(bool lock);
  void SetBoostActive(bool active);
  bool IsBoostActive() const { return m_bBoost; }
  // While set, the race's catch-up leaves the car's catch-up handicap as it is.
  void SetAIBoost(bool boost) { m_bAIBoost = boost; }
  bool IsAIBoost() const { return m_bAIBoost; }
  void SetEngineState(int state);
  void SetPhysicsAncestor(const String& path) { m_sPhysicsAncestor = path; }
  const String& GetPhysicsAncestor() const { return m_sPhysicsAncestor; }
  // Wheels 0 to 3; other indices are refused (logged).
  virtual void SetWheelSurface(int wheel, const Tz5SurfaceNoiseParams& record);
  const Tz5SurfaceNoiseParams& GetWheelSurface(int wheel) const { return m_aSurfaces[wheel & 3]; }
  // Points 0 .. count - 1; other indices are refused (logged).
  void SetTorqueCurvePoint(int index, const Math::Vector2& point);
  void ApplyTorqueLimitPercent(float percent);
  float GetTorqueLimitPercent() const { return m_fTorqueLimitPercent; }

  // ---- tyre grip, heat, deferred body commands ----
  float GetTireFrictionMultiplier() const { return m_fTireFrictionMultiplier; }
  float GetExtraGripOnBrake() const { return m_fExtraGripOnBrake; }
  // The drive's deferred commands onto the chassis body (nothing without a
  // drive); called after every drive update.
  void FlushBodyCommands();
  Tz5EngineTemperatureModel& EditEngineTemperature() { return m_oEngineTemperature; }
  Tz5TemperatureModel& EditBrakeTemperature(int wheel) { return m_aBrakeTemperatures[wheel & 3]; }
  Tz5TemperatureModel& EditTyreTemperature(int wheel) { return m_aTyreTemperatures[wheel & 3]; }


  // ---- placing the car, its speed, surface noise ----
  // Refused (logged) unless the position and rotation are finite and the
  // rotation, once normalised, has unit length.
  void Teleport(const Math::Vector3& position, const Math::Quaternion& rotation);
  void TeleportToMatrix(const Math::Matrix34& transform);
  // Forward speed (m/s) with a matching gear, engine speed and wheel spin; 0
  // stops the car in first gear at idle. A speed that is not finite is
  // refused (logged). Nothing without a drive.
  void SetVehicleSpeed(float speed);
  // The driven wheels spin as the engine turns them in the current gear.
  void SyncWheelsToEngine();
  int GetGearForSpeed(float speed) const;
  // rad/s of the engine at that speed in that gear.
  float GetEngineSpeedForGear(float speed, int gear) const;
  // Advances every wheel's noise generator over this step's travel.
  void UpdateSurfaceNoise();
  void ResetSurfaceNoise();
  float GetSuspensionNoise(int wheel) const { return m_aNoiseStates[wheel & 3].m_oSuspension.m_fOutput; }
  float GetSteeringNoise() const { return m_fSteeringNoise; }
  Tz5SurfaceNoiseState& EditNoiseState(int wheel) { return m_aNoiseStates[wheel & 3]; }

  // ---- telemetry (vehicle_sdk_telemetry.cpp) ----
  // 0 off, 1 asked for, 2 publishing: the drive's and this component's live
  // values are channels of the value tracker (sampled every physics step),
  // and the controller and the wheels publish theirs. Ignored while value
  // tracking is off. Without a drive, 2 is kept as asked for (1) until the
  // next start or manage; mode 2 is always left before the drive goes.
  virtual void SetTelemetryMode(int mode);
  int GetTelemetryMode() const { return m_iTelemetryMode; }
  // The tools' switch: shown publishes when there is a drive and the game is
  // not in the editor, else asks for it.
  void ShowTelemetry(bool show);
  // The brake and handbrake torque of the last heat update (N·m).
  float GetBrakeTorque(int wheel) const { return m_afBrakeTorque[wheel & 3]; }

 protected:
  Tz5EngineTemperatureModel m_oEngineTemperature;
  Tz5TemperatureModel m_aBrakeTemperatures[4];
  Tz5TemperatureModel m_aTyreTemperatures[4];
  Tz5SurfaceNoiseState m_aNoiseStates[4];
  float m_fNoiseDistance = 0.0f;  // m travelled, signed, for the noise cells
  float m_fSteeringNoise = 0.0f;
  Core::StrongPtr<TZ5VehicleDrivingAids> m_xDrivingAids;

 public:
  // ---- driving aids and what they and the force feedback read ----
  // Owned; made with the component, never null afterwards.
  TZ5VehicleDrivingAids* GetDrivingAids() const { return m_xDrivingAids.Get(); }
  // Puts other aids in place (the component holds a reference and becomes
  // their owner); null is refused, the component always has aids.
  void SetDrivingAids(TZ5VehicleDrivingAids* aids);
  // The racing vehicle of the actor (null before PostObjectInit).
  Tz5Vehicle* GetRacingVehicle() const;
  float GetClutchedPenaltyTime() const { return m_fClutchedPenaltyTime; }
  float GetSemiAutoLatency() const { return m_fSemiAutoLatency; }
  float GetGravity() const { return m_fGravity; }
  float GetExtraGravity() const { return m_fExtraGravity; }
  float GetChassisMass() const { return m_fChassisMass; }
  // The gears record's use of its shift times, re-applied to the drive.
  void SetUseShiftTime(bool use);
  // The two force-feedback factors of a wheel's record (speed, load); the
  // model reads the front left wheel's.
  float GetForceFeedbackSpeedFactor(int wheel) const { return m_afWheelValues[wheel & 3][0]; }
  float GetForceFeedbackLoadFactor(int wheel) const { return m_afWheelValues[wheel & 3][1]; }
  void SetForceFeedbackFactors(int wheel, float speed, float load) {
    m_afWheelValues[wheel & 3][0] = speed;
    m_afWheelValues[wheel & 3][1] = load;
  }

  // ---- steering override curves ----
  // Sorted by x, x and y in [0, 1], at least two points, first x 0, last x 1.
  static void NormalizeSteerCurve(Array<Math::Vector2>& curve);
  // The steering filter's defaults into the empty override curves.
  virtual void FillDefaultSteerCurves();
  static void GetDefaultSteerCurve(Array<Math::Vector2>& out);
  static void GetDefaultSteerSpeedCurve(Array<Math::Vector2>& out);
  virtual void SetSteerCurveAsDefault() {}
  virtual void SetSteerSpeedCurveAsDefault() {}
  // Editor actions: empty the curve and fill the default again.
  void ResetSteerCurve();
  void ResetSteerSpeedCurve();
  Array<Math::Vector2>& EditSteerCurve() { return m_aSteerCurve; }
  Array<Math::Vector2>& EditSteerSpeedCurve() { return m_aSteerSpeedCurve; }

  // ---- blocks ----
  const PxVehicleEngineData& GetEngineBlock() const { return m_oEngine; }
  const PxVehicleGearsData& GetGearsBlock() const { return m_oGears; }
  const PxVehicleAutoBoxData& GetAutoBoxBlock() const { return m_oAutoBox; }
  const PxVehicleExtendedSettings& GetExtendedBlock() const { return m_oExtended; }
  const PxVehicleDifferential4WData& GetDifferentialBlock() const { return m_oDiff; }
  const PxVehicleClutchData& GetClutchBlock() const { return m_oClutch; }
  const PxVehicleTurboData& GetTurboBlock() const { return m_oTurbo; }
  const Array<float>& GetGearRatios() const { return m_aGearRatios; }
  float GetMaxSpeed() const { return m_fMaxSpeed; }
  float GetPeakPowerOmega() const { return m_fPeakPowerOmega; }
  float GetPeakPower() const { return m_fPeakPower; }
  float GetFuel() const { return m_fFuel; }
  int GetVehicleClass() const { return m_iVehicleClass; }
  float GetTopGearSpeed() const { return m_fTopGearSpeed; }
  float GetPeakPowerHp() const { return m_fPeakPowerHp; }
  float GetPeakTorqueOmega() const { return m_fPeakTorqueOmega; }

  // ---- step state ----
  float GetStepLength() const { return m_fSubStep; }
  void SetStepLength(float dt) { m_fSubStep = dt; }
  void SetStandAlone(bool standAlone) { m_bStandAlone = standAlone; }
  void SetDriverInputs(bool fromController) { m_bDriverInputs = fromController; }
  float GetElapsedTime() const { return m_fElapsed; }
  float GetLoadPercentage() const { return m_fLoadPercentage; }
  float GetFuelUsed() const { return m_fFuelUsed; }
  float GetFuelConsumption() const { return m_fFuelConsumption; }
  float GetFuelRange() const { return m_fFuelRange; }
  float GetEnginePower() const { return m_fEnginePower; }
  float GetPowerHp() const { return m_fPowerHp; }
  float GetDrivePowerHp() const { return m_fDrivePowerHp; }
  bool IsClutchDisengaged() const { return m_bClutchDisengaged; }
  float GetSurfaceDragCoefficient() const { return m_fSurfaceDragCoefficient; }
  float GetDistance() const { return m_fDistance; }
  float GetTripDistance() const { return m_fTripDistance; }
  void ResetTripDistance() { m_fTripDistance = 0.0f; }
  int GetGearHoldCount() const { return m_iGearHold; }
  const Tz5GroundContact& GetGroundContact() const { return m_aContacts[0]; }
  const Tz5GroundContact& GetSideContact(bool right) const { return m_aContacts[right ? 2 : 1]; }
  void SetWaterDepth(int wheel, float depth) { m_afWaterDepth[wheel & 3] = depth; }
  float GetTyreCondition(int wheel) const { return m_afTyreCondition[wheel & 3]; }
  bool IsTyreBurst(int wheel) const { return m_abTyreBurst[wheel & 3]; }
  float GetPunctureRisk(int wheel) const { return m_afPunctureRisk[wheel & 3]; }
  float GetTyreWear(int wheel) const { return m_afTyreWear[wheel & 3]; }
  void SetTyreCondition(int wheel, float c) { m_afTyreCondition[wheel & 3] = c; }
  float GetBurstValue(int wheel) const { return m_afBurstValue[wheel & 3]; }
  float GetVisualDeformation(int wheel) const { return m_afVisualDeformation[wheel & 3]; }
  float GetSteeringTorque() const { return m_fSteeringTorque; }
  bool GetGravityRestored() const { return m_bGravityRestored; }
  bool GetWokenUp() const { return m_bWokenUp; }
  float GetEngineHeat() const { return m_fEngineHeat; }
  float GetBrakeHeat(int wheel) const { return m_afBrakeHeat[wheel & 3]; }
  float GetTyreHeat(int wheel) const { return m_afTyreHeat[wheel & 3]; }
  // The extra chassis values the game adds through the chassis hook: 2 and
  // 3 add to the torque's x and y, 4 to its z.
  void SetExtraValue(int index, float value) { m_afExtraValues[index % 5] = value; }
  float GetExtraValue(int index) const { return m_afExtraValues[index % 5]; }
  void SetImpactValue(int wheel, float value) { m_afImpacts[wheel & 3] = value; }
  float GetCollisionForce() const { return m_fCollisionForce; }
  const Math::Vector3& GetCollisionPoint() const { return m_vCollisionPoint; }
  void SetRayDisable(bool disable);
  void SetSteeringOverride(float angle) { m_fSteeringOverride = angle; m_bSteeringOverride = true; }
  void SetEngineOff(bool off) { m_bEngineOff = off; }
  void SetForcedGear(bool on, int gear) { m_bForcedGear = on; m_iForcedGear = gear; }

  // ---- the physics debug overlay (vehicle_sdk_debug.cpp) ------------------------
  // Draws the live state of the car once, through the debug drawing, when
  // the overlay is on, the debug menu is closed and this car is the one the
  // physics editor shows. Drawing empties the tyre records' force vectors.
  virtual void DrawPhysicsDebug();
  void DrawTopView();
  // A 2-D wedge from `from` to `to` in normalised screen positions.
  static void DrawArrow(const Math::Vector2& from, const Math::Vector2& to, Core::Color32 color);
  // Blue at 0 (and NaN), green to yellow to red up to 1, magenta above.
  static Core::Color32 GetDebugRampColor(float ratio);
  bool GetDrawPhysicsDebug() const { return m_bDrawPhysicsDebug; }
  void SetDrawPhysicsDebug(bool draw) { m_bDrawPhysicsDebug = draw; }
  bool GetDrawPhysicsDebugAdvanced() const { return m_bDrawPhysicsDebugAdvanced; }
  void SetDrawPhysicsDebugAdvanced(bool advanced) { m_bDrawPhysicsDebugAdvanced = advanced; }

 protected:
  // Property accessors with their own rules.
  float GetReverseRatio() const { return -m_oGears.m_afRatios[PxVehicleGearsData::eREVERSE]; }
  void SetReverseRatio(float ratio);
  const Array<float>& GetGearRatiosProperty() const { return m_aGearRatios; }
  void SetGearRatios(const Array<float>& ratios);
  Array<Math::Vector2> GetGearRatiosCurve() const;
  void SetGearRatiosCurve(const Array<Math::Vector2>& points);
  Array<Math::Vector2> GetAccelCurve() const;
  void SetAccelCurve(const Array<Math::Vector2>& points);
  Array<Math::Vector2> GetClutchCurve() const;
  void SetClutchCurve(const Array<Math::Vector2>& points);
  const Array<float>& GetAutoUpRatios() const { return m_aAutoUpRatios; }
  void SetAutoUpRatios(const Array<float>& values);
  const Array<float>& GetAutoDownRatios() const { return m_aAutoDownRatios; }
  void SetAutoDownRatios(const Array<float>& values);
  const Array<float>& GetAutoSlipPct() const { return m_aAutoSlipPct; }
  void SetAutoSlipPct(const Array<float>& values);
  Core::GenericStringEnum GetVehicleClassProperty() const;
  void SetVehicleClassProperty(const Core::GenericStringEnum& value);
  Core::GenericStringEnum GetDifferentialTypeProperty() const;
  void SetDifferentialTypeProperty(const Core::GenericStringEnum& value);
  int GetTorqueCurveLength() const { return static_cast<int>(m_oEngine.m_torqueCurve.getNbDataPairs()); }
  void SetTorqueCurveLength(int length);
  Array<Math::Vector2> GetTorqueCurve() const;
  void SetTorqueCurve(const Array<Math::Vector2>& points);
  float GetDragSaturationKmh() const { return m_oExtended.m_fDragSaturationSpeed * c_fKmh; }
  void SetDragSaturationKmh(float kmh);
  float GetTractionMinKmh() const { return m_oExtended.m_fTractionMinSpeed * c_fKmh; }
  void SetTractionMinKmh(float kmh);
  float GetTractionFullKmh() const { return m_oExtended.m_fTractionFullSpeed * c_fKmh; }
  void SetTractionFullKmh(float kmh);
  bool GetAllowSoftTires() const { return m_oExtended.m_uiSoftTyres != 0; }
  void SetAllowSoftTires(bool allow);
  bool GetAllowSoftTiresVisual() const { return m_bSoftTiresVisual && GetAllowSoftTires(); }
  void SetAllowSoftTiresVisual(bool value) { m_bSoftTiresVisual = value; }
  const Array<Math::Vector2>& GetSteerCurveProperty() const { return m_aSteerCurve; }
  void SetSteerCurveProperty(const Array<Math::Vector2>& points);
  const Array<Math::Vector2>& GetSteerSpeedCurveProperty() const { return m_aSteerSpeedCurve; }
  void SetSteerSpeedCurveProperty(const Array<Math::Vector2>& points);
  void DerivedDownforce();
  void EditorSteerCurveAction() {}

  // The rigid body component, when it is one.
  GameServices::RigidBody* GetRigidBody() const;
  Tz5VehicleStepLink* GetVehicleLink() const;
  // The attached controller's own telemetry (its input filtering) on or off.
  virtual void SwitchControllerTelemetry(Tz5InputFilter* controller, bool on);
  // The tracker channels of the drive and this component, in their order.
  void RegisterTelemetry();
  void UnregisterTelemetry();
  // The wheels' own channels: all four, or a bike's right-hand wheels.
  void SwitchWheelTelemetry(bool on);
  // The friction table and its lookup from the world physic (or the neutral
  // 2 × 1 table without one). 0 or the table's first error.
  int BuildFrictionTable();
  void FillFrictionTable();
  void ReleaseSetup();
  float StepLengthFromManager() const;

  // Links.
  Tz5PhysicWheel* m_apWheels[4] = {};
  Tz5TyreGrip* m_apTyreGrips[4] = {};
  GameServices::Actor* m_apWheelActors[4] = {};
  GameServices::Component* m_pRigidBody = nullptr;
  GameServices::Component* m_pVehicle = nullptr;
  Tz5InputFilter* m_pController = nullptr;  // not owned: the game's device filtering owns the filters
  Math::Vector3 m_vChassisInertia{1.51f, 0.39f, 1.55f};
  PxVehicleDrive4W* m_pDrive = nullptr;
  PxVehicleWheelQueryResult m_aWheelResults[4];
  PxVehicleSuspensionData m_aSuspensions[4];
  Tz5TyreModelRecord m_aTyreRecords[4];
  String m_sOwnerName;
  Physics::Actor* m_pChassisActor = nullptr;
  std::unique_ptr<Tz5ChassisBody> m_pChassisBody;
  std::unique_ptr<Tz5WheelRaySource> m_pRaySource;
  std::unique_ptr<PxVehicleMaterialLookup> m_pMaterialLookup;
  PxVehicleTireFrictionTable* m_pFrictionTable = nullptr;
  uint32_t m_uiTyreTypes = 1;
  PxVehicleRaycastResult m_aRayResults[4];
  bool m_bStarted = false;  // this component counts among the started vehicles
  bool m_bDrawPhysicsDebug = false;
  bool m_bDrawPhysicsDebugAdvanced = false;
  // The overlay's lowest engine-speed ratio since the last gear change, over
  // its first 200 frames in the gear.
  float m_fDebugLowestRpmRatio = 1.0f;
  int m_iDebugShiftCounter = 0;
  uint32_t m_uiDebugGear = 0xFFFFFFFFu;

  // Editable blocks.
  PxVehicleGearsData m_oGears;
  PxVehicleAutoBoxData m_oAutoBox;
  PxVehicleTurboData m_oTurbo;
  PxVehicleExtendedSettings m_oExtended;
  PxVehicleEngineData m_oEngine;
  PxVehicleClutchData m_oClutch;
  PxVehicleDifferential4WData m_oDiff;
  Array<float> m_aGearRatios;
  Array<float> m_aAutoUpRatios;
  Array<float> m_aAutoDownRatios;
  Array<float> m_aAutoSlipPct;
  int m_iVehicleClass = 0;

  // Plain tuning values.
  String m_sPhysicSettingsPath;
  String m_sAIDrivingSetting;
  float m_fClutchedPenaltyTime = 0.0f;
  float m_fSemiAutoLatency = 2.0f;
  float m_fAutoMaxSlipPct = 20.0f;
  bool m_bAllowMultipleShiftDown = true;
  bool m_bProgressiveClutch = false;
  bool m_bProgressiveClutchFirstOnly = true;
  bool m_bFuelConsumption = false;
  float m_fFuelTank = 100.0f;
  float m_fEngineEfficiency = 1.0f;
  float m_fFrontAntiRoll = 0.0f;
  float m_fRearAntiRoll = 0.0f;
  float m_fChassisToRoadFriction = 0.0f;
  float m_fAeroSaturationKmh = 200.0f;
  float m_fFrontDownforceKg = 0.0f;
  float m_fRearDownforceKg = 0.0f;
  bool m_bUseNewAero = false;
  float m_fTorqueFactor = 0.0f;
  float m_fExtraGripOnBrake = 0.0f;
  float m_fTireFrictionMultiplier = 1.0f;
  float m_fTorqueFactorSpeedBias = 0.5f;
  float m_fTorqueFactorSpeedFull = 2.0f;
  float m_fTorqueFactorSpeedDecline = 20.0f;
  float m_fTorqueFactorSpeedOff = 30.0f;
  float m_fGravity = 9.8f;
  float m_fExtraGravity = 10.0f;
  float m_fBoostPower = 10000.0f;
  float m_fBoostMaxSpeedKmh = 250.0f;
  float m_fAquaplaningKmh = 1000.0f;
  bool m_bSoftTiresVisual = false;
  float m_fSuspSpeedSmooth = 0.05f;
  float m_fSuspDampingMaxForce = 3.402823466e38f;
  bool m_bTireHeating = false;
  bool m_bBrakeHeating = true;
  bool m_bEngineHeating = false;
  bool m_bFlyingTest = false;
  bool m_bMoveWheelsWithDeformation = false;
  // Steering filter overrides.
  bool m_bOverrideSteerCurve = false;
  Array<Math::Vector2> m_aSteerCurve;
  bool m_bOverrideSteerSpeedCurve = false;
  Array<Math::Vector2> m_aSteerSpeedCurve;
  float m_fMaxSpeedOverrideKmh = -1.0f;
  float m_fSteerSpeedLimitIncrease = -1.0f;
  float m_fSteerSpeedLimitDecrease = -1.0f;
  float m_fCounterSteerSpeedLimit = -1.0f;
  // ABS (the axle values; the extended block holds one per wheel).
  float m_fAbsFrontBias = 0.5f;
  float m_fAbsRearBias = 0.8f;
  float m_fAbsFrontSharpness = 4.0f;
  float m_fAbsRearSharpness = 4.0f;

  // Computed values.
  float m_fMaxSpeed = 0.0f;
  float m_fTopGearSpeed = 0.0f;
  float m_fPeakPowerOmega = 0.0f;
  float m_fPeakPower = 0.0f;
  float m_fPeakPowerHp = 0.0f;
  float m_fPeakTorqueOmega = 0.0f;
  float m_fTorqueLimitPercent = 100.0f;
  float m_afMaxBrakeTorque[4] = {};
  float m_afMaxHandbrakeTorque[4] = {};
  float m_afStaticCompression[4] = {};
  Math::Vector3 m_avWheelPositions[4];
  float m_fAxleSeparation = 0.0f;

  // Run-time state.
  float m_fSubStep = 0.01f;
  float m_fElapsed = 0.0f;
  float m_fFuel = 100.0f;
  float m_fFuelUsed = 0.0f;
  float m_fChassisMass = 0.0f;
  float m_fChassisMassAtStart = 0.0f;
  float m_fFuelConsumption = 0.0f;  // kg per 100 km, smoothed
  float m_fFuelRange = 0.0f;        // km
  float m_fEnginePower = 0.0f;      // W
  float m_fPowerHp = 0.0f;
  float m_fDrivePowerHp = 0.0f;
  float m_fLoadPercentage = 0.0f;
  float m_fForwardSpeed = 0.0f;
  float m_fSteeringTorque = 0.0f;
  float m_fSurfaceDragCoefficient = 0.0f;
  float m_fSurfaceDragForce = 0.0f;
  float m_afExtraValues[5] = {};
  float m_fDistance = 0.0f;
  float m_fTripDistance = 0.0f;
  Math::Vector3 m_vPositionBeforeStep{0.0f, 0.0f, 0.0f};
  bool m_bGravityRestored = false;
  bool m_bWokenUp = false;
  bool m_bClutchDisengaged = false;
  bool m_bPerStepPose = true;
  bool m_bRaysCast = false;  // this step's wheel rays were cast (else the drive uses its cached contacts)
  Tz5ConstraintAllocator m_oConstraintAllocator;
  bool m_bRayDisable = false;
  bool m_bSteeringOverride = false;
  float m_fSteeringOverride = 0.0f;
  int m_iGearHold = 0;
  float m_fEngineHeat = 0.0f;
  float m_afBrakeHeat[4] = {};
  float m_afBrakeTorque[4] = {};
  float m_afTyreHeat[4] = {};
  float m_afBurstValue[4] = {};
  float m_afVisualDeformation[4] = {};
  float m_afDriveSuspensionNoise[4] = {};
  int m_aiSurfaceIndex[4] = {-1, -1, -1, -1};
  float m_afWheelValues[4][2] = {};
  bool m_abHadContact[4] = {};
  Math::Vector3 m_avContactNormals[4];
  Math::Vector3 m_avContactPositions[4];
  Tz5GroundContact m_aContacts[3];  // all wheels, left side, right side
  float m_afImpacts[4] = {};
  float m_fCollisionForce = 0.0f;
  Math::Vector3 m_vCollisionPoint{0.0f, 0.0f, 0.0f};
  Core::Random m_oRandom;
  float m_afTyreCondition[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  float m_afTyreWear[4] = {};
  bool m_abTyreBurst[4] = {};
  float m_afPunctureRisk[4] = {};
  float m_afWaterDepth[4] = {};
  Tz5SurfaceNoiseParams m_aSurfaces[4] = {};
  bool m_bAutomaticGearbox = true;
  bool m_bEngineOff = false;
  bool m_bForcedGear = false;
  int m_iForcedGear = 4;
  int m_iTelemetryMode = 0;
  bool m_bMotionSeat = true;
  float m_fDisplayedEngineSpeed = 0.0f;
  bool m_bDriverInputs = true;
  bool m_bStandAlone = false;
  uint32_t m_uiLowSpeedSubSteps = 10;
  bool m_bBoost = false;
  bool m_bAIBoost = false;
  String m_sPhysicsAncestor;
  Math::Vector3 m_vExtraChassisForce{0.0f, 0.0f, 0.0f};
  Math::Vector3 m_vExtraChassisTorque{0.0f, 0.0f, 0.0f};
};

}  // namespace Arvenne::Racing
