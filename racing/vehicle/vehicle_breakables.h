// Arvenne::Racing::Tz5VehicleBreakables - the breakable parts of a racing car.
//
// The component owns the car's parts (read from its "Breakables" file) and
// a pool of debris bursts. It turns the car's collisions into impacts by
// speed band, sends each impact as the network event "BreakableForce" so
// every copy of the car breaks the same way, applies received impacts to the
// parts, and reports the breakable life left on each side of the car to the
// racing vehicle as its gameplay multipliers. The game's car derives from it.
#pragma once

#include <cstdint>

#include "engine/core/array.h"
#include "engine/core/string.h"
#include "engine/game/zv_factory.h"
#include "engine/gameservices/component.h"
#include "engine/math/vector.h"
#include "racing/vehicle/breakable_data.h"

namespace Arvenne::GameServices {
class CarDeformer;
class RigidBody;
}  // namespace Arvenne::GameServices
namespace Arvenne::Graphics {
class GraphNode;
}

namespace Arvenne::Racing {

class Tz5Vehicle;

// One impact of the current frame.
struct BreakableImpact {
  int32_t m_iLocation = E_LOCATION_NONE;
  Math::Vector3 m_vPosition{0.0f, 0.0f, 0.0f};
  int32_t m_iLevel = 0;
  uint32_t m_uiChassisOnly = 0;
};

// One pooled debris burst. The debris model and its bodies come with the
// render entities; meanwhile each piece is one plain node.
class BreakableFX {
 public:
  static constexpr float c_fLifetime = 10.0f;

  int Create(const BreakableFXDesc* description, Tz5VehicleBreakables* owner);
  // The number of pieces a burst of that force throws (0: none).
  int Trigger(const Math::Vector3& position, float force);
  void Update(float frameTime);
  void Reset();

  const BreakableFXDesc* m_pDescription = nullptr;
  Tz5VehicleBreakables* m_pOwner = nullptr;
  bool m_bActive = false;
  float m_fElapsed = 0.0f;
  int32_t m_iThrown = 0;
  float m_fSizeFactor = 0.0f;
  float m_fWeight = 0.0f;
};

class Tz5VehicleBreakables : public GameServices::Component {
  QV_MEMBER_REGISTRY(Tz5VehicleBreakables);

 public:
  static constexpr float c_fDebrisInterval = 1.0f;

  Tz5VehicleBreakables(GameServices::Actor& owner, GameServices::CreationDesc& desc);
  ~Tz5VehicleBreakables() override;

  int PostObjectInit(GameServices::CreationDesc& desc) override;
  int Start(Game::GameContext& context) override;
  int Stop(Game::GameContext& context) override;
  int Manage(Game::GameContext& context) override;
  int PostManage(Game::GameContext& context) override;
  void OnCollisionGameplay(const GameServices::CollisionInfo& info) override;
  void OnEvent(Core::EventChannelID channel, const Core::Event& event) override;

  virtual void ProcessImpact(int location, const Math::Vector3& worldPosition, float force, bool chassisOnly);
  virtual void ApplyImpact(int location, const Math::Vector3& localPosition, float force, bool chassisOnly);
  virtual void ResetAttachedShadowFlags();
  virtual void ResetVisibleDistances();
  virtual int ComputeCollisionLocation(const Math::Vector3& position, bool isLocal) const;
  virtual int GetImpactLevel(float force) const;
  virtual float GetSpeedImpactForce(float speedKmh) const;

  void RepairAll();
  void RefreshAll();
  void SetBreakingEnabled(bool enabled) { m_bBreakingEnabled = enabled; }
  bool IsBreakingEnabled() const { return m_bBreakingEnabled; }
  void SetHiddenInView(bool hidden);
  BreakableData* FindPartByName(const String& name) const;
  BreakableData* FindPart(StringId name) const { return m_oParts.Find(name); }
  void AddPendingImpact(const BreakableImpact& impact) { m_aFrameImpacts.push_back(impact); }
  BreakableFX* AcquireDebrisEffect();
  void UpdateGameplayMultipliers();

  // The racing vehicle and chassis body the component works with; set from
  // the actor's components at initialisation.
  void Link(Tz5Vehicle* vehicle, GameServices::RigidBody* body);
  // Loads the parts, the debris kinds (and builds the pool) and the
  // collision setup from the component's files.
  int LoadFiles();
  Tz5Vehicle* GetVehicle() const { return m_pVehicle; }
  GameServices::CarDeformer* GetDeformer() const { return m_pDeformer; }
  const Game::ZVFactory<BreakableData>& GetParts() const { return m_oParts; }
  const Array<BreakableFX>& GetDebrisPool() const { return m_aDebrisPool; }
  const Array<BreakableImpact>& GetFrameImpacts() const { return m_aFrameImpacts; }
  const Array<BreakableData*>& GetFullyBrokenParts() const { return m_aFullyBroken; }
  const BreakablesSetup& GetSetup() const { return m_oSetup; }
  bool IsStarted() const { return m_bStarted; }
  float GetVehicleSpeed() const { return m_fVehicleSpeed; }
  void SetVehicleSpeed(float speedKmh) { m_fVehicleSpeed = speedKmh; }
  void GetImpactZones(float& halfLength, float& halfWidth) const {
    halfLength = m_fHalfLength;
    halfWidth = m_fHalfWidth;
  }
  void SetImpactZones(float halfLength, float halfWidth) {
    m_fHalfLength = halfLength;
    m_fHalfWidth = halfWidth;
  }
  // The car's world matrix (the vehicle's actor's, else this actor's).
  const Math::Matrix34& GetVehicleWorldMatrix() const;

  // ---- properties ----------------------------------------------------------------------
  String m_sBreakablesFile;
  String m_sBreakablesSetupFile;
  String m_sBreakablesFXFile;
  float m_fPlateHitCollisionFactor = 1.0f;
  float m_fPlateHitMinThreshold = 0.2f;
  float m_fPlateHitMaxThreshold = 10000.0f;
  bool m_bAllowSuspLimitsHitDetection = true;
  // The game's car sets its own.
  float m_fLowSpeedImpactForce = 30.0f;
  bool m_bFrontRearSpeedRule = false;

 protected:
  void ResetDefaults();
  // The suspension-hit interval, on the game's clock.
  bool IsIntervalElapsed();

  Game::ZVFactory<BreakableData> m_oParts;
  Game::ZVFactory<BreakableFXDesc> m_oDebrisKinds;
  Array<BreakableFX> m_aDebrisPool;
  float m_fDebrisTimer = 0.0f;
  Graphics::GraphNode* m_pMeshRoot = nullptr;
  Graphics::GraphNode* m_apWheelNodes[4] = {nullptr, nullptr, nullptr, nullptr};
  Tz5Vehicle* m_pVehicle = nullptr;
  GameServices::RigidBody* m_pChassisBody = nullptr;
  GameServices::CarDeformer* m_pDeformer = nullptr;
  Array<BreakableData*> m_aFullyBroken;
  bool m_bStarted = false;
  bool m_bBreakingEnabled = true;
  Array<BreakableImpact> m_aFrameImpacts;
  float m_fVehicleSpeed = 0.0f;
  double m_dClock = 0.0;
  double m_dSuspensionHitTick = 0.0;
  BreakablesSetup m_oSetup;
  bool m_bImpactSent = false;
  float m_fHalfLength = 0.0f;
  float m_fHalfWidth = 0.0f;
};

}  // namespace Arvenne::Racing

QV_DECLARE_TYPE_INFO(Arvenne::Racing::Tz5VehicleBreakables)
