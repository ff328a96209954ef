#include "engine/physics/bullet/bt_shape_wrappers.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/physics/bullet/bt_actor_wrapper.h"
#include "tests/engine/physics/physics_test_world.h"
#include "tests/support/log_capture.h"

using namespace PhysicsTest;

namespace {

Math::Ray MakeRay(const Vector3& origin, const Vector3& direction, float length = 100.0f) {
  Math::Ray ray;
  ray.origin = origin;
  ray.direction = direction.GetNormalized();
  ray.length = length;
  return ray;
}

// A flat 4 × 4 field at height 0 (samples of 1 m), triangles of material 0
// except those given.
struct Field {
  std::vector<HeightFieldSample> samples = std::vector<HeightFieldSample>(16);
  HeightFieldShapeDesc desc;
  Field() {
    desc.m_uiRows = 4;
    desc.m_uiColumns = 4;
    desc.m_pSamples = samples.data();
    desc.m_uiSampleCount = 16;
  }
};

}  // namespace

TEST(BtShapeWrappers, BoxSphereAndCapsuleGeometry) {
  World world;
  Actor* box = world.Box({0.0f, 0.0f, 0.0f}, {2.0f, 4.0f, 6.0f}, 1.0f);
  EXPECT_EQ(dynamic_cast<BtBoxShapeWrapper*>(box->GetShape(0))->GetHalfExtents(), Vector3(1.0f, 2.0f, 3.0f));
  EXPECT_EQ(box->GetShape(0)->GetDimensions(), Vector3(2.0f, 4.0f, 6.0f));

  Actor* capsule = world.Make(Matrix34(0.0f, 0.0f, 0.0f), {World::CapsuleShape(1.0f, 0.6f)}, 1.0f);
  auto* thin = dynamic_cast<BtCapsuleShapeWrapper*>(capsule->GetShape(0));
  EXPECT_FLOAT_EQ(thin->GetSimulatedHalfHeight(), 0.01f);
  EXPECT_FLOAT_EQ(thin->GetSimulatedRadius(), 0.6f);

  const Matrix34 scaled(Vector3(0.0f, 0.0f, 0.0f), Quaternion(0.0f, 0.0f, 0.0f, 1.0f), Vector3(1.0f, 3.0f, 2.0f));
  Actor* sphere = world.Make(scaled, {World::SphereShape(0.5f)}, 1.0f);
  EXPECT_FLOAT_EQ(dynamic_cast<BtSphereShapeWrapper*>(sphere->GetShape(0))->GetSimulatedRadius(), 1.5f);

  // The scaled box: column lengths times size times the actor's scale.
  Actor* big = world.Make(scaled, {World::BoxShape({2.0f, 4.0f, 6.0f})}, 1.0f);
  EXPECT_EQ(dynamic_cast<BtBoxShapeWrapper*>(big->GetShape(0))->GetHalfExtents(), Vector3(1.0f, 6.0f, 6.0f));
}

TEST(BtShapeWrappers, CapsuleOfHeightTwoSpansPlusMinusOneAlongY) {
  World world;
  Actor* capsule = world.Make(Matrix34(0.0f, 0.0f, 0.0f), {World::CapsuleShape(2.0f, 0.5f)}, 0.0f);
  RaycastHit hit;
  ASSERT_TRUE(capsule->Raycast(hit, MakeRay({0.0f, 5.0f, 0.0f}, {0.0f, -1.0f, 0.0f})));
  EXPECT_NEAR(hit.m_vPosition.y, 1.0f, 1e-4f);
  ASSERT_TRUE(capsule->Raycast(hit, MakeRay({0.0f, -5.0f, 0.0f}, {0.0f, 1.0f, 0.0f})));
  EXPECT_NEAR(hit.m_vPosition.y, -1.0f, 1e-4f);
  ASSERT_TRUE(capsule->Raycast(hit, MakeRay({5.0f, 0.2f, 0.0f}, {-1.0f, 0.0f, 0.0f})));
  EXPECT_NEAR(hit.m_vPosition.x, 0.5f, 1e-4f);
  EXPECT_TRUE(hit.m_vNormal.Equals({1.0f, 0.0f, 0.0f}, 1e-5f));
  const Math::AxisBox bounds = capsule->GetShape(0)->GetWorldBounds();
  EXPECT_NEAR(bounds.max.y, 1.01f, 1e-3f);
  EXPECT_NEAR(bounds.min.x, -0.505f, 1e-3f);
}

TEST(BtShapeWrappers, RestingBoxFaceIsWhereARayMeetsIt) {
  World world;
  world.Ground();
  Actor* box = world.Box({0.3f, -0.2f, 2.5f}, {2.0f, 2.0f, 2.0f}, 5.0f);
  world.Step(600);
  const Vector3 centre = box->GetWorldPositionDirectly();
  EXPECT_NEAR(centre.z, 1.0f, 0.01f);
  RaycastHit hit;
  ASSERT_TRUE(box->Raycast(hit, MakeRay(centre + Vector3(0.2f, 0.1f, 10.0f), {0.0f, 0.0f, -1.0f})));
  EXPECT_NEAR(hit.m_vPosition.z, centre.z + 1.0f, 1e-4f);
  EXPECT_NEAR(hit.m_fDistance, 9.0f, 1e-4f);
}

TEST(BtShapeWrappers, NoMaterialMeansTheScenesDefault) {
  World world;
  ASSERT_EQ(PhysicalMaterialManager::CreateInstance(), 0);
  PhysicalMaterialManager::GetInstance()->SetScene(&world.GetScene());
  Material* fallback = PhysicalMaterialManager::GetInstance()->GetDefaultMaterial();
  ASSERT_NE(fallback, nullptr);
  fallback->SetMask(0x8);
  Actor* box = world.Box({0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}, 0.0f);
  EXPECT_EQ(box->GetShape(0)->GetMaterial(), fallback);
  EXPECT_EQ(box->GetShape(0)->GetFilterData().word1, 0x8u);
  MaterialDesc desc;
  Core::StrongPtr<Material> own;
  ASSERT_EQ(PhysicsFactory::CreateMaterial(desc, own), 0);
  own->SetMask(0x30);
  box->SetMaterial(own.Get());
  EXPECT_EQ(box->GetShape(0)->GetFilterData().word1, 0x30u);
  world.Forget(box);
  PhysicsFactory::DestroyActor(box);
  PhysicalMaterialManager::DestroyInstance();
}

TEST(BtShapeWrappers, QueryFlagOffKeepsTheShapeSimulating) {
  World world;
  world.Ground();
  Actor* box = world.Box({0.0f, 0.0f, 3.0f}, {2.0f, 2.0f, 2.0f}, 1.0f);
  box->GetShape(0)->SetFlag(Shape::E_SCENE_QUERY, false);
  EXPECT_FALSE(box->GetShape(0)->GetFlag(Shape::E_SCENE_QUERY));
  EXPECT_TRUE(box->GetShape(0)->GetFlag(Shape::E_SIMULATION));
  world.Step(300);
  EXPECT_NEAR(box->GetWorldPositionDirectly().z, 1.0f, 0.01f);
  box->GetShape(0)->SetFlag(Shape::E_SIMULATION, false);
  world.Step(60);
  EXPECT_LT(box->GetWorldPositionDirectly().z, 0.5f);
}

TEST(BtShapeWrappers, DestroyingAMiddleShapeKeepsTheOrder) {
  World world;
  Actor* actor = world.Make(Matrix34(0.0f, 0.0f, 0.0f),
                            {World::BoxShape({1.0f, 1.0f, 1.0f}), World::SphereShape(0.5f, 0, Matrix34(2.0f, 0.0f, 0.0f)),
                             World::CapsuleShape(2.0f, 0.3f, 0, Matrix34(-2.0f, 0.0f, 0.0f))},
                            1.0f);
  Shape* first = actor->GetShape(0);
  Shape* last = actor->GetShape(2);
  EXPECT_EQ(actor->GetShape(1)->Destroy(), 0);
  ASSERT_EQ(actor->ShapeCount(), 2);
  EXPECT_EQ(actor->GetShape(0), first);
  EXPECT_EQ(actor->GetShape(1), last);
  EXPECT_EQ(first->GetActor(), actor);
}

TEST(BtShapeWrappers, PlaneNormalAndDistance) {
  World world;
  Actor* ground = world.Ground(2.0f);
  Shape* plane = ground->GetShape(0);
  EXPECT_TRUE(plane->GetPlaneNormal().Equals({0.0f, 0.0f, 1.0f}, 1e-5f));
  EXPECT_NEAR(plane->GetPlaneDistance(), -2.0f, 1e-5f);
  plane->SetPlaneDistance(-3.0f);
  EXPECT_NEAR(plane->GetPlaneDistance(), -3.0f, 1e-5f);
  plane->SetPlaneNormal({0.0f, 1.0f, 0.0f});
  EXPECT_TRUE(plane->GetPlaneNormal().Equals({0.0f, 1.0f, 0.0f}, 1e-5f));
  EXPECT_NEAR(plane->GetPlaneDistance(), -3.0f, 1e-5f);
}

TEST(BtShapeWrappers, HeightFieldSamplesAreCheckedAgainstRowsAndColumns) {
  LogCapture log;
  World world;
  struct Case {
    uint32_t rows, columns, count;
    float rowScale;
    bool ok;
  };
  const Case cases[] = {{4, 4, 16, 1.0f, true},  {1, 4, 16, 1.0f, false}, {4, 1, 16, 1.0f, false},
                        {4, 4, 15, 1.0f, false}, {4, 5, 16, 1.0f, false}, {4, 4, 16, 0.0f, false},
                        {65536, 65536, 16, 1.0f, false}};
  for (const Case& c : cases) {
    Field field;
    field.desc.m_uiRows = c.rows;
    field.desc.m_uiColumns = c.columns;
    field.desc.m_uiSampleCount = c.count;
    field.desc.m_fRowScale = c.rowScale;
    Actor* actor = world.Make(Matrix34(0.0f, 0.0f, 0.0f), {new HeightFieldShapeDesc(field.desc)}, 0.0f);
    EXPECT_EQ(actor != nullptr, c.ok) << c.rows << "x" << c.columns << " " << c.count;
  }
  EXPECT_NE(log.Take().find("Can't create PhysX Shape for actor"), std::string::npos);
}

TEST(BtShapeWrappers, HeightFieldTrianglesDiagonalsHolesAndMaterials) {
  World world;
  Field field;
  // Cell (1, 2): diagonal from (1, 2) to (2, 3), second triangle material 1.
  field.samples[1 * 4 + 2].uiMaterialIndex0 = HeightFieldSample::c_uiDiagonalBit;
  field.samples[1 * 4 + 2].uiMaterialIndex1 = 1;
  // Cell (0, 0): both triangles holes.
  field.samples[0].uiMaterialIndex0 = HeightFieldSample::c_uiHoleMaterial;
  field.samples[0].uiMaterialIndex1 = HeightFieldSample::c_uiHoleMaterial;
  field.samples[3 * 4 + 3].iHeight = 100;  // a corner outside every cell's first sample
  MaterialDesc materialDesc;
  Core::StrongPtr<Material> dirt, gravel;
  ASSERT_EQ(PhysicsFactory::CreateMaterial(materialDesc, dirt), 0);
  ASSERT_EQ(PhysicsFactory::CreateMaterial(materialDesc, gravel), 0);
  dirt->SetMask(0x10);
  gravel->SetMask(0x20);
  field.desc.m_aMaterials.push_back(dirt.Get());
  field.desc.m_aMaterials.push_back(gravel.Get());
  field.desc.m_fHeightScale = 0.01f;
  Actor* terrain = world.Make(Matrix34(0.0f, 0.0f, 0.0f), {new HeightFieldShapeDesc(field.desc)}, 0.0f);
  ASSERT_NE(terrain, nullptr);
  auto* shape = dynamic_cast<BtHeightFieldShapeWrapper*>(terrain->GetShape(0));
  ASSERT_NE(shape, nullptr);
  EXPECT_EQ(shape->GetFilterData().word1, 0x30u);

  const uint32_t cell = 1 * 4 + 2;
  Vector3 corners[3];
  ASSERT_TRUE(shape->GetTriangle(cell * 2, corners));
  // Both triangles of the cell share the diagonal (1, 2)-(2, 3).
  const Vector3 start(1.0f, -2.0f, 0.0f), end(2.0f, -3.0f, 0.0f);
  auto hasCorner = [&](const Vector3& p) {
    return corners[0].Equals(p, 1e-6f) || corners[1].Equals(p, 1e-6f) || corners[2].Equals(p, 1e-6f);
  };
  EXPECT_TRUE(hasCorner(start) && hasCorner(end));
  ASSERT_TRUE(shape->GetTriangle(cell * 2 + 1, corners));
  EXPECT_TRUE(hasCorner(start) && hasCorner(end));
  EXPECT_EQ(shape->GetTriangleMaterialIndex(cell * 2 + 1), 1u);
  EXPECT_EQ(shape->GetFaceMask(cell * 2 + 1), 0x20u);
  EXPECT_EQ(shape->GetFaceMask(cell * 2), 0x10u);
  EXPECT_FALSE(shape->GetTriangle(0, corners));
  EXPECT_FALSE(shape->GetTriangle(1, corners));
  EXPECT_FALSE(shape->GetTriangle(3 * 2, corners));  // column 3 starts no cell

  // Rays: the triangle hit gives its index and mask; a hole lets the ray pass.
  RaycastHit hit;
  ASSERT_TRUE(terrain->Raycast(hit, MakeRay({1.8f, -2.2f, 5.0f}, {0.0f, 0.0f, -1.0f})));
  EXPECT_EQ(hit.m_uiFaceIndex / 2, cell);
  EXPECT_NEAR(hit.m_vPosition.z, 0.0f, 1e-5f);
  EXPECT_TRUE(hit.m_vNormal.Equals({0.0f, 0.0f, 1.0f}, 1e-5f));
  EXPECT_EQ(hit.m_uiMaterialMask, shape->GetFaceMask(hit.m_uiFaceIndex));
  EXPECT_FALSE(terrain->Raycast(hit, MakeRay({0.5f, -0.5f, 5.0f}, {0.0f, 0.0f, -1.0f})));
  // A slanted ray crossing cells finds the first surface it meets.
  ASSERT_TRUE(terrain->Raycast(hit, MakeRay({-1.0f, -1.5f, 1.0f}, {1.0f, 0.0f, -0.4f})));
  EXPECT_NEAR(hit.m_vPosition.x, 1.5f, 1e-4f);
}

TEST(BtShapeWrappers, HeightFieldSamplesCanChange) {
  LogCapture log;
  World world;
  Field field;
  Actor* terrain = world.Make(Matrix34(0.0f, 0.0f, 0.0f), {new HeightFieldShapeDesc(field.desc)}, 0.0f);
  Shape* shape = terrain->GetShape(0);
  std::vector<HeightFieldSample> raised(4);
  for (HeightFieldSample& sample : raised) sample.iHeight = 2;
  HeightFieldShapeDesc change;
  change.m_uiRows = 2;
  change.m_uiColumns = 2;
  change.m_pSamples = raised.data();
  change.m_uiSampleCount = 4;
  EXPECT_EQ(shape->ModifySamples(1, 1, change), 0);
  RaycastHit hit;
  ASSERT_TRUE(terrain->Raycast(hit, MakeRay({1.5f, -1.5f, 5.0f}, {0.0f, 0.0f, -1.0f})));
  EXPECT_NEAR(hit.m_vPosition.z, 2.0f, 1e-5f);
  EXPECT_EQ(shape->ModifySamples(3, 3, change), 0x10000);
  change.m_uiSampleCount = 3;
  EXPECT_EQ(shape->ModifySamples(0, 0, change), 0x10000);
  EXPECT_EQ(log.Errors().size(), 2u);
}

TEST(BtShapeWrappers, BuilderTable) {
  const uint32_t kinds[] = {1, 2, 3, 4, 5, 6, 7};
  int index = 0;
  for (const BtUtility::CreateShapeHelper* helper = BtUtility::pCreationHelper;
       helper->pfnBuild != nullptr && index < 7; ++helper)
    EXPECT_EQ(helper->uiKind, kinds[index++]);
  EXPECT_EQ(index, 7);
  EXPECT_EQ(BtUtility::pCreationHelper[7].pfnBuild, nullptr);
  EXPECT_NE(BtUtility::FindShapeBuilder(4), nullptr);
  EXPECT_NE(BtUtility::FindShapeBuilder(5), nullptr);
  EXPECT_EQ(BtUtility::FindShapeBuilder(8), nullptr);
}
