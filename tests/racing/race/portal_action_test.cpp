// The race line's action: what a car crossing a portal announces, to whom,
// and when it stays silent (props, a line without its race, a car the entrant
// filter leaves out).
#include "racing/race/portal_action.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/events/core_event_manager.h"
#include "engine/game/network_manager.h"
#include "racing/race/portal_trigger.h"
#include "racing/race/race.h"
#include "racing/race/race_events.h"
#include "racing/race/race_state_run.h"
#include "racing/race/race_stats.h"
#include "racing/vehicle/vehicle.h"
#include "tests/racing/track/track_part_fixture.h"

namespace Arvenne::Racing::PortalActionTest {

// Records the "CheckPointCrossed" events it hears, with their arguments.
class LineListener : public GameServices::Component {
  QV_MEMBER_REGISTRY(LineListener);

 public:
  LineListener(GameServices::Actor& owner, GameServices::CreationDesc& desc) : Component(owner, desc) {}
  void OnEvent(Core::EventChannelID channel, const Core::Event& event) override {
    if (!Tz5RaceEvents::Is(event, Tz5RaceEvents::CheckPointCrossed())) return;
    std::vector<int> arguments{channel.GetValue()};
    for (int i = 0; i < 5; ++i) arguments.push_back(event.GetParam(i).GetInt());
    m_aHeard.push_back(arguments);
  }
  std::vector<std::vector<int>> m_aHeard;
};

}  // namespace Arvenne::Racing::PortalActionTest

QV_DEFINE_MEMBER_REGISTRY(Arvenne::Racing::PortalActionTest::LineListener,
                          "Arvenne::Racing::PortalActionTest::LineListener", Arvenne::GameServices::Component)

namespace Arvenne::Racing::PortalActionTest {

void LineListener::DeclareMyMembers(Core::MemberMap&) {}

namespace {

using Math::Vector3;
using Heard = std::vector<std::vector<int>>;

// A session that records what it was asked to send and which actors joined.
class RecordingNetwork : public Game::NetworkManager {
 public:
  void SendEvent(GameServices::Actor* source, GameServices::Actor* target, const Core::Event& event,
                 const Game::NetworkEventSendingcondition& condition, bool) override {
    m_aSent.push_back({source, target, event.GetID(), static_cast<int>(condition.GetIndex())});
  }
  void RegisterNetworkActor(GameServices::Actor* actor) override { m_aJoined.push_back(actor); }
  void UnregisterNetworkActor(GameServices::Actor* actor) override { m_aLeft.push_back(actor); }
  struct Sent {
    GameServices::Actor* pSource;
    GameServices::Actor* pTarget;
    uint32_t uiEvent;
    int iCondition;
  };
  std::vector<Sent> m_aSent;
  std::vector<GameServices::Actor*> m_aJoined;
  std::vector<GameServices::Actor*> m_aLeft;
};

class PortalActionTest : public Test::TrackPartFixture {
 protected:
  void SetUp() override {
    TrackPartFixture::SetUp();
    Factory().RegisterComponent<GameServices::TriggeringType>(StringId("Test"));
    Factory().RegisterComponent<LineListener>(StringId("Test"));
    ASSERT_EQ(m_oEvents.Create(), 0);
    m_pRace = Add<Tz5Race>(MakeActor("Race"));
  }
  void TearDown() override {
    m_oEvents.Destroy();
    TrackPartFixture::TearDown();
  }

  // A line across +Y at y = 100 that cars driving along +Y cross forwards
  // (the portal turned half a turn), with its action and a listener on the
  // network channel.
  Tz5PortalAction* MakeLine(int type, int id, int side = Tz5PortalTrigger::E_SIDE_BOTH) {
    GameServices::Actor* actor = MakeActor("Line");
    actor->SetPlacement({0, 100, 0}, {0, 0, 180}, {15, 1, 5});
    auto* action = Add<Tz5PortalAction>(actor);
    m_pPortal = Add<Tz5PortalTrigger>(actor);
    m_pPortal->SetSide(side);
    action->SetActionType(type);
    action->SetId(id);
    action->SetRace(m_pRace);
    m_pListener = Add<LineListener>(actor);
    m_oEvents.RegisterListener(m_pListener, c_iRaceNetworkChannel);
    EXPECT_EQ(action->ComponentPostObjectInit(Factory().GetCreationDesc()), 0);
    EXPECT_EQ(m_pPortal->ComponentPostObjectInit(Factory().GetCreationDesc()), 0);
    EXPECT_EQ(m_pPortal->ComponentStart(m_oContext), 0);
    return action;
  }
  // A car (vehicle identifier and entrant index) at y, or a prop without
  // race statistics.
  Tz5Vehicle* MakeCar(const char* name, float y, int vehicleIndex, int entrantIndex, bool stats = true) {
    GameServices::Actor* actor = MakeActor(name);
    Add<GameServices::TriggeringType>(actor);
    Tz5Vehicle* vehicle = Add<Tz5Vehicle>(actor);
    vehicle->SetVehicleIndex(vehicleIndex);
    vehicle->SetEntrantIndex(entrantIndex);
    if (stats) {
      EXPECT_EQ(Add<Tz5VehicleRaceStats>(actor)->ComponentPostObjectInit(Factory().GetCreationDesc()), 0);
    }
    Move(vehicle, y);
    return vehicle;
  }
  void Move(Tz5Vehicle* vehicle, float y) {
    vehicle->GetOwner()->SetWorldMatrix(Math::Matrix34(Vector3(0, y, 0.5f), Vector3(1, 1, 1)));
    vehicle->PostUpdate(m_oContext);
  }
  // The cars drive from their place to y in one frame; the line tests them.
  void Drive(const std::vector<Tz5Vehicle*>& cars, float y) {
    for (Tz5Vehicle* car : cars)
      car->GetOwner()->SetWorldMatrix(Math::Matrix34(Vector3(0, y, 0.5f), Vector3(1, 1, 1)));
    EXPECT_EQ(m_pPortal->Manage(m_oContext), 0);
    for (Tz5Vehicle* car : cars) car->PostUpdate(m_oContext);
  }

  Core::CoreEventManager m_oEvents;
  Tz5Race* m_pRace = nullptr;
  Tz5PortalTrigger* m_pPortal = nullptr;
  LineListener* m_pListener = nullptr;
};

TEST_F(PortalActionTest, PropertiesAndDefaults) {
  auto* action = Add<Tz5PortalAction>(MakeActor("Line"));
  std::vector<std::string> names;
  for (Core::MemberIterator it = action->GetIterator(); it.IsValid(); ++it) names.push_back((*it)->name.c_str());
  const std::vector<std::string> expected = {"Race", "Type", "ID", "Countdown to activation"};
  ASSERT_GE(names.size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(names.end() - expected.size(), names.end()), expected);
  EXPECT_EQ(action->GetActionType(), E_PORTAL_START_LINE);
  EXPECT_EQ(action->GetId(), -1);
  EXPECT_EQ(action->GetEntrantFilter(), -1);
  EXPECT_EQ(action->GetActivationCountdown(), -1);
  EXPECT_EQ(action->GetRace(), nullptr);

  // The level names the race by its actor's identifier and the type by name.
  auto set = [&](const char* name, const std::string& text) {
    Core::MemberTraitsInterface* member = action->FindMember(StringId(name));
    return member != nullptr && member->FromString(Factory().GetSerializationContext(), action, String(text.c_str()));
  };
  ASSERT_TRUE(set("Race", std::to_string(m_pRace->GetOwner()->GetUID())));
  ASSERT_TRUE(set("Type", "EndLine"));
  ASSERT_TRUE(set("ID", "7"));
  ASSERT_TRUE(set("Countdown to activation", "3"));
  EXPECT_EQ(action->GetRace(), m_pRace);
  EXPECT_EQ(action->GetActionType(), E_PORTAL_END_LINE);
  EXPECT_EQ(action->GetId(), 7);
  EXPECT_EQ(action->GetActivationCountdown(), 3);
  // The editor is offered the actors of the line's layer that carry a race.
  GameServices::Actor* layer =
      Factory().CreateActor(String("Layer"), nullptr, false, GameServices::Actor::E_TYPE_LAYER);
  auto* placed = Add<Tz5PortalAction>(MakeActor("Placed", layer));
  Add<Tz5Race>(MakeActor("LayerRace", layer));
  MakeActor("Scenery", layer);
  const auto* reference =
      static_cast<const GameServices::EntityProperty*>(placed->FindMember(StringId("Race"))->GetValuePtr(placed));
  const GameServices::EntitiesList candidates = reference->GetEntitiesList(true, nullptr);
  ASSERT_EQ(candidates.size(), 1u);
  EXPECT_EQ(candidates.begin()->first, String("LayerRace"));
}

// The line's actor hears "CheckPointCrossed": its type, the trigger's value
// (1 forwards, 4 backwards), its ID, the car's identifier and the race time.
TEST_F(PortalActionTest, ACrossingIsAnnouncedToTheLinesActor) {
  MakeLine(E_PORTAL_END_LINE, 5);
  Tz5Vehicle* car = MakeCar("Car", 90, 12, 0);
  // Without a running race the race time is 0.
  Drive({car}, 110);
  EXPECT_EQ(m_pListener->m_aHeard, (Heard{{c_iRaceNetworkChannel, E_PORTAL_END_LINE, 1, 5, 12, 0}}));
  // About two seconds into the race.
  m_pRace->SetState(Tz5Race::E_STATE_RUN, new Tz5RaceStateRun(m_pRace));
  m_pRace->SetRaceTime(240);
  const int raceTime = m_pRace->GetRaceTime();
  ASSERT_GT(raceTime, 1900);
  Drive({car}, 95);
  EXPECT_EQ(m_pListener->m_aHeard.size(), 2u);
  EXPECT_EQ(m_pListener->m_aHeard.back(),
            (std::vector<int>{c_iRaceNetworkChannel, E_PORTAL_END_LINE, 4, 5, 12, raceTime}));
  // Nothing reaches the car's actor or the channel's other listeners.
  m_oEvents.OnManage(0.0f);
  EXPECT_EQ(m_pListener->m_aHeard.size(), 2u);
}

TEST_F(PortalActionTest, APropAnnouncesNothingAndIsStillHandled) {
  Tz5PortalAction* action = MakeLine(E_PORTAL_CHECKPOINT, 1);
  m_pPortal->SetCounter(2);
  m_pPortal->ResetCounter();
  Tz5Vehicle* prop = MakeCar("Prop", 90, 3, 0, false);
  Drive({prop}, 110);
  EXPECT_TRUE(m_pListener->m_aHeard.empty());
  // The trigger counted the call.
  EXPECT_EQ(m_pPortal->GetRemainingCount(), 1);
  EXPECT_TRUE(action->DoTrigger(prop->GetOwner(), m_pPortal, GameServices::TriggerBase::E_FLAG_ENTER));
  EXPECT_TRUE(action->DoTrigger(nullptr, m_pPortal, GameServices::TriggerBase::E_FLAG_ENTER));
  EXPECT_TRUE(m_pListener->m_aHeard.empty());
}

TEST_F(PortalActionTest, ALineWithoutItsRaceAnnouncesNothing) {
  Tz5PortalAction* action = MakeLine(E_PORTAL_START_LINE, 0);
  Tz5Vehicle* car = MakeCar("Car", 90, 0, 0);
  // "Race" names an actor that carries no race.
  GameServices::Actor* other = MakeActor("NotARace");
  auto set = [&](const std::string& text) {
    Core::MemberTraitsInterface* member = action->FindMember(StringId("Race"));
    return member->FromString(Factory().GetSerializationContext(), action, String(text.c_str()));
  };
  ASSERT_TRUE(set(std::to_string(other->GetUID())));
  EXPECT_EQ(action->GetRace(), nullptr);
  EXPECT_TRUE(action->DoTrigger(car->GetOwner(), m_pPortal, GameServices::TriggerBase::E_FLAG_ENTER));
  Drive({car}, 110);
  EXPECT_TRUE(m_pListener->m_aHeard.empty());
  // Named again, then its actor destroyed: silent again.
  action->SetRace(m_pRace);
  Drive({car}, 90);
  EXPECT_EQ(m_pListener->m_aHeard.size(), 1u);
  Factory().DestroyActor(m_pRace->GetOwner(), true);
  EXPECT_EQ(action->GetRace(), nullptr);
  Drive({car}, 110);
  EXPECT_EQ(m_pListener->m_aHeard.size(), 1u);
}

TEST_F(PortalActionTest, TheEntrantFilterLetsOnlyItsEntrantThrough) {
  Tz5PortalAction* action = MakeLine(E_PORTAL_CHECKPOINT, 2);
  action->SetEntrantFilter(3);
  std::vector<Tz5Vehicle*> cars;
  for (int entrant = 0; entrant < 5; ++entrant)
    cars.push_back(MakeCar(("Car" + std::to_string(entrant)).c_str(), 90, 20 + entrant, entrant));
  Drive(cars, 110);
  EXPECT_EQ(m_pListener->m_aHeard, (Heard{{c_iRaceNetworkChannel, E_PORTAL_CHECKPOINT, 1, 2, 23, 0}}));
  action->SetEntrantFilter(-1);
  Drive(cars, 90);
  EXPECT_EQ(m_pListener->m_aHeard.size(), 6u);
}

// With a session the event goes through it, from the line to the car, to
// everyone; the line's actor joins the session and leaves it.
TEST_F(PortalActionTest, WithASessionTheLineSendsThroughIt) {
  ASSERT_EQ(Game::NetworkManager::CreateInstance(), 0);
  Game::NetworkManager* base = Game::NetworkManager::GetInstance();
  RecordingNetwork network;
  ASSERT_EQ(Game::NetworkManager::ReplaceInstance(&network), 0);
  MakeLine(E_PORTAL_END_LINE, 1);
  GameServices::Actor* line = m_pPortal->GetOwner();
  EXPECT_EQ(network.m_aJoined, std::vector<GameServices::Actor*>{line});
  Tz5Vehicle* car = MakeCar("Car", 90, 4, 0);
  Drive({car}, 110);
  ASSERT_EQ(network.m_aSent.size(), 1u);
  EXPECT_EQ(network.m_aSent[0].pSource, line);
  EXPECT_EQ(network.m_aSent[0].pTarget, car->GetOwner());
  EXPECT_EQ(network.m_aSent[0].uiEvent, Tz5RaceEvents::CheckPointCrossed().GetID());
  EXPECT_EQ(network.m_aSent[0].iCondition, 0);
  EXPECT_TRUE(m_pListener->m_aHeard.empty());
  Factory().DestroyActor(line, true);
  EXPECT_EQ(network.m_aLeft, std::vector<GameServices::Actor*>{line});
  ASSERT_EQ(Game::NetworkManager::ReplaceInstance(base), 0);
  EXPECT_EQ(Game::NetworkManager::DestroyInstance(), 0);
}

}  // namespace
}  // namespace Arvenne::Racing::PortalActionTest
