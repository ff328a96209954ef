#include "engine/gameservices/physics/shape_collider.h"

#include <string>
#include <vector>

#include "engine/math/random.h"
#include "engine/physics/physics_actor.h"
#include "engine/physics/physics_buffers.h"
#include "engine/physics/physics_mesh.h"
#include "engine/physics/physics_shape.h"
#include "tests/engine/gameservices/physics/physics_components_fixture.h"
#include "tests/support/log_capture.h"

namespace Arvenne::GameServices::PhysicsTest {
namespace {

using Math::Vector3;

class ShapeColliderTest : public PhysicsComponentsFixture {
 protected:
  // A started body on `root` with the collider of type T on `colliderActor`.
  template <class T>
  T* Body(Actor* root, Actor* colliderActor, int type = RigidBody::E_TYPE_DYNAMIC) {
    RigidBody* body = Add<RigidBody>(root);
    body->SetType(TypeOf(type));
    T* collider = Add<T>(colliderActor);
    return collider;
  }
};

TEST_F(ShapeColliderTest, EveryKindDescribesItsShape) {
  struct Case {
    const char* pType;
    uint32_t uiKind;
  };
  const Case cases[] = {{"Arvenne::GameServices::BoxCollider", Physics::Shape::E_BOX},
                        {"Arvenne::GameServices::CapsuleCollider", Physics::Shape::E_CAPSULE},
                        {"Arvenne::GameServices::ConvexCollider", Physics::Shape::E_CONVEX},
                        {"Arvenne::GameServices::HeightFieldCollider", Physics::Shape::E_HEIGHT_FIELD},
                        {"Arvenne::GameServices::PlaneCollider", Physics::Shape::E_PLANE},
                        {"Arvenne::GameServices::SphereCollider", Physics::Shape::E_SPHERE}};
  for (const Case& c : cases) {
    Actor* actor = MakeActor(c.pType, Vector3(0.0f, 0.0f, 0.0f));
    RigidBody* body = Add<RigidBody>(actor);
    auto* collider = static_cast<ShapeCollider*>(Factory().CreateComponent(StringId(c.pType), actor, false));
    ASSERT_NE(collider, nullptr) << c.pType;
    EXPECT_STREQ(collider->GetTypeInfo()->GetParent()->GetTypeName().c_str(), "Arvenne::GameServices::ShapeCollider");
    ASSERT_NE(collider->GetOwnDesc(), nullptr);
    EXPECT_EQ(collider->GetOwnDesc()->m_uiKind, c.uiKind) << c.pType;
    EXPECT_EQ(collider->GetShapeIndex(), -1);
    Initialise(actor);
    StartActor(actor);
    ASSERT_EQ(body->GetPhysicActorCount(), 1) << c.pType;
    EXPECT_EQ(collider->GetBody(), body);
    EXPECT_EQ(collider->GetShapeIndex(), 0);
    ASSERT_NE(collider->GetShape(), nullptr);
    EXPECT_EQ(collider->GetShape()->GetKind(), c.uiKind) << c.pType;
    EXPECT_EQ(collider->GetShape()->GetUserData(), collider);
  }
}

TEST_F(ShapeColliderTest, TheCapsuleLiesAlongLocalY) {
  Actor* actor = MakeActor("capsule", Vector3(0.0f, 0.0f, 0.0f));
  CapsuleCollider* capsule = Body<CapsuleCollider>(actor, actor, RigidBody::E_TYPE_STATIC);
  capsule->SetHeight(4.0f);
  capsule->SetRadius(0.5f);
  Initialise(actor);
  StartActor(actor);
  const Vector3 size = capsule->GetShape()->GetDimensions();
  EXPECT_FLOAT_EQ(size.y, 4.0f);
  EXPECT_FLOAT_EQ(size.x, 1.0f);
  EXPECT_FLOAT_EQ(size.z, 1.0f);
  // A ray down the Y axis meets the cap at y = 2.
  Physics::RaycastHit hit;
  ASSERT_TRUE(capsule->GetShape()->RaycastShape(Math::Ray(Vector3(0.0f, 10.0f, 0.0f), Vector3(0.0f, -1.0f, 0.0f), 20.0f),
                                                hit));
  EXPECT_NEAR(hit.m_vPosition.y, 2.0f, 1e-3f);
  capsule->SetRadius(1.0f);
  EXPECT_FLOAT_EQ(capsule->GetShape()->GetRadius(), 1.0f);
}

TEST_F(ShapeColliderTest, TheHeightFieldIsSeededAndRepeats) {
  std::vector<int16_t> runs[2];
  for (std::vector<int16_t>& heights : runs) {
    Math::init_gen_rand(1234);
    Actor* actor = MakeActor("field", Vector3(0.0f, 0.0f, 0.0f));
    auto* field = Add<HeightFieldCollider>(actor);
    const Physics::HeightFieldShapeDesc& desc = field->GetHeightFieldDesc();
    EXPECT_EQ(desc.m_uiRows, 10u);
    EXPECT_EQ(desc.m_uiColumns, 10u);
    EXPECT_EQ(desc.m_fRowScale, 25.0f);
    EXPECT_EQ(desc.m_fColumnScale, 25.0f);
    EXPECT_EQ(desc.m_fHeightScale, 1.0f);
    EXPECT_EQ(desc.m_fThickness, -1.0f);
    ASSERT_EQ(desc.m_uiSampleCount, 100u);
    for (uint32_t i = 0; i < desc.m_uiSampleCount; ++i) {
      const Physics::HeightFieldSample& sample = desc.m_pSamples[i];
      EXPECT_GE(sample.iHeight, 1);
      EXPECT_LE(sample.iHeight, 15);
      EXPECT_EQ(sample.uiMaterialIndex0, 0x81);
      EXPECT_EQ(sample.uiMaterialIndex1, 0x01);
      heights.push_back(sample.iHeight);
    }
    field->SetThickness(-3.0f);
    EXPECT_EQ(field->GetThickness(), -3.0f);
  }
  EXPECT_EQ(runs[0], runs[1]);
}

TEST_F(ShapeColliderTest, TheConvexColliderStartsAsTheUnitCube) {
  Actor* actor = MakeActor("hull", Vector3(0.0f, 0.0f, 0.0f));
  ConvexCollider* hull = Body<ConvexCollider>(actor, actor);
  Initialise(actor);
  ASSERT_NE(hull->GetConvexMesh(), nullptr);
  Physics::VertexArray points;
  hull->GetConvexMesh()->GetVertices(points);
  ASSERT_EQ(points.size(), 8);
  Vector3 low(1e9f, 1e9f, 1e9f), high(-1e9f, -1e9f, -1e9f);
  for (const Vector3& point : points) {
    low = Vector3(std::min(low.x, point.x), std::min(low.y, point.y), std::min(low.z, point.z));
    high = Vector3(std::max(high.x, point.x), std::max(high.y, point.y), std::max(high.z, point.z));
  }
  EXPECT_EQ(low, Vector3(0.0f, 0.0f, 0.0f));
  EXPECT_EQ(high, Vector3(1.0f, 1.0f, 1.0f));
  // Before the body's actor exists there is no shape to rebuild.
  EXPECT_EQ(hull->UpdateConvex(Array<Vector3>()), 0);
  StartActor(actor);
  Array<Vector3> bigger;
  for (const Vector3& point : points) bigger.push_back(point * 2.0f);
  EXPECT_EQ(hull->UpdateConvex(bigger), 0);
}

TEST_F(ShapeColliderTest, ASizeSetBeforeStartIsUsedByTheBuild) {
  Actor* actor = MakeActor("box", Vector3(0.0f, 0.0f, 0.0f));
  BoxCollider* box = Body<BoxCollider>(actor, actor);
  Initialise(actor);
  box->SetSize(Vector3(2.0f, 3.0f, 4.0f));
  EXPECT_EQ(box->GetShape(), nullptr);
  StartActor(actor);
  EXPECT_EQ(box->GetShape()->GetDimensions(), Vector3(2.0f, 3.0f, 4.0f));
  box->SetSize(Vector3(1.0f, 1.0f, 1.0f));
  EXPECT_EQ(box->GetShape()->GetDimensions(), Vector3(1.0f, 1.0f, 1.0f));
  box->SetShowTriangleIndex(true);
  EXPECT_TRUE(box->GetShowTriangleIndex());
}

TEST_F(ShapeColliderTest, AChildColliderSitsWhereItsActorIs) {
  Actor* root = MakeActor("root", Vector3(10.0f, 0.0f, 0.0f));
  Actor* child = MakeActor("child", Vector3(0.0f, 2.0f, 0.0f), root);
  SphereCollider* sphere = Body<SphereCollider>(root, child);
  Initialise(root);
  StartActor(root);
  ASSERT_NE(sphere->GetShape(), nullptr);
  EXPECT_TRUE(sphere->GetShape()->GetLocalPose().GetTranslation().Equals(Vector3(0.0f, 2.0f, 0.0f), 1e-5f));
  EXPECT_EQ(sphere->GetLocalPoseRelativeToBody().GetTranslation(), Vector3(0.0f, 2.0f, 0.0f));
}

TEST_F(ShapeColliderTest, InTheEditorAMovedChildMovesItsShapeWithoutARebuild) {
  Teardown();
  Build(false, true);
  Actor* root = MakeActor("root", Vector3(0.0f, 0.0f, 0.0f));
  Actor* child = MakeActor("child", Vector3(0.0f, 2.0f, 0.0f), root);
  SphereCollider* sphere = Body<SphereCollider>(root, child, RigidBody::E_TYPE_STATIC);
  Initialise(root);
  RigidBody* body = sphere->GetBody();
  // In the editor the actors exist from initialisation on.
  ASSERT_EQ(body->GetPhysicActorCount(), 1);
  StartActor(root);
  Physics::Actor* actor = body->GetPhysicActor(0);
  child->SetPos(Vector3(0.0f, 5.0f, 0.0f));
  child->GetNode()->Update();
  ASSERT_TRUE(child->GetNode()->GetFlag(Graphics::E_GRAPHNODE_FLAG_MOVED));
  EXPECT_EQ(sphere->PostUpdate(*m_pContext), 0);
  EXPECT_EQ(body->GetPhysicActor(0), actor);
  EXPECT_TRUE(sphere->GetShape()->GetLocalPose().GetTranslation().Equals(Vector3(0.0f, 5.0f, 0.0f), 1e-5f));
}

TEST_F(ShapeColliderTest, ThePlaneFacesAlongItsActorsZ) {
  Actor* actor = MakeActor("ground", Vector3(0.0f, 0.0f, 2.0f));
  PlaneCollider* plane = Body<PlaneCollider>(actor, actor, RigidBody::E_TYPE_STATIC);
  Initialise(actor);
  StartActor(actor);
  EXPECT_EQ(plane->GetNormal(), Vector3(0.0f, 0.0f, 1.0f));
  EXPECT_EQ(plane->GetDistance(), -2.0f);
  ASSERT_NE(plane->GetShape(), nullptr);
  EXPECT_TRUE(plane->GetShape()->GetPlaneNormal().Equals(Vector3(0.0f, 0.0f, 1.0f), 1e-5f));
  EXPECT_NEAR(plane->GetShape()->GetPlaneDistance(), -2.0f, 1e-5f);
}

// ---- the mesh collider's look-ups ----------------------------------------------------------

Graphics::GraphNode* g_pRenderRoot = nullptr;
String g_sRenderPath;
const Physics::Q3DBuffer* g_pGeometry = nullptr;
const Physics::QSIBuffer* g_pParameters = nullptr;
String g_sAskedId;

Graphics::GraphNode* FindRenderEntity(const Actor&, String& path) {
  path = g_sRenderPath;
  return g_pRenderRoot;
}

bool FindSceneInstance(const String& id, const Physics::Q3DBuffer*& geometry, const Physics::QSIBuffer*& parameters) {
  g_sAskedId = id;
  geometry = g_pGeometry;
  parameters = g_pParameters;
  return g_pGeometry != nullptr;
}

class MeshColliderTest : public ShapeColliderTest {
 protected:
  void SetUp() override {
    ShapeColliderTest::SetUp();
    MeshCollider::SetRenderEntityLookup(&FindRenderEntity);
    MeshCollider::SetSceneInstanceLookup(&FindSceneInstance);
  }
  void TearDown() override {
    MeshCollider::SetRenderEntityLookup(nullptr);
    MeshCollider::SetSceneInstanceLookup(nullptr);
    g_pRenderRoot = nullptr;
    g_sRenderPath.clear();
    g_pGeometry = nullptr;
    g_pParameters = nullptr;
    ShapeColliderTest::TearDown();
  }
};

TEST_F(MeshColliderTest, WithoutRenderEntityItAddsNothing) {
  Actor* actor = MakeActor("mesh", Vector3(0.0f, 0.0f, 0.0f));
  MeshCollider* mesh = Body<MeshCollider>(actor, actor, RigidBody::E_TYPE_STATIC);
  Initialise(actor);
  StartActor(actor);
  EXPECT_EQ(mesh->GetSceneGraph(), nullptr);
  EXPECT_EQ(mesh->GetShapeIndex(), -1);
  EXPECT_EQ(mesh->GetBody()->GetPhysicActorCount(), 0);
}

TEST_F(MeshColliderTest, AnUnloadedSceneInstanceFailsTheBuild) {
  Actor* actor = MakeActor("mesh", Vector3(0.0f, 0.0f, 0.0f));
  g_pRenderRoot = actor->GetNode();
  g_sRenderPath = "data:/models/rock.qsi";
  MeshCollider* mesh = Body<MeshCollider>(actor, actor, RigidBody::E_TYPE_STATIC);
  Initialise(actor);
  LogCapture log;
  EXPECT_EQ(mesh->GetBody()->InstanciatePhysicActor(), 0x10000);
  EXPECT_EQ(g_sAskedId, Core::IResourceLoader::NormalizeResourceID("data:/models/rock.qsi"));
  EXPECT_EQ(mesh->GetBody()->GetPhysicActorCount(), 0);
  EXPECT_NE(log.Take().find("is not loaded"), std::string::npos);
}

}  // namespace
}  // namespace Arvenne::GameServices::PhysicsTest
