#include "engine/core/events/core_event_manager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/log_capture.h"

using Arvenne::Core::Bitfield;
using Arvenne::Core::CoreEventManager;
using Arvenne::Core::Event;
using Arvenne::Core::EventChannelID;
using Arvenne::Core::EventDef;
using Arvenne::Core::EventListener;
using Arvenne::Core::Variant;

namespace {

const EventDef g_evTick("Tick", "i");
const EventDef g_evOther("OtherTick", "i");

Event MakeTick(int n) {
  Event ev(&g_evTick);
  ev.SetParam(0, Variant(n));
  return ev;
}

struct Delivery {
  std::string listener;
  int channel;
  int value;
  bool operator==(const Delivery&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Delivery& d) {
  return os << d.listener << "@" << d.channel << ":" << d.value;
}

// Records what it receives into a shared log and runs an optional action.
class Recorder : public EventListener {
 public:
  Recorder(std::string name, std::vector<Delivery>& log) : m_sName(std::move(name)), m_pLog(&log) {}
  void OnEvent(EventChannelID channel, const Event& event) override {
    m_pLog->push_back({m_sName, channel.GetValue(), event.GetParam(0).GetInt()});
    if (m_fAction) m_fAction(channel, event);
  }
  std::function<void(EventChannelID, const Event&)> m_fAction;

 private:
  std::string m_sName;
  std::vector<Delivery>* m_pLog;
};

class CoreEventManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_pManager = new CoreEventManager();
    ASSERT_EQ(m_pManager->Create(), 0);
  }
  void TearDown() override {
    if (m_pManager) {
      m_pManager->Destroy();
      delete m_pManager;
    }
  }
  CoreEventManager& Manager() { return *m_pManager; }

  CoreEventManager* m_pManager = nullptr;
  std::vector<Delivery> m_xLog;
};

}  // namespace

TEST(CountTrailingZeros, LowestSetBit) {
  const struct {
    int value;
    int index;
  } cases[] = {{0, 32}, {1, 0}, {12, 2}, {16, 4}, {-1, 0}, {static_cast<int>(0x80000000u), 31}};
  for (const auto& c : cases) EXPECT_EQ(Arvenne::Core::CountTrailingZeros(c.value), c.index) << c.value;
}

TEST(EventChannelID, ChannelsFlagsAndNames) {
  EXPECT_EQ(EventChannelID::evChannelGame, 2);
  EXPECT_EQ(EventChannelID::evChannelGame_IMPL, 2);
  EXPECT_EQ(EventChannelID::evChannelGame_FLAG, 4);
  EXPECT_EQ(EventChannelID(EventChannelID::evChannelNetwork).GetFlag(),
            uint32_t{EventChannelID::evChannelNetwork_FLAG});
  const char* names[] = {"evChannelDefault", "evChannelTool", "evChannelGame", "evChannelMenu",
                         "evChannelNetwork"};
  for (int k = 0; k < EventChannelID::c_iChannelCount; ++k) {
    const EventChannelID id(k);
    EXPECT_STREQ(id.c_str(), names[k]);
    EXPECT_EQ(id.GetValue(), k);
    EXPECT_EQ(id.GetData(), id.GetFlag());
    EXPECT_TRUE(id.IsValid());
  }
  // The table as configuration files see it.
  EXPECT_EQ(EventChannelID::GetCount(), 16u);
  EXPECT_EQ(EventChannelID::FindName("evChannelMenu_FLAG")->m_iValue, 8);
  EXPECT_EQ(EventChannelID::FindName("EVCHANNELTOOL_IMPL")->m_iValue, 1);
  EXPECT_EQ(EventChannelID::FindName("The end")->m_iValue, EventChannelID::c_iChannelCount);
  EventChannelID byName(0);
  ASSERT_TRUE(byName.SetValue("evChannelNetwork"));
  EXPECT_EQ(byName.GetValue(), 4);
  // Numbers that are no channel.
  EXPECT_FALSE(EventChannelID(5).IsValid());  // the terminator
  EXPECT_FALSE(EventChannelID(-1).IsValid());
  EXPECT_EQ(EventChannelID(-1).GetValue(), -1);
  EXPECT_STREQ(EventChannelID(-1).c_str(), "");
}

TEST_F(CoreEventManagerTest, InstanceLivesWithTheManager) {
  EXPECT_EQ(CoreEventManager::GetInstance(), m_pManager);
  Manager().Destroy();
  delete m_pManager;
  m_pManager = nullptr;
  EXPECT_EQ(CoreEventManager::GetInstance(), nullptr);
}

TEST_F(CoreEventManagerTest, SendWaitsForTheUpdateSendImmediateDoesNot) {
  Recorder r("r", m_xLog);
  Manager().RegisterListener(&r, EventChannelID::evChannelGame);
  Manager().Send(MakeTick(1), EventChannelID::evChannelGame);
  EXPECT_TRUE(m_xLog.empty());
  Manager().SendImmediate(MakeTick(2), EventChannelID::evChannelGame);
  EXPECT_EQ(m_xLog, (std::vector<Delivery>{{"r", 2, 2}}));
  Manager().OnManage(0.016f);
  EXPECT_EQ(m_xLog, (std::vector<Delivery>{{"r", 2, 2}, {"r", 2, 1}}));
  Manager().OnManage(0.016f);
  EXPECT_EQ(m_xLog.size(), 2u);  // delivered once
}

TEST_F(CoreEventManagerTest, DelayedEventArrivesAtTheUpdateWhereItsDelayRunsOut) {
  const struct {
    float delay;
    float elapsed;
    int update;  // 1-based update that delivers
  } cases[] = {{0.0f, 0.2f, 1}, {-1.0f, 0.2f, 1}, {0.5f, 0.2f, 4}, {0.2f, 0.2f, 2}, {1.0f, 0.25f, 5}};
  Recorder r("r", m_xLog);
  Manager().RegisterListener(&r, EventChannelID::evChannelDefault);
  for (const auto& c : cases) {
    m_xLog.clear();
    Manager().Send(MakeTick(0), EventChannelID::evChannelDefault, c.delay);
    int deliveredAt = 0;
    for (int update = 1; update <= 10 && deliveredAt == 0; ++update) {
      Manager().OnManage(c.elapsed);
      if (!m_xLog.empty()) deliveredAt = update;
    }
    EXPECT_EQ(deliveredAt, c.update) << "delay " << c.delay << " elapsed " << c.elapsed;
  }
}

TEST_F(CoreEventManagerTest, DeliveryKeepsSendOrderWithinAChannelAndChannelOrderAcross) {
  Recorder a("a", m_xLog), b("b", m_xLog);
  Manager().RegisterListenerToMultipleChannels(
      &a, Bitfield(EventChannelID::evChannelDefault_FLAG | EventChannelID::evChannelMenu_FLAG));
  Manager().RegisterListener(&b, EventChannelID::evChannelMenu);
  Manager().Send(MakeTick(1), EventChannelID::evChannelMenu);
  Manager().Send(MakeTick(2), EventChannelID::evChannelMenu, 0.5f);  // not due yet
  Manager().Send(MakeTick(3), EventChannelID::evChannelMenu);
  Manager().Send(MakeTick(4), EventChannelID::evChannelDefault);
  Manager().OnManage(0.1f);
  EXPECT_EQ(m_xLog, (std::vector<Delivery>{{"a", 0, 4}, {"a", 3, 1}, {"b", 3, 1}, {"a", 3, 3}, {"b", 3, 3}}));
}

TEST_F(CoreEventManagerTest, EventSentDuringAnUpdateIsDeliveredInThatUpdateAfterTheQueuedOnes) {
  Recorder r("r", m_xLog);
  Manager().RegisterListener(&r, EventChannelID::evChannelGame);
  r.m_fAction = [&](EventChannelID channel, const Event& event) {
    if (event.GetParam(0).GetInt() == 1) Manager().Send(MakeTick(10), channel);
  };
  Manager().Send(MakeTick(1), EventChannelID::evChannelGame);
  Manager().Send(MakeTick(2), EventChannelID::evChannelGame);
  Manager().OnManage(0.1f);
  EXPECT_EQ(m_xLog, (std::vector<Delivery>{{"r", 2, 1}, {"r", 2, 2}, {"r", 2, 10}}));
}

TEST_F(CoreEventManagerTest, ListenerUnregisteringItselfGetsNothingMore) {
  Recorder first("first", m_xLog), quitter("quitter", m_xLog), last("last", m_xLog);
  for (Recorder* r : {&first, &quitter, &last}) Manager().RegisterListener(r, EventChannelID::evChannelTool);
  quitter.m_fAction = [&](EventChannelID channel, const Event&) {
    Manager().UnregisterListenerFromChannel(&quitter, channel);
    // A nested delivery on the same channel skips it already.
    Manager().SendImmediate(MakeTick(99), channel);
  };
  Manager().Send(MakeTick(1), EventChannelID::evChannelTool);
  Manager().Send(MakeTick(2), EventChannelID::evChannelTool);
  Manager().OnManage(0.1f);
  EXPECT_EQ(m_xLog, (std::vector<Delivery>{{"first", 1, 1},
                                           {"quitter", 1, 1},
                                           {"first", 1, 99},
                                           {"last", 1, 99},
                                           {"last", 1, 1},
                                           {"first", 1, 2},
                                           {"last", 1, 2}}));
  EXPECT_FALSE(Manager().IsChannelListened(&quitter, EventChannelID::evChannelTool));
  EXPECT_EQ(Manager().GetListenerCount(EventChannelID::evChannelTool), 2);
}

TEST_F(CoreEventManagerTest, RemovedEntryStaysUntilADispatchPassesOverIt) {
  Recorder a("a", m_xLog), b("b", m_xLog), c("c", m_xLog);
  for (Recorder* r : {&a, &b, &c}) Manager().RegisterListener(r, EventChannelID::evChannelGame);
  // c removes a, whose turn has passed: nothing meets the null in this walk.
  c.m_fAction = [&](EventChannelID channel, const Event&) { Manager().UnregisterListenerFromChannel(&a, channel); };
  Manager().SendImmediate(MakeTick(1), EventChannelID::evChannelGame);
  c.m_fAction = nullptr;
  EXPECT_EQ(Manager().GetListenerCount(EventChannelID::evChannelGame), 3);
  Manager().SendImmediate(MakeTick(2), EventChannelID::evChannelGame);
  EXPECT_EQ(Manager().GetListenerCount(EventChannelID::evChannelGame), 2);
  EXPECT_EQ(m_xLog, (std::vector<Delivery>{{"a", 2, 1}, {"b", 2, 1}, {"c", 2, 1}, {"b", 2, 2}, {"c", 2, 2}}));

  // Unregistering outside a dispatch removes at once.
  Manager().UnregisterListenerFromChannel(&b, EventChannelID::evChannelGame);
  EXPECT_EQ(Manager().GetListenerCount(EventChannelID::evChannelGame), 1);
}

TEST_F(CoreEventManagerTest, ListenerRegisteredDuringDispatchGetsTheNextEvent) {
  Recorder host("host", m_xLog), late("late", m_xLog);
  Manager().RegisterListener(&host, EventChannelID::evChannelGame);
  host.m_fAction = [&](EventChannelID channel, const Event&) { Manager().RegisterListener(&late, channel); };
  Manager().SendImmediate(MakeTick(1), EventChannelID::evChannelGame);
  Manager().SendImmediate(MakeTick(2), EventChannelID::evChannelGame);
  EXPECT_EQ(m_xLog, (std::vector<Delivery>{{"host", 2, 1}, {"host", 2, 2}, {"late", 2, 2}}));
}

TEST_F(CoreEventManagerTest, ListenerDeletedDuringDispatchIsSkippedSafely) {
  auto* doomed = new Recorder("doomed", m_xLog);
  Recorder killer("killer", m_xLog), after("after", m_xLog);
  Manager().RegisterListener(&killer, EventChannelID::evChannelGame);
  Manager().RegisterListener(doomed, EventChannelID::evChannelGame);
  Manager().RegisterListener(&after, EventChannelID::evChannelGame);
  killer.m_fAction = [&](EventChannelID, const Event&) {
    delete doomed;
    doomed = nullptr;
  };
  Manager().SendImmediate(MakeTick(1), EventChannelID::evChannelGame);
  EXPECT_EQ(m_xLog, (std::vector<Delivery>{{"killer", 2, 1}, {"after", 2, 1}}));
  EXPECT_EQ(Manager().GetListenerCount(EventChannelID::evChannelGame), 2);
}

TEST_F(CoreEventManagerTest, MultiChannelRegistrationAndRemoval) {
  Recorder r("r", m_xLog);
  Manager().RegisterListenerToMultipleChannels(&r, Bitfield(12));
  EXPECT_EQ(r.GetChannelMask(), 12u);
  for (int k = 0; k < EventChannelID::c_iChannelCount; ++k) {
    EXPECT_EQ(Manager().IsChannelListened(&r, k), k == 2 || k == 3) << k;
    EXPECT_EQ(Manager().GetListenerCount(k), (k == 2 || k == 3) ? 1 : 0) << k;
  }
  // Registering again changes nothing.
  Manager().RegisterListener(&r, EventChannelID::evChannelGame);
  EXPECT_EQ(Manager().GetListenerCount(EventChannelID::evChannelGame), 1);

  Manager().UnregisterListener(&r);
  EXPECT_EQ(r.GetChannelMask(), 0u);
  EXPECT_EQ(Manager().GetListenerCount(EventChannelID::evChannelGame), 0);
  EXPECT_EQ(Manager().GetListenerCount(EventChannelID::evChannelMenu), 0);
  // Unregistering again only clears bits.
  Manager().UnregisterListenerFromChannel(&r, EventChannelID::evChannelMenu);
  EXPECT_EQ(r.GetChannelMask(), 0u);
}

TEST_F(CoreEventManagerTest, DestroyedListenerLeavesEveryList) {
  {
    Recorder r("r", m_xLog);
    Manager().RegisterListenerToMultipleChannels(&r, Bitfield(0x1F));
    EXPECT_EQ(Manager().GetListenerCount(EventChannelID::evChannelNetwork), 1);
  }
  for (int k = 0; k < EventChannelID::c_iChannelCount; ++k) EXPECT_EQ(Manager().GetListenerCount(k), 0);
  Manager().SendImmediate(MakeTick(1), EventChannelID::evChannelNetwork);
  EXPECT_TRUE(m_xLog.empty());

  // Outliving the manager is fine too.
  auto* survivor = new Recorder("survivor", m_xLog);
  Manager().RegisterListener(survivor, EventChannelID::evChannelGame);
  Manager().Destroy();
  delete m_pManager;
  m_pManager = nullptr;
  delete survivor;
}

TEST_F(CoreEventManagerTest, DestroyDropsPendingEventsWithAMessage) {
  LogCapture log;
  Recorder r("r", m_xLog);
  Manager().RegisterListener(&r, EventChannelID::evChannelMenu);
  Manager().Send(MakeTick(1), EventChannelID::evChannelMenu, 10.0f);
  Manager().Send(MakeTick(2), EventChannelID::evChannelMenu);
  Manager().Destroy();
  EXPECT_TRUE(m_xLog.empty());
  EXPECT_EQ(Manager().GetListenerCount(EventChannelID::evChannelMenu), 0);
  EXPECT_EQ(r.GetChannelMask(), EventChannelID(EventChannelID::evChannelMenu).GetFlag());  // masks untouched
  const std::string text = log.Take();
  EXPECT_EQ(CountOccurrences(text, "EventChannel evChannelMenu still have pending events, deleting them"), 1);
  EXPECT_EQ(CountOccurrences(text, "still have pending"), 1);
}

TEST_F(CoreEventManagerTest, ShowListenersLogsEachChannelOnce) {
  LogCapture log;
  Recorder a("a", m_xLog), b("b", m_xLog);
  Manager().RegisterListener(&a, EventChannelID::evChannelNetwork);
  Manager().RegisterListenerToMultipleChannels(&b, Bitfield(EventChannelID::evChannelNetwork_FLAG | 1));
  Manager().SetShowListeners(true);
  Manager().OnManage(0.0f);
  Manager().OnManage(0.0f);
  const std::string text = log.Take();
  EXPECT_EQ(CountOccurrences(text, "Channel evChannelDefault : 1 listeners"), 1);
  EXPECT_EQ(CountOccurrences(text, "Channel evChannelTool : 0 listeners"), 1);
  EXPECT_EQ(CountOccurrences(text, "Channel evChannelNetwork : 2 listeners"), 1);
}

TEST_F(CoreEventManagerTest, MisuseIsLoggedAndIgnored) {
  LogCapture log;
  Recorder r("r", m_xLog);
  Manager().RegisterListener(&r, 7);
  Manager().RegisterListenerToMultipleChannels(&r, Bitfield(0x24));  // bit 5 is no channel
  Manager().Send(MakeTick(1), -1);
  Manager().SendImmediate(MakeTick(1), 5);
  EXPECT_EQ(r.GetChannelMask(), 4u);
  EXPECT_EQ(CountOccurrences(log.Take(), "channel"), 4);

  CoreEventManager::GetInstance()->Destroy();
  Manager().Send(MakeTick(2), EventChannelID::evChannelGame);  // channels are gone
  EXPECT_EQ(CountOccurrences(log.Take(), "dropped"), 1);
}

TEST_F(CoreEventManagerTest, EventsSentFromOtherThreadsArriveOnceAndInOrder) {
  constexpr int c_iThreads = 4;
  constexpr int c_iPerThread = 2000;
  struct Counter : EventListener {
    void OnEvent(EventChannelID, const Event& event) override {
      const int value = event.GetParam(0).GetInt();
      const int thread = value / c_iPerThread;
      if (value % c_iPerThread != m_aiNext[thread]) ++m_iOutOfOrder;
      m_aiNext[thread] = value % c_iPerThread + 1;
      ++m_iReceived;
    }
    int m_aiNext[c_iThreads] = {};
    int m_iOutOfOrder = 0;
    int m_iReceived = 0;
  } counter;
  Manager().RegisterListener(&counter, EventChannelID::evChannelNetwork);

  std::atomic<int> running{c_iThreads};
  std::vector<std::thread> threads;
  for (int t = 0; t < c_iThreads; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < c_iPerThread; ++i) {
        Event ev(&g_evOther);
        ev.SetParam(0, Variant(t * c_iPerThread + i));
        Manager().Send(ev, EventChannelID::evChannelNetwork);
      }
      --running;
    });
  while (running.load() > 0) Manager().OnManage(0.001f);
  for (std::thread& thread : threads) thread.join();
  Manager().OnManage(0.001f);

  EXPECT_EQ(counter.m_iReceived, c_iThreads * c_iPerThread);
  EXPECT_EQ(counter.m_iOutOfOrder, 0);
}
