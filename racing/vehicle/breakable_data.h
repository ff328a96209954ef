// A car's breakable parts: bumpers, spoilers, lights, doors. Each part is a
// small state machine over an ordered list of looks (`Clean`, then `Break`,
// then `Physic`): the part shows one state at a time, impacts and the body's
// deformation wear the shown state's life down, and a spent state hands the
// excess on to the next one. A `Break` state blends its node from the intact
// pose towards the broken pose as its life falls; a `Physic` state is a piece
// held on by one joint per anchor, which loosens with damage and finally lets
// go.
//
// The records are read from the car's Lua files by the record factory. The
// joints are kept here as logical joints (existence, life, broken): they
// decide when a piece detaches and are what a saved damage state records;
// the physics bodies that carry a detached piece belong to the physics layer
// and are attached through `BreakableElement::SetBody`.
#pragma once

#include <cfloat>
#include <cstdint>

#include "engine/core/array.h"
#include "engine/core/string.h"
#include "engine/core/string_id.h"
#include "engine/game/factory_element.h"
#include "engine/game/zv_factory.h"
#include "engine/math/matrix.h"
#include "engine/math/vector.h"
#include "racing/vehicle/vehicle_enums.h"

namespace Arvenne::Graphics {
class GraphNode;
}
namespace Arvenne::GameServices {
class CarDeformer;
}

namespace Arvenne::Racing {

class BreakableData;
class Tz5VehicleBreakables;

// Where on the car a part sits or an impact lands; `E_LOCATION_NONE` (the
// table's end row) is no location.
using CollisionLocation = Tz5VehicleLocation;
enum CollisionLocationValue : int {
  E_LOCATION_RIGHT = 0,
  E_LOCATION_LEFT = 1,
  E_LOCATION_FRONT = 2,
  E_LOCATION_REAR = 3,
  E_LOCATION_FRONT_LEFT = 4,
  E_LOCATION_FRONT_RIGHT = 5,
  E_LOCATION_REAR_LEFT = 6,
  E_LOCATION_REAR_RIGHT = 7,
  E_LOCATION_TOP = 12,
  E_LOCATION_BOTTOM = 13,
  E_LOCATION_NONE = 14,
  E_LOCATION_COUNT = 15,
};

enum BreakableElementTypeValue : int {
  E_BREAKABLE_CLEAN = 0,
  E_BREAKABLE_BREAK = 1,
  E_BREAKABLE_PHYSIC = 2,
  E_BREAKABLE_UNDEF = 3,
  E_BREAKABLE_COUNT = 4,
};

// A pair of angles in degrees (low, high).
struct BreakableAnglePair {
  float m_fLow = 0.0f;
  float m_fHigh = 0.0f;
};

// One logical joint of a hanging piece. Life −1 marks a joint broken by
// damage; a broken joint no longer holds.
struct BreakableJoint {
  bool m_bExists = false;
  bool m_bBroken = false;
  float m_fBreakForce = FLT_MAX;
  float m_fBreakTorque = FLT_MAX;
  // How far the joint's limits are opened, 0 (as loaded) to 1.
  float m_fLimitation = 0.0f;

  void Break() {
    m_bBroken = true;
    m_fBreakForce = FLT_EPSILON;
    m_fBreakTorque = FLT_EPSILON;
  }
  bool IsBroken() const { return m_bBroken; }
};

class BreakableElement {
 public:
  static constexpr int c_iMaxJoints = 4;
  static constexpr float c_fAttachedMass = 0.01f;

  BreakableElement() { Init(); }

  // The defaults before loading.
  void Init();
  // Reads one entry of a part's "States"; false when a rule is broken.
  static bool LoadFromLua(BreakableElement& element, BreakableData& part, const Game::FactoryElement& table);

  // ---- binding and state changes ----------------------------------------------
  int Bind(Graphics::GraphNode* vehicleRoot, const Game::ZVFactory<BreakableData>* parts);
  // The bounding size of the element's subtree times `factor`, once; a
  // subtree that has nothing to measure gets c_fDefaultSize a side.
  void ComputeSize(float factor);
  void SetActive(bool active, bool fromSavedState);
  int Update(float frameTime, float vehicleSpeedKmh, bool replaying);
  // Damage `delta` (< 0) from the side of anchor `anchor`; the life left,
  // negative for an excess to pass on.
  float ApplyDamage(float delta, int anchor);
  bool IsAttached(bool replaying = false) const;
  // Logical joints, one per anchor, each with an equal share of the life.
  int CreateJoints(bool replaying = false);
  void ReleaseJoints();
  // The piece comes off. `randomImpulse` only changes the push a body gets.
  void Detach(bool randomImpulse);

  void SetLife(float value);
  float SetLifeRatio(float ratio);
  float GetLifeRatio() const { return m_fMaxLife > 0.0f ? m_fLife / m_fMaxLife : 0.0f; }

  // ---- loaded fields ------------------------------------------------------------------
  BreakableElementType m_eType;
  String m_sElementName;
  String m_sBreakElementName;
  float m_fMaxLife = 100.0f;
  float m_fLife = 100.0f;
  float m_fBreakInterpolationFactor = 1.0f;
  Array<String> m_aAnchorNames;
  int32_t m_iJointType = 0;
  float m_fMass = 1.0f;
  BreakableAnglePair m_oSwing1, m_oSwing2, m_oTwist;
  bool m_bSwing1 = false, m_bSwing2 = false, m_bTwist = false;
  BreakableAnglePair m_oLimitPair{-30.0f, 30.0f};
  BreakableAnglePair m_oMaxLimitPair{-30.0f, 30.0f};
  float m_fJointBreakForce = 100.0f;
  float m_fDeformationBreak = 0.15f;
  float m_fJointBreakTime = -1.0f;
  bool m_bJointBreakLife = false;

  // ---- run-time fields -----------------------------------------------------------------
  static constexpr float c_fDefaultSize = 0.05f;
  bool m_bActive = false;
  bool m_bBound = false;
  BreakableData* m_pPart = nullptr;
  Graphics::GraphNode* m_pElementNode = nullptr;
  Graphics::GraphNode* m_pBreakNode = nullptr;
  Array<Graphics::GraphNode*> m_aExcludedNodes;
  Array<Graphics::GraphNode*> m_aAnchorNodes;
  Graphics::GraphNode* m_pDeformationReferenceNode = nullptr;
  Math::Matrix34 m_mInitialLocal{0.0f, 0.0f, 0.0f};
  Math::Matrix34 m_mBreakLocal{0.0f, 0.0f, 0.0f};
  Math::Matrix34 m_mPhysicsRest{0.0f, 0.0f, 0.0f};
  Math::Vector3 m_vSize{0.0f, 0.0f, 0.0f};
  GameServices::CarDeformer* m_pDeformer = nullptr;
  Array<int32_t> m_aDeformerPoints;
  bool m_bChanged = false;
  bool m_bDetached = false;
  float m_fCountdown = -1.0f;
  uint8_t m_auiViewMode[2] = {0, 0};
  bool m_bAttachedShadow = false;
  float m_fAttachedVisibleDistance = 100.0f;
  float m_fDetachedVisibleDistance = 200.0f;
  bool m_bContactReport = false;
  int32_t m_iCollisionGroup = 3;
  float m_fBodyMass = c_fAttachedMass;
  BreakableJoint m_aJoints[c_iMaxJoints];
  float m_afJointLives[c_iMaxJoints] = {0.0f, 0.0f, 0.0f, 0.0f};
  // How many detaches this state went through (what a body would be pushed
  // by is the physics layer's).
  int32_t m_iDetachCount = 0;
};

class BreakableData {
 public:
  static constexpr const char* c_pFactoryName = "BreakableData";
  // A part keeps at most this many states; a saved damage state records
  // exactly this many.
  static constexpr int c_iMaxStates = 3;

  BreakableData() { Reset(); }
  BreakableData(const BreakableData&) = delete;
  BreakableData& operator=(const BreakableData&) = delete;

  void Reset();
  static bool LoadFromLua(BreakableData& part, const Game::FactoryElement& table, StringId name);
  // The record factory's entry point.
  bool Load(const Game::FactoryElement& element, StringId name) { return LoadFromLua(*this, element, name); }

  void SetOwner(Tz5VehicleBreakables* owner) {
    if (owner != nullptr) m_pOwner = owner;
  }
  Tz5VehicleBreakables* GetOwner() const { return m_pOwner; }
  int Bind(Graphics::GraphNode* root, const Game::ZVFactory<BreakableData>* parts);
  void BindDeformer(GameServices::CarDeformer* deformer, Graphics::GraphNode* carNode);
  bool ResetToFirstState();
  bool Advance();
  void SwitchTo(BreakableElement* state, bool fromSavedState);
  void SetEnabled(bool enabled);
  int Update(float frameTime, float vehicleSpeedKmh, bool replaying);
  // `localPosition` is the impact in the car's frame; the damage falls with
  // the mean distance to the anchors and is spread by a draw of the shared
  // generator in [0.5, 1). False when the part took an impact this frame or
  // cannot break further.
  bool ApplyImpact(int location, const Math::Vector3& localPosition, float force);
  void RefreshStates();
  void GetLifeTotals(float& remaining, float& maximum) const;
  BreakableElement* FindStateByType(int type);
  bool CanBreakFurther() const;
  void SetHiddenInView(bool hidden);
  void SetAttachedShadowFlag(bool on);
  void SetVisibleDistances(float attached, float detached);
  int ReleasePhysics();

  int GetCurrentStateIndex() const { return m_iCurrentState; }
  BreakableElement* GetCurrentState() {
    return m_iCurrentState >= 0 && m_iCurrentState < m_aStates.size() ? &m_aStates[m_iCurrentState] : nullptr;
  }
  const BreakableElement* GetCurrentState() const {
    return m_iCurrentState >= 0 && m_iCurrentState < m_aStates.size() ? &m_aStates[m_iCurrentState] : nullptr;
  }

  // ---- loaded fields ------------------------------------------------------------------
  StringId m_Name;
  String m_sVehicleRootName;
  Array<String> m_aAnchorNames;
  int32_t m_iRightAnchorIndex = -1;
  CollisionLocation m_eLocation;
  int32_t m_iRepairPriorityIndex = -1;
  Array<BreakableElement> m_aStates;
  bool m_bChassisImpacted = false;

  // ---- run-time fields -----------------------------------------------------------------
  Tz5VehicleBreakables* m_pOwner = nullptr;
  Graphics::GraphNode* m_pVehicleRoot = nullptr;
  Array<Graphics::GraphNode*> m_aAnchorNodes;
  int32_t m_iCurrentState = -1;
  bool m_bEnabled = true;
  bool m_bImpactTaken = false;
  uint16_t m_uiViewIndex = 0;
  bool m_bHiddenApplied = false;
  bool m_bHiddenWanted = false;
};

// One kind of debris burst.
class BreakableFXDesc {
 public:
  static constexpr const char* c_pFactoryName = "BreakableFXDesc";
  static bool LoadFromLua(BreakableFXDesc& record, const Game::FactoryElement& table, StringId name);
  bool Load(const Game::FactoryElement& element, StringId name) { return LoadFromLua(*this, element, name); }

  StringId m_Name;
  String m_sModel;
  Array<String> m_aParticleMeshes;
  String m_sFX;
  float m_fMinSizeFactor = 0.0f, m_fMaxSizeFactor = 0.0f;
  float m_fMinWeightFactor = 0.0f, m_fMaxWeightFactor = 0.0f;
  float m_fMinForce = 0.0f, m_fMaxForce = 0.0f;
};

// The collision settings of a car's breakables setup file.
struct BreakablesSetup {
  float m_fMinForceDetection = 10.0f;
  float m_fMaxForce = 1000.0f;
  float m_fMaxSpeedHit = 170.0f;
  float m_fMinTimeBetweenCollision = 0.25f;
  float m_fMinDistBetweenCollision = 0.5f;
  float m_fDynamicFactor = 0.025f;
  float m_fRearFactor = 0.5f;
  float m_fMassiveDynamicWeight = 1000.0f;
  float m_fRadiusMin = 1.0f;
  float m_fRadiusMax = 2.0f;
  Array<float> m_aDamagesFactors;

  // Runs the file into the temporary global "TempBreakablesSetup" and reads
  // its "BreakablesSetup" table. 0; the script's error; 0x10002 a missing or
  // non-number key; 0x10001 a value not above 0 or an empty damage list;
  // 0x10000 no damage list. The temporary global is cleared on every path.
  int Load(const String& path);
};

}  // namespace Arvenne::Racing
