// Tz5Vehicle: the component that makes an actor a racing car. It does not
// simulate the drive (TZ5VehicleSDK does); it wires the car's components
// together, runs the car's per-frame life (the physic box that follows the
// body, respawn and recovery, collision ghosting after a respawn, per-view
// visibility), keeps a few state flags with listeners and an event, turns
// the steering input into a wheel angle, and answers what the race, the
// cameras, the HUD and the AI ask about the car.
//
// The game's car derives from it; the virtual operations are its extension
// points. Links to components that do not exist in this build (race
// statistics, sound, controllers, car deformer, mesh) stay null and every
// rule that needs them takes its "absent" branch.
#pragma once

#include <cstdint>

#include "engine/core/array.h"
#include "engine/core/intrusive.h"
#include "engine/core/string.h"
#include "engine/core/string_enumeration.h"
#include "engine/gameservices/component.h"
#include "engine/math/matrix.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"
#include "racing/vehicle/vehicle_sdk.h"
#include "racing/vehicledrive/vehicle_wheels_data.h"

namespace Arvenne {
namespace Core {
class EventDef;
}
namespace Graphics {
class GraphNode;
}
namespace Physics {
class Actor;
struct RaycastHit;
}  // namespace Physics
namespace GameServices {
class RigidBody;
}
}  // namespace Arvenne

namespace Arvenne::Racing {

class Tz5HumanController;
class Tz5InputFilter;
class Tz5Vehicle;
class Tz5VehicleCarac;
class Tz5VehicleRaceStats;
class Tz5VirtualController;

// What a listener receives: the group first, then the group's own fields
// (group 1, state change: the state index and its new value).
struct Tz5VehicleEventRecord {
  int m_iGroup = 0;
  int m_iIndex = 0;
  int m_iValue = 0;
};

class Tz5VehicleListener {
 public:
  virtual ~Tz5VehicleListener() = default;
  virtual void OnVehicleEvent(const Tz5VehicleEventRecord* record, Tz5Vehicle* vehicle) = 0;
};

class Tz5Vehicle : public GameServices::Component, public Tz5VehicleStepLink {
  QV_MEMBER_REGISTRY(Tz5Vehicle);

 public:
  enum Control : int { E_CONTROL_HUMAN = 0, E_CONTROL_AI = 1, E_CONTROL_NETWORK = 2 };
  enum DriftStyle : int {
    E_DRIFT_NONE = 0,
    E_DRIFT_HANDBRAKE = 1,
    E_DRIFT_BRAKE = 2,
    E_DRIFT_BRAKE_HANDBRAKE = 3,
    E_DRIFT_VIRER = 4,
  };
  // State flags.
  enum State : int {
    E_STATE_STEERING_BLOCKED = 0,  // blocks recovery requests, zeroes the steering
    E_STATE_CONTROLS_ENABLED = 1,
    E_STATE_TELEPORTED = 2,        // this frame; cleared by manage
    E_STATE_RECOVERY = 3,          // 1.5 s, then a respawn
    E_STATE_ON_TRACK = 4,
    E_STATE_TIMERS_SUSPENDED = 5,
    E_STATE_6 = 6,
    E_STATE_COUNT = 7,
  };
  // The exclusive recovery state when neither 3 nor 4 holds it.
  static constexpr int c_iNoExclusiveState = 7;
  // Listener groups used here.
  enum ListenerGroup : int {
    E_GROUP_TELEPORT = 0,
    E_GROUP_STATE = 1,
    E_GROUP_CONTROLS = 2,
    E_GROUP_RESET = 9,
  };
  static constexpr int c_iListenerGroups = 10;
  static constexpr int c_iListenerSlots = 16;
  // A car that is not a registered local player.
  static constexpr uint8_t c_uiNoLocalPlayer = 2;
  static constexpr float c_fRecoveryMs = 1500.0f;

  Tz5Vehicle(GameServices::Actor& owner, GameServices::CreationDesc& desc);
  ~Tz5Vehicle() override;

  // "VehicleStateChanged" (state index, value, the car's actor).
  static const Core::EventDef& GetStateChangedEvent();
  // The collision group cars take after a respawn until they are clear of
  // every other car; set once by the game.
  static void SetGhostCollisionGroup(int group) { s_iGhostCollisionGroup = group; }
  static int GetGhostCollisionGroup() { return s_iGhostCollisionGroup; }

  // ---- component hooks ----
  int PostObjectInit(GameServices::CreationDesc& desc) override;
  int Start(Game::GameContext& context) override;
  int Stop(Game::GameContext& context) override;
  int Manage(Game::GameContext& context) override;
  int PostUpdate(Game::GameContext& context) override;
  int OnShift(Game::GameContext& context, const Math::Vector3& shift) override;
  int BeforePhysicsStep(Game::GameContext& context) override;
  int AfterPhysicsStep(Game::GameContext& context) override;

  // ---- listeners ----
  // The slot index at which the search stopped: c_iListenerSlots when the
  // group is full (the listener is then not added); -1 for a group outside
  // 0-9 or a null listener (refused, logged).
  int AddVehicleListener(int group, Tz5VehicleListener* listener);
  void RemoveVehicleListener(int group, Tz5VehicleListener* listener);
  void NotifyVehicleListeners(int group, const Tz5VehicleEventRecord& record);

  // ---- queries (neutral without a vehicle dynamics component) ----
  int GetCurrentGear() const;
  float GetAverageLateralSlip() const;
  uint32_t GetGroundMaterialMask() const;
  float GetChassisAccelerationY() const;
  int GetWheelCount() const;
  uint32_t CountWheelsOnGround() const;
  bool HasWheelsOnGround(uint32_t count) const { return CountWheelsOnGround() >= count; }
  bool HasWheelsInAir(uint32_t count) const;
  bool IsWheelOnGround(int wheel) const;
  bool IsAnyWheelOnGround() const { return CountWheelsOnGround() > 0; }
  Math::Quaternion GetWorldQuaternion() const;
  float GetChassisSpeed() const;
  float GetSignedForwardSpeed() const;
  float GetAbsForwardSpeed() const;
  // Wheels 1 and 3 (right) or 0 and 2 (left).
  uint32_t GetSideGroundMaterialMask(bool right) const;
  static PxVehicleComputeTireForce GetTyreForceFunctionStatic();
  bool HasPhysicActor() const;
  bool IsRaceFinishedFlagSet() const { return false; }
  bool IsRaceClockElapsed() const { return m_fRaceClock >= m_fRaceClockThreshold; }
  bool IsVisibleInView(uint32_t view) const { return view < 2 && ((m_uiViewMask >> view) & 1u) != 0; }
  void SetControlsEnabled(bool enabled);
  bool AreControlsEnabled() const { return m_abStates[E_STATE_CONTROLS_ENABLED]; }
  void SwitchToAI();
  void SetNetworkControlValue(float value) { m_fNetworkControlValue = value; }
  float GetNetworkControlValue() const { return m_fNetworkControlValue; }
  void SyncDriveForStart();

  // ---- virtual operations ----
  virtual int OnRaceFinishedManage();
  virtual int OnRaceRunningManage(float frameTime);
  virtual void SetVisibleInView(bool visible, uint16_t view);
  virtual void SetVisible(bool visible);
  // Collision, gravity and simulation of the car's body follow `disabled`,
  // except that an enabled car keeps its body's own gravity off: the drive
  // applies gravity itself.
  virtual void SetPhysicsDisabled(bool disabled, bool force);
  virtual bool IsMotorAlive() const { return m_fMotorLife >= 0.0f; }
  virtual void SetExtendedDriveFlag(bool flag);
  virtual void OnTrackManage() {}
  virtual float GetMaxSpeed() const;
  virtual float GetMaxSpeedKmh() const { return GetMaxSpeed() * 3.6f; }
  virtual void UpdateRecoveryTimer(float frameTime);
  // Indices 0 to 6; others are refused (logged).
  virtual void SetState(int index, bool value);
  virtual void Reset();
  virtual void Show() { SetVisible(true); }
  // True when a cast found static ground; `outPosition`/`outRotation` are
  // the pose to teleport to in both cases.
  virtual bool FindGroundPose(const Math::Vector3& position, const Math::Quaternion& rotation,
                              Math::Vector3& outPosition, Math::Quaternion& outRotation, Math::Vector3& groundPoint);
  virtual void Respawn();
  virtual void EnterOnTrack() { SetState(E_STATE_ON_TRACK, true); }
  virtual void OnGroundPoseFound(const Math::Vector3& point) {}
  // Respawns `distance` ahead of the car's track target, facing along the
  // track (the car's own pose when the track answers the identity). False,
  // doing nothing, without a track manager, a track target or a frame there.
  virtual bool RespawnOnTrack(float distance);
  virtual void RespawnOnTrackStart() { RespawnOnTrack(0.0f); }
  virtual void Teleport(const Math::Vector3& position, const Math::Quaternion& rotation, float settleTime);
  virtual float GetAbsForwardSpeedVirtual() const { return GetAbsForwardSpeed(); }
  virtual void RequestRecovery();
  virtual void UpdateWheelSurfaces();
  virtual bool IsSnapshotFlag() const { return false; }
  virtual Math::Vector3 GetChassisWorldPosition() const;
  PxVehicleComputeTireForce GetTyreForceFunction() const override { return GetTyreForceFunctionStatic(); }
  // `controller` is the input filter of the car's drive component.
  float ComputeSteeringTorque(Tz5InputFilter* controller) override;
  void OnDriveStep(Tz5InputFilter* controller) override {}
  void OnVehicleInAir(Tz5InputFilter* controller, Physics::Actor* chassis) override {}
  virtual Math::Vector3 GetForwardAxis() const;
  virtual Math::Vector3 GetUpAxis() const;
  virtual void SetControl(Control control);
  virtual bool IsDriverPresent() const;
  // Whether a person drives the car: always under the current race's editor
  // AI configuration; in a network game, whether the car's seat is taken;
  // otherwise whether its control is Human.
  virtual bool IsHumanDriven() const;
  // The race's start and finish of this car; the game's car acts on them.
  virtual void OnRaceStart() {}
  virtual void OnRaceFinish() {}
  virtual void SetSteeringTarget(float target) { m_fSmoothedTarget = target; }
  virtual void SetMotorLife(float life) { m_fMotorLife = life; }
  virtual void UpdateGhostCollision();
  virtual void SetGameplayMultipliers(float a, float b, float c, float d);
  virtual void SetEnvironmentSuppressed(int value) { m_iEnvironmentSuppressed = value; }
  virtual void SetCollisionGroup(int group);
  virtual void UpdateSteeringAngle();
  virtual void UpdateSteeringSmoothing();

  // ---- state ----
  bool GetState(int index) const { return index >= 0 && index < E_STATE_COUNT && m_abStates[index]; }
  int GetExclusiveState() const { return m_iExclusiveState; }
  float GetRecoveryTimer() const { return m_fRecoveryTimer; }
  uint8_t GetViewMask() const { return m_uiViewMask; }
  bool IsPhysicsDisabled() const { return m_bPhysicsDisabled; }
  Control GetControl() const { return static_cast<Control>(m_oControl.GetIntValue()); }
  DriftStyle GetDriftStyle() const { return static_cast<DriftStyle>(m_oDriftStyle.GetIntValue()); }
  uint8_t GetLocalPlayerIndex() const { return m_uiLocalPlayer; }
  bool IsLocalPlayer() const { return m_uiLocalPlayer != c_uiNoLocalPlayer; }
  void SetHumanControlLock(bool locked) { m_uiHumanControlLock = locked ? 1 : 0; }
  void SetKeepCollisionGroup(bool keep) { m_uiKeepCollisionGroup = keep ? 1 : 0; }
  int GetOwnCollisionGroup() const { return m_iOwnCollisionGroup; }
  float GetRaceClock() const { return m_fRaceClock; }
  float GetMotorLife() const { return m_fMotorLife; }
  float GetInitialMotorLife() const { return m_fInitialMotorLife; }
  const float* GetGameplayMultipliers() const { return m_afMultipliers; }
  void SetDisplayName(const char16_t* name);
  const Math::Vector3& GetRespawnPosition() const { return m_vRespawnPosition; }
  void SetRespawnPose(const Math::Vector3& position, const Math::Quaternion& rotation) {
    m_vRespawnPosition = position;
    m_qRespawnOrientation = rotation;
  }
  void SetRespawnSettleTime(float seconds) { m_fRespawnSettleTime = seconds; }
  const Math::Vector3& GetLastWorldPosition() const { return m_vLastWorldPosition; }
  bool GetTeleportedFlag() const { return m_uiTeleported != 0; }
  void SetCreatePhysicBox(bool create) { m_bCreatePhysicBox = create; }
  Physics::Actor* GetPhysicBoxActor() const { return m_pPhysicBoxActor; }
  Graphics::GraphNode* GetPhysicBoxNode() const { return m_xPhysicBoxNode.Get(); }
  int GetVehicleIndex() const { return m_iVehicleIndex; }
  void SetVehicleIndex(int index) { m_iVehicleIndex = index; }
  // The identifier race events carry (and the car's network seat): its
  // vehicle index.
  int GetIdentifier() const { return m_iVehicleIndex; }
  void SetIdentifier(int identifier) { m_iVehicleIndex = identifier; }
  // The local player driving the car (c_uiNoLocalPlayer: none).
  uint8_t GetPlayerIndex() const { return m_uiLocalPlayer; }
  void SetPlayerIndex(uint8_t player) { m_uiLocalPlayer = player; }
  // The car's track target in the track manager (-1: none).
  int GetTrackFollower() const { return m_iTrackFollower; }
  void SetTrackFollower(int target) { m_iTrackFollower = target; }

  // ---- race ----
  // The car's slot among the race's entrants (its place in the race
  // manager's list); -1 until the race prepares.
  int32_t GetEntrantIndex() const { return m_iEntrantIndex; }
  void SetEntrantIndex(int32_t index) { m_iEntrantIndex = index; }
  // 0 for the car of a player on this machine; set by the game.
  int32_t GetOpponentFlag() const { return m_iOpponentFlag; }
  void SetOpponentFlag(int32_t flag) { m_iOpponentFlag = flag; }
  // 0 for an ordinary car.
  int32_t GetKindValue() const { return m_iKindValue; }
  void SetKindValue(int32_t kind) { m_iKindValue = kind; }
  // From the race's preparation until the countdown releases the car.
  bool IsWaitingForStart() const { return m_bWaitingForStart; }
  void SetWaitingForStart(bool waiting) { m_bWaitingForStart = waiting; }
  // Set when the race hands the car to the AI.
  bool IsInRace() const { return m_bInRace; }
  void SetInRace(bool inRace) { m_bInRace = inRace; }
  // Held, the car gets no driver input (no pedals, no steering, handbrake
  // on); released, its driver's inputs reach it again.
  void SetHoldSwitch(bool held);
  bool IsHeld() const { return m_bHeld; }
  // The control property's setter: the control, then the virtual controller
  // (enabled for the AI only) and with it the drive-enabled flag (state 1).
  void SetControlType(const Core::GenericStringEnum& value);
  // Back to the start of a race: multipliers and states reset, physics on,
  // the current pose kept as the reset placement.
  void ResetRaceState();
  // The reset placement, where respawns put the car.
  const Math::Quaternion& GetRespawnOrientation() const { return m_qRespawnOrientation; }
  // The world position of the car's body; zero without one.
  Math::Vector3 GetBodyPosition() const { return GetChassisWorldPosition(); }

  // ---- steering ----
  void SetSteeringInput(float input) { m_fSteeringInput = input; }
  float GetSteeringInput() const { return m_fSteeringInput; }
  void SetSteeringReset(bool reset) { m_uiSteeringReset = reset ? 1 : 0; }
  bool GetSteeringReset() const { return m_uiSteeringReset != 0; }
  float GetSteeringAngle() const { return m_fSteeringAngle; }
  float GetSmoothedSteering() const { return m_fSmoothedSteering; }
  // The catch-up handicap, added to the car's own.
  void SetExtraHandicap(float handicap) { m_fExtraHandicap = handicap; }
  float GetExtraHandicap() const { return m_fExtraHandicap; }
  // The steering curve: input magnitude to output through "Pad steering ref"
  // and "Steering ref"; the input unchanged while the pad table is empty.
  float MapSteeringInput(float input) const;

  // The speeds (m/s) over which the steering torque builds up, holds and
  // fades, and the factor it holds.
  struct SteeringTorqueSpeeds {
    float m_fBias = 0.5f;
    float m_fFull = 2.0f;
    float m_fDecline = 20.0f;
    float m_fOff = 30.0f;
    float m_fFactor = 0.0f;
  };
  static float SteeringTorqueWindow(float speed, const SteeringTorqueSpeeds& window);
  // The torque for a steering value in [-1, 1] at that speed, gear and load
  // (percent of the suspension's rated load).
  static float SteeringTorque(float steering, float forwardSpeed, int gear, float loadPercent,
                              const SteeringTorqueSpeeds& window);
  // Front to rear axle distance of the drive's wheels; 0 without a drive.
  float GetWheelbase() const;

  // ---- links ----
  Tz5VehicleRaceStats* GetRaceStats() const { return m_pRaceStats; }
  void SetRaceStats(Tz5VehicleRaceStats* stats) { m_pRaceStats = stats; }
  GameServices::RigidBody* GetRigidBody() const { return m_pRigidBody; }
  TZ5VehicleSDK* GetVehicleSDK() const { return m_pSDK; }
  Tz5VehicleCarac* GetCarac() const { return m_pCarac; }
  // The controllers of the car's actor; null when it has none.
  Tz5VirtualController* GetVirtualController() const { return m_pVirtualController; }
  Tz5HumanController* GetHumanController() const { return m_pHumanController; }

 protected:
  // Property accessors.
  Core::GenericStringEnum GetControlProperty() const { return m_oControl; }
  void SetControlProperty(const Core::GenericStringEnum& value);
  const Array<float>& GetPadSteeringRefs() const { return m_aPadSteeringRefs; }
  void SetPadSteeringRefs(const Array<float>& values) { m_aPadSteeringRefs = values; }
  const Array<float>& GetSteeringRefs() const { return m_aSteeringRefs; }
  void SetSteeringRefs(const Array<float>& values) { m_aSteeringRefs = values; }

  // The other cars of the current race; none until races exist.
  virtual void GetRaceVehicles(Array<Tz5Vehicle*>& out) const {}

  int CreatePhysicBox(GameServices::CreationDesc& desc);
  void DestroyPhysicBox();
  void MirrorPhysicBox();
  Physics::Actor* GetBodyActor() const;
  // The largest wheel radius (at least 0) less the highest wheel (at least
  // -1000): how far above the ground point the car's origin sits.
  float GetGroundLift() const;

  // Reflected.
  float m_fUsualHandicap = 0.0f;
  Core::GenericStringEnum m_oControl;
  Core::GenericStringEnum m_oDriftStyle;
  float m_fInitialMotorLife = 100.0f;
  Math::Vector3 m_vPhysicBoxOffset{0.0f, 0.0f, 0.0f};
  Math::Vector3 m_vPhysicBoxDimension{0.0f, 0.0f, 0.0f};
  float m_fRespawnRadius = 0.0f;
  Array<float> m_aPadSteeringRefs;
  Array<float> m_aSteeringRefs;

  // Run-time state.
  uint8_t m_uiViewMask = 0xFF;
  Physics::Actor* m_pPhysicBoxActor = nullptr;
  Core::StrongPtr<Graphics::GraphNode> m_xPhysicBoxNode;
  Graphics::GraphNode* m_pOwnerNode = nullptr;
  uint8_t m_uiLocalPlayer = c_uiNoLocalPlayer;
  float m_fRaceClock = 0.0f;
  float m_fRaceClockThreshold = 2.0f;
  float m_fRespawnSettleTime = 0.0f;
  bool m_bPhysicsDisabled = false;
  bool m_bCreatePhysicBox = true;
  WString m_sDisplayName;
  Math::Vector3 m_vRespawnPosition{0.0f, 0.0f, 0.0f};
  Math::Vector3 m_vLastWorldPosition{0.0f, 0.0f, 0.0f};
  Math::Quaternion m_qRespawnOrientation{0.0f, 0.0f, 0.0f, 1.0f};
  bool m_abStates[E_STATE_COUNT] = {};
  int m_iExclusiveState = 0;
  float m_fRecoveryTimer = 0.0f;
  float m_fSteeringInput = 0.0f;
  float m_fNetworkControlValue = 0.0f;
  float m_fSmoothedSteering = 0.0f;
  float m_fSmoothedTarget = 0.0f;
  float m_fSteeringAngle = 0.0f;
  float m_fExtraHandicap = 0.0f;
  uint8_t m_uiSteeringReset = 0;
  int m_iVehicleIndex = 0;
  int m_iTrackFollower = -1;
  uint8_t m_uiTeleported = 0;
  int m_iExtraState = 0;
  float m_fMotorLife = 100.0f;
  int m_iOwnCollisionGroup;
  float m_afMultipliers[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  int m_iEnvironmentSuppressed = 0;
  uint16_t m_uiEffectorChannel = 0;
  uint8_t m_uiHumanControlLock = 0;
  uint8_t m_uiKeepCollisionGroup = 0;
  int32_t m_iEntrantIndex = -1;
  int32_t m_iOpponentFlag = 0;
  int32_t m_iKindValue = 0;
  bool m_bWaitingForStart = false;
  bool m_bInRace = false;
  bool m_bHeld = false;

  // Links.
  Tz5VehicleRaceStats* m_pRaceStats = nullptr;
  GameServices::RigidBody* m_pRigidBody = nullptr;
  TZ5VehicleSDK* m_pSDK = nullptr;
  Tz5VehicleCarac* m_pCarac = nullptr;
  Tz5VirtualController* m_pVirtualController = nullptr;
  Tz5HumanController* m_pHumanController = nullptr;

  Tz5VehicleListener* m_apListeners[c_iListenerGroups][c_iListenerSlots] = {};

  static int s_iGhostCollisionGroup;
};

}  // namespace Arvenne::Racing
