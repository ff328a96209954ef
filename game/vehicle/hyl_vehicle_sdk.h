// HylVehicleSDK: the game's vehicle dynamics component, in place of the
// framework's on every car. It keeps the framework's drive and adds what a
// rally car meets off the tarmac: wheels that sink into soft ground, puddles
// (their depth per wheel, drag, damping, grip lost to aquaplaning, the car's
// wet look), surface drag that builds up with the time spent on a surface,
// the rear of the car settling under hard braking, and tyre loss decided by
// the tyres' own life instead of the framework's random draw.
//
// The level's world physic answers the surface questions: its surface drag
// is read as each surface's damping, and its properties "Min Vehicle Speed
// (KPH)", "Max Vehicle Speed (KPH)" and "Time Spent to Have Max Damping (s)"
// shape the drag (read by name, so any world physic that has them serves).
#pragma once

#include <cstdint>

#include "engine/core/string.h"
#include "engine/math/vector.h"
#include "racing/vehicle/vehicle_sdk.h"

class HylVehicle;
struct HylPuddleSettings;
namespace Arvenne::Racing {
class Tz5VehiclePhysicEditor;
}

// The career's skill bonuses on the car (0 for every category without a
// career); the skill tree installs its reader.
class HylSkillBonusSource {
 public:
  virtual ~HylSkillBonusSource() = default;
  virtual float GetActiveBonus(int category) const = 0;
};

class HylVehicleSDK : public Arvenne::Racing::TZ5VehicleSDK {
  QV_MEMBER_REGISTRY(HylVehicleSDK);

 public:
  // The skill categories the dynamics read.
  enum SkillCategory : int {
    E_SKILL_RESISTANCE_PUDDLES = 22,
    E_SKILL_RESISTANCE_WATERSPLASHES = 23,
    E_SKILL_GEAR_SHIFTING_SPEED = 24,
    E_SKILL_ACCELERATION = 25,
    E_SKILL_TURBO = 26,
    E_SKILL_TURBO_ANTI_LAG = 27,
    E_SKILL_RETROGRADING_THRESHOLD = 28,
    E_SKILL_BRAKES_PERFORMANCE = 29,
    E_SKILL_AERODYNAMISM = 30,
  };
  // Surface id bits: soft ground, and its three depths.
  static constexpr uint32_t c_uiSoftGroundBit = 1u << 29;
  static constexpr uint32_t c_uiWetBit = 1u << 30;
  static constexpr float c_fSinkStep = 0.001f;
  static constexpr float c_fSinkDeep = 0.12f;    // bit 16
  static constexpr float c_fSinkMiddle = 0.06f;  // bit 11
  static constexpr float c_fSinkShallow = 0.04f; // bit 15
  // Puddle depths (m) of "HYL.Gameplay.PuddleSettings" when the variables
  // are not registered.
  static constexpr float c_fStage2Depth = 0.075f;
  static constexpr float c_fStage3Depth = 0.15f;

  HylVehicleSDK(Arvenne::GameServices::Actor& owner, Arvenne::GameServices::CreationDesc& desc);
  ~HylVehicleSDK() override;

  // ---- component hooks ----
  // The framework's, then the actor's HylVehicle: 0x10000 without one.
  int PostObjectInit(Arvenne::GameServices::CreationDesc& desc) override;
  int Start(Arvenne::Game::GameContext& context) override;
  int Stop(Arvenne::Game::GameContext& context) override;
  int Manage(Arvenne::Game::GameContext& context) override;
  int AfterPhysicsStep(Arvenne::Game::GameContext& context) override;

  // ---- the step's overrides ----
  // Sinking, the rear braking offset, the framework's update, then the
  // wheels' wet grip and the car's surface ids.
  void UpdateVehicle() override;
  // The tyres' life decides tyre loss; no random draw.
  void UpdatePunctures() override { CheckTyreLoss(); }
  void UpdateSurfaceDrag() override;
  // The size of the surface and puddle drag (≤ 0: it resists, opposing the
  // chassis-frame velocity along y); its torque goes to the chassis hook.
  float GetSurfaceDragForce(float speed) override;
  // The grip factor of a wheel in water: 1 - its aquaplaning loss.
  void UpdateAquaplaning(int wheel, float speed) override;

  // ---- parts of the step ----
  // One step of a wheel's sinking; the new depth.
  float UpdateSinking(int wheel, bool touching, uint32_t surfaceId);
  void UpdateRearBrakeSuspensionOffset();
  // The drag of speed `speed` (m/s): its size (≥ 0) and the torque of the
  // wheels' shares, for travel forwards (forward speed positive).
  void ComputeSurfaceDrag(float speed, float& force, Arvenne::Math::Vector3& torque);
  // What the before-step stores for the chassis hook at that forward speed.
  void StoreSurfaceDragForce(float forwardSpeed) { m_fSurfaceDragForce = GetSurfaceDragForce(forwardSpeed); }
  void ApplyPuddleDamping();
  void UpdatePuddleEffects(float frameTime);
  void CheckTyreLoss();
  // A puncture's damage to a tyre (the tyre's life adds it); the tyre is
  // lost only when its life says so.
  void AddPunctureValue(int wheel, float amount) { m_afPunctureValue[wheel & 3] += amount; }
  float GetPunctureValue(int wheel) const { return m_afPunctureValue[wheel & 3]; }
  // After the physics editor applied a settings file: the career's bonuses.
  void ApplySkillBonuses();

  // ---- puddles ----
  // A puddle component's report for a wheel: its settings (null: none), the
  // effective depth and the depth the wheel is lowered by.
  void SetWheelPuddle(int wheel, const HylPuddleSettings* settings, float depth, float rawDepth);
  float GetPuddleDepthRatio(int wheel) const;
  void ResetPuddleState();
  bool IsAnyWheelInPuddle() const { return m_bAnyWheelInPuddle; }
  float GetPuddleGripLoss(int wheel) const { return m_afPuddleGripLoss[wheel & 3]; }
  float GetPuddleEntrySpeed(int wheel) const { return m_afPuddleEntrySpeed[wheel & 3]; }
  float GetTimeInPuddle(int wheel) const { return m_afTimeInPuddle[wheel & 3]; }
  const Arvenne::Math::Vector4& GetPuddleColor() const { return m_vPuddleColor; }
  float GetMaxPuddleDepth() const { return m_fMaxPuddleDepth; }

  // ---- state ----
  float GetSink(int wheel) const { return m_afSink[wheel & 3]; }
  void SetSink(int wheel, float sink) { m_afSink[wheel & 3] = sink; }
  float GetRearBrakeOffset() const { return m_fRearBrakeOffset; }
  float GetSurfaceDragShare(int wheel) const { return m_afSurfaceDrag[wheel & 3]; }
  float GetTimeOnSurface(int wheel) const { return m_afTimeOnSurface[wheel & 3]; }
  float GetBaseLinearDamping() const { return m_fBaseLinearDamping; }
  HylVehicle* GetGameVehicle() const { return m_pGameVehicle; }
  const Arvenne::String& GetTyreFilePath() const { return m_sTyreFilePath; }
  void SetTyreFilePath(const Arvenne::String& path) { m_sTyreFilePath = path; }
  const Arvenne::String& GetTyreAncestorPath() const { return m_sTyreAncestorPath; }
  void SetTyreAncestorPath(const Arvenne::String& path) { m_sTyreAncestorPath = path; }
  // The frame time the surface timers count (set by Manage).
  void SetFrameTime(float seconds) { m_fFrameTime = seconds; }

  // The component kinds the vehicle physics editor reads from a car's
  // dynamics file for the game's cars: the body's rigid body and this
  // component ("Body"), the wheels' physic wheel and tyre grip.
  static void AddEditableKinds(Arvenne::Racing::Tz5VehiclePhysicEditor& editor);

  static void SetSkillBonusSource(const HylSkillBonusSource* source) { s_pSkillBonuses = source; }
  static float GetSkillBonus(int category);

 private:
  // A float property of the world physic, or `fallback` without it.
  static float WorldValue(const char* name, float fallback);
  static float Stage2Depth();
  static float Stage3Depth();
  void SetLinearDamping(float damping);
  float GetLinearDampingNow() const;
  int CountWheelsPresent() const;

  // Reflected.
  float m_fRearBrakeSuspForceMinLimit = 0.0f;
  float m_fRearBrakeSuspForceOffsetFactor = 0.0f;

  float m_fRearBrakeOffset = 0.0f;
  float m_afSurfaceDrag[4] = {};
  float m_afTimeOnSurface[4] = {};
  float m_afSink[4] = {};
  float m_afPuddleRawDepth[4] = {};
  float m_afPuddleDepth[4] = {};
  uint32_t m_auDrySurfaceId[4] = {};
  const HylPuddleSettings* m_apPuddleSettings[4] = {};
  float m_afPuddleEntrySpeed[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
  float m_afTimeInPuddle[4] = {};
  float m_afPuddleGripLoss[4] = {};
  float m_fBaseLinearDamping = 0.0f;
  Arvenne::String m_sTyreFilePath;
  Arvenne::String m_sTyreAncestorPath;
  HylVehicle* m_pGameVehicle = nullptr;
  bool m_bAnyWheelInPuddle = false;
  float m_afPunctureValue[4] = {};

  // The wheels' centre offsets as the drive was built (sinking lowers them).
  Arvenne::Math::Vector3 m_avRestCentreOffset[4];
  bool m_bRestCentreKnown = false;
  int m_aiPreviousSurface[4] = {-1, -1, -1, -1};
  float m_fFrameTime = 0.0f;
  Arvenne::Math::Vector4 m_vPuddleColor{0.0f, 0.0f, 0.0f, 0.0f};
  float m_fMaxPuddleDepth = 0.0f;

  static const HylSkillBonusSource* s_pSkillBonuses;
};
