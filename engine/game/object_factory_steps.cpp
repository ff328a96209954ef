// The engine steps of the object factory: made in the engine phase with the
// services components receive through its creation description, then given
// every component class by RegisterComponents; destroyed in both destroy
// phases (the second finds nothing left to do).
#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/game/engine_steps.h"
#include "engine/game/game_engine.h"
#include "engine/gameservices/component_catalogue.h"
#include "engine/gameservices/object_factory.h"
#include "engine/gameservices/physics/physics_manager.h"

namespace Arvenne::Game {
namespace {

using GameServices::ObjectFactory;

QV_ENGINE_STEP(CreateObjectFactory, "CreateObjectFactory") {
  QV_LOG_INFO(Core::LOG_GAME, "Arvenne::Game::GameEngine::CreateObjectFactory", "Creating object factory");
  if (!ObjectFactory::IsNull()) return 0;
  if (const int result = ObjectFactory::CreateInstance(); result != 0) return result;
  ObjectFactory* factory = ObjectFactory::GetInstance();
  GameServices::CreationDesc& desc = factory->GetCreationDesc();
  desc.m_pClock = Core::GetClock();
  desc.m_pRenderer = engine.GetRenderer();
  desc.m_pInputManager = engine.GetInputManager();
  desc.m_pCameraManager = engine.GetCameraManager();
  desc.m_pPublicManager = engine.GetPublicManager();
  desc.m_pPhysicsManager = GameServices::PhysicsManager::GetInstance();
  engine.RegisterComponents(factory);
  return 0;
}

// Both destroy phases list the step; the factory goes with the first.
QV_ENGINE_STEP(DestroyObjectFactory, "ObjectFactory::DestroyInstance") {
  return ObjectFactory::IsNull() ? 0 : ObjectFactory::DestroyInstance();
}

}  // namespace

void GameEngine::RegisterComponents(ObjectFactory* factory) { GameServices::ComponentCatalogue::RegisterAll(factory); }

}  // namespace Arvenne::Game
