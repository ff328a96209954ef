#include "engine/gameservices/physics/shape_collider.h"

#include "engine/core/log.h"
#include "engine/game/game_engine.h"
#include "engine/gameservices/actor.h"
#include "engine/gameservices/component_catalogue.h"
#include "engine/gameservices/physics/physics_manager.h"
#include "engine/gameservices/physics/rigid_body.h"
#include "engine/graphics/graph_node.h"
#include "engine/math/random.h"
#include "engine/physics/owner_node.h"
#include "engine/physics/physics_actor.h"
#include "engine/physics/physics_buffers.h"
#include "engine/physics/physics_factory.h"
#include "engine/physics/physics_mesh.h"
#include "engine/reflection/member_makers.h"
#include "engine/resource/resource_loader.h"

QV_DEFINE_MEMBER_REGISTRY(Arvenne::GameServices::ShapeCollider, "Arvenne::GameServices::ShapeCollider",
                          Arvenne::GameServices::Component)
QV_DEFINE_MEMBER_REGISTRY(Arvenne::GameServices::BoxCollider, "Arvenne::GameServices::BoxCollider",
                          Arvenne::GameServices::ShapeCollider)
QV_DEFINE_MEMBER_REGISTRY(Arvenne::GameServices::CapsuleCollider, "Arvenne::GameServices::CapsuleCollider",
                          Arvenne::GameServices::ShapeCollider)
QV_DEFINE_MEMBER_REGISTRY(Arvenne::GameServices::SphereCollider, "Arvenne::GameServices::SphereCollider",
                          Arvenne::GameServices::ShapeCollider)
QV_DEFINE_MEMBER_REGISTRY(Arvenne::GameServices::ConvexCollider, "Arvenne::GameServices::ConvexCollider",
                          Arvenne::GameServices::ShapeCollider)
QV_DEFINE_MEMBER_REGISTRY(Arvenne::GameServices::HeightFieldCollider, "Arvenne::GameServices::HeightFieldCollider",
                          Arvenne::GameServices::ShapeCollider)
QV_DEFINE_MEMBER_REGISTRY(Arvenne::GameServices::PlaneCollider, "Arvenne::GameServices::PlaneCollider",
                          Arvenne::GameServices::ShapeCollider)
QV_DEFINE_MEMBER_REGISTRY(Arvenne::GameServices::MeshCollider, "Arvenne::GameServices::MeshCollider",
                          Arvenne::GameServices::ShapeCollider)
QV_ENGINE_COMPONENT(Arvenne::GameServices::BoxCollider)
QV_ENGINE_COMPONENT(Arvenne::GameServices::CapsuleCollider)
QV_ENGINE_COMPONENT(Arvenne::GameServices::SphereCollider)
QV_ENGINE_COMPONENT(Arvenne::GameServices::ConvexCollider)
QV_ENGINE_COMPONENT(Arvenne::GameServices::HeightFieldCollider)
QV_ENGINE_COMPONENT(Arvenne::GameServices::PlaneCollider)
QV_ENGINE_COMPONENT(Arvenne::GameServices::MeshCollider)

namespace Arvenne::GameServices {

namespace {

// The flag bit "Show Triangle Index" keeps in the description and the shape.
constexpr uint32_t c_uiShowTriangleIndexFlag = 1;

bool IsEditor() { return Actor::IsEditorMode(); }

bool IsEngineReady() {
  const Game::GameEngine* engine = Game::GameEngine::GetInstance();
  return engine == nullptr || engine->GetMainState() == Game::GameEngine::E_STATE_READY;
}

// Turns the plane shape's normal (its local X axis) onto the local Z axis.
const Math::Matrix34 c_mPlaneNormalOnZ(0.0f, 0.0f, -1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f);

MeshCollider::RenderEntityLookup& RenderEntityLookupSlot() {
  static MeshCollider::RenderEntityLookup s_pLookup = nullptr;
  return s_pLookup;
}

MeshCollider::SceneInstanceLookup& SceneInstanceLookupSlot() {
  static MeshCollider::SceneInstanceLookup s_pLookup = nullptr;
  return s_pLookup;
}

}  // namespace

// ---- shared ----------------------------------------------------------------------------------

void ShapeCollider::DeclareMyMembers(Core::MemberMap& map) {
  map.Add(Core::MakePropertyMember("Show Triangle Index", &ShapeCollider::GetShowTriangleIndex,
                                   &ShapeCollider::SetShowTriangleIndex));
}

ShapeCollider::ShapeCollider(Actor& owner, CreationDesc& desc) : Component(owner, desc) {}

ShapeCollider::~ShapeCollider() = default;

RigidBody* ShapeCollider::FindBody(const Actor* actor) {
  for (const Actor* current = actor; current != nullptr; current = current->GetParent()) {
    if (RigidBody* body = current->GetComponent<RigidBody>()) return body;
  }
  return nullptr;
}

Physics::Shape* ShapeCollider::GetShape() const {
  if (m_pBody == nullptr || m_iShapeIndex < 0) return nullptr;
  return m_pBody->GetPhysicShape(m_pBody->GetPhysicActorCount() - 1, m_iShapeIndex);
}

bool ShapeCollider::GetShowTriangleIndex() const {
  return m_pOwnDesc != nullptr && (m_pOwnDesc->m_uiFlags & c_uiShowTriangleIndexFlag) != 0;
}

void ShapeCollider::SetShowTriangleIndex(const bool& show) {
  if (m_pOwnDesc == nullptr) return;
  if (show)
    m_pOwnDesc->m_uiFlags |= c_uiShowTriangleIndexFlag;
  else
    m_pOwnDesc->m_uiFlags &= ~c_uiShowTriangleIndexFlag;
  if (Physics::Shape* shape = GetShape()) shape->SetFlag(static_cast<Physics::Shape::Flag>(c_uiShowTriangleIndexFlag), show);
}

Math::Matrix34 ShapeCollider::GetLocalPoseRelativeToBody() const {
  const Actor* actor = GetOwner();
  if (m_pBody == nullptr || actor == nullptr || m_pBody->GetOwner() == actor) return Math::M_MATRIX34_IDENTITY;
  Graphics::GraphNode* node = actor->GetNode();
  Graphics::GraphNode* bodyNode = m_pBody->GetOwner() != nullptr ? m_pBody->GetOwner()->GetNode() : nullptr;
  if (node == nullptr || bodyNode == nullptr) return Math::M_MATRIX34_IDENTITY;
  node->Update();
  Math::Matrix34 inverse = Physics::OwnerWorldMatrix(*bodyNode);
  inverse.InverseTRS();
  return inverse * Physics::OwnerWorldMatrix(*node);
}

void ShapeCollider::AddOwnDesc(Physics::ShapeDesc& desc, Physics::ActorDesc& actorDesc) {
  m_iShapeIndex = actorDesc.m_aShapeDescs.size();
  desc.m_mLocalTransform = GetShapeLocalPose();
  if (desc.m_aMaterials.empty() && m_pBody != nullptr) {
    if (Physics::Material* material = m_pBody->GetMaterialPtr()) desc.m_aMaterials.push_back(material);
  }
  desc.m_iCollisionGroup = m_pBody != nullptr ? m_pBody->GetCollisionGroup() : desc.m_iCollisionGroup;
  desc.m_pUserData = this;
  actorDesc.m_aShapeDescs.push_back(&desc);
}

int ShapeCollider::AddShapeDesc(Physics::FactoryBufferCreateDesc&, Physics::ActorDesc& actorDesc) {
  if (m_pOwnDesc == nullptr) return 0;
  AddOwnDesc(*m_pOwnDesc, actorDesc);
  return 0;
}

int ShapeCollider::PostObjectInit(CreationDesc&) {
  m_pBody = FindBody(GetOwner());
  if (IsEditor()) {
    RegisterCallback(E_CALLBACK_POST_UPDATE);
    if (m_pBody != nullptr && IsEngineReady()) m_pBody->InstanciatePhysicActor();
  }
  RegisterCallback(E_CALLBACK_DRAW_GIZMO);
  return 0;
}

int ShapeCollider::Stop(Game::GameContext&) {
  if (m_pBody != nullptr && IsEditor()) return m_pBody->InstanciatePhysicActor();
  return 0;
}

void ShapeCollider::RebuildBodyInEditor() {
  if (m_pBody != nullptr && IsEditor()) m_pBody->InstanciatePhysicActor();
}

int ShapeCollider::PostUpdate(Game::GameContext&) {
  const Actor* actor = GetOwner();
  if (actor == nullptr || m_pBody == nullptr || m_iShapeIndex < 0 || m_pOwnDesc == nullptr) return 0;
  Graphics::GraphNode* node = actor->GetNode();
  if (node == nullptr || !node->GetFlag(Graphics::E_GRAPHNODE_FLAG_MOVED) || !actor->IsStarted()) return 0;
  Physics::Shape* shape = GetShape();
  if (shape == nullptr) return 0;
  PhysicsManager* manager = m_pBody->GetPhysicsManager();
  Physics::PhysicsSceneLock lock(manager != nullptr ? manager->GetScene() : nullptr, Physics::Write);
  m_pOwnDesc->m_mLocalTransform = GetShapeLocalPose();
  shape->SetLocalPose(m_pOwnDesc->m_mLocalTransform);
  return 0;
}

// ---- box, capsule, sphere ------------------------------------------------------------------

void BoxCollider::DeclareMyMembers(Core::MemberMap& map) {
  map.Add(Core::MakePropertyMember("Size", &BoxCollider::GetSize, &BoxCollider::SetSize));
}

BoxCollider::BoxCollider(Actor& owner, CreationDesc& desc) : ShapeCollider(owner, desc) {
  m_oDesc.m_uiKind = Physics::Shape::E_BOX;
  m_oDesc.m_iCollisionGroup = -1;
  m_oDesc.m_vBoxSize = Math::Vector3(1.0f, 1.0f, 1.0f);
  m_pOwnDesc = &m_oDesc;
}

void BoxCollider::SetSize(const Math::Vector3& size) {
  m_oDesc.m_vBoxSize = size;
  if (Physics::Shape* shape = GetShape()) shape->SetDimensions(size);
}

void CapsuleCollider::DeclareMyMembers(Core::MemberMap& map) {
  map.Add(Core::MakePropertyMember("Height", &CapsuleCollider::GetHeight, &CapsuleCollider::SetHeight));
  map.Add(Core::MakePropertyMember("Radius", &CapsuleCollider::GetRadius, &CapsuleCollider::SetRadius));
}

CapsuleCollider::CapsuleCollider(Actor& owner, CreationDesc& desc) : ShapeCollider(owner, desc) {
  m_oDesc.m_uiKind = Physics::Shape::E_CAPSULE;
  m_oDesc.m_iCollisionGroup = -1;
  m_oDesc.m_fCapsuleHeight = 1.0f;
  m_oDesc.m_fCapsuleRadius = 0.5f;
  m_pOwnDesc = &m_oDesc;
}

void CapsuleCollider::SetHeight(const float& height) {
  m_oDesc.m_fCapsuleHeight = height;
  if (Physics::Shape* shape = GetShape()) shape->SetHeight(height);
}

void CapsuleCollider::SetRadius(const float& radius) {
  m_oDesc.m_fCapsuleRadius = radius;
  if (Physics::Shape* shape = GetShape()) shape->SetRadius(radius);
}

void SphereCollider::DeclareMyMembers(Core::MemberMap& map) {
  map.Add(Core::MakePropertyMember("Radius", &SphereCollider::GetRadius, &SphereCollider::SetRadius));
}

SphereCollider::SphereCollider(Actor& owner, CreationDesc& desc) : ShapeCollider(owner, desc) {
  m_oDesc.m_uiKind = Physics::Shape::E_SPHERE;
  m_oDesc.m_iCollisionGroup = -1;
  m_oDesc.m_fSphereRadius = 1.0f;
  m_pOwnDesc = &m_oDesc;
}

void SphereCollider::SetRadius(const float& radius) {
  m_oDesc.m_fSphereRadius = radius;
  if (Physics::Shape* shape = GetShape()) shape->SetRadius(radius);
}

// ---- convex ----------------------------------------------------------------------------------

void ConvexCollider::DeclareMyMembers(Core::MemberMap&) {}

ConvexCollider::ConvexCollider(Actor& owner, CreationDesc& desc) : ShapeCollider(owner, desc) {
  m_oDesc.m_uiKind = Physics::Shape::E_CONVEX;
  m_oDesc.m_iCollisionGroup = -1;
  m_pOwnDesc = &m_oDesc;
}

ConvexCollider::~ConvexCollider() {
  m_oDesc.m_pConvexMesh = nullptr;
  m_xMesh = nullptr;
}

int ConvexCollider::PostObjectInit(CreationDesc& desc) {
  static const Math::Vector3 s_aCube[8] = {{0, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 1, 1},
                                           {1, 0, 0}, {1, 1, 0}, {1, 0, 1}, {1, 1, 1}};
  Physics::ConvexMeshDesc meshDesc;
  meshDesc.m_pEngine = desc.m_pPhysicsManager != nullptr ? desc.m_pPhysicsManager->GetEngine() : nullptr;
  meshDesc.m_uiVertexCount = 8;
  meshDesc.m_pVertices = s_aCube;
  if (const int result = Physics::PhysicsFactory::CreateConvexMesh(meshDesc, m_xMesh); result != 0) return result;
  m_oDesc.m_pConvexMesh = m_xMesh.Get();
  return ShapeCollider::PostObjectInit(desc);
}

int ConvexCollider::UpdateConvex(const Array<Math::Vector3>& points) {
  Physics::Shape* shape = GetShape();
  if (shape == nullptr) return 0;
  PhysicsManager* manager = m_pBody->GetPhysicsManager();
  Physics::VertexArray vertices;
  for (const Math::Vector3& point : points) vertices.push_back(point);
  return shape->UpdateConvex(vertices, manager != nullptr ? manager->GetEngine() : nullptr);
}

// ---- height field ----------------------------------------------------------------------------

void HeightFieldCollider::DeclareMyMembers(Core::MemberMap& map) {
  map.Add(Core::MakePropertyMember("Thickness", &HeightFieldCollider::GetThickness, &HeightFieldCollider::SetThickness));
}

HeightFieldCollider::HeightFieldCollider(Actor& owner, CreationDesc& desc) : ShapeCollider(owner, desc) {
  m_oDesc.m_iCollisionGroup = -1;
  m_oDesc.m_uiRows = c_uiSize;
  m_oDesc.m_uiColumns = c_uiSize;
  m_oDesc.m_fThickness = -1.0f;
  m_oDesc.m_fRowScale = 25.0f;
  m_oDesc.m_fColumnScale = 25.0f;
  m_oDesc.m_fHeightScale = 1.0f;
  m_pSamples = QV_NEW_ARRAY(Physics::HeightFieldSample, c_uiSize * c_uiSize, Memory::OT_PhysicsLib);
  for (uint32_t i = 0; i < c_uiSize * c_uiSize; ++i) {
    // 1 to 15 from the engine's seeded generator; material 1 both ways, the
    // diagonal bit set.
    const double r = double(Math::gen_rand32()) * (1.0 / 4294967296.0);
    m_pSamples[i].iHeight = static_cast<int16_t>(1 + int(r * 14.0 + 0.5));
    m_pSamples[i].uiMaterialIndex0 = 0x81;
    m_pSamples[i].uiMaterialIndex1 = 0x01;
  }
  m_oDesc.m_pSamples = m_pSamples;
  m_oDesc.m_uiSampleCount = c_uiSize * c_uiSize;
  m_pOwnDesc = &m_oDesc;
}

HeightFieldCollider::~HeightFieldCollider() {
  m_oDesc.m_pSamples = nullptr;
  QV_DELETE_ARRAY(m_pSamples);
  m_pSamples = nullptr;
}

// ---- plane -----------------------------------------------------------------------------------

void PlaneCollider::DeclareMyMembers(Core::MemberMap&) {}

PlaneCollider::PlaneCollider(Actor& owner, CreationDesc& desc) : ShapeCollider(owner, desc) {
  m_oDesc.m_uiKind = Physics::Shape::E_PLANE;
  m_oDesc.m_iCollisionGroup = -1;
  m_pOwnDesc = &m_oDesc;
}

void PlaneCollider::ReadPlane() {
  const Actor* actor = GetOwner();
  Graphics::GraphNode* node = actor != nullptr ? actor->GetNode() : nullptr;
  if (node == nullptr) return;
  const Math::Matrix34 world = Physics::OwnerWorldMatrix(*node);
  Math::Vector3 normal = world.GetColumn(2);
  if (normal.LengthSquare() > 0.0f) normal = normal.GetNormalized();
  m_vNormal = normal;
  // The plane passes through the actor: n·p + d = 0 at its position.
  m_fDistance = -normal.Dot(world.GetTranslation());
}

Math::Matrix34 PlaneCollider::GetShapeLocalPose() const { return GetLocalPoseRelativeToBody() * c_mPlaneNormalOnZ; }

int PlaneCollider::AddShapeDesc(Physics::FactoryBufferCreateDesc& factoryDesc, Physics::ActorDesc& actorDesc) {
  ReadPlane();
  return ShapeCollider::AddShapeDesc(factoryDesc, actorDesc);
}

int PlaneCollider::PostUpdate(Game::GameContext& context) {
  const Actor* actor = GetOwner();
  Graphics::GraphNode* node = actor != nullptr ? actor->GetNode() : nullptr;
  if (node != nullptr && node->GetFlag(Graphics::E_GRAPHNODE_FLAG_MOVED) && actor->IsStarted()) {
    if (Physics::Shape* shape = GetShape()) {
      ReadPlane();
      shape->SetPlaneNormal(m_vNormal);
      shape->SetPlaneDistance(m_fDistance);
    }
  }
  return ShapeCollider::PostUpdate(context);
}

// ---- mesh ------------------------------------------------------------------------------------

void MeshCollider::DeclareMyMembers(Core::MemberMap& map) {
  map.Add(Core::MakeOffsetMember("Use QSI Collision Group", &MeshCollider::m_bUseQsiCollisionGroup));
}

MeshCollider::MeshCollider(Actor& owner, CreationDesc& desc) : ShapeCollider(owner, desc) {}

void MeshCollider::SetRenderEntityLookup(RenderEntityLookup lookup) { RenderEntityLookupSlot() = lookup; }

void MeshCollider::SetSceneInstanceLookup(SceneInstanceLookup lookup) { SceneInstanceLookupSlot() = lookup; }

Graphics::GraphNode* MeshCollider::FindRenderEntity(const Actor& actor, String& staticMeshPath) {
  RenderEntityLookup lookup = RenderEntityLookupSlot();
  return lookup != nullptr ? lookup(actor, staticMeshPath) : nullptr;
}

bool MeshCollider::FindSceneInstance(const String& resourceId, const Physics::Q3DBuffer*& geometry,
                                     const Physics::QSIBuffer*& parameters) {
  SceneInstanceLookup find = SceneInstanceLookupSlot();
  geometry = nullptr;
  parameters = nullptr;
  return find != nullptr && find(resourceId, geometry, parameters) && geometry != nullptr && parameters != nullptr;
}

Graphics::GraphNode* MeshCollider::GetSceneGraph() const {
  RenderEntityLookup lookup = RenderEntityLookupSlot();
  if (lookup == nullptr || GetOwner() == nullptr) return nullptr;
  String path;
  return lookup(*GetOwner(), path);
}

String MeshCollider::GetStaticMeshResourcePath() const {
  RenderEntityLookup lookup = RenderEntityLookupSlot();
  String path;
  if (lookup != nullptr && GetOwner() != nullptr) lookup(*GetOwner(), path);
  return path;
}

int MeshCollider::AddShapeDesc(Physics::FactoryBufferCreateDesc& factoryDesc, Physics::ActorDesc& actorDesc) {
  const int32_t savedGroup = factoryDesc.m_iCollisionGroupOverride;
  String path;
  Graphics::GraphNode* root = nullptr;
  if (RenderEntityLookup lookup = RenderEntityLookupSlot(); lookup != nullptr && GetOwner() != nullptr)
    root = lookup(*GetOwner(), path);
  factoryDesc.m_pRootNode = root;
  if (root == nullptr || path.empty()) return 0;
  m_iShapeIndex = actorDesc.m_aShapeDescs.size();
  if (m_bUseQsiCollisionGroup) factoryDesc.m_iCollisionGroupOverride = -1;

  const Physics::Q3DBuffer* geometry = nullptr;
  const Physics::QSIBuffer* parameters = nullptr;
  SceneInstanceLookup find = SceneInstanceLookupSlot();
  const String id = Core::IResourceLoader::NormalizeResourceID(path);
  if (find == nullptr || !find(id, geometry, parameters) || geometry == nullptr || parameters == nullptr) {
    factoryDesc.m_iCollisionGroupOverride = savedGroup;
    QV_LOG_ERROR(Core::LOG_PHYSIC, "Arvenne::GameServices::MeshCollider::AddShapeDesc",
                 "The scene instance %s is not loaded", path.c_str());
    return 0x10000;
  }
  Graphics::GraphNode* node = GetOwner()->GetNode();
  if (Physics::PhysicsFactory::CreateFromBuffers(*geometry, *parameters, factoryDesc, &actorDesc, node) != 0) {
    factoryDesc.m_iCollisionGroupOverride = savedGroup;
    return 0x10000;
  }
  m_iShapeCount = actorDesc.m_aShapeDescs.size() - m_iShapeIndex;
  if (m_iShapeCount == 0) m_iShapeIndex = -1;
  const Math::Matrix34 relative = GetLocalPoseRelativeToBody();
  Physics::Material* material = m_pBody != nullptr ? m_pBody->GetMaterialPtr() : nullptr;
  for (int i = actorDesc.m_aShapeDescs.size() - m_iShapeCount; i < actorDesc.m_aShapeDescs.size(); ++i) {
    Physics::ShapeDesc* shape = actorDesc.m_aShapeDescs[i];
    shape->m_mLocalTransform = relative * shape->m_mLocalTransform;
    if (shape->m_aMaterials.empty() && material != nullptr) shape->m_aMaterials.push_back(material);
    if (shape->m_iCollisionGroup == -1 && m_pBody != nullptr) shape->m_iCollisionGroup = m_pBody->GetCollisionGroup();
    shape->m_pUserData = this;
  }
  factoryDesc.m_iCollisionGroupOverride = savedGroup;
  return 0;
}

}  // namespace Arvenne::GameServices
