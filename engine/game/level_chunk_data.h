// What a level file says about one of its loadable pieces: the main level
// file itself, a streamed tile, or an internal piece loaded on request. The
// level serializer produces these (the main file's own, and one per entry of
// its chunk list); a level chunk keeps a copy of the one it was made from.
#pragma once

#include <cstdint>

#include "engine/filesystem/path.h"
#include "engine/math/vector.h"

namespace Arvenne::Game {

enum LevelChunkType : int32_t {
  E_LEVEL_CHUNK_TYPE_MAIN = 0,
  E_LEVEL_CHUNK_TYPE_INTERNAL = 1,
  E_LEVEL_CHUNK_TYPE_TILE = 2,
};

struct LevelChunkData {
  LevelChunkType m_eType = E_LEVEL_CHUNK_TYPE_MAIN;
  // The chunk's own level file.
  Core::VirtualPath m_oPath;
  // Where the chunk's root actor stands.
  Math::Vector3 m_vBottomLeft{0.0f, 0.0f, 0.0f};
  bool m_bShouldBake = false;
  bool m_bHasImposter = false;
  bool m_bImposterHasMeshs = false;
  bool m_bImposterHasTerrain = false;
};

}  // namespace Arvenne::Game
