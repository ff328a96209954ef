// Identifies one tile of a tiled level. Tiles lie in staggered rows: rows are
// one tile apart in y and every odd row is shifted by half a tile in x, so a
// tile is named by its bottom-left corner counted in half tiles. y is always
// even; x is even on even rows and odd on odd rows.
//
// The level (which chunk a position falls in), the level loader and the world
// streamer (which slot holds a tile) all speak in these identifiers.
#pragma once

#include <cstdint>

#include "engine/core/string.h"
#include "engine/math/vector.h"

namespace Arvenne::Game {

struct TileId {
  int32_t x = 0;
  int32_t y = 0;

  friend bool operator==(const TileId& a, const TileId& b) { return a.x == b.x && a.y == b.y; }

  // The tile's name, "TILE_X<x>_Y<y>": a coordinate of at least two digits,
  // or three characters with the sign when negative ("TILE_X-03_Y04").
  void ToString(String* out) const;
  friend bool operator!=(const TileId& a, const TileId& b) { return !(a == b); }
};

// The bottom-left corner of a tile in world space, for a grid whose tile
// (0, 0) has its corner at `origin` and whose tiles measure `size`:
// origin + (x, y) half tiles; a tile on a positive odd row moves back by half
// a tile in x (its row is the shifted one).
Math::Vector3 GetTileBottomLeft(const TileId& id, const Math::Vector3& origin, const Math::Vector3& size);

}  // namespace Arvenne::Game
