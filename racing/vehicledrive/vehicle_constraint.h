// The one-dimensional rows a block of four wheels puts on the chassis: a
// suspension-limit row per wheel whose suspension is beyond max compression,
// and sticky-tyre rows that hold a nearly still wheel in place along and
// across its contact. Each step computes and keeps them here; the physics
// binding turns them into a body-to-world constraint through a link it
// attaches, and the rows are rebuilt from the kept data whenever the solver
// asks.
#pragma once

#include <cstdint>

#include "engine/math/vector.h"
#include "racing/vehicledrive/vehicle_transform.h"

namespace Arvenne::Racing {

class PxVehicleDrive;

struct PxVehicleConstraintRow {
  enum Flag : uint16_t { eSPRING = 1, eACCELERATION_SPRING = 2 };

  Math::Vector3 m_linear{0.0f, 0.0f, 0.0f};   // world direction
  Math::Vector3 m_angular{0.0f, 0.0f, 0.0f};  // lever × direction
  float m_fGeometricError = 0.0f;
  float m_fVelocityTarget = 0.0f;
  float m_fMinImpulse = 0.0f;
  float m_fMaxImpulse = 0.0f;
  float m_fStiffness = 0.0f;
  float m_fDamping = 0.0f;
  uint16_t m_uiFlags = 0;
};

// The constant data of one block's constraint.
struct PxVehicleConstraintData {
  // Chassis-space geometry copied at set-up.
  Math::Vector3 m_aSuspTravelDirections[4];
  Math::Vector3 m_aSuspForceAppOffsets[4];
  Math::Vector3 m_aTireForceAppOffsets[4];
  // Suspension-limit rows (chassis-space directions and levers).
  uint8_t m_abSuspLimitActive[4];
  float m_afSuspLimitError[4];  // penetration beyond max compression along the row
  uint32_t m_uiSuspLimitSpring;  // the rows are springs rather than hard limits
  float m_fSuspLimitStiffness;
  float m_fSuspLimitDamping;
  // Sticky-tyre rows (world directions and levers of the last sub-step).
  uint8_t m_abStickyForwardActive[4];
  Math::Vector3 m_aStickyForwardDirs[4];
  Math::Vector3 m_aStickyForwardLevers[4];
  float m_afStickyForwardTargets[4];
  uint8_t m_abStickySideActive[4];
  Math::Vector3 m_aStickySideDirs[4];
  Math::Vector3 m_aStickySideLevers[4];
  float m_afStickySideTargets[4];
};

// The physics binding's side of a block's constraint.
class PxVehicleConstraintLink {
 public:
  virtual ~PxVehicleConstraintLink() = default;
  // The rows changed: rebuild them before the next solve.
  virtual void markDirty() = 0;
  // Removes the constraint; the binding then calls the shader's
  // onConstraintRelease, at once or later.
  virtual void release() = 0;
};

// One block's constraint connector.
class PxVehicleConstraintShader {
 public:
  static constexpr uint32_t c_uiMaxRows = 12;
  static constexpr float c_fSpringDamping = 1000.0f;  // damping of the sticky rows

  // Writes the active rows for the chassis at `pose` (its centre of mass):
  // suspension limits first, then sticky forward, then sticky side rows.
  uint32_t buildRows(const PxVehicleTransform& pose, PxVehicleConstraintRow (&rows)[c_uiMaxRows]) const;

  void attachLink(PxVehicleConstraintLink* link) { m_pLink = link; }
  PxVehicleConstraintLink* getLink() const { return m_pLink; }
  void markDirty() const {
    if (m_pLink) m_pLink->markDirty();
  }
  // The constraint is gone: the owning drive counts it, and frees its memory
  // with the last one.
  void onConstraintRelease();

  PxVehicleConstraintData m_data{};
  PxVehicleDrive* m_pOwner = nullptr;
  PxVehicleConstraintLink* m_pLink = nullptr;
};

}  // namespace Arvenne::Racing
