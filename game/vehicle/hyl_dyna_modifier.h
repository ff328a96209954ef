// Parameter modifiers of worn mechanical parts. A part's wear (0 new, 1 worn
// out) moves some of the car's simulation parameters away from the values
// the car was loaded with: a tired brake gives less torque, a worn damper
// damps less. One HylDynaModifier holds the modifiers of one part, each a
// segment of a per-parameter curve of factors over wear, and writes the
// curve's value at the part's wear into the vehicle dynamics component or
// one of its wheels.
//
// The factors scale the base values read when the set is bound to the car,
// so a modified value never feeds back into its own base. The live sets are
// listed by HylDynaModifierManager, the game manager that lets the physics
// editor tell them when a base value was edited.
#pragma once

#include <cstdint>

#include "engine/core/array.h"
#include "engine/core/string_id.h"
#include "engine/game/base_object.h"
#include "game/enums/car_enums.h"

namespace LuaPlus {
class LuaObject;
}
namespace Arvenne::Core {
class MemberRegistry;
}
namespace Arvenne::Racing {
class TZ5VehicleSDK;
class Tz5PhysicWheel;
}  // namespace Arvenne::Racing

class HylDynaModifier {
 public:
  // The parameters; c_iPropNone for none.
  enum Prop : int {
    E_MAX_BRAKE_TORQUE = 0,
    E_SUSP_MAX_COMPRESSION,
    E_SUSP_COMPRESSION_DAMPING,
    E_SUSP_EXTENSION_DAMPING,
    E_SUSP_SPRING_STRENGTH,
    E_WHEEL_REFERENCE_TURN_ANGLE,
    E_TURBO_INERTIA,
    E_TURBO_MAX_PRESSURE,
    E_TURBO_DAMPING,
    E_TURBO_ACTIVATED,
    E_ENGINE_PEAK_TORQUE,
    E_ENGINE_MOMENT_OF_INERTIA,
    E_ENGINE_DAMPING_RATE_FULL_THROTTLE,
    E_GEARBOX_SWITCH_TIME,
    E_REAR_AERO_CX,
    E_REAR_AERO_CZ,
    E_FRONT_AERO_CX,
    E_FRONT_AERO_CZ,
  };
  static constexpr int c_iPropCount = 18;
  static constexpr int c_iPropNone = 18;

  struct Item {
    int m_eProp = c_iPropNone;
    // The factor reached at the end of the item's segment.
    float m_fValue = 1.0f;
    // A ramp over [from, to]; otherwise a step that holds on [from, to].
    bool m_bInterpolated = true;
    float m_fFrom = 0.0f;
    float m_fTo = 1.0f;
    // The parameter's simulation value when the set was bound.
    float m_fBase = 0.0f;
  };

  // Joins the manager's list when there is a manager.
  HylDynaModifier();
  ~HylDynaModifier();
  HylDynaModifier(const HylDynaModifier&) = delete;
  HylDynaModifier& operator=(const HylDynaModifier&) = delete;

  // The property display name a parameter is shown under, and the parameter
  // of a display name ("Brake Bias" gives the brake torque; c_iPropNone for
  // any other).
  static const char* GetPropertyName(int prop);
  static int PropFromPropertyName(const Arvenne::StringId& name);
  static bool IsWheelProp(int prop) { return prop >= E_MAX_BRAKE_TORQUE && prop <= E_WHEEL_REFERENCE_TURN_ANGLE; }

  // One modifier from a configuration entry: "PropType" a whole number that
  // is a parameter, "Value" a finite number. Wear runs from 1 - startLife to
  // 1 - endLife; `atLife` makes it a step. False (logged, nothing added) for
  // an entry that breaks a rule.
  bool AddFromLua(const LuaPlus::LuaObject& entry, float startLife, float endLife, bool atLife);
  // Appends an item as AddFromLua would (tests and code-built sets).
  void AddItem(int prop, float value, float from, float to, bool interpolated);
  // Orders the items by start and chains each parameter's segments.
  void Finalize();

  // Binds the set to the car (its wheel found by RefreshBaseValues) and
  // reads the base values.
  void Bind(Arvenne::Racing::TZ5VehicleSDK* sdk);
  void RefreshBaseValues();
  void Unbind();
  void Clear();

  // The value item `index` writes at that wear; false when it does not
  // apply there.
  bool Evaluate(int index, float wear, float& out) const;
  void Apply(int index, float wear);
  void ApplyAll(float wear);
  void ResetAll() { ApplyAll(0.0f); }

  // A property of a vehicle dynamics component or wheel was edited.
  void OnVehiclePropertyModified(const Arvenne::StringId& property, const Arvenne::Core::MemberRegistry* owner);

  // Rows of the wear debug window; `editedIndex` receives the index of an
  // item whose factor was edited, else -1. Drawn by the debug UI.
  void DrawDebug(bool showAll, int& idCounter, int& editedIndex, float wear);

  int GetWheelIndex() const { return m_iWheelIndex; }
  void SetWheelIndex(int index) { m_iWheelIndex = index; }
  const Arvenne::Array<Item>& GetItems() const { return m_aItems; }
  Arvenne::Array<Item>& EditItems() { return m_aItems; }
  bool IsBound() const { return m_bBound; }
  Arvenne::Racing::TZ5VehicleSDK* GetVehicleSDK() const { return m_pVehicleSDK; }
  Arvenne::Racing::Tz5PhysicWheel* GetWheel() const { return m_pWheel; }

 private:
  bool HasTarget() const { return m_pVehicleSDK != nullptr && (m_iWheelIndex < 0 || m_pWheel != nullptr); }
  Arvenne::Core::MemberRegistry* TargetOf(int prop) const;
  float ReadValue(int prop) const;
  void WriteValue(int prop, float value);

  int m_iWheelIndex = -1;
  Arvenne::Array<Item> m_aItems;
  Arvenne::Racing::TZ5VehicleSDK* m_pVehicleSDK = nullptr;
  Arvenne::Racing::Tz5PhysicWheel* m_pWheel = nullptr;
  bool m_bBound = false;
};

// The game manager that lists the live modifier sets.
class HylDynaModifierManager : public Arvenne::Game::BaseObject {
 public:
  static constexpr const char* c_pObjectName = "HylDynaModifierManager";

  static HylDynaModifierManager* GetInstance() { return s_pInstance; }

  HylDynaModifierManager();
  ~HylDynaModifierManager() override;
  uint32_t SizeOf() const override { return sizeof(HylDynaModifierManager); }
  int Create(Arvenne::Game::BaseObject* parent, const Desc* desc) override;
  int Destroy() override;

  void Add(HylDynaModifier* modifier) { m_aModifiers.push_back(modifier); }
  // The last equal entry goes; the later ones move down.
  void Remove(HylDynaModifier* modifier);
  const Arvenne::Array<HylDynaModifier*>& GetModifiers() const { return m_aModifiers; }
  // Tells every set.
  void OnVehiclePropertyModified(const Arvenne::StringId& property, const Arvenne::Core::MemberRegistry* owner);

 private:
  Arvenne::Array<HylDynaModifier*> m_aModifiers;
  static HylDynaModifierManager* s_pInstance;
};
