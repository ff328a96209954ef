// The racing tyre model against its formulas computed in double, its dead
// zone and early exits, the brake grip, the saturated-slip branch, and the
// tyres without grip or lateral stiffness that must carry nothing.
#include "racing/vehicle/tyre_force_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "racing/vehicle/vehicle_sdk.h"
#include "racing/vehicledrive/vehicle_wheels_data.h"
#include "tests/racing/vehicle/racing_component_fixture.h"

namespace Arvenne::Racing {
namespace {

constexpr float c_fNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float c_fInf = std::numeric_limits<float>::infinity();
constexpr float c_fG = 9.81f;

// A vehicle whose two tyre values the test sets.
class GripVehicle : public TZ5VehicleSDK {
 public:
  using TZ5VehicleSDK::TZ5VehicleSDK;
  void SetGrip(float multiplier, float extraOnBrake) {
    m_fTireFrictionMultiplier = multiplier;
    m_fExtraGripOnBrake = extraOnBrake;
  }
};

struct Inputs {
  float friction = 1.0f, longSlip = 0.0f, latSlip = 0.0f, camber = 0.0f, omega = 10.0f, radius = 0.33f;
  float restLoad = 3000.0f, normLoad = 1.0f, load = 3000.0f;
};

struct Outputs {
  float torque = 0.0f, longForce = 0.0f, latForce = 0.0f, align = 0.0f;
  bool finite() const {
    return std::isfinite(torque) && std::isfinite(longForce) && std::isfinite(latForce) && std::isfinite(align);
  }
  bool zero() const { return torque == 0.0f && longForce == 0.0f && latForce == 0.0f && align == 0.0f; }
};

Outputs Evaluate(const PxVehicleTireData& tire, const Inputs& in) {
  Outputs out;
  out.torque = out.longForce = out.latForce = out.align = 123.0f;  // every output must be written
  Tz5ComputeTyreForce(&tire, in.friction, in.longSlip, in.latSlip, in.camber, in.omega, in.radius, 1.0f / in.radius,
                      in.restLoad, in.normLoad, in.load, c_fG, 1.0f / c_fG, out.torque, out.longForce, out.latForce,
                      out.align);
  return out;
}

struct Reference {
  double torque, longForce, latForce, align, nu;
};

// The model written out in double.
Reference Expected(const PxVehicleTireData& tire, const Tz5TyreModelRecord& record, const Inputs& in,
                   double multiplier, double extraOnBrake) {
  const auto sat = [](double x) { return x - x * x / 3.0 + x * x * x / 27.0; };
  const double mu = double(in.friction) * multiplier * record.m_fGripFactor;
  const bool braking = (in.omega > 0 && in.longSlip < 0) || (in.omega < 0 && in.longSlip > 0);
  const double d = (braking ? extraOnBrake * tire.m_fGripOnBrake + 1.0 : 1.0) * record.m_fLongitudinalFactor;
  const double x = 3.0 * in.normLoad / tire.m_fLatStiffX;
  const double latStiff = in.restLoad * (tire.m_fInitialLatStiffY +
                                         (double(tire.m_fLatStiffY) - tire.m_fInitialLatStiffY) * std::min(1.0, sat(x)));
  const double longStiff = double(c_fG) * tire.m_fLongitudinalStiffnessPerUnitGravity;
  const double t = std::tan(in.latSlip - double(c_fG) * tire.m_fCamberStiffnessPerUnitGravity * in.camber / latStiff);
  const double k = std::sqrt(std::pow(latStiff * t, 2) + std::pow(longStiff * in.longSlip, 2)) / (mu * in.load);
  const double f = std::min(1.0, sat(k));
  double nu = 1.0;
  if (k <= 2.0 * M_PI) {
    const double q = latStiff / c_fG / tire.m_fLongitudinalStiffnessPerUnitGravity;
    nu = 0.5 * (1.0 + q - (1.0 - q) * std::cos(k / 2.0));
  }
  const double f0 = mu * in.load / std::sqrt(double(in.longSlip) * in.longSlip + nu * t * nu * t);
  const double fz = in.longSlip * f * f0 * d;
  const double l = nu * t * f * f0 * record.m_fLateralFactor;
  return {-fz * in.radius, fz, -l, -l * in.latSlip, nu};
}

void ExpectRelative(double actual, double expected, const char* what) {
  EXPECT_NEAR(actual, expected, 1e-4 * std::fabs(expected) + 1e-6) << what;
}

class TyreForceModel : public RacingComponentFixture {
 protected:
  void SetUp() override {
    RacingComponentFixture::SetUp();
    m_pVehicle = std::make_unique<GripVehicle>(*MakeActor("car"), Factory().GetCreationDesc());
    m_oTire.m_fLatStiffX = 2.0f;
    m_oTire.m_fLatStiffY = 18.0f;
    m_oTire.m_fInitialLatStiffY = 6.0f;
    m_oTire.m_fLongitudinalStiffnessPerUnitGravity = 1000.0f;
    m_oTire.m_fRecipLongitudinalStiffnessPerUnitGravity = 1.0f / 1000.0f;
    m_oTire.m_fCamberStiffnessPerUnitGravity = 5.73f;
    m_oTire.m_fGripOnBrake = 0.8f;
    m_oRecord.m_pOwner = m_pVehicle.get();
    m_oTire.m_pUserData = &m_oRecord;
  }
  void TearDown() override {
    m_pVehicle.reset();
    RacingComponentFixture::TearDown();
  }

  std::unique_ptr<GripVehicle> m_pVehicle;
  PxVehicleTireData m_oTire;
  Tz5TyreModelRecord m_oRecord;
};

TEST_F(TyreForceModel, ValuesMatchTheFormulas) {
  struct Case {
    Inputs in;
    float multiplier, extraOnBrake, gripFactor, longFactor, latFactor;
  };
  const auto make = [](float longSlip, float latSlip, float camber, float omega, float normLoad) {
    Inputs in;
    in.longSlip = longSlip;
    in.latSlip = latSlip;
    in.camber = camber;
    in.omega = omega;
    in.normLoad = normLoad;
    in.load = in.restLoad * normLoad;
    return in;
  };
  const Case cases[] = {
      {make(0.05f, 0.02f, 0.0f, 30.0f, 1.0f), 1.0f, 0.0f, 1.0f, 1.0f, 1.0f},
      {make(-0.1f, 0.05f, 0.01f, 30.0f, 0.4f), 1.2f, 0.5f, 0.9f, 1.0f, 1.0f},     // braking, light load
      {make(0.3f, -0.2f, -0.02f, -5.0f, 1.6f), 0.8f, 0.5f, 1.0f, 0.7f, 1.3f},     // reversing, driving against
      {make(0.0f, 0.1f, 0.0f, 12.0f, 2.5f), 1.0f, 0.0f, 0.2f, 1.0f, 0.6f},        // saturated stiffness
      {make(0.002f, 0.0f, 0.03f, 12.0f, 1.0f), 1.0f, 0.0f, 1.0f, 1.0f, 1.0f},      // camber thrust
      {make(1.5f, 0.6f, 0.0f, 50.0f, 1.0f), 1.0f, 0.0f, 1.0f, 1.0f, 1.0f},         // beyond the 2π branch
  };
  for (const Case& c : cases) {
    m_pVehicle->SetGrip(c.multiplier, c.extraOnBrake);
    m_oRecord.m_fGripFactor = c.gripFactor;
    m_oRecord.m_fLongitudinalFactor = c.longFactor;
    m_oRecord.m_fLateralFactor = c.latFactor;
    const Outputs out = Evaluate(m_oTire, c.in);
    const Reference ref = Expected(m_oTire, m_oRecord, c.in, c.multiplier, c.extraOnBrake);
    SCOPED_TRACE(testing::Message() << "slips " << c.in.longSlip << " " << c.in.latSlip << " camber " << c.in.camber);
    ExpectRelative(out.torque, ref.torque, "torque");
    ExpectRelative(out.longForce, ref.longForce, "longitudinal");
    ExpectRelative(out.latForce, ref.latForce, "lateral");
    ExpectRelative(out.align, ref.align, "aligning");
    // The record keeps the lateral force before its negation and the inputs.
    ExpectRelative(m_oRecord.m_fLateralForce, -ref.latForce, "record lateral");
    ExpectRelative(m_oRecord.m_fLongitudinalForce, ref.longForce, "record longitudinal");
    EXPECT_EQ(m_oRecord.m_fAligningMoment, out.align);
    EXPECT_EQ(m_oRecord.m_fFriction, c.in.friction);
    EXPECT_EQ(m_oRecord.m_fNormalisedLoad, c.in.normLoad);
    EXPECT_EQ(m_oRecord.m_fCamber, c.in.camber);
  }
}

TEST_F(TyreForceModel, NoSlipNoCamberLeavesTheRecordForces) {
  // A longitudinal slip of 5e-6 is inside the dead zone, as are the others.
  for (const Inputs& in : {Inputs(), [] { Inputs i; i.longSlip = 5e-6f; i.latSlip = -9e-6f; i.camber = 2e-6f; return i; }()}) {
    m_oRecord.m_fLateralForce = 11.0f;
    m_oRecord.m_fLongitudinalForce = 22.0f;
    m_oRecord.m_fAligningMoment = 33.0f;
    m_oRecord.m_fFriction = 44.0f;
    m_oRecord.m_fCamber = 55.0f;
    EXPECT_TRUE(Evaluate(m_oTire, in).zero());
    EXPECT_EQ(m_oRecord.m_fLateralForce, 11.0f);
    EXPECT_EQ(m_oRecord.m_fLongitudinalForce, 22.0f);
    EXPECT_EQ(m_oRecord.m_fAligningMoment, 33.0f);
    EXPECT_EQ(m_oRecord.m_fFriction, 44.0f);
    EXPECT_EQ(m_oRecord.m_fCamber, 0.0f);  // the camber is written before the exit
  }
  // A lateral slip with a dead-zone longitudinal slip gives no longitudinal force.
  Inputs in;
  in.longSlip = 5e-6f;
  in.latSlip = 0.05f;
  const Outputs out = Evaluate(m_oTire, in);
  EXPECT_EQ(out.longForce, 0.0f);
  EXPECT_EQ(out.torque, 0.0f);
  EXPECT_NE(out.latForce, 0.0f);
}

TEST_F(TyreForceModel, BrakingAgainstTheWheelGripsHarderAlongItOnly) {
  m_pVehicle->SetGrip(1.0f, 0.5f);
  Inputs in;
  in.longSlip = -0.05f;
  in.latSlip = 0.03f;
  in.omega = 0.0f;  // not turning: no brake grip
  const Outputs plain = Evaluate(m_oTire, in);
  in.omega = 20.0f;  // turning forwards, slipping backwards: braking
  const Outputs braking = Evaluate(m_oTire, in);
  const float gain = 1.0f + 0.5f * m_oTire.m_fGripOnBrake;
  EXPECT_NEAR(braking.longForce, plain.longForce * gain, 1e-4f * std::fabs(plain.longForce * gain));
  EXPECT_NEAR(braking.torque, plain.torque * gain, 1e-4f * std::fabs(plain.torque * gain));
  EXPECT_EQ(braking.latForce, plain.latForce);
  EXPECT_EQ(braking.align, plain.align);
  // Driving (slip along the rotation) gains nothing.
  in.longSlip = 0.05f;
  const Outputs driving = Evaluate(m_oTire, in);
  EXPECT_NEAR(driving.longForce, -plain.longForce, 1e-4f * std::fabs(plain.longForce));
}

TEST_F(TyreForceModel, BeyondTwoPiTheBlendIsExactlyOne) {
  Inputs in;
  in.longSlip = 0.8f;
  in.latSlip = 0.4f;
  in.load = 500.0f;  // little grip: the combined slip is far past 2π
  const Outputs out = Evaluate(m_oTire, in);
  const Reference ref = Expected(m_oTire, m_oRecord, in, 1.0, 0.0);
  ASSERT_EQ(ref.nu, 1.0);
  // With ν = 1 and the force saturated: Fz = s × μN / √(s² + tan²α).
  const double t = std::tan(0.4), expected = 0.8 * 500.0 / std::sqrt(0.64 + t * t);
  EXPECT_NEAR(out.longForce, expected, 1e-5 * expected);
}

TEST_F(TyreForceModel, NoGripOrNoLateralStiffnessCarriesNothing) {
  struct Case {
    const char* what;
    float friction, load, restLoad, gripFactor, multiplier, latStiffY, initialLatStiffY;
  };
  const Case cases[] = {
      {"no friction", 0.0f, 3000.0f, 3000.0f, 1.0f, 1.0f, 18.0f, 6.0f},
      {"no load", 1.0f, 0.0f, 3000.0f, 1.0f, 1.0f, 18.0f, 6.0f},
      {"negative load", 1.0f, -50.0f, 3000.0f, 1.0f, 1.0f, 18.0f, 6.0f},
      {"no grip factor", 1.0f, 3000.0f, 3000.0f, 0.0f, 1.0f, 18.0f, 6.0f},
      {"no multiplier", 1.0f, 3000.0f, 3000.0f, 1.0f, 0.0f, 18.0f, 6.0f},
      {"negative friction", -1.0f, 3000.0f, 3000.0f, 1.0f, 1.0f, 18.0f, 6.0f},
      {"no lateral stiffness", 1.0f, 3000.0f, 3000.0f, 1.0f, 1.0f, 0.0f, 0.0f},
      {"no rest load", 1.0f, 3000.0f, 0.0f, 1.0f, 1.0f, 18.0f, 6.0f},
      {"negative stiffness", 1.0f, 3000.0f, 3000.0f, 1.0f, 1.0f, -4.0f, -1.0f},
  };
  for (const Case& c : cases) {
    m_pVehicle->SetGrip(c.multiplier, 0.5f);
    m_oRecord.m_fGripFactor = c.gripFactor;
    m_oTire.m_fLatStiffY = c.latStiffY;
    m_oTire.m_fInitialLatStiffY = c.initialLatStiffY;
    Inputs in;
    in.friction = c.friction;
    in.load = c.load;
    in.restLoad = c.restLoad;
    in.longSlip = -0.1f;
    in.latSlip = 0.1f;
    in.camber = 0.02f;
    const Outputs out = Evaluate(m_oTire, in);
    EXPECT_TRUE(out.zero()) << c.what;
    EXPECT_EQ(m_oRecord.m_fLateralForce, 0.0f) << c.what;
    EXPECT_EQ(m_oRecord.m_fLongitudinalForce, 0.0f) << c.what;
  }
}

TEST_F(TyreForceModel, NothingNonFiniteLeavesIt) {
  const struct {
    const char* what;
    Inputs in;
  } cases[] = {
      {"NaN slip", [] { Inputs i; i.latSlip = c_fNaN; i.longSlip = 0.1f; return i; }()},
      {"infinite slip", [] { Inputs i; i.longSlip = c_fInf; return i; }()},
      {"infinite load", [] { Inputs i; i.latSlip = 0.1f; i.load = c_fInf; return i; }()},
      {"NaN friction", [] { Inputs i; i.latSlip = 0.1f; i.friction = c_fNaN; return i; }()},
      {"NaN radius", [] { Inputs i; i.longSlip = 0.1f; i.radius = c_fNaN; return i; }()},
      {"NaN normalised load", [] { Inputs i; i.latSlip = 0.1f; i.normLoad = c_fNaN; return i; }()},
  };
  for (const auto& c : cases) {
    const Outputs out = Evaluate(m_oTire, c.in);
    EXPECT_TRUE(out.finite()) << c.what;
    EXPECT_TRUE(std::isfinite(m_oRecord.m_fLateralForce)) << c.what;
    EXPECT_TRUE(std::isfinite(m_oRecord.m_fLongitudinalForce)) << c.what;
    EXPECT_TRUE(std::isfinite(m_oRecord.m_fAligningMoment)) << c.what;
  }
}

TEST(TyreForceModelRecord, WithoutRecordOrOwner) {
  PxVehicleTireData tire;
  float torque = 1.0f, longForce = 1.0f, latForce = 1.0f, align = 1.0f;
  Tz5ComputeTyreForce(&tire, 1.0f, 0.1f, 0.1f, 0.0f, 10.0f, 0.3f, 1.0f / 0.3f, 3000.0f, 1.0f, 3000.0f, c_fG,
                      1.0f / c_fG, torque, longForce, latForce, align);
  EXPECT_EQ(torque, 0.0f);
  EXPECT_EQ(longForce, 0.0f);
  EXPECT_EQ(latForce, 0.0f);
  EXPECT_EQ(align, 0.0f);
  // A record without a vehicle counts as multiplier 1 and no brake grip.
  Tz5TyreModelRecord record;
  tire.m_pUserData = &record;
  Tz5ComputeTyreForce(&tire, 1.0f, -0.1f, 0.1f, 0.0f, 10.0f, 0.3f, 1.0f / 0.3f, 3000.0f, 1.0f, 3000.0f, c_fG,
                      1.0f / c_fG, torque, longForce, latForce, align);
  EXPECT_LT(longForce, 0.0f);
  EXPECT_EQ(record.m_fLongitudinalForce, longForce);
}

}  // namespace
}  // namespace Arvenne::Racing
