// Where entrants start. A starting grid gathers the start positions placed
// under its actor; a start position gives each entrant the chain of
// transforms it is placed along at the start: the position's child actors
// form a queue behind it, each new entrant takes the least-used place of the
// queue and is placed from that place forward, the position itself last.
#pragma once

#include <cstdint>

#include "engine/core/array.h"
#include "engine/core/intrusive.h"
#include "engine/gameservices/component.h"
#include "engine/math/matrix.h"

namespace Arvenne::Racing {

struct Tz5RaceEntrant;

class Tz5RaceStartPosition : public GameServices::Component {
  QV_MEMBER_REGISTRY(Tz5RaceStartPosition);

 public:
  Tz5RaceStartPosition(GameServices::Actor& owner, GameServices::CreationDesc& desc);
  ~Tz5RaceStartPosition() override;

  // No entrant placed yet: one counter per child actor, all 0.
  void ResetUsage();
  // Appends the entrant's chain: from its queue place (the least used, the
  // first on ties) forward through the children before it, then the
  // position's own world transform. A place whose child actor has gone gives
  // an identity transform at the front of the chain.
  void AppendStartTransforms(Array<Math::Matrix34>& transforms);
  // The same into the entrant's start chain.
  void AppendStartTransforms(Tz5RaceEntrant& entrant);

  int32_t GetSoloUseCount() const { return m_iSoloUseCount; }
  const Array<int32_t>& GetQueueUseCounts() const { return m_aQueueUseCounts; }

  // The editor's drawing of the position and its queue; nothing is drawn
  // before the editor's gizmos exist.
  virtual void DrawDebug(const char* label, bool labelQueue, bool labelSelf) {}

  // Editor switch shared by every start position: draw them all.
  static bool GetDrawAllPositions() { return s_bDrawAllPositions; }
  static void SetDrawAllPositions(bool draw) { s_bDrawAllPositions = draw; }

  int Manage(Game::GameContext& context) override;

 protected:
  // In the editor, announces itself to the grid of its parent actor; always
  // resets its usage.
  int PostObjectInit(GameServices::CreationDesc& desc) override;

 private:
  bool ReadDrawAllPositions() const { return s_bDrawAllPositions; }
  void WriteDrawAllPositions(bool draw) { s_bDrawAllPositions = draw; }

  int32_t m_iSoloUseCount = 0;
  Array<int32_t> m_aQueueUseCounts;

  static bool s_bDrawAllPositions;
};

class Tz5RaceStartingGrid : public GameServices::Component {
  QV_MEMBER_REGISTRY(Tz5RaceStartingGrid);

 public:
  // In the editor, listens for start positions being created.
  Tz5RaceStartingGrid(GameServices::Actor& owner, GameServices::CreationDesc& desc);
  ~Tz5RaceStartingGrid() override;

  // Resets the usage of the listed positions, then lists again, in child
  // order, the start positions of the grid's children and of their subtrees.
  void RefreshStartPositions();

  int GetStartPositionCount() const { return m_aStartPositions.size(); }
  // Null for an index out of range or a position destroyed since listing.
  Tz5RaceStartPosition* GetStartPosition(int index) const;

  // Fills an entrant's start chain from the position startOrder modulo the
  // number of positions (a negative order wraps into the list). When the grid
  // is null, has no position or the position is gone, and the chain is still
  // empty, a single identity transform is appended.
  static void FillStartTransforms(Tz5RaceStartingGrid* grid, int32_t startOrder, Array<Math::Matrix34>& transforms);

  bool GetShowStartPositions() const { return m_bShowStartPositions; }
  void SetShowStartPositions(bool show) { m_bShowStartPositions = show; }

  // In the editor: a start position created under the grid's actor joins the
  // list (once).
  void OnEvent(Core::EventChannelID channel, const Core::Event& event) override;
  int Manage(Game::GameContext& context) override;

 protected:
  int PostObjectInit(GameServices::CreationDesc& desc) override;

 private:
  void CollectStartPositions(const GameServices::Actor* actor);

  Array<Core::WeakPtr<Tz5RaceStartPosition>> m_aStartPositions;
  bool m_bShowStartPositions = false;
};

}  // namespace Arvenne::Racing

QV_DECLARE_TYPE_INFO(Arvenne::Racing::Tz5RaceStartPosition)
QV_DECLARE_TYPE_INFO(Arvenne::Racing::Tz5RaceStartingGrid)
