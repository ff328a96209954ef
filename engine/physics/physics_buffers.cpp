#include "engine/physics/physics_buffers.h"

#include <algorithm>
#include <utility>

namespace Arvenne::Physics {

// ---- Q3DBuffer -----------------------------------------------------------------------------

namespace {

// A copy of a shape's data of its own (the mesh object and cooked bytes,
// which never change once made, stay shared).
Core::StrongPtr<SpecificShapeData> CopyShapeData(const Q3DBuffer::ShapeData& shape) {
  const SpecificShapeData* data = shape.m_xData.Get();
  if (data == nullptr) return {};
  switch (shape.m_iType) {
    case Q3DBuffer::ShapeData::E_BOX:
      return QV_NEW(Memory::OT_PhysicsLib) BoxShapeData(static_cast<const BoxShapeData&>(*data));
    case Q3DBuffer::ShapeData::E_SPHERE:
      return QV_NEW(Memory::OT_PhysicsLib) SphereShapeData(static_cast<const SphereShapeData&>(*data));
    case Q3DBuffer::ShapeData::E_CAPSULE:
      return QV_NEW(Memory::OT_PhysicsLib) CapsuleShapeData(static_cast<const CapsuleShapeData&>(*data));
    case Q3DBuffer::ShapeData::E_CONVEX:
      return QV_NEW(Memory::OT_PhysicsLib) ConvexShapeData(static_cast<const ConvexShapeData&>(*data));
    case Q3DBuffer::ShapeData::E_MESH:
      return QV_NEW(Memory::OT_PhysicsLib) MeshShapeData(static_cast<const MeshShapeData&>(*data));
    default:
      return {};
  }
}

Q3DBuffer::ShapeData CopyShape(const Q3DBuffer::ShapeData& shape) {
  Q3DBuffer::ShapeData copy;
  copy.m_iType = shape.m_iType;
  copy.m_mLocalPose = shape.m_mLocalPose;
  copy.m_fParameter = shape.m_fParameter;
  copy.m_xData = CopyShapeData(shape);
  return copy;
}

// The geometry of a triangle-mesh shape's data: its points and triangles, or
// those of its cooked bytes.
bool MeshGeometry(const MeshShapeData& data, MeshShapeData& geometry) {
  if (!data.m_aPoints.empty() || data.m_xCooked.Get() == nullptr || data.m_xCooked->IsEmpty()) {
    geometry.m_aPoints = data.m_aPoints;
    geometry.m_aTriangles = data.m_aTriangles;
    return true;
  }
  CookedMesh mesh;
  if (CookedMesh::Read(data.m_xCooked->GetData(), data.m_xCooked->GetSize(), mesh) != 0) return false;
  geometry.m_aPoints = std::move(mesh.aVertices);
  geometry.m_aTriangles = std::move(mesh.aTriangles);
  return true;
}

// Merges `source` into `destination` (same kind): a mesh's geometry is
// handed to the callback, or appended; any other kind is replaced.
bool MergeShape(const Q3DBuffer::ShapeData& source, Q3DBuffer::ShapeData& destination, BufferMergeCallback& callback) {
  if (source.m_iType != Q3DBuffer::ShapeData::E_MESH || destination.m_iType != Q3DBuffer::ShapeData::E_MESH ||
      source.m_xData.Get() == nullptr) {
    destination = CopyShape(source);
    return true;
  }
  if (destination.m_xData.Get() == nullptr) destination.m_xData = QV_NEW(Memory::OT_PhysicsLib) MeshShapeData();
  auto& into = static_cast<MeshShapeData&>(*destination.m_xData);
  MeshShapeData geometry;
  if (!MeshGeometry(static_cast<const MeshShapeData&>(*source.m_xData), geometry)) return false;
  geometry.m_iSource = static_cast<const MeshShapeData&>(*source.m_xData).m_iSource;
  if (callback.m_pFunction != nullptr) {
    // The callback changes the geometry: what was made of the old one goes.
    into.m_xCooked = nullptr;
    into.m_xMesh = nullptr;
    callback.m_pFunction(callback.m_pContext, geometry, into);
  } else {
    into.Append(geometry);
  }
  return true;
}

}  // namespace

void MeshShapeData::Append(const MeshShapeData& source) {
  const uint32_t base = static_cast<uint32_t>(m_aPoints.size());
  m_aPoints.reserve(m_aPoints.size() + source.m_aPoints.size());
  for (const Math::Vector3& point : source.m_aPoints) m_aPoints.push_back(point);
  m_aTriangles.reserve(m_aTriangles.size() + source.m_aTriangles.size());
  for (const TriangleIndices& triangle : source.m_aTriangles)
    m_aTriangles.push_back(TriangleIndices{triangle.a + base, triangle.b + base, triangle.c + base});
  m_xCooked = nullptr;
  m_xMesh = nullptr;
}

Q3DBuffer::Q3DBuffer(const Q3DBuffer& first, const Q3DBuffer& second) {
  m_uiFirstValue = first.m_uiFirstValue;
  m_uiSecondValue = first.m_uiSecondValue;
  AppendFrom(first, 0);
  m_iActorBaseIndex = m_aActors.size();
  AppendFrom(second, m_aActors.size());
}

void Q3DBuffer::AppendFrom(const Q3DBuffer& source, int32_t actorOffset) {
  m_aActors.reserve(m_aActors.size() + source.m_aActors.size());
  for (const ActorData& actor : source.m_aActors) {
    ActorData& copy = m_aActors.Next();
    copy.m_uiShapeCapacity = actor.m_uiShapeCapacity;
    copy.m_uiShapeCount = actor.m_uiShapeCount;
    copy.m_aShapes.reserve(actor.m_aShapes.size());
    for (const ShapeData& shape : actor.m_aShapes) copy.m_aShapes.push_back(CopyShape(shape));
    copy.m_iActorIndex = actor.m_iActorIndex >= 0 ? actor.m_iActorIndex + actorOffset : actor.m_iActorIndex;
    copy.m_uiValue = actor.m_uiValue;
    copy.m_sNodeName = actor.m_sNodeName;
    copy.m_bRead = actor.m_bRead;
  }
  m_aJoints.reserve(m_aJoints.size() + source.m_aJoints.size());
  for (const JointData& joint : source.m_aJoints) {
    JointData& copy = m_aJoints.Next();
    copy = joint;
    if (copy.m_iActor0 >= 0) copy.m_iActor0 += actorOffset;
    if (copy.m_iActor1 >= 0) copy.m_iActor1 += actorOffset;
  }
}

Q3DBuffer* Q3DBuffer::Clone() const {
  auto* copy = QV_NEW(Memory::OT_PhysicsLib) Q3DBuffer();
  copy->m_uiFirstValue = m_uiFirstValue;
  copy->m_uiSecondValue = m_uiSecondValue;
  copy->m_iActorBaseIndex = m_iActorBaseIndex;
  copy->AppendFrom(*this, 0);
  return copy;
}

int Q3DBuffer::Merge(const Q3DBuffer& source, BufferMergeCallback& callback, bool appendShapes) {
  m_uiFirstValue = source.m_uiFirstValue;
  m_uiSecondValue = source.m_uiSecondValue;
  for (int i = 0; i < source.m_aActors.size(); ++i) {
    const ActorData& from = source.m_aActors[i];
    if (from.m_aShapes.size() != 1) return 0x10000;
    const BufferMergeCallback::Target target =
        i < callback.m_aTargets.size() ? callback.m_aTargets[i] : BufferMergeCallback::Target{m_aActors.size(), 0};
    if (target.m_iActor < 0 || target.m_iActor > PhysicsReader::c_iMaxCount) return 0x10000;
    if (target.m_iActor >= m_aActors.size()) PushActors(target.m_iActor + 1 - m_aActors.size());
    ActorData& into = *GetActor(target.m_iActor);
    const ShapeData& shape = from.m_aShapes[0];
    if (into.m_iActorIndex < 0 && into.m_aShapes.empty()) {
      into.m_sNodeName = from.m_sNodeName;
      into.m_bRead = from.m_bRead;
      into.m_iActorIndex = target.m_iActor;
      into.m_uiValue = from.m_uiValue;
    }
    ShapeData* merged = nullptr;
    if (!appendShapes && target.m_iShape >= 0 && target.m_iShape < into.m_aShapes.size())
      merged = &into.m_aShapes[target.m_iShape];
    if (merged == nullptr) {
      merged = &into.m_aShapes.Next();
      merged->m_iType = shape.m_iType;
      merged->m_mLocalPose = shape.m_mLocalPose;
      merged->m_fParameter = shape.m_fParameter;
      if (shape.m_iType == ShapeData::E_MESH) merged->m_xData = QV_NEW(Memory::OT_PhysicsLib) MeshShapeData();
    }
    if (!MergeShape(shape, *merged, callback)) return 0x10000;
    into.m_uiShapeCount = static_cast<uint32_t>(into.m_aShapes.size());
    into.m_uiShapeCapacity = std::max(into.m_uiShapeCapacity, into.m_uiShapeCount);
  }
  return 0;
}

void Q3DBuffer::Clear() {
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

void QSIBuffer::ActorData::SetMaterial(int count, const Core::StrongPtr<Core::ResourcePtrHolder<Material>>& material) {
  if (count <= 0) return;
  const int first = m_aShapeParameters.size();
  m_aShapeParameters.expand(first + count);
  for (int i = first; i < m_aShapeParameters.size(); ++i) m_aShapeParameters[i].m_xMaterial = material;
}

QSIBuffer::QSIBuffer(const QSIBuffer& other) {
  AppendFrom(other, 0, 0);
  m_iExpectedActorCount = other.m_iExpectedActorCount;
  m_iExpectedJointCount = other.m_iExpectedJointCount;
  m_bActorCountRead = other.m_bActorCountRead;
  m_bJointCountRead = other.m_bJointCountRead;
}

QSIBuffer::QSIBuffer(const QSIBuffer& first, const QSIBuffer& second, int32_t actorOffset, int32_t jointOffset) {
  AppendFrom(first, 0, 0);
  AppendFrom(second, actorOffset, jointOffset);
  m_iExpectedActorCount = m_aActors.size();
  m_iExpectedJointCount = m_aJoints.size();
  m_bActorCountRead = first.m_bActorCountRead || second.m_bActorCountRead;
  m_bJointCountRead = first.m_bJointCountRead || second.m_bJointCountRead;
}

void QSIBuffer::AppendFrom(const QSIBuffer& source, int32_t actorOffset, int32_t jointOffset) {
  m_aActors.reserve(m_aActors.size() + source.m_aActors.size());
  for (const ActorData* actor : source.m_aActors) {
    ActorData& copy = PushActor();
    copy = *actor;
    copy.m_iActorId += actorOffset;
  }
  m_aJoints.reserve(m_aJoints.size() + source.m_aJoints.size());
  for (const JointData* joint : source.m_aJoints) {
    JointData& copy = PushJoint();
    copy.m_iJointId = joint->m_iJointId + jointOffset;
    if (joint->m_xDesc.Get() != nullptr) copy.m_xDesc = joint->m_xDesc->Clone();
  }
}

int QSIBuffer::Merge(const QSIBuffer& source, BufferMergeCallback& callback,
                     const Core::StrongPtr<Core::ResourcePtrHolder<Material>>& material, bool appendShapes) {
  callback.m_aTargets.clear();
  callback.m_aTargets.reserve(source.m_aActors.size());
  for (const ActorData* from : source.m_aActors) {
    if (from->m_aShapeParameters.size() != 1) return 0x10000;
    ShapeParameter parameter = from->m_aShapeParameters[0];
    if (material.Get() != nullptr) parameter.m_xMaterial = material;
    BufferMergeCallback::Target target;
    for (int i = 0; i < m_aActors.size(); ++i) {
      const ActorData& candidate = *m_aActors[i];
      if (!candidate.m_aShapeParameters.empty() &&
          candidate.m_aShapeParameters[0].m_xMaterial.Get() == parameter.m_xMaterial.Get()) {
        target.m_iActor = i;
        break;
      }
    }
    if (target.m_iActor < 0) {
      ActorData& record = PushActor();
      record.m_xBody = from->m_xBody;
      record.m_uiFlags = from->m_uiFlags;
      record.m_iActorId = m_aActors.size() - 1;
      record.m_aShapeParameters.push_back(parameter);
      target.m_iActor = record.m_iActorId;
      target.m_iShape = 0;
    } else if (appendShapes) {
      ActorData& record = *m_aActors[target.m_iActor];
      record.m_aShapeParameters.push_back(parameter);
      target.m_iShape = record.m_aShapeParameters.size() - 1;
    } else {
      m_aActors[target.m_iActor]->m_aShapeParameters[0] = parameter;
      target.m_iShape = 0;
    }
    callback.m_aTargets.push_back(target);
  }
  return 0;
}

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
