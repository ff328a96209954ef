#include "engine/physics/bullet/bt_character_controller.h"

#include "engine/math/quaternion.h"
#include "engine/memory/memory.h"
#include "engine/physics/physics_actor.h"
#include "engine/physics/physics_factory.h"
#include "engine/physics/physics_shape.h"

QV_DEFINE_TYPE_INFO(Arvenne::Physics::BtCharacterControllerWrapper, "Arvenne::Physics::BtCharacterControllerWrapper",
                    Arvenne::Physics::CharacterController)
QV_DEFINE_TYPE_INFO(Arvenne::Physics::BtControllerManagerWrapper, "Arvenne::Physics::BtControllerManagerWrapper",
                    Arvenne::Physics::ControllerCharacterManager)

namespace Arvenne::Physics {

const TYPE_INFO* BtCharacterControllerWrapper::GetTypeInfo() const {
  return Core::TypeInfoTraits<BtCharacterControllerWrapper>::GetTypeInfo();
}

int BtCharacterControllerWrapper::Create(const CapsuleControllerDesc& desc) {
  m_xDesc = desc;
  m_vPosition = desc.m_vPosition;
  if (desc.m_pScene == nullptr) return 0;
  // The capsule shapes run along their local Y axis: turned onto Z, upright.
  ShapeDesc capsule;
  capsule.m_uiKind = Shape::E_CAPSULE;
  capsule.m_fCapsuleRadius = desc.m_fRadius;
  capsule.m_fCapsuleHeight = desc.m_fHeight + 2.0f * desc.m_fRadius;
  capsule.m_iCollisionGroup = desc.m_iCollisionGroup;
  capsule.m_mLocalTransform = Math::Matrix34(Math::Quaternion(Math::Vector3(1.0f, 0.0f, 0.0f), 1.5707964f));
  BodyDesc body;
  body.m_fMass = 1.0f;
  body.m_uiFlags = BodyDesc::E_FLAG_KINEMATIC;
  ActorDesc actor;
  actor.m_pScene = desc.m_pScene;
  actor.m_pBodyDesc = &body;
  actor.m_xGlobalPose = Math::Matrix44(Math::Matrix34(m_vPosition.x, m_vPosition.y, m_vPosition.z));
  actor.m_aShapeDescs.push_back(&capsule);
  m_pCharacterActor = PhysicsFactory::CreateActor(actor);
  return m_pCharacterActor != nullptr ? 0 : 0x10000;
}

void BtCharacterControllerWrapper::Move(const Math::Vector3& displacement, uint32_t&) {
  if (!m_bEnabled) return;
  m_vPosition.x += displacement.x;
  m_vPosition.y += displacement.y;
  if (m_pCharacterActor != nullptr) m_pCharacterActor->MoveWorldPositionDirectly(m_vPosition);
}

bool BtCharacterControllerWrapper::SetPosition(const Math::Vector3& position) {
  m_vPosition = position;
  if (m_pCharacterActor != nullptr) m_pCharacterActor->SetWorldPositionDirectly(position, false);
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
