#include "racing/race/race_state.h"

#include "engine/game/game_context.h"
#include "engine/game/game_engine.h"
#include "racing/race/hud_base.h"
#include "racing/race/race.h"

namespace Arvenne::Racing {

namespace {

constexpr int c_iLaunchModeRaceTest = 5;

}  // namespace

Tz5RaceState::Tz5RaceState(int32_t stateId, Tz5Race* race) : m_iStateId(stateId), m_pRace(race) {
  SetName("Tz5 Race State - Base");
  SetHandleInput(false);
}

// ---- First Load -------------------------------------------------------------------------

Tz5RaceStateFirstLoad::Tz5RaceStateFirstLoad(Tz5Race* race) : Tz5RaceState(c_iFirstLoad, race) {
  SetName("Tz5 Race State - First Load");
}

// Holding the terrain around the intro camera needs a camera mode manager and
// a heightmap; until the level has both there is nothing to hold.
void Tz5RaceStateFirstLoad::OnPush() { GameState::OnPush(); }

void Tz5RaceStateFirstLoad::OnPop() { GameState::OnPop(); }

void Tz5RaceStateFirstLoad::Update(Game::GameContext* context) {
  Tz5Race* race = GetRace();
  if (race != nullptr && race->IsMainStateRunning()) race->LaunchRace();
}

// ---- Intro -----------------------------------------------------------------------------

Tz5RaceStateIntro::Tz5RaceStateIntro(Tz5Race* race) : Tz5RaceState(c_iIntro, race) {
  SetName("Tz5 Race State - Intro");
}

void Tz5RaceStateIntro::OnPush() {
  GameState::OnPush();
  if (GetRace() == nullptr) return;
  if (Tz5HudBase* hud = Tz5HudBase::GetInstance()) hud->OnRaceIntro();
}

// ---- End -------------------------------------------------------------------------------

Tz5RaceStateEnd::Tz5RaceStateEnd(Tz5Race* race) : Tz5RaceState(c_iEnd, race) { SetName("Tz5 Race State - End"); }

void Tz5RaceStateEnd::OnPush() {
  GameState::OnPush();
  if (Tz5HudBase* hud = Tz5HudBase::GetInstance()) hud->OnRaceEnd();
}

void Tz5RaceStateEnd::Update(Game::GameContext* context) {
  Game::GameEngine* engine = Game::GameEngine::GetInstance();
  if (engine == nullptr || engine->GetLaunchMode().GetIndex() != c_iLaunchModeRaceTest) return;
  if (context == nullptr) context = engine->GetGameContext();
  if (context != nullptr) context->SetQuit(true);
}

}  // namespace Arvenne::Racing
