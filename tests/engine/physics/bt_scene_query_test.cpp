#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>
#include <vector>

#include "engine/physics/bullet/bt_actor_wrapper.h"
#include "engine/physics/bullet/bt_scene_wrapper.h"
#include "tests/engine/physics/physics_test_world.h"
#include "tests/support/log_capture.h"

using namespace PhysicsTest;

namespace {

Math::Ray Down(float x, float y, float z = 5.0f, float length = 100.0f) {
  return Math::Ray({x, y, z}, {0.0f, 0.0f, -1.0f}, length);
}

Core::StrongPtr<Material> MakeMaterial(uint32_t mask) {
  Core::StrongPtr<Material> material;
  EXPECT_EQ(PhysicsFactory::CreateMaterial(MaterialDesc(), material), 0);
  if (material) material->SetMask(mask);
  return material;
}

// A flat 4 × 4 field at height 0 spanning x 0..3, y -3..0; every triangle
// takes material index `index`.
struct Field {
  std::vector<HeightFieldSample> samples = std::vector<HeightFieldSample>(16);
  HeightFieldShapeDesc desc;
  explicit Field(uint8_t index = 0) {
    for (HeightFieldSample& sample : samples) sample.uiMaterialIndex0 = sample.uiMaterialIndex1 = index;
    desc.m_uiRows = 4;
    desc.m_uiColumns = 4;
    desc.m_pSamples = samples.data();
    desc.m_uiSampleCount = 16;
  }
};

ShapeDesc* BoxWithMaterial(const Vector3& size, Material* material, int group = 0) {
  ShapeDesc* shape = World::BoxShape(size, group);
  if (material != nullptr) shape->m_aMaterials.push_back(material);
  return shape;
}

}  // namespace

// Terrain whose triangles carry their own materials over a box: the query's
// material mask decides which surface the ray stops at.
TEST(BtSceneQuery, HeightFieldTrianglesAreFilteredByTheirOwnMaterial) {
  World world;
  Core::StrongPtr<Material> bare = MakeMaterial(0x0), gravel = MakeMaterial(0x4), grass = MakeMaterial(0x2);
  // Field A: every triangle material 0 (mask 0). Field B (placed at x 10):
  // material 1 (mask 4) of a list whose other material has mask 2; field C
  // (x 20): material index 5, beyond its list.
  Field a(0), b(1), c(5);
  a.desc.m_aMaterials.push_back(bare.Get());
  b.desc.m_aMaterials.push_back(grass.Get());
  b.desc.m_aMaterials.push_back(gravel.Get());
  c.desc.m_aMaterials.push_back(grass.Get());
  Actor* fieldA = world.Make(Matrix34(0.0f, 0.0f, 0.0f), {new HeightFieldShapeDesc(a.desc)});
  Actor* fieldB = world.Make(Matrix34(10.0f, 0.0f, 0.0f), {new HeightFieldShapeDesc(b.desc)});
  Actor* fieldC = world.Make(Matrix34(20.0f, 0.0f, 0.0f), {new HeightFieldShapeDesc(c.desc)});
  ASSERT_TRUE(fieldA && fieldB && fieldC);
  // A grass box under field B, top at z -1.
  Actor* below = world.Make(Matrix34(11.5f, -1.5f, -2.0f), {BoxWithMaterial({1.0f, 1.0f, 2.0f}, grass.Get())});
  ASSERT_NE(below, nullptr);
  EXPECT_EQ(fieldB->GetShape(0)->GetFilterData().word1, 0x6u);

  struct Case {
    float x;
    uint32_t mask;
    Actor* expected;  // null: no hit
    float distance;
    uint32_t hitMask;
  } cases[] = {
      {1.5f, 0xFFFFFFFFu, fieldA, 5.0f, 0x0},  // any material reaches a mask-0 triangle
      {1.5f, 0x0u, nullptr, 0.0f, 0},          // mask 0 hits nothing
      {11.5f, 0x4u, fieldB, 5.0f, 0x4},        // the triangle's own mask
      {11.5f, 0x2u, below, 6.0f, 0x2},         // skips the mask-4 triangle, reaches the box
      {11.5f, 0x8u, nullptr, 0.0f, 0},
      {21.5f, 0x2u, fieldC, 5.0f, 0x2},  // index beyond the list: the shape's mask
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(testing::Message() << "x " << test.x << " mask " << test.mask);
    RaycastHit hit;
    hit.m_fDistance = -7.0f;
    const bool found = world->RaycastNearest(hit, Down(test.x, -1.5f), E_ALL_SHAPES, 0xFFFFFFFFu, test.mask);
    ASSERT_EQ(found, test.expected != nullptr);
    if (!found) {
      EXPECT_EQ(hit.m_fDistance, -7.0f);  // untouched
      continue;
    }
    EXPECT_EQ(hit.m_pActor, test.expected);
    EXPECT_NEAR(hit.m_fDistance, test.distance, 1e-4f);
    EXPECT_EQ(hit.m_uiMaterialMask, test.hitMask);
    EXPECT_TRUE(hit.m_vNormal.Equals({0.0f, 0.0f, 1.0f}, 1e-4f));
  }

  // Sweeps filter triangles the same way.
  SweepHit sweep;
  ASSERT_TRUE(world->SphereSweep(sweep, Math::Sphere({11.5f, -1.5f, 5.0f}, 0.25f), {11.5f, -1.5f, -5.0f},
                                 E_ALL_SHAPES, 0xFFFFFFFFu, 0x2u));
  EXPECT_EQ(sweep.m_pActor, below);
  EXPECT_NEAR(sweep.m_fDistance, 5.75f, 1e-3f);
  ASSERT_TRUE(world->SphereSweep(sweep, Math::Sphere({11.5f, -1.5f, 5.0f}, 0.25f), {11.5f, -1.5f, -5.0f},
                                 E_ALL_SHAPES, 0xFFFFFFFFu, 0x4u));
  EXPECT_EQ(sweep.m_pActor, fieldB);
  EXPECT_EQ(sweep.m_uiMaterialMask, 0x4u);
  EXPECT_NEAR(sweep.m_fDistance, 4.75f, 1e-3f);
  EXPECT_TRUE(sweep.m_vCenter.Equals({11.5f, -1.5f, 0.25f}, 1e-3f));
  EXPECT_EQ(BtSceneWrapper::ProcessLocationHitMaterialMask(fieldB->GetShape(0), sweep.m_uiFaceIndex, 0x77u), 0x4u);
  EXPECT_EQ(BtSceneWrapper::ProcessLocationHitMaterialMask(below->GetShape(0), 0, 0x77u), 0x77u);
}

TEST(BtSceneQuery, GroupsKindsAndShapeFlagsFilterShapes) {
  World world;
  Actor* ground = world.Make(Matrix34(0.0f, 0.0f, -0.5f), {World::BoxShape({10.0f, 10.0f, 1.0f}, 3)});
  Actor* crate = world.Box({0.0f, 0.0f, 2.0f}, {1.0f, 1.0f, 1.0f}, 1.0f, 5);
  ASSERT_TRUE(ground && crate);
  RaycastHit hit;
  ASSERT_TRUE(world->RaycastNearest(hit, Down(0.0f, 0.0f), E_ALL_SHAPES, 0xFFFFFFFFu, c_uiAnyMaterial));
  EXPECT_EQ(hit.m_pActor, crate);
  EXPECT_EQ(hit.m_uiGroup, 5u);
  EXPECT_NEAR(hit.m_fDistance, 2.5f, 1e-4f);
  EXPECT_TRUE(hit.m_vPosition.Equals({0.0f, 0.0f, 2.5f}, 1e-4f));
  ASSERT_TRUE(world->RaycastNearest(hit, Down(0.0f, 0.0f), E_ALL_SHAPES, 1u << 3, c_uiAnyMaterial));
  EXPECT_EQ(hit.m_pActor, ground);
  ASSERT_TRUE(world->RaycastNearest(hit, Down(0.0f, 0.0f), E_STATIC_SHAPES, 0xFFFFFFFFu, c_uiAnyMaterial));
  EXPECT_EQ(hit.m_pActor, ground);
  ASSERT_TRUE(world->RaycastNearest(hit, Down(0.0f, 0.0f), E_DYNAMIC_SHAPES, 0xFFFFFFFFu, c_uiAnyMaterial));
  EXPECT_EQ(hit.m_pActor, crate);
  EXPECT_FALSE(world->RaycastNearest(hit, Down(0.0f, 0.0f), E_ALL_SHAPES, 1u << 4, c_uiAnyMaterial));
  // A shape out of scene queries is passed through.
  crate->GetShape(0)->SetFlag(Shape::E_SCENE_QUERY, false);
  ASSERT_TRUE(world->RaycastNearest(hit, Down(0.0f, 0.0f), E_ALL_SHAPES, 0xFFFFFFFFu, c_uiAnyMaterial));
  EXPECT_EQ(hit.m_pActor, ground);
  // A ray too short reaches nothing.
  EXPECT_FALSE(world->RaycastNearest(hit, Down(0.0f, 0.0f, 5.0f, 4.0f), E_ALL_SHAPES, 0xFFFFFFFFu, c_uiAnyMaterial));
}

TEST(BtSceneQuery, RaycastReturnsEveryShapeUpToMaxHits) {
  World world;
  for (int i = 0; i < 3; ++i) ASSERT_NE(world.Box({0.0f, 0.0f, 3.0f * i}, {1.0f, 1.0f, 1.0f}, 0.0f), nullptr);
  RaycastHit hits[8];
  EXPECT_EQ(world->Raycast(hits, 8, Down(0.0f, 0.0f, 20.0f), E_ALL_SHAPES, 0xFFFFFFFFu, c_uiAnyMaterial), 3u);
  std::vector<float> distances;
  for (int i = 0; i < 3; ++i) distances.push_back(hits[i].m_fDistance);
  std::sort(distances.begin(), distances.end());
  EXPECT_NEAR(distances[0], 13.5f, 1e-4f);
  EXPECT_NEAR(distances[2], 19.5f, 1e-4f);
  EXPECT_EQ(world->Raycast(hits, 1, Down(0.0f, 0.0f, 20.0f), E_ALL_SHAPES, 0xFFFFFFFFu, c_uiAnyMaterial), 1u);
  for (int maxHits : {0, -1}) {
    SCOPED_TRACE(maxHits);
    EXPECT_EQ(world->Raycast(hits, maxHits, Down(0.0f, 0.0f, 20.0f), E_ALL_SHAPES, 0xFFFFFFFFu, c_uiAnyMaterial), 0u);
  }
}

TEST(BtSceneQuery, RaysAndSweepsOfNoLengthHitNothing) {
  World world;
  ASSERT_NE(world.Box({0.0f, 0.0f, 0.0f}, {4.0f, 4.0f, 4.0f}, 0.0f), nullptr);
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  const Math::Ray rays[] = {
      Math::Ray({0.0f, 0.0f, 5.0f}, {0.0f, 0.0f, -1.0f}, 0.0f),
      Math::Ray({0.0f, 0.0f, 5.0f}, {0.0f, 0.0f, -1.0f}, nan),
      Math::Ray({0.0f, 0.0f, 5.0f}, {0.0f, 0.0f, -1.0f}, inf),
      Math::Ray({0.0f, 0.0f, 5.0f}, {0.0f, 0.0f, 0.0f}, 10.0f),
      Math::Ray({nan, 0.0f, 5.0f}, {0.0f, 0.0f, -1.0f}, 10.0f),
  };
  for (const Math::Ray& ray : rays) {
    RaycastHit hit;
    RaycastHit hits[2];
    EXPECT_FALSE(world->RaycastNearest(hit, ray, E_ALL_SHAPES, 0xFFFFFFFFu, c_uiAnyMaterial));
    EXPECT_EQ(world->Raycast(hits, 2, ray, E_ALL_SHAPES, 0xFFFFFFFFu, c_uiAnyMaterial), 0u);
  }
  // Inside the box, a sweep that does not move reports nothing.
  SweepHit hit;
  EXPECT_FALSE(world->SphereSweep(hit, Math::Sphere({0.0f, 0.0f, 5.0f}, 0.5f), {0.0f, 0.0f, 5.0f}, E_ALL_SHAPES,
                                  0xFFFFFFFFu, c_uiAnyMaterial));
  EXPECT_FALSE(world->SphereSweep(hit, Math::Sphere({0.0f, 0.0f, 5.0f}, 0.5f), {0.0f, 0.0f, nan}, E_ALL_SHAPES,
                                  0xFFFFFFFFu, c_uiAnyMaterial));
  Scene::SweepHitArray hits;
  EXPECT_FALSE(world->CapsuleSweep(hits, Math::Capsule({0.0f, 0.0f, 5.0f}, 0.5f, {1.0f, 0.0f, 5.0f}),
                                   {0.0f, 0.0f, 0.0f}, E_ALL_SHAPES, 0xFFFFFFFFu, c_uiAnyMaterial));
  EXPECT_TRUE(hits.empty());
}

TEST(BtSceneQuery, SweepsTravelTowardsTargetOrAlongMotion) {
  World world;
  // Boxes whose bottoms are at z 9 (x 0) and z 10.8 (x 5).
  Actor* near = world.Box({0.0f, 0.0f, 9.5f}, {1.0f, 1.0f, 1.0f}, 0.0f);
  Actor* far = world.Box({5.0f, 0.0f, 11.3f}, {1.0f, 1.0f, 1.0f}, 0.0f);
  ASSERT_TRUE(near && far);
  // The sphere sweep goes from its centre to the target: 5 units.
  SweepHit hit;
  ASSERT_TRUE(world->SphereSweep(hit, Math::Sphere({0.0f, 0.0f, 5.0f}, 0.5f), {0.0f, 0.0f, 10.0f}, E_ALL_SHAPES,
                                 0xFFFFFFFFu, c_uiAnyMaterial));
  EXPECT_EQ(hit.m_pActor, near);
  EXPECT_NEAR(hit.m_fDistance, 3.5f, 1e-3f);
  EXPECT_TRUE(hit.m_vCenter.Equals({0.0f, 0.0f, 8.5f}, 1e-3f));
  EXPECT_TRUE(hit.m_vNormal.Equals({0.0f, 0.0f, -1.0f}, 1e-3f));
  EXPECT_NEAR(hit.m_vPosition.z, 9.0f, 1e-3f);
  ASSERT_NE(hit.m_pActorUserData, nullptr);
  EXPECT_EQ(hit.m_pActorUserData->m_pActor, near);
  EXPECT_FALSE(world->SphereSweep(hit, Math::Sphere({5.0f, 0.0f, 5.0f}, 0.5f), {5.0f, 0.0f, 10.0f}, E_ALL_SHAPES,
                                  0xFFFFFFFFu, c_uiAnyMaterial));
  // The capsule moves by its motion: 10 units from z 0.5 reaches both.
  Scene::SweepHitArray hits;
  const Math::Capsule capsule({-1.0f, 0.0f, 0.5f}, 0.5f, {6.0f, 0.0f, 0.5f});
  ASSERT_TRUE(world->CapsuleSweep(hits, capsule, {0.0f, 0.0f, 10.0f}, E_ALL_SHAPES, 0xFFFFFFFFu, c_uiAnyMaterial));
  ASSERT_EQ(hits.size(), 2);
  for (const SweepHit& found : hits) {
    const float expected = found.m_pActor == near ? 8.0f : 9.8f;
    EXPECT_NEAR(found.m_fDistance, expected, 1e-3f);
    EXPECT_NEAR(found.m_vCenter.z, 0.5f + expected, 1e-3f);
  }
  hits.clear();
  EXPECT_FALSE(world->CapsuleSweep(hits, capsule, {0.0f, 0.0f, 7.0f}, E_ALL_SHAPES, 0xFFFFFFFFu, c_uiAnyMaterial));
  // The multi-hit sphere sweep appends to what the array holds.
  hits.push_back(SweepHit());
  ASSERT_TRUE(world->SphereSweep(hits, Math::Sphere({0.0f, 0.0f, 5.0f}, 0.5f), {0.0f, 0.0f, 10.0f}, E_ALL_SHAPES,
                                 0xFFFFFFFFu, c_uiAnyMaterial));
  EXPECT_EQ(hits.size(), 2);
}

TEST(BtSceneQuery, CapsuleSweepWarnsWhenItsSixteenHitsAreFull) {
  LogCapture log;
  World world;
  for (int i = 0; i < 20; ++i) ASSERT_NE(world.Box({2.0f * i, 0.0f, 5.0f}, {1.0f, 1.0f, 1.0f}, 0.0f), nullptr);
  Scene::SweepHitArray hits;
  ASSERT_TRUE(world->CapsuleSweep(hits, Math::Capsule({-1.0f, 0.0f, 0.0f}, 0.5f, {40.0f, 0.0f, 0.0f}),
                                  {0.0f, 0.0f, 10.0f}, E_ALL_SHAPES, 0xFFFFFFFFu, c_uiAnyMaterial));
  EXPECT_EQ(hits.size(), 16);
  EXPECT_NE(log.Take().find("CapsuleSweep not enough max sweep result"), std::string::npos);
}

TEST(BtSceneQuery, OverlapsOfSpheresAndCapsules) {
  World world;
  // A box around (0, 1, 0), clear of the capsule's end caps only in height.
  Actor* box = world.Make(Matrix34(0.0f, 1.0f, 0.0f), {World::BoxShape({0.4f, 0.4f, 0.4f}, 2)});
  Actor* plane = world.Ground(-10.0f, 7);
  ASSERT_TRUE(box && plane);
  const Math::Capsule capsule({0.0f, 0.0f, 0.0f}, 0.5f, {0.0f, 2.0f, 0.0f});
  EXPECT_TRUE(world->CapsuleOverlaps(capsule, E_ALL_SHAPES, 0xFFFFFFFFu));
  EXPECT_FALSE(world->CapsuleOverlaps(capsule, E_ALL_SHAPES, ~(1u << 2)));
  EXPECT_FALSE(world->CapsuleOverlaps(capsule, E_DYNAMIC_SHAPES, 0xFFFFFFFFu));
  EXPECT_FALSE(world->CapsuleOverlaps(Math::Capsule({3.0f, 0.0f, 0.0f}, 0.5f, {3.0f, 2.0f, 0.0f}), E_ALL_SHAPES,
                                      0xFFFFFFFFu));
  EXPECT_TRUE(world->SphereOverlaps(Math::Sphere({0.0f, 1.0f, 0.6f}, 0.5f), E_ALL_SHAPES, 0xFFFFFFFFu));
  EXPECT_FALSE(world->SphereOverlaps(Math::Sphere({0.0f, 1.0f, 0.8f}, 0.5f), E_ALL_SHAPES, 0xFFFFFFFFu));
  // The plane, below z -10.
  EXPECT_TRUE(world->SphereOverlaps(Math::Sphere({50.0f, 0.0f, -10.2f}, 0.5f), E_ALL_SHAPES, 1u << 7));
  EXPECT_FALSE(world->SphereOverlaps(Math::Sphere({50.0f, 0.0f, -9.0f}, 0.5f), E_ALL_SHAPES, 1u << 7));
}

// Readers on several threads share the scene: each query keeps its own
// traversal state, so every thread gets the answers of a serial run.
TEST(BtSceneQuery, ConcurrentRaysUnderReadLocksGiveTheSerialAnswers) {
  World world;
  Field field;
  for (size_t i = 0; i < field.samples.size(); ++i) field.samples[i].iHeight = static_cast<int16_t>(i % 5);
  field.desc.m_fRowScale = field.desc.m_fColumnScale = 10.0f;
  ASSERT_NE(world.Make(Matrix34(0.0f, 0.0f, 0.0f), {new HeightFieldShapeDesc(field.desc)}), nullptr);
  for (int i = 0; i < 40; ++i)
    ASSERT_NE(world.Box({0.7f * i, -0.5f * i, 3.0f + (i % 4)}, {0.5f, 0.5f, 0.5f}, i % 2 == 0 ? 0.0f : 1.0f),
              nullptr);
  constexpr int c_iRays = 1000;
  auto rayOf = [](int i) {
    const float x = static_cast<float>(i % 37) * 0.8f, y = -static_cast<float>(i % 23) * 1.2f;
    return Math::Ray({x, y, 10.0f}, Vector3(0.1f * (i % 3), -0.05f * (i % 5), -1.0f).GetNormalized(), 40.0f);
  };
  std::vector<RaycastHit> serial(c_iRays);
  std::vector<bool> serialFound(c_iRays);
  {
    PhysicsSceneLock lock(&world.GetScene(), Read);
    for (int i = 0; i < c_iRays; ++i)
      serialFound[i] = world->RaycastNearest(serial[i], rayOf(i), E_ALL_SHAPES, 0xFFFFFFFFu, c_uiAnyMaterial);
  }
  std::vector<int> mismatches(4, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      PhysicsSceneLock lock(&world.GetScene(), Read);
      for (int i = 0; i < c_iRays; ++i) {
        RaycastHit hit;
        const bool found = world->RaycastNearest(hit, rayOf(i), E_ALL_SHAPES, 0xFFFFFFFFu, c_uiAnyMaterial);
        if (found != serialFound[i] ||
            (found && (hit.m_pShape != serial[i].m_pShape || hit.m_fDistance != serial[i].m_fDistance)))
          ++mismatches[t];
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < 4; ++t) EXPECT_EQ(mismatches[t], 0) << "thread " << t;
  int found = 0;
  for (bool f : serialFound) found += f ? 1 : 0;
  EXPECT_GT(found, c_iRays / 2);
}

// A sweep that starts inside a shape hits it at distance 0, its normal
// against the motion; shapes further on are still reported by the
// multiple-hit sweeps, and a refused triangle is not an overlap.
TEST(BtSceneQuery, SweepsThatStartOverlappedReportTheOverlap) {
  World world;
  Actor* inside = world.Box({0.0f, 0.0f, 5.0f}, {2.0f, 2.0f, 2.0f}, 0.0f);
  Actor* ahead = world.Box({0.0f, 0.0f, 10.0f}, {1.0f, 1.0f, 1.0f}, 0.0f);
  ASSERT_TRUE(inside && ahead);
  struct Case {
    const char* name;
    Vector3 centre;
    Actor* expected;
    float distance;
  } cases[] = {
      {"centre inside", {0.0f, 0.0f, 5.0f}, inside, 0.0f},
      {"volume crosses the face", {0.0f, 0.0f, 6.3f}, inside, 0.0f},
      {"clear of it", {0.0f, 0.0f, 6.6f}, ahead, 2.4f},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    SweepHit hit;
    ASSERT_TRUE(world->SphereSweep(hit, Math::Sphere(test.centre, 0.5f), {0.0f, 0.0f, 20.0f}, E_ALL_SHAPES,
                                   0xFFFFFFFFu, c_uiAnyMaterial));
    EXPECT_EQ(hit.m_pActor, test.expected);
    EXPECT_NEAR(hit.m_fDistance, test.distance, 1e-3f);
    if (test.distance == 0.0f) {
      EXPECT_TRUE(hit.m_vNormal.Equals({0.0f, 0.0f, -1.0f}, 1e-4f));
      EXPECT_TRUE(hit.m_vCenter.Equals(test.centre, 1e-4f));
    }
  }
  Scene::SweepHitArray hits;
  ASSERT_TRUE(world->CapsuleSweep(hits, Math::Capsule({0.0f, -0.5f, 5.0f}, 0.5f, {0.0f, 0.5f, 5.0f}),
                                  {0.0f, 0.0f, 10.0f}, E_ALL_SHAPES, 0xFFFFFFFFu, c_uiAnyMaterial));
  ASSERT_EQ(hits.size(), 2);
  for (const SweepHit& found : hits)
    EXPECT_NEAR(found.m_fDistance, found.m_pActor == inside ? 0.0f : 4.0f, 1e-3f);

  // A sphere in a field's mask-4 triangle: refused by mask 2, it sweeps down
  // to the box below; taken by mask 4, it overlaps at once.
  Core::StrongPtr<Material> gravel = MakeMaterial(0x4), grass = MakeMaterial(0x2);
  Field field(0);
  field.desc.m_aMaterials.push_back(gravel.Get());
  Actor* terrain = world.Make(Matrix34(20.0f, 0.0f, 0.0f), {new HeightFieldShapeDesc(field.desc)});
  Actor* below = world.Make(Matrix34(21.5f, -1.5f, -2.0f), {BoxWithMaterial({1.0f, 1.0f, 2.0f}, grass.Get())});
  ASSERT_TRUE(terrain && below);
  SweepHit hit;
  ASSERT_TRUE(world->SphereSweep(hit, Math::Sphere({21.5f, -1.5f, 0.1f}, 0.25f), {21.5f, -1.5f, -5.0f},
                                 E_ALL_SHAPES, 0xFFFFFFFFu, 0x2u));
  EXPECT_EQ(hit.m_pActor, below);
  EXPECT_NEAR(hit.m_fDistance, 0.85f, 1e-3f);
  ASSERT_TRUE(world->SphereSweep(hit, Math::Sphere({21.5f, -1.5f, 0.1f}, 0.25f), {21.5f, -1.5f, -5.0f},
                                 E_ALL_SHAPES, 0xFFFFFFFFu, 0x4u));
  EXPECT_EQ(hit.m_pActor, terrain);
  EXPECT_EQ(hit.m_fDistance, 0.0f);
  EXPECT_EQ(hit.m_uiMaterialMask, 0x4u);
}
