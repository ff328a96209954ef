// The race's event definitions and the racing sound settings, made before
// main so that peers and tools find every definition by its identifier from
// the start.
#include "engine/core/startup_registration.h"
#include "engine/cvar/cvar.h"
#include "racing/race/race_events.h"
#include "racing/race/race_sound_settings.h"

namespace Arvenne::Racing {
namespace {

QV_STARTUP_FUNCTION(RegisterRaceEvents) {
  Tz5RaceEvents::CheckPointCrossed();
  Tz5RaceEvents::RaceEnd();
  Tz5RaceEvents::RacePrepared();
  Tz5RaceEvents::RaceReset();
  Tz5RaceEvents::StartPositionCreated();
  Tz5RaceEvents::AdditionalTrackPart();
  Tz5RaceEvents::ForceStartFirstLap();
  Tz5RaceEvents::GiveUp();
  Tz5RaceEvents::LapTrackPart();
  Tz5RaceEvents::TrackTrigger();
  Tz5RaceEvents::PenaltyApplied();
  Tz5RaceEvents::PenaltyTimeTaken();
  Tz5RaceEvents::StopWoosh();
  Tz5RaceSoundSettings::Get();
}

}  // namespace
}  // namespace Arvenne::Racing
