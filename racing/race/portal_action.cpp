#include "racing/race/portal_action.h"

#include "engine/core/events/event.h"
#include "engine/game/network_manager.h"
#include "engine/gameservices/actor.h"
#include "engine/reflection/member_makers.h"
#include "racing/race/race.h"
#include "racing/race/race_stats.h"
#include "racing/registration/racing_components.h"
#include "racing/vehicle/vehicle.h"

QV_DEFINE_MEMBER_REGISTRY(Arvenne::Racing::Tz5PortalAction, "Tz5PortalAction",
                          Arvenne::GameServices::TriggerAction)
QV_RACING_COMPONENT(Arvenne::Racing::Tz5PortalAction)

namespace Arvenne::Racing {

using GameServices::ComponentWeakPtrHolder;

void Tz5PortalAction::DeclareMyMembers(Core::MemberMap& map) {
  map.Add(Core::MakeOffsetMember("Race", &Tz5PortalAction::m_oRace));
  map.Add(Core::MakeOffsetMember("Type", &Tz5PortalAction::m_oType));
  map.Add(Core::MakeOffsetMember("ID", &Tz5PortalAction::m_iId));
  map.Add(Core::MakeOffsetMember("Countdown to activation", &Tz5PortalAction::m_iActivationCountdown));
}

Tz5PortalAction::Tz5PortalAction(GameServices::Actor& owner, GameServices::CreationDesc& desc)
    : TriggerAction(owner, desc),
      m_oRace(ComponentWeakPtrHolder::New<Tz5Race>(&owner)),
      m_oType(Tz5PortalActionType::GetStart(), Tz5PortalActionType::GetCount(), E_PORTAL_START_LINE) {}

Tz5PortalAction::~Tz5PortalAction() {
  Game::NetworkManager* network = Game::NetworkManager::GetInstance();
  if (m_bNetworkRegistered && network != nullptr) network->UnregisterNetworkActor(GetOwner());
}

int Tz5PortalAction::PostObjectInit(GameServices::CreationDesc&) {
  if (Game::NetworkManager* network = Game::NetworkManager::GetInstance()) {
    network->RegisterNetworkActor(GetOwner());
    m_bNetworkRegistered = true;
  }
  return 0;
}

Tz5Race* Tz5PortalAction::GetRace() const {
  auto* holder = dynamic_cast<ComponentWeakPtrHolder*>(m_oRace.GetHolder());
  return holder != nullptr ? holder->Get<Tz5Race>() : nullptr;
}

void Tz5PortalAction::SetRace(const Tz5Race* race) {
  if (auto* holder = dynamic_cast<ComponentWeakPtrHolder*>(m_oRace.GetHolder())) holder->Set(race);
}

bool Tz5PortalAction::DoTrigger(GameServices::Actor* actor, GameServices::TriggerBase*,
                                GameServices::TriggerBase::Flag value) {
  const Tz5VehicleRaceStats* stats = actor != nullptr ? actor->GetComponent<Tz5VehicleRaceStats>() : nullptr;
  if (stats == nullptr) return true;
  const Tz5Race* race = GetRace();
  if (race == nullptr) return true;
  const Tz5Vehicle* vehicle = stats->GetVehicle();
  if (vehicle == nullptr) return true;
  if (m_iEntrantFilter != -1 && m_iEntrantFilter != vehicle->GetEntrantIndex()) return true;
  Core::Event event(&Tz5RaceEvents::CheckPointCrossed());
  event.SetOrigin(__FILE__, __func__, __LINE__);
  event.SetParam(0, Core::Variant(static_cast<int32_t>(GetActionType())));
  event.SetParam(1, Core::Variant(static_cast<int32_t>(value)));
  event.SetParam(2, Core::Variant(m_iId));
  event.SetParam(3, Core::Variant(static_cast<int32_t>(vehicle->GetVehicleIndex())));
  event.SetParam(4, Core::Variant(race->GetRaceTime()));
  SendRaceNetworkEvent(GetOwner(), vehicle->GetOwner(), event);
  return true;
}

}  // namespace Arvenne::Racing
