// The origin shift of a Bullet scene. Bullet keeps absolute world positions
// everywhere, so moving the origin means moving every body (its transform and
// the interpolation transform the next step starts from), the bounds in the
// broadphase, the kinematic targets not yet applied and the world positions of
// the contacts the manifolds keep between steps. Nothing is woken and no
// velocity changes, so a resting body stays at rest.
#include <cmath>

#include <BulletCollision/CollisionDispatch/btCollisionObject.h>
#include <BulletCollision/NarrowPhaseCollision/btPersistentManifold.h>
#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include "engine/physics/bullet/bt_actor_wrapper.h"
#include "engine/physics/bullet/bt_scene_wrapper.h"
#include "engine/physics/bullet/bt_utility.h"

namespace Arvenne::Physics {

namespace {

void ShiftObject(btCollisionObject* object, const btVector3& delta) {
  if (object == nullptr) return;
  btTransform transform = object->getWorldTransform();
  transform.setOrigin(transform.getOrigin() + delta);
  object->setWorldTransform(transform);
  btTransform interpolation = object->getInterpolationWorldTransform();
  interpolation.setOrigin(interpolation.getOrigin() + delta);
  object->setInterpolationWorldTransform(interpolation);
}

}  // namespace

void BtActorWrapper::ShiftOrigin(const Math::Vector3& shift) {
  const btVector3 delta = BtUtility::ToBt(Math::Vector3(-shift.x, -shift.y, -shift.z));
  ShiftObject(m_pBody, delta);
  if (m_pBody != nullptr) {
    // Bodies with a motion state would be placed back from it by the next step.
    if (btMotionState* state = m_pBody->getMotionState()) state->setWorldTransform(m_pBody->getWorldTransform());
  }
  ShiftObject(m_pTriggerObject, delta);
  if (m_bHasKinematicTarget) m_vKinematicPosition = m_vKinematicPosition - shift;
  if (BtSceneWrapper* scene = GetBtScene()) {
    scene->UpdateBounds(m_pBody);
    scene->UpdateBounds(m_pTriggerObject);
  }
}

void BtSceneWrapper::ShiftOrigin(const Math::Vector3& shift) {
  if (m_pWorld == nullptr) return;
  if (!std::isfinite(shift.x) || !std::isfinite(shift.y) || !std::isfinite(shift.z)) return;
  WaitWriteable(true);
  PhysicsSceneLock lock(this, Write);
  for (Actor* actor : GetActors()) {
    if (auto* bt = dynamic_cast<BtActorWrapper*>(actor)) bt->ShiftOrigin(shift);
  }
  const btVector3 delta = BtUtility::ToBt(Math::Vector3(-shift.x, -shift.y, -shift.z));
  btDispatcher* dispatcher = GetWorld()->getDispatcher();
  const int manifolds = dispatcher->getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    btPersistentManifold* manifold = dispatcher->getManifoldByIndexInternal(i);
    for (int p = 0; p < manifold->getNumContacts(); ++p) {
      btManifoldPoint& point = manifold->getContactPoint(p);
      point.m_positionWorldOnA += delta;
      point.m_positionWorldOnB += delta;
    }
  }
}

}  // namespace Arvenne::Physics
