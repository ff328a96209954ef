// Shared set-up of the script engine tests: the graph node pool, an object
// factory with two small component classes, the global script host, a bare
// engine with a hand-driven level manager, a game context over a fixed-step
// clock, and the Lua engine published on the host.
#pragma once

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/core/clock.h"
#include "engine/game/game_context.h"
#include "engine/game/game_engine.h"
#include "engine/game/lua_engine.h"
#include "engine/gameservices/actor.h"
#include "engine/gameservices/component.h"
#include "engine/gameservices/object_factory.h"
#include "engine/lua/lua_core.h"
#include "engine/lua/lua_script.h"
#include "tests/engine/game/fake_level_manager.h"

namespace Arvenne::GameServices::ScriptTest {

// Two component classes, for the tables an actor gets.
class Wheel : public Component {
  QV_MEMBER_REGISTRY(Wheel);

 public:
  Wheel(Actor& owner, CreationDesc& desc) : Component(owner, desc) {}
  float m_fGrip = 1.5f;
};

class Engine : public Component {
  QV_MEMBER_REGISTRY(Engine);

 public:
  Engine(Actor& owner, CreationDesc& desc) : Component(owner, desc) {}
};

class ScriptContext : public Game::GameContext {
 public:
  void SetEditor(bool editor) { m_bEditor = editor; }
};

class ScriptFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  ObjectFactory& Factory() { return *ObjectFactory::GetInstance(); }
  Actor* MakeActor(const char* name, Actor* parent = nullptr);
  template <class T>
  T* AddComponent(Actor* actor) {
    return static_cast<T*>(
        Factory().CreateComponent(Core::TypeInfoTraits<T>::GetTypeInfo()->GetTypeName(), actor, false));
  }
  // Runs text on the host's state; "" when it ran, else the error message.
  std::string Run(const std::string& text);
  // Runs `expression` and gives its value as text (tostring).
  std::string Eval(const std::string& expression);
  // The keys of a global table (nested tables by a dotted path).
  std::set<std::string> Keys(const std::string& path);
  // One clock frame of the fixed step.
  void Tick() { m_pClock->FrameTick(0.0f, 0.0f); }

  lua_State* L = nullptr;
  Game::GameEngine m_oEngine;
  ScriptContext m_oContext;
  FakeLevelManager m_oLevels;
  Core::Clock* m_pClock = nullptr;
  LUA::LUAEngine* m_pScriptEngine = nullptr;
};

}  // namespace Arvenne::GameServices::ScriptTest
