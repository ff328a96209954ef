// The portal trigger: the rectangle an actor's transform makes, the crossing
// test on a car's move between two updates, the direction rules of "Side",
// what a world-origin shift does, and portals without area.
#include "racing/race/portal_trigger.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/gameservices/trigger_base.h"
#include "racing/vehicle/vehicle.h"
#include "tests/racing/track/track_part_fixture.h"

namespace Arvenne::Racing::PortalTest {

// Records each call as "<car> <flags>".
class RecordingAction : public GameServices::TriggerAction {
  QV_MEMBER_REGISTRY(RecordingAction);

 public:
  RecordingAction(GameServices::Actor& owner, GameServices::CreationDesc& desc) : TriggerAction(owner, desc) {}
  bool DoTrigger(GameServices::Actor* actor, GameServices::TriggerBase*,
                 GameServices::TriggerBase::Flag flags) override {
    m_aCalls.push_back(actor->GetName().c_str() + std::string(" ") + std::to_string(int(flags)));
    return true;
  }
  std::vector<std::string> m_aCalls;
};

}  // namespace Arvenne::Racing::PortalTest

QV_DEFINE_MEMBER_REGISTRY(Arvenne::Racing::PortalTest::RecordingAction,
                          "Arvenne::Racing::PortalTest::RecordingAction", Arvenne::GameServices::TriggerAction)

namespace Arvenne::Racing::PortalTest {

void RecordingAction::DeclareMyMembers(Core::MemberMap&) {}

namespace {

using Math::Vector3;
using Portal = Tz5PortalTrigger;

class EditorContext : public Game::GameContext {
 public:
  void SetEditor(bool editor) { m_bEditor = editor; }
};

class PortalTriggerTest : public Test::TrackPartFixture {
 protected:
  void SetUp() override {
    TrackPartFixture::SetUp();
    Factory().RegisterComponent<GameServices::TriggeringType>(StringId("Test"));
    Factory().RegisterComponent<RecordingAction>(StringId("Test"));
  }

  // A portal at that place, rotation (degrees) and scale, started in the
  // game, with a recording action.
  Portal* MakePortal(const Vector3& position, const Vector3& rotation, const Vector3& scale, int side,
                     int type = Portal::E_TYPE_VERTICAL, Game::GameContext* context = nullptr) {
    GameServices::Actor* actor = MakeActor("Line");
    actor->SetPlacement(position, rotation, scale);
    m_pAction = Add<RecordingAction>(actor);
    auto* portal = Add<Portal>(actor);
    portal->SetSide(side);
    portal->SetType(type);
    EXPECT_EQ(m_pAction->ComponentPostObjectInit(Factory().GetCreationDesc()), 0);
    EXPECT_EQ(portal->ComponentPostObjectInit(Factory().GetCreationDesc()), 0);
    EXPECT_EQ(portal->ComponentStart(context != nullptr ? *context : m_oContext), 0);
    return portal;
  }
  // A car standing at `position`, its previous update recorded there.
  Tz5Vehicle* MakeCar(const char* name, const Vector3& position, bool vehicle = true) {
    GameServices::Actor* actor = MakeActor(name);
    Add<GameServices::TriggeringType>(actor);
    Tz5Vehicle* car = vehicle ? Add<Tz5Vehicle>(actor) : nullptr;
    Place(actor, position);
    if (car != nullptr) car->PostUpdate(m_oContext);
    return car;
  }
  static void Place(GameServices::Actor* actor, const Vector3& position) {
    actor->SetWorldMatrix(Math::Matrix34(position, Vector3(1.0f, 1.0f, 1.0f)));
  }
  // One frame: the car moves to `position`, the portal tests, the car
  // records its update. The calls made in that frame.
  std::vector<std::string> Frame(Portal* portal, GameServices::Actor* car, const Vector3& position) {
    m_pAction->m_aCalls.clear();
    Place(car, position);
    EXPECT_EQ(portal->Manage(m_oContext), 0);
    if (Tz5Vehicle* vehicle = car->GetComponent<Tz5Vehicle>()) vehicle->PostUpdate(m_oContext);
    return m_pAction->m_aCalls;
  }

  RecordingAction* m_pAction = nullptr;
};

using Calls = std::vector<std::string>;

void ExpectNear(const Vector3& actual, const Vector3& expected, const char* what) {
  EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
  EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

TEST_F(PortalTriggerTest, TablesAndProperties) {
  const char* types[] = {"Vertical", "Horizontal", "The end"};
  ASSERT_EQ(Tz5PortalType::GetCount(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_STREQ(Tz5PortalType::GetStart()[i].m_Name.c_str(), types[i]);
    EXPECT_EQ(Tz5PortalType::GetStart()[i].m_iValue, i);
  }
  const char* sides[] = {"None", "Normal", "Reverse", "Both", "The end"};
  ASSERT_EQ(Tz5PortalSide::GetCount(), 5u);
  for (int i = 0; i < 5; ++i) {
    EXPECT_STREQ(Tz5PortalSide::GetStart()[i].m_Name.c_str(), sides[i]);
    EXPECT_EQ(Tz5PortalSide::GetStart()[i].m_iValue, i);
  }
  auto* portal = Add<Portal>(MakeActor("Line"));
  EXPECT_EQ(portal->GetType(), Portal::E_TYPE_VERTICAL);
  EXPECT_EQ(portal->GetSide(), Portal::E_SIDE_NONE);
  EXPECT_EQ(portal->GetLastCrossing(), Portal::E_SIDE_NONE);
  // The trigger's own properties come first.
  std::vector<std::string> names;
  for (Core::MemberIterator it = portal->GetIterator(); it.IsValid(); ++it) names.push_back((*it)->name.c_str());
  const std::vector<std::string> expected = {"Enter", "Exit", "Inside", "Mask", "Counter", "Debug Color", "Type", "Side"};
  ASSERT_GE(names.size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(names.end() - expected.size(), names.end()), expected);
  auto set = [&](const char* name, const char* text) {
    Core::MemberTraitsInterface* member = portal->FindMember(StringId(name));
    return member != nullptr && member->FromString(Factory().GetSerializationContext(), portal, String(text));
  };
  ASSERT_TRUE(set("Side", "Both"));
  ASSERT_TRUE(set("Type", "Horizontal"));
  EXPECT_EQ(portal->GetSide(), Portal::E_SIDE_BOTH);
  EXPECT_EQ(portal->GetType(), Portal::E_TYPE_HORIZONTAL);
}

TEST_F(PortalTriggerTest, TheRectangleComesFromTheActorsTransform) {
  // Standing, not turned: across X and Z, facing +Y.
  Portal* standing = MakePortal({5, 100, 1}, {0, 0, 0}, {10, 1, 4}, Portal::E_SIDE_NORMAL);
  ExpectNear(standing->GetCorner0(), {-5, 100, 5}, "corner 0");
  ExpectNear(standing->GetCorner1(), {15, 100, -3}, "corner 1");
  ExpectNear(standing->GetEdgeU(), {0, 0, -8}, "edge U");
  ExpectNear(standing->GetEdgeV(), {20, 0, 0}, "edge V");
  ExpectNear(standing->GetNormal(), {0, 1, 0}, "normal");
  // Turned half a turn about Z: it faces -Y.
  Portal* turned = MakePortal({0, 50, 0}, {0, 0, 180}, {10, 1, 4}, Portal::E_SIDE_NORMAL);
  ExpectNear(turned->GetNormal(), {0, -1, 0}, "turned normal");
  // Lying: laid flat by a quarter turn about X, it faces +Z.
  Portal* lying = MakePortal({0, 0, 2}, {90, 0, 0}, {10, 1, 4}, Portal::E_SIDE_NORMAL, Portal::E_TYPE_HORIZONTAL);
  ExpectNear(lying->GetNormal(), {0, 0, 1}, "lying normal");
  ExpectNear(lying->GetEdgeU(), {0, 8, 0}, "lying edge U");
  ExpectNear(lying->GetEdgeV(), {20, 0, 0}, "lying edge V");
}

// A car at 10 m per frame coming from the front through the middle: one
// entry, in the frame of the crossing, although no recorded position is
// within 4 m of the line.
TEST_F(PortalTriggerTest, AFastCarIsCaughtInTheFrameItCrosses) {
  Portal* portal = MakePortal({0, 100, 0}, {0, 0, 0}, {10, 1, 5}, Portal::E_SIDE_NORMAL);
  Tz5Vehicle* car = MakeCar("Car", {0, 126, 1});
  const float path[] = {116, 106, 96, 86, 76};
  std::vector<Calls> frames;
  for (float y : path) frames.push_back(Frame(portal, car->GetOwner(), {0, y, 1}));
  EXPECT_EQ(frames, (std::vector<Calls>{{}, {}, {"Car 1"}, {}, {}}));
  EXPECT_EQ(portal->GetLastCrossing(), Portal::E_SIDE_NORMAL);
}

TEST_F(PortalTriggerTest, SideDecidesWhichDirectionFires) {
  const struct {
    int side;
    float from, to;
    const char* expected;  // "" for nothing
    int lastCrossing;
  } cases[] = {
      {Portal::E_SIDE_NORMAL, 110, 90, "Car 1", Portal::E_SIDE_NORMAL},
      {Portal::E_SIDE_NORMAL, 90, 110, "", Portal::E_SIDE_NONE},
      {Portal::E_SIDE_REVERSE, 90, 110, "Car 4", Portal::E_SIDE_REVERSE},
      {Portal::E_SIDE_REVERSE, 110, 90, "", Portal::E_SIDE_NONE},
      {Portal::E_SIDE_BOTH, 110, 90, "Car 1", Portal::E_SIDE_NORMAL},
      {Portal::E_SIDE_BOTH, 90, 110, "Car 4", Portal::E_SIDE_REVERSE},
      {Portal::E_SIDE_NONE, 110, 90, "", Portal::E_SIDE_NONE},
      {Portal::E_SIDE_NONE, 90, 110, "", Portal::E_SIDE_NONE},
  };
  for (const auto& c : cases) {
    Portal* portal = MakePortal({0, 100, 0}, {0, 0, 0}, {10, 1, 5}, c.side);
    Tz5Vehicle* car = MakeCar("Car", {2, c.from, 0});
    const Calls calls = Frame(portal, car->GetOwner(), {2, c.to, 0});
    EXPECT_EQ(calls, *c.expected != 0 ? Calls{c.expected} : Calls{}) << c.side << " " << c.from;
    EXPECT_EQ(portal->GetLastCrossing(), c.lastCrossing) << c.side << " " << c.from;
    // The same move again from behind the line: nothing more.
    EXPECT_EQ(Frame(portal, car->GetOwner(), {2, c.to, 0}), Calls{});
    Factory().DestroyActor(car->GetOwner(), true);
    Factory().DestroyActor(portal->GetOwner(), true);
  }
}

TEST_F(PortalTriggerTest, ACarStoppingOnThePlaneCrossesWhenItMovesOn) {
  Portal* portal = MakePortal({0, 100, 0}, {0, 0, 0}, {10, 1, 5}, Portal::E_SIDE_NORMAL);
  Tz5Vehicle* car = MakeCar("Car", {0, 110, 0});
  EXPECT_EQ(Frame(portal, car->GetOwner(), {0, 100, 0}), Calls{});
  EXPECT_EQ(Frame(portal, car->GetOwner(), {0, 100, 0}), Calls{});
  EXPECT_EQ(Frame(portal, car->GetOwner(), {0, 95, 0}), Calls{"Car 1"});
}

TEST_F(PortalTriggerTest, OnlyMovesThroughTheRectangleCount) {
  const struct {
    Vector3 from, to;
    bool fires;
  } cases[] = {
      {{0, 110, 0}, {0, 90, 0}, true},        // the middle
      {{10, 110, 5}, {10, 90, 5}, true},      // a corner: edges belong to it
      {{-10, 110, -5}, {-10, 90, -5}, true},  // the opposite corner
      {{10.1f, 110, 0}, {10.1f, 90, 0}, false},  // beside it
      {{-11, 110, 0}, {-11, 90, 0}, false},
      {{0, 110, 5.1f}, {0, 90, 5.1f}, false},   // over it
      {{0, 110, -6}, {0, 90, -6}, false},       // under it
      {{20, 110, 0}, {-20, 90, 0}, true},       // slanting, through the middle
      {{30, 110, 0}, {10, 90, 0}, false},       // slanting, meets the plane at x = 20
      {{0, 110, 0}, {0, 105, 0}, false},        // short of the line
      {{0, 90, 0}, {0, 80, 0}, false},          // already behind
  };
  Portal* portal = MakePortal({0, 100, 0}, {0, 0, 0}, {10, 1, 5}, Portal::E_SIDE_NORMAL);
  for (const auto& c : cases)
    EXPECT_EQ(portal->CrossesPortal(c.from, c.to), c.fires) << c.from.x << " " << c.from.z << " " << c.to.x;
  // A NaN position crosses nothing.
  EXPECT_FALSE(portal->CrossesPortal({0, 110, 0}, {NAN, 90, 0}));
  EXPECT_FALSE(portal->CrossesPortal({NAN, 110, 0}, {0, 90, 0}));
}

TEST_F(PortalTriggerTest, OnlyCarsAreTested) {
  Portal* portal = MakePortal({0, 100, 0}, {0, 0, 0}, {10, 1, 5}, Portal::E_SIDE_BOTH);
  MakeCar("Prop", {0, 110, 0}, false);
  GameServices::Actor* prop = Factory().GetActorByName(String("Prop"));
  ASSERT_NE(prop, nullptr);
  EXPECT_EQ(Frame(portal, prop, {0, 90, 0}), Calls{});
  EXPECT_EQ(portal->ComputeFlags(prop), GameServices::TriggerBase::E_FLAG_NONE);
  EXPECT_EQ(portal->ComputeFlags(nullptr), GameServices::TriggerBase::E_FLAG_NONE);
}

// The world moves by -shift in a world-origin shift: the portal with it, so
// the line stays where the track is.
TEST_F(PortalTriggerTest, AWorldOriginShiftKeepsThePortalOnTheTrack) {
  Portal* portal = MakePortal({0, 100, 0}, {0, 0, 0}, {10, 1, 5}, Portal::E_SIDE_NORMAL);
  ASSERT_TRUE(portal->HasCallback(GameServices::Component::E_CALLBACK_SHIFT));
  const Vector3 shift(1000, 500, 20);
  EXPECT_EQ(portal->OnShift(m_oContext, shift), 0);
  ExpectNear(portal->GetCorner0(), Vector3(-10, 100, 5) - shift, "corner 0");
  ExpectNear(portal->GetCorner1(), Vector3(10, 100, -5) - shift, "corner 1");
  ExpectNear(portal->GetNormal(), {0, 1, 0}, "normal");
  Tz5Vehicle* car = MakeCar("Car", Vector3(0, 110, 0) - shift);
  EXPECT_EQ(Frame(portal, car->GetOwner(), Vector3(0, 90, 0) - shift), Calls{"Car 1"});
  // Where the line stood before the shift there is nothing.
  Tz5Vehicle* other = MakeCar("Other", {0, 110, 0});
  EXPECT_EQ(Frame(portal, other->GetOwner(), {0, 90, 0}), Calls{});
}

TEST_F(PortalTriggerTest, MovingTheActorInAGameLeavesThePortal) {
  Portal* portal = MakePortal({0, 100, 0}, {0, 0, 0}, {10, 1, 5}, Portal::E_SIDE_NORMAL);
  portal->GetOwner()->SetWorldMatrix(Math::Matrix34(Vector3(0, 300, 0), Vector3(10, 1, 5)));
  Tz5Vehicle* car = MakeCar("Car", {0, 110, 0});
  EXPECT_EQ(Frame(portal, car->GetOwner(), {0, 90, 0}), Calls{"Car 1"});
  // The editor's gizmo pass follows the actor.
  portal->UpdatePortal();
  ExpectNear(portal->GetCorner0(), {-10, 300, 5}, "moved corner 0");
}

// A portal without area never fires, and its normal is a number (zero).
TEST_F(PortalTriggerTest, APortalWithoutAreaNeverFires) {
  const struct {
    const char* name;
    Vector3 rotation, scale;
    int type;
  } cases[] = {
      {"zero scale", {0, 0, 0}, {0, 0, 0}, Portal::E_TYPE_VERTICAL},
      {"vertical without height", {0, 0, 0}, {10, 1, 0}, Portal::E_TYPE_VERTICAL},
      {"vertical without width", {0, 0, 0}, {0, 1, 5}, Portal::E_TYPE_VERTICAL},
      {"horizontal standing", {0, 0, 0}, {10, 1, 5}, Portal::E_TYPE_HORIZONTAL},
      {"vertical lying", {90, 0, 0}, {10, 1, 5}, Portal::E_TYPE_VERTICAL},
  };
  for (const auto& c : cases) {
    Portal* portal = MakePortal({0, 100, 0}, c.rotation, c.scale, Portal::E_SIDE_BOTH, c.type);
    const Vector3& normal = portal->GetNormal();
    EXPECT_TRUE(std::isfinite(normal.x) && std::isfinite(normal.y) && std::isfinite(normal.z)) << c.name;
    EXPECT_EQ(normal.LengthSquare(), 0.0f) << c.name;
    // Through the portal's point along every axis, both ways.
    const Vector3 moves[][2] = {{{0, 110, 0}, {0, 90, 0}}, {{0, 90, 0}, {0, 110, 0}}, {{-5, 100, 0}, {5, 100, 0}},
                                {{0, 100, 5}, {0, 100, -5}}, {{0, 100, -5}, {0, 100, 5}}};
    for (const auto& move : moves) {
      Tz5Vehicle* car = MakeCar("Car", move[0]);
      EXPECT_EQ(Frame(portal, car->GetOwner(), move[1]), Calls{}) << c.name;
      Factory().DestroyActor(car->GetOwner(), true);
    }
    Factory().DestroyActor(portal->GetOwner(), true);
  }
}

TEST_F(PortalTriggerTest, InTheEditorOnlyTheFacingIsSet) {
  EditorContext editor;
  editor.SetEditor(true);
  Portal* portal = MakePortal({0, 100, 0}, {0, 0, 90}, {10, 2, 5}, Portal::E_SIDE_NORMAL,
                              Portal::E_TYPE_VERTICAL, &editor);
  // The actor's second axis, scale and all: +Y turned a quarter about Z.
  ExpectNear(portal->GetNormal(), {-2, 0, 0}, "editor normal");
  ExpectNear(portal->GetCorner0(), {0, 0, 0}, "no corner yet");
}

}  // namespace
}  // namespace Arvenne::Racing::PortalTest
