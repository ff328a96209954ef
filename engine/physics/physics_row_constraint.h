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
#pragma once

#include <cstdint>

#include "engine/math/matrix.h"
#include "engine/math/vector.h"

namespace Arvenne::Physics {

class Actor;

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
};

}  // namespace Arvenne::Physics
