// The road mask written beside a level when the editor saves it: every racing
// line of the level (the first section of each multi-path network, the track
// spline of each spline track part) rasterised into one byte mask per
// streamed terrain tile, written raw into the tile's folder. A cell is 255 on
// the road, 254 near it (up to 4 cells away diagonally), 0 elsewhere; the
// terrain uses it to keep the road clear.
//
// The game derives its own callback from this one and registers it with the
// editor. The tile walk reaches the streamer and the terrain through
// Game::TerrainTiles: without it nothing is written.
#pragma once

#include <cstdint>

#include "engine/core/array.h"
#include "engine/game/editor_save_callback.h"
#include "engine/math/vector.h"

namespace Arvenne::GameServices {
class CameraAnimation;
class CatmullSpline;
}  // namespace Arvenne::GameServices

namespace Arvenne::Racing {

class Tz5RoadMaskSaveCallback : public Game::EditorSaveCallback {
 public:
  // Terrain units per mask cell.
  static constexpr int c_iCellSize = 128;
  static constexpr uint8_t c_uiRoad = 255;
  static constexpr uint8_t c_uiNearRoad = 254;
  // The mask's file name in each tile's folder.
  static constexpr const char* c_pRoadMaskFileName = "LOD0Mask.raw";
  // Seconds between two sampled camera positions of an animation.
  static constexpr float c_fCameraStep = 0.5f;

  Tz5RoadMaskSaveCallback() = default;
  ~Tz5RoadMaskSaveCallback() override;

  int PreSave() override { return 0; }
  // The road-mask save; always 0 (failures are logged).
  int Save() override;
  int PostSave() override { return 0; }

  // The spline of the first listed section of every network that lists one,
  // then the track spline of every spline track part that has one.
  virtual void CollectSplines(Array<const GameServices::CatmullSpline*>& out);
  // The camera animations of the level; none while the engine has no camera
  // animation component.
  virtual void CollectCameraAnimations(Array<GameServices::CameraAnimation*>& out);

  // The masks of every tile with an identifier, written; 0 (nothing written
  // without the terrain tiles, or without splines unless asked to).
  int SaveRoadMask();

  // Marks a position given within a tile (terrain units, data overlap
  // included) on a mask of side × side cells: the cell and its four
  // neighbours become road, the cells up to 4 away diagonally that are still
  // 0 become near-road. Positions before the overlap fall outside the mask.
  static void MarkTilePosition(uint8_t* mask, int side, const Math::Vector2& inTile, int overlap);

  bool GetSaveWithoutSplines() const { return m_bSaveWithoutSplines; }
  void SetSaveWithoutSplines(bool save) { m_bSaveWithoutSplines = save; }

 private:
  bool m_bSaveWithoutSplines = false;
};

}  // namespace Arvenne::Racing
