// The steering wheel's force-feedback model over a started car: what it
// writes into a recording effect set, frame by frame.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/input/wheel_effect_set.h"
#include "racing/controls/wheel_force_feedback.h"
#include "tests/racing/vehicle/sdk_car_fixture.h"

namespace Arvenne::Racing::Testing {
namespace {

using Parameter = Input::WheelEffectSet::Parameter;

// Records every parameter write, in order, with the value stored.
class RecordingEffectSet : public Input::WheelEffectSet {
 public:
  struct Write {
    Parameter m_eParameter;
    double m_dValue;
  };
  using WheelEffectSet::WheelEffectSet;

  void Pause() override { ++m_iPauses; }
  void Resume() override { ++m_iResumes; }

  std::vector<Parameter> Order() const {
    std::vector<Parameter> order;
    for (const Write& w : m_aWrites) order.push_back(w.m_eParameter);
    return order;
  }
  // The last value written to the parameter; NAN when never written.
  double Last(Parameter p) const {
    for (auto it = m_aWrites.rbegin(); it != m_aWrites.rend(); ++it)
      if (it->m_eParameter == p) return it->m_dValue;
    return NAN;
  }

  std::vector<Write> m_aWrites;
  int m_iPauses = 0;
  int m_iResumes = 0;

 protected:
  void OnParameterWritten(Parameter p) override {
    const Parameters& v = GetParameters();
    double value = 0.0;
    switch (p) {
      case E_ENGINE_SPEED_RATIO: value = v.m_fEngineSpeedRatio; break;
      case E_GEAR: value = v.m_iGear; break;
      case E_RESERVED_0: value = v.m_afReserved[0]; break;
      case E_RESERVED_1: value = v.m_afReserved[1]; break;
      case E_RESERVED_WORD: value = v.m_iReserved; break;
      case E_LATERAL_FORCE: value = v.m_fLateralForce; break;
      case E_SPEED_FORCE: value = v.m_fSpeedForce; break;
      case E_GRIP_FORCE: value = v.m_fGripForce; break;
      case E_LOAD_TRANSFER_FORCE: value = v.m_fLoadTransferForce; break;
      case E_ENGINE_FORCE: value = v.m_fEngineForce; break;
      default: break;
    }
    m_aWrites.push_back({p, value});
  }
};

class WheelForceFeedbackTest : public SdkCarFixture {
 protected:
  void SetUp() override {
    SdkCarFixture::SetUp();
    MakeGround();
    MakeCar();
    ASSERT_EQ(m_iStartResult, 0);
    ASSERT_NE(Drive(), nullptr);
    m_oSet.SetCreated(true);
    m_oModel.SetVehicle(m_pSdk);
    m_oModel.SetEffectSet(&m_oSet);
    m_oModel.SetPaused(false);
    // All four wheels on the ground under a quarter of the car's weight each.
    for (int i = 0; i < 4; ++i) {
      PxVehicleWheelQueryResult& result = m_pSdk->EditWheelQueryResult(i);
      result.m_bIsInAir = 0;
      result.m_fSuspSpringForce = QuarterWeight();
      result.m_fLongitudinalSlip = result.m_fLateralSlip = 0.0f;
    }
    Dyn().m_fForwardSpeed = 0.0f;
    Dyn().m_fEnginespeed = 0.0f;
    Dyn().m_fEngineDriveTorque = 0.0f;
    m_oSet.m_aWrites.clear();
  }

  float QuarterWeight() const {
    return 0.25f * (m_pSdk->GetGravity() + m_pSdk->GetExtraGravity()) * m_pSdk->GetChassisMass();
  }
  void AllInAir() {
    for (int i = 0; i < 4; ++i) m_pSdk->EditWheelQueryResult(i).m_bIsInAir = 1;
  }
  float MaxOmega() const { return Drive()->m_driveSimData.getEngineData().m_fMaxOmega; }

  RecordingEffectSet m_oSet{3};
  Tz5WheelForceFeedback m_oModel;
};

TEST_F(WheelForceFeedbackTest, EveryParameterIsWrittenOncePerFrameInTheModelsOrder) {
  m_oModel.Update();
  const std::vector<Parameter> expected = {
      Parameter::E_SPEED_FORCE,  Parameter::E_GRIP_FORCE, Parameter::E_LOAD_TRANSFER_FORCE,
      Parameter::E_LATERAL_FORCE, Parameter::E_ENGINE_FORCE, Parameter::E_ENGINE_SPEED_RATIO,
      Parameter::E_GEAR,          Parameter::E_RESERVED_0, Parameter::E_RESERVED_1,
      Parameter::E_RESERVED_WORD};
  EXPECT_EQ(m_oSet.Order(), expected);
  EXPECT_TRUE(m_oSet.IsChanged());
}

TEST_F(WheelForceFeedbackTest, AStandingCarsSpeedForceDecaysBySevenTenthsAndItsLoadTransferIsZero) {
  m_pSdk->SetForceFeedbackFactors(0, 300.0f, 1.0f);
  Dyn().m_fForwardSpeed = m_pSdk->GetMaxSpeed();  // ns = 1: the speed term's full 0.3
  ASSERT_GT(m_pSdk->GetMaxSpeed(), 0.0f);
  m_oModel.Update();
  EXPECT_FLOAT_EQ(m_oModel.GetSpeedState(), 0.3f);
  Dyn().m_fForwardSpeed = 0.0f;
  float expected = 0.3f;
  for (int frame = 0; frame < 4; ++frame) {
    m_oSet.m_aWrites.clear();
    m_oModel.Update();
    expected *= 0.7f;
    EXPECT_FLOAT_EQ(m_oSet.Last(Parameter::E_SPEED_FORCE), expected) << frame;
    EXPECT_EQ(m_oSet.Last(Parameter::E_LOAD_TRANSFER_FORCE), 0.0) << frame;
  }
}

TEST_F(WheelForceFeedbackTest, GripFollowsTheFrontLeftLoadAndFadesWithItsSlip) {
  m_pSdk->SetForceFeedbackFactors(0, 0.0f, 0.5f);
  m_oModel.Update();
  // k = Fs × 4 / W × 0.5 = 0.5, no slip.
  EXPECT_FLOAT_EQ(m_oSet.Last(Parameter::E_GRIP_FORCE), 0.5f);
  PxVehicleWheelQueryResult& frontLeft = m_pSdk->EditWheelQueryResult(0);
  frontLeft.m_fLateralSlip = -0.1f;
  frontLeft.m_fLongitudinalSlip = 0.1f;  // s = 0.2 × 1.5 = 0.3
  m_oModel.Update();
  EXPECT_NEAR(m_oSet.Last(Parameter::E_GRIP_FORCE), 0.7 * 0.5, 1e-6);
  EXPECT_NEAR(m_oModel.GetGripForce(), 0.35f, 1e-6f);
}

TEST_F(WheelForceFeedbackTest, LoadTransferAndLateralPullFollowTheFrontRightLoad) {
  const float q = QuarterWeight();
  Dyn().m_fForwardSpeed = 0.5f * m_pSdk->GetMaxSpeed();
  // Both right wheels loaded alike: L = 2.25q² - 0.25q², O = (2.25q² - 0.25q² - L) / N = 0.
  const float right[4] = {0.5f * q, 1.5f * q, 0.5f * q, 1.5f * q};
  for (int i = 0; i < 4; ++i) m_pSdk->EditWheelQueryResult(i).m_fSuspSpringForce = right[i];
  m_oModel.Update();
  EXPECT_NEAR(m_oModel.GetLateralState(), 0.0, 1e-6);
  EXPECT_EQ(m_oSet.Last(Parameter::E_LOAD_TRANSFER_FORCE), 0.0);
  // The front right alone: L = 0, O = 2q² / N (N = W²/4 = 4q²) = 0.5; the
  // transfer is O × ns and the lateral state takes a fifth of O × 0.7.
  const float front[4] = {0.5f * q, 1.5f * q, 0.5f * q, 0.5f * q};
  for (int i = 0; i < 4; ++i) m_pSdk->EditWheelQueryResult(i).m_fSuspSpringForce = front[i];
  m_oModel.Reset();
  m_oModel.Update();
  EXPECT_NEAR(m_oSet.Last(Parameter::E_LOAD_TRANSFER_FORCE), 0.5 * 0.5, 1e-5);
  EXPECT_NEAR(m_oModel.GetLateralState(), 0.2 * 0.5 * 0.7, 1e-5);
  EXPECT_NEAR(m_oSet.Last(Parameter::E_LATERAL_FORCE), -0.2 * 0.5 * 0.7, 1e-5);
}

TEST_F(WheelForceFeedbackTest, AllWheelsAirborneZeroTheChassisForcesButNotTheEngineValues) {
  m_pSdk->SetForceFeedbackFactors(0, 300.0f, 1.0f);
  AllInAir();
  Dyn().m_fForwardSpeed = m_pSdk->GetMaxSpeed();
  Dyn().m_fEnginespeed = 0.5f * MaxOmega();
  Dyn().m_uiCurrentGear = 4;
  m_oModel.Update();
  for (Parameter p : {Parameter::E_SPEED_FORCE, Parameter::E_GRIP_FORCE, Parameter::E_LOAD_TRANSFER_FORCE,
                      Parameter::E_LATERAL_FORCE})
    EXPECT_EQ(m_oSet.Last(p), 0.0) << p;
  EXPECT_FLOAT_EQ(m_oSet.Last(Parameter::E_ENGINE_SPEED_RATIO), 0.5f);
  EXPECT_EQ(m_oSet.Last(Parameter::E_GEAR), 4.0);
  EXPECT_EQ(m_oSet.m_aWrites.size(), 10u);
}

TEST_F(WheelForceFeedbackTest, OverRevvingGivesExactlyFullEngineForce) {
  Dyn().m_fEnginespeed = 1.02f * MaxOmega();
  Dyn().m_fEngineDriveTorque = 1.0f;
  m_oModel.Update();
  EXPECT_EQ(m_oSet.Last(Parameter::E_ENGINE_FORCE), 1.0);
  EXPECT_EQ(m_oSet.Last(Parameter::E_ENGINE_SPEED_RATIO), 1.0);
  // Below the limit: torque × speed × 0.3 / (peak torque × max omega).
  const PxVehicleEngineData& engine = Drive()->m_driveSimData.getEngineData();
  Dyn().m_fEnginespeed = 0.5f * MaxOmega();
  Dyn().m_fEngineDriveTorque = engine.m_fPeakTorque;
  m_oModel.Update();
  EXPECT_NEAR(m_oSet.Last(Parameter::E_ENGINE_FORCE), 0.5 * 0.3, 1e-6);
}

TEST_F(WheelForceFeedbackTest, WithoutADriveOnlyTheEngineValuesAreWrittenAllZero) {
  PxVehicleDrive4W* drive = Drive();
  m_pSdk->SetDrive(nullptr);
  m_oModel.Update();
  m_pSdk->SetDrive(drive);
  const std::vector<Parameter> expected = {Parameter::E_ENGINE_SPEED_RATIO, Parameter::E_GEAR, Parameter::E_RESERVED_0,
                                           Parameter::E_RESERVED_1, Parameter::E_RESERVED_WORD};
  EXPECT_EQ(m_oSet.Order(), expected);
  for (const RecordingEffectSet::Write& w : m_oSet.m_aWrites) EXPECT_EQ(w.m_dValue, 0.0) << w.m_eParameter;
}

TEST_F(WheelForceFeedbackTest, NothingIsWrittenWithoutASetACarOrWhilePaused) {
  m_oModel.SetPaused(true);
  m_oModel.Update();
  EXPECT_TRUE(m_oSet.m_aWrites.empty());
  m_oModel.SetPaused(false);
  m_oModel.SetVehicle(nullptr);
  m_oModel.Update();
  EXPECT_TRUE(m_oSet.m_aWrites.empty());
  m_oModel.SetVehicle(m_pSdk);
  m_oModel.SetEffectSet(nullptr);
  m_oModel.Update();
  EXPECT_TRUE(m_oSet.m_aWrites.empty());
}

TEST(WheelForceFeedbackSet, PausingReachesACreatedSetAndTheFamilyFollowsTheSet) {
  Tz5WheelForceFeedback model;
  RecordingEffectSet set(2);
  model.SetPaused(false);  // no set: nothing, still inactive
  EXPECT_FALSE(model.IsActive());
  model.SetEffectSet(&set);
  EXPECT_EQ(model.GetWheelFamily().GetIntValue(), 2);
  model.SetPaused(false);  // not created yet: active, the device untouched
  EXPECT_TRUE(model.IsActive());
  EXPECT_EQ(set.m_iResumes, 0);
  set.SetCreated(true);
  model.SetPaused(true);
  EXPECT_FALSE(model.IsActive());
  model.SetPaused(false);
  EXPECT_EQ(set.m_iPauses, 1);
  EXPECT_EQ(set.m_iResumes, 1);
  set.SetWheelFamily(5);
  model.SetEffectSet(&set);  // the current set: nothing is taken again
  EXPECT_EQ(model.GetWheelFamily().GetIntValue(), 2);
  model.SetEffectSet(nullptr);
  EXPECT_EQ(model.GetWheelFamily().GetIntValue(), 0);
  EXPECT_EQ(model.GetEffectSet(), nullptr);
}

TEST_F(WheelForceFeedbackTest, ResetClearsTheFourStates) {
  m_pSdk->SetForceFeedbackFactors(0, 300.0f, 1.0f);
  m_pSdk->EditWheelQueryResult(1).m_fSuspSpringForce = 2.0f * QuarterWeight();
  Dyn().m_fForwardSpeed = m_pSdk->GetMaxSpeed();
  m_oModel.m_fBalanceGain = 1.0f;
  m_oModel.Update();
  EXPECT_NE(m_oModel.GetSpeedState(), 0.0f);
  EXPECT_NE(m_oModel.GetLateralState(), 0.0f);
  EXPECT_NE(m_oModel.GetGripForce(), 0.0f);
  m_oModel.Reset();
  EXPECT_EQ(m_oModel.GetSpeedState(), 0.0f);
  EXPECT_EQ(m_oModel.GetLateralState(), 0.0f);
  EXPECT_EQ(m_oModel.GetBalanceState(), 0.0f);
  EXPECT_EQ(m_oModel.GetGripForce(), 0.0f);
}

// Mended: a car value that cannot give a term leaves it at 0 instead of
// dividing by zero, and nothing that is not finite is written.
TEST_F(WheelForceFeedbackTest, NoTorqueRangeGivesNoEngineTerm) {
  PxVehicleEngineData engine = Drive()->m_driveSimData.getEngineData();
  engine.m_fPeakTorque = 0.0f;
  ASSERT_EQ(Drive()->m_driveSimData.setEngineData(engine), 0);
  Dyn().m_fEnginespeed = 2.0f * engine.m_fMaxOmega;  // would be the over-rev shake
  Dyn().m_fEngineDriveTorque = 100.0f;
  m_oModel.Update();
  EXPECT_EQ(m_oSet.Last(Parameter::E_ENGINE_FORCE), 0.0);
}

TEST_F(WheelForceFeedbackTest, NoWeightAndNoTopSpeedGiveNoGripSpeedOrLoadTerms) {
  // A component that never started has neither chassis mass nor top speed;
  // it reads this car's drive.
  GameServices::Actor* actor = MakeActor("weightless", Math::Vector3(0.0f, 30.0f, 0.35f));
  Add<GameServices::RigidBody>(actor);
  auto* weightless = Add<TZ5VehicleSDK>(actor);
  Initialise(actor);
  ASSERT_EQ(weightless->GetChassisMass(), 0.0f);
  ASSERT_EQ(weightless->GetMaxSpeed(), 0.0f);
  Dyn().m_fForwardSpeed = 20.0f;
  weightless->SetDrive(Drive());
  weightless->SetForceFeedbackFactors(0, 300.0f, 1.0f);
  for (int i = 0; i < 4; ++i) {
    weightless->EditWheelQueryResult(i).m_bIsInAir = 0;
    weightless->EditWheelQueryResult(i).m_fSuspSpringForce = 1000.0f * static_cast<float>(i + 1);
  }
  m_oModel.SetVehicle(weightless);
  m_oModel.Update();
  weightless->SetDrive(nullptr);
  EXPECT_EQ(m_oSet.Last(Parameter::E_SPEED_FORCE), 0.0);
  EXPECT_EQ(m_oModel.GetSpeedState(), 0.0f);
  EXPECT_EQ(m_oSet.Last(Parameter::E_GRIP_FORCE), 0.0);
  EXPECT_EQ(m_oSet.Last(Parameter::E_LOAD_TRANSFER_FORCE), 0.0);
  EXPECT_EQ(m_oSet.Last(Parameter::E_LATERAL_FORCE), 0.0);
  EXPECT_EQ(m_oModel.GetLateralState(), 0.0f);
}

TEST_F(WheelForceFeedbackTest, ValuesThatAreNotFiniteNeverReachTheSetOrTheStates) {
  m_pSdk->SetForceFeedbackFactors(0, 300.0f, 1.0f);
  m_oModel.m_fBalanceGain = 1.0f;
  for (int i = 0; i < 4; ++i) m_pSdk->EditWheelQueryResult(i).m_fSuspSpringForce = NAN;
  m_pSdk->EditWheelQueryResult(0).m_fLateralSlip = INFINITY;
  Dyn().m_fForwardSpeed = NAN;
  Dyn().m_fEnginespeed = NAN;
  Dyn().m_fEngineDriveTorque = INFINITY;
  for (int frame = 0; frame < 3; ++frame) m_oModel.Update();
  ASSERT_EQ(m_oSet.m_aWrites.size(), 30u);
  for (const RecordingEffectSet::Write& w : m_oSet.m_aWrites) EXPECT_TRUE(std::isfinite(w.m_dValue)) << w.m_eParameter;
  EXPECT_TRUE(std::isfinite(m_oModel.GetSpeedState()));
  EXPECT_TRUE(std::isfinite(m_oModel.GetLateralState()));
  EXPECT_TRUE(std::isfinite(m_oModel.GetBalanceState()));
  EXPECT_TRUE(std::isfinite(m_oModel.GetGripForce()));
}

}  // namespace
}  // namespace Arvenne::Racing::Testing
