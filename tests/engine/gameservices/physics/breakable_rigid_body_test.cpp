#include "engine/gameservices/physics/breakable_rigid_body.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/gameservices/physics/shape_collider.h"
#include "engine/graphics/graph_node.h"
#include "engine/physics/actor_group.h"
#include "engine/physics/physics_actor.h"
#include "engine/physics/physics_buffers.h"
#include "engine/physics/physics_scene.h"
#include "engine/physics/physics_shape.h"
#include "engine/resource/resource_loader.h"
#include "tests/engine/gameservices/physics/physics_components_fixture.h"
#include "tests/support/log_capture.h"

namespace Arvenne::GameServices::PhysicsTest {
namespace {

using Math::Matrix34;
using Math::Vector3;

// The fence's model as the look-ups serve it: a root node under the actor
// with one node per collision body, and the physics buffers naming them.
struct FenceModel {
  Core::StrongPtr<Graphics::GraphNode> xRoot;
  std::vector<Core::StrongPtr<Graphics::GraphNode>> aNodes;
  Physics::Q3DBuffer xGeometry;
  Physics::QSIBuffer xParameters;
  String sPath = "data:/models/fence.qsi";
  // False: the physics resource is not loaded.
  bool bLoaded = true;

  Graphics::GraphNode* AddNode(const char* name, const Vector3& position, Graphics::GraphNode* parent) {
    Core::StrongPtr<Graphics::GraphNode> node(new Graphics::GraphNode());
    node->SetName(StringId(name));
    node->LinkToNode(parent);
    node->SetLocalMatrix(Matrix34(position.x, position.y, position.z));
    aNodes.push_back(node);
    return node.Get();
  }
  void AddBody(const char* name, const Vector3& position) {
    AddNode(name, position, xRoot.Get());
    xGeometry.PushActors(1);
    Physics::Q3DBuffer::ActorData& actor = xGeometry.GetActors()[xGeometry.GetActors().size() - 1];
    actor.m_sNodeName = name;
    actor.m_bRead = true;
    actor.m_iActorIndex = xGeometry.GetActors().size() - 1;
    Physics::Q3DBuffer::ShapeData& shape = actor.m_aShapes.Next();
    shape.m_iType = Physics::Q3DBuffer::ShapeData::E_BOX;
    auto* box = new Physics::BoxShapeData();
    box->m_vDimensions = Vector3(0.9f, 0.2f, 1.0f);
    shape.m_xData = box;
  }
};

// The models of the test's actors.
std::vector<std::pair<const Actor*, FenceModel*>> g_aModels;

Graphics::GraphNode* FindRenderEntity(const Actor& actor, String& path) {
  for (const auto& [owner, model] : g_aModels) {
    if (owner != &actor) continue;
    path = model->sPath;
    return model->xRoot.Get();
  }
  return nullptr;
}

bool FindSceneInstance(const String& id, const Physics::Q3DBuffer*& geometry, const Physics::QSIBuffer*& parameters) {
  for (const auto& [owner, model] : g_aModels) {
    if (!model->bLoaded || Core::IResourceLoader::NormalizeResourceID(model->sPath) != id) continue;
    geometry = &model->xGeometry;
    parameters = &model->xParameters;
    return true;
  }
  return false;
}

struct Exposed : BreakableRigidBody {
  using BreakableRigidBody::PostObjectInit;
};

class BreakableTest : public PhysicsComponentsFixture {
 protected:
  void SetUp() override {
    PhysicsComponentsFixture::SetUp();
    MeshCollider::SetRenderEntityLookup(&FindRenderEntity);
    MeshCollider::SetSceneInstanceLookup(&FindSceneInstance);
  }
  void TearDown() override {
    MeshCollider::SetRenderEntityLookup(nullptr);
    MeshCollider::SetSceneInstanceLookup(nullptr);
    g_aModels.clear();
    m_aModels.clear();  // the nodes go before their pool
    PhysicsComponentsFixture::TearDown();
  }

  // The test's fence: "Fence_OK", three "_BREAK" pieces, optionally one
  // each of "_DAMAGE", "_RIGID", "_STATIC", a "Center_Mass" under the intact
  // body. Not initialised.
  // A model under a new actor, served by the look-ups.
  FenceModel& NewModel(const char* actorName, const Vector3& position) {
    m_pActor = MakeActor(actorName, position);
    m_aModels.push_back(std::make_unique<FenceModel>());
    FenceModel& model = *m_aModels.back();
    model.sPath = String("data:/models/") + actorName + ".qsi";
    model.xRoot = Core::StrongPtr<Graphics::GraphNode>(new Graphics::GraphNode());
    model.xRoot->SetName(StringId("FenceRoot"));
    model.xRoot->LinkToNode(m_pActor->GetNode());
    g_aModels.emplace_back(m_pActor, &model);
    return model;
  }
  BreakableRigidBody* MakeFence(bool damage, const Vector3& position = Vector3(0.0f, 0.0f, 0.0f),
                                const char* name = "fence") {
    FenceModel& model = NewModel(name, position);
    model.AddBody("Fence_OK", Vector3(0.0f, 0.0f, 0.5f));
    model.AddNode("Center_Mass", Vector3(0.0f, 0.0f, 0.2f), model.aNodes.back().Get());
    model.AddBody("Fence_A_BREAK", Vector3(-1.0f, 0.0f, 0.5f));
    model.AddBody("Fence_B_BREAK", Vector3(0.0f, 0.0f, 0.5f));
    model.AddBody("Fence_C_Break", Vector3(1.0f, 0.0f, 0.5f));
    if (damage) {
      model.AddBody("Fence_DAMAGE", Vector3(2.0f, 0.0f, 0.5f));
      model.AddBody("Fence_RIGID", Vector3(0.0f, 3.0f, 0.5f));
      model.AddBody("Fence_STATIC", Vector3(0.0f, -3.0f, 0.5f));
    }
    return Add<BreakableRigidBody>(m_pActor);
  }
  void Set(Component* c, const char* name, const char* text) {
    Core::MemberTraitsInterface* member = c->FindMember(StringId(name));
    ASSERT_NE(member, nullptr) << name;
    ASSERT_TRUE(member->FromString(Factory().GetSerializationContext(), c, text)) << name;
  }
  Physics::Actor* Body(BreakableRigidBody* fence, int index) { return (*fence->GetActorGroup())[index]; }

  std::vector<std::unique_ptr<FenceModel>> m_aModels;
  Actor* m_pActor = nullptr;
};

TEST_F(BreakableTest, RolesMassesGroupsAndFlags) {
  BreakableRigidBody* fence = MakeFence(true);
  Set(fence, "Mass", "0.2");
  Initialise(m_pActor);
  ASSERT_EQ(fence->GetActorGroup()->GetActorCount(), 7);
  EXPECT_EQ(fence->GetMass(), 1.0f);       // raised to 1
  EXPECT_EQ(fence->GetChildMass(), 1.0f);  // 0 raised to 1
  EXPECT_EQ(fence->GetCollisionGroup(), 17);
  Physics::Actor* intact = fence->GetCleanActor();
  ASSERT_EQ(intact, Body(fence, 0));
  struct Row { const char* name; bool kinematic; uint32_t word2; };
  const Row rows[] = {{"Fence_OK", true, 0},       // made kinematic by the "_DAMAGE" after it
                      {"Fence_A_BREAK", false, 2}, {"Fence_B_BREAK", false, 2}, {"Fence_C_Break", false, 2},
                      {"Fence_DAMAGE", true, 0},   {"Fence_RIGID", false, 2},   {"Fence_STATIC", true, 0}};
  for (int i = 0; i < 7; ++i) {
    SCOPED_TRACE(rows[i].name);
    Physics::Actor* body = Body(fence, i);
    EXPECT_STREQ(body->GetOwner()->GetName(), rows[i].name);
    EXPECT_EQ(body->IsKinematic(), rows[i].kinematic);
    EXPECT_EQ(body->GetUserData(), m_pActor);
    ASSERT_EQ(body->ShapeCount(), 1);
    EXPECT_EQ(body->GetShape(0)->GetFilterData().word0, 17u);
    EXPECT_EQ(body->GetShape(0)->GetFilterData().word2, rows[i].word2);
    EXPECT_FLOAT_EQ(body->GetMass(), 1.0f);
    EXPECT_EQ(body->GetScene(), nullptr);  // built out of the scene
  }
  EXPECT_TRUE(intact->GetCenterOfMassOffset().Equals(Vector3(0.0f, 0.0f, 0.2f), 1e-5f));

  StartActor(m_pActor);
  EXPECT_EQ(fence->GetBreakActors().size(), 4);
  EXPECT_TRUE(fence->GetBreakActors()[3].bDamage);
  EXPECT_FALSE(fence->GetBreakActors()[0].bDamage);
  EXPECT_EQ(fence->GetRigidBodyActors().size(), 1);
  EXPECT_EQ(fence->GetStaticActors().size(), 1);
  Physics::Scene* scene = Manager().GetScene();
  EXPECT_EQ(intact->GetScene(), scene);
  EXPECT_EQ(fence->GetRigidBodyActors()[0].pActor->GetScene(), scene);
  EXPECT_EQ(fence->GetStaticActors()[0].pActor->GetScene(), scene);
  for (const BreakableRigidBody::BreakActor& piece : fence->GetBreakActors()) EXPECT_EQ(piece.pActor->GetScene(), nullptr);
  EXPECT_FALSE(fence->RecordRestPoses());
}

TEST_F(BreakableTest, InterCollisionMassesOfFiveAndTheHeavierIntactBody) {
  BreakableRigidBody* fence = MakeFence(false);
  Set(fence, "Use Inter-collision", "true");
  Set(fence, "Mass", "5");
  Set(fence, "Child Mass", "2");
  Initialise(m_pActor);
  EXPECT_EQ(fence->GetCollisionGroup(), 16);
  EXPECT_EQ(Body(fence, 1)->GetShape(0)->GetFilterData().word0, 16u);
  EXPECT_FLOAT_EQ(fence->GetCleanActor()->GetMass(), 5.0f);
  EXPECT_FLOAT_EQ(Body(fence, 1)->GetMass(), 2.0f);
  EXPECT_FALSE(fence->GetCleanActor()->IsKinematic());  // no "_DAMAGE" after it
}

TEST_F(BreakableTest, BreakPlacesThePiecesWhereTheIntactBodyStands) {
  BreakableRigidBody* fence = MakeFence(false);
  Initialise(m_pActor);
  StartActor(m_pActor);
  Physics::Actor* intact = fence->GetCleanActor();
  // The intact body was pushed 2 m along X and turned a quarter about Z.
  const Matrix34 moved(Math::Quaternion(Vector3(0.0f, 0.0f, 1.0f), 1.5707964f), 2.0f, 0.0f, 0.5f);
  intact->SetWorldMatrixDirectly(moved, false);
  fence->Break();
  EXPECT_TRUE(fence->IsBroken());
  EXPECT_EQ(intact->GetScene(), nullptr);
  EXPECT_FALSE(intact->IsEnabled());
  // B = moved × rest⁻¹: a piece at local (−1, 0, 0.5) lands at (2, −1, 0.5).
  const Physics::Actor* left = fence->GetBreakActors()[0].pActor;
  EXPECT_EQ(left->GetScene(), Manager().GetScene());
  EXPECT_TRUE(left->GetWorldPositionDirectly().Equals(Vector3(2.0f, -1.0f, 0.5f), 1e-4f))
      << left->GetWorldPositionDirectly().x << " " << left->GetWorldPositionDirectly().y;
  const Physics::Actor* right = fence->GetBreakActors()[2].pActor;
  EXPECT_TRUE(right->GetWorldPositionDirectly().Equals(Vector3(2.0f, 1.0f, 0.5f), 1e-4f));
  EXPECT_FALSE(left->IsSleeping());
  // A second break changes nothing.
  const Vector3 before = left->GetWorldPositionDirectly();
  fence->Break();
  EXPECT_EQ(left->GetWorldPositionDirectly(), before);

  fence->Sleep();
  for (const BreakableRigidBody::BreakActor& piece : fence->GetBreakActors()) {
    EXPECT_EQ(piece.pActor->GetLinearVelocity(), Vector3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(piece.pActor->GetSleepFlag(), Physics::Actor::E_SLEEP);
  }
}

TEST_F(BreakableTest, OnlyAFirstTouchFromAnotherActorHarderThanTheBreakForceBreaks) {
  BreakableRigidBody* fence = MakeFence(false);
  Set(fence, "BreakForce", "500");
  Initialise(m_pActor);
  StartActor(m_pActor);
  Actor* car = MakeActor("car", Vector3(10.0f, 0.0f, 0.0f));
  Physics::ContactPoint points[2];
  points[0].m_fImpulse = 600.0f;
  points[1].m_fImpulse = 10.0f;
  struct Case { const char* what; uint32_t flags; int count; Actor* other; float impulse; bool breaks; };
  const Case cases[] = {{"a persisting touch", 1, 2, car, 600.0f, false},
                        {"a lost touch", 4, 2, car, 600.0f, false},
                        {"no contact points", 2, 0, car, 600.0f, false},
                        {"the fence itself", 2, 2, m_pActor, 600.0f, false},
                        {"no game actor", 2, 2, nullptr, 600.0f, false},
                        {"the break force exactly", 2, 2, car, 500.0f, false},
                        {"only later points hard", 2, 2, car, 10.0f, false},
                        {"a hard first touch", 2, 2, car, 500.5f, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    points[0].m_fImpulse = c.impulse;
    points[1].m_fImpulse = 900.0f;
    CollisionInfo info;
    info.m_uiFlags = c.flags;
    info.m_iPointCount = c.count;
    info.m_pPoints = points;
    info.m_pOtherGameActor = c.other;
    fence->OnCollisionGameplay(info);
    EXPECT_EQ(fence->IsBroken(), c.breaks);
  }
}

TEST_F(BreakableTest, ABreakForceOfZeroBreaksOnAnyPositiveImpulse) {
  BreakableRigidBody* fence = MakeFence(false);
  Initialise(m_pActor);
  Actor* car = MakeActor("car", Vector3(10.0f, 0.0f, 0.0f));
  Physics::ContactPoint point;
  point.m_fImpulse = 0.01f;
  CollisionInfo info;
  info.m_uiFlags = 2;
  info.m_iPointCount = 1;
  info.m_pPoints = &point;
  info.m_pOtherGameActor = car;
  fence->OnCollisionGameplay(info);
  EXPECT_FALSE(fence->IsBroken());  // not started: nothing
  StartActor(m_pActor);
  point.m_fImpulse = 0.0f;
  fence->OnCollisionGameplay(info);
  EXPECT_FALSE(fence->IsBroken());
  point.m_fImpulse = 0.01f;
  fence->OnCollisionGameplay(info);
  EXPECT_TRUE(fence->IsBroken());
}

TEST_F(BreakableTest, ResetRestartsOnlyAMovedObject) {
  struct Case { float moved; bool restarted; };
  const Case cases[] = {{0.3f, false}, {0.4f, true}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.moved);
    const std::string name = "fence" + std::to_string(n);
    const Vector3 origin(0.0f, 10.0f * float(n++), 0.0f);
    BreakableRigidBody* fence = MakeFence(false, origin, name.c_str());
    Initialise(m_pActor);
    StartActor(m_pActor);
    Physics::Actor* intact = fence->GetCleanActor();
    intact->SetWorldPositionDirectly(origin + Vector3(c.moved, 0.0f, 0.5f), false);
    EXPECT_EQ(fence->Reset(), 0);
    EXPECT_FALSE(fence->ResetPending());
    const Vector3 now = intact->GetWorldPositionDirectly() - origin;
    if (c.restarted) {
      EXPECT_TRUE(now.Equals(Vector3(0.0f, 0.0f, 0.5f), 1e-4f)) << now.x;  // back where it was authored
    } else {
      EXPECT_FLOAT_EQ(now.x, c.moved);
    }
    EXPECT_TRUE(m_pActor->IsStarted());
  }
}

TEST_F(BreakableTest, AKeptInstanceRestartsBrokenWithItsPiecesWhereTheyWere) {
  MakeBox("ground", Vector3(0.0f, 0.0f, -1.0f), Vector3(50.0f, 50.0f, 2.0f), 0);
  BreakableRigidBody* fence = MakeFence(true);
  fence->SetAtom(true, true);
  Initialise(m_pActor);
  StartActor(m_pActor);
  fence->Break();
  Physics::Actor* resting = fence->GetBreakActors()[0].pActor;
  Physics::Actor* flying = fence->GetBreakActors()[1].pActor;
  resting->SetWorldPositionDirectly(Vector3(-4.0f, 1.0f, 0.5f), false);
  resting->SetLinearVelocity(Vector3(0.1f, 0.0f, 0.0f));
  flying->SetWorldPositionDirectly(Vector3(3.0f, 2.0f, 6.0f), false);
  flying->SetLinearVelocity(Vector3(0.0f, 0.0f, -4.0f));
  ASSERT_EQ(m_pActor->Stop(), 0);
  EXPECT_TRUE(fence->HasSavedState());
  EXPECT_TRUE(fence->IsSavedBroken());
  EXPECT_TRUE(fence->GetBreakStates()[0].m_bSleeping);  // slower than 1: kept at rest
  EXPECT_EQ(fence->GetBreakStates()[0].m_vLinearVelocity, Vector3(0.0f, 0.0f, 0.0f));
  EXPECT_TRUE(fence->GetBreakStates()[1].IsMoving());
  EXPECT_EQ(resting->GetScene(), nullptr);

  StartActor(m_pActor);
  EXPECT_TRUE(fence->IsBroken());
  EXPECT_FALSE(fence->HasSavedState());
  EXPECT_EQ(fence->GetCleanActor()->GetScene(), nullptr);
  EXPECT_TRUE(resting->GetWorldPositionDirectly().Equals(Vector3(-4.0f, 1.0f, 0.5f), 1e-4f));
  // The moving piece is put down on the ground below it, asleep.
  EXPECT_TRUE(flying->GetWorldPositionDirectly().Equals(Vector3(3.0f, 2.0f, 0.0f), 1e-3f))
      << flying->GetWorldPositionDirectly().x << " " << flying->GetWorldPositionDirectly().y << " "
      << flying->GetWorldPositionDirectly().z;
  EXPECT_EQ(flying->GetSleepFlag(), Physics::Actor::E_SLEEP);

  // Without kept state (dropped by the spawner) the next start is whole again.
  ASSERT_EQ(m_pActor->Stop(), 0);
  EXPECT_EQ(fence->ResetSave(), 0);
  EXPECT_FALSE(fence->HasSavedState());
  StartActor(m_pActor);
  EXPECT_FALSE(fence->IsBroken());
  EXPECT_EQ(fence->GetCleanActor()->GetScene(), Manager().GetScene());
}

TEST_F(BreakableTest, MissingMeshAndMalformedResourcesAreReported) {
  {
    Actor* bare = MakeActor("bare", Vector3(0.0f, 0.0f, 0.0f));
    BreakableRigidBody* fence = Add<BreakableRigidBody>(bare);
    EXPECT_EQ((fence->*(&Exposed::PostObjectInit))(Desc()), 0x10000);  // no mesh to break
  }
  LogCapture log;
  {
    // One collision mesh only: no group of bodies.
    NewModel("single", Vector3(0.0f, 0.0f, 0.0f)).AddBody("Post_OK", Vector3(0.0f, 0.0f, 0.0f));
    BreakableRigidBody* fence = Add<BreakableRigidBody>(m_pActor);
    EXPECT_EQ((fence->*(&Exposed::PostObjectInit))(Desc()), 0);
    EXPECT_NE(log.Take().find("Breakable data:/models/single.qsi using a malformed QSI ( only one collision mesh ) : single"),
              std::string::npos);
  }
  {
    FenceModel& model = NewModel("pieces", Vector3(0.0f, 0.0f, 0.0f));
    model.AddBody("Piece_A_BREAK", Vector3(0.0f, 0.0f, 0.0f));
    model.AddBody("Piece_B_BREAK", Vector3(1.0f, 0.0f, 0.0f));
    BreakableRigidBody* fence = Add<BreakableRigidBody>(m_pActor);
    EXPECT_EQ((fence->*(&Exposed::PostObjectInit))(Desc()), 0);
    EXPECT_NE(log.Take().find("BreakableRigidBody pieces doesnt have _OK node"), std::string::npos);
    EXPECT_EQ(fence->GetCleanActor(), nullptr);
  }
  {
    // A model whose physics resource is not loaded.
    FenceModel& model = NewModel("unloaded", Vector3(0.0f, 0.0f, 0.0f));
    model.AddBody("X_OK", Vector3(0.0f, 0.0f, 0.0f));
    model.AddBody("X_BREAK", Vector3(0.0f, 0.0f, 0.0f));
    model.bLoaded = false;
    BreakableRigidBody* fence = Add<BreakableRigidBody>(m_pActor);
    EXPECT_EQ((fence->*(&Exposed::PostObjectInit))(Desc()), 0x10000);
  }
}

}  // namespace
}  // namespace Arvenne::GameServices::PhysicsTest
