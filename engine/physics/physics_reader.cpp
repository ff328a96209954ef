// The chunk readers of PhysicsReader: the physics chunks of mesh files
// ("PhHe", "PhAc", "PhJs") into a Q3DBuffer and of scene-instance files
// ("PhAC", "PhAc", "PhJC", "PhJo") into a QSIBuffer.
//
// A versioned block is a 16-bit content version, its values, and the end
// marker the content-version reader checks. Files are outside input: every
// count is checked against the bytes left before anything is allocated for
// it, every index against what it indexes, every float for being finite.
#include <cmath>

#include "engine/core/log.h"
#include "engine/devtools/content_version_reader.h"
#include "engine/filesystem/virtual_file.h"
#include "engine/physics/physics_buffers.h"
#include "engine/physics/physics_engine.h"
#include "engine/physics/physics_factory.h"

namespace Arvenne::Physics {

using Core::LOG_PHYSIC;
using Core::VirtualFile;

namespace {

// The smallest record of each kind, for the counts' checks.
constexpr uint32_t c_uiMinShapeBytes = 4 + 64 + 4 + 2 + 4 + 2;
constexpr uint32_t c_uiJointBytes = 4 + 8 + 18 * 4;
constexpr uint32_t c_uiMinShapeParameterBytes = 2 + 12 + 2;

uint32_t BytesLeft(const VirtualFile* file) {
  const uint32_t size = file->GetSize(), position = file->Tell();
  return position < size ? size - position : 0;
}

bool ReadI32(VirtualFile* file, int32_t& value) {
  uint32_t got = 0;
  return file->Read32(&value, 4, &got) == 0 && got == 4;
}

bool ReadF32(VirtualFile* file, float& value) {
  uint32_t got = 0;
  return file->Read32(&value, 4, &got) == 0 && got == 4 && std::isfinite(value);
}

bool ReadFloats(VirtualFile* file, float* values, int count) {
  for (int i = 0; i < count; ++i)
    if (!ReadF32(file, values[i])) return false;
  return true;
}

// Every refusal names the file it was found in and the reason.
int Refuse(const VirtualFile* file, const char* function, const char* what) {
  QV_LOG_ERROR(LOG_PHYSIC, function, "Physics data of %s refused: %s", file != nullptr ? file->GetFilePath().c_str() : "?",
               what);
  return 0x10000;
}

// A versioned block: the version is read on entry; Close checks the end
// marker of a block read whole.
class Block {
 public:
  explicit Block(VirtualFile* file) : m_bUsable(BytesLeft(file) >= 2), m_xReader(m_bUsable ? file : nullptr) {}
  ~Block() { m_xReader.DestroyWithoutCheck(); }
  Block(const Block&) = delete;
  Block& operator=(const Block&) = delete;
  bool IsUsable() const { return m_bUsable; }
  unsigned Version() const { return m_xReader; }
  void Close() { m_xReader.Destroy(); }

 private:
  bool m_bUsable;
  Core::ContentVersionReader m_xReader;
};

void SetParam(WrapperParam<float>& param, float value) { param.Set(value); }

}  // namespace

bool PhysicsReader::HasDefaultScene() const {
  if (m_pDefaultScene != nullptr) return true;
  QV_LOG_ERROR(LOG_PHYSIC, "Arvenne::Physics::PhysicsReader", "Physics : No default scene was set before loading scene data");
  return false;
}

// ---- mesh files ---------------------------------------------------------------------------

int PhysicsReader::ReadPhyHeader(VirtualFile* file, Q3DBuffer& buffer) {
  constexpr const char* c_pFunction = "Arvenne::Physics::PhysicsReader::ReadPhyHeader";
  if (file == nullptr || !HasDefaultScene()) return 0x10000;
  Block block(file);
  int32_t count = 0;
  if (!block.IsUsable() || !ReadI32(file, count)) return Refuse(file, c_pFunction, "truncated header");
  if (count < 0 || count > c_iMaxCount || buffer.GetActors().size() + count > c_iMaxCount)
    return Refuse(file, c_pFunction, "actor count out of range");
  block.Close();
  buffer.SetActorBaseIndex(buffer.GetActors().size());
  buffer.PushActors(count);
  return 0;
}

int PhysicsReader::ReadPhyShape(VirtualFile* file, Q3DBuffer::ShapeData& shape) {
  constexpr const char* c_pFunction = "Arvenne::Physics::PhysicsReader::ReadPhyShape";
  int32_t type = 0;
  if (!ReadI32(file, type)) return Refuse(file, c_pFunction, "truncated shape");
  if (type != I_SHAPE_BOX_ID && type != I_SHAPE_SPHERE_ID && type != I_SHAPE_CONVEX_ID && type != I_SHAPE_MESH_ID &&
      type != I_SHAPE_CAPSULE_ID) {
    QV_LOG_ERROR(LOG_PHYSIC, c_pFunction, "Physic Shape type not supported : %u", static_cast<uint32_t>(type));
    return 0x10000;
  }
  // The file stores the transpose: element (r, c) at c × 4 + r.
  float pose[16];
  if (!ReadFloats(file, pose, 16)) return Refuse(file, c_pFunction, "shape pose truncated or not finite");
  Math::Matrix44 local;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) local.m[r * 4 + c] = pose[c * 4 + r];
  float parameter = -1.0f;
  if (!ReadF32(file, parameter)) return Refuse(file, c_pFunction, "shape parameter truncated");
  Block block(file);
  if (!block.IsUsable()) return Refuse(file, c_pFunction, "shape data truncated");
  Core::StrongPtr<SpecificShapeData> data;
  switch (type) {
    case I_SHAPE_BOX_ID: {
      auto* box = QV_NEW(Memory::OT_PhysicsLib) BoxShapeData();
      data = box;
      float size[3];
      if (!ReadFloats(file, size, 3)) return Refuse(file, c_pFunction, "box truncated");
      box->m_vDimensions = Math::Vector3(size[0], size[1], size[2]);
      break;
    }
    case I_SHAPE_SPHERE_ID: {
      auto* sphere = QV_NEW(Memory::OT_PhysicsLib) SphereShapeData();
      data = sphere;
      if (!ReadF32(file, sphere->m_fRadius)) return Refuse(file, c_pFunction, "sphere truncated");
      break;
    }
    case I_SHAPE_CAPSULE_ID: {
      auto* capsule = QV_NEW(Memory::OT_PhysicsLib) CapsuleShapeData();
      data = capsule;
      if (!ReadF32(file, capsule->m_fRadius) || !ReadF32(file, capsule->m_fHeight))
        return Refuse(file, c_pFunction, "capsule truncated");
      break;
    }
    default: {
      Engine* engine = PhysicsFactory::GetGlobals().m_xEngine.Get();
      if (engine == nullptr) return Refuse(file, c_pFunction, "meshes need a physics engine");
      int32_t source = 0, cooked = 0;
      if (!ReadI32(file, source) || !ReadI32(file, cooked)) return Refuse(file, c_pFunction, "mesh truncated");
      Core::StrongPtr<CookedData> bytes;
      VertexArray points;
      TriangleArray triangles;
      if (cooked != 0) {
        int32_t size = 0;
        if (!ReadI32(file, size) || size <= 0 || static_cast<uint32_t>(size) > BytesLeft(file))
          return Refuse(file, c_pFunction, "cooked size beyond the data");
        bytes = QV_NEW(Memory::OT_PhysicsLib) CookedData();
        auto* copy = static_cast<uint8_t*>(QV_ALLOC(static_cast<uint32_t>(size), 16, Memory::OT_PhysX));
        uint32_t got = 0;
        if (file->Read(copy, static_cast<uint32_t>(size), &got) != 0 || got != static_cast<uint32_t>(size)) {
          QV_FREE(copy);
          return Refuse(file, c_pFunction, "cooked data truncated");
        }
        bytes->Adopt(copy, static_cast<uint32_t>(size));
      } else {
        int32_t count = 0;
        if (!ReadI32(file, count) || count < 0 || static_cast<uint64_t>(count) * 12 > BytesLeft(file))
          return Refuse(file, c_pFunction, "point count beyond the data");
        points.resize(count);
        for (Math::Vector3& point : points) {
          float xyz[3];
          if (!ReadFloats(file, xyz, 3)) return Refuse(file, c_pFunction, "point not finite");
          point = Math::Vector3(xyz[0], xyz[1], xyz[2]);
        }
        if (type == I_SHAPE_MESH_ID) {
          int32_t triangleCount = 0;
          if (!ReadI32(file, triangleCount) || triangleCount < 0 ||
              static_cast<uint64_t>(triangleCount) * 12 > BytesLeft(file))
            return Refuse(file, c_pFunction, "triangle count beyond the data");
          triangles.resize(triangleCount);
          for (TriangleIndices& triangle : triangles) {
            uint32_t got = 0;
            if (file->Read32(&triangle, 12, &got) != 0 || got != 12) return Refuse(file, c_pFunction, "triangles truncated");
            const uint32_t limit = static_cast<uint32_t>(count);
            if (triangle.a >= limit || triangle.b >= limit || triangle.c >= limit)
              return Refuse(file, c_pFunction, "triangle index beyond the points");
          }
        }
      }
      if (type == I_SHAPE_CONVEX_ID) {
        auto* convex = QV_NEW(Memory::OT_PhysicsLib) ConvexShapeData();
        data = convex;
        convex->m_iSource = source;
        convex->m_xCooked = bytes;
        convex->m_aPoints = std::move(points);
        if (bytes) {
          ConvexMeshDesc desc;
          desc.m_pEngine = engine;
          desc.m_xCookedData = bytes;
          if (PhysicsFactory::CreateConvexMesh(desc, convex->m_xMesh) != 0)
            return Refuse(file, c_pFunction, "cooked convex mesh unusable");
        }
      } else {
        auto* mesh = QV_NEW(Memory::OT_PhysicsLib) MeshShapeData();
        data = mesh;
        mesh->m_iSource = source;
        mesh->m_xCooked = bytes;
        mesh->m_aPoints = std::move(points);
        mesh->m_aTriangles = std::move(triangles);
        if (bytes) {
          TriangleMeshDesc desc;
          desc.m_pEngine = engine;
          desc.m_xCookedData = bytes;
          if (PhysicsFactory::CreateTriangleMesh(desc, mesh->m_xMesh) != 0)
            return Refuse(file, c_pFunction, "cooked triangle mesh unusable");
        }
      }
      break;
    }
  }
  block.Close();
  shape.m_iType = type;
  shape.m_mLocalPose = local;
  shape.m_fParameter = parameter;
  shape.m_xData = data;
  return 0;
}

int PhysicsReader::ReadPhyActorNode(VirtualFile* file, Q3DBuffer& buffer, const char* nodeName) {
  constexpr const char* c_pFunction = "Arvenne::Physics::PhysicsReader::ReadPhyActorNode";
  if (file == nullptr || !HasDefaultScene()) return 0x10000;
  Block block(file);
  if (!block.IsUsable() || block.Version() != 2) return Refuse(file, c_pFunction, "actor chunk of an unknown version");
  int32_t index = 0, shapeCount = 0;
  if (!ReadI32(file, index) || !ReadI32(file, shapeCount)) return Refuse(file, c_pFunction, "truncated actor");
  const int64_t absolute = static_cast<int64_t>(buffer.GetActorBaseIndex()) + index;
  if (index < 0 || absolute >= buffer.GetActors().size()) return Refuse(file, c_pFunction, "actor index out of range");
  if (shapeCount < 0 || static_cast<uint64_t>(shapeCount) * c_uiMinShapeBytes > BytesLeft(file))
    return Refuse(file, c_pFunction, "shape count beyond the data");
  Q3DBuffer::ActorData& actor = buffer.GetActors()[static_cast<int>(absolute)];
  Array<Q3DBuffer::ShapeData, 0, Memory::OT_PhysicsLib> shapes;
  shapes.resize(shapeCount);
  for (Q3DBuffer::ShapeData& shape : shapes) {
    const int result = ReadPhyShape(file, shape);
    if (result != 0) return result;
  }
  block.Close();
  actor.m_iActorIndex = static_cast<int32_t>(absolute);
  actor.m_sNodeName = nodeName != nullptr ? nodeName : "";
  actor.m_aShapes = std::move(shapes);
  actor.m_uiShapeCount = actor.m_uiShapeCapacity = static_cast<uint32_t>(shapeCount);
  actor.m_bRead = true;
  return 0;
}

int PhysicsReader::ReadPhyJoints(VirtualFile* file, Q3DBuffer& buffer) {
  constexpr const char* c_pFunction = "Arvenne::Physics::PhysicsReader::ReadPhyJoints";
  if (file == nullptr || !HasDefaultScene()) return 0x10000;
  Block block(file);
  int32_t count = 0;
  if (!block.IsUsable() || !ReadI32(file, count)) {
    Refuse(file, c_pFunction, "joint count unreadable");
    return 0x1000A;
  }
  if (count < 0 || static_cast<uint64_t>(count) * c_uiJointBytes > BytesLeft(file))
    return Refuse(file, c_pFunction, "joint count beyond the data");
  const int first = buffer.GetJoints().size();
  buffer.PushJoints(count);
  const int32_t base = buffer.GetActorBaseIndex();
  for (int i = first; i < first + count; ++i) {
    Q3DBuffer::JointData& joint = buffer.GetJoints()[i];
    int32_t parameter = 0, actor0 = 0, actor1 = 0;
    if (!ReadI32(file, parameter) || !ReadI32(file, actor0) || !ReadI32(file, actor1) ||
        !ReadFloats(file, joint.m_afFrames, 18))
      return Refuse(file, c_pFunction, "joint truncated or not finite");
    joint.m_iParameterId = parameter;
    joint.m_iActor0 = actor0 >= 0 ? actor0 + base : -1;
    joint.m_iActor1 = actor1 >= 0 ? actor1 + base : -1;
    joint.m_bRead = true;
  }
  block.Close();
  return 0;
}

// ---- scene-instance files -------------------------------------------------------------------

int PhysicsReader::ReadPhyActorNodeCount(VirtualFile* file, QSIBuffer& buffer) {
  constexpr const char* c_pFunction = "Arvenne::Physics::PhysicsReader::ReadPhyActorNodeCount";
  if (file == nullptr) return 0x10000;
  Block block(file);
  int32_t count = 0;
  if (!block.IsUsable() || !ReadI32(file, count) || count < 0 || count > c_iMaxCount)
    return Refuse(file, c_pFunction, "actor count unreadable or out of range");
  block.Close();
  if (buffer.AreActorsRead()) return 0;
  buffer.SetExpectedActorCount(count);
  buffer.SetActorsRead();
  return 0;
}

int PhysicsReader::ReadPhyJointCount(VirtualFile* file, QSIBuffer& buffer) {
  constexpr const char* c_pFunction = "Arvenne::Physics::PhysicsReader::ReadPhyJointCount";
  if (file == nullptr) return 0x10000;
  Block block(file);
  int32_t count = 0;
  if (!block.IsUsable() || !ReadI32(file, count) || count < 0 || count > c_iMaxCount)
    return Refuse(file, c_pFunction, "joint count unreadable or out of range");
  block.Close();
  if (buffer.AreJointsRead()) return 0;
  buffer.SetExpectedJointCount(count);
  buffer.SetJointsRead();
  return 0;
}

int PhysicsReader::ReadPhyActorNodeParams(VirtualFile* file, QSIBuffer& buffer) {
  constexpr const char* c_pFunction = "Arvenne::Physics::PhysicsReader::ReadPhyActorNodeParams";
  if (file == nullptr || !HasDefaultScene()) return 0x10000;
  if (buffer.AreActorsRead() && buffer.IsActorCountReached()) return 0;
  Block block(file);
  int32_t id = 0, hasBody = 0;
  if (!block.IsUsable() || !ReadI32(file, id) || !ReadI32(file, hasBody)) return Refuse(file, c_pFunction, "truncated actor");
  QSIBuffer::ActorData record;
  if (hasBody != 0) {
    Block body(file);
    float values[5];
    if (!body.IsUsable() || !ReadFloats(file, values, 5)) return Refuse(file, c_pFunction, "body truncated or not finite");
    body.Close();
    record.m_xBody.m_fMass = values[0];
    record.m_xBody.m_fLinearDamping = values[1];
    record.m_xBody.m_fAngularDamping = values[2];
    record.m_xBody.m_fSleepLinearVelocity = values[3];
    record.m_xBody.m_fSleepAngularVelocity = values[4];
    record.m_uiFlags |= QSIBuffer::ActorData::E_HAS_BODY;
  }
  int32_t count = 0;
  if (!ReadI32(file, count) || count < 0 ||
      static_cast<uint64_t>(count) * c_uiMinShapeParameterBytes > BytesLeft(file))
    return Refuse(file, c_pFunction, "shape parameter count beyond the data");
  record.m_aShapeParameters.resize(count);
  for (QSIBuffer::ShapeParameter& parameter : record.m_aShapeParameters) {
    Block entry(file);
    if (!entry.IsUsable() || !ReadI32(file, parameter.m_iMaterialIndex) || !ReadI32(file, parameter.m_iFourthValue) ||
        !ReadI32(file, parameter.m_iCollisionGroup))
      return Refuse(file, c_pFunction, "shape parameter truncated");
    entry.Close();
  }
  block.Close();
  record.m_iActorId = id;
  QSIBuffer::ActorData& actor = buffer.PushActor();
  actor.m_xBody = record.m_xBody;
  actor.m_aShapeParameters = std::move(record.m_aShapeParameters);
  actor.m_iActorId = record.m_iActorId;
  actor.m_uiFlags = record.m_uiFlags;
  return 0;
}

int PhysicsReader::ReadPhyJointD6(VirtualFile* file, D6JointDesc& desc) {
  constexpr const char* c_pFunction = "Arvenne::Physics::PhysicsReader::ReadPhyJointD6";
  Block block(file);
  int32_t flags = 0, motions = 0;
  if (!block.IsUsable() || !ReadI32(file, flags) || !ReadI32(file, motions)) return Refuse(file, c_pFunction, "truncated");
  desc.m_uiD6Flags = static_cast<uint32_t>(flags);
  desc.m_uiMotions = static_cast<uint32_t>(motions) & 0xFFFu;
  auto plain = [&](D6JointDesc::LimitSoftDesc& limit) {
    Block soft(file);
    float values[4];
    if (!soft.IsUsable() || !ReadFloats(file, values, 4)) return false;
    SetParam(limit.m_xValue, values[0]);
    SetParam(limit.m_xRestitution, values[1]);
    SetParam(limit.m_xStiffness, values[2]);
    SetParam(limit.m_xDamping, values[3]);
    soft.Close();
    return true;
  };
  auto extended = [&](D6JointDesc::LimitSoftExDesc& limit) {
    Block soft(file);
    float values[5];
    if (!soft.IsUsable() || !ReadFloats(file, values, 5)) return false;
    SetParam(limit.m_xLow, values[0]);
    SetParam(limit.m_xHigh, values[1]);
    SetParam(limit.m_xRestitution, values[2]);
    SetParam(limit.m_xStiffness, values[3]);
    SetParam(limit.m_xDamping, values[4]);
    soft.Close();
    return true;
  };
  if (!plain(desc.m_xLinearLimit) || !extended(desc.m_xSwing1Limit) || !extended(desc.m_xSwing2Limit) ||
      !plain(desc.m_xTwistHighLimit) || !plain(desc.m_xTwistLowLimit))
    return Refuse(file, c_pFunction, "soft limit truncated or not finite");
  for (D6JointDesc::DriveDesc& drive : desc.m_axDrives) {
    Block block6(file);
    float values[3];
    if (!block6.IsUsable() || !ReadI32(file, drive.m_iDriveType) || !ReadFloats(file, values, 3))
      return Refuse(file, c_pFunction, "drive truncated or not finite");
    SetParam(drive.m_xStiffness, values[0]);
    SetParam(drive.m_xDamping, values[1]);
    SetParam(drive.m_xForceLimit, values[2]);
    block6.Close();
  }
  float targets[13];
  if (!ReadFloats(file, targets, 13)) return Refuse(file, c_pFunction, "drive targets truncated or not finite");
  desc.m_vDrivePosition = Math::Vector3(targets[0], targets[1], targets[2]);
  desc.m_qDriveOrientation = Math::Quaternion(targets[3], targets[4], targets[5], targets[6]);
  desc.m_vDriveLinearVelocity = Math::Vector3(targets[7], targets[8], targets[9]);
  desc.m_vDriveAngularVelocity = Math::Vector3(targets[10], targets[11], targets[12]);
  float first = 0.0f, second = 0.0f;
  if (!ReadF32(file, first) || !ReadF32(file, second)) return Refuse(file, c_pFunction, "truncated");
  if (first >= 0.0f) desc.m_xProjectionLinearTolerance.Set(first);
  if (second >= 0.0f) desc.m_xProjectionAngularTolerance.Set(second);
  if ((desc.m_uiD6Flags & D6JointDesc::E_THIRD_VALUE) != 0) {
    float third = 0.0f;
    if (!ReadF32(file, third)) return Refuse(file, c_pFunction, "truncated");
    if (third != -1.0f) desc.m_xSwingContactDistance.Set(third);
  }
  if (!ReadF32(file, desc.m_fDriveStiffnessScale)) return Refuse(file, c_pFunction, "truncated");
  block.Close();
  return 0;
}

// ---- joint record blocks ------------------------------------------------------------------

int PhysicsReader::ReadJointLimitDesc(VirtualFile* file, Joint::LimitDesc& desc) {
  if (file == nullptr) return 0x10000;
  Block block(file);
  float values[2];
  if (!block.IsUsable() || !ReadFloats(file, values, 2))
    return Refuse(file, "Arvenne::Physics::PhysicsReader::ReadJointLimitDesc", "limit truncated or not finite");
  block.Close();
  desc.m_fRestitution = values[0];
  desc.m_fValue = values[1];
  return 0;
}

int PhysicsReader::ReadJointLimitPairDesc(VirtualFile* file, Joint::LimitPairDesc& desc) {
  if (file == nullptr) return 0x10000;
  Block block(file);
  float values[4];
  if (!block.IsUsable() || !ReadFloats(file, values, 4))
    return Refuse(file, "Arvenne::Physics::PhysicsReader::ReadJointLimitPairDesc", "limit pair truncated or not finite");
  block.Close();
  desc.m_xLow.m_fRestitution = values[0];
  desc.m_xLow.m_fValue = values[1];
  desc.m_xHigh.m_fRestitution = values[2];
  desc.m_xHigh.m_fValue = values[3];
  return 0;
}

int PhysicsReader::ReadJointMotorDesc(VirtualFile* file, Joint::MotorDesc& desc) {
  if (file == nullptr) return 0x10000;
  Block block(file);
  int32_t freeSpin = 0;
  float values[2];
  if (!block.IsUsable() || !ReadI32(file, freeSpin) || !ReadFloats(file, values, 2))
    return Refuse(file, "Arvenne::Physics::PhysicsReader::ReadJointMotorDesc", "motor truncated or not finite");
  block.Close();
  desc.m_bFreeSpin = freeSpin != 0;
  desc.m_fMaxForce = values[0];
  desc.m_fVelocityTarget = values[1];
  return 0;
}

int PhysicsReader::ReadJointSpringDesc(VirtualFile* file, Joint::SpringDesc& desc) {
  if (file == nullptr) return 0x10000;
  Block block(file);
  float values[3];
  if (!block.IsUsable() || !ReadFloats(file, values, 3))
    return Refuse(file, "Arvenne::Physics::PhysicsReader::ReadJointSpringDesc", "spring truncated or not finite");
  block.Close();
  desc.m_fDamper = values[0];
  desc.m_fSpring = values[1];
  desc.m_fTargetValue = values[2];
  return 0;
}

int PhysicsReader::ReadPhyJointParams(VirtualFile* file, QSIBuffer& buffer) {
  constexpr const char* c_pFunction = "Arvenne::Physics::PhysicsReader::ReadPhyJointParams";
  if (file == nullptr || !HasDefaultScene()) return 0x10000;
  if (buffer.AreJointsRead() && buffer.IsJointCountReached()) return 0;
  Block block(file);
  int32_t id = 0, type = 0;
  if (!block.IsUsable() || !ReadI32(file, id) || !ReadI32(file, type)) return Refuse(file, c_pFunction, "truncated joint");
  Core::StrongPtr<JointDesc> desc;
  switch (type) {
    case 1: desc = QV_NEW(Memory::OT_PhysicsLib) RevoluteJointDesc(); break;
    case 3: desc = QV_NEW(Memory::OT_PhysicsLib) PrismaticJointDesc(); break;
    case 4: desc = QV_NEW(Memory::OT_PhysicsLib) CylindricalJointDesc(); break;
    case 5: desc = QV_NEW(Memory::OT_PhysicsLib) D6JointDesc(); break;
    case 2: return Refuse(file, c_pFunction, "spherical joints are not read from files");
    default:
      QV_LOG_ERROR(LOG_PHYSIC, c_pFunction, "Physic Joint type not supported : %u", static_cast<uint32_t>(type));
      return 0x10000;
  }
  if (type == 5) {
    const int result = ReadPhyJointD6(file, static_cast<D6JointDesc&>(*desc));
    if (result != 0) return result;
  } else {
    Block empty(file);
    if (!empty.IsUsable()) return Refuse(file, c_pFunction, "truncated joint");
    empty.Close();
  }
  int32_t flags = 0;
  if (!ReadI32(file, flags)) return Refuse(file, c_pFunction, "truncated joint");
  desc->m_uiFlags = static_cast<uint32_t>(flags);
  block.Close();
  QSIBuffer::JointData& joint = buffer.PushJoint();
  joint.m_iJointId = id;
  joint.m_xDesc = desc;
  return 0;
}

}  // namespace Arvenne::Physics
