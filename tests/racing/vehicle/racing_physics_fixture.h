// The physics components' set-up without worker threads, the racing
// components registered, for the tests of racing components in a physics
// scene; the game context made on request, for those that read it.
#pragma once

#include <gtest/gtest.h>

#include "engine/game/game_context.h"
#include "racing/registration/racing_components.h"
#include "tests/engine/gameservices/physics/physics_components_fixture.h"

namespace Arvenne::Racing::Testing {

class RacingPhysicsFixture : public GameServices::PhysicsTest::PhysicsComponentsFixture {
 protected:
  void SetUp() override {
    Build(false);
    RegisterRacingComponents(&Factory());
  }
  void TearDown() override { Teardown(); }

  // The game context of the test engine (its frame time from the scripted
  // clock).
  void CreateContext() {
    Game::GameContext::Desc desc;
    desc.pGameEngine = m_pEngine;
    ASSERT_EQ(m_pContext->Create(&desc), 0);
  }
};

}  // namespace Arvenne::Racing::Testing
