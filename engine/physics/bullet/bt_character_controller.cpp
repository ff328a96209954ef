#include "engine/physics/bullet/bt_character_controller.h"

#include "engine/memory/memory.h"
#include "engine/physics/physics_factory.h"

QV_DEFINE_TYPE_INFO(Arvenne::Physics::BtCharacterControllerWrapper, "Arvenne::Physics::BtCharacterControllerWrapper",
                    Arvenne::Physics::CharacterController)
QV_DEFINE_TYPE_INFO(Arvenne::Physics::BtControllerManagerWrapper, "Arvenne::Physics::BtControllerManagerWrapper",
                    Arvenne::Physics::ControllerCharacterManager)

namespace Arvenne::Physics {

const TYPE_INFO* BtCharacterControllerWrapper::GetTypeInfo() const {
  return Core::TypeInfoTraits<BtCharacterControllerWrapper>::GetTypeInfo();
}

int BtCharacterControllerWrapper::Create(const CapsuleControllerDesc&) { return 0; }

void BtCharacterControllerWrapper::Move(const Math::Vector3& displacement, uint32_t&) {
  m_vPosition.x += displacement.x;
  m_vPosition.y += displacement.y;
}

bool BtCharacterControllerWrapper::SetPosition(const Math::Vector3& position) {
  m_vPosition = position;
  return false;
}

const TYPE_INFO* BtControllerManagerWrapper::GetTypeInfo() const {
  return Core::TypeInfoTraits<BtControllerManagerWrapper>::GetTypeInfo();
}

int PhysicsFactory::CreateCharacterController(const CapsuleControllerDesc& desc,
                                              Core::StrongPtr<CharacterController>& controller) {
  Core::StrongPtr<CharacterController> made(QV_NEW(Memory::OT_PhysicsLib) BtCharacterControllerWrapper());
  const int result = made->Create(desc);
  if (result == 0) controller = made;
  return result;
}

int PhysicsFactory::CreateControllerManager(const ControllerCharacterManagerDesc& desc,
                                            Core::StrongPtr<ControllerCharacterManager>& manager) {
  Core::StrongPtr<ControllerCharacterManager> made(QV_NEW(Memory::OT_PhysicsLib) BtControllerManagerWrapper());
  const int result = made->Create(desc);
  if (result == 0) manager = made;
  return result;
}

}  // namespace Arvenne::Physics
