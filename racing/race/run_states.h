// The start sequence of a race: the sub-states of the Run state's own state
// machine. The preparation walks every waiting car one step along its chain
// of start places (the AI drives it there), the countdown ticks three times
// and releases the cars standing on their start position, and the racing
// sub-state is where the machine stays for the rest of the race. A car that
// is not on its start position when the countdown ends sends the whole
// sequence back to another preparation.
//
// The Run state (Tz5RaceStateRun) owns these objects and drives the moves
// between them (EnterPreparation, EnterCountdown, EnterRacing); the game
// derives its own sub-states from these classes.
#pragma once

#include <cstdint>

#include "racing/race/race_state.h"

namespace Arvenne {
namespace Audio {
class IAudioDriver;
}
namespace Math {
struct Matrix34;
}
}  // namespace Arvenne

namespace Arvenne::Racing {

class Tz5Race;
class Tz5RaceStateRun;
class Tz5Vehicle;

// The racing sub-state, and the base of the others: it keeps the Run state
// that made it and does nothing of its own.
class Tz5RunState : public Tz5RaceState {
 public:
  // Run sub-state ids, which are also their slots in the Run state's table;
  // ids 3 to 5 are left to the game's own sub-states.
  enum RunStateId : int32_t {
    E_RUN_RACING = 0,
    E_RUN_PREPARATION = 1,
    E_RUN_COUNTDOWN = 2,
  };

  Tz5RunState(int32_t stateId, Tz5Race* race, Tz5RaceStateRun* owner);
  ~Tz5RunState() override;

  Tz5RaceStateRun* GetOwner() const { return m_pOwner; }

  // ---- the tests on a car that the start sequence makes -------------------------------------
  // Its statistics have not begun the race yet; a car without statistics
  // never waits.
  static bool IsWaiting(const Tz5Vehicle* vehicle);
  // Driven by a player on this machine (opponent flag 0).
  static bool IsLocal(const Tz5Vehicle* vehicle);
  // A start place whose rotation is the identity is an empty place.
  static bool IsEmptyPlace(const Math::Matrix34& transform);
  // The car's entrant in `race` has reached the last transform of its chain.
  static bool StandsOnStartPosition(const Tz5Race* race, const Tz5Vehicle* vehicle);

 protected:
  Tz5RaceStateRun* m_pOwner = nullptr;
};

class Tz5RunStatePreparation : public Tz5RunState {
 public:
  static constexpr float c_fDefaultDuration = 7.0f;

  Tz5RunStatePreparation(int32_t stateId, Tz5Race* race, Tz5RaceStateRun* owner);
  ~Tz5RunStatePreparation() override;

  void OnPush() override;
  void OnPop() override;
  void Update(Game::GameContext* context) override;

  // Places the cars whose chain begins with empty places, then moves on to
  // the countdown.
  virtual void EndPreparation();
  // Gives the local waiting cars back to their players (Network cars stay).
  virtual void ReturnControlToPlayers();

  float GetDuration() const { return m_fDuration; }
  void SetDuration(float seconds) { m_fDuration = seconds; }
  // Seconds left; negative once the preparation has ended, the largest
  // float before the first push.
  float GetRemaining() const { return m_fRemaining; }

 protected:
  float m_fDuration = c_fDefaultDuration;
  float m_fRemaining = 3.4028235e38f;
};

class Tz5RunStateCountdown : public Tz5RunState {
 public:
  static constexpr float c_fDuration = 3.0f;
  // The two sounds of the race's sound bank: the tick and the go.
  enum Sound : int { E_SOUND_TICK = 0, E_SOUND_GO = 1, E_SOUND_COUNT = 2 };
  static constexpr uint32_t c_uiNoSound = 0xFFFFFFFFu;

  Tz5RunStateCountdown(int32_t stateId, Tz5Race* race, Tz5RaceStateRun* owner);
  ~Tz5RunStateCountdown() override;

  int Create() override;
  void OnPush() override;
  void Update(Game::GameContext* context) override;

  // Some local waiting car stands on its start position: only then is the
  // countdown heard.
  virtual bool HasLocalVehicleOnStartLine() const;
  // Plays sound `index` (E_SOUND_TICK or E_SOUND_GO), cutting the previous
  // one short.
  virtual void PlayCountdownSound(int index);

  float GetRemaining() const { return m_fRemaining; }
  uint32_t GetSoundIdentifier(int index) const {
    return index >= 0 && index < E_SOUND_COUNT ? m_auiSoundIds[index] : c_uiNoSound;
  }
  // The sound resources the countdown plays; Create takes them from the
  // race's sound bank, a game without one may give its own.
  void SetSoundIdentifier(int index, uint32_t sound) {
    if (index >= 0 && index < E_SOUND_COUNT) m_auiSoundIds[index] = sound;
  }
  uint32_t GetSoundInstance() const { return m_uiSoundInstance; }

 protected:
  float m_fRemaining = c_fDuration;
  Audio::IAudioDriver* m_pAudioDriver = nullptr;
  uint32_t m_auiSoundIds[E_SOUND_COUNT] = {c_uiNoSound, c_uiNoSound};
  uint32_t m_uiSoundInstance = 0;
};

}  // namespace Arvenne::Racing
