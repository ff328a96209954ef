#include "engine/physics/bullet/bt_scene_wrapper.h"

#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>

#include <algorithm>
#include <cmath>
#include <mutex>

#include "engine/core/log.h"
#include "engine/cvar/menu_debug.h"
#include "engine/filesystem/path.h"
#include "engine/lua/lua_core.h"
#include "engine/lua/lua_script.h"
#include "engine/physics/bullet/bt_actor_wrapper.h"
#include "engine/physics/bullet/bt_engine_wrapper.h"
#include "engine/physics/bullet/bt_joint_wrapper.h"
#include "engine/physics/bullet/bt_shape_wrappers.h"
#include "engine/physics/bullet/bt_utility.h"
#include "engine/physics/physics_factory.h"
#include "engine/physics/physics_material.h"

namespace Arvenne::Physics {

using BtUtility::FromBt;
using BtUtility::ToBt;
using Core::LOG_PHYSIC;

namespace {

constexpr const char* c_pTuningFile = "TUNING:/PHYSIC.LUA";

const BtActorWrapper* ActorOf(const btCollisionObject* object) {
  return object != nullptr ? static_cast<const BtActorWrapper*>(object->getUserPointer()) : nullptr;
}

bool IsTriggerObject(const btCollisionObject* object) {
  return object->getUserIndex() == BtActorWrapper::E_TRIGGER_OBJECT;
}

// Whether two collision objects of a scene may touch at all: never two parts
// of one actor, never without a body the solver moves, never with a body
// whose simulation is off; a trigger meets any simulating body; two bodies
// meet when a group of one pairs with a group of the other.
bool ObjectsMayCollide(const btCollisionObject* a, const btCollisionObject* b) {
  const BtActorWrapper* actorA = ActorOf(a);
  const BtActorWrapper* actorB = ActorOf(b);
  if (actorA == nullptr || actorB == nullptr) return true;
  if (actorA == actorB) return false;
  const bool triggerA = IsTriggerObject(a), triggerB = IsTriggerObject(b);
  if (triggerA && triggerB) return false;
  const bool movingA = !triggerA && actorA->IsSimulatedDynamic();
  const bool movingB = !triggerB && actorB->IsSimulatedDynamic();
  if (!movingA && !movingB) return false;
  if (actorA->GetBodyFlag(Body::E_DISABLE_SIMULATION) || actorB->GetBodyFlag(Body::E_DISABLE_SIMULATION)) return false;
  if (triggerA) return actorB->GetSimulationGroups() != 0;
  if (triggerB) return actorA->GetSimulationGroups() != 0;
  const BtSceneWrapper* scene = actorA->GetBtScene();
  return scene != nullptr && (actorA->GetSimulationGroups() & scene->GetCollideMask(actorB->GetSimulationGroups())) != 0;
}

// The same decision for two shapes (children of compound bodies): triggers
// meet simulation shapes, simulation shapes meet per the group table.
bool ShapesMayCollide(const btCollisionShape* a, const btCollisionShape* b) {
  const BtShapeWrapper* shapeA = a != nullptr ? static_cast<const BtShapeWrapper*>(a->getUserPointer()) : nullptr;
  const BtShapeWrapper* shapeB = b != nullptr ? static_cast<const BtShapeWrapper*>(b->getUserPointer()) : nullptr;
  if (shapeA == nullptr || shapeB == nullptr) return true;
  const bool triggerA = shapeA->GetFlag(Shape::E_TRIGGER), triggerB = shapeB->GetFlag(Shape::E_TRIGGER);
  if (triggerA && triggerB) return false;
  if (triggerA) return shapeB->GetFlag(Shape::E_SIMULATION);
  if (triggerB) return shapeA->GetFlag(Shape::E_SIMULATION);
  if (!shapeA->GetFlag(Shape::E_SIMULATION) || !shapeB->GetFlag(Shape::E_SIMULATION)) return false;
  const BtActorWrapper* actor = shapeA->GetBtActor();
  const BtSceneWrapper* scene = actor != nullptr ? actor->GetBtScene() : nullptr;
  return scene != nullptr &&
         scene->GetCollisionGroupPairFlag(shapeA->GetFilterData().word0 & 31u, shapeB->GetFilterData().word0 & 31u);
}

// The engine shape behind a collision wrapper: the wrapper's own shape, or,
// for a triangle of a height field, its parent's.
BtShapeWrapper* ShapeOfWrapper(const btCollisionObjectWrapper* wrapper) {
  for (; wrapper != nullptr; wrapper = wrapper->m_parent) {
    const btCollisionShape* shape = wrapper->getCollisionShape();
    if (shape != nullptr && shape->getUserPointer() != nullptr && !shape->isCompound())
      return static_cast<BtShapeWrapper*>(shape->getUserPointer());
  }
  return nullptr;
}

btVector3 PointVelocity(const btCollisionObject* object, const btVector3& point) {
  const btRigidBody* body = btRigidBody::upcast(object);
  if (body == nullptr || body->isStaticObject()) return btVector3(0, 0, 0);
  return body->getVelocityInLocalPoint(point - body->getCenterOfMassPosition());
}

// Every new or refreshed contact point: tags it with the two shapes' slots
// (and a height field's triangle) for the report, and gives it the combined
// friction and restitution of the two surfaces.
bool OnContactAdded(btManifoldPoint& point, const btCollisionObjectWrapper* wrapper0, int, int index0,
                    const btCollisionObjectWrapper* wrapper1, int, int index1) {
  BtShapeWrapper* shape0 = ShapeOfWrapper(wrapper0);
  BtShapeWrapper* shape1 = ShapeOfWrapper(wrapper1);
  if (shape0 == nullptr || shape1 == nullptr) return false;
  const uint32_t face0 = shape0->IsHeightField() ? static_cast<uint32_t>(index0) : 0u;
  const uint32_t face1 = shape1->IsHeightField() ? static_cast<uint32_t>(index1) : 0u;
  point.m_partId0 = shape0->GetSlot();
  point.m_partId1 = shape1->GetSlot();
  point.m_index0 = shape0->IsHeightField() ? index0 : -1;
  point.m_index1 = shape1->IsHeightField() ? index1 : -1;

  BtActorWrapper* actor = shape0->GetBtActor();
  BtSceneWrapper* scene = actor != nullptr ? actor->GetBtScene() : nullptr;
  const Material* material0 = shape0->GetFaceMaterial(face0);
  const Material* material1 = shape1->GetFaceMaterial(face1);
  if (material0 == nullptr && scene != nullptr) material0 = scene->GetDefaultMaterial();
  if (material1 == nullptr && scene != nullptr) material1 = scene->GetDefaultMaterial();
  if (material0 == nullptr || material1 == nullptr) return true;

  // Static friction holds a contact that does not slide; dynamic friction
  // acts once it does. Surfaces whose two frictions agree (the default
  // materials' do) need not know whether the contact slides.
  float friction0 = material0->GetStaticFriction();
  float friction1 = material1->GetStaticFriction();
  const float dynamic0 = material0->GetDynamicFriction();
  const float dynamic1 = material1->GetDynamicFriction();
  if (dynamic0 != friction0 || dynamic1 != friction1) {
    const btVector3 relative = PointVelocity(wrapper0->getCollisionObject(), point.getPositionWorldOnA()) -
                               PointVelocity(wrapper1->getCollisionObject(), point.getPositionWorldOnB());
    const btVector3 tangent = relative - point.m_normalWorldOnB * relative.dot(point.m_normalWorldOnB);
    if (tangent.length2() > BtSceneWrapper::c_fSlidingSpeed * BtSceneWrapper::c_fSlidingSpeed) {
      friction0 = dynamic0;
      friction1 = dynamic1;
    }
  }
  point.m_combinedFriction = CombineMaterialValues(friction0, material0->GetFrictionCombineMode(), friction1,
                                                   material1->GetFrictionCombineMode());
  point.m_combinedRestitution =
      CombineMaterialValues(material0->GetRestitution(), material0->GetRestitutionCombineMode(),
                            material1->GetRestitution(), material1->GetRestitutionCombineMode());
  return true;
}

void InstallBulletCallbacks() {
  static std::once_flag s_xOnce;
  std::call_once(s_xOnce, [] {
    gContactAddedCallback = &OnContactAdded;
    gCompoundChildShapePairCallback = &ShapesMayCollide;
    gCompoundCompoundChildShapePairCallback = &ShapesMayCollide;
  });
}

class BtOverlapFilter final : public btOverlapFilterCallback {
 public:
  bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override {
    return ObjectsMayCollide(static_cast<const btCollisionObject*>(proxy0->m_clientObject),
                             static_cast<const btCollisionObject*>(proxy1->m_clientObject));
  }
};

// Checks the filters every step too: the group table may change after a pair
// was found.
class BtCollisionDispatcher final : public btCollisionDispatcher {
 public:
  explicit BtCollisionDispatcher(btCollisionConfiguration* configuration) : btCollisionDispatcher(configuration) {}

  bool needsCollision(const btCollisionObject* body0, const btCollisionObject* body1) override {
    return btCollisionDispatcher::needsCollision(body0, body1) && ObjectsMayCollide(body0, body1);
  }
};

}  // namespace

// The dynamics world with the steps the engine needs: one call, one step of
// exactly dt; damping v / (1 + dt × c); angular speeds clamped per body.
class BtWorld final : public btDiscreteDynamicsWorld {
 public:
  BtWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase, btConstraintSolver* solver,
          btCollisionConfiguration* configuration)
      : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, configuration) {}

  void Step(float dt) {
    saveKinematicState(dt);
    applyGravity();
    internalSingleStepSimulation(dt);
    clearForces();
  }

 protected:
  void predictUnconstraintMotion(btScalar timeStep) override {
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
      btRigidBody* body = m_nonStaticRigidBodies[i];
      if (body->isStaticOrKinematicObject()) continue;
      if (auto* actor = static_cast<BtActorWrapper*>(body->getUserPointer())) actor->ApplyDamping(timeStep);
      body->predictIntegratedTransform(timeStep, body->getInterpolationWorldTransform());
    }
  }

  void integrateTransforms(btScalar timeStep) override {
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
      btRigidBody* body = m_nonStaticRigidBodies[i];
      if (body->isStaticOrKinematicObject() || !body->isActive()) continue;
      const auto* actor = static_cast<const BtActorWrapper*>(body->getUserPointer());
      if (actor == nullptr) continue;
      const btScalar limit = actor->GetMaxAngularVelocity();
      const btScalar speed2 = body->getAngularVelocity().length2();
      if (speed2 > limit * limit) body->setAngularVelocity(body->getAngularVelocity() * (limit / std::sqrt(speed2)));
    }
    btDiscreteDynamicsWorld::integrateTransforms(timeStep);
  }
};

struct BtSceneWrapper::World {
  World()
      : dispatcher(&configuration), world(&dispatcher, &broadphase, &solver, &configuration) {
    broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
    // Bodies that rest keep their bounds; whoever moves one updates them.
    world.setForceUpdateAllAabbs(false);
  }

  btDefaultCollisionConfiguration configuration;
  BtCollisionDispatcher dispatcher;
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  BtWorld world;
  BtOverlapFilter filter;
};

// ---- Lua binding --------------------------------------------------------------------------

struct BtSceneWrapper::LuaBinding {
  lua_State* pState = nullptr;
  int iReference = LUA_NOREF;
};

namespace {

// What Physic.SetCollisionGroupPair reads its scene from (its upvalue).
struct SceneBox {
  BtSceneWrapper* pScene;
};

// Physic.SetCollisionGroupPair(group1, group2, collide). No C++ object with a
// destructor lives here: Lua errors leave by a long jump.
int LuaSetCollisionGroupPair(lua_State* L) {
  const lua_Number first = luaL_checknumber(L, 1);
  const lua_Number second = luaL_checknumber(L, 2);
  luaL_checktype(L, 3, LUA_TBOOLEAN);
  if (!(first >= 0 && first < BtSceneWrapper::c_iGroupCount) || first != std::floor(first))
    return luaL_argerror(L, 1, "collision group must be an integer from 0 to 31");
  if (!(second >= 0 && second < BtSceneWrapper::c_iGroupCount) || second != std::floor(second))
    return luaL_argerror(L, 2, "collision group must be an integer from 0 to 31");
  const SceneBox* box = static_cast<const SceneBox*>(lua_touserdata(L, lua_upvalueindex(1)));
  if (box == nullptr || box->pScene == nullptr) return luaL_error(L, "the physics scene no longer exists");
  box->pScene->SetCollisionGroupPairFlag(static_cast<uint32_t>(first), static_cast<uint32_t>(second),
                                         lua_toboolean(L, 3) != 0);
  return 0;
}

}  // namespace

int BtSceneWrapper::RunTuningFile() {
  Core::LuaScript* host = Core::LuaScript::GetInstance();
  lua_State* L = host != nullptr ? host->GetLuaState() : nullptr;
  if (L == nullptr) {
    QV_LOG_ERROR(LOG_PHYSIC, "Arvenne::Physics::BtSceneWrapper::Create",
                 "No script host to read %s: the physics scene is not created", c_pTuningFile);
    return 0x10000;
  }
  if (!host->CreateTable("Physic", true)) return 0x10000;
  SceneBox* box = static_cast<SceneBox*>(lua_newuserdata(L, sizeof(SceneBox)));
  box->pScene = this;
  lua_pushvalue(L, -1);
  m_pLuaBinding = QV_NEW(Memory::OT_PhysX) LuaBinding();
  m_pLuaBinding->pState = L;
  m_pLuaBinding->iReference = luaL_ref(L, LUA_REGISTRYINDEX);
  lua_pushcclosure(L, &LuaSetCollisionGroupPair, 1);
  lua_setfield(L, -2, "SetCollisionGroupPair");
  host->CloseTable();
  return host->DoFile(Core::VirtualPath(c_pTuningFile));
}

void BtSceneWrapper::ReleaseLuaBinding() {
  if (m_pLuaBinding == nullptr) return;
  // Only while the host that ran the file still stands.
  Core::LuaScript* host = Core::LuaScript::GetInstance();
  lua_State* L = m_pLuaBinding->pState;
  if (host != nullptr && host->GetLuaState() == L && m_pLuaBinding->iReference != LUA_NOREF) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, m_pLuaBinding->iReference);
    if (SceneBox* box = static_cast<SceneBox*>(lua_touserdata(L, -1))) box->pScene = nullptr;
    lua_pop(L, 1);
    luaL_unref(L, LUA_REGISTRYINDEX, m_pLuaBinding->iReference);
  }
  delete m_pLuaBinding;
  m_pLuaBinding = nullptr;
}

// ---- life ---------------------------------------------------------------------------------

BtSceneWrapper::BtSceneWrapper() : m_xContactReport(this) {
  HookBulletAllocator();
  SetContactPoolCount(1);
}

BtSceneWrapper::~BtSceneWrapper() {
  if (m_bStepPending) m_xDispatcher.WaitAndRecycle();
  // Actors still here leave first: they must not keep a scene that is gone.
  while (ActorCount() > 0) {
    Actor* actor = GetActors()[ActorCount() - 1];
    if (actor->RemoveFromScene(*this) != 0) _RemoveActor(*actor);
  }
  // Joints still standing lose their constraints with the world.
  while (!m_aJoints.empty()) {
    BtJointWrapper* joint = m_aJoints.back();
    m_aJoints.pop_back();
    if (m_pWorld != nullptr && joint->GetConstraint() != nullptr) m_pWorld->world.removeConstraint(joint->GetConstraint());
    joint->OnSceneGone();
  }
  if (PhysicalMaterialManager* manager = PhysicalMaterialManager::GetInstance()) {
    if (manager->GetScene() == this) {
      manager->DeleteDefaultResource();
      manager->Purge(true);
      manager->LogErrorIfNotEmpty();
      manager->SetScene(nullptr);
    }
  }
  delete m_pWorld;
  m_pWorld = nullptr;
  if (m_xEngine) m_xEngine->_RemoveScene(this);
  RemoveMenuEntries();
  ReleaseLuaBinding();
  m_xFallbackMaterial = nullptr;
  m_xEngine = nullptr;
}

int BtSceneWrapper::Create(const SceneDesc* desc) {
  if (desc == nullptr || m_pWorld != nullptr) return 0x10000;
  BtEngineWrapper* engine = dynamic_cast<BtEngineWrapper*>(desc->m_xEngine.Get());
  if (engine == nullptr) {
    QV_LOG_ERROR(LOG_PHYSIC, "Arvenne::Physics::BtSceneWrapper::Create", "A physics scene needs a physics engine");
    return 0x10000;
  }
  m_xEngine = engine;
  engine->_AddScene(this);
  if (PhysicalMaterialManager* manager = PhysicalMaterialManager::GetInstance()) manager->SetScene(this);

  int result = RunTuningFile();
  if (result != 0) return result;

  MaterialDesc fallback;
  fallback.m_pScene = this;
  fallback.m_fStaticFriction = desc->m_fDefaultStaticFriction;
  fallback.m_fDynamicFriction = desc->m_fDefaultDynamicFriction;
  fallback.m_fRestitution = desc->m_fDefaultRestitution;
  result = PhysicsFactory::CreateMaterial(fallback, m_xFallbackMaterial);
  if (result != 0) return result;

  if (m_xDispatcher.Create() != 0) return 0x10000;
  InstallBulletCallbacks();
  m_pWorld = QV_NEW(Memory::OT_PhysX) World();
  m_fBounceThreshold = desc->m_xBounceThresholdVelocity.GetIfValid(0.2f * engine->GetToleranceScale().m_fSpeed);
  btContactSolverInfo& solverInfo = m_pWorld->world.getSolverInfo();
  solverInfo.m_restitutionVelocityThreshold = m_fBounceThreshold;
  solverInfo.m_numIterations = static_cast<int>(BtActorWrapper::c_uiDefaultPositionIterations);
  if (desc->m_vGravity.IsValid()) m_pWorld->world.setGravity(ToBt(desc->m_vGravity));
  AddMenuEntries();
  return 0;
}

int BtSceneWrapper::Destroy() {
  if (m_bStepPending) {
    m_xDispatcher.WaitAndRecycle();
    m_bStepPending = false;
  }
  return m_xDispatcher.Destroy();
}

Engine* BtSceneWrapper::GetEngine() const { return m_xEngine.Get(); }

btDiscreteDynamicsWorld* BtSceneWrapper::GetWorld() const { return m_pWorld != nullptr ? &m_pWorld->world : nullptr; }

btDbvtBroadphase* BtSceneWrapper::GetBroadphase() const { return m_pWorld != nullptr ? &m_pWorld->broadphase : nullptr; }

BtSceneWrapper* BtSceneWrapper::FromObject(const btCollisionObject* object) {
  const BtActorWrapper* actor = ActorOf(object);
  return actor != nullptr ? actor->GetBtScene() : nullptr;
}

void BtSceneWrapper::AddMenuEntries() {
  if (m_bMenuEntriesAdded || !Core::MenuDebug::OpenDirectory("Physics")) return;
  if (Core::MenuDebug::OpenDirectory("Render")) {
    m_bMenuEntriesAdded = Core::MenuDebug::AddFloat("Max Distance", &m_fDebugMaxDistance, 0.0f, 1000.0f, 1.0f);
    Core::MenuDebug::CloseDirectory();
  }
  Core::MenuDebug::CloseDirectory();
}

void BtSceneWrapper::RemoveMenuEntries() {
  if (!m_bMenuEntriesAdded) return;
  m_bMenuEntriesAdded = false;
  if (!Core::MenuDebug::IsInitialized() || !Core::MenuDebug::DirectoryExists("Physics") ||
      !Core::MenuDebug::OpenDirectory("Physics")) {
    return;
  }
  if (Core::MenuDebug::DirectoryExists("Render") && Core::MenuDebug::OpenDirectory("Render")) {
    Core::MenuDebug::Remove("Max Distance");
    Core::MenuDebug::CloseDirectory();
  }
  Core::MenuDebug::CloseDirectory();
}

// ---- groups, gravity, materials -------------------------------------------------------------

void BtSceneWrapper::SetCollisionGroupPairFlag(uint32_t group0, uint32_t group1, bool collide) {
  if (group0 >= static_cast<uint32_t>(c_iGroupCount) || group1 >= static_cast<uint32_t>(c_iGroupCount)) {
    QV_LOG_WARNING(LOG_PHYSIC, "Arvenne::Physics::BtSceneWrapper::SetCollisionGroupPairFlag",
                   "Collision groups %u and %u: groups run from 0 to 31, nothing changed", group0, group1);
    return;
  }
  if (collide) {
    m_auiGroupPairs[group0] |= 1u << group1;
    m_auiGroupPairs[group1] |= 1u << group0;
  } else {
    m_auiGroupPairs[group0] &= ~(1u << group1);
    m_auiGroupPairs[group1] &= ~(1u << group0);
  }
}

bool BtSceneWrapper::GetCollisionGroupPairFlag(uint32_t group0, uint32_t group1) const {
  if (group0 >= static_cast<uint32_t>(c_iGroupCount) || group1 >= static_cast<uint32_t>(c_iGroupCount)) return false;
  return (m_auiGroupPairs[group0] >> group1) & 1u;
}

uint32_t BtSceneWrapper::GetCollideMask(uint32_t groups) const {
  uint32_t mask = 0;
  while (groups != 0) {
    const int group = __builtin_ctz(groups);
    mask |= m_auiGroupPairs[group];
    groups &= groups - 1;
  }
  return mask;
}

void BtSceneWrapper::SetGravity(const Math::Vector3& gravity) {
  if (m_pWorld == nullptr) return;
  if (!gravity.IsValid()) {
    QV_LOG_ERROR(LOG_PHYSIC, "Arvenne::Physics::BtSceneWrapper::SetGravity", "Refused gravity that is not finite");
    return;
  }
  m_pWorld->world.setGravity(ToBt(gravity));
  // Bullet gives the new gravity to awake bodies only; sleeping ones must
  // have it too when they wake, and bodies without gravity keep none.
  for (Actor* actor : GetDynamicActors()) {
    btRigidBody* body = static_cast<BtActorWrapper*>(actor)->GetBody();
    if (body == nullptr) continue;
    body->setGravity(actor->GetBodyFlag(Body::E_DISABLE_GRAVITY) ? btVector3(0, 0, 0) : ToBt(gravity));
  }
}

Math::Vector3 BtSceneWrapper::GetGravity() const {
  return m_pWorld != nullptr ? FromBt(m_pWorld->world.getGravity()) : Math::Vector3(0.0f, 0.0f, 0.0f);
}

Material* BtSceneWrapper::GetDefaultMaterial() {
  if (PhysicalMaterialManager* manager = PhysicalMaterialManager::GetInstance()) {
    if (Material* material = manager->GetDefaultMaterial()) return material;
  }
  return m_xFallbackMaterial.Get();
}

// ---- actors in the world --------------------------------------------------------------------

void BtSceneWrapper::AddActorObjects(BtActorWrapper& actor) {
  if (m_pWorld == nullptr) return;
  if (btRigidBody* body = actor.GetBody(); body != nullptr && body->getBroadphaseHandle() == nullptr)
    m_pWorld->world.addRigidBody(body, 1, -1);
  if (btCollisionObject* trigger = actor.GetTriggerObject();
      trigger != nullptr && trigger->getBroadphaseHandle() == nullptr) {
    m_pWorld->world.addCollisionObject(trigger, 1, -1);
    if (actor.IsDynamic()) AddTriggerFollower(actor);
  }
  if (actor.HasKinematicTarget()) AddKinematicMove(actor);
}

void BtSceneWrapper::RemoveActorObjects(BtActorWrapper& actor) {
  if (m_pWorld == nullptr) return;
  if (btRigidBody* body = actor.GetBody(); body != nullptr && body->getBroadphaseHandle() != nullptr)
    m_pWorld->world.removeRigidBody(body);
  if (btCollisionObject* trigger = actor.GetTriggerObject();
      trigger != nullptr && trigger->getBroadphaseHandle() != nullptr)
    m_pWorld->world.removeCollisionObject(trigger);
  RemoveTriggerFollower(actor);
  m_aKinematicMoves.Remove(&actor);
}

void BtSceneWrapper::RefreshActorFilters(BtActorWrapper& actor) {
  if (m_pWorld == nullptr) return;
  if (btRigidBody* body = actor.GetBody(); body != nullptr && body->getBroadphaseHandle() != nullptr)
    m_pWorld->world.refreshBroadphaseProxy(body);
  if (btCollisionObject* trigger = actor.GetTriggerObject();
      trigger != nullptr && trigger->getBroadphaseHandle() != nullptr)
    m_pWorld->world.refreshBroadphaseProxy(trigger);
}

void BtSceneWrapper::UpdateBounds(btCollisionObject* object) {
  if (m_pWorld != nullptr && object != nullptr && object->getBroadphaseHandle() != nullptr)
    m_pWorld->world.updateSingleAabb(object);
}

void BtSceneWrapper::AddKinematicMove(BtActorWrapper& actor) {
  if (!m_aKinematicMoves.Contains(&actor)) m_aKinematicMoves.push_back(&actor);
}

void BtSceneWrapper::AddTriggerFollower(BtActorWrapper& actor) {
  if (!m_aTriggerFollowers.Contains(&actor)) m_aTriggerFollowers.push_back(&actor);
}

void BtSceneWrapper::RemoveTriggerFollower(BtActorWrapper& actor) { m_aTriggerFollowers.Remove(&actor); }

void BtSceneWrapper::AddJointConstraint(BtJointWrapper& joint, bool disableCollisions) {
  if (m_pWorld == nullptr || joint.GetConstraint() == nullptr || m_aJoints.Contains(&joint)) return;
  m_pWorld->world.addConstraint(joint.GetConstraint(), disableCollisions);
  m_aJoints.push_back(&joint);
}

void BtSceneWrapper::RemoveJointConstraint(BtJointWrapper& joint) {
  if (!m_aJoints.Contains(&joint)) return;
  m_aJoints.Remove(&joint);
  if (m_pWorld != nullptr && joint.GetConstraint() != nullptr) m_pWorld->world.removeConstraint(joint.GetConstraint());
}

int BtSceneWrapper::RegisterShape(BtShapeWrapper& shape) {
  if (shape.GetSlot() >= 0) return shape.GetSlot();
  int slot;
  if (!m_aFreeSlots.empty()) {
    slot = m_aFreeSlots.back();
    m_aFreeSlots.pop_back();
    m_aShapeSlots[slot] = &shape;
  } else {
    slot = m_aShapeSlots.size();
    m_aShapeSlots.push_back(&shape);
  }
  shape._SetSlot(slot);
  ++m_iShapeCount;
  CountReportingShape(shape, 1);
  return slot;
}

void BtSceneWrapper::CountReportingShape(const BtShapeWrapper& shape, int delta) {
  if ((shape.GetFilterData().word2 & (ContactPair::E_TOUCH_PERSISTS | ContactPair::E_TOUCH_FOUND |
                                      ContactPair::E_TOUCH_LOST)) != 0)
    m_iReportingShapes += delta;
  if (shape.GetFlag(Shape::E_TRIGGER)) m_iTriggerShapes += delta;
}

void BtSceneWrapper::UnregisterShape(BtShapeWrapper& shape) {
  const int slot = shape.GetSlot();
  if (slot < 0 || slot >= m_aShapeSlots.size() || m_aShapeSlots[slot] != &shape) return;
  m_xContactReport.ForgetShape(shape);
  CountReportingShape(shape, -1);
  m_aShapeSlots[slot] = nullptr;
  m_aFreeSlots.push_back(slot);
  shape._SetSlot(-1);
  --m_iShapeCount;
}

void BtSceneWrapper::OnShapeDestroyed(Shape& shape) {
  m_xContactReport.ForgetShape(static_cast<BtShapeWrapper&>(shape));
}

// ---- stepping -------------------------------------------------------------------------------

int BtSceneWrapper::GetSolverIterationCount() const {
  return m_pWorld != nullptr ? m_pWorld->world.getSolverInfo().m_numIterations : 0;
}

void BtSceneWrapper::UpdateSolverIterations() {
  m_bIterationsDirty = false;
  uint32_t iterations = 0;
  for (Actor* actor : GetDynamicActors()) {
    uint32_t position, velocity;
    actor->GetSolverIterationCount(position, velocity);
    iterations = std::max(iterations, position);
  }
  if (iterations == 0) iterations = BtActorWrapper::c_uiDefaultPositionIterations;
  m_pWorld->world.getSolverInfo().m_numIterations = static_cast<int>(iterations);
}

void BtSceneWrapper::Step(float dt) {
  if (m_bIterationsDirty) UpdateSolverIterations();
  for (BtActorWrapper* actor : m_aKinematicMoves) actor->ApplyKinematicTarget();
  m_aKinematicMoves.clear();
  for (BtJointWrapper* joint : m_aJoints) joint->PreStep(dt);

  m_pWorld->world.Step(dt);
  ++m_uiStepCount;
  for (BtJointWrapper* joint : m_aJoints) joint->PostStep();

  for (BtActorWrapper* actor : m_aTriggerFollowers) actor->SyncTriggerObject();
  const btAlignedObjectArray<btRigidBody*>& bodies = m_pWorld->world.getNonStaticRigidBodies();
  ActorArray& modified = GetModifiedActors();
  for (int i = 0; i < bodies.size(); ++i) {
    const btRigidBody* body = bodies[i];
    if (!body->isActive()) continue;
    if (auto* actor = static_cast<BtActorWrapper*>(body->getUserPointer())) modified.push_back(actor);
  }
  m_xContactReport.ProcessStep(&m_pWorld->dispatcher);
}

namespace {

bool IsUsableStep(float dt) {
  if (std::isfinite(dt) && dt > 0.0f) return true;
  QV_LOG_ERROR(LOG_PHYSIC, "Arvenne::Physics::BtSceneWrapper::Simulate", "Refused simulation step of %g s", dt);
  return false;
}

bool HasWorkers() {
  enki::TaskScheduler* scheduler = enki::TaskScheduler::GetInstance();
  return scheduler != nullptr && scheduler->HasWorkerThreadEnabled();
}

}  // namespace

void BtSceneWrapper::SimulateAConstantStep(float dt) {
  if (!IsEnabled() || m_pWorld == nullptr || !IsUsableStep(dt)) return;
  if (m_bStepPending) WaitEndSimulate();
  PhysicsSceneLock lock(this, Write);
  Step(dt);
}

void BtSceneWrapper::RunStartedStep(void* userData) {
  BtSceneWrapper* scene = static_cast<BtSceneWrapper*>(userData);
  scene->m_xLock.AdoptStep();
  scene->Step(scene->m_fStartedDt);
  enki::IJobSet* continuation = scene->m_pContinuation;
  scene->m_pContinuation = nullptr;
  scene->m_xLock.UnlockWrite();
  if (continuation != nullptr) {
    if (enki::TaskScheduler* scheduler = enki::TaskScheduler::GetInstance())
      scheduler->AddTaskSetToPipe(continuation, enki::JobPriority_Low);
  }
}

void BtSceneWrapper::StartSimulate(float dt, enki::IJobSet* continuation) {
  if (!IsEnabled() || m_pWorld == nullptr || !IsUsableStep(dt)) return;
  if (m_bStepPending) WaitEndSimulate();
  BeforeSimulationSteps();
  m_xLock.LockWrite();
  m_fStartedDt = dt;
  m_pContinuation = continuation;
  // A caller that already holds the lock, or no worker to run the job: the
  // step runs here and now.
  if (m_xLock.GetWriteDepth() > 1 || !HasWorkers()) {
    RunStartedStep(this);
    return;
  }
  m_bStepPending = true;
  m_xLock.HandOverToStep();
  m_xDispatcher.SubmitTask(&BtSceneWrapper::RunStartedStep, this);
}

void BtSceneWrapper::WaitEndSimulate() {
  if (!IsEnabled() || m_pWorld == nullptr || !IsSimulating()) return;
  if (m_bStepPending) {
    m_xDispatcher.WaitAndRecycle();
    m_bStepPending = false;
  }
  AfterSimulationSteps();
}

void BtSceneWrapper::WaitWriteable(bool) {
  if (m_bStepPending) m_xDispatcher.WaitAndRecycle();
}

void BtSceneWrapper::FlushQueryUpdates() {
  if (m_pWorld != nullptr) m_pWorld->world.updateAabbs();
}

void BtSceneWrapper::GetStats(SceneStats& stats) {
  stats = SceneStats();
  stats.m_uiActorCount = static_cast<uint32_t>(ActorCount());
  stats.m_uiDynamicActorCount = static_cast<uint32_t>(GetDynamicActors().size());
  stats.m_uiShapeCount = static_cast<uint32_t>(m_iShapeCount);
  if (m_pWorld == nullptr) return;
  for (Actor* actor : GetDynamicActors()) {
    const btRigidBody* body = static_cast<BtActorWrapper*>(actor)->GetBody();
    if (body != nullptr && body->isActive() && !actor->GetBodyFlag(Body::E_DISABLE_SIMULATION))
      ++stats.m_uiActiveActorCount;
  }
  const btCollisionDispatcher& dispatcher = m_pWorld->dispatcher;
  for (int i = 0; i < dispatcher.getNumManifolds(); ++i)
    if (dispatcher.getManifoldByIndexInternal(i)->getNumContacts() > 0) ++stats.m_uiContactPairCount;
  stats.m_uiConstraintCount = static_cast<uint32_t>(m_pWorld->world.getNumConstraints());
}

// ---- lock ---------------------------------------------------------------------------------

void BtSceneWrapper::LockWrite(const char*, uint32_t) { m_xLock.LockWrite(); }
void BtSceneWrapper::UnlockWrite() { m_xLock.UnlockWrite(); }
void BtSceneWrapper::LockRead(const char*, uint32_t) { m_xLock.LockRead(); }
void BtSceneWrapper::UnlockRead() { m_xLock.UnlockRead(); }

}  // namespace Arvenne::Physics
