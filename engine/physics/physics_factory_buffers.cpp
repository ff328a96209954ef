// PhysicsFactory::CreateFromBuffers: the actors, shapes and joints of a model
// from the buffers its physics chunks were read into.
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/string_id.h"
#include "engine/graphics/graph_node.h"
#include "engine/math/transform.h"
#include "engine/physics/actor_group.h"
#include "engine/physics/owner_node.h"
#include "engine/physics/physics_buffers.h"
#include "engine/physics/physics_factory.h"
#include "engine/physics/physics_ragdoll.h"
#include "engine/physics/physics_shape.h"

namespace Arvenne::Physics {

using Core::LOG_PHYSIC;
using Math::Matrix34;
using Math::Vector3;

FactoryBufferCreateDesc::~FactoryBufferCreateDesc() {
  m_xRagDollTarget = nullptr;
  m_xRagDoll = nullptr;
}

namespace {

constexpr const char* c_pFunction = "Arvenne::Physics::PhysicsFactory::CreateFromBuffers";

Matrix34 ToMatrix34(const Math::Matrix44& m) {
  Matrix34 out = Math::M_MATRIX34_IDENTITY;
  for (int c = 0; c < 4; ++c) out.SetColumn(c, m.GetColumn(c));
  return out;
}

Matrix34 Multiply(const Matrix34& a, const Matrix34& b) { return Matrix34(Math::Matrix44(a) * Math::Matrix44(b)); }

// The shape descriptions of one geometry actor, appended to `out`; every
// description made is also appended to `made` (its owner).
int FillShapeDescs(const Q3DBuffer::ActorData& actor, const QSIBuffer::ActorData* parameters,
                   const FactoryBufferCreateDesc& desc, const Matrix34& reference,
                   Array<ShapeDesc*, 0, Memory::OT_PhysicsLib>& out, Array<ShapeDesc*, 0, Memory::OT_PhysicsLib>& made) {
  const float scale = desc.m_fScale;
  Engine* engine = PhysicsFactory::GetGlobals().m_xEngine.Get();
  for (int i = 0; i < actor.m_aShapes.size(); ++i) {
    const Q3DBuffer::ShapeData& data = actor.m_aShapes[i];
    ShapeDesc* shape = nullptr;
    switch (data.m_iType) {
      case Q3DBuffer::ShapeData::E_BOX: {
        shape = QV_NEW(Memory::OT_PhysicsLib) ShapeDesc();
        shape->m_uiKind = Shape::E_BOX;
        shape->m_vBoxSize = static_cast<const BoxShapeData*>(data.m_xData.Get())->m_vDimensions * scale;
        break;
      }
      case Q3DBuffer::ShapeData::E_SPHERE:
        shape = QV_NEW(Memory::OT_PhysicsLib) ShapeDesc();
        shape->m_uiKind = Shape::E_SPHERE;
        shape->m_fSphereRadius = static_cast<const SphereShapeData*>(data.m_xData.Get())->m_fRadius * scale;
        break;
      case Q3DBuffer::ShapeData::E_CAPSULE: {
        const auto* capsule = static_cast<const CapsuleShapeData*>(data.m_xData.Get());
        shape = QV_NEW(Memory::OT_PhysicsLib) ShapeDesc();
        shape->m_uiKind = Shape::E_CAPSULE;
        shape->m_fCapsuleRadius = capsule->m_fRadius * scale;
        shape->m_fCapsuleHeight = capsule->m_fHeight * scale;
        break;
      }
      case Q3DBuffer::ShapeData::E_CONVEX: {
        auto* convex = static_cast<ConvexShapeData*>(data.m_xData.Get());
        if (!convex->m_xMesh) {
          ConvexMeshDesc meshDesc;
          meshDesc.m_pEngine = engine;
          meshDesc.m_uiVertexCount = static_cast<uint32_t>(convex->m_aPoints.size());
          meshDesc.m_pVertices = convex->m_aPoints.data();
          if (PhysicsFactory::CreateConvexMesh(meshDesc, convex->m_xMesh) != 0) return 0x10000;
        }
        shape = QV_NEW(Memory::OT_PhysicsLib) ShapeDesc();
        shape->m_uiKind = Shape::E_CONVEX;
        shape->m_pConvexMesh = convex->m_xMesh.Get();
        break;
      }
      case Q3DBuffer::ShapeData::E_MESH: {
        auto* mesh = static_cast<MeshShapeData*>(data.m_xData.Get());
        if (!mesh->m_xMesh) {
          TriangleMeshDesc meshDesc;
          meshDesc.m_pEngine = engine;
          meshDesc.m_uiVertexCount = static_cast<uint32_t>(mesh->m_aPoints.size());
          meshDesc.m_pVertices = mesh->m_aPoints.data();
          meshDesc.m_uiTriangleCount = static_cast<uint32_t>(mesh->m_aTriangles.size());
          meshDesc.m_pIndices = reinterpret_cast<const uint32_t*>(mesh->m_aTriangles.data());
          if (PhysicsFactory::CreateTriangleMesh(meshDesc, mesh->m_xMesh) != 0) return 0x10000;
        }
        shape = QV_NEW(Memory::OT_PhysicsLib) ShapeDesc();
        shape->m_uiKind = Shape::E_TRIANGLE_MESH;
        shape->m_pTriangleMesh = mesh->m_xMesh.Get();
        break;
      }
      default:
        QV_LOG_ERROR(LOG_PHYSIC, c_pFunction, "Shape type not supported : %d", data.m_iType);
        continue;
    }
    made.push_back(shape);
    Matrix34 pose = Multiply(reference, ToMatrix34(data.m_mLocalPose));
    if (scale != 1.0f) pose.SetColumn(3, pose.GetColumn(3) * scale);
    shape->m_mLocalTransform = pose;
    if (data.m_fParameter != -1.0f) shape->m_fShapeParameter = data.m_fParameter;
    if ((desc.m_uiFlags & FactoryBufferCreateDesc::E_MARK_SHAPES) != 0) shape->m_uiFlags |= Shape::E_FLAG_FROM_DATA;
    const QSIBuffer::ShapeParameter* parameter =
        parameters != nullptr && i < parameters->m_aShapeParameters.size() ? &parameters->m_aShapeParameters[i] : nullptr;
    if (parameter != nullptr && parameter->m_iCollisionGroup >= 0) shape->m_iCollisionGroup = parameter->m_iCollisionGroup;
    if (desc.m_iCollisionGroupOverride != -1) shape->m_iCollisionGroup = desc.m_iCollisionGroupOverride;
    if (parameter != nullptr && parameter->m_xMaterial && parameter->m_xMaterial->Get() != nullptr)
      shape->m_aMaterials.push_back(parameter->m_xMaterial->Get());
    out.push_back(shape);
  }
  return 0;
}

void FreeDescs(Array<ShapeDesc*, 0, Memory::OT_PhysicsLib>& descs) {
  for (ShapeDesc* shape : descs) delete shape;
  descs.clear();
}

// One joint of the geometry between the actors made for it.
int MakeJoint(const Q3DBuffer::JointData& data, const QSIBuffer& parameters, const FactoryBufferCreateDesc& desc,
              const Array<Actor*, 0, Memory::OT_PhysicsLib>& actors,
              const Array<Graphics::GraphNode*, 0, Memory::OT_PhysicsLib>& nodes) {
  const QSIBuffer::JointData* record = parameters.GetJointData(data.m_iParameterId);
  if (record == nullptr || !record->m_xDesc) {
    QV_LOG_ERROR(LOG_PHYSIC, c_pFunction, "No joint description %d", data.m_iParameterId);
    return 0x10000;
  }
  const int32_t indices[2] = {data.m_iActor0, data.m_iActor1};
  for (int32_t index : indices) {
    if (index < -1 || index >= actors.size()) {
      QV_LOG_ERROR(LOG_PHYSIC, c_pFunction, "Joint actor index %d outside the group", index);
      return 0x10000;
    }
  }
  if (indices[0] == -1 && indices[1] == -1) {
    QV_LOG_ERROR(LOG_PHYSIC, c_pFunction, "A joint needs at least one actor");
    return 0x10000;
  }
  Core::StrongPtr<JointDesc> copy(record->m_xDesc->Clone());
  copy->m_pScene = desc.m_pScene;
  const float* f = data.m_afFrames;
  for (int side = 0; side < 2; ++side) {
    copy->m_avLocalAnchor[side] = Vector3(f[3 * side], f[3 * side + 1], f[3 * side + 2]);
    copy->m_avLocalAxis[side] = Vector3(f[6 + 3 * side], f[7 + 3 * side], f[8 + 3 * side]);
    copy->m_avLocalNormal[side] = Vector3(f[12 + 3 * side], f[13 + 3 * side], f[14 + 3 * side]);
  }
  copy->m_sName = data.m_sName;
  for (int side = 0; side < 2; ++side) copy->m_apActors[side] = indices[side] >= 0 ? actors[indices[side]] : nullptr;
  if (indices[0] == -1 || indices[1] == -1) {
    // Attached to the world: the world side's anchor is the actor node's
    // position, the actor side's its origin.
    const int actorSide = indices[0] == -1 ? 1 : 0;
    const Graphics::GraphNode* node = nodes[indices[actorSide]];
    copy->m_avLocalAnchor[1 - actorSide] = node != nullptr ? OwnerWorldMatrix(*node).GetTranslation() : Vector3(0, 0, 0);
    copy->m_avLocalAnchor[actorSide] = Vector3(0.0f, 0.0f, 0.0f);
  } else {
    copy->m_avLocalAnchor[0] *= desc.m_fScale;
    copy->m_avLocalAnchor[1] *= desc.m_fScale;
  }
  Joint* joint = nullptr;
  const int result = PhysicsFactory::CreateJoint(*copy, joint);
  if (result != 0) return result;
  if ((desc.m_uiFlags & FactoryBufferCreateDesc::E_RECORD_JOINTS) != 0 && !copy->m_sName.empty() &&
      desc.m_pActorGroup != nullptr)
    desc.m_pActorGroup->GetJointTable()[copy->m_sName] = Core::StrongPtr<Joint>(joint);
  if (desc.m_xRagDoll && (copy->m_uiFlags & JointDesc::E_RAGDOLL) != 0) desc.m_xRagDoll->_AddJoint(*joint);
  return 0;
}

}  // namespace

void PhysicsFactory::EraseShapeDesc() { FreeDescs(GetGlobals().m_aShapeDescs); }

int PhysicsFactory::CreateFromBuffers(const Q3DBuffer& geometry, const QSIBuffer& parameters,
                                      FactoryBufferCreateDesc& desc, ActorDesc* actorDesc,
                                      Graphics::GraphNode* reference) {
  const Q3DBuffer::ActorArray& actors = geometry.GetActors();
  const bool groupMode = actors.size() > 1 && desc.m_pActorGroup != nullptr;
  if (!groupMode && actorDesc == nullptr) {
    QV_LOG_ERROR(LOG_PHYSIC, c_pFunction, "A single actor needs the caller's actor description");
    return 0x10000;
  }
  if (groupMode) desc.m_pActorGroup->ReserveAdditionalActorMemory(static_cast<uint32_t>(actors.size()));
  Array<Actor*, 0, Memory::OT_PhysicsLib> made;
  Array<Graphics::GraphNode*, 0, Memory::OT_PhysicsLib> nodes;
  for (const Q3DBuffer::ActorData& actor : actors) {
    if (!actor.m_bRead) {
      QV_LOG_ERROR(LOG_PHYSIC, c_pFunction, "A physical actor of the model was not read");
      return 0x10000;
    }
    const QSIBuffer::ActorData* record = parameters.GetActorData(actor.m_iActorIndex);
    Graphics::GraphNode* node =
        desc.m_pRootNode != nullptr ? desc.m_pRootNode->Find(StringId(actor.m_sNodeName.c_str())) : nullptr;
    if (node == nullptr) {
      QV_LOG_ERROR(LOG_PHYSIC, c_pFunction, "No node '%s' for a physical actor", actor.m_sNodeName.c_str());
      return 0x10000;
    }
    if (Graphics::GraphNode* parent = node->GetParentNode()) parent->Update();
    node->Update();
    nodes.push_back(node);

    if (!groupMode) {
      Graphics::GraphNode* base = reference != nullptr ? reference : actorDesc->m_pOwner;
      Matrix34 relative = OwnerWorldMatrix(*node);
      if (base != nullptr) {
        Matrix34 inverse;
        const Matrix34 baseWorld = OwnerWorldMatrix(*base);
        Math::Matrix34InverseTRS(&inverse, &baseWorld);
        relative = Multiply(inverse, relative);
      }
      const int result = FillShapeDescs(actor, record, desc, relative, actorDesc->m_aShapeDescs, GetGlobals().m_aShapeDescs);
      if (result != 0) return result;
      continue;
    }

    ActorDesc fresh;
    fresh.m_pOwner = node;
    fresh.m_pScene = desc.m_pScene;
    fresh.m_xGlobalPose = Math::Matrix44(OwnerWorldMatrix(*node));
    BodyDesc body;
    if (actorDesc != nullptr && actorDesc->m_pBodyDesc != nullptr) {
      body = *actorDesc->m_pBodyDesc;
      if (record != nullptr && (record->m_uiFlags & QSIBuffer::ActorData::E_HAS_BODY) != 0) {
        body = record->m_xBody;
        body.m_uiFlags = actorDesc->m_pBodyDesc->m_uiFlags;
      }
      fresh.m_pBodyDesc = &body;
    }
    Array<ShapeDesc*, 0, Memory::OT_PhysicsLib> owned;
    int result = FillShapeDescs(actor, record, desc, Math::M_MATRIX34_IDENTITY, fresh.m_aShapeDescs, owned);
    Actor* created = result == 0 ? CreateActor(fresh) : nullptr;
    if (desc.m_bKeepShapeDescs)
      GetGlobals().m_aShapeDescs.Append(owned.data(), owned.size());
    else
      FreeDescs(owned);
    if (created == nullptr) {
      QV_LOG_ERROR(LOG_PHYSIC, c_pFunction, "Cannot create the physical actor of the node '%s'",
                   actor.m_sNodeName.c_str());
      return 0x10000;
    }
    desc.m_pActorGroup->AddActor(*created);
    made.push_back(created);
    if (!desc.m_bKeepShapeDescs) EraseShapeDesc();
  }
  if (!groupMode) return 0;
  for (const Q3DBuffer::JointData& joint : geometry.GetJoints()) {
    if (!joint.m_bRead) {
      QV_LOG_ERROR(LOG_PHYSIC, c_pFunction, "A joint of the model was not read");
      return 0x10000;
    }
    const int result = MakeJoint(joint, parameters, desc, made, nodes);
    if (result != 0) return result;
  }
  return 0;
}

}  // namespace Arvenne::Physics
