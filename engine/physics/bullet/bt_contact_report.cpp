#include "engine/physics/bullet/bt_contact_report.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>

#include "engine/physics/bullet/bt_actor_wrapper.h"
#include "engine/physics/bullet/bt_scene_wrapper.h"
#include "engine/physics/bullet/bt_shape_wrappers.h"
#include "engine/physics/bullet/bt_utility.h"

namespace Arvenne::Physics {

namespace {

constexpr uint32_t c_uiContactEvents =
    ContactPair::E_TOUCH_PERSISTS | ContactPair::E_TOUCH_FOUND | ContactPair::E_TOUCH_LOST;

template <class T>
bool KeyLess(const T& a, const T& b) {
  return a.uiSerialA != b.uiSerialA ? a.uiSerialA < b.uiSerialA : a.uiSerialB < b.uiSerialB;
}

template <class T, class U>
bool SameKey(const T& a, const U& b) {
  return a.uiSerialA == b.uiSerialA && a.uiSerialB == b.uiSerialB;
}

bool PointLess(const BtUserContactReportWrapper::PointRef& a, const BtUserContactReportWrapper::PointRef& b) {
  if (!SameKey(a, b)) return KeyLess(a, b);
  return a.iManifold != b.iManifold ? a.iManifold < b.iManifold : a.iPoint < b.iPoint;
}

Math::Vector3 VelocityOf(const Shape* shape) {
  const Actor* actor = shape->GetActor();
  return actor != nullptr && actor->IsDynamic() ? actor->GetLinearVelocity() : Math::Vector3(0.0f, 0.0f, 0.0f);
}

}  // namespace

void BtUserContactReportWrapper::ProcessStep(btDispatcher* dispatcher) {
  // Nobody asks and nothing is left to lose: no work at all.
  if (!m_pScene->HasReportingShapes() && m_aContacts.empty() && m_aTriggers.empty()) return;
  Collect(dispatcher);
  ReportContacts(dispatcher);
  ReportTriggers();
}

void BtUserContactReportWrapper::Collect(btDispatcher* dispatcher) {
  m_aContactPoints.clear();
  m_aTriggerPoints.clear();
  const int manifolds = dispatcher->getNumManifolds();
  for (int m = 0; m < manifolds; ++m) {
    const btPersistentManifold* manifold = dispatcher->getManifoldByIndexInternal(m);
    const int count = manifold->getNumContacts();
    if (count == 0) continue;
    const btCollisionObject* object0 = manifold->getBody0();
    const btCollisionObject* object1 = manifold->getBody1();
    const Actor* actor0 = static_cast<const BtActorWrapper*>(object0->getUserPointer());
    const Actor* actor1 = static_cast<const BtActorWrapper*>(object1->getUserPointer());
    if (actor0 == nullptr || actor1 == nullptr) continue;
    const bool trigger = object0->getUserIndex() == BtActorWrapper::E_TRIGGER_OBJECT ||
                         object1->getUserIndex() == BtActorWrapper::E_TRIGGER_OBJECT;
    const bool sleeping = !object0->isActive() && !object1->isActive();
    for (int p = 0; p < count; ++p) {
      const btManifoldPoint& point = manifold->getContactPoint(p);
      BtShapeWrapper* shape0 = m_pScene->GetShapeBySlot(point.m_partId0);
      BtShapeWrapper* shape1 = m_pScene->GetShapeBySlot(point.m_partId1);
      // A point the contact callback did not tag names no shapes of these actors.
      if (shape0 == nullptr || shape1 == nullptr || shape0->GetActor() != actor0 || shape1->GetActor() != actor1)
        continue;
      PointRef* last = trigger ? (m_aTriggerPoints.empty() ? nullptr : &m_aTriggerPoints.back())
                               : (m_aContactPoints.empty() ? nullptr : &m_aContactPoints.back());
      if (last != nullptr && last->iManifold == m && last->iPoint + last->iCount == p &&
          ((last->pShapeA == shape0 && last->pShapeB == shape1) || (last->pShapeA == shape1 && last->pShapeB == shape0))) {
        ++last->iCount;
        continue;
      }
      PointRef ref;
      ref.iManifold = m;
      ref.iPoint = p;
      ref.iCount = 1;
      ref.bSleeping = sleeping;
      if (trigger) {
        const bool firstIsTrigger = shape0->GetFlag(Shape::E_TRIGGER);
        if (firstIsTrigger == shape1->GetFlag(Shape::E_TRIGGER)) continue;
        ref.pShapeA = firstIsTrigger ? shape0 : shape1;
        ref.pShapeB = firstIsTrigger ? shape1 : shape0;
        ref.bSwapped = !firstIsTrigger;
        ref.uiSerialA = ref.pShapeA->GetSerial();
        ref.uiSerialB = ref.pShapeB->GetSerial();
        m_aTriggerPoints.push_back(ref);
        continue;
      }
      const uint32_t wanted = (shape0->GetFilterData().word2 | shape1->GetFilterData().word2) & c_uiContactEvents;
      if (wanted == 0) continue;
      const bool firstIsOlder = shape0->GetSerial() < shape1->GetSerial();
      ref.pShapeA = firstIsOlder ? shape0 : shape1;
      ref.pShapeB = firstIsOlder ? shape1 : shape0;
      ref.bSwapped = !firstIsOlder;
      ref.uiSerialA = ref.pShapeA->GetSerial();
      ref.uiSerialB = ref.pShapeB->GetSerial();
      m_aContactPoints.push_back(ref);
    }
  }
  std::sort(m_aContactPoints.begin(), m_aContactPoints.end(), &PointLess);
  std::sort(m_aTriggerPoints.begin(), m_aTriggerPoints.end(), &PointLess);
}

void BtUserContactReportWrapper::ReportContacts(btDispatcher* dispatcher) {
  ContactPairPool* pool = m_pScene->GetCurrentContactPool();
  m_aCurrent.clear();

  auto emit = [&](const Touch& touch, uint32_t events, const PointRef* runs, int runCount) {
    const uint32_t wanted =
        (touch.pShapeA->GetFilterData().word2 | touch.pShapeB->GetFilterData().word2) & c_uiContactEvents;
    const uint32_t flags = events & wanted;
    if (flags == 0 || pool == nullptr) return;
    ContactPair pair;
    pair.m_pActorA = touch.pShapeA->GetActor();
    pair.m_pShapeA = touch.pShapeA;
    pair.m_pActorB = touch.pShapeB->GetActor();
    pair.m_pShapeB = touch.pShapeB;
    pair.m_vVelocityA = VelocityOf(touch.pShapeA);
    pair.m_vVelocityB = VelocityOf(touch.pShapeB);
    pair.m_uiMaterialA = touch.pShapeA->GetFilterData().word1;
    pair.m_uiMaterialB = touch.pShapeB->GetFilterData().word1;
    pair.m_uiReportValue = (touch.uiSerialA << 32) ^ touch.uiSerialB;
    pair.m_uiFlags = flags;
    if (runCount > 0) {
      // A height field's surface is the material of the triangle under the
      // pair's first point.
      const btManifoldPoint& first =
          dispatcher->getManifoldByIndexInternal(runs[0].iManifold)->getContactPoint(runs[0].iPoint);
      const int faceA = runs[0].bSwapped ? first.m_index1 : first.m_index0;
      const int faceB = runs[0].bSwapped ? first.m_index0 : first.m_index1;
      if (touch.pShapeA->IsHeightField() && faceA >= 0)
        pair.m_uiMaterialA = touch.pShapeA->GetFaceMask(static_cast<uint32_t>(faceA));
      if (touch.pShapeB->IsHeightField() && faceB >= 0)
        pair.m_uiMaterialB = touch.pShapeB->GetFaceMask(static_cast<uint32_t>(faceB));
    }
    const int firstPoint = pool->GetPointCount();
    ContactPoint* storage = pool->GetNextPoint();
    for (int r = 0; r < runCount; ++r) {
      const btPersistentManifold* manifold = dispatcher->getManifoldByIndexInternal(runs[r].iManifold);
      for (int i = runs[r].iPoint; i < runs[r].iPoint + runs[r].iCount; ++i) {
        const btManifoldPoint& source = manifold->getContactPoint(i);
        ContactPoint point;
        point.m_vPosition = BtUtility::FromBt(source.getPositionWorldOnB());
        const Math::Vector3 normal = BtUtility::FromBt(source.m_normalWorldOnB);
        // Bullet's normal points from the manifold's second body to its first.
        point.m_vNormal = runs[r].bSwapped ? -normal : normal;
        point.m_fImpulse = source.getAppliedImpulse();
        pool->AddContactPoint(point);
      }
    }
    pair.m_iPointCount = pool->GetPointCount() - firstPoint;
    pair.m_pPoints = pair.m_iPointCount > 0 ? storage : nullptr;
    pool->GetPairs().push_back(pair);
  };

  int previous = 0;
  const int points = m_aContactPoints.size();
  for (int i = 0; i < points;) {
    int end = i + 1;
    while (end < points && SameKey(m_aContactPoints[end], m_aContactPoints[i])) ++end;
    const PointRef& ref = m_aContactPoints[i];
    const Touch touch{ref.uiSerialA, ref.uiSerialB, ref.pShapeA, ref.pShapeB, ref.bSleeping};
    while (previous < m_aContacts.size() && KeyLess(m_aContacts[previous], touch)) {
      emit(m_aContacts[previous], ContactPair::E_TOUCH_LOST, nullptr, 0);
      ++previous;
    }
    const bool persists = previous < m_aContacts.size() && SameKey(m_aContacts[previous], touch);
    if (persists) ++previous;
    // Sleeping pairs keep their touch without telling anybody.
    const uint32_t events = persists ? (touch.bSleeping ? 0u : uint32_t(ContactPair::E_TOUCH_PERSISTS))
                                     : uint32_t(ContactPair::E_TOUCH_FOUND);
    emit(touch, events, &m_aContactPoints[i], end - i);
    m_aCurrent.push_back(touch);
    i = end;
  }
  for (; previous < m_aContacts.size(); ++previous) emit(m_aContacts[previous], ContactPair::E_TOUCH_LOST, nullptr, 0);
  m_aContacts.swap(m_aCurrent);
}

void BtUserContactReportWrapper::ReportTriggers() {
  m_aCurrent.clear();
  m_aTriggerReports.clear();
  auto report = [&](const Touch& touch, uint32_t event) {
    TriggerPairReport pair;
    pair.m_pTriggerShape = touch.pShapeA;
    pair.m_pTriggerActor = touch.pShapeA->GetActor();
    pair.m_pOtherShape = touch.pShapeB;
    pair.m_pOtherActor = touch.pShapeB->GetActor();
    pair.m_uiEvents = event;
    m_aTriggerReports.push_back(pair);
  };
  int previous = 0;
  const int points = m_aTriggerPoints.size();
  for (int i = 0; i < points;) {
    int end = i + 1;
    while (end < points && SameKey(m_aTriggerPoints[end], m_aTriggerPoints[i])) ++end;
    const PointRef& ref = m_aTriggerPoints[i];
    const Touch touch{ref.uiSerialA, ref.uiSerialB, ref.pShapeA, ref.pShapeB, ref.bSleeping};
    while (previous < m_aTriggers.size() && KeyLess(m_aTriggers[previous], touch)) {
      report(m_aTriggers[previous], ContactPair::E_TOUCH_LOST);
      ++previous;
    }
    if (previous < m_aTriggers.size() && SameKey(m_aTriggers[previous], touch))
      ++previous;
    else
      report(touch, ContactPair::E_TOUCH_FOUND);
    m_aCurrent.push_back(touch);
    i = end;
  }
  for (; previous < m_aTriggers.size(); ++previous) report(m_aTriggers[previous], ContactPair::E_TOUCH_LOST);
  m_aTriggers.swap(m_aCurrent);
  TriggerCallback* callback = m_pScene->GetTriggerCallback();
  if (callback != nullptr && !m_aTriggerReports.empty())
    callback->OnTrigger(m_aTriggerReports.data(), static_cast<uint32_t>(m_aTriggerReports.size()));
}

void BtUserContactReportWrapper::ForgetShape(const BtShapeWrapper& shape) {
  for (TouchArray* touches : {&m_aContacts, &m_aTriggers}) {
    for (int i = touches->size() - 1; i >= 0; --i) {
      const Touch& touch = (*touches)[i];
      if (touch.pShapeA == &shape || touch.pShapeB == &shape) touches->RemoveAt(i);
    }
  }
}

}  // namespace Arvenne::Physics
