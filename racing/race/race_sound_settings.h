// Console variables of the ambient sounds the race scenery plays near the
// player's car, in the folder "Racing.Sound": how near the car must be for a
// crowd to play, and the settings of passing-car sounds.
#pragma once

#include "engine/cvar/cvar.h"

namespace Arvenne::Racing {

class Tz5RaceSoundSettings {
 public:
  // The settings, made (and loaded from the settings) on first use; the
  // start-up registration makes them before main.
  static Tz5RaceSoundSettings& Get();

  // Metres from the player's car within which a crowd sound plays, 0 to 5000.
  Core::CVar<float> m_fCrowdMaxDistanceForUpdate;
  Core::CVar<bool> m_bWooshEventDebug;
  Core::CVar<float> m_fWooshMaxDistanceForUpdate;
  Core::CVar<float> m_fWooshEventMaxSpeed;

 private:
  Tz5RaceSoundSettings();
};

}  // namespace Arvenne::Racing
