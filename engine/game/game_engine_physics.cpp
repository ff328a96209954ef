// The engine's physics: the manager's description and creation, its start-up
// and shutdown steps, the material manager's level change, and the physics
// components every engine registers.
#include "engine/core/log.h"
#include "engine/game/async_loader.h"
#include "engine/game/engine_steps.h"
#include "engine/game/game_engine.h"
#include "engine/gameservices/physics/physics_manager.h"
#include "engine/physics/physics_material.h"

namespace Arvenne::Game {

using GameServices::PhysicsManager;
using GameServices::PhysicsManagerDesc;

int GameEngine::ConfigurePhysics(PhysicsManagerDesc* desc) {
  if (desc == nullptr) return 0x10000;
  desc->m_bDebugRender = PhysicsManager::B_DEBUG_RENDER;
  desc->m_bRemoteDebugging = PhysicsManager::B_REMOTE_DEBUGGING;
  desc->m_bThreaded = true;
  return 0;
}

int GameEngine::CreatePhysics() {
  PhysicsManagerDesc desc;
  if (const int result = ConfigurePhysics(&desc); result != 0) return result;
  return CreatePhysics(desc);
}

int GameEngine::CreatePhysics(const PhysicsManagerDesc& desc) {
  QV_LOG_INFO(Core::LOG_COMMON, "Arvenne::Game::GameEngine::CreatePhysics", "Creating physics manager");
  if (!PhysicsManager::IsNull()) return 0;
  return PhysicsManager::CreateInstance(desc);
}

namespace {

// Material files go through the asynchronous loader with the material
// manager's own loader.
Core::IResourceLoader* CreatePhysicalMaterialLoader() {
  return QV_NEW(Memory::OT_PhysicsLib) Physics::PhysicalMaterialResourceLoader();
}

Core::IResourceManager* GetPhysicalMaterialManager() { return Physics::PhysicalMaterialManager::GetInstance(); }

QV_ENGINE_STEP(CreatePhysics, "CreatePhysics") {
  AsyncLoader::RegisterResourceType(E_FILETYPE_QMC, &CreatePhysicalMaterialLoader, &GetPhysicalMaterialManager);
  return engine.CreatePhysics();
}

// Listed in both destroy phases (and twice in the core one): the first call
// that finds a manager destroys it.
QV_ENGINE_STEP(DestroyPhysics, "PhysicsManager::DestroyInstance") {
  if (PhysicsManager::IsNull()) return 0;
  const int result = PhysicsManager::DestroyInstance();
  // The material manager may have gone with it: the loader must not purge it
  // when it releases its batches.
  if (AsyncLoader::IsStarted()) AsyncLoader::UpdateResourceManagerArray();
  return result;
}

QV_ENGINE_STEP(MaterialsBeforeChangeLevel, "PhysicalMaterialManager::OnBeforeChangeLevel") {
  Physics::PhysicalMaterialManager* manager = Physics::PhysicalMaterialManager::GetInstance();
  return manager != nullptr ? manager->OnBeforeChangeLevel() : 0;
}

}  // namespace
}  // namespace Arvenne::Game
