#include "engine/game/network_manager.h"

#include "engine/core/array.h"
#include "engine/core/events/core_event_manager.h"
#include "engine/core/reference.h"
#include "engine/core/result.h"
#include "engine/gameservices/actor.h"
#include "engine/gameservices/component.h"

namespace Arvenne::Game {

NetworkManager* NetworkManager::s_pSingletonInstance = nullptr;

NetworkManager::~NetworkManager() {
  if (s_pSingletonInstance == this) s_pSingletonInstance = nullptr;
}

int NetworkManager::CreateInstance() {
  if (s_pSingletonInstance != nullptr) return c_iResultFail;
  s_pSingletonInstance = new NetworkManager();
  return c_iResultOk;
}

int NetworkManager::DestroyInstance() {
  if (s_pSingletonInstance == nullptr) return c_iResultFail;
  delete s_pSingletonInstance;
  s_pSingletonInstance = nullptr;
  return c_iResultOk;
}

int NetworkManager::ReplaceInstance(NetworkManager* manager) {
  if (s_pSingletonInstance == nullptr) return c_iResultFail;
  s_pSingletonInstance = manager;
  return c_iResultOk;
}

void NetworkManager::SendEvent(GameServices::Actor* source, GameServices::Actor* target, const Core::Event& event,
                               const NetworkEventSendingcondition& condition, bool timed) {
  // Only the owner of the target speaks for it.
  if (target != nullptr && !target->GetNetworkOwnership() && IsNetworkAlive()) return;
  const int value = static_cast<int>(condition.GetIndex());
  const bool local = value == 0 || value == 3 || (value == 2 && IsHost());
  if (local) DeliverLocalEvent(source, event);
}

void NetworkManager::DeliverLocalEvent(GameServices::Actor* source, const Core::Event& event) {
  const Core::EventChannelID channel(Core::EventChannelID::evChannelNetwork);
  if (source == nullptr) {
    if (Core::CoreEventManager* manager = Core::CoreEventManager::GetInstance()) manager->SendImmediate(event, channel);
    return;
  }
  // A listener may add or remove components of the actor: the walk holds
  // its own references and skips those no longer on the actor.
  Array<Core::StrongPtr<GameServices::Component>> listeners;
  for (const auto& component : source->GetComponents())
    if (component.Get() != nullptr && (component->GetChannelMask() & channel.GetFlag()) != 0)
      listeners.push_back(component);
  for (const auto& component : listeners) {
    if (component->GetOwner() != source || component->GetComponentState() == GameServices::Component::E_STATE_REMOVED)
      continue;
    if ((component->GetChannelMask() & channel.GetFlag()) == 0) continue;
    component->OnEvent(channel, event);
  }
}

}  // namespace Arvenne::Game
