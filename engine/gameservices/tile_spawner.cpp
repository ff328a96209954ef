#include "engine/gameservices/tile_spawner.h"

#include <cmath>
#include <limits>

#include "engine/core/log.h"
#include "engine/core/result.h"
#include "engine/game/game_engine.h"
#include "engine/gameservices/actor.h"
#include "engine/gameservices/component_catalogue.h"
#include "engine/reflection/member_makers.h"

QV_DEFINE_MEMBER_REGISTRY(Arvenne::GameServices::TileSpawner, "Arvenne::GameServices::TileSpawner",
                          Arvenne::GameServices::Component)
QV_ENGINE_COMPONENT(Arvenne::GameServices::TileSpawner)

namespace Arvenne::GameServices {

namespace {
constexpr const char* c_szTileNotifier = "Arvenne::GameServices::TileNotifier";
}

void TileSpawner::DeclareMyMembers(Core::MemberMap& map) {
  map.Add(Core::MakeOffsetMember("Tile ID X", &TileSpawner::m_iTileIdX));
  map.Add(Core::MakeOffsetMember("Tile ID Y", &TileSpawner::m_iTileIdY));
  map.Add(Core::MakeOffsetMember("Start frozen", &TileSpawner::m_bStartFrozen));
}

TileSpawner::TileSpawner(Actor& owner, CreationDesc& desc) : Component(owner, desc) {}

TileSpawner::~TileSpawner() {
  if (TileNotifier* notifier = TileNotifier::GetEngineInstance()) notifier->RemoveTileSpawner(this);
}

int TileSpawner::ApplyToChildren(bool running) {
  Actor* owner = GetOwner();
  if (owner == nullptr) return c_iResultOk;
  // A child's start may change the list: walk a copy.
  const Actor::ActorList children(owner->GetChildrenList());
  for (Actor* child : children) {
    if (running) {
      if (!child->IsFrozen()) continue;
      child->SetFrozen(false);
      if (const int result = child->InternalStart(false, nullptr, true); result != c_iResultOk) return result;
      if (const int result = child->UpdateTillReadyBlocking(); result != c_iResultOk) return result;
    } else {
      if (child->IsFrozen()) continue;
      child->SetFrozen(true);
      if (const int result = child->InternalStop(nullptr, true); result != c_iResultOk) return result;
    }
  }
  return c_iResultOk;
}

int TileSpawner::Start(Game::GameContext&) {
  if (TileNotifier* notifier = TileNotifier::GetEngineInstance()) notifier->AddTileSpawner(this);
  return c_iResultOk;
}

int TileSpawner::UpdateTillReady(Game::GameContext&, float& progress, bool& ready) {
  if (const int result = ApplyToChildren(!m_bStartFrozen); result != c_iResultOk) return result;
  progress = 1.0f;
  ready = true;
  return c_iResultOk;
}

int TileSpawner::Stop(Game::GameContext&) {
  if (TileNotifier* notifier = TileNotifier::GetEngineInstance()) notifier->RemoveTileSpawner(this);
  if (Actor* owner = GetOwner())
    for (Actor* child : owner->GetChildrenList()) child->SetFrozen(m_bStartFrozen);
  return c_iResultOk;
}

// ---- TileNotifier ---------------------------------------------------------------

TileNotifier::~TileNotifier() = default;

TileNotifier* TileNotifier::GetEngineInstance() {
  Game::GameEngine* engine = Game::GameEngine::GetInstance();
  return engine != nullptr ? dynamic_cast<TileNotifier*>(engine->GetTileNotifier()) : nullptr;
}

void TileNotifier::AddTileSpawner(TileSpawner* spawner) {
  if (spawner == nullptr) return;
  for (TileSpawner* registered : m_aTileSpawners)
    if (registered == spawner) return;
  m_aTileSpawners.push_back(spawner);
}

void TileNotifier::RemoveTileSpawner(TileSpawner* spawner) {
  for (int i = 0; i < m_aTileSpawners.size(); ++i) {
    if (m_aTileSpawners[i] != spawner) continue;
    m_aTileSpawners[i] = m_aTileSpawners.back();
    m_aTileSpawners.pop_back();
    return;
  }
}

bool TileNotifier::ComputeTileCoordinates(const Math::Vector3& chunkBottomLeft, const Math::Vector3& mainBottomLeft,
                                          const Math::Vector3& tileSize, int32_t& x, int32_t& y) {
  const auto axis = [](float chunk, float main, float size, int32_t& out) {
    const float offset = chunk - main;
    const double half = double(size) * 0.5;
    if (!std::isfinite(offset) || !std::isfinite(half) || !(half > 0.0)) return false;
    const double value = std::trunc(double(offset) / half);
    if (!(value >= double(std::numeric_limits<int32_t>::min()) && value <= double(std::numeric_limits<int32_t>::max())))
      return false;
    out = int32_t(value);
    return true;
  };
  int32_t ix = 0, iy = 0;
  if (!axis(chunkBottomLeft.x, mainBottomLeft.x, tileSize.x, ix) ||
      !axis(chunkBottomLeft.y, mainBottomLeft.y, tileSize.y, iy))
    return false;
  x = ix;
  y = iy;
  return true;
}

int TileNotifier::NotifyTile(int32_t x, int32_t y, bool ready) {
  QV_LOG_INFO(Core::LOG_COMMON, c_szTileNotifier,
              ready ? "Notifying for tile load %d_%d" : "Notifying for tile unload %d_%d", x, y);
  // A spawner's children may stop spawners: walk a copy of the list.
  const Array<TileSpawner*> spawners(m_aTileSpawners);
  for (TileSpawner* spawner : spawners) {
    if (spawner->GetTileIdX() != x || spawner->GetTileIdY() != y) continue;
    // Tile ready: its own scenery runs; tile leaving: its stand-ins run.
    const bool running = ready == spawner->IsStartFrozen();
    Actor* owner = spawner->GetOwner();
    if (owner == nullptr) continue;
    const Actor::ActorList children(owner->GetChildrenList());
    for (Actor* child : children) {
      if (running) {
        child->SetFrozen(false);
        if (const int result = child->InternalStart(false, nullptr, true); result != c_iResultOk) return result;
        if (const int result = child->UpdateTillReadyBlocking(); result != c_iResultOk) return result;
      } else {
        if (const int result = child->InternalStop(nullptr, true); result != c_iResultOk) return result;
        child->SetFrozen(true);
      }
    }
  }
  return c_iResultOk;
}

}  // namespace Arvenne::GameServices
