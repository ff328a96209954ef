#include "engine/physics/physics_buffers.h"

namespace Arvenne::Physics {

// ---- Q3DBuffer -----------------------------------------------------------------------------

void Q3DBuffer::Start() {
  m_aActors.clear();
  m_aJoints.clear();
  m_uiFirstValue = 0;
  m_uiSecondValue = 0;
  m_iActorBaseIndex = 0;
}

void Q3DBuffer::PushActors(int count) {
  if (count > 0) m_aActors.expand(m_aActors.size() + count);
}

void Q3DBuffer::PushJoints(int count) {
  if (count > 0) m_aJoints.expand(m_aJoints.size() + count);
}

// ---- QSIBuffer -----------------------------------------------------------------------------

void QSIBuffer::Clear() {
  for (ActorData* actor : m_aActors) delete actor;
  for (JointData* joint : m_aJoints) delete joint;
  m_aActors.clear();
  m_aJoints.clear();
  m_iExpectedActorCount = 0;
  m_iExpectedJointCount = 0;
  m_bActorCountRead = false;
  m_bJointCountRead = false;
}

void QSIBuffer::SetExpectedActorCount(int count) {
  m_iExpectedActorCount = count;
  if (count > 0) m_aActors.reserve(count);
}

void QSIBuffer::SetExpectedJointCount(int count) {
  m_iExpectedJointCount = count;
  if (count > 0) m_aJoints.reserve(count);
}

QSIBuffer::ActorData& QSIBuffer::PushActor() {
  ActorData* actor = QV_NEW(Memory::OT_PhysicsLib) ActorData();
  m_aActors.push_back(actor);
  return *actor;
}

QSIBuffer::JointData& QSIBuffer::PushJoint() {
  JointData* joint = QV_NEW(Memory::OT_PhysicsLib) JointData();
  m_aJoints.push_back(joint);
  return *joint;
}

QSIBuffer::ActorData* QSIBuffer::GetActorData(int32_t id) const {
  for (ActorData* actor : m_aActors)
    if (actor->m_iActorId == id) return actor;
  return nullptr;
}

QSIBuffer::JointData* QSIBuffer::GetJointData(int32_t id) const {
  for (JointData* joint : m_aJoints)
    if (joint->m_iJointId == id) return joint;
  return nullptr;
}

// ---- PhysicsReader -------------------------------------------------------------------------

PhysicsReader* PhysicsReader::s_pSingletonInstance = nullptr;

PhysicsReader::~PhysicsReader() {
  if (s_pSingletonInstance == this) s_pSingletonInstance = nullptr;
}

int PhysicsReader::CreateInstance() {
  if (s_pSingletonInstance != nullptr) return 0x10000;
  s_pSingletonInstance = QV_NEW(Memory::OT_PhysicsLib) PhysicsReader();
  return 0;
}

int PhysicsReader::DestroyInstance() {
  if (s_pSingletonInstance == nullptr) return 0x10000;
  delete s_pSingletonInstance;
  s_pSingletonInstance = nullptr;
  return 0;
}

PhysicsReader* PhysicsReader::ReplaceInstance(PhysicsReader* reader) {
  PhysicsReader* previous = s_pSingletonInstance;
  s_pSingletonInstance = reader;
  return previous;
}

}  // namespace Arvenne::Physics
