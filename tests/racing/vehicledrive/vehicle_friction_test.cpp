// Wheel rays, the friction table and the material lookup.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/racing/vehicledrive/drive_fixtures.h"
#include "tests/support/log_capture.h"

namespace Arvenne::Racing::Testing {
namespace {

TEST(VehicleFriction, TableLayoutAndBounds) {
  PxVehicleTireFrictionTable* table = PxVehicleTireFrictionTable::allocate(4, 3);
  ASSERT_NE(table, nullptr);
  int materials[3];
  const void* handles[3] = {&materials[0], &materials[1], &materials[2]};
  const uint32_t ids[3] = {0, 1, 2};
  ASSERT_EQ(table->setup(4, 3, handles, ids), 0);
  for (uint32_t s = 0; s < 3; ++s)
    for (uint32_t t = 0; t < 4; ++t) EXPECT_EQ(table->getFriction(s, t), 1.0f);
  ASSERT_EQ(table->setFriction(2, 1, 0.7f), 0);
  // Surface-major: (2, 1) is element 2 × 4 + 1 = 9 of the frictions.
  EXPECT_EQ(table->getFrictionPairs()[9], 0.7f);
  EXPECT_EQ(table->getFriction(2, 1), 0.7f);

  LogCapture log;
  EXPECT_EQ(table->getFriction(3, 0), 1.0f);
  EXPECT_EQ(table->getFriction(0, 4), 1.0f);
  EXPECT_NE(table->setFriction(3, 0, 0.2f), 0);
  EXPECT_NE(table->setFriction(0, 0, std::numeric_limits<float>::infinity()), 0);
  EXPECT_NE(table->setup(5, 3, handles, ids), 0);
  EXPECT_EQ(log.Errors().size(), 5u);
  EXPECT_EQ(table->getFriction(0, 0), 1.0f);
  EXPECT_EQ(table->getFriction(2, 1), 0.7f);
  table->release();
  EXPECT_EQ(PxVehicleTireFrictionTable::allocate(70000, 2), nullptr);
}

TEST(VehicleFriction, MaterialLookup) {
  std::vector<uint64_t> storage(300);
  std::vector<const void*> handles(300);
  std::vector<uint32_t> ids(300);
  for (uint32_t i = 0; i < 300; ++i) {
    handles[i] = &storage[i];
    ids[i] = 299 - i;
  }
  PxVehicleTireFrictionTable* table = PxVehicleTireFrictionTable::allocate(1, 300);
  ASSERT_EQ(table->setup(1, 256, handles.data(), ids.data()), 0);
  PxVehicleMaterialLookup lookup;
  ASSERT_EQ(lookup.build(*table), 0);
  for (uint32_t i = 0; i < 256; ++i) ASSERT_EQ(lookup.getSurfaceType(handles[i]), 299 - i);
  int stranger = 0;
  EXPECT_EQ(lookup.getSurfaceType(&stranger), 0u);
  EXPECT_EQ(lookup.getSurfaceType(nullptr), 0u);
  // Neighbouring 8-byte handles spread best with a shift of 2 or more.
  EXPECT_GE(lookup.m_uiShift, 2u);

  ASSERT_EQ(table->setup(1, 300, handles.data(), ids.data()), 0);
  LogCapture log;
  EXPECT_NE(lookup.build(*table), 0);
  EXPECT_EQ(log.Errors().size(), 1u);
  EXPECT_EQ(lookup.getSurfaceType(handles[3]), 0u);
  table->release();
}

TEST(VehicleFriction, UnknownMaterialMeansSurfaceZeroAndOutOfRangeTypesAreCaught) {
  SampleDrive car;
  car.build();
  // The table knows another material only: the ground's maps to surface 0.
  int otherMaterial = 0;
  const void* materials[1] = {&otherMaterial};
  const uint32_t ids[1] = {0};
  car.m_pFriction->setup(2, 1, materials, ids);
  car.m_pFriction->setFriction(0, 0, 0.8f);
  car.m_pFriction->setFriction(0, 1, 0.8f);
  car.m_lookup.build(*car.m_pFriction);
  car.step();
  EXPECT_EQ(car.m_aWheelResults[0].m_uiTireSurfaceType, 0u);
  EXPECT_FLOAT_EQ(car.m_aWheelResults[0].m_fSurfaceFriction, 0.8f);
  EXPECT_EQ(car.m_aWheelResults[0].m_pTireSurfaceMaterial, car.m_ground.material());

  // A lookup whose surface ids run past the table is caught by the table.
  const void* ground[1] = {car.m_ground.material()};
  const uint32_t badIds[1] = {7};
  car.m_pFriction->setup(2, 1, ground, badIds);
  car.m_lookup.build(*car.m_pFriction);
  LogCapture log;
  car.step();
  EXPECT_FALSE(log.Errors().empty());
  EXPECT_EQ(car.m_aWheelResults[0].m_uiTireSurfaceType, 7u);
  EXPECT_FLOAT_EQ(car.m_aWheelResults[0].m_fSurfaceFriction, 1.0f);
}

TEST(VehicleFriction, RaysUseTheRecordsThatSuffice) {
  SampleDrive car;
  car.build();
  PxVehicleDrive4W* vehicles[1] = {car.m_pDrive};
  PxVehicleRaycastResult records[6];
  for (PxVehicleRaycastResult& r : records) r.m_bHasBlock = 1;

  suspensionRaycasts(car.m_ground, 1, vehicles, 6, records, 0x20);
  ASSERT_EQ(car.m_ground.m_aRays.size(), 4u);
  EXPECT_EQ(car.m_pDrive->m_wheelsDynData.getBlock(0).m_pRaycastResults, records);
  EXPECT_TRUE(records[0].m_bHasBlock);
  EXPECT_FALSE(records[4].m_bHasBlock);  // two left over, cleared
  EXPECT_FALSE(records[5].m_bHasBlock);
  const PxVehicleWheelRay& ray = car.m_ground.m_aRays[0];
  const PxVehicleSuspensionData& susp = car.m_pDrive->m_wheelsSimData.getSuspensionData(0);
  EXPECT_FLOAT_EQ(ray.m_fLength, susp.m_fMaxCompression + susp.m_fMaxDroop + 3.0f * car.m_car.m_fWheelRadius);
  EXPECT_EQ(ray.m_direction, Vector3(0.0f, 0.0f, -1.0f));
  EXPECT_EQ(ray.m_uiQueryFlags, 0x20u);
  EXPECT_EQ(ray.m_uiMaxTouches, 3u);
  EXPECT_EQ(ray.m_uiHitFlags, 15u);
  const Vector3 centre = car.m_chassis.m_pose.transform(car.m_car.m_aWheelPositions[0]);
  EXPECT_NEAR(ray.m_origin.z, centre.z + car.m_car.m_fWheelRadius + susp.m_fMaxCompression, 1e-5f);
  EXPECT_EQ(car.m_ground.m_iExecutes, 1);

  // Three records are too few: no rays, the cached contact of the last step serves.
  car.step();
  car.m_ground.m_aRays.clear();
  suspensionRaycasts(car.m_ground, 1, vehicles, 3, records, 0);
  EXPECT_TRUE(car.m_ground.m_aRays.empty());
  EXPECT_EQ(car.m_pDrive->m_wheelsDynData.getBlock(0).m_pRaycastResults, nullptr);
  PxVehicleWheelQueryResultBuffer buffer{car.m_aWheelResults, 4};
  const float before = car.m_chassis.m_pose.p.z;
  ASSERT_EQ(updateVehicles(car.m_fTimestep, Vector3(0.0f, 0.0f, -car.gravityLength()), *car.m_pFriction, car.m_lookup,
                           1, vehicles, &buffer),
            0);
  EXPECT_FALSE(car.m_aWheelResults[0].m_bIsInAir);
  EXPECT_EQ(car.m_aWheelResults[0].m_pTireContactActor, nullptr);  // no actor from the cache
  EXPECT_EQ(car.m_aWheelResults[0].m_uiTireSurfaceType, 0xFFFFFFFFu);
  EXPECT_NEAR(car.m_chassis.m_pose.p.z, before, 1e-3f);

  // A vehicle that is not to be raycast consumes nothing.
  car.m_ground.m_aRays.clear();
  const uint8_t skip[1] = {0};
  suspensionRaycasts(car.m_ground, 1, vehicles, 6, records, 0, skip);
  EXPECT_TRUE(car.m_ground.m_aRays.empty());
  EXPECT_EQ(car.m_pDrive->m_wheelsDynData.getBlock(0).m_pRaycastResults, nullptr);

  // Attaching a buffer directly needs as many records as the block has wheels.
  LogCapture log;
  EXPECT_NE(setSuspensionQueryResults(vehicles, 3, records), 0);
  EXPECT_EQ(setSuspensionQueryResults(vehicles, 4, records), 0);
  EXPECT_EQ(car.m_pDrive->m_wheelsDynData.getBlock(0).m_pRaycastResults, records);
  EXPECT_FALSE(records[0].m_bHasBlock);
}

TEST(VehicleFriction, DynamicGroundAndOriginShift) {
  SampleDrive car;
  car.build();
  car.step();
  PxVehicleDrive4W* vehicles[1] = {car.m_pDrive};
  EXPECT_FALSE(isOnDynamicActor(car.m_pDrive->m_wheelsSimData, car.m_pDrive->m_wheelsDynData, &car.m_ground));
  car.m_ground.m_eKind = PxVehicleActorKind::eDYNAMIC;
  EXPECT_TRUE(isOnDynamicActor(car.m_pDrive->m_wheelsSimData, car.m_pDrive->m_wheelsDynData, &car.m_ground));
  car.m_ground.m_eKind = PxVehicleActorKind::eKINEMATIC;
  EXPECT_TRUE(isOnDynamicActor(car.m_pDrive->m_wheelsSimData, car.m_pDrive->m_wheelsDynData, &car.m_ground));

  // A dynamic ground is pushed down by the wheels, a kinematic one is not.
  car.m_ground.m_aForces.clear();
  car.step();
  EXPECT_TRUE(car.m_ground.m_aForces.empty());
  car.m_ground.m_eKind = PxVehicleActorKind::eDYNAMIC;
  car.step();
  ASSERT_EQ(car.m_ground.m_aForces.size(), 4u * car.m_uiSubSteps);
  EXPECT_LT(car.m_ground.m_aForces[0].z, 0.0f);

  // The cached plane z = 0 moved by -shift becomes z = -shift.z.
  const PxVehicleWheels4DynData& block = car.m_pDrive->m_wheelsDynData.getBlock(0);
  const Vector3 hit = car.m_aRayResults[1].m_block.m_position;
  shiftVehicleOrigin(Vector3(5.0f, -3.0f, 2.0f), 1, vehicles);
  EXPECT_FLOAT_EQ(block.m_aafCachedHitPlanes[1][2], 1.0f);
  EXPECT_FLOAT_EQ(block.m_aafCachedHitPlanes[1][3], 2.0f);
  EXPECT_EQ(car.m_aRayResults[1].m_block.m_position, hit - Vector3(5.0f, -3.0f, 2.0f));
}

}  // namespace
}  // namespace Arvenne::Racing::Testing
