// A constraint between one dynamic actor and the world made of up to twelve
// one-dimensional rows that its source rebuilds for the body's pose every
// time the solver prepares it: hard rows (driven to their velocity target,
// their geometric error corrected, their impulse bounded) and soft rows
// (a spring and a damper, in force or, for acceleration springs, in
// acceleration units). The car's suspension limits and sticky tyres are such
// rows.
//
// Constraints are made and released under the scene's write lock. The source
// must release its constraint before the actor leaves its scene.
//
// A body can also be stepped alone against its row constraints, outside the
// scene's step (a car settling on its suspension after a teleport): only that
// body moves, no contact is made and no callback runs.
#pragma once

#include <cstdint>

#include "engine/math/matrix.h"
#include "engine/math/vector.h"

namespace Arvenne::Physics {

class Actor;
class ConstraintAllocator;

struct ConstraintRow {
  enum Flag : uint16_t {
    E_SPRING = 1,
    E_ACCELERATION_SPRING = 2,  // with E_SPRING: stiffness and damping per unit of the row's mass
  };

  Math::Vector3 m_vLinear{0.0f, 0.0f, 0.0f};   // world direction
  Math::Vector3 m_vAngular{0.0f, 0.0f, 0.0f};  // world angular part (lever × direction)
  float m_fGeometricError = 0.0f;               // the solver drives it to zero
  float m_fVelocityTarget = 0.0f;
  float m_fMinImpulse = -3.4e38f;
  float m_fMaxImpulse = 3.4e38f;
  float m_fStiffness = 0.0f;
  float m_fDamping = 0.0f;
  uint16_t m_uiFlags = 0;
};

class RowConstraintSource {
 public:
  static constexpr uint32_t c_uiMaxRows = 12;

  virtual ~RowConstraintSource() = default;
  // The rows for the body whose centre of mass stands at `centerOfMassPose`
  // (world); answers how many were written (at most c_uiMaxRows).
  virtual uint32_t BuildRows(const Math::Matrix34& centerOfMassPose, ConstraintRow (&rows)[c_uiMaxRows]) = 0;
  // The constraint is gone; called once, from Release.
  virtual void OnRowConstraintRelease() = 0;
};

// One step of a body alone against its row constraints.
struct AloneStepDesc {
  float m_fStep = 0.0f;  // s
  // Applied as given; the body's own gravity setting is not read.
  Math::Vector3 m_vGravity{0.0f, 0.0f, 0.0f};
  // The back end's solver may not tell the two kinds apart: it then runs
  // their sum.
  uint32_t m_uiPositionIterations = 4;
  uint32_t m_uiVelocityIterations = 1;
};

class RowConstraint {
 public:
  // Binds a dynamic actor of a scene to the world; null (logged) for a static
  // actor or one outside any scene.
  static RowConstraint* Create(Actor& body, RowConstraintSource& source);

  virtual ~RowConstraint() = default;
  // The rows changed: the body is woken so that the solver sees them.
  virtual void MarkDirty() = 0;
  // Removes the constraint from its scene, tells the source and frees it.
  virtual void Release() = 0;
  virtual Actor& GetActor() const = 0;
  // Rows of the last preparation by the solver.
  virtual uint32_t GetRowCount() const = 0;

  // Steps `body` alone by desc.m_fStep against `constraints` (all of them
  // on that body; the rows are built afresh), as the scene's step would
  // without contacts: the body's damping, the forces added to it since the
  // last step and the gravity, the rows solved, the speeds clamped (angular
  // to the body's maximum, linear to 100 m/s), the pose integrated. The body
  // is woken and its forces cleared. The rows' working memory comes from
  // `allocator` and stays reserved until its owner releases it. Runs on the
  // caller's thread, never during the scene's own step; takes no lock.
  // 0, or 0x10000 (logged) for a body that the solver does not move, a step
  // that is not positive and finite, a gravity that is not finite, a
  // constraint of another body, or memory the allocator refuses.
  static int SimulateAlone(Actor& body, RowConstraint* const* constraints, uint32_t count, const AloneStepDesc& desc,
                           ConstraintAllocator& allocator);
};

}  // namespace Arvenne::Physics
