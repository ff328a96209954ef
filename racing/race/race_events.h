// The events by which the race, its states, its statistics, its start
// positions and its lines tell the rest of the game what happens in a race,
// and the one way race events reach peers.
//
// Arguments, read by index:
//   "CheckPointCrossed" iiiii: line type (Tz5PortalActionType), the value the
//       line's trigger returned for the car, line "ID", car identifier, race time
//   "RaceEndEvent", "RacePreparedEvent", "RaceResetEvent": none (game channel)
//   "Tz5RaceStartPositionCreated" p: the start position just initialised
//   "AdditionalTrackPartEvent" iiii: notification kind, car identifier, run
//       time counter, index of the part in its race track's "Additional Parts"
//   "ForceStartFirstLapEvent" ii: car identifier, run time counter
//   "GiveUpEvent" i: car identifier
//   "LapTrackPartEvent" iii: notification kind, car identifier, run time counter
//   "TrackTriggerEvent" ibii: index of the trigger in its race track's
//       "Checkpoints" (0 when absent), direction flag, car identifier, run time counter
//   "PenaltyApplied" ii: player index, penalty time added
//   "PenaltyTimeTaken" i: new penalty time total
// The car identifier is the number by which the race manager finds a car.
#pragma once

#include <cstdint>

#include "engine/core/events/event.h"
#include "engine/core/events/event_channel_id.h"
#include "engine/core/name_table.h"

namespace Arvenne::GameServices {
class Actor;
}

namespace Arvenne::Racing {

// What a race line is: "StartLine" 0, "EndLine" 1, "CheckPoint" 2.
QV_NAME_TABLE_ENUM(Tz5PortalActionType);
enum Tz5PortalActionTypeValue : int32_t {
  E_PORTAL_START_LINE = 0,
  E_PORTAL_END_LINE = 1,
  E_PORTAL_CHECKPOINT = 2,
};

// Channels of the race events: start positions and penalties talk on the
// default channel, the race's own announcements on the game channel, and
// what travels between peers comes back on the network channel.
constexpr int c_iRaceImmediateChannel = Core::EventChannelID::evChannelDefault;
constexpr int c_iRaceChannel = Core::EventChannelID::evChannelGame;
constexpr int c_iRaceNetworkChannel = Core::EventChannelID::evChannelNetwork;

struct Tz5RaceEvents {
  static const Core::EventDef& CheckPointCrossed();
  static const Core::EventDef& RaceEnd();
  static const Core::EventDef& RacePrepared();
  static const Core::EventDef& RaceReset();
  static const Core::EventDef& StartPositionCreated();
  static const Core::EventDef& AdditionalTrackPart();
  static const Core::EventDef& ForceStartFirstLap();
  static const Core::EventDef& GiveUp();
  static const Core::EventDef& LapTrackPart();
  static const Core::EventDef& TrackTrigger();
  static const Core::EventDef& PenaltyApplied();
  static const Core::EventDef& PenaltyTimeTaken();
  // The racing sound settings' "StopWoosh" (no argument; kept for the tools).
  static const Core::EventDef& StopWoosh();

  // Whether `event` is an occurrence of `definition`.
  static bool Is(const Core::Event& event, const Core::EventDef& definition) {
    return event.GetID() == definition.GetID();
  }
};

// Sends a race event to this machine and every peer: through the network
// manager's SendEvent ("All") when there is one; otherwise it is delivered
// at once, on the network channel, to the components of `source` listening
// there, as a peer receives it.
void SendRaceNetworkEvent(GameServices::Actor* source, GameServices::Actor* target, const Core::Event& event);

// Sends a race announcement without arguments (RaceEnd, RacePrepared,
// RaceReset) to the listeners of the game channel, queued for this frame's
// delivery.
void SendRaceAnnouncement(const Core::EventDef& definition);

}  // namespace Arvenne::Racing
