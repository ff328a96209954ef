#include "engine/gameservices/physics/car_deformer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/interlocked.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/game/game_context.h"
#include "engine/gameservices/actor.h"
#include "engine/gameservices/component_catalogue.h"
#include "engine/gameservices/physics/physics_manager.h"
#include "engine/gameservices/physics/rigid_body.h"
#include "engine/gameservices/physics/shape_collider.h"
#include "engine/graphics/graph_node.h"
#include "engine/physics/physics_mesh.h"
#include "engine/physics/physics_scene.h"
#include "engine/physics/physics_shape.h"
#include "engine/reflection/member_makers.h"

QV_DEFINE_MEMBER_REGISTRY(Arvenne::GameServices::CarDeformer, "Arvenne::GameServices::CarDeformer",
                          Arvenne::GameServices::Component)
QV_ENGINE_COMPONENT(Arvenne::GameServices::CarDeformer)

namespace Arvenne::GameServices {

float CarDeformer::s_fDeformationLimit = 0.058f;
float CarDeformer::s_fForceMultiplicator = 0.015f;
float CarDeformer::s_fImpactForceMin = 20.0f;
float CarDeformer::s_fImpactForceMax = 120.0f;
float CarDeformer::s_fDisplacementMax = 0.209f;
float CarDeformer::s_fForceDispersionPower = 9.065f;
float CarDeformer::s_fClothStiffness = 0.481f;
float CarDeformer::s_fOverridedDamage = 1.0f;
int32_t CarDeformer::s_iRegularGridXVoxel = 8;
int32_t CarDeformer::s_iRegularGridYVoxel = 10;
int32_t CarDeformer::s_iRegularGridZVoxel = 4;
bool CarDeformer::s_bDrawDebug = false;
bool CarDeformer::s_bMaxDrawDeformationLimitText = false;
bool CarDeformer::s_bDrawImpact = false;
bool CarDeformer::s_bOverrideSettup = false;
bool CarDeformer::s_bOverrideDamage = false;
int32_t CarDeformer::s_iImpactCounter = 0;
CarDeformer::DebugSwitches CarDeformer::s_oDebug;

// Switches every deformer off (tools and tests that want none).
bool g_bForceDisable = false;

namespace {

constexpr int c_iResultFail = 0x10000;
constexpr float c_fEpsilon = 1.1920929e-07f;

bool IsFinite(const Math::Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// A draw of the shared generator as a float in [0, 1).
float DrawFloat() {
  return static_cast<float>(static_cast<uint32_t>(Core::Random::s_oInstance.Next()) >> 8) * 5.9604652e-08f;
}

}  // namespace

void CarDeformer::DeclareMyMembers(Core::MemberMap& map) {
  map.Add(Core::MakeOffsetMember("Deformer cfg", &CarDeformer::m_sDeformerCFG));
  map.Add(Core::MakeOffsetMember("Noise scale", &CarDeformer::m_fNoiseScale));
  map.Add(Core::MakeOffsetMember("Noise offset", &CarDeformer::m_fNoiseOffset));
  map.Add(Core::MakeOffsetMember("Noise length", &CarDeformer::m_fNoiseLength));
}

Array<CarDeformer*>& CarDeformer::Instances() {
  static Array<CarDeformer*> s_aInstances;
  return s_aInstances;
}

CarDeformer::CarDeformer(Actor& owner, CreationDesc& desc)
    : Component(owner, desc),
      m_fClothStiffness(s_fClothStiffness),
      m_fDeformationLimit(s_fDeformationLimit),
      m_fForceMultiplicator(s_fForceMultiplicator),
      m_fImpactForceMin(s_fImpactForceMin),
      m_fImpactForceMax(s_fImpactForceMax),
      m_fForceDispersionPower(s_fForceDispersionPower),
      m_fMaxDisplacement(s_fDisplacementMax) {
  m_aiGrid[0] = s_iRegularGridXVoxel;
  m_aiGrid[1] = s_iRegularGridYVoxel;
  m_aiGrid[2] = s_iRegularGridZVoxel;
  m_fOverridedDamage = s_fOverridedDamage;
  m_aContactPoints.reserve(16);
  m_aDebugImpact.resize(c_iHistorySize);
  Instances().push_back(this);
}

CarDeformer::~CarDeformer() {
  Array<CarDeformer*>& instances = Instances();
  for (int i = 0; i < instances.size(); ++i) {
    if (instances[i] == this) {
      instances.erase(instances.begin() + i);
      break;
    }
  }
  if (m_oMutex.IsCreated()) m_oMutex.Destroy();
}

Math::Matrix34 CarDeformer::NodeToCar(const Graphics::GraphNode* node) const {
  // The local matrices up to, not including, the car's own node: the set-up
  // runs before the scene's world matrices are brought up to date.
  const Graphics::GraphNode* root = GetOwner()->GetNode();
  Math::Matrix34 result(0.0f, 0.0f, 0.0f);
  for (const Graphics::GraphNode* at = node; at != nullptr && at != root; at = at->GetParentNode())
    result = at->GetLocalMatrix() * result;
  return result;
}

bool CarDeformer::IsOff() const { return m_bEditor || g_bForceDisable || m_bDisabled; }

// ---- life cycle -------------------------------------------------------------------------

int CarDeformer::PostObjectInit(CreationDesc& desc) {
  const Game::GameContext* context = Game::GameContext::GetInstance();
  m_bEditor = context != nullptr && context->IsEditor();
  if (m_bEditor || g_bForceDisable) return 0;
  LoadSetup();
  BuildDebugMenu();
  if (m_aDeformableNodeNames.empty()) {
    m_bDisabled = true;
    return 0;
  }
  if (int result = Init()) return result;
  RegisterCallback(E_CALLBACK_MANAGE);
  RegisterCallback(E_CALLBACK_POST_UPDATE);
  RegisterCallback(E_CALLBACK_BEFORE_PHYSICS_STEP);
  return 0;
}

int CarDeformer::Init() {
  if (IsOff()) return 0;
  m_vMin = Math::Vector3(FLT_MAX, FLT_MAX, FLT_MAX);
  m_vMax = Math::Vector3(-FLT_MAX, -FLT_MAX, -FLT_MAX);
  if (int result = BuildGeometries()) return result;
  m_aDisplacedNodes.clear();
  Actor* car = GetOwner();
  float determinant = 0.0f;
  for (const String& name : m_aDisplacedNodeNames) {
    Actor* child = car->FindChild(name);
    Graphics::GraphNode* node = child != nullptr ? child->GetNode() : nullptr;
    if (node == nullptr) {
      QV_LOG_ERROR(Core::LOG_PHYSIC, "CarDeformer::Init", "Cannot find displaced node %s", name.c_str());
      continue;
    }
    DisplacedNode displaced;
    displaced.m_pDeformer = this;
    displaced.m_pNode = node;
    Graphics::GraphNode* parent = node->GetParentNode();
    displaced.m_mParentToCar = NodeToCar(parent);
    displaced.m_mCarToParent.InverseOf(&determinant, displaced.m_mParentToCar);
    displaced.m_iPointId = -1;
    m_aDisplacedNodes.push_back(displaced);
  }
  return 0;
}

int CarDeformer::Start(Game::GameContext& context) {
  if (IsOff()) return 0;
  if (m_oMutex.Create() != 0) return c_iResultFail;
  if (m_bHumanPlayer) {
    s_fClothStiffness = m_fClothStiffness;
    s_fDeformationLimit = m_fDeformationLimit;
    s_fForceMultiplicator = m_fForceMultiplicator;
    s_fImpactForceMin = m_fImpactForceMin;
    s_fImpactForceMax = m_fImpactForceMax;
    s_fForceDispersionPower = m_fForceDispersionPower;
    s_fDisplacementMax = m_fMaxDisplacement;
    s_iRegularGridXVoxel = m_aiGrid[0];
    s_iRegularGridYVoxel = m_aiGrid[1];
    s_iRegularGridZVoxel = m_aiGrid[2];
  }
  m_pRigidBody = GetOwner()->GetComponent<RigidBody>();
  m_pConvexShape = nullptr;
  m_pConvexCollider = nullptr;
  m_aConvexVertices.clear();
  FindConvexShape();
  for (DisplacedNode& displaced : m_aDisplacedNodes) {
    const Math::Vector3 point = displaced.m_mParentToCar * displaced.m_pNode->GetLocalMatrix().GetTranslation();
    displaced.m_iPointId = AddAdditionalPoint(point);
  }
  ComputeControlPoints();
  Core::InterlockWrite32(&m_uiConvexUpdatePending, 0);
  m_bStarted = true;
  return 0;
}

bool CarDeformer::FindConvexShape() {
  if (m_pConvexShape != nullptr) return true;
  if (m_pRigidBody == nullptr || m_pRigidBody->GetPhysicActorCount() == 0) return false;
  // The hull that follows the body's deformation: the mesh collider's shape
  // when it is convex, else the actor's convex collider's.
  int index = -1;
  if (MeshCollider* mesh = GetOwner()->GetComponent<MeshCollider>()) index = mesh->GetShapeIndex();
  ConvexCollider* convex = GetOwner()->GetComponent<ConvexCollider>();
  if (index < 0 && convex != nullptr) index = convex->GetShapeIndex();
  Physics::Shape* shape = index >= 0 ? m_pRigidBody->GetPhysicShape(0, index) : nullptr;
  if (shape == nullptr || shape->GetKind() != Physics::Shape::E_CONVEX) return false;
  m_pConvexShape = shape;
  m_pConvexCollider = convex;
  m_aConvexVertices.clear();
  if (convex != nullptr && convex->GetConvexMesh() != nullptr) {
    Physics::VertexArray vertices;
    convex->GetConvexMesh()->GetVertices(vertices);
    for (const Math::Vector3& v : vertices) m_aConvexVertices.push_back(v);
  }
  return true;
}

int CarDeformer::Stop(Game::GameContext& context) {
  if (IsOff()) {
    m_iAdditionalPointBase += m_aAdditionalPoints.size();
    m_aAdditionalPoints.clear();
    m_aAdditionalPointBindings.clear();
    return 0;
  }
  Repair();
  m_iAdditionalPointBase += m_aAdditionalPoints.size();
  m_aAdditionalPoints.clear();
  m_aAdditionalPointBindings.clear();
  m_bNeedToLaunchTask = true;
  for (DisplacedNode& displaced : m_aDisplacedNodes) displaced.m_iPointId = -1;
  m_bStarted = false;
  return m_oMutex.Destroy();
}

int CarDeformer::PostUpdate(Game::GameContext& context) {
  if (!IsOff()) m_aNetworkImpacts.clear();
  return 0;
}

// ---- the frame ---------------------------------------------------------------------------

int CarDeformer::Manage(Game::GameContext& context) {
  // Without deformable geometry there is nothing to dent.
  if (context.IsEditor() || s_oDebug.m_bDisableDeformation || m_aGeometries.empty() || IsOff()) return 0;
  if (s_bOverrideSettup) {
    m_fClothStiffness = s_fClothStiffness;
    m_fDeformationLimit = s_fDeformationLimit;
    m_fForceMultiplicator = s_fForceMultiplicator;
    m_fImpactForceMin = s_fImpactForceMin;
    m_fImpactForceMax = s_fImpactForceMax;
    m_fForceDispersionPower = s_fForceDispersionPower;
    m_fMaxDisplacement = s_fDisplacementMax;
  }
  bool moved = false;
  for (ImpactEntry& impact : m_aContactPoints) {
    m_afForceHistory[m_iForceHistoryIndex] = impact.m_fForce;
    m_iForceHistoryIndex = (m_iForceHistoryIndex + 1) % c_iHistorySize;
    if (impact.m_fForce > 0.0f) m_bForceHistoryFilled = true;
    moved = ApplyImpact(&impact) || moved;
    ImpactEntry debug = impact;
    debug.m_iStamp = s_iImpactCounter;
    m_aDebugImpact[m_iDebugImpactIndex] = debug;
    m_iDebugImpactIndex = (m_iDebugImpactIndex + 1) % c_iHistorySize;
  }
  if (moved) {
    ApplyClothConstraints();
    ++s_iImpactCounter;
  }
  m_aContactPoints.clear();
  // The body may start after this component: its hull is looked up again
  // until it exists.
  if (m_pConvexShape == nullptr && m_pRigidBody != nullptr) FindConvexShape();
  if (m_bBoundsDirty && m_bUpdateConvex) {
    Math::Vector3 low(FLT_MAX, FLT_MAX, FLT_MAX), high(-FLT_MAX, -FLT_MAX, -FLT_MAX);
    for (int i = 0; i < m_aControlPoints.size(); ++i) {
      if (m_aUsedControlPoints[i] == 0) continue;
      const Math::Vector3 p = m_aControlPoints[i].XYZ();
      low = Math::Vector3(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z));
      high = Math::Vector3(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z));
    }
    m_bBoundsDirty = false;
    {
      Core::Lock lock(m_oMutex);
      m_vConvexMin = low;
      m_vConvexMax = high;
    }
    Core::InterlockWrite32(&m_uiConvexUpdatePending, 1);
  }
  if (m_bDebugDraw) RenderDebugView();
  if (s_bOverrideDamage && m_fOverridedDamage != s_fOverridedDamage) {
    m_fOverridedDamage = s_fOverridedDamage;
    m_bNeedToLaunchTask = true;
  }
  for (DisplacedNode& displaced : m_aDisplacedNodes) {
    const Math::Vector3 p = displaced.m_mCarToParent * GetAditionalPointPosition(displaced.m_iPointId);
    displaced.m_pNode->SetLocalPosition(p);
  }
  if (s_oDebug.m_bForceReskin || m_bNeedToLaunchTask) {
    m_bNeedToLaunchTask = false;
    m_aDisplacementPercent.resize(m_aControlPoints.size());
    for (int i = 0; i < m_aControlPoints.size(); ++i)
      m_aDisplacementPercent[i] = m_aDisplacement[i] * m_aDisplacementMaxInv[i];
    UpdateDeformerTexture();
  }
  if (s_oDebug.m_bDebugImpactEachFrame) {
    Repair();
    DebugRandomImpactsAll();
  }
  return 0;
}

void CarDeformer::GetConvexBox(Math::Vector3& min, Math::Vector3& max) {
  Core::Lock lock(m_oMutex);
  min = m_vConvexMin;
  max = m_vConvexMax;
}

int CarDeformer::BeforePhysicsStep(Game::GameContext& context) {
  if (Core::InterlockCompareAndSwap32(&m_uiConvexUpdatePending, 1, 0) != 1) return 0;
  if (!s_oDebug.m_bUpdateConvex || m_pConvexShape == nullptr || m_aConvexVertices.empty()) return 0;
  Math::Vector3 low, high;
  GetConvexBox(low, high);
  const Math::Vector4 planes[6] = {{1, 0, 0, -low.x},  {-1, 0, 0, high.x}, {0, 1, 0, -low.y},
                                   {0, -1, 0, high.y}, {0, 0, 1, -low.z},  {0, 0, -1, high.z}};
  PhysicsManager* manager = PhysicsManager::GetInstance();
  Physics::Scene* scene = manager != nullptr ? manager->GetScene() : nullptr;
  const bool lockScene = g_bUseMultiThreadAI.load() || g_bUseMultiThreadVehiclePhysic.load();
  Physics::PhysicsSceneLock lock(scene, Physics::Write, lockScene && scene != nullptr);
  // The hull is cut from its rest shape each time, so repeated cuts never
  // accumulate rounding.
  Physics::VertexArray vertices;
  for (const Math::Vector3& rest : m_aConvexVertices) {
    Math::Vector3 v = rest;
    for (const Math::Vector4& plane : planes) {
      const float s = plane.x * v.x + plane.y * v.y + plane.z * v.z + plane.w;
      if (s < 0.0f) v += Math::Vector3(plane.x, plane.y, plane.z) * -s;
    }
    vertices.push_back(v);
  }
  return m_pConvexShape->UpdateConvex(vertices, manager != nullptr ? manager->GetEngine() : nullptr);
}

bool CarDeformer::IsValidCollisionInfo(const CollisionInfo& info) const {
  return (info.m_uiFlags & 2u) != 0 && info.m_iPointCount > 0 && info.m_pPoints != nullptr;
}

void CarDeformer::OnCollisionGameplay(const CollisionInfo& info) {
  if (!m_bActive || IsOff() || s_oDebug.m_bDisableDeformation) return;
  Math::Matrix34 worldToCar;
  float determinant = 0.0f;
  worldToCar.InverseOf(&determinant, GetOwner()->GetWorldMatrix());
  if (!IsValidCollisionInfo(info)) return;
  const bool receiverFirst = info.m_bIsSideA;
  Physics::Actor* a = receiverFirst ? info.m_pThisActor : info.m_pOtherActor;
  Physics::Actor* b = receiverFirst ? info.m_pOtherActor : info.m_pThisActor;
  const float* velocityA = receiverFirst ? info.m_afThisVelocity : info.m_afOtherVelocity;
  const float* velocityB = receiverFirst ? info.m_afOtherVelocity : info.m_afThisVelocity;
  Physics::Shape* shapeB = receiverFirst ? info.m_pOtherShape : info.m_pThisShape;
  const float massA = a != nullptr && a->IsDynamic() ? a->GetMass() : 0.0f;
  const float massB = b != nullptr && b->IsDynamic() ? b->GetMass() : 0.0f;
  const float massReceiver = receiverFirst ? massA : massB;
  Physics::Actor* other = info.m_pOtherActor;
  float g = 1.0f;
  if (other != nullptr && other->IsDynamic() && other->GetMass() > 0.0f && massA + massB > 0.0f)
    g = 1.0f - massReceiver / (massA + massB);
  Math::Vector3 n = info.m_pPoints[0].m_vNormal;
  const float length = n.Length();
  // A zero normal names no direction: no impact.
  if (!(length > 0.0f) || !std::isfinite(length)) return;
  n /= length;
  const Math::Vector3 vA(velocityA[0], velocityA[1], velocityA[2]);
  const Math::Vector3 vB(velocityB[0], velocityB[1], velocityB[2]);
  const float estimate = (-vA.Dot(n) * massA + vB.Dot(n) * massB) * g;
  const float force = std::min(estimate, m_fImpactForceMax);
  if (!(force > m_fImpactForceMin)) return;
  const float strength = force / m_fForceMultiplicator;
  if (!std::isfinite(strength)) return;
  const Math::Matrix33 rotation(worldToCar);
  const float side = receiverFirst ? 1.0f : -1.0f;
  if (s_oDebug.m_bEnablePlaneImpact && shapeB != nullptr && shapeB->GetKind() == Physics::Shape::E_TRIANGLE_MESH) {
    ImpactEntry impact;
    impact.m_vPosition = worldToCar * info.m_pPoints[0].m_vPosition;
    impact.m_vDirection = rotation * n * side;
    impact.m_fForce = strength;
    impact.m_bPlane = 1;
    AddImpact(impact);
    return;
  }
  const float share = strength / static_cast<float>(info.m_iPointCount);
  for (int i = 0; i < info.m_iPointCount; ++i) {
    const Physics::ContactPoint& contact = info.m_pPoints[i];
    const float contactLength = contact.m_vNormal.Length();
    if (!(contactLength > 0.0f) || !IsFinite(contact.m_vPosition)) continue;
    ImpactEntry impact;
    impact.m_vPosition = worldToCar * contact.m_vPosition;
    impact.m_vDirection = rotation * (contact.m_vNormal / contactLength) * side;
    impact.m_fForce = share;
    AddImpact(impact);
  }
}

// ---- deformation --------------------------------------------------------------------------

void CarDeformer::AddImpact(const ImpactEntry& impact) {
  m_aContactPoints.push_back(impact);
  m_aNetworkImpacts.push_back(impact);
}

void CarDeformer::ApplyImpacts(Array<ImpactEntry>& impacts) {
  if (impacts.empty()) return;
  // Impacts of one recorded frame share a stamp: the lattice relaxes between
  // frames as it did when they were first applied.
  int32_t previous = impacts[0].m_iStamp;
  for (const ImpactEntry& impact : impacts) {
    if (!(impact.m_fForce > 0.0f)) continue;
    if (impact.m_iStamp != previous) ApplyClothConstraints();
    previous = impact.m_iStamp;
    AddImpact(impact);
  }
  ApplyClothConstraints();
}

float CarDeformer::ComputeCPDisplacement(const Math::Vector3& direction, float force, float distance,
                                         int index) const {
  const Math::Vector3 c = -m_aControlPoints[index].XYZ();
  float orient = 1.0f;
  const float lengthSquared = c.LengthSquare();
  if (lengthSquared > 0.0f) {
    const Math::Vector3 u = c / std::sqrt(lengthSquared);
    orient = (u.x * direction.x + u.y * direction.y + 1.0f) * 0.5f;
    if (orient < 0.001f) orient = 0.0f;
  }
  const float up = std::max(direction.z, 0.0f);
  const float f = force * (1.0f - up * up);
  if (f < 0.001f) return 0.0f;
  const float t = std::clamp(distance, 0.0f, 1.0f);
  const float falloff = std::pow(1.0f - t, m_fForceDispersionPower);
  if (falloff <= c_fEpsilon) return 0.0f;
  return orient * orient * falloff * f;
}

bool CarDeformer::ApplyImpact(ImpactEntry* impact) {
  if (impact == nullptr || IsOff() || !(impact->m_fForce >= 0.001f)) return false;
  // A non-finite impact or one without a direction would spread NaN through
  // the lattice.
  if (!std::isfinite(impact->m_fForce) || !IsFinite(impact->m_vPosition) || !IsFinite(impact->m_vDirection) ||
      impact->m_vDirection.LengthSquare() == 0.0f)
    return false;
  const Math::Vector3 direction = impact->m_vDirection;
  const Math::Vector3 origin = impact->m_vPosition;
  float peak = 0.0f;
  bool moved = false;
  for (int i = 0; i < m_aControlPoints.size(); ++i) {
    if (m_aUsedControlPoints[i] == 0) continue;
    const Math::Vector3 p = m_aControlPoints[i].XYZ();
    const float distance = impact->m_bPlane ? (p - origin).Dot(direction) : (p - origin).Length();
    const float d = ComputeCPDisplacement(direction, impact->m_fForce, distance, i);
    const float budget = m_aDisplacementMax[i];
    m_aDisplacementTexture[i] = std::min(1.0f, m_aDisplacementTexture[i] + 100.0f * (budget > 0.0f ? d / budget : d));
    const float room = budget > 0.0f ? 1.0f - std::min(m_aDisplacement[i] / budget, 1.0f) : 0.0f;
    const float step = std::min(d * room, budget - m_aDisplacement[i]);
    peak = std::max(peak, d);
    if (!(step > 0.0f)) continue;
    m_aDisplacement[i] += step;
    const Math::Vector3 rest = m_aInitialControlPoints[i].XYZ();
    const Math::Vector3 offset = (p + direction * step) - rest;
    const float length = offset.Length();
    const float r = std::min(length, m_aDeformationLimit[i]);
    const Math::Vector3 result = length > 0.0f ? rest + offset / length * r : rest;
    m_aControlPoints[i] = Math::Vector4(result, 0.0f);
    moved = moved || r > 0.0f;
  }
  m_afMaxDeltaHistory[m_iMaxDeltaHistoryIndex] = peak;
  m_iMaxDeltaHistoryIndex = (m_iMaxDeltaHistoryIndex + 1) % c_iHistorySize;
  m_bNeedToLaunchTask = true;
  m_bBoundsDirty = m_bBoundsDirty || moved;
  return moved;
}

void CarDeformer::ApplyClothConstraints() {
  if (!s_oDebug.m_bCustomClothConstraints || m_aClothConstraints.empty()) return;
  const int count = m_aClothConstraints.size();
  // A point without budget has spent nothing of it.
  auto ratio = [this](int i) {
    const float budget = m_aDisplacementMax[i];
    return budget > 0.0f ? m_aDisplacement[i] / budget : 0.0f;
  };
  for (int pass = 0; pass < 4; ++pass) {
    int start = 0;
    for (; start < count - 4; start += 4) {
      Math::Vector3 pa[4], pb[4];
      float wa[4], wb[4], c[4];
      for (int k = 0; k < 4; ++k) {
        const ClothConstraint& constraint = m_aClothConstraints[start + k];
        pa[k] = m_aControlPoints[constraint.m_iA].XYZ();
        pb[k] = m_aControlPoints[constraint.m_iB].XYZ();
        const float length = (pb[k] - pa[k]).Length();
        wa[k] = ratio(constraint.m_iA) + 0.001f;
        wb[k] = ratio(constraint.m_iB) + 0.001f;
        c[k] = length > 0.0f ? (1.0f - constraint.m_fRest / length) * 0.5f * constraint.m_fStiffness / (wa[k] + wb[k])
                             : 0.0f;
      }
      for (int k = 0; k < 4; ++k) {
        const ClothConstraint& constraint = m_aClothConstraints[start + k];
        const Math::Vector3 delta = pb[k] - pa[k];
        const float w = m_aControlPoints[constraint.m_iA].w;
        m_aControlPoints[constraint.m_iA] = Math::Vector4(pa[k] + delta * (wa[k] * c[k]), w);
        const float wB = m_aControlPoints[constraint.m_iB].w;
        m_aControlPoints[constraint.m_iB] = Math::Vector4(pb[k] - delta * (wb[k] * c[k]), wB);
      }
    }
    for (int i = start; i < count; ++i) {
      const ClothConstraint& constraint = m_aClothConstraints[i];
      const Math::Vector3 a = m_aControlPoints[constraint.m_iA].XYZ();
      const Math::Vector3 b = m_aControlPoints[constraint.m_iB].XYZ();
      const Math::Vector3 delta = b - a;
      const float length = delta.Length();
      if (length == 0.0f) continue;
      const float c = (1.0f - constraint.m_fRest / length) * 0.5f * m_fClothStiffness;
      m_aControlPoints[constraint.m_iA] = Math::Vector4(a + delta * c, m_aControlPoints[constraint.m_iA].w);
      m_aControlPoints[constraint.m_iB] = Math::Vector4(b - delta * c, m_aControlPoints[constraint.m_iB].w);
    }
  }
}

void CarDeformer::ApplyRandomDamages(int count) { ApplyRandomDamages(count, m_fImpactForceMin, m_fImpactForceMax); }

void CarDeformer::ApplyRandomDamages(int count, float minForce, float maxForce) {
  if (IsOff() || count < 1) return;
  const Math::Vector3 extent = m_vMax - m_vMin;
  for (int n = 0; n < count; ++n) {
    Math::Vector3 offset(DrawFloat() * extent.x, DrawFloat() * extent.y, DrawFloat() * extent.z);
    const int axis = static_cast<int>(static_cast<uint32_t>(Core::Random::s_oInstance.Next()) % 3u);
    const bool high = (Core::Random::s_oInstance.Next() & 1u) != 0;
    offset[axis] = high ? extent[axis] : 0.0f;
    const Math::Vector3 p = m_vMin + offset;
    const float r = DrawFloat();
    const float length = p.Length();
    // A point at the car's origin has no direction towards it.
    if (!(length > 0.0f) || !std::isfinite(length)) continue;
    ImpactEntry impact;
    impact.m_vPosition = p;
    impact.m_vDirection = -p / length;
    impact.m_fForce = (minForce + r * (maxForce - minForce)) / m_fForceMultiplicator;
    AddImpact(impact);
  }
}

void CarDeformer::BackupDeformation(Math::Vector4* points, float* spent) const {
  for (int i = 0; i < m_aControlPoints.size(); ++i) {
    points[i] = m_aControlPoints[i];
    spent[i] = m_aDisplacement[i];
  }
}

void CarDeformer::ApplyDeformation(const Math::Vector4* points, const float* spent, float t) {
  for (int i = 0; i < m_aControlPoints.size(); ++i) {
    m_aControlPoints[i] = m_aControlPoints[i] + (points[i] - m_aControlPoints[i]) * t;
    m_aDisplacement[i] = m_aDisplacement[i] + (spent[i] - m_aDisplacement[i]) * t;
  }
  m_bNeedToLaunchTask = true;
}

void CarDeformer::Repair() {
  if (!m_bStarted || IsOff()) return;
  m_aControlPoints = m_aInitialControlPoints;
  for (float& value : m_aDisplacement) value = 0.0f;
  for (float& value : m_aDisplacementTexture) value = 0.0f;
  m_fMaxDisplacement = s_fDisplacementMax;
  ResetDeformationLimit();
  ResetMaxDisplacement();
  if (m_pConvexShape != nullptr && !m_aConvexVertices.empty()) {
    Physics::VertexArray vertices;
    for (const Math::Vector3& v : m_aConvexVertices) vertices.push_back(v);
    PhysicsManager* manager = PhysicsManager::GetInstance();
    m_pConvexShape->UpdateConvex(vertices, manager != nullptr ? manager->GetEngine() : nullptr);
  }
  m_bBoundsDirty = true;
  m_bNeedToLaunchTask = true;
  for (ImpactEntry& impact : m_aDebugImpact) impact = ImpactEntry{};
  m_iDebugImpactIndex = 0;
}

// ---- the lattice -------------------------------------------------------------------------

void CarDeformer::ComputeControlPoints() {
  if (m_bDisabled) return;
  m_aControlPoints.clear();
  m_aInitialControlPoints.clear();
  m_aDisplacement.clear();
  m_aDisplacementTexture.clear();
  m_aDisplacementMax.clear();
  m_aDisplacementMaxInv.clear();
  m_aDisplacementPercent.clear();
  m_aClothConstraints.clear();
  m_aUsedControlPoints.clear();
  m_aTexels.clear();
  if (s_bOverrideSettup) {
    m_aiGrid[0] = s_iRegularGridXVoxel;
    m_aiGrid[1] = s_iRegularGridYVoxel;
    m_aiGrid[2] = s_iRegularGridZVoxel;
  }
  // A grid needs at least one voxel a side: 0 would give cell −1.
  const int X = std::max(m_aiGrid[0], 1), Y = std::max(m_aiGrid[1], 1), Z = std::max(m_aiGrid[2], 1);
  const Math::Vector3 extent = m_vMax - m_vMin;
  // An empty box (nothing deformable, no point) builds no lattice.
  if (!(extent.x >= 0.0f && extent.y >= 0.0f && extent.z >= 0.0f) || !IsFinite(extent)) return;
  const int count[3] = {X, Y, Z};
  const int N = (X + 1) * (Y + 1) * (Z + 1);
  auto index = [X, Y](int i, int j, int k) { return i + (X + 1) * (j + (Y + 1) * k); };
  auto axisRatio = [&extent](const Math::Vector3& v, const Math::Vector3& min, int axis) {
    return extent[axis] > 0.0f ? (v[axis] - min[axis]) / extent[axis] : 0.0f;
  };
  m_aUsedControlPoints.resize(N, 0);
  auto markCell = [&](const int cell[3]) {
    for (int dz = 0; dz < 2; ++dz)
      for (int dy = 0; dy < 2; ++dy)
        for (int dx = 0; dx < 2; ++dx) m_aUsedControlPoints[index(cell[0] + dx, cell[1] + dy, cell[2] + dz)] = 1;
  };
  for (int v = 0; v < m_aPositions.size(); ++v) {
    const Math::Vector3 p = m_aPositions[v].XYZ();
    int cell[3];
    for (int a = 0; a < 3; ++a) {
      const float g = axisRatio(p, m_vMin, a);
      cell[a] = std::clamp(static_cast<int>(std::floor(g * static_cast<float>(count[a]))), 0, count[a] - 1);
    }
    markCell(cell);
  }
  if (!m_bNeedToLaunchTask) ComputeVertexCoordinates();
  m_aAdditionalPointBindings.resize(m_aAdditionalPoints.size());
  for (int n = 0; n < m_aAdditionalPoints.size(); ++n) {
    const Math::Vector3& q = m_aAdditionalPoints[n];
    int cell[3];
    float f[3];
    for (int a = 0; a < 3; ++a) {
      const float g = axisRatio(q, m_vMin, a) * static_cast<float>(count[a]);
      // Points are inside the box by construction; the cell is still kept
      // inside the lattice so a point on its far edge or a rounding below it
      // never indexes outside.
      cell[a] = std::clamp(static_cast<int>(std::floor(g)), 0, count[a] - 1);
      f[a] = std::clamp(g - static_cast<float>(cell[a]), 0.0f, 1.0f);
    }
    AdditionalPointBinding& binding = m_aAdditionalPointBindings[n];
    const int x0 = cell[0], y0 = cell[1], z0 = cell[2];
    const float fx = f[0], fy = f[1], fz = f[2];
    const int corners[8] = {index(x0, y0, z0),         index(x0, y0, z0 + 1),         index(x0, y0 + 1, z0 + 1),
                            index(x0, y0 + 1, z0),     index(x0 + 1, y0, z0),         index(x0 + 1, y0, z0 + 1),
                            index(x0 + 1, y0 + 1, z0 + 1), index(x0 + 1, y0 + 1, z0)};
    const float weights[8] = {(1 - fx) * (1 - fy) * (1 - fz), (1 - fx) * (1 - fy) * fz, (1 - fx) * fy * fz,
                              (1 - fx) * fy * (1 - fz),       fx * (1 - fy) * (1 - fz), fx * (1 - fy) * fz,
                              fx * fy * fz,                   fx * fy * (1 - fz)};
    for (int k = 0; k < 8; ++k) {
      binding.m_aiCorners[k] = corners[k];
      binding.m_afWeights[k] = weights[k];
    }
    markCell(cell);
  }
  m_aControlPoints.resize(N);
  for (int k = 0; k <= Z; ++k)
    for (int j = 0; j <= Y; ++j)
      for (int i = 0; i <= X; ++i) {
        const Math::Vector3 p(m_vMin.x + static_cast<float>(i) / static_cast<float>(X) * extent.x,
                              m_vMin.y + static_cast<float>(j) / static_cast<float>(Y) * extent.y,
                              m_vMin.z + static_cast<float>(k) / static_cast<float>(Z) * extent.z);
        m_aControlPoints[index(i, j, k)] = Math::Vector4(p, 0.0f);
      }
  auto inside = [X, Y, Z](int i, int j, int k) { return i >= 0 && i <= X && j >= 0 && j <= Y && k >= 0 && k <= Z; };
  for (int x = 0; x <= X; ++x)
    for (int y = 0; y <= Y; ++y)
      for (int z = 0; z <= Z; ++z) {
        const bool interior = inside(x - 1, y, z) && inside(x + 1, y, z) && inside(x, y - 1, z) &&
                              inside(x, y + 1, z) && inside(x, y, z - 1) && inside(x, y, z + 1);
        const float stiffness = interior ? 0.01f : m_fClothStiffness;
        const int point = index(x, y, z);
        const int neighbours[3][3] = {{x + 1, y, z}, {x, y + 1, z}, {x, y, z + 1}};
        for (const auto& nb : neighbours) {
          if (!inside(nb[0], nb[1], nb[2])) continue;
          const int other = index(nb[0], nb[1], nb[2]);
          if (m_aUsedControlPoints[point] == 0 || m_aUsedControlPoints[other] == 0) continue;
          const float length = (m_aControlPoints[other].XYZ() - m_aControlPoints[point].XYZ()).Length();
          m_aClothConstraints.push_back(ClothConstraint{point, other, length, length * length, stiffness});
        }
      }
  m_aInitialControlPoints = m_aControlPoints;
  m_aDisplacement.resize(N, 0.0f);
  m_aDisplacementTexture.resize(N, 0.0f);
  m_aDisplacementMax.resize(N, 0.0f);
  m_aDisplacementMaxInv.resize(N, 0.0f);
  m_aDisplacementPercent.resize(N, 0.0f);
  m_aTexels.resize(N, Math::Vector4(0.0f, 0.0f, 0.0f, 0.0f));
  ResetDeformationLimit();
  ResetMaxDisplacement();
}

void CarDeformer::ResetDeformationLimit() {
  m_aDeformationLimit.resize(m_aControlPoints.size());
  for (int i = 0; i < m_aControlPoints.size(); ++i) {
    const Math::Vector3 p = m_aControlPoints[i].XYZ();
    float limit = -1.0f;
    bool set = false;
    auto offer = [&](float m) {
      if (m >= 0.0f && (!set || limit >= m)) {
        limit = m;
        set = true;
      }
    };
    for (const SphereLimiter& sphere : m_aSphereLimiters)
      if ((p - sphere.m_vCenter).Length() <= sphere.m_fRadius) offer(sphere.m_fMaxDeformationAtCenter);
    for (const BoxLimiter& box : m_aBoxLimiters) {
      const Math::Matrix34& inv = box.m_mInversePlacement;
      const Math::Vector3 local = inv * p;
      if (std::fabs(local.x) <= inv.GetI().Length() && std::fabs(local.y) <= inv.GetJ().Length() &&
          std::fabs(local.z) <= inv.GetK().Length())
        offer(box.m_fMaxDeformationAtCenter);
    }
    m_aDeformationLimit[i] = set ? limit : m_fDeformationLimit;
  }
}

void CarDeformer::ResetMaxDisplacement() {
  const int n = m_aControlPoints.size();
  m_aDisplacementMax.resize(n);
  m_aDisplacementMaxInv.resize(n);
  m_aDisplacementPercent.resize(n);
  const float scale = m_fMaxDisplacement / std::max(0.01f, m_fDeformationLimit);
  for (int i = 0; i < n; ++i) {
    m_aDisplacementMax[i] = m_aDeformationLimit[i] * scale;
    // A zero budget has no inverse: the point's ratio reads 0.
    m_aDisplacementMaxInv[i] = m_aDisplacementMax[i] > 0.0f ? 1.0f / m_aDisplacementMax[i] : 0.0f;
    m_aDisplacementPercent[i] = 0.0f;
  }
}

// ---- additional points ---------------------------------------------------------------------

int CarDeformer::AddAdditionalPoint(const Math::Vector3& point) {
  m_aAdditionalPoints.push_back(point);
  AddPointToAABB(point);
  return m_aAdditionalPoints.size() - 1 + m_iAdditionalPointBase;
}

Math::Vector3 CarDeformer::GetAditionalPointPosition(int id) const {
  if (id < m_iAdditionalPointBase) {
    QV_LOG_ERROR(Core::LOG_PHYSIC, "CarDeformer::GetAditionalPointPosition", "Trying to access a deleted additional point");
    return Math::Vector3(0.0f, 0.0f, 0.0f);
  }
  const int n = id - m_iAdditionalPointBase;
  if (n >= m_aAdditionalPoints.size()) return Math::Vector3(0.0f, 0.0f, 0.0f);
  // A point added after the lattice was built has no binding yet: it rides
  // at its rest position until the next build.
  if (IsOff() || n >= m_aAdditionalPointBindings.size() || m_aControlPoints.empty()) return m_aAdditionalPoints[n];
  const AdditionalPointBinding& binding = m_aAdditionalPointBindings[n];
  Math::Vector3 sum(0.0f, 0.0f, 0.0f);
  for (int k = 0; k < 8; ++k) sum += m_aControlPoints[binding.m_aiCorners[k]].XYZ() * binding.m_afWeights[k];
  return sum;
}

void CarDeformer::AddPointToAABB(const Math::Vector3& point) { SetAABB(point, point); }

void CarDeformer::SetAABB(const Math::Vector3& a, const Math::Vector3& b) {
  m_vMin = Math::Vector3(std::min(m_vMin.x, a.x - 0.001f), std::min(m_vMin.y, a.y - 0.001f),
                         std::min(m_vMin.z, a.z - 0.001f));
  m_vMax = Math::Vector3(std::max(m_vMax.x, b.x + 0.001f), std::max(m_vMax.y, b.y + 0.001f),
                         std::max(m_vMax.z, b.z + 0.001f));
}

}  // namespace Arvenne::GameServices
