// Arvenne::Physics::BtUserContactReportWrapper - contact and trigger events
// of a Bullet world.
//
// Bullet keeps the touching pairs of a step (its contact manifolds) but tells
// nobody when a touch starts or ends. After each step the report lists the
// touching shape pairs, compares them with the previous step's and derives
// the events: found (new), persists (still there), lost (gone). A pair whose
// two bodies sleep keeps its touch without events; a pair whose shape was
// removed disappears without any. Contact pairs go to the scene's contact pool
// of the current sub-step, with their points, velocities and surface masks;
// trigger pairs (a trigger shape and a simulation shape) go to the scene's
// trigger callback (found and lost only). Pairs are ordered by the creation
// of their shapes, never by address, so reports repeat from run to run.
//
// Only pairs that ask for them are reported: a contact pair's shapes name the
// events they want in filter word 2.
#pragma once

#include <cstdint>

#include "engine/core/array.h"
#include "engine/physics/physics_scene.h"

class btDispatcher;

namespace Arvenne::Physics {

class BtSceneWrapper;
class BtShapeWrapper;

class BtUserContactReportWrapper {
 public:
  explicit BtUserContactReportWrapper(BtSceneWrapper* scene) : m_pScene(scene) {}
  BtUserContactReportWrapper(const BtUserContactReportWrapper&) = delete;
  BtUserContactReportWrapper& operator=(const BtUserContactReportWrapper&) = delete;

  // Reads the world's touching pairs after a step and reports.
  void ProcessStep(btDispatcher* dispatcher);
  // The shape is going: its touches end without an event.
  void ForgetShape(const BtShapeWrapper& shape);

  int GetTouchingContactCount() const { return m_aContacts.size(); }
  int GetTouchingTriggerCount() const { return m_aTriggers.size(); }

  // One touching pair: shape A created before shape B (contacts), or A the
  // trigger shape (triggers).
  struct Touch {
    uint64_t uiSerialA;
    uint64_t uiSerialB;
    BtShapeWrapper* pShapeA;
    BtShapeWrapper* pShapeB;
    bool bSleeping;
  };
  // Consecutive points of one manifold that belong to one pair of shapes.
  struct PointRef {
    uint64_t uiSerialA;
    uint64_t uiSerialB;
    BtShapeWrapper* pShapeA;
    BtShapeWrapper* pShapeB;
    // Manifold, its first point of the run and their number; whether shape A
    // is the manifold's second body.
    int32_t iManifold;
    int32_t iPoint;
    int32_t iCount;
    bool bSwapped;
    bool bSleeping;
  };

 private:
  using TouchArray = Array<Touch, 0, Memory::OT_PhysX>;
  using PointArray = Array<PointRef, 0, Memory::OT_PhysX>;

  void Collect(btDispatcher* dispatcher);
  void ReportContacts(btDispatcher* dispatcher);
  void ReportTriggers();

  BtSceneWrapper* m_pScene;
  TouchArray m_aContacts;
  TouchArray m_aTriggers;
  // Scratch of one step, kept to avoid allocating every step.
  PointArray m_aContactPoints;
  PointArray m_aTriggerPoints;
  TouchArray m_aCurrent;
  Array<TriggerPairReport, 0, Memory::OT_PhysX> m_aTriggerReports;
};

}  // namespace Arvenne::Physics
