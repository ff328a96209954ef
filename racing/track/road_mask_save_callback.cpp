#include "racing/track/road_mask_save_callback.h"

#include "engine/core/log.h"
#include "engine/core/string.h"
#include "engine/filesystem/file_system_controller.h"
#include "engine/filesystem/virtual_file.h"
#include "engine/game/game_engine.h"
#include "engine/game/terrain_tiles.h"
#include "engine/gameservices/actor.h"
#include "engine/gameservices/object_factory.h"
#include "engine/gameservices/spline/catmull_spline.h"
#include "racing/fastpath/fast_path.h"
#include "racing/fastpath/multi_path.h"
#include "racing/track/spline_track_part.h"
#include "racing/track/track_spline.h"

namespace Arvenne::Racing {

using GameServices::Actor;
using GameServices::CatmullSpline;

namespace {

constexpr const char* c_pSave = "Tz5RoadMaskSaveCallback::SaveRoadMask";

template <class T>
void ComponentsOfLevel(Array<T*>& out) {
  GameServices::ObjectFactory* factory = GameServices::ObjectFactory::GetInstance();
  if (factory == nullptr) return;
  Array<Actor*> owners;
  factory->GetActors(owners, Core::TypeInfoTraits<T>::GetTypeInfo(), false);
  for (Actor* owner : owners)
    if (T* component = owner->GetComponent<T>()) out.push_back(component);
}

bool InMask(int64_t x, int64_t y, int side) { return x >= 0 && y >= 0 && x < side && y < side; }

}  // namespace

Tz5RoadMaskSaveCallback::~Tz5RoadMaskSaveCallback() = default;

int Tz5RoadMaskSaveCallback::Save() {
  SaveRoadMask();
  return 0;
}

void Tz5RoadMaskSaveCallback::CollectSplines(Array<const CatmullSpline*>& out) {
  Array<Tz5MultiPath*> networks;
  ComponentsOfLevel(networks);
  for (Tz5MultiPath* network : networks) {
    if (network->GetSectionCount() == 0) continue;
    const Tz5MultiPathSection* first = network->GetSection(0);
    const Tz5FastPath* path = first != nullptr ? first->GetPath() : nullptr;
    if (path != nullptr && path->GetSpline() != nullptr) out.push_back(path->GetSpline());
  }
  Array<Tz5SplineTrackPart*> parts;
  ComponentsOfLevel(parts);
  for (Tz5SplineTrackPart* part : parts)
    if (const Tz5CatmullSpline* spline = part->GetTrackSpline()) out.push_back(spline);
}

void Tz5RoadMaskSaveCallback::CollectCameraAnimations(Array<GameServices::CameraAnimation*>& out) {}

void Tz5RoadMaskSaveCallback::MarkTilePosition(uint8_t* mask, int side, const Math::Vector2& inTile, int overlap) {
  if (mask == nullptr || side <= 0) return;
  // Truncated, then divided as unsigned: a position before the overlap lands
  // far outside the mask.
  const auto cell = [](float value, int overlap) {
    return static_cast<int64_t>(static_cast<uint32_t>(static_cast<int32_t>(value - static_cast<float>(overlap))) /
                                static_cast<uint32_t>(c_iCellSize));
  };
  if (!(inTile.x - static_cast<float>(overlap) < 2147483648.0f) ||
      !(inTile.y - static_cast<float>(overlap) < 2147483648.0f) ||
      !(inTile.x - static_cast<float>(overlap) >= -2147483648.0f) ||
      !(inTile.y - static_cast<float>(overlap) >= -2147483648.0f))
    return;
  const int64_t cx = cell(inTile.x, overlap);
  const int64_t cy = cell(inTile.y, overlap);
  const int64_t road[5][2] = {{cx, cy}, {cx - 1, cy}, {cx, cy - 1}, {cx, cy + 1}, {cx + 1, cy}};
  for (const auto& c : road)
    if (InMask(c[0], c[1], side)) mask[c[0] + c[1] * side] = c_uiRoad;
  for (int dy = -4; dy <= 4; ++dy) {
    for (int dx = -4; dx <= 4; ++dx) {
      if (dx == 0 || dy == 0) continue;
      const int64_t x = cx + dx, y = cy + dy;
      if (InMask(x, y, side) && mask[x + y * side] == 0) mask[x + y * side] = c_uiNearRoad;
    }
  }
}

int Tz5RoadMaskSaveCallback::SaveRoadMask() {
  const Game::TerrainTiles* tiles = Game::TerrainTiles::GetInstance();
  if (tiles == nullptr) return 0;
  Array<const CatmullSpline*> splines;
  CollectSplines(splines);
  if (splines.empty() && !m_bSaveWithoutSplines) return 0;
  Array<GameServices::CameraAnimation*> animations;
  CollectCameraAnimations(animations);

  const float step = tiles->GetScale();
  const int side = tiles->GetTileSize() / c_iCellSize;
  if (side <= 0) {
    QV_LOG_ERROR(Core::LOG_GAME, c_pSave, "Tile size %d gives no mask cell: no road mask written",
                 tiles->GetTileSize());
    return 0;
  }
  Array<uint8_t> mask;
  mask.resize(side * side, 0);
  const Game::GameEngine* engine = Game::GameEngine::GetInstance();
  const String base = engine != nullptr ? engine->GetCommonLevelPath() : String();
  Core::FileSystemController* files = Core::FileSystemController::GetInstance();
  const int overlap = tiles->GetDataOverlapSize();

  const int count = tiles->GetTileCount();
  for (int i = 0; i < count; ++i) {
    const char* id = tiles->GetTileId(i);
    if (id == nullptr) continue;
    for (uint8_t& cell : mask) cell = 0;
    char directory[260] = {};
    tiles->FillTileDirectory(directory, sizeof(directory), base.c_str(), id);
    if (files == nullptr || files->MakeDirectory(Core::VirtualPath(directory)) != 0) {
      QV_LOG_ERROR(Core::LOG_GAME, c_pSave, "Cannot create the tile folder %s: its road mask is not written",
                   directory);
      continue;
    }

    const auto mark = [&](const Math::Vector3& world) {
      int tile = -1;
      Math::Vector2 inTile(0.0f, 0.0f);
      if (tiles->GetTileSamplingInfo(world, tile, inTile) && tile == i)
        MarkTilePosition(mask.data(), side, inTile, overlap);
    };
    for (const CatmullSpline* spline : splines) {
      CatmullSpline::Iterator it(spline, 0);
      if (it.IsEnded()) continue;
      it.SetSubStepDistance(step);
      it.Reset(0);
      while (!it.IsEnded()) {
        mark(it.GetWorldPos());
        it.Move(-1.0f, false);
      }
    }

    const String path = String(directory) + c_pRoadMaskFileName;
    Core::StrongPtr<Core::VirtualFile> file;
    // The file system writes a new file beside the old one and renames it
    // over it when closed, so a failed write keeps the previous mask.
    int result = files->NewFile(Core::VirtualPath(path.c_str()), file, false);
    uint32_t written = 0;
    if (result == 0 && file) result = file->Write(mask.data(), static_cast<uint32_t>(mask.size()), &written);
    if (result == 0 && file) result = file->Close();
    if (result != 0 || !file || written != static_cast<uint32_t>(mask.size()))
      QV_LOG_ERROR(Core::LOG_GAME, c_pSave, "Cannot write the road mask %s (0x%x)", path.c_str(),
                   static_cast<unsigned>(result));
  }
  return 0;
}

}  // namespace Arvenne::Racing
