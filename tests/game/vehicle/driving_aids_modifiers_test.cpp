// The game's driving aids (the shift-down rule near standstill) and the
// parameter modifiers of worn parts, on a started car of the physics
// component fixture.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/lua/lua_state.h"
#include "engine/reflection/class_registry.h"
#include "game/vehicle/hyl_dyna_modifier.h"
#include "game/vehicle/hyl_vehicle_driving_aids.h"
#include "tests/racing/vehicle/sdk_car_fixture.h"
#include "tests/support/log_capture.h"

namespace {

using Arvenne::StringId;
using Arvenne::Racing::PxVehicleDriveDynData;
using Arvenne::Racing::TZ5VehicleDrivingAids;
using Arvenne::Racing::Tz5PhysicWheel;

class HylCarTest : public Arvenne::Racing::Testing::SdkCarFixture {
 protected:
  void SetUp() override {
    SdkCarFixture::SetUp();
    if (Arvenne::Core::ClassRegistry::GetInstance() == nullptr) {
      ASSERT_EQ(Arvenne::Core::ClassRegistry::CreateInstance(), 0);
      m_bOwnRegistry = true;
    }
    ASSERT_EQ(HylVehicleDrivingAids::RegisterClasses(true), 0);
    MakeGround();
    MakeCar();
    ASSERT_EQ(m_iStartResult, 0);
  }
  void TearDown() override {
    SdkCarFixture::TearDown();
    HylVehicleDrivingAids::RegisterClasses(false);
    if (m_bOwnRegistry) Arvenne::Core::ClassRegistry::DestroyInstance();
  }

  template <class T>
  static T Read(Arvenne::Core::MemberRegistry* object, const char* name) {
    T value{};
    object->FindMember(StringId(name))->GetValue(&value, object);
    return value;
  }
  template <class T>
  static void Write(Arvenne::Core::MemberRegistry* object, const char* name, T value) {
    object->FindMember(StringId(name))->SetValue(object, &value, true);
  }

  bool m_bOwnRegistry = false;
};

// ---- driving aids ------------------------------------------------------------------------------

TEST_F(HylCarTest, TheGameAidsStandInForTheFrameworksAndShiftDownOnlyNearStandstill) {
  auto* aids = dynamic_cast<HylVehicleDrivingAids*>(m_pSdk->GetDrivingAids());
  ASSERT_NE(aids, nullptr);
  struct Case {
    int iGear;
    float fKmh;
    bool bReverseByBrake;
    bool bShifts;
  };
  const Case cases[] = {
      {2, 4.9f, true, true},      // first gear, nearly stopped
      {2, 5.1f, true, false},     // first gear, rolling on
      {2, -20.0f, true, true},    // rolling backwards counts as slow
      {1, 4.9f, true, true},      // neutral, first switch on
      {1, 0.0f, false, false},    // neutral, first switch off: never
      {4, 120.0f, true, true},    // third gear: as the framework, at any speed
  };
  for (const Case& c : cases) {
    PxVehicleDriveDynData& dyn = Dyn();
    dyn.m_uiCurrentGear = dyn.m_uiTargetGear = static_cast<uint32_t>(c.iGear);
    dyn.m_uiGearDownPressed = 0;
    dyn.m_fForwardSpeed = c.fKmh / 3.6f;
    aids->SetReverseByBrake(c.bReverseByBrake);
    aids->ShiftDown();
    EXPECT_EQ(dyn.m_uiGearDownPressed != 0, c.bShifts) << c.iGear << " at " << c.fKmh;
    EXPECT_EQ(static_cast<int>(dyn.m_uiTargetGear), c.bShifts ? c.iGear - 1 : c.iGear) << c.iGear << " at " << c.fKmh;
  }
  // Without a vehicle the aid does nothing.
  aids->SetOwner(nullptr);
  Dyn().m_uiGearDownPressed = 0;
  aids->ShiftDown();
  EXPECT_EQ(Dyn().m_uiGearDownPressed, 0u);
  aids->SetOwner(m_pSdk);
}

// ---- parameter modifiers ---------------------------------------------------------------------

TEST_F(HylCarTest, ARampScalesTheBrakeTorqueOverItsWearRange) {
  Write(m_apWheels[0], "Max Brake Torque", 1000.0f);
  HylDynaModifier set;
  set.SetWheelIndex(0);
  set.AddItem(HylDynaModifier::E_MAX_BRAKE_TORQUE, 0.5f, 0.2f, 0.6f, true);
  set.Finalize();
  set.Bind(m_pSdk);
  ASSERT_TRUE(set.IsBound());
  EXPECT_EQ(set.GetWheel(), m_apWheels[0]);
  struct Case {
    float fWear, fTorque;
  };
  for (const Case& c : {Case{0.1f, 1000.0f}, Case{0.4f, 750.0f}, Case{0.9f, 500.0f}, Case{0.0f, 1000.0f}}) {
    set.ApplyAll(c.fWear);
    EXPECT_NEAR(Read<float>(m_apWheels[0], "Max Brake Torque"), c.fTorque, 0.01f) << c.fWear;
  }
}

TEST_F(HylCarTest, TwoRampsChainAndTheSegmentHoldingTheWearWins) {
  const float base = Read<float>(m_pSdk, "Engine Peak torque");
  ASSERT_GT(base, 0.0f);
  HylDynaModifier set;
  // Given out of order: Finalize sorts by start.
  set.AddItem(HylDynaModifier::E_ENGINE_PEAK_TORQUE, 0.4f, 0.5f, 1.0f, true);
  set.AddItem(HylDynaModifier::E_ENGINE_PEAK_TORQUE, 0.8f, 0.0f, 1.0f, true);
  set.Finalize();
  ASSERT_EQ(set.GetItems().size(), 2);
  EXPECT_FLOAT_EQ(set.GetItems()[0].m_fFrom, 0.0f);
  EXPECT_FLOAT_EQ(set.GetItems()[0].m_fTo, 0.5f);
  EXPECT_FLOAT_EQ(set.GetItems()[1].m_fTo, 1.0f);
  set.Bind(m_pSdk);
  float first = 0.0f, second = 0.0f;
  ASSERT_TRUE(set.Evaluate(0, 0.75f, first));
  ASSERT_TRUE(set.Evaluate(1, 0.75f, second));
  EXPECT_NEAR(first, 0.8f * base, 1e-3f * base);
  EXPECT_NEAR(second, 0.6f * base, 1e-3f * base);
  // Below its start the later ramp does not apply.
  EXPECT_FALSE(set.Evaluate(1, 0.25f, second));
  set.ApplyAll(0.75f);
  EXPECT_NEAR(Read<float>(m_pSdk, "Engine Peak torque"), 0.6f * base, 1e-3f * base);
  EXPECT_NEAR(m_pSdk->GetEngineBlock().m_fPeakTorque, 0.6f * base, 1e-3f * base);
  set.ResetAll();
  EXPECT_NEAR(Read<float>(m_pSdk, "Engine Peak torque"), base, 1e-3f * base);
}

TEST_F(HylCarTest, AStepHoldsFromItsLifeOnAndResultsAreClamped) {
  Write(m_pSdk, "Turbo max Pressure", 2.0f);
  HylDynaModifier set;
  set.AddItem(HylDynaModifier::E_TURBO_MAX_PRESSURE, 0.5f, 1.0f - 0.3f, 1.0f, false);
  set.Finalize();
  set.Bind(m_pSdk);
  struct Case {
    float fWear, fPressure;
  };
  for (const Case& c : {Case{0.5f, 2.0f}, Case{0.69f, 2.0f}, Case{0.7f, 1.0f}, Case{1.0f, 1.0f}}) {
    set.ApplyAll(c.fWear);
    EXPECT_FLOAT_EQ(Read<float>(m_pSdk, "Turbo max Pressure"), c.fPressure) << c.fWear;
  }

  // Clamps: the engine's damping into [0.001, 3], turbo and inertia at least 0.
  Write(m_pSdk, "EngineDampingRateFullThrottle", 1.0f);
  Write(m_pSdk, "Turbo Inertia", 1.0f);
  HylDynaModifier clamps;
  clamps.AddItem(HylDynaModifier::E_ENGINE_DAMPING_RATE_FULL_THROTTLE, 100.0f, 0.0f, 1.0f, true);
  clamps.AddItem(HylDynaModifier::E_TURBO_INERTIA, -1.0f, 0.0f, 1.0f, true);
  clamps.Finalize();
  clamps.Bind(m_pSdk);
  clamps.ApplyAll(1.0f);
  EXPECT_FLOAT_EQ(Read<float>(m_pSdk, "EngineDampingRateFullThrottle"), 3.0f);
  EXPECT_FLOAT_EQ(Read<float>(m_pSdk, "Turbo Inertia"), 0.0f);
  clamps.EditItems()[0].m_fValue = 1e-6f;
  clamps.ApplyAll(1.0f);
  EXPECT_FLOAT_EQ(Read<float>(m_pSdk, "EngineDampingRateFullThrottle"), 0.001f);

  // The turbo switch: on for any non-zero result.
  Write(m_pSdk, "Turbo Activated", true);
  HylDynaModifier turbo;
  turbo.AddItem(HylDynaModifier::E_TURBO_ACTIVATED, 0.0f, 0.5f, 0.5f, false);
  turbo.Finalize();
  turbo.Bind(m_pSdk);
  EXPECT_FLOAT_EQ(turbo.GetItems()[0].m_fBase, 1.0f);
  turbo.ApplyAll(0.5f);
  EXPECT_FALSE(Read<bool>(m_pSdk, "Turbo Activated"));
  turbo.ApplyAll(0.2f);
  EXPECT_TRUE(Read<bool>(m_pSdk, "Turbo Activated"));
}

TEST_F(HylCarTest, ABrakeBiasEditRefreshesEveryWheelSetsBrakeTorqueBase) {
  // The wheels share the car's brake torque ("Max Brake Torque" is its
  // total): an edit through one wheel changes every wheel's base.
  HylDynaModifier wheels[2];
  for (int i = 0; i < 2; ++i) {
    wheels[i].SetWheelIndex(2 * i);
    wheels[i].AddItem(HylDynaModifier::E_MAX_BRAKE_TORQUE, 0.5f, 0.0f, 1.0f, true);
    wheels[i].Finalize();
    wheels[i].Bind(m_pSdk);
  }
  HylDynaModifier vehicle;
  vehicle.AddItem(HylDynaModifier::E_ENGINE_PEAK_TORQUE, 0.5f, 0.0f, 1.0f, true);
  vehicle.Finalize();
  vehicle.Bind(m_pSdk);
  const float peak = vehicle.GetItems()[0].m_fBase;
  EXPECT_FLOAT_EQ(wheels[1].GetItems()[0].m_fBase, 3000.0f);
  Write(m_apWheels[0], "Max Brake Torque", 1200.0f);
  // Without the manager each set is told directly; a "Brake Bias" edit of
  // wheel 0 reaches both wheel sets, not the vehicle set.
  for (HylDynaModifier* set : {&wheels[0], &wheels[1], &vehicle})
    set->OnVehiclePropertyModified(StringId("Brake Bias"), m_apWheels[0]);
  EXPECT_FLOAT_EQ(wheels[0].GetItems()[0].m_fBase, 1200.0f);
  EXPECT_FLOAT_EQ(wheels[1].GetItems()[0].m_fBase, 1200.0f);
  EXPECT_FLOAT_EQ(vehicle.GetItems()[0].m_fBase, peak);
  // Another property, or another car's component, changes nothing.
  Write(m_pSdk, "Engine Peak torque", 2.0f * peak);
  vehicle.OnVehiclePropertyModified(StringId("Gearbox switch time"), m_pSdk);
  vehicle.OnVehiclePropertyModified(StringId("Engine Peak torque"), m_apWheels[3]);
  EXPECT_FLOAT_EQ(vehicle.GetItems()[0].m_fBase, peak);
  vehicle.OnVehiclePropertyModified(StringId("Engine Peak torque"), m_pSdk);
  EXPECT_FLOAT_EQ(vehicle.GetItems()[0].m_fBase, 2.0f * peak);
}

TEST_F(HylCarTest, UnboundSetsWriteNothingAndClearEmpties) {
  Write(m_apWheels[3], "Max Brake Torque", 1000.0f);
  HylDynaModifier set;
  set.SetWheelIndex(3);
  set.AddItem(HylDynaModifier::E_MAX_BRAKE_TORQUE, 0.5f, 0.0f, 1.0f, true);
  set.Finalize();
  set.ApplyAll(1.0f);  // never bound
  EXPECT_FLOAT_EQ(Read<float>(m_apWheels[3], "Max Brake Torque"), 1000.0f);
  set.Bind(m_pSdk);
  set.Unbind();  // bound again by the refresh while the car is there
  EXPECT_TRUE(set.IsBound());
  HylDynaModifier missing;
  missing.SetWheelIndex(3);
  missing.AddItem(HylDynaModifier::E_MAX_BRAKE_TORQUE, 0.5f, 0.0f, 1.0f, true);
  missing.Bind(nullptr);
  EXPECT_FALSE(missing.IsBound());
  missing.ApplyAll(1.0f);
  EXPECT_FLOAT_EQ(Read<float>(m_apWheels[3], "Max Brake Torque"), 1000.0f);
  set.Clear();
  EXPECT_TRUE(set.GetItems().empty());
  EXPECT_FALSE(set.IsBound());
  EXPECT_EQ(set.GetWheelIndex(), -1);
  EXPECT_EQ(set.GetVehicleSDK(), nullptr);
}

TEST(HylDynaModifierNames, PropertyNamesMapBothWays) {
  EXPECT_EQ(HylDynaModifier::PropFromPropertyName(StringId("Brake Bias")), HylDynaModifier::E_MAX_BRAKE_TORQUE);
  EXPECT_EQ(HylDynaModifier::PropFromPropertyName(StringId("Wheel Radius")), HylDynaModifier::c_iPropNone);
  for (int prop = 0; prop < HylDynaModifier::c_iPropCount; ++prop) {
    EXPECT_EQ(HylDynaModifier::PropFromPropertyName(StringId(HylDynaModifier::GetPropertyName(prop))), prop);
    EXPECT_EQ(HylDynaModifierProp::FromValue(prop).GetIntValue(), prop);
  }
  EXPECT_STREQ(HylDynaModifier::GetPropertyName(HylDynaModifier::E_REAR_AERO_CX), "AeroRearWingCx");
  EXPECT_EQ(HylDynaModifier::GetPropertyName(18), nullptr);
}

TEST(HylDynaModifierLua, AddFromLuaRefusesBadEntries) {
  LuaPlus::LuaState* state = LuaPlus::LuaState::Create(true);
  ASSERT_NE(state, nullptr);
  struct Case {
    const char* pEntry;
    bool bAccepted;
  };
  const Case cases[] = {
      {"{ PropType = 7, Value = 0.5 }", true},
      {"{ PropType = 0, Value = -2 }", true},
      {"{ Value = 0.5 }", false},                      // no type
      {"{ PropType = '7', Value = 0.5 }", false},      // a text is not a number
      {"{ PropType = 2.5, Value = 0.5 }", false},      // not whole
      {"{ PropType = 18, Value = 0.5 }", false},       // the end row
      {"{ PropType = -1, Value = 0.5 }", false},
      {"{ PropType = 1e300, Value = 0.5 }", false},
      {"{ PropType = 3 }", false},                     // no value
      {"{ PropType = 3, Value = 'x' }", false},
      {"{ PropType = 3, Value = math.huge }", false},  // not finite
      {"{ PropType = 3, Value = 0/0 }", false},
      {"{ PropType = 3, Value = 1e300 }", false},      // past the float range
      {"7", false},                                    // not a table
  };
  for (const Case& c : cases) {
    ASSERT_EQ(state->DoString((std::string("entry = ") + c.pEntry).c_str()), 0) << c.pEntry;
    LuaPlus::LuaObject entry = state->GetGlobals()["entry"];
    HylDynaModifier set;
    LogCapture log;
    EXPECT_EQ(set.AddFromLua(entry, 0.8f, 0.2f, false), c.bAccepted) << c.pEntry;
    EXPECT_EQ(set.GetItems().size(), c.bAccepted ? 1 : 0) << c.pEntry;
    if (c.bAccepted) {
      EXPECT_NEAR(set.GetItems()[0].m_fFrom, 0.2f, 1e-6f);
      EXPECT_NEAR(set.GetItems()[0].m_fTo, 0.8f, 1e-6f);
      EXPECT_TRUE(set.GetItems()[0].m_bInterpolated);
      EXPECT_FLOAT_EQ(set.GetItems()[0].m_fBase, 0.0f);
    } else {
      EXPECT_EQ(log.Errors().size(), 1u) << c.pEntry;
    }
  }
  // "AtLife": a step from 1 - life to wear 1.
  ASSERT_EQ(state->DoString("entry = { PropType = 9, Value = 0 }"), 0);
  HylDynaModifier set;
  ASSERT_TRUE(set.AddFromLua(state->GetGlobals()["entry"], 0.3f, 0.0f, true));
  EXPECT_FALSE(set.GetItems()[0].m_bInterpolated);
  EXPECT_NEAR(set.GetItems()[0].m_fFrom, 0.7f, 1e-6f);
  EXPECT_FLOAT_EQ(set.GetItems()[0].m_fTo, 1.0f);
  LuaPlus::LuaState::Destroy(state);
}

TEST(HylDynaModifierManagerTest, SetsJoinTheManagerWhileItLives) {
  HylDynaModifier before;
  {
    Arvenne::Core::StrongPtr<HylDynaModifierManager> manager = new HylDynaModifierManager();
    const Arvenne::Game::BaseObject::Desc desc(StringId("HylDynaModifierManager"), Arvenne::Game::E_STACK_LEVEL_GAME);
    ASSERT_EQ(manager->Create(nullptr, &desc), 0);
    ASSERT_EQ(HylDynaModifierManager::GetInstance(), manager.Get());
    EXPECT_TRUE(manager->GetModifiers().empty());  // made before the manager
    {
      HylDynaModifier a, b;
      ASSERT_EQ(manager->GetModifiers().size(), 2);
      EXPECT_EQ(manager->GetModifiers()[0], &a);
      manager->Add(&a);  // twice: the last one goes first
      manager->Remove(&a);
      ASSERT_EQ(manager->GetModifiers().size(), 2);
      EXPECT_EQ(manager->GetModifiers()[1], &b);
    }
    EXPECT_TRUE(manager->GetModifiers().empty());
    EXPECT_EQ(manager->Destroy(), 0);
    EXPECT_EQ(HylDynaModifierManager::GetInstance(), nullptr);
  }
  HylDynaModifier after;  // no manager: nothing to join
}

}  // namespace
