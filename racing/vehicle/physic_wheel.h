// Tz5PhysicWheel: the component on each of a car's four wheel actors (the
// car actor's children "front_left_wheel", "front_right_wheel",
// "rear_left_wheel", "rear_right_wheel"). It holds the wheel's own tuning -
// the drive's wheel, tyre and suspension records, the grip curve, the brake
// totals, camber and offsets - as reflected properties that the vehicle
// dynamics component copies into the drive at set-up. While the car is being
// tuned (editor mode, or the physics editor editing this car) an edit is
// copied to the car's linked wheels: every other wheel with the editor's
// link-all switch on, else the other wheel of the same axle. After each
// drive update the vehicle hands the wheel its query result and ray hit.
#pragma once

#include <cstdint>

#include "engine/core/string.h"
#include "engine/gameservices/component.h"
#include "engine/math/vector.h"
#include "racing/vehicledrive/vehicle_wheels_data.h"
#include "racing/vehicledrive/vehicle_world.h"

namespace Arvenne::Racing {

class PxVehicleDrive4W;
class TZ5VehicleSDK;

class Tz5PhysicWheel : public GameServices::Component {
  QV_MEMBER_REGISTRY(Tz5PhysicWheel);

 public:
  // What a tuning setter does after storing.
  enum FollowUp : int {
    E_STORE = 0,          // stored only
    E_MIRROR = 1,         // copied to the linked wheels
    E_MIRROR_REBUILD = 2, // copied, then the edited vehicle is rebuilt
    E_CAMBER = 3,         // camber mirroring (other side negated), rebuild
    E_RADIUS = 4,         // mirror, rebuild, visual radius offsets recomputed
    E_BRAKES = 5,         // SetBrakeDistribution(true)
  };

  enum Side : int8_t { E_LEFT = 0, E_RIGHT = 1, E_SIDE_UNKNOWN = 2 };
  enum Axle : int8_t { E_FRONT = 0, E_REAR = 1, E_AXLE_UNKNOWN = 2 };

  static constexpr float c_fMinGripFriction = 0.00001f;
  static constexpr float c_fFlatTyreFactor = 0.75f;

  Tz5PhysicWheel(GameServices::Actor& owner, GameServices::CreationDesc& desc);
  ~Tz5PhysicWheel() override;

  // The car's wheel actor names by index (null beyond 3).
  static const char* GetWheelName(int index);

  // ---- component hooks ----
  int PostObjectInit(GameServices::CreationDesc& desc) override;
  int Start(Game::GameContext& context) override;
  int OnShift(Game::GameContext& context, const Math::Vector3& shift) override;
  // The physics editor applies the car's vehicle physics file first.
  void LoadResources(GameServices::CreationDesc& desc, Core::SerializationContext& context) override;
  void OnPropertyModified(const StringId& name, bool flag) override;

  // ---- tuning ----
  template <class T>
  void StoreTuning(T* field, const T& value, int followUp);

  // Copies `size` bytes at `position` of this wheel's record into it and,
  // while tuning, into the same record of the linked wheels; rebuilds the
  // edited vehicle. The three records and the whole component.
  void SetWheelDataValue(uint32_t size, uint32_t position, const void* bytes);
  void SetSuspensionDataValue(uint32_t size, uint32_t position, const void* bytes);
  void SetTireDataValue(uint32_t size, uint32_t position, const void* bytes);
  virtual void SetWheelBlockValue(uint32_t size, uint32_t position, const void* bytes);

  // Grip point k (0-4), coordinate 0 (x) or 1 (y). A y of 0 or less becomes
  // 0.00001 (logged).
  void SetFrictionArrayValue(int point, int coordinate, float value);
  // Only with a world physic: the tyre type of the wheel and of the linked ones.
  void SetWheelType(int index);
  // The car's totals to every wheel, each wheel's max brake torque from them.
  void SetBrakeDistribution(bool rebuild);
  // The totals from the wheels' own max brake torques.
  void DeriveBrakeDistribution();

  // ---- contact and visuals ----
  void UpdateWheelContact();
  virtual void FindWheelNodes() {}
  virtual void RotateWheel(float angle);
  virtual void OrientWheel(const Math::Vector3& angles, const Math::Matrix34& transform, float rotationSpeed) {}
  virtual void SetWheelPosition(const Math::Vector3& position);
  // The wheel's live values as value-tracker channels (on) or no longer
  // (off), in a group named after the wheel actor: its suspension, slips and
  // rotation speed, and with a drive its tyre friction, normalised load and
  // lateral stiffness.
  virtual void DrawWheelDebugCurves(bool on);
  bool IsDrawingDebugCurves() const { return m_bDebugCurves; }
  // No models yet: the visual radius equals the physical one.
  virtual void UpdateVisualRadius() { m_fVisualRadiusOffset = 0.0f; }

  float GetTyreCompression() const;
  float GetGumDeformFactor() const { return m_fGumDeformFactor; }
  // The surface mask of a wheel hit: a height field's triangle material's,
  // else the shape's (filter word 1).
  static uint32_t GetHitMaterialMask(const PxVehicleRaycastHit& hit);
  float GetFlatTyreFactor() const { return c_fFlatTyreFactor; }
  Math::Vector3 GetDeformationOffset() const { return {0.0f, 0.0f, 0.0f}; }
  void GetWheelTypeName(String& out) const { out = m_sWheelTypeName; }
  float GetGripCurvePeakX() const;
  float GetGripCurveLevel() const;
  // The moment of inertia a solid disc of the wheel's mass and radius has.
  float GetPhysicalComputedMOI() const;

  // ---- live setters into the drive (nothing without one) ----
  void SetLiveSpringStrength(float value);
  void SetLiveCompressionDamping(float value);
  void SetLiveExtensionDamping(float value);
  void SetLiveMaxCompression(float value);
  void SetLiveRestCompression(float value);
  void SetLiveMaxBrakeTorque(float value);

  // ---- records and state ----
  const PxVehicleWheelData& GetWheelData() const { return m_oWheel; }
  const PxVehicleTireData& GetTireData() const { return m_oTire; }
  const PxVehicleSuspensionData& GetSuspensionData() const { return m_oSuspension; }
  PxVehicleWheelData& EditWheelData() { return m_oWheel; }
  PxVehicleTireData& EditTireData() { return m_oTire; }
  PxVehicleSuspensionData& EditSuspensionData() { return m_oSuspension; }
  int GetSide() const { return m_iSide; }
  int GetAxle() const { return m_iAxle; }
  int GetWheelIndex() const { return m_iWheelIndex; }
  float GetMaxBrakeTorqueTotal() const { return m_fMaxBrakeTorque; }
  float GetBrakeBias() const { return m_fBrakeBias; }
  bool GetDeriveBrakes() const { return m_bDeriveBrakes; }
  float GetSuspensionOffset() const { return m_fSuspensionOffset; }
  float GetSuspensionForceOffset() const { return m_fSuspensionForceOffset; }
  const Math::Vector3& GetLocalPosition() const { return m_vLocalPosition; }
  float GetVisualRadiusOffset() const { return m_fVisualRadiusOffset; }
  const Math::Vector3& GetContactPosition() const { return m_vContactPosition; }
  float GetContactHeight() const { return m_fContactHeight; }
  uint32_t GetMaterialMask() const { return m_uiMaterialMask; }
  // The game marks a wet surface in the mask it read.
  void SetMaterialMask(uint32_t mask) { m_uiMaterialMask = mask; }
  float GetSpinAngle() const { return m_fSpinAngle; }

  // Set by the vehicle at its set-up and after each drive update.
  void SetVehicle(PxVehicleDrive4W* drive, TZ5VehicleSDK* vehicle) {
    m_pDrive = drive;
    m_pVehicle = vehicle;
  }
  PxVehicleWheelQueryResult m_oQueryResult;
  PxVehicleRaycastResult m_oRaycast;
  float m_fRotationSpeed = 0.0f;

  // The car's wheels in wheel order (null where missing): the vehicle's, or
  // the car actor's children by name.
  void GetCarWheels(Tz5PhysicWheel* (&wheels)[4]) const;
  // Whether edits are being copied to linked wheels now.
  bool IsTuning() const;

 protected:
  // Getters and setters of the properties with their own rules.
  Math::Vector2 GetGripPoint(int k) const;
  void SetGripPoint(int k, const Math::Vector2& p);
  Math::Vector2 GetGripPoint0() const { return GetGripPoint(0); }
  Math::Vector2 GetGripPoint1() const { return GetGripPoint(1); }
  Math::Vector2 GetGripPoint2() const { return GetGripPoint(2); }
  Math::Vector2 GetGripPoint3() const { return GetGripPoint(3); }
  Math::Vector2 GetGripPoint4() const { return GetGripPoint(4); }
  void SetGripPoint0(const Math::Vector2& p) { SetGripPoint(0, p); }
  void SetGripPoint1(const Math::Vector2& p) { SetGripPoint(1, p); }
  void SetGripPoint2(const Math::Vector2& p) { SetGripPoint(2, p); }
  void SetGripPoint3(const Math::Vector2& p) { SetGripPoint(3, p); }
  void SetGripPoint4(const Math::Vector2& p) { SetGripPoint(4, p); }
  Array<Math::Vector2> GetGripCurve() const;
  void SetGripCurve(const Array<Math::Vector2>& points);
  float GetWheelMOI() const { return m_oWheel.m_fMOI; }
  void SetWheelMOI(float value);
  int GetWheelTypeIndex() const { return m_iWheelType; }
  void SetWheelTypeProperty(int index) { SetWheelType(index); }
  const String& GetWheelTypeNameProperty() const { return m_sWheelTypeName; }
  void SetWheelTypeNameProperty(const String& name) { m_sWheelTypeName = name; }
  // The other wheels that an edit of this one reaches.
  int GetLinkedWheels(Tz5PhysicWheel* (&out)[3]) const;
  void CopyToLinked(const void* field, uint32_t size);
  void RebuildIfEdited();
  void SetCamber(float* field, float value);
  void RepairGripCurve();

  // Contact.
  Math::Vector3 m_vContactPosition{0.0f, 0.0f, 0.0f};
  Math::Vector3 m_vContactNormal{0.0f, 0.0f, 1.0f};
  float m_fContactHeight = 0.0f;
  float m_fHitDistance = 0.0f;
  uint32_t m_uiMaterialMask = 0;
  // Geometry.
  float m_fVisualRadiusOffset = 0.0f;
  float m_fRimRadius = 0.3f;
  float m_fSuspensionOffset = 0.0f;
  float m_fSuspensionForceOffset = 0.0f;
  Math::Vector3 m_vLocalPosition{0.0f, 0.0f, 0.0f};
  // Brakes (the car's totals, the same on all four wheels).
  float m_fMaxBrakeTorque = 3000.0f;
  float m_fBrakeBias = 0.5f;
  bool m_bDeriveBrakes = true;
  float m_fGumDeformFactor = 0.0f;
  // The drive's records of this wheel.
  PxVehicleSuspensionData m_oSuspension;
  PxVehicleTireData m_oTire;
  PxVehicleWheelData m_oWheel;
  // Place on the car.
  int8_t m_iSide = E_SIDE_UNKNOWN;
  int8_t m_iAxle = E_AXLE_UNKNOWN;
  int8_t m_iWheelIndex = -1;
  // Type among the world's tyre types.
  int m_iWheelType = 0;
  String m_sWheelTypeName;
  float m_fSpinAngle = 0.0f;
  PxVehicleDrive4W* m_pDrive = nullptr;
  TZ5VehicleSDK* m_pVehicle = nullptr;
  // The tracker channels this wheel registered outside itself (the drive's
  // and the vehicle's), to take down the same ones.
  bool m_bDebugCurves = false;
  float* m_apTrackedOutside[3] = {};
  String m_sTrackedGroup;
};

}  // namespace Arvenne::Racing
