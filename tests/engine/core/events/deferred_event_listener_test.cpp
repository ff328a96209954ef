#include "engine/core/events/deferred_event_listener.h"

#include <gtest/gtest.h>

#include "tests/support/log_capture.h"

using namespace Arvenne;
using namespace Arvenne::Core;

namespace {

struct Owner {
  void OnEvent(EventChannelID channel, const Event&) {
    ++iEvents;
    iLastChannel = channel.GetValue();
  }
  int iEvents = 0;
  int iLastChannel = -1;
};

}  // namespace

TEST(DeferredEventListener, HandsEventsToItsOwnerAndLeavesOnRequest) {
  CoreEventManager manager;
  manager.Create();
  Owner owner;
  DeferredEventListener<Owner> listener;
  listener.SetOwner(&owner);
  EXPECT_FALSE(listener.IsRegistered());
  manager.RegisterListener(&listener, EventChannelID(EventChannelID::evChannelTool));
  EXPECT_TRUE(listener.IsRegistered());

  static const EventDef s_oDef("DeferredListenerTest", "");
  manager.SendImmediate(Event(&s_oDef), EventChannelID(EventChannelID::evChannelTool));
  EXPECT_EQ(owner.iEvents, 1);
  EXPECT_EQ(owner.iLastChannel, 1);

  listener.Unregister();
  EXPECT_FALSE(listener.IsRegistered());
  manager.SendImmediate(Event(&s_oDef), EventChannelID(EventChannelID::evChannelTool));
  EXPECT_EQ(owner.iEvents, 1);
  manager.Destroy();
}

TEST(DeferredEventListener, AGoneManagerIsReportedAndAnUnregisteredListenerTouchesNothing) {
  Owner owner;
  DeferredEventListener<Owner> listener;
  listener.SetOwner(&owner);
  {
    CoreEventManager manager;
    manager.Create();
    manager.RegisterListener(&listener, EventChannelID(EventChannelID::evChannelGame));
    manager.Destroy();
  }
  LogCapture log;
  listener.Unregister();
  EXPECT_NE(log.Take().find("Unregister the event lister while the CoreEventManager has already be destroy"),
            std::string::npos);
  EXPECT_TRUE(listener.IsRegistered());
  // Never registered: no manager needed, nothing said.
  DeferredEventListener<Owner> idle;
  idle.Unregister();
  EXPECT_TRUE(log.Take().empty());
}
