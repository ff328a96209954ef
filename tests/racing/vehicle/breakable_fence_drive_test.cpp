// End to end on the vehicle test level: the car, at full throttle from the
// pad's script, meets a breakable fence the test puts 50 m ahead of it. The
// fence breaks at the first touch, its pieces settle within 5 s of the car
// stopping, later touches change nothing, and a second process ends with the
// same piece poses.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/gameservices/component.h"
#include "engine/gameservices/object_factory.h"
#include "engine/gameservices/physics/breakable_rigid_body.h"
#include "engine/gameservices/physics/physics_manager.h"
#include "engine/gameservices/physics/shape_collider.h"
#include "engine/graphics/graph_node.h"
#include "engine/physics/physics_actor.h"
#include "engine/physics/physics_buffers.h"
#include "engine/physics/physics_scene.h"
#include "engine/resource/resource_loader.h"
#include "tests/racing/vehicle/vehicle_level_fixture.h"
#include "tests/support/second_process.h"

namespace Arvenne::Racing::Testing {
namespace {

using Math::Vector3;

constexpr const char* c_pMarker = "FENCE-PIECES-HASH:";
constexpr const char* c_pFencePath = "data:/models/test_fence.qsi";

// The fence's model: a root node under the fence actor, one node per body,
// and the physics buffers naming them (boxes).
struct Fence {
  Core::StrongPtr<Graphics::GraphNode> xRoot;
  std::vector<Core::StrongPtr<Graphics::GraphNode>> aNodes;
  Physics::Q3DBuffer xGeometry;
  Physics::QSIBuffer xParameters;
  GameServices::Actor* pActor = nullptr;

  void AddBody(const char* name, const Vector3& position, const Vector3& size) {
    Core::StrongPtr<Graphics::GraphNode> node(new Graphics::GraphNode());
    node->SetName(StringId(name));
    node->LinkToNode(xRoot.Get());
    node->SetLocalMatrix(Math::Matrix34(position.x, position.y, position.z));
    aNodes.push_back(node);
    xGeometry.PushActors(1);
    Physics::Q3DBuffer::ActorData& actor = xGeometry.GetActors()[xGeometry.GetActors().size() - 1];
    actor.m_sNodeName = name;
    actor.m_bRead = true;
    actor.m_iActorIndex = xGeometry.GetActors().size() - 1;
    Physics::Q3DBuffer::ShapeData& shape = actor.m_aShapes.Next();
    shape.m_iType = Physics::Q3DBuffer::ShapeData::E_BOX;
    auto* box = new Physics::BoxShapeData();
    box->m_vDimensions = size;
    shape.m_xData = box;
  }
};

Fence* g_pFence = nullptr;

Graphics::GraphNode* FindRenderEntity(const GameServices::Actor& actor, String& path) {
  if (g_pFence == nullptr || &actor != g_pFence->pActor) return nullptr;
  path = c_pFencePath;
  return g_pFence->xRoot.Get();
}

bool FindSceneInstance(const String& id, const Physics::Q3DBuffer*& geometry, const Physics::QSIBuffer*& parameters) {
  if (g_pFence == nullptr || id != Core::IResourceLoader::NormalizeResourceID(c_pFencePath)) return false;
  geometry = &g_pFence->xGeometry;
  parameters = &g_pFence->xParameters;
  return true;
}

class BreakableFenceDrive : public VehicleLevelFixture {
 protected:
  void SetUp() override {
    VehicleLevelFixture::SetUp();
    if (HasFatalFailure()) return;
    LoadLevel();
    if (HasFatalFailure()) return;
    GameServices::MeshCollider::SetRenderEntityLookup(&FindRenderEntity);
    GameServices::MeshCollider::SetSceneInstanceLookup(&FindSceneInstance);
    g_pFence = &m_oFence;
  }
  void TearDown() override {
    GameServices::MeshCollider::SetRenderEntityLookup(nullptr);
    GameServices::MeshCollider::SetSceneInstanceLookup(nullptr);
    g_pFence = nullptr;
    m_oFence.aNodes.clear();
    m_oFence.xRoot = nullptr;
    VehicleLevelFixture::TearDown();
  }

  // The fence across the car's way, `distance` ahead of it (the car faces −Y).
  void PlaceFence(float distance) {
    GameServices::ObjectFactory* factory = GameServices::ObjectFactory::GetInstance();
    const Vector3 car = Position();
    Physics::RaycastHit hit;
    Physics::Scene* scene = GameServices::PhysicsManager::GetInstance()->GetScene();
    const Vector3 at(car.x, car.y - distance, car.z + 5.0f);
    ASSERT_TRUE(scene->RaycastNearest(hit, Math::Ray(at, Vector3(0.0f, 0.0f, -1.0f), 50.0f), Physics::E_STATIC_SHAPES,
                                      0xFFFFFFFFu, 0xFFFFFFFFu));
    m_oFence.pActor = factory->CreateActor(String("TestFence"), nullptr, false, GameServices::Actor::E_TYPE_CLASSIC);
    ASSERT_NE(m_oFence.pActor, nullptr);
    m_oFence.pActor->SetPos(hit.m_vPosition);
    m_oFence.pActor->GetNode()->Update();
    m_oFence.xRoot = Core::StrongPtr<Graphics::GraphNode>(new Graphics::GraphNode());
    m_oFence.xRoot->SetName(StringId("TestFenceRoot"));
    m_oFence.xRoot->LinkToNode(m_oFence.pActor->GetNode());
    m_oFence.AddBody("Fence_OK", Vector3(0.0f, 0.0f, 0.5f), Vector3(4.0f, 0.2f, 1.0f));
    for (int i = 0; i < 4; ++i) {
      const std::string name = "Fence_" + std::to_string(i) + "_BREAK";
      m_oFence.AddBody(name.c_str(), Vector3(-1.5f + float(i), 0.0f, 0.5f), Vector3(0.95f, 0.2f, 1.0f));
    }
    m_pFence = static_cast<GameServices::BreakableRigidBody*>(factory->CreateComponent(
        Core::TypeInfoTraits<GameServices::BreakableRigidBody>::GetTypeInfo()->GetTypeName(), m_oFence.pActor, false));
    ASSERT_NE(m_pFence, nullptr);
    Core::MemberTraitsInterface* force = m_pFence->FindMember(StringId("BreakForce"));
    ASSERT_TRUE(force->FromString(factory->GetSerializationContext(), m_pFence, "500"));
    // A heavy fence: a light one never takes an impulse of 500 from the car.
    ASSERT_TRUE(m_pFence->FindMember(StringId("Mass"))->FromString(factory->GetSerializationContext(), m_pFence, "200"));
    ASSERT_TRUE(
        m_pFence->FindMember(StringId("Child Mass"))->FromString(factory->GetSerializationContext(), m_pFence, "40"));
    m_pFence->LoadResources(factory->GetCreationDesc(), factory->GetSerializationContext());
    m_oFence.pActor->PostObjectInit(factory->GetCreationDesc());
    ASSERT_EQ(m_oFence.pActor->Start(), 0);
    ASSERT_NE(m_pFence->GetCleanActor(), nullptr);
    ASSERT_EQ(m_pFence->GetBreakActors().size(), 4);
  }

  void Fold(const void* data, size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) {
      m_uiHash ^= bytes[i];
      m_uiHash *= 0x100000001B3ull;
    }
  }

  // The drive; the hash of the pieces' final poses.
  uint64_t Drive() {
    m_uiHash = 0xCBF29CE484222325ull;
    PlaceFence(50.0f);
    if (HasFatalFailure()) return 0;
    const Vector3 intactAtStart = m_pFence->GetCleanActor()->GetWorldPositionDirectly();
    const Vector3 carAtStart = Position();
    SetPad(1.0f, 0.0f, 0.0f);
    int frame = 0;
    for (; frame < FramesFor(20.0f) && !m_pFence->IsBroken() && !HasFatalFailure(); ++frame) {
      const Vector3 intact = m_pFence->GetCleanActor()->GetWorldPositionDirectly();
      // Whole until it breaks: the first touch breaks it, none pushes it
      // first (it only settles on the ground by a hair once woken).
      EXPECT_LT((intact - intactAtStart).Length(), 0.001f) << "frame " << frame;
      Frame();
    }
    EXPECT_TRUE(m_pFence->IsBroken()) << "the car never broke the fence";
    // It broke where it stood: the car's front at the fence, 50 m on.
    const float travelled = carAtStart.y - Position().y;
    EXPECT_GT(travelled, 45.0f);
    EXPECT_LT(travelled, 50.0f);
    // Later touches change nothing: the car keeps pushing for a second.
    for (int i = 0; i < FramesFor(1.0f) && !HasFatalFailure(); ++i) Frame();
    EXPECT_TRUE(m_pFence->IsBroken());
    EXPECT_EQ(m_pFence->GetCleanActor()->GetScene(), nullptr);
    // The car stops; the pieces settle within 5 s.
    SetPad(0.0f, 1.0f, 0.0f);
    bool asleep = false;
    for (int i = 0; i < FramesFor(5.0f) && !asleep && !HasFatalFailure(); ++i) {
      Frame();
      asleep = true;
      for (const GameServices::BreakableRigidBody::BreakActor& piece : m_pFence->GetBreakActors())
        asleep = asleep && piece.pActor->IsSleeping();
    }
    EXPECT_TRUE(asleep) << "the pieces still move 5 s after the car stopped";
    for (const GameServices::BreakableRigidBody::BreakActor& piece : m_pFence->GetBreakActors()) {
      const Math::Matrix34 pose = piece.pActor->GetWorldMatrixDirectly();
      Fold(&pose, sizeof(pose));
    }
    return m_uiHash;
  }

  Fence m_oFence;
  GameServices::BreakableRigidBody* m_pFence = nullptr;
  uint64_t m_uiHash = 0;
};

// Run by the test below in a second process.
TEST_F(BreakableFenceDrive, DISABLED_PrintHash) { std::printf("%s%016" PRIx64 "\n", c_pMarker, Drive()); }

TEST_F(BreakableFenceDrive, TheCarBreaksTheFenceAndTwoProcessesAgree) {
  Arvenne::Test::SecondProcess second;
  ASSERT_TRUE(second.Start("BreakableFenceDrive.DISABLED_PrintHash")) << second.GetCommand();
  const uint64_t here = Drive();
  char text[32];
  std::snprintf(text, sizeof(text), "%016" PRIx64, here);
  std::printf("%s%s\n", c_pMarker, text);
  bool succeeded = false;
  const std::string log = second.Finish(succeeded);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(succeeded) << log;
  EXPECT_EQ(Arvenne::Test::SecondProcess::After(log, c_pMarker), std::string(text)) << log;
}

}  // namespace
}  // namespace Arvenne::Racing::Testing
