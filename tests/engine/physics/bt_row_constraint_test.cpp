// A body held to the world by rows its source rebuilds for each solve: a
// hard row holds it against gravity, a soft row sags by weight / stiffness,
// a one-sided row only pushes, and release frees the body and tells the
// source once.
#include "engine/physics/physics_row_constraint.h"

#include <gtest/gtest.h>

#include <functional>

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

TEST(BtRowConstraint, StaticActorIsRefused) {
  World world;
  Actor* ground = world.Ground();
  VerticalRow source([](float, ConstraintRow&) {});
  EXPECT_EQ(RowConstraint::Create(*ground, source), nullptr);
}

}  // namespace
}  // namespace PhysicsTest
