// What tools that write per-tile data need of the world streamer and the
// terrain: the streamed tiles (count, identifiers, folders), their size and
// data overlap, the terrain scale, and where a world position falls in the
// tile grid. The streamer and terrain answer it once they exist; until one
// is installed GetInstance is null and such tools write nothing.
#pragma once

#include "engine/math/vector.h"

namespace Arvenne::Game {

class TerrainTiles {
 public:
  virtual ~TerrainTiles() = default;

  virtual int GetTileCount() const = 0;
  // The identifier of tile `index` (its state field 512), or null when the
  // tile has none.
  virtual const char* GetTileId(int index) const = 0;
  // The tile's folder under `base`, written into `out` (of `size` bytes,
  // ending with a separator).
  virtual void FillTileDirectory(char* out, int size, const char* base, const char* id) const = 0;
  // Tile side, in terrain units.
  virtual int GetTileSize() const = 0;
  // The border each tile's data repeats from its neighbours, in terrain
  // units.
  virtual int GetDataOverlapSize() const = 0;
  // World units per terrain unit.
  virtual float GetScale() const = 0;
  // The tile a world position falls in (after conversion to terrain space),
  // and the position within that tile in terrain units (data overlap
  // included). False outside the grid.
  virtual bool GetTileSamplingInfo(const Math::Vector3& world, int& tile, Math::Vector2& inTile) const = 0;

  static TerrainTiles* GetInstance() { return s_pInstance; }
  // Installs `tiles` (null uninstalls); returns the one it replaces.
  static TerrainTiles* SetInstance(TerrainTiles* tiles) {
    TerrainTiles* previous = s_pInstance;
    s_pInstance = tiles;
    return previous;
  }

 private:
  static inline TerrainTiles* s_pInstance = nullptr;
};

}  // namespace Arvenne::Game
