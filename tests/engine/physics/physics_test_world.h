// A small physics world for the tests: the global script host, a file system
// serving "TUNING:/PHYSIC.LUA", an engine and a scene made by the factory, and
// builders of the usual actors. Z is up; gravity pulls along -Z.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/lua/lua_script.h"
#include "engine/math/transform.h"
#include "engine/physics/physics_actor.h"
#include "engine/physics/physics_engine.h"
#include "engine/physics/physics_factory.h"
#include "engine/physics/physics_material.h"
#include "engine/physics/physics_scene.h"
#include "engine/physics/physics_shape.h"
#include "tests/engine/resource/resource_test_files.h"

namespace PhysicsTest {

using namespace Arvenne;
using namespace Arvenne::Physics;
using Math::Matrix34;
using Math::Quaternion;
using Math::Vector3;

// Every group pair collides.
inline std::string AllGroupsTuning() {
  return "for a = 0, 31 do for b = a, 31 do Physic.SetCollisionGroupPair(a, b, true) end end";
}

// The sample data file of the repository.
inline std::string SampleTuning() {
  std::ifstream file(std::string(ARVENNE_SOURCE_DIR) + "/data/COMMON/TUNING/PHYSIC.LUA");
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

inline Test::Bytes BytesOf(const std::string& text) { return Test::Bytes(text.begin(), text.end()); }

// A pose turning the local X axis (the normal of a plane shape) onto +Z.
inline Matrix34 PlaneFacingUp(float height = 0.0f) {
  Matrix34 pose(Quaternion(Vector3(0.0f, 1.0f, 0.0f), -1.5707963f));
  pose.SetTranslation(0.0f, 0.0f, height);
  return pose;
}

class World {
 public:
  explicit World(const std::string& tuning = AllGroupsTuning(), const Vector3& gravity = {0.0f, 0.0f, -9.81f}) {
    m_oFiles.Add("TUNING:/PHYSIC.LUA", BytesOf(tuning));
    EXPECT_EQ(Core::LuaScript::CreateGlobalInstance(), 0);
    EXPECT_EQ(PhysicsFactory::CreateEngine(EngineDesc(), m_xEngine), 0);
    SceneDesc desc;
    desc.m_xEngine = m_xEngine;
    desc.m_vGravity = gravity;
    m_pScene = PhysicsFactory::CreateScene(desc);
    EXPECT_NE(m_pScene, nullptr);
  }
  ~World() {
    for (Actor* actor : m_aActors) PhysicsFactory::DestroyActor(actor);
    delete m_pScene;
    m_xEngine = nullptr;
    Core::LuaScript::DestroyGlobalInstance();
  }
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  Scene& GetScene() { return *m_pScene; }
  Scene* operator->() { return m_pScene; }

  // Makes an actor from the shape descriptions (kept by the world).
  Actor* Make(const Matrix34& pose, std::vector<ShapeDesc*> shapes, float mass = 0.0f,
              const Vector3& centerOfMass = {0.0f, 0.0f, 0.0f}, bool addToScene = true) {
    ActorDesc desc;
    desc.m_pScene = addToScene ? m_pScene : nullptr;
    desc.m_xGlobalPose = Math::Matrix44(pose);
    BodyDesc body;
    body.m_fMass = mass;
    body.m_vCenterOfMass = centerOfMass;
    if (mass > 0.0f) desc.m_pBodyDesc = &body;
    for (ShapeDesc* shape : shapes) desc.m_aShapeDescs.push_back(shape);
    Actor* actor = PhysicsFactory::CreateActor(desc);
    for (ShapeDesc* shape : shapes) delete shape;
    if (actor != nullptr) m_aActors.push_back(actor);
    return actor;
  }

  Actor* Ground(float height = 0.0f, int group = 0) {
    return Make(PlaneFacingUp(height), {Plane(group)});
  }
  Actor* Box(const Vector3& position, const Vector3& size, float mass, int group = 0) {
    return Make(Matrix34(position.x, position.y, position.z), {BoxShape(size, group)}, mass);
  }
  Actor* Sphere(const Vector3& position, float radius, float mass, int group = 0) {
    return Make(Matrix34(position.x, position.y, position.z), {SphereShape(radius, group)}, mass);
  }

  static ShapeDesc* BoxShape(const Vector3& size, int group = 0, const Matrix34& local = Math::M_MATRIX34_IDENTITY) {
    ShapeDesc* shape = new ShapeDesc();
    shape->m_uiKind = Shape::E_BOX;
    shape->m_vBoxSize = size;
    shape->m_iCollisionGroup = group;
    shape->m_mLocalTransform = local;
    return shape;
  }
  static ShapeDesc* SphereShape(float radius, int group = 0, const Matrix34& local = Math::M_MATRIX34_IDENTITY) {
    ShapeDesc* shape = new ShapeDesc();
    shape->m_uiKind = Shape::E_SPHERE;
    shape->m_fSphereRadius = radius;
    shape->m_iCollisionGroup = group;
    shape->m_mLocalTransform = local;
    return shape;
  }
  static ShapeDesc* CapsuleShape(float height, float radius, int group = 0,
                                 const Matrix34& local = Math::M_MATRIX34_IDENTITY) {
    ShapeDesc* shape = new ShapeDesc();
    shape->m_uiKind = Shape::E_CAPSULE;
    shape->m_fCapsuleHeight = height;
    shape->m_fCapsuleRadius = radius;
    shape->m_iCollisionGroup = group;
    shape->m_mLocalTransform = local;
    return shape;
  }
  static ShapeDesc* Plane(int group = 0) {
    ShapeDesc* shape = new ShapeDesc();
    shape->m_uiKind = Shape::E_PLANE;
    shape->m_iCollisionGroup = group;
    return shape;
  }

  void Step(int count, float dt = 1.0f / 120.0f) {
    for (int i = 0; i < count; ++i) m_pScene->SimulateAConstantStep(dt);
  }

  // Deletes the scene now (the world's actors leave it first).
  void DeleteScene() {
    delete m_pScene;
    m_pScene = nullptr;
  }

  // Forgets an actor the test destroyed itself.
  void Forget(Actor* actor) {
    for (auto it = m_aActors.begin(); it != m_aActors.end(); ++it)
      if (*it == actor) {
        m_aActors.erase(it);
        return;
      }
  }

 private:
  Test::TestFileSystem m_oFiles;
  Core::StrongPtr<Engine> m_xEngine;
  Scene* m_pScene = nullptr;
  std::vector<Actor*> m_aActors;
};

}  // namespace PhysicsTest
