#include "engine/game/tile_id.h"

#include "engine/core/string_functions.h"

namespace Arvenne::Game {

Math::Vector3 GetTileBottomLeft(const TileId& id, const Math::Vector3& origin, const Math::Vector3& size) {
  Math::Vector3 corner(origin.x + float(id.x) * size.x * 0.5f, origin.y + float(id.y) * size.y * 0.5f, origin.z);
  // Truncating remainder: only a positive odd row gives 1.
  if (id.y % 2 == 1) corner.x -= size.x * 0.5f;
  return corner;
}

void TileId::ToString(String* out) const {
  if (out == nullptr) return;
  const char* format = x < 0 ? (y < 0 ? "TILE_X%03i_Y%03i" : "TILE_X%03i_Y%02i")
                             : (y < 0 ? "TILE_X%02i_Y%03i" : "TILE_X%02i_Y%02i");
  Sprintf(*out, format, int(x), int(y));
}

}  // namespace Arvenne::Game
