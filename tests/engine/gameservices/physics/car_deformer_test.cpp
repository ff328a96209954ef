// The car body deformer on a 2 × 4 × 1 m box with a 4 × 8 × 2 grid: the
// lattice, bindings, limits and budgets, impacts and relaxation, the frame's
// order, contacts, the hull cut, additional-point ids across stop and start,
// the setup file, the debug menu and drawing, and the CPU half of the mesh
// set-up with its main-memory deformation texture.
#include "engine/gameservices/physics/car_deformer.h"

#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "engine/core/random.h"
#include "engine/cvar/menu_debug.h"
#include "engine/lua/lua_object.h"
#include "engine/graphics/render_utils.h"
#include "engine/graphics/render_utils_recorder.h"
#include "engine/math/geometry.h"
#include "engine/physics/physics_scene.h"
#include "engine/physics/physics_shape.h"
#include "tests/engine/gameservices/physics/physics_components_fixture.h"

namespace Arvenne::GameServices::PhysicsTest {
namespace {

using Math::Vector3;

constexpr const char* c_szSetup = R"(
MeshParts = { DeformableNodes = { "chassis_box" }, DisplacedNodes = { "light" } }
DeformerSetup = {
  DeformationLimit = 0.058, ForceMultiplicator = 0.015, ImpactForceMin = 20, ImpactForceMax = 120,
  ForceDispersionPower = 9.065, MaxDisplacement = 0.209, ClothStiffness = 0.481,
  RegularGridXResolution = 4, RegularGridYResolution = 8, RegularGridZResolution = 2,
  SphereLimiters = { { PositionX = 0, PositionY = 0.4, PositionZ = 1, Radius = 0.6, MaxDeformationAtCenter = 0.02 } },
}
)";

class CarDeformerTest : public PhysicsComponentsFixture {
 protected:
  void SetUp() override {
    PhysicsComponentsFixture::SetUp();
    CarDeformer::s_oDebug = CarDeformer::DebugSwitches{};
    CarDeformer::s_bOverrideSettup = false;
    CarDeformer::s_bOverrideDamage = false;
    CarDeformer::s_bDrawDebug = false;
  }
  void PutSetup(const std::string& text, const char* path = "DATA:/CAR/DEFORMER.LUA") {
    m_oFiles.Add(path, Arvenne::Test::Bytes(text.begin(), text.end()));
  }
  // The car: a box child "chassis_box" of 2 × 4 × 1 m resting on the
  // ground (z from 0 to 1), a child "light" at the front, the deformer.
  // Children are placed in their parent's frame.
  CarDeformer* MakeCar(const std::string& setup = c_szSetup, bool start = true) {
    PutSetup(setup);
    m_pCar = MakeActor("car", Vector3(10.0f, 0.0f, 0.0f));
    Actor* box = MakeActor("chassis_box", Vector3(0.0f, 0.0f, 0.5f), m_pCar);
    Add<BoxCollider>(box)->SetSize(Vector3(2.0f, 4.0f, 1.0f));
    MakeActor("light", Vector3(0.5f, -1.8f, 0.6f), m_pCar);
    CarDeformer* deformer = Add<CarDeformer>(m_pCar);
    deformer->SetDeformerCFG(String("DATA:/CAR/DEFORMER.LUA"));
    Initialise(m_pCar);
    if (start) StartActor(m_pCar);
    return deformer;
  }
  static int Index(int i, int j, int k) { return i + 5 * (j + 9 * k); }

  Actor* m_pCar = nullptr;
};

TEST_F(CarDeformerTest, LatticeIndicesUsedPointsAndConstraints) {
  CarDeformer* d = MakeCar();
  ASSERT_FALSE(d->IsDisabled());
  ASSERT_EQ(d->GetControlPoints().size(), 135);
  Vector3 min, max;
  d->GetAABB(min, max);
  EXPECT_NEAR(min.x, -1.001f, 1e-5f);
  EXPECT_NEAR(max.y, 2.001f, 1e-5f);
  EXPECT_NEAR(min.z, -0.001f, 1e-5f);
  const Vector3 extent = max - min;
  for (int k = 0; k <= 2; ++k)
    for (int j = 0; j <= 8; ++j)
      for (int i = 0; i <= 4; ++i) {
        const Vector3 p = d->GetControlPoints()[Index(i, j, k)].XYZ();
        EXPECT_NEAR(p.x, min.x + i / 4.0f * extent.x, 1e-5f);
        EXPECT_NEAR(p.y, min.y + j / 8.0f * extent.y, 1e-5f);
        EXPECT_NEAR(p.z, min.z + k / 2.0f * extent.z, 1e-5f);
        EXPECT_EQ(d->GetControlPoints()[Index(i, j, k)].w, 0.0f);
      }
  // The box's eight corners use the corner cells; the light's point its own.
  int used = 0;
  for (uint8_t u : d->GetUsedControlPoints()) used += u;
  EXPECT_GE(used, 48);
  EXPECT_EQ(d->GetUsedControlPoints()[Index(0, 0, 0)], 1);
  EXPECT_EQ(d->GetUsedControlPoints()[Index(2, 4, 1)], 0);
  ASSERT_FALSE(d->GetClothConstraints().empty());
  for (const ClothConstraint& c : d->GetClothConstraints()) {
    EXPECT_TRUE(d->GetUsedControlPoints()[c.m_iA] && d->GetUsedControlPoints()[c.m_iB]);
    const int step = c.m_iB - c.m_iA;
    EXPECT_TRUE(step == 1 || step == 5 || step == 45) << step;
    const float rest = (d->GetControlPoints()[c.m_iB].XYZ() - d->GetControlPoints()[c.m_iA].XYZ()).Length();
    EXPECT_NEAR(c.m_fRest, rest, 1e-6f);
    EXPECT_NEAR(c.m_fRestSquared, rest * rest, 1e-6f);
    const int i = c.m_iA % 5, j = (c.m_iA / 5) % 9, k = c.m_iA / 45;
    const bool interior = i > 0 && i < 4 && j > 0 && j < 8 && k == 1;
    EXPECT_FLOAT_EQ(c.m_fStiffness, interior ? 0.01f : 0.481f);
  }
}

TEST_F(CarDeformerTest, BindingsLimitsAndBudgets) {
  CarDeformer* d = MakeCar();
  ASSERT_EQ(d->GetAdditionalPointBindings().size(), 1);
  const AdditionalPointBinding& binding = d->GetAdditionalPointBindings()[0];
  float sum = 0.0f;
  Vector3 interpolated(0.0f, 0.0f, 0.0f);
  for (int k = 0; k < 8; ++k) {
    sum += binding.m_afWeights[k];
    EXPECT_GE(binding.m_afWeights[k], 0.0f);
    interpolated += d->GetControlPoints()[binding.m_aiCorners[k]].XYZ() * binding.m_afWeights[k];
    EXPECT_EQ(d->GetUsedControlPoints()[binding.m_aiCorners[k]], 1);
  }
  EXPECT_NEAR(sum, 1.0f, 1e-5f);
  // The light sits at (0.5, -1.8, 0.6) in the car's frame.
  EXPECT_NEAR(interpolated.x, 0.5f, 1e-4f);
  EXPECT_NEAR(interpolated.y, -1.8f, 1e-4f);
  EXPECT_NEAR(interpolated.z, 0.6f, 1e-4f);
  const Vector3 light = d->GetAditionalPointPosition(d->GetDisplacedNodes()[0].m_iPointId);
  EXPECT_NEAR(light.y, -1.8f, 1e-4f);
  for (int i = 0; i < d->GetControlPoints().size(); ++i) {
    const Vector3 p = d->GetControlPoints()[i].XYZ();
    const bool inCabin = (p - Vector3(0.0f, 0.4f, 1.0f)).Length() <= 0.6f;
    EXPECT_FLOAT_EQ(d->GetControlPointsDeformationLimit()[i], inCabin ? 0.02f : 0.058f);
    EXPECT_NEAR(d->GetControlPointsDisplacementMax()[i], d->GetControlPointsDeformationLimit()[i] / 0.058f * 0.209f,
                1e-6f);
    EXPECT_NEAR(d->GetControlPointsDisplacementMaxInv()[i] * d->GetControlPointsDisplacementMax()[i], 1.0f, 1e-5f);
  }
}

TEST_F(CarDeformerTest, ImpactEdgeCases) {
  CarDeformer* d = MakeCar();
  struct Case {
    const char* name;
    ImpactEntry impact;
    bool moves;
  };
  auto impact = [](Vector3 position, Vector3 direction, float force, bool plane = false) {
    ImpactEntry e;
    e.m_vPosition = position;
    e.m_vDirection = direction;
    e.m_fForce = force;
    e.m_bPlane = plane ? 1u : 0u;
    return e;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {"tiny force", impact(Vector3(0, -2, 0.5f), Vector3(0, 1, 0), 0.0009f), false},
      {"straight up", impact(Vector3(0, 0, 0), Vector3(0, 0, 1), 5000.0f), false},
      {"far away", impact(Vector3(0, -4, 0.5f), Vector3(0, 1, 0), 5000.0f), false},
      {"non-finite force", impact(Vector3(0, -2, 0.5f), Vector3(0, 1, 0), nan), false},
      {"non-finite position", impact(Vector3(nan, -2, 0.5f), Vector3(0, 1, 0), 5000.0f), false},
      {"zero direction", impact(Vector3(0, -2, 0.5f), Vector3(0, 0, 0), 5000.0f), false},
      {"front hit", impact(Vector3(0, -2.1f, 0.5f), Vector3(0, 1, 0), 5000.0f), true},
  };
  for (Case c : cases) {
    SCOPED_TRACE(c.name);
    d->Repair();
    const bool moved = d->ApplyImpact(&c.impact);
    EXPECT_EQ(moved, c.moves);
    for (int i = 0; i < d->GetControlPoints().size(); ++i) {
      const Vector3 offset = d->GetControlPoints()[i].XYZ() - d->GetInitialControlPoints()[i].XYZ();
      ASSERT_TRUE(std::isfinite(offset.x) && std::isfinite(offset.y) && std::isfinite(offset.z));
      if (!c.moves) {
        EXPECT_EQ(offset.Length(), 0.0f);
      }
      EXPECT_LE(offset.Length(), d->GetControlPointsDeformationLimit()[i] + 1e-6f);
      EXPECT_LE(d->GetControlPointsDisplacement()[i], d->GetControlPointsDisplacementMax()[i] + 1e-6f);
    }
  }
  // Hit again and again: every budget is spent and nothing moves further.
  for (int n = 0; n < 200; ++n) {
    ImpactEntry hit = impact(Vector3(0, -2.1f, 0.5f), Vector3(0, 1, 0), 5000.0f);
    d->ApplyImpact(&hit);
  }
  Array<Math::Vector4> before = d->GetControlPoints();
  ImpactEntry last = impact(Vector3(0, -2.1f, 0.5f), Vector3(0, 1, 0), 5000.0f);
  d->ApplyImpact(&last);
  int spentPoints = 0;
  for (int i = 0; i < before.size(); ++i) {
    if (d->GetControlPointsDisplacement()[i] >= d->GetControlPointsDisplacementMax()[i] - 1e-7f &&
        d->GetControlPointsDisplacementMax()[i] > 0.0f) {
      ++spentPoints;
      EXPECT_EQ(before[i].y, d->GetControlPoints()[i].y);
    }
  }
  EXPECT_GT(spentPoints, 0);
  // A plane impact: points behind the plane take the full force.
  d->Repair();
  ImpactEntry plane = impact(Vector3(0, -1.0f, 0), Vector3(0, 1, 0), 5000.0f, true);
  EXPECT_TRUE(d->ApplyImpact(&plane));
  EXPECT_GT(d->GetControlPointsDisplacement()[Index(1, 0, 0)], 0.0f);
  EXPECT_EQ(d->GetControlPointsDisplacement()[Index(1, 8, 0)], 0.0f);
  // After a repair every point is at rest and every budget unspent.
  d->Repair();
  for (int i = 0; i < d->GetControlPoints().size(); ++i) {
    EXPECT_EQ(d->GetControlPoints()[i].y, d->GetInitialControlPoints()[i].y);
    EXPECT_EQ(d->GetControlPointsDisplacement()[i], 0.0f);
  }
}

TEST_F(CarDeformerTest, DisplacementFactorOrientationAndFalloff) {
  CarDeformer* d = MakeCar();
  // Point (4, 0, 0) of the lattice, on the right side at the front.
  const int i = Index(4, 0, 0);
  const Vector3 p = d->GetControlPoints()[i].XYZ();
  const Vector3 u = (-p).GetNormalized();
  const Vector3 direction(0.0f, 1.0f, 0.0f);
  const float orient = (u.x * direction.x + u.y * direction.y + 1.0f) * 0.5f;
  EXPECT_NEAR(d->ComputeCPDisplacement(direction, 10.0f, 0.0f, i), orient * orient * 10.0f, 1e-5f);
  EXPECT_NEAR(d->ComputeCPDisplacement(direction, 10.0f, 0.5f, i),
              orient * orient * std::pow(0.5f, 9.065f) * 10.0f, 1e-6f);
  EXPECT_EQ(d->ComputeCPDisplacement(direction, 10.0f, 1.0f, i), 0.0f);
  // Downward is not weakened, upward is.
  EXPECT_GT(d->ComputeCPDisplacement(Vector3(0, 0, -1), 10.0f, 0.0f, i), 0.0f);
  EXPECT_EQ(d->ComputeCPDisplacement(Vector3(0, 0, 1), 10.0f, 0.0f, i), 0.0f);
}

TEST_F(CarDeformerTest, FrameOrderAndNetworkImpacts) {
  CarDeformer* d = MakeCar();
  const int32_t counter = CarDeformer::s_iImpactCounter;
  ImpactEntry hit;
  hit.m_vPosition = Vector3(0, -2.1f, 0.5f);
  hit.m_vDirection = Vector3(0, 1, 0);
  hit.m_fForce = 3000.0f;
  d->AddImpact(hit);
  EXPECT_EQ(d->GetContactPoints().size(), 1);
  EXPECT_EQ(d->GetNetworkImpacts().size(), 1);
  const Vector3 lightBefore = m_pCar->FindChild(String("light"))->GetNode()->GetLocalMatrix().GetTranslation();
  ASSERT_EQ(d->Manage(*m_pContext), 0);
  EXPECT_TRUE(d->GetContactPoints().empty());
  EXPECT_EQ(CarDeformer::s_iImpactCounter, counter + 1);
  EXPECT_EQ(d->GetDebugImpact()[0].m_iStamp, counter);
  EXPECT_FLOAT_EQ(d->GetForceHistory()[0], 3000.0f);
  EXPECT_EQ(d->GetConvexUpdatePending(), 1u);
  EXPECT_FALSE(d->GetNeedToLaunchTask());
  // The texture took the moved lattice.
  for (int i = 0; i < d->GetControlPoints().size(); ++i)
    EXPECT_EQ(d->GetDeformationTexels()[i].y, d->GetControlPoints()[i].y);
  // The light rides on the lattice.
  const Vector3 lightAfter = m_pCar->FindChild(String("light"))->GetNode()->GetLocalMatrix().GetTranslation();
  EXPECT_GT(lightAfter.y, lightBefore.y);
  EXPECT_EQ(d->GetNetworkImpacts().size(), 1);
  d->PostUpdate(*m_pContext);
  EXPECT_TRUE(d->GetNetworkImpacts().empty());
  // The flag is consumed once by the physics side; without a hull nothing
  // is cut.
  EXPECT_EQ(d->BeforePhysicsStep(*m_pContext), 0);
  EXPECT_EQ(d->GetConvexUpdatePending(), 0u);
}

TEST_F(CarDeformerTest, ContactsBecomeQuarterImpactsAndBadContactsNone) {
  CarDeformer* d = MakeCar();
  RigidBody* mover = MakeBox("mover", Vector3(0, 0, 5), Vector3(1, 1, 1), 1);
  RigidBody* wall = MakeBox("wall", Vector3(0, 5, 5), Vector3(1, 1, 1), 0);
  Physics::Actor* a = mover->GetPhysicActor(0);
  Physics::Actor* b = wall->GetPhysicActor(0);
  ASSERT_TRUE(a != nullptr && b != nullptr);
  const float mass = a->GetMass();
  ASSERT_GT(mass, 0.0f);
  Physics::ContactPoint points[4];
  for (int i = 0; i < 4; ++i) {
    points[i].m_vPosition = Vector3(10.0f + 0.1f * i, -2.0f, 0.5f);
    points[i].m_vNormal = Vector3(0.0f, -2.0f, 0.0f);
  }
  CollisionInfo info;
  info.m_pThisActor = a;
  info.m_pOtherActor = b;
  info.m_bIsSideA = true;
  info.m_afThisVelocity[1] = 60.0f / mass;
  info.m_pPoints = points;
  info.m_iPointCount = 4;
  info.m_uiFlags = 2;
  d->OnCollisionGameplay(info);
  ASSERT_EQ(d->GetContactPoints().size(), 4);
  // estimate = 60, below the maximum 120: strength 60 / 0.015, a quarter each.
  for (const ImpactEntry& e : d->GetContactPoints()) {
    EXPECT_NEAR(e.m_fForce, 60.0f / 0.015f / 4.0f, 0.5f);
    EXPECT_NEAR(e.m_vDirection.y, -1.0f, 1e-5f);
    EXPECT_NEAR(e.m_vPosition.y, -2.0f, 1e-5f);
    EXPECT_EQ(e.m_bPlane, 0u);
  }
  d->Manage(*m_pContext);
  // Clamped at the maximum; the other side's view flips the direction.
  info.m_afThisVelocity[1] = 1000.0f / mass;
  info.m_bIsSideA = false;
  info.m_pThisActor = b;
  info.m_pOtherActor = a;
  info.m_afOtherVelocity[1] = 1000.0f / mass;
  info.m_afThisVelocity[1] = 0.0f;
  d->OnCollisionGameplay(info);
  ASSERT_EQ(d->GetContactPoints().size(), 4);
  EXPECT_NEAR(d->GetContactPoints()[0].m_fForce, 120.0f / 0.015f / 4.0f, 0.5f);
  EXPECT_NEAR(d->GetContactPoints()[0].m_vDirection.y, 1.0f, 1e-5f);
  d->Manage(*m_pContext);
  // Too weak, not a new touch, a zero normal: nothing.
  struct Bad {
    const char* name;
    float speed;
    uint32_t flags;
    Vector3 normal;
  };
  for (const Bad& bad : {Bad{"weak", 10.0f, 2u, Vector3(0, -1, 0)}, Bad{"persisting", 1000.0f, 1u, Vector3(0, -1, 0)},
                         Bad{"zero normal", 1000.0f, 2u, Vector3(0, 0, 0)}}) {
    SCOPED_TRACE(bad.name);
    for (Physics::ContactPoint& point : points) point.m_vNormal = bad.normal;
    info.m_pThisActor = a;
    info.m_pOtherActor = b;
    info.m_bIsSideA = true;
    info.m_afThisVelocity[1] = bad.speed / mass;
    info.m_uiFlags = bad.flags;
    d->OnCollisionGameplay(info);
    EXPECT_TRUE(d->GetContactPoints().empty());
  }
}

// The car's convex hull (the unit cube of a convex collider) is cut to the
// box of the used control points, once per new box.
TEST_F(CarDeformerTest, TheHullIsCutToTheLatticeBoxOncePerFlag) {
  PutSetup("MeshParts = { DeformableNodes = { \"small\" } }\n"
           "DeformerSetup = { DeformationLimit = 0.058, ForceMultiplicator = 0.015, ImpactForceMin = 20, "
           "ImpactForceMax = 120, ForceDispersionPower = 9.065, MaxDisplacement = 0.209, "
           "RegularGridXResolution = 2, RegularGridYResolution = 2, RegularGridZResolution = 2 }");
  m_pCar = MakeActor("car", Vector3(0.0f, 0.0f, 0.0f));
  RigidBody* body = Add<RigidBody>(m_pCar);
  ConvexCollider* hull = Add<ConvexCollider>(m_pCar);
  ASSERT_TRUE(body != nullptr && hull != nullptr);
  body->SetType(TypeOf(0));
  Actor* small = MakeActor("small", Vector3(0.0f, 0.0f, 0.25f), m_pCar);
  Add<BoxCollider>(small)->SetSize(Vector3(0.5f, 0.5f, 0.5f));
  CarDeformer* d = Add<CarDeformer>(m_pCar);
  d->SetDeformerCFG(String("DATA:/CAR/DEFORMER.LUA"));
  Initialise(m_pCar);
  StartActor(m_pCar);
  Physics::Shape* shape = hull->GetShape();
  ASSERT_NE(shape, nullptr);
  ASSERT_EQ(shape->GetKind(), Physics::Shape::E_CONVEX);
  EXPECT_GT(shape->GetWorldBounds().max.x, 0.9f);
  ASSERT_EQ(d->Manage(*m_pContext), 0);
  ASSERT_EQ(d->GetConvexShape(), shape);
  ASSERT_EQ(d->GetConvexVertices().size(), 8);
  ASSERT_EQ(d->GetConvexUpdatePending(), 1u);
  EXPECT_EQ(d->BeforePhysicsStep(*m_pContext), 0);
  EXPECT_EQ(d->GetConvexUpdatePending(), 0u);
  const Math::AxisBox cut = shape->GetWorldBounds();
  EXPECT_LT(cut.max.x, 0.3f);
  EXPECT_LT(cut.max.y, 0.3f);
  EXPECT_GT(cut.max.z, 0.45f);
  EXPECT_LT(cut.max.z, 0.55f);
  // No new box: nothing more to do.
  EXPECT_EQ(d->BeforePhysicsStep(*m_pContext), 0);
  EXPECT_EQ(d->GetConvexUpdatePending(), 0u);
  // A repair puts the whole hull back.
  d->Repair();
  EXPECT_GT(shape->GetWorldBounds().max.x, 0.9f);
}

// Replays record the lattice and blend back to it.
TEST_F(CarDeformerTest, BackupAndBlendBackTheDeformation) {
  CarDeformer* d = MakeCar();
  const int n = d->GetControlPoints().size();
  std::vector<Math::Vector4> rest(static_cast<size_t>(n));
  std::vector<float> restSpent(static_cast<size_t>(n));
  d->BackupDeformation(rest.data(), restSpent.data());
  ImpactEntry hit;
  hit.m_vPosition = Vector3(0, -2.1f, 0.5f);
  hit.m_vDirection = Vector3(0, 1, 0);
  hit.m_fForce = 3000.0f;
  ASSERT_TRUE(d->ApplyImpact(&hit));
  std::vector<Math::Vector4> dented(static_cast<size_t>(n));
  std::vector<float> dentedSpent(static_cast<size_t>(n));
  d->BackupDeformation(dented.data(), dentedSpent.data());
  d->ApplyDeformation(rest.data(), restSpent.data(), 0.5f);
  for (int i = 0; i < n; ++i) {
    EXPECT_NEAR(d->GetControlPoints()[i].y, (rest[i].y + dented[i].y) * 0.5f, 1e-6f);
    EXPECT_NEAR(d->GetControlPointsDisplacement()[i], dentedSpent[i] * 0.5f, 1e-7f);
  }
  EXPECT_TRUE(d->GetNeedToLaunchTask());
  // An empty list of impacts does nothing at all.
  Array<ImpactEntry> none;
  const Array<Math::Vector4> before = d->GetControlPoints();
  d->ApplyImpacts(none);
  for (int i = 0; i < n; ++i) EXPECT_EQ(d->GetControlPoints()[i].y, before[i].y);
  EXPECT_TRUE(d->GetContactPoints().empty());
}

TEST_F(CarDeformerTest, IdsStayUniqueAcrossStopAndStart) {
  CarDeformer* d = MakeCar();
  const int before = d->AddAdditionalPoint(Vector3(0.0f, 1.0f, 0.5f));
  EXPECT_EQ(before, 1);
  // Added after the lattice was built: it reads its rest position.
  EXPECT_FLOAT_EQ(d->GetAditionalPointPosition(before).y, 1.0f);
  ASSERT_EQ(d->Stop(*m_pContext), 0);
  EXPECT_EQ(d->GetAdditionalPointBase(), 2);
  const Vector3 deleted = d->GetAditionalPointPosition(before);
  EXPECT_EQ(deleted.Length(), 0.0f);
  ASSERT_EQ(d->Start(*m_pContext), 0);
  EXPECT_EQ(d->GetDisplacedNodes()[0].m_iPointId, 2);
  EXPECT_EQ(d->AddAdditionalPoint(Vector3(0.0f, 0.0f, 0.5f)), 3);
}

TEST_F(CarDeformerTest, SetupFileValuesAndResults) {
  PutSetup(c_szSetup);
  CarDeformer* d = MakeCar(c_szSetup, false);
  struct Case {
    const char* name;
    std::string text;
    int result;
  };
  const std::string required =
      "DeformationLimit = 0.1, ForceMultiplicator = 0.02, ImpactForceMin = 10, ImpactForceMax = 100, "
      "ForceDispersionPower = 5, MaxDisplacement = 0.3";
  const Case cases[] = {
      {"grid clamped", "DeformerSetup = { " + required +
                           ", RegularGridXResolution = 25, RegularGridYResolution = -3, RegularGridZResolution = 0 }",
       0},
      {"lists only", "MeshParts = { DeformableNodes = { \"x\", \"y\" } }", 0},
      {"nil name", "MeshParts = { DeformableNodes = { \"x\", 3 } }", 0x10000},
      {"missing key", "DeformerSetup = { DeformationLimit = 0.1 }", 0x10002},
      {"out of range", "DeformerSetup = { " + required + " } DeformerSetup.ForceMultiplicator = 0", 0x10001},
      {"limiter colours", "DeformerSetup = { " + required +
                              ", SphereLimiters = { { PositionX = 0, PositionY = 0, PositionZ = 0, Radius = 1, "
                              "MaxDeformationAtCenter = 0.1, ColorR = 10, ColorG = 20 }, "
                              "{ PositionX = 0, PositionY = 0, PositionZ = 0, Radius = 1, MaxDeformationAtCenter = 0.1,"
                              " ColorR = 10, ColorG = 20, ColorB = 30 } }, BoxLimiters = { { PositionX = 1, "
                              "PositionY = 0, PositionZ = 0, RotationX = 0, RotationY = 0, RotationZ = 0, ScaleX = 0, "
                              "ScaleY = 1, ScaleZ = 1, MaxDeformationAtCenter = 0.05 } } }",
       0},
      {"malformed limiter", "DeformerSetup = { " + required + ", SphereLimiters = { { PositionX = 0 } } }", 0x10002},
      {"no libraries", "os.remove(\"x\")", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PutSetup(c.text);
    const int result = d->LoadSetup();
    if (c.result < 0) {
      EXPECT_NE(result, 0);
    } else {
      EXPECT_EQ(result, c.result);
    }
    EXPECT_TRUE(Core::LuaScript::GetInstance()->GetGlobal("TempDeformerSetup").IsNil());
    const std::string name = c.name;
    int32_t x = 0, y = 0, z = 0;
    d->GetGridResolution(x, y, z);
    if (name == "grid clamped") {
      EXPECT_EQ(x, 12);
      EXPECT_EQ(y, 1);
      EXPECT_EQ(z, 1);
      EXPECT_FLOAT_EQ(d->m_fMaxDisplacement, 0.3f);
    } else if (name == "lists only") {
      EXPECT_EQ(d->GetDeformableNodeNames().size(), 2);
      EXPECT_FLOAT_EQ(d->m_fMaxDisplacement, 0.3f);
    } else if (name == "limiter colours") {
      ASSERT_EQ(d->GetSphereLimiters().size(), 2);
      EXPECT_EQ(d->GetSphereLimiters()[0].m_xColor, Core::O_RED);
      EXPECT_EQ(d->GetSphereLimiters()[1].m_xColor, Core::Color32(10, 20, 30, 255));
      ASSERT_EQ(d->GetBoxLimiters().size(), 1);
      // Scale 0 on x is stored as 0.001: the inverse scales x by 1000.
      EXPECT_NEAR(d->GetBoxLimiters()[0].m_mInversePlacement.GetI().Length(), 1000.0f, 0.5f);
      EXPECT_EQ(d->GetBoxLimiters()[0].m_xColor, Core::O_RED);
    }
  }
}

TEST_F(CarDeformerTest, ADeformerWithoutDeformableNodesIsOff) {
  CarDeformer* d = MakeCar("DeformerSetup = nil");
  EXPECT_TRUE(d->IsDisabled());
  EXPECT_TRUE(d->GetControlPoints().empty());
  d->ApplyRandomDamages(5);
  EXPECT_TRUE(d->GetContactPoints().empty());
  EXPECT_EQ(d->Manage(*m_pContext), 0);
}

TEST_F(CarDeformerTest, RandomImpactsLieOnTheBoxFaces) {
  CarDeformer* d = MakeCar();
  Core::Random::s_oInstance.SetState(99);
  d->ApplyRandomDamages(20);
  ASSERT_EQ(d->GetContactPoints().size(), 20);
  Vector3 min, max;
  d->GetAABB(min, max);
  for (const ImpactEntry& e : d->GetContactPoints()) {
    const Vector3 p = e.m_vPosition;
    const bool onFace = std::fabs(p.x - min.x) < 1e-5f || std::fabs(p.x - max.x) < 1e-5f ||
                        std::fabs(p.y - min.y) < 1e-5f || std::fabs(p.y - max.y) < 1e-5f ||
                        std::fabs(p.z - min.z) < 1e-5f || std::fabs(p.z - max.z) < 1e-5f;
    EXPECT_TRUE(onFace);
    EXPECT_NEAR((e.m_vDirection + p.GetNormalized()).Length(), 0.0f, 1e-5f);
    EXPECT_GE(e.m_fForce, 20.0f / 0.015f - 1.0f);
    EXPECT_LE(e.m_fForce, 120.0f / 0.015f + 1.0f);
  }
}

TEST_F(CarDeformerTest, MenuEntriesApplyPlaneAndDrawing) {
  ASSERT_EQ(Core::MenuDebug::Create(), 0);
  CarDeformer* d = MakeCar();
  EXPECT_TRUE(Core::MenuDebug::DirectoryExists("MeshDeformer"));
  CarDeformer::DebugApplyPlaneAll();
  ASSERT_EQ(d->GetContactPoints().size(), 1);
  const ImpactEntry& plane = d->GetContactPoints()[0];
  EXPECT_EQ(plane.m_bPlane, 1u);
  EXPECT_FLOAT_EQ(plane.m_vPosition.y, -2.3f);
  EXPECT_FLOAT_EQ(plane.m_vDirection.y, 1.0f);
  EXPECT_FLOAT_EQ(plane.m_fForce, 0.5f);

  Graphics::RenderUtilsRecorder recorder;
  Graphics::RenderUtils* previous = Graphics::GetRenderUtils();
  Graphics::SetRenderUtils(&recorder);
  CarDeformer::s_bDrawDebug = true;
  CarDeformer::s_oDebug.m_bDrawPlane = true;
  d->SetHumanPlayer(true);
  d->Manage(*m_pContext);
  int used = 0;
  for (uint8_t u : d->GetUsedControlPoints()) used += u;
  EXPECT_EQ(recorder.CountPrimitives(Graphics::DebugPrimitive::LINE_3D), d->GetClothConstraints().size());
  EXPECT_EQ(recorder.CountPrimitives(Graphics::DebugPrimitive::FILL_SPHERE), used);
  EXPECT_EQ(recorder.CountPrimitives(Graphics::DebugPrimitive::FILL_DISC), 2);
  Graphics::SetRenderUtils(previous);
  Core::MenuDebug::Destroy();
}

TEST_F(CarDeformerTest, TwoGeometriesAndTheTexture) {
  PutSetup("MeshParts = { DeformableNodes = { \"a\", \"missing\", \"b\", \"bare\" } }\n"
           "DeformerSetup = { DeformationLimit = 0.058, ForceMultiplicator = 0.015, ImpactForceMin = 20, "
           "ImpactForceMax = 120, ForceDispersionPower = 9.065, MaxDisplacement = 0.209, "
           "RegularGridXResolution = 2, RegularGridYResolution = 3, RegularGridZResolution = 1 }");
  m_pCar = MakeActor("car", Vector3(0.0f, 0.0f, 0.0f));
  Actor* a = MakeActor("a", Vector3(0.0f, -1.0f, 0.5f), m_pCar);
  Add<BoxCollider>(a)->SetSize(Vector3(2.0f, 1.0f, 1.0f));
  Actor* b = MakeActor("b", Vector3(0.0f, 1.0f, 0.5f), m_pCar);
  Add<BoxCollider>(b)->SetSize(Vector3(1.0f, 1.0f, 1.0f));
  MakeActor("bare", Vector3(0.0f, 0.0f, 0.0f), m_pCar);
  CarDeformer* d = Add<CarDeformer>(m_pCar);
  d->SetDeformerCFG(String("DATA:/CAR/DEFORMER.LUA"));
  Initialise(m_pCar);
  StartActor(m_pCar);
  ASSERT_EQ(d->GetGeometries().size(), 2);
  const DeformerGeometry& second = d->GetGeometries()[1];
  EXPECT_EQ(second.m_iBaseVertex, 8);
  EXPECT_EQ(second.m_iBaseIndex, 36);
  EXPECT_EQ(second.m_uiPositionOffset, 8u * 16u);
  EXPECT_EQ(d->GetVertexCount(), 16);
  EXPECT_EQ(d->GetIndexCount(), 72);
  for (int i = 36; i < 72; ++i) EXPECT_GE(d->GetMeshIndices()[i], 8u);
  EXPECT_NEAR(d->GetPositions()[8].y, 0.5f, 1e-5f);
  // Each vertex lists exactly the triangles that use it; the rest of the
  // padded list is free.
  for (int v = 0; v < 16; ++v) {
    std::multiset<int> expected;
    for (int t = 0; t < 24; ++t)
      for (int k = 0; k < 3; ++k)
        if (d->GetMeshIndices()[t * 3 + k] == static_cast<uint32_t>(v)) expected.insert(t);
    std::multiset<int> listed;
    const uint32_t offset = d->GetVertexTriangleOffsets()[v];
    for (uint32_t s = 0; s < d->GetVertexTriangleCounts()[v]; ++s)
      listed.insert(d->GetVertexTriangleLists()[static_cast<int>(offset + s)]);
    EXPECT_EQ(listed, expected) << v;
  }
  EXPECT_EQ(d->GetVertexTriangleLists().size(), 256);
  EXPECT_EQ(d->GetVertexTriangleLists()[72], -1);
  EXPECT_EQ(d->GetVertexTriangleLists()[255], -1);
  for (const Math::Vector3& c : d->GetVertexTrilinearWeights()) {
    EXPECT_GT(c.x, 0.0f);
    EXPECT_LT(c.x, 1.0f);
  }
  // Texels in z-outer order carry the damage, or the override.
  ImpactEntry hit;
  hit.m_vPosition = Vector3(0.0f, -1.6f, 0.5f);
  hit.m_vDirection = Vector3(0.0f, 1.0f, 0.0f);
  hit.m_fForce = 3000.0f;
  d->AddImpact(hit);
  d->Manage(*m_pContext);
  const Array<Math::Vector4>& texels = d->GetDeformationTexels();
  ASSERT_EQ(texels.size(), 3 * 4 * 2);
  float damage = 0.0f;
  for (int k = 0; k < 2; ++k)
    for (int j = 0; j < 4; ++j)
      for (int i = 0; i < 3; ++i) {
        const int at = i + 3 * (j + 4 * k);
        EXPECT_EQ(texels[at].x, d->GetControlPoints()[at].x);
        EXPECT_EQ(texels[at].w, std::min(d->GetControlPointsDisplacementTexture()[at], 1.0f));
        damage = std::max(damage, texels[at].w);
      }
  EXPECT_GT(damage, 0.0f);
  CarDeformer::s_bOverrideDamage = true;
  CarDeformer::s_fOverridedDamage = 0.3f;
  d->Manage(*m_pContext);
  for (const Math::Vector4& texel : d->GetDeformationTexels()) EXPECT_FLOAT_EQ(texel.w, 0.3f);
  CarDeformer::s_bOverrideDamage = false;
  CarDeformer::s_fOverridedDamage = 1.0f;
}

}  // namespace
}  // namespace Arvenne::GameServices::PhysicsTest
