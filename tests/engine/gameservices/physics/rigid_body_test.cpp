#include "engine/gameservices/physics/rigid_body.h"

#include <cstring>
#include <string>
#include <vector>

#include "engine/physics/actor_group.h"
#include "engine/physics/physics_actor.h"
#include "engine/physics/physics_material.h"
#include "engine/physics/physics_shape.h"
#include "tests/engine/gameservices/physics/physics_components_fixture.h"
#include "tests/support/log_capture.h"

namespace Arvenne::GameServices::PhysicsTest {
namespace {

using Math::Vector3;

class RigidBodyTest : public PhysicsComponentsFixture {};

TEST_F(RigidBodyTest, ThePropertyTable) {
  struct Row {
    const char* pName;
    bool bSimulationFlag;
  };
  const Row rows[] = {{"Mass", true},
                      {"LinearDamping", true},
                      {"AngularDamping", true},
                      {"PositionIterationCount", false},
                      {"VelocityIterationCount", false},
                      {"MaxAngularVelocity", true},
                      {"SleepLinearVelocity", false},
                      {"SleepAngularVelocity", false},
                      {"Type", false},
                      {"CollisionGroup", false},
                      {"DisableCollision", false},
                      {"DisableGravity", false},
                      {"DrawGizmo", false},
                      {"CenterOfMassOffset", true},
                      {"Physics Material", false},
                      {"StartSleep", false},
                      {"Exclude from pathfind", false}};
  Actor* actor = MakeActor("body", Vector3(0.0f, 0.0f, 0.0f));
  RigidBody* body = Add<RigidBody>(actor);
  ASSERT_NE(body, nullptr);
  std::vector<Core::MemberTraitsInterface*> members;
  for (Core::MemberIterator it = body->GetIterator(); it.IsValid(); ++it) members.push_back(*it);
  ASSERT_GE(members.size(), std::size(rows));
  const size_t first = members.size() - std::size(rows);
  for (size_t i = 0; i < std::size(rows); ++i) {
    EXPECT_EQ(std::string(members[first + i]->name.c_str()), rows[i].pName) << i;
    EXPECT_EQ((members[first + i]->flags & 512u) != 0, rows[i].bSimulationFlag) << rows[i].pName;
  }
  EXPECT_EQ(body->GetMass(), 1.0f);
  EXPECT_EQ(body->GetLinearDamping(), 0.0f);
  EXPECT_EQ(body->GetAngularDamping(), 0.0f);
  EXPECT_EQ(body->GetSolverPositionIterationCount(), -1);
  EXPECT_EQ(body->GetSolverVelocityIterationCount(), -1);
  EXPECT_EQ(body->GetMaxAngularVelocity(), -1.0f);
  EXPECT_EQ(body->GetSleepLinearVelocity(), -1.0f);
  EXPECT_EQ(body->GetSleepAngularVelocity(), -1.0f);
  EXPECT_STREQ(body->GetType().GetName(), "Static");
  EXPECT_EQ(body->GetCollisionGroup(), 0);
  EXPECT_FALSE(body->GetDisableCollision());
  EXPECT_FALSE(body->GetDisableGravity());
  EXPECT_TRUE(body->GetDrawGizmo());
  EXPECT_EQ(body->GetCenterOfMassOffset(), Vector3(0.0f, 0.0f, 0.0f));
  EXPECT_EQ(body->GetMaterialPtr(), nullptr);
  EXPECT_TRUE(body->GetStartSleep());
  EXPECT_FALSE(body->GetExcludeFromPathfind());
  EXPECT_EQ(body->GetPriority(), 3);
  EXPECT_FALSE(body->ShouldOwnerBeDynamic());
  // The type reads and writes as its name.
  String text;
  Core::MemberTraitsInterface* type = body->FindMember(StringId("Type"));
  ASSERT_NE(type, nullptr);
  ASSERT_TRUE(type->ToString(Factory().GetSerializationContext(), body, &text));
  EXPECT_EQ(text, "Static");
  ASSERT_TRUE(type->FromString(Factory().GetSerializationContext(), body, "Kinematic"));
  EXPECT_EQ(body->GetTypeValue(), RigidBody::E_TYPE_KINEMATIC);
}

TEST_F(RigidBodyTest, TheTypeTableInScriptsAndItsCycling) {
  RigidBody::RegisterSubTypes(true);
  double count = 0.0;
  ASSERT_EQ(Core::LuaScript::GetInstance()->DoString(
                "local n = 0 for k in pairs(_RigidBodyType) do n = n + 1 end return n", 1, count),
            0);
  EXPECT_EQ(count, 4.0);
  double dynamic = 0.0;
  ASSERT_EQ(Core::LuaScript::GetInstance()->DoString("return RigidBodyType.Dynamic", 1, dynamic), 0);
  EXPECT_EQ(dynamic, 1.0);
  EXPECT_EQ(RigidBodyType::GetCount(), 4u);
  EXPECT_EQ(FrictionCombinedMode::GetCount(), 5u);
  struct Case {
    int iFrom, iNext, iPrevious;
  };
  for (const Case c : {Case{0, 1, 2}, Case{1, 2, 0}, Case{2, 0, 1}}) {
    const RigidBodyType type(c.iFrom);
    EXPECT_EQ(int(type.GetNextAndLoop().GetIndex()), c.iNext) << c.iFrom;
    EXPECT_EQ(int(type.GetPreviousAndLoop().GetIndex()), c.iPrevious) << c.iFrom;
  }
}

TEST_F(RigidBodyTest, AStaticBodyTakesTheShapesOfItsChildren) {
  Actor* root = MakeActor("root", Vector3(0.0f, 0.0f, 0.0f));
  RigidBody* body = Add<RigidBody>(root);
  Actor* left = MakeActor("left", Vector3(-2.0f, 0.0f, 0.0f), root);
  Actor* right = MakeActor("right", Vector3(2.0f, 0.0f, 0.0f), root);
  Add<BoxCollider>(left);
  Add<SphereCollider>(right);
  // A child with a body of its own keeps its subtree's shapes.
  Actor* own = MakeActor("own", Vector3(0.0f, 5.0f, 0.0f), root);
  RigidBody* ownBody = Add<RigidBody>(own);
  Actor* ownChild = MakeActor("ownChild", Vector3(0.0f, 1.0f, 0.0f), own);
  Add<BoxCollider>(ownChild);
  Initialise(root);
  for (const Core::StrongPtr<Component>& component : ownChild->GetComponents())
    component->LoadResources(Desc(), Factory().GetSerializationContext());
  ownChild->PostObjectInit(Desc());
  StartActor(root);
  ASSERT_EQ(body->GetPhysicActorCount(), 1);
  Physics::Actor* actor = body->GetPhysicActor(0);
  EXPECT_FALSE(actor->IsDynamic());
  EXPECT_EQ(actor->ShapeCount(), 2);
  EXPECT_FALSE(body->ShouldOwnerBeDynamic());
  EXPECT_EQ(actor->GetUserData(), root);
  ASSERT_EQ(ownBody->GetPhysicActorCount(), 1);
  EXPECT_EQ(ownBody->GetPhysicActor(0)->ShapeCount(), 1);
  // Out of range: nothing, not a read past the arrays.
  EXPECT_EQ(body->GetPhysicActor(1), nullptr);
  EXPECT_EQ(body->GetPhysicActor(-1), nullptr);
  EXPECT_EQ(body->GetPhysicShape(0, 2), nullptr);
  EXPECT_EQ(body->GetPhysicShape(3, 0), nullptr);
  EXPECT_NE(body->GetPhysicShape(0, 1), nullptr);
}

TEST_F(RigidBodyTest, InTheGameActorsExistFromStartToStop) {
  Actor* actor = MakeActor("crate", Vector3(0.0f, 0.0f, 2.0f));
  RigidBody* body = Add<RigidBody>(actor);
  Add<BoxCollider>(actor);
  body->SetType(TypeOf(RigidBody::E_TYPE_DYNAMIC));
  Initialise(actor);
  EXPECT_TRUE(body->IsInitialised());
  EXPECT_EQ(body->GetPhysicActorCount(), 0);
  StartActor(actor);
  ASSERT_EQ(body->GetPhysicActorCount(), 1);
  Physics::Actor* physics = body->GetPhysicActor(0);
  EXPECT_TRUE(physics->IsEnabled());
  EXPECT_TRUE(physics->IsDynamic());
  // "StartSleep" asks every dynamic actor to start asleep.
  EXPECT_EQ(physics->GetSleepFlag(), Physics::Actor::E_SLEEP);
  EXPECT_EQ(physics->GetWorldPositionDirectly(), Vector3(0.0f, 0.0f, 2.0f));
  EXPECT_EQ(actor->Stop(), 0);
  EXPECT_EQ(body->GetPhysicActorCount(), 0);
}

TEST_F(RigidBodyTest, WithoutPhysicsManagerTheBodyStaysUninitialised) {
  Desc().m_pPhysicsManager = nullptr;
  Actor* actor = MakeActor("lonely", Vector3(0.0f, 0.0f, 0.0f));
  RigidBody* body = Add<RigidBody>(actor);
  EXPECT_EQ(body->ComponentPostObjectInit(Desc()), 0x10000);
  EXPECT_FALSE(body->IsInitialised());
  EXPECT_EQ(body->InstanciatePhysicActor(), 0);
  EXPECT_EQ(body->GetPhysicActorCount(), 0);
}

TEST_F(RigidBodyTest, TypeChangesKeepOrRemakeTheActors) {
  RigidBody* body = MakeBox("crate", Vector3(0.0f, 0.0f, 1.0f), Vector3(1.0f, 1.0f, 1.0f), RigidBody::E_TYPE_DYNAMIC);
  Physics::Actor* dynamic = body->GetPhysicActor(0);
  ASSERT_NE(dynamic, nullptr);
  body->SetType(TypeOf(RigidBody::E_TYPE_KINEMATIC));
  EXPECT_EQ(body->GetPhysicActor(0), dynamic);
  EXPECT_TRUE(dynamic->IsKinematic());
  body->SetType(TypeOf(RigidBody::E_TYPE_DYNAMIC));
  EXPECT_FALSE(dynamic->IsKinematic());
  body->SetType(TypeOf(RigidBody::E_TYPE_STATIC));
  ASSERT_EQ(body->GetPhysicActorCount(), 1);
  EXPECT_FALSE(body->GetPhysicActor(0)->IsDynamic());
  EXPECT_FALSE(body->ShouldOwnerBeDynamic());
  body->SetType(TypeOf(RigidBody::E_TYPE_DYNAMIC));
  EXPECT_TRUE(body->GetPhysicActor(0)->IsDynamic());
  EXPECT_TRUE(body->ShouldOwnerBeDynamic());
}

TEST_F(RigidBodyTest, NonPositiveValuesAreNeverReapplied) {
  RigidBody* body = MakeBox("crate", Vector3(0.0f, 0.0f, 1.0f), Vector3(1.0f, 1.0f, 1.0f), RigidBody::E_TYPE_DYNAMIC);
  Physics::Actor* actor = body->GetPhysicActor(0);
  body->SetMass(4.0f);
  EXPECT_EQ(actor->GetMass(), 4.0f);
  LogCapture log;
  // Passed on at once (the actor refuses it), never again afterwards.
  body->SetMass(-1.0f);
  EXPECT_EQ(body->GetMass(), -1.0f);
  EXPECT_FALSE(log.Take().empty());
  body->SetType(TypeOf(RigidBody::E_TYPE_DYNAMIC));
  body->SetSolverPositionIterationCount(6);
  EXPECT_TRUE(log.Take().empty());
  EXPECT_EQ(actor->GetMass(), 4.0f);
}

TEST_F(RigidBodyTest, FlagsFollowTheProperties) {
  RigidBody* body = MakeBox("crate", Vector3(0.0f, 0.0f, 1.0f), Vector3(1.0f, 1.0f, 1.0f), RigidBody::E_TYPE_DYNAMIC);
  Physics::Actor* actor = body->GetPhysicActor(0);
  body->SetDisableGravity(true);
  EXPECT_TRUE(actor->GetBodyFlag(Physics::Body::E_DISABLE_GRAVITY));
  body->SetDisableSimulation(true);
  EXPECT_TRUE(actor->GetBodyFlag(Physics::Body::E_DISABLE_SIMULATION));
  body->SetDisableCollision(true);
  EXPECT_NE(actor->GetActorFlags() & Physics::Actor::E_ACTOR_FLAG_COLLISION_DISABLED, 0);
  body->SetCollisionGroup(5);
  EXPECT_EQ(actor->GetShape(0)->GetFilterData().word0 & 31u, 5u);
  EXPECT_EQ(body->GetFactoryDesc().m_iCollisionGroupOverride, 5);
}

// ---- physical material -----------------------------------------------------------------------

void Append16(Arvenne::Test::Bytes& bytes, uint16_t value) {
  bytes.push_back(uint8_t(value));
  bytes.push_back(uint8_t(value >> 8));
}

void AppendFloat(Arvenne::Test::Bytes& bytes, float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, 4);
  Arvenne::Test::Append32(bytes, bits);
}

Arvenne::Test::Bytes MaterialFile(const std::string& flag) {
  Arvenne::Test::Bytes bytes = Arvenne::Test::ResourceHeader("UNDEFIND", "ENDI", 2);
  Append16(bytes, 2);
  AppendFloat(bytes, 0.1f);
  AppendFloat(bytes, 0.9f);
  AppendFloat(bytes, 0.7f);
  Arvenne::Test::Append32(bytes, 1);
  Arvenne::Test::Append32(bytes, 3);
  Arvenne::Test::Append32(bytes, static_cast<uint32_t>(flag.size()));
  Arvenne::Test::Append(bytes, flag);
  Append16(bytes, 0xABCD);
  return bytes;
}

uint32_t MaskOf(const String& name) { return name == "GRAVEL" ? 0x40u : 0x1u; }

TEST_F(RigidBodyTest, ThePhysicsMaterialReachesEveryShape) {
  m_oFiles.Add("DATA:/GRAVEL.QMC", MaterialFile("GRAVEL"));
  Physics::PhysicalMaterialManager::GetInstance()->RegisterGenerateFlagCallback(&MaskOf);
  Actor* root = MakeActor("root", Vector3(0.0f, 0.0f, 0.0f));
  RigidBody* body = Add<RigidBody>(root);
  Add<BoxCollider>(root);
  Add<SphereCollider>(MakeActor("child", Vector3(3.0f, 0.0f, 0.0f), root));
  body->SetMaterial(Graphics::PhysicalMaterialWrapper(Graphics::PhysicalMaterialHolder(), "DATA:/GRAVEL.QMC"));
  ASSERT_NE(body->GetMaterialPtr(), nullptr);
  EXPECT_EQ(body->GetMaterialPtr()->GetMask(), 0x40u);
  Initialise(root);
  StartActor(root);
  Physics::Actor* actor = body->GetPhysicActor(0);
  ASSERT_EQ(actor->ShapeCount(), 2);
  for (int i = 0; i < actor->ShapeCount(); ++i) {
    EXPECT_EQ(actor->GetShape(i)->GetMaterial(), body->GetMaterialPtr()) << i;
    EXPECT_EQ(actor->GetShape(i)->GetFilterData().word1, 0x40u) << i;
  }
  // The property's text is its path.
  String text;
  Core::MemberTraitsInterface* member = body->FindMember(StringId("Physics Material"));
  ASSERT_NE(member, nullptr);
  ASSERT_TRUE(member->ToString(Factory().GetSerializationContext(), body, &text));
  EXPECT_EQ(text, "DATA:/GRAVEL.QMC");
  // An empty path clears the material.
  body->SetMaterial(Graphics::PhysicalMaterialWrapper());
  EXPECT_EQ(body->GetMaterialPtr(), nullptr);
}

TEST_F(RigidBodyTest, AMissingMaterialGivesTheDefaultOne) {
  Actor* actor = MakeActor("crate", Vector3(0.0f, 0.0f, 0.0f));
  RigidBody* body = Add<RigidBody>(actor);
  LogCapture log;
  body->SetMaterial(Graphics::PhysicalMaterialWrapper(Graphics::PhysicalMaterialHolder(), "DATA:/MISSING.QMC"));
  EXPECT_NE(log.Take().find("Failed to load material : \"DATA:/MISSING.QMC\". Using the default material."),
            std::string::npos);
  EXPECT_EQ(body->GetMaterialPtr(), Physics::PhysicalMaterialManager::GetInstance()->GetDefaultMaterial());
  // Read from a level file's text, the member loads through the setter too.
  Core::MemberTraitsInterface* member = body->FindMember(StringId("Physics Material"));
  ASSERT_NE(member, nullptr);
  ASSERT_TRUE(member->FromString(Factory().GetSerializationContext(), body, ""));
  EXPECT_EQ(body->GetMaterialPtr(), nullptr);
}

}  // namespace
}  // namespace Arvenne::GameServices::PhysicsTest
