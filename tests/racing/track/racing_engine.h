// An engine that knows the racing components, as the racing framework's
// engine does.
#pragma once

#include "engine/game/game_engine.h"
#include "engine/gameservices/object_factory.h"
#include "racing/registration/racing_components.h"

namespace Arvenne::Racing::Test {

class RacingEngine : public Game::GameEngine {
 public:
  void RegisterComponents(GameServices::ObjectFactory* factory) override {
    GameEngine::RegisterComponents(factory);
    RegisterRacingComponents(factory);
  }
};

}  // namespace Arvenne::Racing::Test
