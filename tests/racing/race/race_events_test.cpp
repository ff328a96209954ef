// The race's event definitions, the line-type table, who hears an
// argument-less race announcement, and how a race event travels with and
// without a network manager.
#include "racing/race/race_events.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/events/core_event_manager.h"
#include "engine/game/network_manager.h"
#include "engine/gameservices/actor.h"
#include "engine/gameservices/component.h"
#include "tests/racing/track/track_part_fixture.h"

namespace Arvenne::Racing::Test {

// A component that remembers what it heard; one that, hearing, takes
// another component off its actor.
class ListeningComponent : public GameServices::Component {
  QV_MEMBER_REGISTRY(ListeningComponent);

 public:
  ListeningComponent(GameServices::Actor& owner, GameServices::CreationDesc& desc) : Component(owner, desc) {}
  void OnEvent(Core::EventChannelID channel, const Core::Event& event) override {
    m_aHeard.push_back({channel.GetValue(), event.GetID()});
    if (m_pVictim != nullptr) GameServices::ObjectFactory::GetInstance()->RemoveComponent(GetOwner(), m_pVictim);
    m_pVictim = nullptr;
  }
  std::vector<std::pair<int, uint32_t>> m_aHeard;
  GameServices::Component* m_pVictim = nullptr;
};

}  // namespace Arvenne::Racing::Test

QV_DECLARE_TYPE_INFO(Arvenne::Racing::Test::ListeningComponent)
QV_DEFINE_MEMBER_REGISTRY(Arvenne::Racing::Test::ListeningComponent, "RaceEventsTest::ListeningComponent",
                          Arvenne::GameServices::Component)
void Arvenne::Racing::Test::ListeningComponent::DeclareMyMembers(Core::MemberMap&) {}

namespace Arvenne::Racing::Test {
namespace {

struct Definition {
  const Core::EventDef& (*pfnGet)();
  const char* pName;
  const char* pSignature;
};

TEST(RaceEvents, DefinitionsNamesAndSignatures) {
  const Definition table[] = {
      {&Tz5RaceEvents::CheckPointCrossed, "CheckPointCrossed", "iiiii"},
      {&Tz5RaceEvents::RaceEnd, "RaceEndEvent", ""},
      {&Tz5RaceEvents::RacePrepared, "RacePreparedEvent", ""},
      {&Tz5RaceEvents::RaceReset, "RaceResetEvent", ""},
      {&Tz5RaceEvents::StartPositionCreated, "Tz5RaceStartPositionCreated", "p"},
      {&Tz5RaceEvents::AdditionalTrackPart, "AdditionalTrackPartEvent", "iiii"},
      {&Tz5RaceEvents::ForceStartFirstLap, "ForceStartFirstLapEvent", "ii"},
      {&Tz5RaceEvents::GiveUp, "GiveUpEvent", "i"},
      {&Tz5RaceEvents::LapTrackPart, "LapTrackPartEvent", "iii"},
      {&Tz5RaceEvents::TrackTrigger, "TrackTriggerEvent", "ibii"},
      {&Tz5RaceEvents::PenaltyApplied, "PenaltyApplied", "ii"},
      {&Tz5RaceEvents::PenaltyTimeTaken, "PenaltyTimeTaken", "i"},
      {&Tz5RaceEvents::StopWoosh, "StopWoosh", ""},
  };
  for (const Definition& row : table) {
    SCOPED_TRACE(row.pName);
    const Core::EventDef& definition = row.pfnGet();
    EXPECT_STREQ(definition.GetName(), row.pName);
    const std::string signature = row.pSignature;
    ASSERT_EQ(definition.GetArgumentCount(), static_cast<int>(signature.size()));
    for (size_t i = 0; i < signature.size(); ++i)
      EXPECT_EQ(definition.GetArgumentType(static_cast<int>(i)), Core::EventDef::TypeOfLetter(signature[i]));
    // Registered before main: peers find it by its identifier.
    EXPECT_EQ(Core::EventDef::GetByUid(definition.GetID()), &definition);
  }
}

TEST(RaceEvents, CheckPointCrossedCarriesTheRaceTimeLast) {
  Core::Event event(&Tz5RaceEvents::CheckPointCrossed());
  const int values[] = {E_PORTAL_CHECKPOINT, 7, 3, 12, 95120};
  for (int i = 0; i < 5; ++i) event.SetParam(i, Core::Variant(values[i]));
  EXPECT_TRUE(Tz5RaceEvents::CheckPointCrossed().CheckParam(event.GetParam(0), event.GetParam(1), event.GetParam(2),
                                                            event.GetParam(3), event.GetParam(4)));
  EXPECT_EQ(event.GetParam(4).GetInt(), 95120);
  EXPECT_EQ(event.GetParam(0).GetInt(), 2);
}

TEST(RaceEvents, PortalActionTypeTable) {
  ASSERT_EQ(Tz5PortalActionType::GetCount(), 4u);
  const char* names[] = {"StartLine", "EndLine", "CheckPoint", "The end"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_STREQ(Tz5PortalActionType::GetStart()[i].m_Name.c_str(), names[i]);
    EXPECT_EQ(Tz5PortalActionType::GetStart()[i].m_iValue, i);
  }
}

// Remembers which channels delivered what.
class Recorder : public Core::EventListener {
 public:
  void OnEvent(Core::EventChannelID channel, const Core::Event& event) override {
    m_aHeard.push_back({channel.GetValue(), event.GetID()});
  }
  std::vector<std::pair<int, uint32_t>> m_aHeard;
};

TEST(RaceEvents, AnnouncementsWithoutArgumentsReachTheGameChannelOnly) {
  Core::CoreEventManager manager;
  ASSERT_EQ(manager.Create(), 0);
  Recorder listeners[Core::EventChannelID::c_iChannelCount];
  for (int channel = 0; channel < Core::EventChannelID::c_iChannelCount; ++channel)
    manager.RegisterListener(&listeners[channel], channel);
  for (const Core::EventDef* definition :
       {&Tz5RaceEvents::RaceEnd(), &Tz5RaceEvents::RacePrepared(), &Tz5RaceEvents::RaceReset()}) {
    SCOPED_TRACE(definition->GetName());
    for (Recorder& listener : listeners) listener.m_aHeard.clear();
    SendRaceAnnouncement(*definition);
    manager.OnManage(0.0f);
    for (int channel = 0; channel < Core::EventChannelID::c_iChannelCount; ++channel) {
      if (channel == c_iRaceChannel) {
        ASSERT_EQ(listeners[channel].m_aHeard.size(), 1u);
        EXPECT_EQ(listeners[channel].m_aHeard[0].second, definition->GetID());
      } else {
        EXPECT_TRUE(listeners[channel].m_aHeard.empty()) << "channel " << channel;
      }
    }
  }
  manager.Destroy();
}

// A session that only records what it was asked to send.
class RecordingNetwork : public Game::NetworkManager {
 public:
  void SendEvent(GameServices::Actor* source, GameServices::Actor* target, const Core::Event& event,
                 const Game::NetworkEventSendingcondition& condition, bool timed) override {
    m_pSource = source;
    m_pTarget = target;
    m_uiEvent = event.GetID();
    m_iCondition = static_cast<int>(condition.GetIndex());
    ++m_iCalls;
  }
  GameServices::Actor* m_pSource = nullptr;
  GameServices::Actor* m_pTarget = nullptr;
  uint32_t m_uiEvent = 0;
  int m_iCondition = -1;
  int m_iCalls = 0;
};

class RaceNetworkEventTest : public TrackPartFixture {
 protected:
  void SetUp() override {
    TrackPartFixture::SetUp();
    Factory().RegisterComponent<ListeningComponent>(StringId("Test"));
    ASSERT_EQ(m_oEvents.Create(), 0);
    m_pSource = MakeActor("Portal");
    m_pTarget = MakeActor("Car");
    m_pOnNetwork = Listen(m_pSource, c_iRaceNetworkChannel);
    m_pOnGame = Listen(m_pSource, c_iRaceChannel);
    m_pOnTarget = Listen(m_pTarget, c_iRaceNetworkChannel);
    m_oGlobal.m_aHeard.clear();
    m_oEvents.RegisterListener(&m_oGlobal, c_iRaceNetworkChannel);
  }
  void TearDown() override {
    m_oEvents.Destroy();
    TrackPartFixture::TearDown();
  }
  ListeningComponent* Listen(GameServices::Actor* actor, int channel) {
    auto* component = Add<ListeningComponent>(actor);
    m_oEvents.RegisterListener(component, channel);
    return component;
  }
  Core::Event Crossing() {
    Core::Event event(&Tz5RaceEvents::CheckPointCrossed());
    for (int i = 0; i < 5; ++i) event.SetParam(i, Core::Variant(i));
    return event;
  }

  Core::CoreEventManager m_oEvents;
  Recorder m_oGlobal;
  GameServices::Actor* m_pSource = nullptr;
  GameServices::Actor* m_pTarget = nullptr;
  ListeningComponent* m_pOnNetwork = nullptr;
  ListeningComponent* m_pOnGame = nullptr;
  ListeningComponent* m_pOnTarget = nullptr;
};

TEST_F(RaceNetworkEventTest, WithoutNetworkTheSourceActorsNetworkListenersHearItAtOnce) {
  ASSERT_TRUE(Game::NetworkManager::IsNull());
  SendRaceNetworkEvent(m_pSource, m_pTarget, Crossing());
  ASSERT_EQ(m_pOnNetwork->m_aHeard.size(), 1u);
  EXPECT_EQ(m_pOnNetwork->m_aHeard[0].first, c_iRaceNetworkChannel);
  EXPECT_EQ(m_pOnNetwork->m_aHeard[0].second, Tz5RaceEvents::CheckPointCrossed().GetID());
  EXPECT_TRUE(m_pOnGame->m_aHeard.empty());
  EXPECT_TRUE(m_pOnTarget->m_aHeard.empty());
  // Nothing queued for the channel's other listeners.
  m_oEvents.OnManage(0.0f);
  EXPECT_TRUE(m_oGlobal.m_aHeard.empty());
}

TEST_F(RaceNetworkEventTest, WithANetworkManagerItIsSentToEveryone) {
  ASSERT_EQ(Game::NetworkManager::CreateInstance(), 0);
  Game::NetworkManager* base = Game::NetworkManager::GetInstance();
  RecordingNetwork network;
  ASSERT_EQ(Game::NetworkManager::ReplaceInstance(&network), 0);
  SendRaceNetworkEvent(m_pSource, m_pTarget, Crossing());
  EXPECT_EQ(network.m_iCalls, 1);
  EXPECT_EQ(network.m_pSource, m_pSource);
  EXPECT_EQ(network.m_pTarget, m_pTarget);
  EXPECT_EQ(network.m_uiEvent, Tz5RaceEvents::CheckPointCrossed().GetID());
  EXPECT_EQ(network.m_iCondition, 0);
  EXPECT_STREQ(Game::NetworkEventSendingcondition(0).GetName(), "All");
  EXPECT_TRUE(m_pOnNetwork->m_aHeard.empty());
  ASSERT_EQ(Game::NetworkManager::ReplaceInstance(base), 0);

  // The base manager, without a session, delivers "All" here like a peer.
  SendRaceNetworkEvent(m_pSource, m_pTarget, Crossing());
  EXPECT_EQ(m_pOnNetwork->m_aHeard.size(), 1u);
  EXPECT_EQ(Game::NetworkManager::DestroyInstance(), 0);
  EXPECT_NE(Game::NetworkManager::DestroyInstance(), 0);
}

TEST_F(RaceNetworkEventTest, AListenerRemovingAnotherDuringTheDeliveryIsSafe) {
  // The first listener takes the second off the actor while hearing it.
  GameServices::Actor* actor = MakeActor("Line");
  ListeningComponent* remover = Listen(actor, c_iRaceNetworkChannel);
  ListeningComponent* victim = Listen(actor, c_iRaceNetworkChannel);
  remover->m_pVictim = victim;
  SendRaceNetworkEvent(actor, nullptr, Crossing());
  EXPECT_EQ(remover->m_aHeard.size(), 1u);
  EXPECT_EQ(actor->GetComponentCount(), 1);
}

}  // namespace
}  // namespace Arvenne::Racing::Test
