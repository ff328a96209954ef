// The components of fast paths:
// - Tz5FastPathComp marks an actor as a path and holds its settings: whether
//   it loops, the road its control points may be copied from, and debug
//   drawing (per path, or for every path through the debug menu's
//   "Pathfind/Racing/Draw AI paths");
// - Tz5FastValuePathComp gives one control point its value and, in the
//   editor, keeps it on the ground.
#pragma once

#include "engine/core/array.h"
#include "engine/gameservices/component.h"
#include "engine/gameservices/entity_holder.h"

namespace Arvenne::Racing {

class Tz5FastPathComp : public GameServices::Component {
  QV_MEMBER_REGISTRY(Tz5FastPathComp);

 public:
  Tz5FastPathComp(GameServices::Actor& owner, GameServices::CreationDesc& desc);
  ~Tz5FastPathComp() override;

  // Each frame while "Debug draw" or "Draw AI paths" is on: the children as a
  // cyan line strip, closed when looping.
  int Manage(Game::GameContext& context) override;

  // ---- editor buttons
  // Reverses the order of the owner's children.
  void Reverse();
  // Replaces the owner's children by copies of the control points of the
  // road source (and of the roads after it with "Recursive Road"). Without a
  // road source nothing happens.
  void RebuildFromRoad();
  // The copying part of RebuildFromRoad, over the control-point parents of
  // the roads in order: the owner's children are destroyed, each road's
  // control points are cloned under the owner (the last one of each road
  // left out when "AddLastSplinePoint" is off), then a multi-path section on
  // the owner rebuilds its path.
  void CopyControlPoints(const Array<GameServices::Actor*>& roadSplineActors);
  // The road component of the road source; null while no road component
  // exists for it to name.
  GameServices::Component* ResolveRoadSource();

  bool GetLoop() const { return m_bLoop; }
  void SetLoop(bool loop) { m_bLoop = loop; }
  bool GetDebugDraw() const { return m_bDebugDraw; }
  void SetDebugDraw(bool draw) { m_bDebugDraw = draw; }
  bool GetRecursiveRoad() const { return m_bRecursiveRoad; }
  void SetRecursiveRoad(bool recursive) { m_bRecursiveRoad = recursive; }
  bool GetAddLastSplinePoint() const { return m_bAddLastSplinePoint; }
  void SetAddLastSplinePoint(bool add) { m_bAddLastSplinePoint = add; }
  GameServices::EntityProperty& GetRoadSource() { return m_oRoadSource; }

  // The process-wide switch behind "Draw AI paths", and whether the entry
  // was added to the debug menu.
  static bool& DrawAIPaths();
  static bool IsDebugMenuEntryAdded();

 protected:
  // Manage callback; the first component of the process adds the debug-menu
  // entry.
  int PostObjectInit(GameServices::CreationDesc& desc) override;
  int Start(Game::GameContext& context) override { return 0; }
  int Stop(Game::GameContext& context) override { return 0; }

 private:
  GameServices::EntityProperty m_oRoadSource;
  bool m_bLoop = false;
  bool m_bDebugDraw = false;
  bool m_bRecursiveRoad = true;
  bool m_bAddLastSplinePoint = true;
};

class Tz5FastValuePathComp : public GameServices::Component {
  QV_MEMBER_REGISTRY(Tz5FastValuePathComp);

 public:
  // A control point nearer its ground contact than 0.1 (this, squared) is
  // left alone.
  static constexpr float c_fSnapToleranceSq = 0.01f;
  // The ground is looked for this far above and below the point.
  static constexpr float c_fSnapReach = 2.0f;

  Tz5FastValuePathComp(GameServices::Actor& owner, GameServices::CreationDesc& desc);
  ~Tz5FastValuePathComp() override;

  // In the editor: a control point just moved by hand (its node moved and
  // not waiting for an update) goes onto the static ground below or above
  // it, within c_fSnapReach.
  int PostManage(Game::GameContext& context) override;

  float GetValue() const { return m_fValue; }
  void SetValue(float value) { m_fValue = value; }
  bool GetGroundSnap() const { return m_bGroundSnap; }
  void SetGroundSnap(bool snap) { m_bGroundSnap = snap; }

 protected:
  // The post-manage callback, in the editor only.
  int PostObjectInit(GameServices::CreationDesc& desc) override;
  int Start(Game::GameContext& context) override { return 0; }
  int Stop(Game::GameContext& context) override { return 0; }

 private:
  bool m_bGroundSnap = true;
  float m_fValue = 0.0f;
};

}  // namespace Arvenne::Racing

QV_DECLARE_TYPE_INFO(Arvenne::Racing::Tz5FastPathComp)
QV_DECLARE_TYPE_INFO(Arvenne::Racing::Tz5FastValuePathComp)
