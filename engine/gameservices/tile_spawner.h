// Ties the children of an actor to one tile of a streamed level. With "Start
// frozen" set, the children stay frozen and stopped until that tile is loaded
// and ready, and freeze again when it begins to unload (objects that belong
// to the tile's own scenery); with it clear they run while the tile is absent
// and stop while it is loaded (stand-ins for what the tile brings). The
// engine's tile notifier tells the registered spawners when tiles come and
// go; a spawner is registered from its start to its stop.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "engine/core/array.h"
#include "engine/core/string.h"
#include "engine/game/base_object.h"
#include "engine/gameservices/component.h"
#include "engine/math/vector.h"

namespace Arvenne::GameServices {

class TileSpawner : public Component {
  QV_MEMBER_REGISTRY(TileSpawner);

 public:
  TileSpawner(Actor& owner, CreationDesc& desc);
  // A spawner destroyed without its stop still leaves the notifier.
  ~TileSpawner() override;

  int32_t GetTileIdX() const { return m_iTileIdX; }
  int32_t GetTileIdY() const { return m_iTileIdY; }
  bool IsStartFrozen() const { return m_bStartFrozen; }
  void SetTileId(int32_t x, int32_t y) {
    m_iTileIdX = x;
    m_iTileIdY = y;
  }
  void SetStartFrozen(bool frozen) { m_bStartFrozen = frozen; }

  // Brings every child into the state its tile's absence asks for: frozen
  // and stopped, or unfrozen, started and ready. The first failure is
  // returned; the later children are left as they are.
  int ApplyToChildren(bool running);

 protected:
  // Joins the engine's tile notifier (once).
  int Start(Game::GameContext& context) override;
  // The children as "Start frozen" asks; progress 1 and ready when all
  // succeeded.
  int UpdateTillReady(Game::GameContext& context, float& progress, bool& ready) override;
  // Leaves the notifier; each child's frozen flag becomes "Start frozen",
  // without starting or stopping it.
  int Stop(Game::GameContext& context) override;

 private:
  int32_t m_iTileIdX = 0;
  int32_t m_iTileIdY = 0;
  bool m_bStartFrozen = false;
};

// Passes the ready and begin-unload notices of tile chunks to the spawners of
// that tile. The engine keeps one under the name "TileNotifier". (Its level
// hooks come with the levels.)
class TileNotifier : public Game::BaseObject {
 public:
  TileNotifier() = default;
  ~TileNotifier() override;

  uint32_t SizeOf() const override { return sizeof(TileNotifier); }

  // The engine's notifier, or null.
  static TileNotifier* GetEngineInstance();

  // Appending a registered spawner again does nothing.
  void AddTileSpawner(TileSpawner* spawner);
  // The last entry takes the removed one's place; an absent one is ignored.
  void RemoveTileSpawner(TileSpawner* spawner);
  const Array<TileSpawner*>& GetTileSpawners() const { return m_aTileSpawners; }

  // The tile of a chunk whose bottom-left corner is that far from the main
  // chunk's, in half tiles, truncated toward zero. False (no tile) for a
  // tile size that is not positive and finite, an offset that is not finite,
  // or a result outside 32 bits.
  static bool ComputeTileCoordinates(const Math::Vector3& chunkBottomLeft, const Math::Vector3& mainBottomLeft,
                                     const Math::Vector3& tileSize, int32_t& x, int32_t& y);
  // Tells the spawners of tile (x, y) that it became ready, or that it
  // begins to unload; the first failure is returned at once.
  int NotifyTile(int32_t x, int32_t y, bool ready);

 private:
  Array<TileSpawner*> m_aTileSpawners;
};

}  // namespace Arvenne::GameServices
