#include "engine/gameservices/physics/physics_character_controller.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/game/game_context_debug.h"
#include "engine/graphics/render_utils_recorder.h"
#include "engine/physics/bullet/bt_character_controller.h"
#include "engine/physics/physics_actor.h"
#include "engine/physics/physics_shape.h"
#include "tests/engine/gameservices/physics/physics_components_fixture.h"
#include "tests/support/log_capture.h"

namespace Arvenne::GameServices::PhysicsTest {
namespace {

using Math::Vector3;

// Reaches the protected steps of the component.
struct Exposed : PhysicsCharacterController {
  using PhysicsCharacterController::ComputeMove;
  using PhysicsCharacterController::Manage;
  using PhysicsCharacterController::PostObjectInit;
  using PhysicsCharacterController::RenderDebug;
};

class DebugContext : public TestContext {
 public:
  DebugContext() { m_pDebug = &m_oDebug; }
  ~DebugContext() override { m_pDebug = nullptr; }
  Game::GameContextDebug m_oDebug;
};

class CharacterControllerTest : public PhysicsComponentsFixture {
 protected:
  PhysicsCharacterController* Make(const Vector3& position) {
    Actor* actor = MakeActor("walker", position);
    return actor != nullptr ? Add<PhysicsCharacterController>(actor) : nullptr;
  }
  // Writes a property as the level files do.
  void Set(PhysicsCharacterController* c, const char* name, const char* text) {
    Core::MemberTraitsInterface* member = c->FindMember(StringId(name));
    ASSERT_NE(member, nullptr) << name;
    ASSERT_TRUE(member->FromString(Factory().GetSerializationContext(), c, text)) << name;
  }
  static int Init(PhysicsCharacterController* c, CreationDesc& desc) {
    return (c->*(&Exposed::PostObjectInit))(desc);
  }
  static Physics::BtCharacterControllerWrapper& Bt(PhysicsCharacterController* c) {
    return static_cast<Physics::BtCharacterControllerWrapper&>(*c->GetPhysicCharacterController());
  }
};

TEST_F(CharacterControllerTest, PropertiesAndDefaults) {
  PhysicsCharacterController* c = Make(Vector3(0.0f, 0.0f, 0.0f));
  ASSERT_NE(c, nullptr);
  const char* names[] = {"CapsuleHeight", "CapsuleRadius", "CapsuleVerticalOffset", "Mass", "PushMultiplier",
                         "SlopeTolerance", "SlopeOffsset", "Gravity", "CollisionGroup"};
  std::vector<std::string> members;
  for (Core::MemberIterator it = c->GetIterator(); it.IsValid(); ++it) members.push_back((*it)->name.c_str());
  ASSERT_GE(members.size(), std::size(names));
  for (size_t i = 0; i < std::size(names); ++i) EXPECT_EQ(members[members.size() - std::size(names) + i], names[i]);
  EXPECT_EQ(c->GetCapsuleHeight(), 100.0f);
  EXPECT_EQ(c->GetCapsuleRadius(), 15.0f);
  EXPECT_EQ(c->GetMass(), 70.0f);
  EXPECT_EQ(c->GetSlopeOffset(), 55.0f);
  EXPECT_EQ(c->GetGravity(), Vector3(0.0f, 0.0f, 0.0f));
  EXPECT_TRUE(c->ShouldOwnerBeDynamic());
  EXPECT_EQ(c->GetRootNode(), nullptr);
  EXPECT_EQ(c->GetCollisionActor(), nullptr);
  EXPECT_EQ(PhysicsCharacterController::F_COLLISION_RESTITUTION, 0.5f);
}

TEST_F(CharacterControllerTest, CapsuleFromTheDefaultsAndThePushStrength) {
  PhysicsCharacterController* c = Make(Vector3(1.0f, 2.0f, 3.0f));
  Initialise(c->GetOwner());
  ASSERT_NE(c->GetPhysicCharacterController(), nullptr);
  const Physics::CapsuleControllerDesc& desc = Bt(c).GetDesc();
  EXPECT_EQ(desc.m_fRadius, 15.0f);
  EXPECT_EQ(desc.m_fHeight, 70.0f);
  EXPECT_FLOAT_EQ(desc.m_fSlopeLimit, std::cos(55.0f * 0.0174532924f));
  EXPECT_EQ(desc.m_fStepOffset, 3.0f);
  EXPECT_EQ(desc.m_vPosition, Vector3(1.0f, 2.0f, 18.0f));  // raised by the radius
  EXPECT_EQ(desc.m_pScene, Manager().GetScene());
  Physics::Actor* actor = c->GetCollisionActor();
  ASSERT_NE(actor, nullptr);
  EXPECT_EQ(actor->GetUserData(), c->GetOwner());
  EXPECT_FLOAT_EQ(actor->GetMass(), 70.0f);
  EXPECT_FLOAT_EQ(actor->GetShape(0)->GetRadius(), 15.0f);
  EXPECT_TRUE(c->IsDisabled());  // waits for Start
  EXPECT_FALSE(c->GetPhysicCharacterController()->IsEnabled());

  (c->*(&Exposed::Manage))(*m_pContext);
  EXPECT_EQ(c->GetFinalPushMultiplier(), 0.0f);
  StartActor(c->GetOwner());
  EXPECT_FALSE(c->IsDisabled());
  (c->*(&Exposed::Manage))(*m_pContext);
  EXPECT_FLOAT_EQ(c->GetFinalPushMultiplier(), 1.0f * 70.0f * 0.5f / 60.0f);
  m_pContext->SetScriptPause(true);
  Set(c, "PushMultiplier", "2");
  (c->*(&Exposed::Manage))(*m_pContext);  // paused: kept
  EXPECT_FLOAT_EQ(c->GetFinalPushMultiplier(), 70.0f * 0.5f / 60.0f);
  m_pContext->SetScriptPause(false);
}

TEST_F(CharacterControllerTest, MovesFollowTheControllerAndBlockedMovesChangeNothing) {
  PhysicsCharacterController* c = Make(Vector3(0.0f, 0.0f, 0.0f));
  Initialise(c->GetOwner());
  StartActor(c->GetOwner());
  Graphics::GraphNode* node = c->GetOwner()->GetNode();
  node->Update();
  const Vector3 start = node->GetWorldPosition();
  // The controller moves in X and Y only: a vertical move is blocked.
  Vector3 end;
  EXPECT_FALSE((c->*(&Exposed::ComputeMove))(start, Vector3(0.0f, 0.0f, 2.0f), end));
  EXPECT_EQ(end, start);
  c->Move(Vector3(0.0f, 0.0f, 2.0f));
  node->Update();
  EXPECT_EQ(node->GetWorldPosition(), start);
  c->Move(Vector3(1.5f, -0.5f, 0.0f));
  node->Update();
  EXPECT_EQ(node->GetWorldPosition(), start + Vector3(1.5f, -0.5f, 0.0f));
  EXPECT_FALSE(c->IsOnGround());
  EXPECT_EQ(c->GetCollideActor(), nullptr);
  // The collision actor follows the controller (a kinematic move, done by the next step).
  Manager().GetScene()->SimulateAConstantStep(1.0f / 60.0f);
  EXPECT_FLOAT_EQ(c->GetCollisionActor()->GetWorldPositionDirectly().x, 1.5f);

  c->TeleportTo(Vector3(10.0f, 0.0f, 0.0f));
  Vector3 position;
  c->GetPhysicCharacterController()->GetPosition(position);
  EXPECT_EQ(position, Vector3(10.0f, 0.0f, 0.0f));
  c->OnTeleport(Math::Matrix34(4.0f, 5.0f, 6.0f));
  c->GetPhysicCharacterController()->GetPosition(position);
  EXPECT_EQ(position, Vector3(4.0f, 5.0f, 6.0f));
}

TEST_F(CharacterControllerTest, PositionBeforeCollidingMeasuresTheSpeed) {
  PhysicsCharacterController* c = Make(Vector3(0.0f, 0.0f, 0.0f));
  Initialise(c->GetOwner());
  StartActor(c->GetOwner());
  Physics::Actor* actor = c->GetCollisionActor();
  const Vector3 before = actor->GetWorldPositionDirectly();
  c->UpdateCharacterPositionBeforeCollidingWithTheWorld(before + Vector3(3.0f, 0.0f, 0.0f), 0.0f);
  EXPECT_EQ(c->GetLastTranslation(), Vector3(0.0f, 0.0f, 0.0f));
  EXPECT_EQ(actor->GetWorldPositionDirectly(), before);  // dt 0: not moved
  c->UpdateCharacterPositionBeforeCollidingWithTheWorld(before + Vector3(3.0f, 0.0f, 0.0f), 0.5f);
  EXPECT_EQ(c->GetLastTranslation(), Vector3(6.0f, 0.0f, 0.0f));
  c->Disable();
  c->UpdateCharacterPositionBeforeCollidingWithTheWorld(before, 0.5f);  // disabled: nothing
  EXPECT_EQ(c->GetLastTranslation(), Vector3(6.0f, 0.0f, 0.0f));
}

TEST_F(CharacterControllerTest, EnableTwicePlacesTheControllerOnce) {
  PhysicsCharacterController* c = Make(Vector3(2.0f, 0.0f, 0.0f));
  Initialise(c->GetOwner());
  EXPECT_EQ(c->Enable(), 0);
  Vector3 position;
  c->GetPhysicCharacterController()->GetPosition(position);
  EXPECT_EQ(position, Vector3(2.0f, 0.0f, 0.0f));
  c->GetPhysicCharacterController()->SetPosition(Vector3(7.0f, 0.0f, 0.0f));
  EXPECT_EQ(c->Enable(), 0);
  c->GetPhysicCharacterController()->GetPosition(position);
  EXPECT_EQ(position, Vector3(7.0f, 0.0f, 0.0f));
  EXPECT_EQ(c->Disable(), 0);
  EXPECT_EQ(c->Disable(), 0);
  EXPECT_FALSE(c->GetPhysicCharacterController()->IsEnabled());
}

TEST_F(CharacterControllerTest, BadSetUpsAreReported) {
  LogCapture log;
  {
    PhysicsCharacterController* c = Make(Vector3(0.0f, 0.0f, 0.0f));
    CreationDesc desc = Desc();
    desc.m_pPhysicsManager = nullptr;
    EXPECT_EQ(Init(c, desc), 0x10000);
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors()[0].find("because the PhysicsManager cannot be found"), std::string::npos);
  }
  struct Case { const char* height; const char* mass; float cylinder; float actorMass; const char* warning; };
  const Case cases[] = {{"100", "0", 70.0f, 1.0f, "a mass of 0 is useless"},
                        {"20", "70", 0.0f, 70.0f, "below twice the CapsuleRadius"},
                        {"100", "-5", 70.0f, 1.0f, "is not a mass"},
                        {"100", "nan", 70.0f, 1.0f, "is not a mass"}};
  for (const Case& row : cases) {
    SCOPED_TRACE(std::string(row.height) + " / " + row.mass);
    log.Clear();
    PhysicsCharacterController* c = Make(Vector3(0.0f, 0.0f, 0.0f));
    Set(c, "CapsuleHeight", row.height);
    Set(c, "Mass", row.mass);
    EXPECT_EQ(Init(c, Desc()), 0);
    ASSERT_NE(c->GetPhysicCharacterController(), nullptr);  // the controller exists all the same
    EXPECT_EQ(Bt(c).GetDesc().m_fHeight, row.cylinder);
    ASSERT_NE(c->GetCollisionActor(), nullptr);
    EXPECT_FLOAT_EQ(c->GetCollisionActor()->GetMass(), row.actorMass);
    EXPECT_NE(log.Take().find(row.warning), std::string::npos);
  }
}

TEST_F(CharacterControllerTest, ShowMassPrintsAtTheOwner) {
  PhysicsCharacterController* c = Make(Vector3(1.0f, 2.0f, 0.0f));
  Initialise(c->GetOwner());
  DebugContext context;
  Graphics::ScopedRenderUtilsRecorder recorder;
  (c->*(&Exposed::RenderDebug))(context);
  EXPECT_EQ(recorder->GetTexts().size(), 0);
  context.m_oDebug.m_bShowMass = true;
  (c->*(&Exposed::RenderDebug))(context);
  ASSERT_EQ(recorder->GetTexts().size(), 1);
  const Graphics::RecordedText& text = recorder->GetTexts()[0];
  EXPECT_EQ(text.m_eKind, Graphics::RecordedText::WORLD);
  EXPECT_EQ(text.m_sText, "70.00 Kg (chara controller)");
  EXPECT_EQ(text.m_xColor, Graphics::Color(1.0f, 0.7f, 0.6f, 1.0f));
  EXPECT_EQ(text.m_vPosition, Vector3(1.0f, 2.0f, 0.0f));
}

TEST_F(CharacterControllerTest, CollisionGroupReachesTheActor) {
  PhysicsCharacterController* c = Make(Vector3(0.0f, 0.0f, 0.0f));
  c->SetCollisionGroup(3);
  Initialise(c->GetOwner());
  EXPECT_EQ(Bt(c).GetDesc().m_iCollisionGroup, 3);
  EXPECT_EQ(c->GetCollisionActor()->GetShape(0)->GetFilterData().word0, 3u);
  c->SetCollisionGroup(5);
  EXPECT_EQ(c->GetCollisionGroup(), 5);
  EXPECT_EQ(c->GetCollisionActor()->GetShape(0)->GetFilterData().word0, 5u);
}

}  // namespace
}  // namespace Arvenne::GameServices::PhysicsTest
