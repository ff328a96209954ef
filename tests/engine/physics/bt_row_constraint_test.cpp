// A body held to the world by rows its source rebuilds for each solve: a
// hard row holds it against gravity, a soft row sags by weight / stiffness,
// a one-sided row only pushes, and release frees the body and tells the
// source once. A body stepped alone moves as the scene's step would move it
// without contacts, moves nothing else and keeps its rows in the lent memory.
#include "engine/physics/physics_row_constraint.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <vector>

#include "engine/physics/physics_constraint_allocator.h"

#include "tests/engine/physics/physics_test_world.h"

namespace PhysicsTest {
namespace {

class VerticalRow : public RowConstraintSource {
 public:
  explicit VerticalRow(std::function<void(float z, ConstraintRow&)> fill) : m_fnFill(std::move(fill)) {}
  uint32_t BuildRows(const Matrix34& pose, ConstraintRow (&rows)[c_uiMaxRows]) override {
    ++m_iBuilds;
    rows[0] = ConstraintRow();
    rows[0].m_vLinear = Vector3(0.0f, 0.0f, 1.0f);
    m_fnFill(pose.GetTranslation().z, rows[0]);
    return 1;
  }
  void OnRowConstraintRelease() override { ++m_iReleases; }

  std::function<void(float, ConstraintRow&)> m_fnFill;
  int m_iBuilds = 0;
  int m_iReleases = 0;
};

float Step(World& world, Actor* body, float seconds) {
  for (int i = 0; i < static_cast<int>(seconds * 60.0f + 0.5f); ++i) world->SimulateAConstantStep(1.0f / 60.0f);
  return body->GetWorldPositionDirectly().z;
}

TEST(BtRowConstraint, HardRowHoldsTheBodyAgainstGravity) {
  World world;
  Actor* body = world.Sphere(Vector3(0.0f, 0.0f, 5.0f), 0.5f, 2.0f);
  VerticalRow source([](float z, ConstraintRow& row) { row.m_fGeometricError = z - 5.0f; });
  RowConstraint* constraint = RowConstraint::Create(*body, source);
  ASSERT_NE(constraint, nullptr);
  EXPECT_NEAR(Step(world, body, 2.0f), 5.0f, 0.01f);
  EXPECT_GT(source.m_iBuilds, 100);
  EXPECT_EQ(constraint->GetRowCount(), 1u);

  constraint->Release();
  EXPECT_EQ(source.m_iReleases, 1);
  EXPECT_LT(Step(world, body, 0.5f), 4.0f);
  EXPECT_EQ(source.m_iReleases, 1);
}

TEST(BtRowConstraint, SpringRowSagsByWeightOverStiffness) {
  struct Case {
    uint16_t flags;
    float stiffness;
    float damping;
    float mass;
  };
  // 50 N/m on 2 kg and 25 /s² per kg: both sag 2 × 9.81 / 50 = 0.3924 m.
  for (const Case& c : {Case{ConstraintRow::E_SPRING, 50.0f, 20.0f, 2.0f},
                        Case{ConstraintRow::E_SPRING | ConstraintRow::E_ACCELERATION_SPRING, 25.0f, 10.0f, 2.0f}}) {
    World world;
    Actor* body = world.Sphere(Vector3(0.0f, 0.0f, 5.0f), 0.5f, c.mass);
    VerticalRow source([&](float z, ConstraintRow& row) {
      row.m_fGeometricError = z - 5.0f;
      row.m_uiFlags = c.flags;
      row.m_fStiffness = c.stiffness;
      row.m_fDamping = c.damping;
    });
    RowConstraint* constraint = RowConstraint::Create(*body, source);
    ASSERT_NE(constraint, nullptr);
    EXPECT_NEAR(Step(world, body, 6.0f), 5.0f - 0.3924f, 0.01f) << c.flags;
    constraint->Release();
  }
}

// Impulses bounded to push up only: a limit the body may leave upwards.
TEST(BtRowConstraint, OneSidedRowOnlyPushes) {
  World world({AllGroupsTuning()}, Vector3(0.0f, 0.0f, 9.81f));
  Actor* body = world.Sphere(Vector3(0.0f, 0.0f, 5.0f), 0.5f, 1.0f);
  VerticalRow source([](float z, ConstraintRow& row) {
    row.m_fGeometricError = z - 5.0f;
    row.m_fMinImpulse = 0.0f;
  });
  RowConstraint* constraint = RowConstraint::Create(*body, source);
  ASSERT_NE(constraint, nullptr);
  EXPECT_GT(Step(world, body, 0.5f), 6.0f);
  constraint->Release();
}

// A stiff damper row reaches the implicit damper's velocity v / (1 + h c);
// rows acting on one body add up (two rows of c stop it at least as well as
// one of 2c would) without pushing it back.
TEST(BtRowConstraint, StiffDamperRowsActTogether) {
  const float h = 1.0f / 60.0f, c = 1000.0f, v = 1.0f;
  for (uint32_t count : {1u, 2u}) {
    World world(AllGroupsTuning(), Vector3(0.0f, 0.0f, 0.0f));
    Actor* body = world.Sphere(Vector3(0.0f, 0.0f, 5.0f), 0.5f, 2.0f);
    struct Dampers : RowConstraintSource {
      uint32_t count = 0;
      float damping = 0.0f;
      uint32_t BuildRows(const Matrix34&, ConstraintRow (&rows)[c_uiMaxRows]) override {
        for (uint32_t i = 0; i < count; ++i) {
          rows[i] = ConstraintRow();
          rows[i].m_vLinear = Vector3(0.0f, 0.0f, 1.0f);
          rows[i].m_fDamping = damping;
          rows[i].m_uiFlags = ConstraintRow::E_SPRING | ConstraintRow::E_ACCELERATION_SPRING;
        }
        return count;
      }
      void OnRowConstraintRelease() override {}
    } source;
    source.count = count;
    source.damping = c;
    RowConstraint* constraint = RowConstraint::Create(*body, source);
    ASSERT_NE(constraint, nullptr);
    body->SetLinearVelocity(Vector3(0.0f, 0.0f, v));
    world->SimulateAConstantStep(h);
    const float expected = v / (1.0f + static_cast<float>(count) * h * c);
    if (count == 1) {
      EXPECT_NEAR(body->GetLinearVelocity().z, expected, 0.002f);
    } else {
      EXPECT_LE(body->GetLinearVelocity().z, expected + 0.002f);
      EXPECT_GE(body->GetLinearVelocity().z, 0.0f);
    }
    constraint->Release();
  }
}

// Lends fresh 16-byte-aligned blocks and counts them; refuses when asked to.
class CountingAllocator : public ConstraintAllocator {
 public:
  ~CountingAllocator() override {
    for (void* block : m_aBlocks) std::free(block);
  }
  uint8_t* ReserveConstraintData(uint32_t size) override { return Reserve(size); }
  uint8_t* ReserveFrictionData(uint32_t size) override { return Reserve(size); }
  uint8_t* Reserve(uint32_t size) {
    if (m_bRefuse) return nullptr;
    m_uiBytes += size;
    m_aBlocks.push_back(std::aligned_alloc(16, (size + 15u) / 16u * 16u + 16u));
    return static_cast<uint8_t*>(m_aBlocks.back());
  }
  std::vector<void*> m_aBlocks;
  uint32_t m_uiBytes = 0;
  bool m_bRefuse = false;
};

// A hard row holding z at 5 and a spring row pulling x towards 1.
VerticalRow HeldSource() {
  return VerticalRow([](float z, ConstraintRow& row) { row.m_fGeometricError = z - 5.0f; });
}

class HeldAndPulled : public RowConstraintSource {
 public:
  uint32_t BuildRows(const Matrix34& pose, ConstraintRow (&rows)[c_uiMaxRows]) override {
    rows[0] = ConstraintRow();
    rows[0].m_vLinear = Vector3(0.0f, 0.0f, 1.0f);
    rows[0].m_fGeometricError = pose.GetTranslation().z - 5.0f;
    rows[1] = ConstraintRow();
    rows[1].m_vLinear = Vector3(1.0f, 0.0f, 0.0f);
    rows[1].m_vAngular = Vector3(0.0f, 0.0f, 0.3f);
    rows[1].m_fGeometricError = pose.GetTranslation().x - 1.0f;
    rows[1].m_uiFlags = ConstraintRow::E_SPRING;
    rows[1].m_fStiffness = 400.0f;
    rows[1].m_fDamping = 30.0f;
    return 2;
  }
  void OnRowConstraintRelease() override {}
};

struct Motion {
  Vector3 position, linear, angular;
  Quaternion rotation;
};

// 1.5 s of a box held and pulled by rows, by the scene's steps or alone; five
// iterations either way (the scene's come from the body's count).
Motion HeldAndPulledMotion(bool alone, CountingAllocator& allocator) {
  const float h = 1.0f / 60.0f;
  World world;
  Actor* body = world.Box(Vector3(0.0f, 0.0f, 5.0f), Vector3(1.0f, 2.0f, 0.5f), 3.0f);
  body->SetSolverIterationCount(5, 1);
  body->SetLinearVelocity(Vector3(0.5f, 0.2f, 1.0f));
  body->SetAngularVelocity(Vector3(0.3f, -0.2f, 1.0f));
  HeldAndPulled source;
  RowConstraint* constraint = RowConstraint::Create(*body, source);
  EXPECT_NE(constraint, nullptr);
  AloneStepDesc desc;
  desc.m_fStep = h;
  desc.m_vGravity = Vector3(0.0f, 0.0f, -9.81f);
  for (int i = 0; i < 90; ++i) {
    if (alone)
      EXPECT_EQ(RowConstraint::SimulateAlone(*body, &constraint, 1, desc, allocator), 0);
    else
      world->SimulateAConstantStep(h);
  }
  EXPECT_FALSE(body->IsSleeping());
  const Motion motion{body->GetWorldPositionDirectly(), body->GetLinearVelocity(), body->GetAngularVelocity(),
                      body->GetWorldOrientationDirectly()};
  constraint->Release();
  return motion;
}

TEST(BtRowConstraintAlone, MovesTheBodyAsTheScenesStepWithoutContacts) {
  CountingAllocator allocator;
  const Motion a = HeldAndPulledMotion(false, allocator);
  EXPECT_TRUE(allocator.m_aBlocks.empty());
  const Motion b = HeldAndPulledMotion(true, allocator);
  EXPECT_NEAR(a.position.x, b.position.x, 1e-4f);
  EXPECT_NEAR(a.position.y, b.position.y, 1e-4f);
  EXPECT_NEAR(a.position.z, b.position.z, 1e-4f);
  const Quaternion& qa = a.rotation;
  const Quaternion& qb = b.rotation;
  EXPECT_NEAR(std::fabs(qa.x * qb.x + qa.y * qb.y + qa.z * qb.z + qa.w * qb.w), 1.0f, 1e-5f);
  EXPECT_NEAR((a.linear - b.linear).Length(), 0.0f, 1e-3f);
  EXPECT_NEAR((a.angular - b.angular).Length(), 0.0f, 1e-3f);
  // The hard row held, the spring pulled towards x = 1.
  EXPECT_NEAR(b.position.z, 5.0f, 0.01f);
  EXPECT_GT(b.position.x, 0.5f);
  // The row count and the two rows' data, every step, from the lent memory.
  EXPECT_EQ(allocator.m_aBlocks.size(), 2u * 90u);
}

TEST(BtRowConstraintAlone, MovesNothingElseAndMakesNoContact) {
  World world;
  world.Ground();
  Actor* other = world.Sphere(Vector3(5.0f, 0.0f, 3.0f), 0.5f, 1.0f);
  other->SetLinearVelocity(Vector3(0.0f, 1.0f, 0.0f));
  // Sunk into the ground: a scene's step would push it out.
  Actor* body = world.Sphere(Vector3(0.0f, 0.0f, 0.2f), 0.5f, 2.0f);
  CountingAllocator allocator;
  AloneStepDesc desc;
  desc.m_fStep = 0.01f;
  desc.m_vGravity = Vector3(0.0f, 0.0f, -10.0f);
  body->AddForce(Vector3(4.0f, 0.0f, 0.0f), Actor::E_FORCE);
  ASSERT_EQ(RowConstraint::SimulateAlone(*body, nullptr, 0, desc, allocator), 0);
  // v = (g + F / m) h; the added force is spent.
  EXPECT_NEAR(body->GetLinearVelocity().z, -0.1f, 1e-5f);
  EXPECT_NEAR(body->GetLinearVelocity().x, 0.02f, 1e-5f);
  ASSERT_EQ(RowConstraint::SimulateAlone(*body, nullptr, 0, desc, allocator), 0);
  EXPECT_NEAR(body->GetLinearVelocity().x, 0.02f, 1e-5f);
  EXPECT_NEAR(body->GetLinearVelocity().z, -0.2f, 1e-5f);
  EXPECT_LT(body->GetWorldPositionDirectly().z, 0.2f);
  EXPECT_EQ(other->GetWorldPositionDirectly().z, 3.0f);
  EXPECT_EQ(other->GetWorldPositionDirectly().y, 0.0f);
  EXPECT_EQ(other->GetLinearVelocity().y, 1.0f);
  EXPECT_TRUE(allocator.m_aBlocks.empty());
}

TEST(BtRowConstraintAlone, RefusalsLeaveTheBodyAsItWas) {
  World world;
  Actor* ground = world.Ground();
  Actor* body = world.Sphere(Vector3(0.0f, 0.0f, 5.0f), 0.5f, 2.0f);
  Actor* other = world.Sphere(Vector3(3.0f, 0.0f, 5.0f), 0.5f, 2.0f);
  VerticalRow source = HeldSource(), otherSource = HeldSource();
  RowConstraint* own = RowConstraint::Create(*body, source);
  RowConstraint* foreign = RowConstraint::Create(*other, otherSource);
  ASSERT_NE(own, nullptr);
  ASSERT_NE(foreign, nullptr);
  CountingAllocator allocator;
  AloneStepDesc desc;
  desc.m_fStep = 0.01f;
  desc.m_vGravity = Vector3(0.0f, 0.0f, -9.81f);
  const float nan = std::nanf("");
  struct Case {
    const char* what;
    Actor* actor;
    RowConstraint* constraint;
    float step;
    float gravity;
    bool refuse;
  };
  for (const Case& c : {Case{"static body", ground, nullptr, 0.01f, -9.81f, false},
                        Case{"zero step", body, own, 0.0f, -9.81f, false},
                        Case{"step not finite", body, own, nan, -9.81f, false},
                        Case{"gravity not finite", body, own, 0.01f, nan, false},
                        Case{"another body's constraint", body, foreign, 0.01f, -9.81f, false},
                        Case{"no memory", body, own, 0.01f, -9.81f, true}}) {
    desc.m_fStep = c.step;
    desc.m_vGravity = Vector3(0.0f, 0.0f, c.gravity);
    allocator.m_bRefuse = c.refuse;
    const Vector3 before = c.actor->GetWorldPositionDirectly();
    RowConstraint* list[1] = {c.constraint};
    EXPECT_EQ(RowConstraint::SimulateAlone(*c.actor, list, c.constraint != nullptr ? 1u : 0u, desc, allocator),
              0x10000)
        << c.what;
    EXPECT_EQ(c.actor->GetWorldPositionDirectly().z, before.z) << c.what;
    EXPECT_EQ(c.actor->GetLinearVelocity().z, 0.0f) << c.what;
  }
  own->Release();
  foreign->Release();
}

TEST(BtRowConstraint, StaticActorIsRefused) {
  World world;
  Actor* ground = world.Ground();
  VerticalRow source([](float, ConstraintRow&) {});
  EXPECT_EQ(RowConstraint::Create(*ground, source), nullptr);
}

}  // namespace
}  // namespace PhysicsTest
