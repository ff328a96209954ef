#include "engine/physics/bullet/bt_reference_world.h"

#include <btBulletDynamicsCommon.h>

#include "engine/physics/bullet/bt_engine_wrapper.h"
#include "engine/physics/bullet/bt_scene_wrapper.h"
#include "engine/physics/bullet/bt_utility.h"

namespace Arvenne::Physics {

struct BtReferenceWorld::Impl {
  Impl() : dispatcher(&configuration), world(&dispatcher, &broadphase, &solver, &configuration) {
    world.setForceUpdateAllAabbs(false);
  }
  ~Impl() {
    for (int i = world.getNumCollisionObjects() - 1; i >= 0; --i) {
      btCollisionObject* object = world.getCollisionObjectArray()[i];
      world.removeCollisionObject(object);
      delete object;
    }
    for (int i = 0; i < shapes.size(); ++i) delete shapes[i];
  }

  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher;
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world;
  btAlignedObjectArray<btCollisionShape*> shapes;
};

BtReferenceWorld::BtReferenceWorld(const Math::Vector3& gravity, int solverIterations, float bounceThreshold) {
  HookBulletAllocator();
  m_pImpl = new Impl();
  m_pImpl->world.setGravity(BtUtility::ToBt(gravity));
  m_pImpl->world.getSolverInfo().m_numIterations = solverIterations;
  m_pImpl->world.getSolverInfo().m_restitutionVelocityThreshold = bounceThreshold;
}

BtReferenceWorld::~BtReferenceWorld() { delete m_pImpl; }

void BtReferenceWorld::AddGround(float friction, float restitution) {
  btCollisionShape* shape = new btStaticPlaneShape(btVector3(0, 0, 1), 0);
  m_pImpl->shapes.push_back(shape);
  btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, shape);
  info.m_friction = friction;
  info.m_restitution = restitution;
  m_pImpl->world.addRigidBody(new btRigidBody(info));
}

void BtReferenceWorld::AddBox(const Math::Vector3& position, const Math::Vector3& size, float mass, float friction,
                              float restitution, float angularDamping, float sleepThreshold) {
  btBoxShape* shape = new btBoxShape(BtUtility::ToBt(size * 0.5f));
  m_pImpl->shapes.push_back(shape);
  btVector3 inertia;
  shape->calculateLocalInertia(mass, inertia);
  btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
  info.m_startWorldTransform.setOrigin(BtUtility::ToBt(position));
  info.m_friction = friction;
  info.m_restitution = restitution;
  info.m_angularDamping = angularDamping;
  info.m_linearSleepingThreshold = sleepThreshold;
  m_pImpl->world.addRigidBody(new btRigidBody(info));
}

void BtReferenceWorld::Step(float dt) { m_pImpl->world.stepSimulation(dt, 0, dt); }

int BtReferenceWorld::GetBodyCount() const { return m_pImpl->world.getNumCollisionObjects(); }

float BtReferenceWorld::GetHeightSum() const {
  float sum = 0.0f;
  const btCollisionObjectArray& objects = m_pImpl->world.getCollisionObjectArray();
  for (int i = 0; i < objects.size(); ++i)
    if (!objects[i]->isStaticObject()) sum += objects[i]->getWorldTransform().getOrigin().z();
  return sum;
}

float BtReferenceWorld::RaycastClosest(Scene& scene, const Math::Vector3& from, const Math::Vector3& to) {
  auto* wrapper = dynamic_cast<BtSceneWrapper*>(&scene);
  btDiscreteDynamicsWorld* world = wrapper != nullptr ? wrapper->GetWorld() : nullptr;
  if (world == nullptr) return -1.0f;
  const btVector3 start = BtUtility::ToBt(from), end = BtUtility::ToBt(to);
  btCollisionWorld::ClosestRayResultCallback callback(start, end);
  world->rayTest(start, end, callback);
  return callback.hasHit() ? callback.m_closestHitFraction * (end - start).length() : -1.0f;
}

}  // namespace Arvenne::Physics
