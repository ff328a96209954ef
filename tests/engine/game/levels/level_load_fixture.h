// A started engine with a small level on its data drive, for the tests that
// load levels through the frame loop. Each case runs in its own process.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/events/core_event_manager.h"
#include "engine/core/events/event.h"
#include "engine/game/async_loader.h"
#include "engine/game/base_object.h"
#include "engine/game/game_context.h"
#include "engine/game/game_engine.h"
#include "engine/game/level_manager.h"
#include "tests/engine/game/engine_fixture.h"

namespace LevelTest {

// The level the fixture writes: main chunk "DATA:/LEVELS/A/B.QLM" with two
// layers (added in the order B, A) and an actor under each, and an internal
// chunk "DATA:/LEVELS/A/C.QLM" with one actor.
constexpr const char* c_szMainLevel = "DATA:/LEVELS/A/B.QLM";
constexpr const char* c_szInternalChunk = "DATA:/LEVELS/A/C.QLM";

// Records the level hooks of the object stack: "<event> <chunk type>".
class HookRecorder : public Arvenne::Game::BaseObject {
 public:
  std::vector<std::string> m_aHooks;
  int OnBeginActorLoad(Arvenne::Game::GameContext*, Arvenne::Game::LevelChunk* chunk) override {
    return Record("begin-actor-load", chunk);
  }
  int OnLoaded(Arvenne::Game::GameContext*, Arvenne::Game::LevelChunk* chunk) override {
    return Record("loaded", chunk);
  }
  int OnReady(Arvenne::Game::GameContext*, Arvenne::Game::LevelChunk* chunk) override {
    return Record("ready", chunk);
  }
  int OnBeginUnload(Arvenne::Game::GameContext*, Arvenne::Game::LevelChunk* chunk) override {
    return Record("begin-unload", chunk);
  }
  int OnUnLoaded(Arvenne::Game::GameContext*, Arvenne::Game::LevelChunk* chunk) override {
    return Record("unloaded", chunk);
  }

 private:
  int Record(const char* hook, Arvenne::Game::LevelChunk* chunk);
};

// Records the level-chunk core events: "<name>" or "<name> x;y;z <type>".
class ChunkEventRecorder : public Arvenne::Core::EventListener {
 public:
  std::vector<std::string> m_aEvents;
  void OnEvent(Arvenne::Core::EventChannelID channel, const Arvenne::Core::Event& event) override;
};

class LevelLoadTest : public EngineFixture::EngineTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // One frame of the game; its result.
  int Frame();
  // Frames until `done` holds or the limit passes: the number of frames run
  // (the limit + 1 when it never held). A failing frame ends the wait.
  template <class Done>
  int RunUntil(Done done, int limit = 3000) {
    for (int frame = 1; frame <= limit; ++frame) {
      m_iLastResult = Frame();
      if (m_iLastResult != 0 || done()) return frame;
    }
    return limit + 1;
  }
  // Loads the main level until its main chunk is ready and the engine says
  // the load ended.
  void LoadMainLevel(const char* path = c_szMainLevel);

  Arvenne::GameServices::LevelManager& Manager() { return *Arvenne::GameServices::LevelManager::GetEngineInstance(); }
  Arvenne::GameServices::Level* CurrentLevel() { return Manager().GetCurrentLevel(); }
  Arvenne::Game::GameContext& Context() { return *m_oEngine.GetGameContext(); }
  // Writes a level file and its asset batch (the file and `extra` lines).
  void WriteLevel(const std::string& path, const std::string& text, const std::string& extra = "");

  Arvenne::Game::GameEngine m_oEngine;
  HookRecorder* m_pHooks = nullptr;
  ChunkEventRecorder m_oEvents;
  int m_iLastResult = 0;
};

}  // namespace LevelTest
