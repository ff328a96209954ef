#include "engine/physics/physics_character_controller.h"

#include "engine/physics/physics_actor.h"

QV_DEFINE_TYPE_INFO(Arvenne::Physics::CharacterController, "Arvenne::Physics::CharacterController",
                    Arvenne::Core::Intrusive)
QV_DEFINE_TYPE_INFO(Arvenne::Physics::ControllerCharacterManager, "Arvenne::Physics::ControllerCharacterManager",
                    Arvenne::Core::Intrusive)

namespace Arvenne::Physics {

CharacterController::~CharacterController() {
  delete m_pCharacterActor;
  m_pCharacterActor = nullptr;
}

const TYPE_INFO* CharacterController::GetTypeInfo() const {
  return Core::TypeInfoTraits<CharacterController>::GetTypeInfo();
}

const TYPE_INFO* ControllerCharacterManager::GetTypeInfo() const {
  return Core::TypeInfoTraits<ControllerCharacterManager>::GetTypeInfo();
}

}  // namespace Arvenne::Physics
