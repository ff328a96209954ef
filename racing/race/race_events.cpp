#include "racing/race/race_events.h"

#include "engine/core/events/core_event_manager.h"
#include "engine/game/network_manager.h"

namespace Arvenne::Racing {

QV_DEFINE_NAME_TABLE(Tz5PortalActionType, QV_PLAIN_ROWS({0, "StartLine"}, {1, "EndLine"}, {2, "CheckPoint"}))

#define QV_RACE_EVENT(FUNCTION, NAME, SIGNATURE)       \
  const Core::EventDef& Tz5RaceEvents::FUNCTION() {    \
    static const Core::EventDef s_oDef(NAME, SIGNATURE); \
    return s_oDef;                                     \
  }

QV_RACE_EVENT(CheckPointCrossed, "CheckPointCrossed", "iiiii")
QV_RACE_EVENT(RaceEnd, "RaceEndEvent", nullptr)
QV_RACE_EVENT(RacePrepared, "RacePreparedEvent", nullptr)
QV_RACE_EVENT(RaceReset, "RaceResetEvent", nullptr)
QV_RACE_EVENT(StartPositionCreated, "Tz5RaceStartPositionCreated", "p")
QV_RACE_EVENT(AdditionalTrackPart, "AdditionalTrackPartEvent", "iiii")
QV_RACE_EVENT(ForceStartFirstLap, "ForceStartFirstLapEvent", "ii")
QV_RACE_EVENT(GiveUp, "GiveUpEvent", "i")
QV_RACE_EVENT(LapTrackPart, "LapTrackPartEvent", "iii")
QV_RACE_EVENT(TrackTrigger, "TrackTriggerEvent", "ibii")
QV_RACE_EVENT(PenaltyApplied, "PenaltyApplied", "ii")
QV_RACE_EVENT(PenaltyTimeTaken, "PenaltyTimeTaken", "i")
QV_RACE_EVENT(StopWoosh, "StopWoosh", nullptr)

#undef QV_RACE_EVENT

void SendRaceNetworkEvent(GameServices::Actor* source, GameServices::Actor* target, const Core::Event& event) {
  if (Game::NetworkManager* network = Game::NetworkManager::GetInstance()) {
    network->SendEvent(source, target, event, Game::NetworkEventSendingcondition(0), false);
    return;
  }
  Game::NetworkManager::DeliverLocalEvent(source, event);
}

void SendRaceAnnouncement(const Core::EventDef& definition) {
  Core::CoreEventManager* manager = Core::CoreEventManager::GetInstance();
  if (manager == nullptr) return;
  Core::Event event(&definition);
  event.SetOrigin(__FILE__, __func__, __LINE__);
  manager->Send(event, c_iRaceChannel);
}

}  // namespace Arvenne::Racing
