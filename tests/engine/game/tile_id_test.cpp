// Tile identifiers and the corner of a tile.
#include "engine/game/tile_id.h"

#include <gtest/gtest.h>

namespace Arvenne::Game {
namespace {

TEST(TileId, BottomLeftCornerOfTilesInStaggeredRows) {
  const Math::Vector3 origin(-512.0f, 256.0f, 7.0f);
  const Math::Vector3 size(1024.0f, 2048.0f, 0.0f);
  struct Case {
    TileId oId;
    float fX, fY;
  };
  const Case cases[] = {
      {{0, 0}, -512.0f, 256.0f},
      {{2, 0}, 512.0f, 256.0f},
      {{-2, 0}, -1536.0f, 256.0f},
      // Even y on every row these ids come from; odd x is a shifted row.
      {{1, 2}, -512.0f + 512.0f, 256.0f + 2048.0f},
      {{-1, -2}, -512.0f - 512.0f, 256.0f - 2048.0f},
      // A positive odd y goes back half a tile in x; a negative one does not.
      {{2, 1}, -512.0f + 1024.0f - 512.0f, 256.0f + 1024.0f},
      {{2, -1}, -512.0f + 1024.0f, 256.0f - 1024.0f},
  };
  for (const Case& test : cases) {
    const Math::Vector3 corner = GetTileBottomLeft(test.oId, origin, size);
    EXPECT_FLOAT_EQ(corner.x, test.fX) << test.oId.x << "," << test.oId.y;
    EXPECT_FLOAT_EQ(corner.y, test.fY) << test.oId.x << "," << test.oId.y;
    EXPECT_FLOAT_EQ(corner.z, 7.0f);
  }
  EXPECT_EQ((TileId{3, 4}), (TileId{3, 4}));
  EXPECT_NE((TileId{3, 4}), (TileId{4, 3}));
}

}  // namespace
}  // namespace Arvenne::Game
