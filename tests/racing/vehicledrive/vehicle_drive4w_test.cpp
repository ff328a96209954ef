// Creation, set-up, rest state and release of the drive object; the model
// globals; sprung masses.
#include <gtest/gtest.h>

#include <limits>

#include "tests/racing/vehicledrive/drive_fixtures.h"
#include "tests/support/log_capture.h"

namespace Arvenne::Racing::Testing {
namespace {

TEST(VehicleDrive4W, CreationOfFourAndThreeWheels) {
  PxVehicleDrive4W* four = createDrive4W(4);
  ASSERT_NE(four, nullptr);
  EXPECT_EQ(four->m_wheelsSimData.m_uiNbWheels4, 1u);
  EXPECT_EQ(four->m_wheelsSimData.m_uiNbActiveWheels, 4u);
  EXPECT_EQ(four->m_uiOnConstraintReleaseCounter, 1u);
  for (uint32_t i = 0; i < 4; ++i) {
    EXPECT_TRUE(four->m_wheelsSimData.getIsWheelActive(i));
    EXPECT_EQ(four->m_wheelsSimData.getWheelShapeMapping(i), static_cast<int32_t>(i));
  }
  EXPECT_EQ(four->m_uiType, 0u);
  EXPECT_EQ(four->getConcreteType(), 513u);
  EXPECT_EQ(four->getBaseFlags(), 3u);
  EXPECT_STREQ(four->getConcreteTypeName(), "PxVehicleDrive4W");
  EXPECT_TRUE(four->isKindOf("PxVehicleDrive4W"));
  EXPECT_TRUE(four->isKindOf("PxBase"));
  EXPECT_FALSE(four->isKindOf("PxVehicleDrive"));
  // The base drive class answers for itself.
  EXPECT_TRUE(four->PxVehicleDrive::isKindOf("PxVehicleDrive"));
  EXPECT_TRUE(four->PxVehicleDrive::isKindOf("PxBase"));
  EXPECT_FALSE(four->PxVehicleDrive::isKindOf("PxVehicleDrive4W"));
  EXPECT_STREQ(four->PxVehicleDrive::getConcreteTypeName(), "PxVehicleDrive");
  EXPECT_EQ(four->getHooks(), nullptr);
  EXPECT_EQ(four->m_wheelsDynData.m_pTireForceCalculator->m_pfnShader, &PxVehicleComputeTireForceDefault);
  EXPECT_EQ(four->m_driveDynData.m_uiCurrentGear, PxVehicleGearsData::eNEUTRAL);
  EXPECT_FLOAT_EQ(four->m_driveSimData.getDiffData().m_fFrontRearSplit, 0.45f);
  EXPECT_NE(four->m_wheelsDynData.getVehicleConstraint(), nullptr);
  EXPECT_FLOAT_EQ(four->m_wheelsDynData.getVehicleConstraint()->m_data.m_fSuspLimitStiffness, 10000.0f);
  four->release();

  PxVehicleDrive4W* three = createDrive4W(3);
  ASSERT_NE(three, nullptr);
  EXPECT_EQ(three->m_wheelsSimData.m_uiNbWheels4, 1u);
  EXPECT_FALSE(three->m_wheelsSimData.getIsWheelActive(3));
  EXPECT_EQ(three->m_wheelsSimData.getBlock(0).m_auiWheelShapeMap[3], 255);
  EXPECT_EQ(three->m_wheelsSimData.getWheelShapeMapping(3), -1);
  releaseDrive(three);

  PxVehicleDrive4W* nine = createDrive4W(9);
  ASSERT_NE(nine, nullptr);
  EXPECT_EQ(nine->m_uiOnConstraintReleaseCounter, 3u);
  EXPECT_FALSE(nine->m_wheelsSimData.getIsWheelActive(9));
  releaseDrive(nine);

  LogCapture log;
  EXPECT_EQ(createDrive4W(0), nullptr);
  EXPECT_EQ(createDrive4W(21), nullptr);
  EXPECT_EQ(log.Errors().size(), 2u);
}

// Counts the releases of a block constraint and hands them back later, as
// a physics binding may.
class DeferredLink : public PxVehicleConstraintLink {
 public:
  explicit DeferredLink(PxVehicleConstraintShader* shader) : m_pShader(shader) {}
  void markDirty() override { ++m_iDirty; }
  void release() override { ++m_iReleases; }
  void finish() { m_pShader->onConstraintRelease(); }
  PxVehicleConstraintShader* m_pShader;
  int m_iDirty = 0, m_iReleases = 0;
};

TEST(VehicleDrive4W, ReleaseFreesWithTheLastConstraint) {
  PxVehicleDrive4W* drive = createDrive4W(6);
  ASSERT_NE(drive, nullptr);
  DeferredLink first(drive->m_wheelsDynData.getBlock(0).m_pVehicleConstraints);
  first.m_pShader->attachLink(&first);
  // Block 1 has no link: its release is counted at once; block 0 waits.
  releaseDrive(drive);
  EXPECT_EQ(first.m_iReleases, 1);
  EXPECT_EQ(drive->m_uiOnConstraintReleaseCounter, 1u);
  first.finish();  // frees the drive (ASan reports a leak or double free otherwise)
}

TEST(VehicleDrive4W, SetUpCopiesAndBindsAndRefusesIncompleteWheels) {
  SampleDrive car;
  car.build();
  PxVehicleDrive4W& drive = *car.m_pDrive;
  EXPECT_EQ(drive.m_pActor, &car.m_chassis);
  EXPECT_EQ(drive.m_pRaySource, &car.m_ground);
  EXPECT_EQ(drive.m_bSetUp, 1);
  EXPECT_FLOAT_EQ(drive.m_wheelsSimData.getWheelData(2).m_fRadius, car.m_car.m_fWheelRadius);
  EXPECT_FLOAT_EQ(drive.m_driveSimData.getEngineData().m_fPeakTorque, car.m_car.m_fPeakTorque);
  const auto& rows = drive.m_wheelsDynData.getVehicleConstraint()->m_data;
  EXPECT_EQ(rows.m_aSuspTravelDirections[1], Vector3(0.0f, 0.0f, -1.0f));
  EXPECT_EQ(rows.m_aTireForceAppOffsets[3], drive.m_wheelsSimData.getTireForceAppPointOffset(3));
  EXPECT_EQ(drive.m_wheelsDynData.m_pTireForceCalculator->m_ppShaderData[2],
            &drive.m_wheelsSimData.getBlock(0).m_tires[2]);
  EXPECT_TRUE(car.m_chassis.m_aShapePoses.empty());  // the sample car's wheels have no shapes

  // Wheels with shapes get their pose at the centre of mass moved by the wheel offset.
  PxVehicleWheelsSimData* wheels = PxVehicleWheelsSimData::allocate(4);
  PxVehicleWheelData wheel;
  wheel.m_fRadius = 0.3f;
  for (uint32_t i = 0; i < 4; ++i) wheels->setWheelData(i, wheel);
  wheels->setWheelCentreOffset(2, Vector3(1.0f, 2.0f, 3.0f));
  ChassisDouble chassis;
  chassis.m_cmLocal.p = Vector3(0.0f, 0.0f, 0.5f);
  PxVehicleDrive4W* other = createDrive4W(4);
  ASSERT_EQ(setupDrive4W(other, nullptr, &chassis, *wheels, PxVehicleDriveSimData4W(), 0, nullptr, nullptr), 0);
  ASSERT_EQ(chassis.m_aShapePoses.size(), 4u);
  EXPECT_EQ(chassis.m_aShapePoses[2].first, 2u);
  EXPECT_EQ(chassis.m_aShapePoses[2].second.p, Vector3(1.0f, 2.0f, 3.5f));
  releaseDrive(other);

  // A wheel that never got its data, or records for another wheel count, are refused.
  PxVehicleWheelsSimData* incomplete = PxVehicleWheelsSimData::allocate(4);
  incomplete->setWheelData(0, wheel);
  PxVehicleWheelsSimData* five = PxVehicleWheelsSimData::allocate(5);
  PxVehicleDrive4W* fresh = createDrive4W(4);
  LogCapture log;
  EXPECT_NE(setupDrive4W(fresh, nullptr, &chassis, *incomplete, PxVehicleDriveSimData4W(), 0, nullptr, nullptr), 0);
  EXPECT_NE(setupDrive4W(fresh, nullptr, &chassis, *five, PxVehicleDriveSimData4W(), 0, nullptr, nullptr), 0);
  EXPECT_NE(setupDrive4W(fresh, nullptr, nullptr, *wheels, PxVehicleDriveSimData4W(), 0, nullptr, nullptr), 0);
  EXPECT_EQ(log.Errors().size(), 3u);
  EXPECT_EQ(fresh->m_bSetUp, 0);
  releaseDrive(fresh);
  wheels->free();
  incomplete->free();
  five->free();
}

TEST(VehicleDrive4W, RestStateResetsChassisAndWheelsButKeepsTheIgnition) {
  SampleDrive car;
  car.build();
  car.startInGear(PxVehicleGearsData::eTHIRD);
  car.dyn().setAnalogInput(PxVehicleDriveDynData::eANALOG_INPUT_ACCEL, 1.0f);
  car.run(1.0f);
  car.m_chassis.m_linear = Vector3(1.0f, 2.0f, 3.0f);
  ASSERT_NE(car.m_pDrive->m_wheelsDynData.getWheelRotationSpeed(0), 0.0f);
  car.m_pDrive->setToRestState();
  EXPECT_EQ(car.m_chassis.m_iResets, 1);
  EXPECT_EQ(car.m_chassis.m_linear, Vector3(0.0f));
  for (uint32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(car.m_pDrive->m_wheelsDynData.getWheelRotationSpeed(i), 0.0f);
    EXPECT_EQ(car.m_pDrive->m_wheelsDynData.getWheelRotationAngle(i), 0.0f);
  }
  EXPECT_EQ(car.m_pDrive->m_wheelsDynData.getBlock(0).m_pRaycastResults, nullptr);
  EXPECT_EQ(car.dyn().m_uiIgnitionState, PxVehicleDriveDynData::eIGNITION_RUNNING);
  EXPECT_EQ(car.dyn().m_uiCurrentGear, PxVehicleGearsData::eNEUTRAL);
  EXPECT_FLOAT_EQ(car.dyn().m_fShiftDuration, 0.16f);

  // A kinematic chassis is not touched.
  car.m_chassis.m_bKinematic = true;
  car.m_pDrive->setToRestState();
  EXPECT_EQ(car.m_chassis.m_iResets, 1);
}

TEST(VehicleDrive4W, ModelGlobals) {
  ASSERT_EQ(setBasisVectors(Vector3(0.0f, 0.0f, 1.0f), Vector3(0.0f, -1.0f, 0.0f)), 0);
  const PxVehicleModelGlobals& g = getVehicleModelGlobals();
  EXPECT_EQ(g.m_right, Vector3(1.0f, 0.0f, 0.0f));
  EXPECT_EQ(g.m_iUpAxis, 2);
  EXPECT_EQ(g.m_iForwardAxis, 1);
  EXPECT_EQ(g.m_iRightAxis, 0);
  EXPECT_EQ(g.m_fUpSign, 1.0f);
  EXPECT_EQ(g.m_fForwardSign, -1.0f);
  EXPECT_EQ(g.m_fRightSign, 1.0f);

  ASSERT_EQ(setBasisVectors(Vector3(0.0f, 0.0f, 1.0f), Vector3(0.6f, 0.8f, 0.0f)), 0);
  EXPECT_EQ(g.m_iForwardAxis, -1);
  EXPECT_EQ(g.m_iRightAxis, -1);

  ASSERT_EQ(initVehicleModel(2.0f), 0);
  EXPECT_EQ(g.m_fToleranceLength, 2.0f);
  EXPECT_EQ(g.m_fMinLatSpeedForTireModel, 2.0f);
  EXPECT_EQ(g.m_fStickyThresholdSpeed, 2.0f);
  EXPECT_EQ(g.m_fWheelAngleBlendThreshold, 10.0f);
  EXPECT_FLOAT_EQ(g.m_fRecipWheelAngleBlendThreshold, 0.1f);
  closeVehicleModel();
  EXPECT_EQ(g.m_fToleranceLength, 0.0f);
  EXPECT_EQ(g.m_fWheelAngleBlendThreshold, 0.0f);

  LogCapture log;
  EXPECT_NE(initVehicleModel(0.0f), 0);
  EXPECT_NE(setUpdateMode(2), 0);
  EXPECT_NE(setBasisVectors(Vector3(std::numeric_limits<float>::quiet_NaN()), Vector3(0.0f, -1.0f, 0.0f)), 0);
  EXPECT_EQ(log.Errors().size(), 3u);
  EXPECT_EQ(setUpdateMode(1), 0);
  EXPECT_EQ(g.m_uiUpdateMode, 1u);
  setUpdateMode(0);
  setBasisVectors(Vector3(0.0f, 0.0f, 1.0f), Vector3(0.0f, -1.0f, 0.0f));
}

TEST(VehicleDrive4W, SprungMasses) {
  const float M = 1200.0f;
  {
    // Two wheels 0 and 2 m along the forward axis, centre of mass at 0.5 m.
    const Vector3 points[4] = {Vector3(9.0f), Vector3(0.0f, 0.0f, 0.3f), Vector3(9.0f), Vector3(0.0f, 2.0f, 0.1f)};
    float masses[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
    ASSERT_EQ(computeSprungMasses(2, points, Vector3(0.0f, 0.5f, 0.7f), M, 2, masses), 0);
    EXPECT_FLOAT_EQ(masses[1], 0.75f * M);
    EXPECT_FLOAT_EQ(masses[3], 0.25f * M);
    EXPECT_EQ(masses[0], -1.0f);
    EXPECT_EQ(masses[2], -1.0f);
  }
  {
    const Vector3 points[4] = {{1.0f, -1.5f, 0.0f}, {-1.0f, -1.5f, 0.0f}, {1.0f, 1.5f, 0.0f}, {-1.0f, 1.5f, 0.0f}};
    float masses[4];
    ASSERT_EQ(computeSprungMasses(4, points, Vector3(0.0f, 0.0f, 0.4f), M, 2, masses), 0);
    for (float m : masses) EXPECT_NEAR(m, M / 4.0f, 1e-3f);
  }
  {
    // Three points: the moment balance alone.
    const Vector3 points[3] = {{0.0f, -1.0f, 0.0f}, {1.0f, 1.0f, 0.0f}, {-1.0f, 1.0f, 0.0f}};
    float masses[3];
    ASSERT_EQ(computeSprungMasses(3, points, Vector3(0.0f, 0.0f, 0.0f), M, 2, masses), 0);
    EXPECT_NEAR(masses[0], 600.0f, 1e-2f);
    EXPECT_NEAR(masses[1], 300.0f, 1e-2f);
    EXPECT_NEAR(masses[2], 300.0f, 1e-2f);
  }
  {
    float one = 0.0f;
    const Vector3 point(3.0f);
    ASSERT_EQ(computeSprungMasses(1, &point, Vector3(0.0f), M, 2, &one), 0);
    EXPECT_EQ(one, M);
  }
  // Failures leave the outputs untouched.
  Vector3 many[19];
  for (int i = 0; i < 19; ++i) many[i] = Vector3(static_cast<float>(i), static_cast<float>(i * i % 7), 0.0f);
  const Vector3 coincident[4] = {Vector3(0.0f), Vector3(1.0f, 1.0f, 0.0f), Vector3(0.0f), Vector3(1.0f, 1.0f, 5.0f)};
  const Vector3 inLine[4] = {{0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 2.0f, 0.0f}, {0.0f, 3.0f, 0.0f}};
  struct Case {
    const char* what;
    uint32_t count;
    const Vector3* points;
    uint32_t axis;
  } cases[] = {
      {"19 points", 19, many, 2},
      {"no point", 0, many, 2},
      {"coincident two-wheel points", 2, coincident, 2},
      {"points on one line", 4, inLine, 2},
      {"three points on one line", 3, inLine, 2},
      {"gravity axis 3", 4, inLine, 3},
  };
  for (const Case& c : cases) {
    float masses[19];
    for (float& m : masses) m = -7.0f;
    LogCapture log;
    EXPECT_NE(computeSprungMasses(c.count, c.points, Vector3(0.0f, 1.0f, 0.0f), M, c.axis, masses), 0) << c.what;
    EXPECT_EQ(log.Errors().size(), 1u) << c.what;
    for (float m : masses) EXPECT_EQ(m, -7.0f) << c.what;
  }
  // 18 points are allowed (21 unknowns).
  float masses[18];
  EXPECT_EQ(computeSprungMasses(18, many, Vector3(8.0f, 3.0f, 0.0f), M, 2, masses), 0);
}

}  // namespace
}  // namespace Arvenne::Racing::Testing
