// The core event manager: listeners, channels and delivery.
//
// Objects that want events derive from EventListener and register on one or
// more channels. An event is either queued on a channel with Send (from any
// thread, optionally delayed) and delivered by OnManage, once per frame on the
// main thread, or delivered at once with SendImmediate.
//
// Each channel's pending queue has its own lock, released while an event is
// dispatched, so listeners may send from inside OnEvent and other threads may
// queue meanwhile: events sent with no delay during an update are delivered in
// that same update, after the ones queued before them.
//
// Listener lists have no lock; registration and delivery belong to the main
// thread. Listeners may register and unregister (themselves included) from
// inside OnEvent: a removal during a dispatch leaves a null entry behind, so
// the walk in progress never skips or repeats anyone, and the list is
// compacted when the outermost dispatch of that channel ends.
#pragma once

#include <cstdint>

#include "engine/core/array.h"
#include "engine/core/bitfield.h"
#include "engine/core/events/event.h"
#include "engine/core/events/event_channel_id.h"
#include "engine/core/mutex.h"

namespace Arvenne::Core {

class CoreEventManager;

class EventListener {
 public:
  EventListener() noexcept = default;
  // Leaves every channel it is still registered on.
  virtual ~EventListener();
  EventListener(const EventListener&) = delete;
  EventListener& operator=(const EventListener&) = delete;

  // Called once per delivered event on each channel the listener is on.
  virtual void OnEvent(EventChannelID channel, const Event& event) = 0;

  // Bit k is set while the listener is in channel k's list.
  uint32_t GetChannelMask() const noexcept { return m_uiChannelMask; }

 private:
  friend class CoreEventManager;
  uint32_t m_uiChannelMask = 0;
};

// One channel's queue of events waiting for delivery.
class EventChannel {
 public:
  EventChannel(EventChannelID id, CoreEventManager* owner);
  // Pending events are dropped with a message.
  ~EventChannel();
  EventChannel(const EventChannel&) = delete;
  EventChannel& operator=(const EventChannel&) = delete;

  EventChannelID GetID() const noexcept { return m_xID; }
  CoreEventManager* GetOwner() const noexcept { return m_pOwner; }

  // Queues a copy of the event; any thread.
  void Push(const Event& event, float delay);
  // Delivers the events that are due, in order, and ages the others by elapsed.
  void Update(float elapsed);
  int GetPendingCount();

 private:
  // One allocation per queued event: the event and its remaining delay.
  struct Pending {
    Event m_xEvent;
    float m_fDelay;
  };

  Mutex m_xMutex;
  EventChannelID m_xID;
  CoreEventManager* m_pOwner;
  Array<Pending*> m_xPending;
  bool m_bUpdating = false;  // main thread only
};

class CoreEventManager {
 public:
  CoreEventManager();
  virtual ~CoreEventManager();
  CoreEventManager(const CoreEventManager&) = delete;
  CoreEventManager& operator=(const CoreEventManager&) = delete;

  // The live manager, or null.
  static CoreEventManager* GetInstance() noexcept { return s_pInstance; }

  // Makes the channels. Always 0.
  virtual int Create();
  // Drops pending events and empties the listener lists. Always 0.
  virtual int Destroy();
  // Delivers due events, channel 0 first; call once per frame. Always 0.
  virtual int OnManage(float elapsed);

  // Registering twice on a channel has no effect.
  void RegisterListener(EventListener* listener, EventChannelID channel);
  // Bit k of the field's value stands for channel k (the _FLAG values).
  void RegisterListenerToMultipleChannels(EventListener* listener, Bitfield channels);
  void UnregisterListener(EventListener* listener);
  void UnregisterListenerFromChannel(EventListener* listener, EventChannelID channel);
  bool IsChannelListened(const EventListener* listener, EventChannelID channel) const noexcept;

  // Queues a copy of the event, delivered by the first OnManage at which the
  // delay, less the elapsed times of the updates in between, is 0 or less.
  // Any thread.
  void Send(const Event& event, EventChannelID channel, float delay = 0.0f);
  // Delivers the event before returning, on the calling (main) thread.
  void SendImmediate(const Event& event, EventChannelID channel);

  // Entries in a channel's listener list, including those removed during a
  // dispatch and not yet compacted.
  int GetListenerCount(EventChannelID channel) const noexcept;
  // Asks the next OnManage to log the listener count of every channel.
  void SetShowListeners(bool show) noexcept { m_bShowListeners = show; }

 private:
  friend class EventChannel;

  static bool CheckChannel(EventChannelID channel, const char* function);
  void DispatchEvents(EventChannelID channel, const Event& event);

  static CoreEventManager* s_pInstance;

  EventChannel* m_apChannels[EventChannelID::c_iChannelCount] = {};
  Array<EventListener*> m_axListeners[EventChannelID::c_iChannelCount];
  bool m_bShowListeners = false;
  Array<uint32_t> m_xDispatchDepth;
};

}  // namespace Arvenne::Core
