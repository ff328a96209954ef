#include "engine/core/events/core_event_manager.h"

#include "engine/core/log.h"
#include "engine/memory/memory.h"

namespace Arvenne::Core {

// ---- EventListener ------------------------------------------------------------------

EventListener::~EventListener() {
  if (m_uiChannelMask != 0)
    if (CoreEventManager* manager = CoreEventManager::GetInstance()) manager->UnregisterListener(this);
}

// ---- EventChannel -------------------------------------------------------------------

EventChannel::EventChannel(EventChannelID id, CoreEventManager* owner) : m_xID(id), m_pOwner(owner) {
  m_xMutex.Create();
}

EventChannel::~EventChannel() {
  {
    Lock lock(m_xMutex);
    if (!m_xPending.empty()) {
      QV_LOG_INFO(LOG_COMMON, "EventChannel::~EventChannel",
                  "EventChannel %s still have pending events, deleting them", m_xID.c_str());
      for (Pending* pending : m_xPending) delete pending;
    }
    m_xPending.Free();
  }
  m_xMutex.Destroy();
}

void EventChannel::Push(const Event& event, float delay) {
  Pending* pending = QV_NEW(Memory::OT_CoreLib) Pending{event, delay};
  Lock lock(m_xMutex);
  m_xPending.push_back(pending);
}

int EventChannel::GetPendingCount() {
  Lock lock(m_xMutex);
  return m_xPending.size();
}

void EventChannel::Update(float elapsed) {
  if (m_bUpdating) {
    // A nested pass would free the record the outer one is delivering.
    QV_LOG_ERROR(LOG_COMMON, "EventChannel::Update", "EventChannel %s is already being updated",
                 m_xID.c_str());
    return;
  }
  m_bUpdating = true;
  m_xMutex.Lock();
  // The length is read again at every step: events queued meanwhile, by a
  // listener or by another thread, are reached in this same pass.
  for (int i = 0; i < m_xPending.size();) {
    Pending* pending = m_xPending[i];
    if (pending->m_fDelay > 0.0f) {
      pending->m_fDelay -= elapsed;
      ++i;
      continue;
    }
    // Other threads only append, so the record stays at index i while the
    // lock is released for delivery.
    m_xMutex.Unlock();
    m_pOwner->DispatchEvents(m_xID, pending->m_xEvent);
    m_xMutex.Lock();
    m_xPending.RemoveAt(i);
    delete pending;
  }
  m_xMutex.Unlock();
  m_bUpdating = false;
}

// ---- CoreEventManager -----------------------------------------------------------------

CoreEventManager* CoreEventManager::s_pInstance = nullptr;

CoreEventManager::CoreEventManager() : m_xDispatchDepth(EventChannelID::c_iChannelCount, 0u) {
  s_pInstance = this;
}

CoreEventManager::~CoreEventManager() {
  // A manager ended without Destroy still frees its channels and their events.
  Destroy();
  if (s_pInstance == this) s_pInstance = nullptr;
}

int CoreEventManager::Create() {
  for (int k = 0; k < EventChannelID::c_iChannelCount; ++k)
    if (!m_apChannels[k]) m_apChannels[k] = QV_NEW(Memory::OT_CoreLib) EventChannel(k, this);
  return 0;
}

int CoreEventManager::Destroy() {
  for (EventChannel*& channel : m_apChannels) {
    delete channel;
    channel = nullptr;
  }
  // Listeners keep their masks; unregistering later only clears them.
  for (Array<EventListener*>& list : m_axListeners) list.clear();
  return 0;
}

int CoreEventManager::OnManage(float elapsed) {
  for (EventChannel* channel : m_apChannels)
    if (channel) channel->Update(elapsed);
  if (m_bShowListeners) {
    m_bShowListeners = false;
    for (int k = 0; k < EventChannelID::c_iChannelCount; ++k)
      QV_LOG_INFO(LOG_COMMON, "CoreEventManager::OnManage", "Channel %s : %i listeners",
                  EventChannelID(k).c_str(), m_axListeners[k].size());
  }
  return 0;
}

bool CoreEventManager::CheckChannel(EventChannelID channel, const char* function) {
  if (channel.IsValid()) return true;
  QV_LOG_ERROR(LOG_COMMON, function, "No event channel %d", channel.GetValue());
  return false;
}

void CoreEventManager::RegisterListener(EventListener* listener, EventChannelID channel) {
  if (!listener || !CheckChannel(channel, "CoreEventManager::RegisterListener")) return;
  if (listener->m_uiChannelMask & channel.GetFlag()) return;
  m_axListeners[channel.GetValue()].push_back(listener);
  listener->m_uiChannelMask |= channel.GetFlag();
}

void CoreEventManager::RegisterListenerToMultipleChannels(EventListener* listener, Bitfield channels) {
  uint32_t bits = channels.GetValue();
  if (bits >> EventChannelID::c_iChannelCount) {
    QV_LOG_ERROR(LOG_COMMON, "CoreEventManager::RegisterListenerToMultipleChannels",
                 "Channel bits 0x%x name no channel", bits & ~((1u << EventChannelID::c_iChannelCount) - 1));
    bits &= (1u << EventChannelID::c_iChannelCount) - 1;
  }
  for (; bits != 0; bits &= bits - 1) RegisterListener(listener, CountTrailingZeros(static_cast<int>(bits)));
}

void CoreEventManager::UnregisterListenerFromChannel(EventListener* listener, EventChannelID channel) {
  if (!listener || !CheckChannel(channel, "CoreEventManager::UnregisterListenerFromChannel")) return;
  const int k = channel.GetValue();
  Array<EventListener*>& list = m_axListeners[k];
  for (int i = list.size() - 1; i >= 0; --i) {
    if (list[i] != listener) continue;
    if (m_xDispatchDepth[k] != 0)
      list[i] = nullptr;  // the walk in progress must not shift; compacted when it ends
    else
      list.SwapAndPop(i);
    break;
  }
  listener->m_uiChannelMask &= ~channel.GetFlag();
}

void CoreEventManager::UnregisterListener(EventListener* listener) {
  if (!listener) return;
  for (uint32_t bits = listener->m_uiChannelMask & ((1u << EventChannelID::c_iChannelCount) - 1); bits != 0;
       bits &= bits - 1)
    UnregisterListenerFromChannel(listener, CountTrailingZeros(static_cast<int>(bits)));
  listener->m_uiChannelMask = 0;
}

bool CoreEventManager::IsChannelListened(const EventListener* listener, EventChannelID channel) const noexcept {
  return listener && channel.IsValid() && (listener->m_uiChannelMask & channel.GetFlag()) != 0;
}

int CoreEventManager::GetListenerCount(EventChannelID channel) const noexcept {
  return channel.IsValid() ? m_axListeners[channel.GetValue()].size() : 0;
}

void CoreEventManager::Send(const Event& event, EventChannelID channel, float delay) {
  if (!CheckChannel(channel, "CoreEventManager::Send")) return;
  EventChannel* target = m_apChannels[channel.GetValue()];
  if (!target) {
    QV_LOG_ERROR(LOG_COMMON, "CoreEventManager::Send", "Event %s dropped: channel %s is not created",
                 event.GetDefinition() && event.GetDefinition()->GetName() ? event.GetDefinition()->GetName() : "",
                 channel.c_str());
    return;
  }
  target->Push(event, delay);
}

void CoreEventManager::SendImmediate(const Event& event, EventChannelID channel) {
  if (!CheckChannel(channel, "CoreEventManager::SendImmediate")) return;
  DispatchEvents(channel, event);
}

void CoreEventManager::DispatchEvents(EventChannelID channel, const Event& event) {
  const int k = channel.GetValue();
  Array<EventListener*>& list = m_axListeners[k];
  ++m_xDispatchDepth[k];
  // Listeners added during the walk wait for the next event; the storage is
  // read again at every step since it may grow meanwhile.
  const int count = list.size();
  bool metRemoved = false;
  for (int i = 0; i < count && i < list.size(); ++i) {
    if (EventListener* listener = list[i])
      listener->OnEvent(channel, event);
    else
      metRemoved = true;
  }
  --m_xDispatchDepth[k];
  if (metRemoved && m_xDispatchDepth[k] == 0) {
    for (int i = 0; i < list.size();) {
      if (list[i])
        ++i;
      else
        list.SwapAndPop(i);
    }
  }
}

}  // namespace Arvenne::Core
