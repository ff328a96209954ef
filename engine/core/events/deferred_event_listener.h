// An event listener held inside its owner as a member, handing each event to
// the owner's OnEvent. Owners that are not listeners themselves (the game
// engine) register this member instead, and can leave the core event manager
// and join it again without being rebuilt.
#pragma once

#include "engine/core/events/core_event_manager.h"
#include "engine/core/log.h"

namespace Arvenne::Core {

template <class T>
class DeferredEventListener : public EventListener {
 public:
  DeferredEventListener() = default;
  ~DeferredEventListener() override { Unregister(); }

  void SetOwner(T* owner) { m_pOwner = owner; }
  T* GetOwner() const { return m_pOwner; }
  bool IsRegistered() const { return GetChannelMask() != 0; }

  void OnEvent(EventChannelID channel, const Event& event) override {
    if (m_pOwner != nullptr) m_pOwner->OnEvent(channel, event);
  }

  // Leaves every channel. Once the event manager is gone there is nothing to
  // leave: that is reported, and the listener counts as registered still.
  void Unregister() {
    if (!IsRegistered()) return;
    if (CoreEventManager* manager = CoreEventManager::GetInstance()) {
      manager->UnregisterListener(this);
      return;
    }
    QV_LOG_WARNING(LOG_COMMON, "Arvenne::Core::DeferredEventListener::Unregister",
                   "Unregister the event lister while the CoreEventManager has already be destroy");
  }

 private:
  T* m_pOwner = nullptr;
};

}  // namespace Arvenne::Core
