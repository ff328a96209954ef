#include "racing/fastpath/fast_path_comp.h"

#include "engine/cvar/menu_debug.h"
#include "engine/game/game_context.h"
#include "engine/game/level_chunk.h"
#include "engine/gameservices/actor.h"
#include "engine/gameservices/object_factory.h"
#include "engine/gameservices/physics/physics_manager.h"
#include "engine/graphics/graph_node.h"
#include "engine/graphics/render_utils.h"
#include "engine/math/geometry.h"
#include "engine/physics/physics_query.h"
#include "engine/physics/physics_scene.h"
#include "engine/reflection/member_makers.h"
#include "racing/fastpath/multi_path.h"
#include "racing/registration/racing_components.h"

QV_DEFINE_MEMBER_REGISTRY(Arvenne::Racing::Tz5FastPathComp, "Tz5FastPathComp", Arvenne::GameServices::Component)
QV_RACING_COMPONENT(Arvenne::Racing::Tz5FastPathComp)
QV_DEFINE_MEMBER_REGISTRY(Arvenne::Racing::Tz5FastValuePathComp, "Tz5FastValuePathComp",
                          Arvenne::GameServices::Component)
QV_RACING_COMPONENT(Arvenne::Racing::Tz5FastValuePathComp)

namespace Arvenne::Racing {

using GameServices::Actor;
using Math::Vector3;

namespace {

// Buttons and editor switches are never saved.
constexpr uint32_t c_uiNotSaved = Core::MF_NoSerialize;
// Cyan, three-quarters opaque.
constexpr Core::Color32 c_xPathColor(0, 255, 255, 192);

bool s_bDebugMenuEntryAdded = false;

bool IsEditorMode() {
  const Game::GameContext* context = Game::GameContext::GetInstance();
  return context != nullptr && context->IsEditor();
}

}  // namespace

// ---- Tz5FastPathComp -----------------------------------------------------------------

void Tz5FastPathComp::DeclareMyMembers(Core::MemberMap& map) {
  using M = Tz5FastPathComp;
  map.Add(Core::MakeOffsetMember("Loop", &M::m_bLoop));
  map.Add(Core::MakeCallbackMember("Reverse", &M::Reverse, c_uiNotSaved));
  map.Add(Core::MakeOffsetMember("Debug draw", &M::m_bDebugDraw, c_uiNotSaved));
  map.Add(Core::MakeOffsetMember("Road Source", &M::m_oRoadSource));
  map.Add(Core::MakeOffsetMember("Recursive Road", &M::m_bRecursiveRoad));
  map.Add(Core::MakeOffsetMember("AddLastSplinePoint", &M::m_bAddLastSplinePoint));
  map.Add(Core::MakeCallbackMember("Rebuild From Road", &M::RebuildFromRoad, c_uiNotSaved));
}

Tz5FastPathComp::Tz5FastPathComp(Actor& owner, GameServices::CreationDesc& desc)
    : Component(owner, desc), m_oRoadSource(GameServices::ActorWeakPtrHolder::New(&owner)) {}

Tz5FastPathComp::~Tz5FastPathComp() = default;

bool& Tz5FastPathComp::DrawAIPaths() {
  static bool s_bDrawAIPaths = false;
  return s_bDrawAIPaths;
}

bool Tz5FastPathComp::IsDebugMenuEntryAdded() { return s_bDebugMenuEntryAdded; }

int Tz5FastPathComp::PostObjectInit(GameServices::CreationDesc& desc) {
  RegisterCallback(E_CALLBACK_MANAGE);
  if (!s_bDebugMenuEntryAdded && Core::MenuDebug::IsInitialized()) {
    namespace MD = Core::MenuDebug;
    if (MD::OpenDirectory("Pathfind")) {
      if (MD::OpenDirectory("Racing")) {
        s_bDebugMenuEntryAdded = MD::AddBool("Draw AI paths", &DrawAIPaths());
        MD::CloseDirectory();
      }
      MD::CloseDirectory();
    }
  }
  return 0;
}

int Tz5FastPathComp::Manage(Game::GameContext& context) {
  if (!m_bDebugDraw && !DrawAIPaths()) return 0;
  Graphics::RenderUtils* utils = Graphics::GetRenderUtils();
  if (utils == nullptr) return 0;
  const Array<Actor*>& children = GetOwner()->GetChildrenList();
  utils->Begin(Graphics::PCT_LINE_STRIP, !context.IsEditor(), false, nullptr, -1);
  for (const Actor* child : children) utils->AddVertex(child->GetWorldPos(), c_xPathColor);
  if (m_bLoop && children.size() > 1) utils->AddVertex(children[0]->GetWorldPos(), c_xPathColor);
  utils->End();
  return 0;
}

void Tz5FastPathComp::Reverse() {
  Array<Actor*>& children = GetOwner()->GetChildrenList();
  const int n = children.size();
  for (int i = 0; i < n / 2; ++i) {
    Actor* swap = children[i];
    children[i] = children[n - 1 - i];
    children[n - 1 - i] = swap;
  }
}

GameServices::Component* Tz5FastPathComp::ResolveRoadSource() {
  // The road source names a road actor; the road components that would
  // answer for it are not part of the engine yet, so nothing resolves.
  return nullptr;
}

void Tz5FastPathComp::RebuildFromRoad() {
  if (ResolveRoadSource() == nullptr) return;
}

void Tz5FastPathComp::CopyControlPoints(const Array<Actor*>& roadSplineActors) {
  GameServices::ObjectFactory* factory = GameServices::ObjectFactory::GetInstance();
  Actor* owner = GetOwner();
  if (factory == nullptr) return;
  Array<Actor*>& children = owner->GetChildrenList();
  while (!children.empty()) factory->DestroyActor(children[0], true);

  Game::LevelChunk* chunk = owner->GetLevelChunk();
  for (Actor* road : roadSplineActors) {
    if (road == nullptr) continue;
    // A copy of the list: cloning never touches the road, but the copy is
    // cheap and the walk stays valid whatever the factory does.
    const Array<Actor*> points = road->GetChildrenList();
    Actor* lastClone = nullptr;
    for (Actor* point : points) {
      Actor* clone = factory->CloneActor(point, point->GetName(), owner, true, true, nullptr);
      if (clone == nullptr) continue;
      if (chunk != nullptr) chunk->AddActor(clone);
      clone->SetWorldMatrix(point->GetWorldMatrix());
      lastClone = clone;
    }
    // Chained roads share their end points: the next road's first point
    // stands for this one's last.
    if (!m_bAddLastSplinePoint && lastClone != nullptr) {
      if (chunk != nullptr) chunk->RemoveActor(lastClone, true);
      factory->DestroyActor(lastClone, true);
    }
  }

  Tz5MultiPathSection* section = owner->GetComponent<Tz5MultiPathSection>();
  Actor* parent = owner->GetParent();
  const Tz5MultiPath* network = parent != nullptr ? parent->GetComponent<Tz5MultiPath>() : nullptr;
  if (section != nullptr && network != nullptr) {
    section->Clear();
    section->Rebuild(network->GetValuePath());
  }
}

// ---- Tz5FastValuePathComp ------------------------------------------------------------

void Tz5FastValuePathComp::DeclareMyMembers(Core::MemberMap& map) {
  map.Add(Core::MakeOffsetMember("Value", &Tz5FastValuePathComp::m_fValue));
  map.Add(Core::MakeOffsetMember("Ground Snap", &Tz5FastValuePathComp::m_bGroundSnap));
}

Tz5FastValuePathComp::Tz5FastValuePathComp(Actor& owner, GameServices::CreationDesc& desc)
    : Component(owner, desc) {}

Tz5FastValuePathComp::~Tz5FastValuePathComp() = default;

int Tz5FastValuePathComp::PostObjectInit(GameServices::CreationDesc& desc) {
  if (IsEditorMode()) RegisterCallback(E_CALLBACK_POST_MANAGE);
  return 0;
}

int Tz5FastValuePathComp::PostManage(Game::GameContext& context) {
  if (!context.IsEditor()) return 0;
  Actor* owner = GetOwner();
  if (owner == nullptr || !m_bGroundSnap) return 0;
  const Graphics::GraphNode* node = owner->GetNode();
  if (node == nullptr || !node->GetFlag(Graphics::E_GRAPHNODE_FLAG_MOVED) ||
      node->GetFlag(Graphics::E_GRAPHNODE_FLAG_LOCAL_DIRTY))
    return 0;

  GameServices::PhysicsManager* manager = GameServices::PhysicsManager::GetInstance();
  Physics::Scene* scene = manager != nullptr ? manager->GetScene() : nullptr;
  if (scene == nullptr) return 0;
  const Vector3 position = owner->GetWorldPos();
  const Vector3 up(0.0f, 0.0f, 1.0f);
  Math::Ray ray;
  ray.BuildFromSegment(position + up * c_fSnapReach, position - up * c_fSnapReach, true);
  Physics::RaycastHit hit;
  bool found = false;
  {
    Physics::PhysicsSceneLock lock(scene, Physics::Read);
    found = scene->RaycastNearest(hit, ray, Physics::E_STATIC_SHAPES, 0xFFFFFFFFu, 0xFFFFFFFFu);
  }
  if (found && Math::VectorDistanceSquare(hit.m_vPosition, position) > c_fSnapToleranceSq)
    owner->SetWorldPos(hit.m_vPosition);
  return 0;
}

}  // namespace Arvenne::Racing
