// The base of the game's in-race HUD: a game object that is the one HUD the
// race reaches while it exists. The race, its states and its start countdown
// call the hooks below; the game's HUD overrides them.
#pragma once

#include "engine/game/base_object.h"

namespace Arvenne::Racing {

class Tz5Vehicle;

class Tz5HudBase : public Game::BaseObject {
 public:
  Tz5HudBase() = default;
  // A HUD freed without Destroy is no longer reachable either.
  ~Tz5HudBase() override;

  // The last HUD created, null once any HUD was destroyed.
  static Tz5HudBase* GetInstance() { return s_pInstance; }

  // As the base object's; on success this object becomes the instance.
  int Create(Game::BaseObject* parent, const Desc* desc) override;
  // Clears the instance, then as the base object's.
  int Destroy() override;

  // ---- Hooks, in this order; all empty here.
  // Not called by the racing framework.
  virtual void OnHudHook() {}
  // The Intro state begins.
  virtual void OnRaceIntro() {}
  // The Run state begins.
  virtual void OnRaceRun() {}
  // The countdown has the car ready at the start.
  virtual void OnVehicleReadyToStart(Tz5Vehicle* vehicle) {}
  // The car's race has started.
  virtual void OnVehicleStarted(Tz5Vehicle* vehicle) {}
  // The car has finished.
  virtual void OnVehicleFinished(Tz5Vehicle* vehicle) {}
  // The End state begins.
  virtual void OnRaceEnd() {}
  // The race is reset.
  virtual void OnRaceReset() {}

 private:
  static Tz5HudBase* s_pInstance;
};

}  // namespace Arvenne::Racing
