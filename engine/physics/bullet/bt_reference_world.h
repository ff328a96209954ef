// Arvenne::Physics::BtReferenceWorld - a bare Bullet world with the settings
// the physics scene gives its own world (broadphase, solver, iteration count,
// bounce threshold, bounds updates) and nothing of the engine around it: no
// actors, filters, material callbacks, reports or locks. It is the yardstick
// the scene's own cost is measured against.
#pragma once

#include <cstdint>

#include "engine/math/vector.h"

namespace Arvenne::Physics {

class Scene;

class BtReferenceWorld {
 public:
  BtReferenceWorld(const Math::Vector3& gravity, int solverIterations, float bounceThreshold);
  ~BtReferenceWorld();
  BtReferenceWorld(const BtReferenceWorld&) = delete;
  BtReferenceWorld& operator=(const BtReferenceWorld&) = delete;

  // The plane z = 0.
  void AddGround(float friction, float restitution);
  // A box at rest; a sleep threshold of 0 keeps it awake.
  void AddBox(const Math::Vector3& position, const Math::Vector3& size, float mass, float friction, float restitution,
              float angularDamping, float sleepThreshold);
  // One step of dt.
  void Step(float dt);
  int GetBodyCount() const;
  // Sum of the boxes' heights (a check that both worlds did the same).
  float GetHeightSum() const;

  // Bullet's own closest-hit ray test (btCollisionWorld::rayTest) on the
  // world of a scene of the back end, with no engine filtering: the yardstick
  // of the scene's queries. The distance of the hit, or a negative value.
  static float RaycastClosest(Scene& scene, const Math::Vector3& from, const Math::Vector3& to);

 private:
  struct Impl;
  Impl* m_pImpl;
};

}  // namespace Arvenne::Physics
