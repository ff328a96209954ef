// An object factory with the racing components registered, and builders of
// the small tracks the spline tests project onto: actors standing on the
// control points, with outer borders and AI node markers where asked.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/string.h"
#include "engine/gameservices/actor.h"
#include "engine/gameservices/object_factory.h"
#include "engine/graphics/graph_node_chunk_pool.h"
#include "racing/registration/racing_components.h"
#include "racing/track/track_control_points.h"
#include "racing/track/track_spline.h"

namespace Arvenne::Racing::Test {

class TrackFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(Graphics::GraphNodeChunkPool::s_oInstance.Create(), 0);
    ASSERT_EQ(GameServices::ObjectFactory::CreateInstance(), 0);
    RegisterRacingComponents(&Factory());
  }
  void TearDown() override {
    if (!GameServices::ObjectFactory::IsNull()) {
      EXPECT_EQ(GameServices::ObjectFactory::DestroyInstance(), 0);
    }
    Graphics::GraphNodeChunkPool::s_oInstance.Destroy();
  }

  GameServices::ObjectFactory& Factory() { return *GameServices::ObjectFactory::GetInstance(); }

  GameServices::Actor* MakeActor(const std::string& name, const Math::Vector3& position) {
    GameServices::Actor* actor =
        Factory().CreateActor(String(name.c_str()), nullptr, false, GameServices::Actor::E_TYPE_CLASSIC);
    // Both matrices current at once, as a level places its actors.
    actor->SetPlacement(position, Math::Vector3(0.0f, 0.0f, 0.0f), Math::Vector3(1.0f, 1.0f, 1.0f));
    return actor;
  }

  // A component made by its registered type name, as a level makes it.
  template <class T>
  T* Add(GameServices::Actor* actor) {
    return static_cast<T*>(
        Factory().CreateComponent(Core::TypeInfoTraits<T>::GetTypeInfo()->GetTypeName(), actor, false));
  }

  Tz5TrackOuterBorders* AddOuterBorders(GameServices::Actor* actor, float left, float right) {
    Tz5TrackOuterBorders* borders = Add<Tz5TrackOuterBorders>(actor);
    borders->SetSymmetricalBorders(false);
    borders->SetLeftBorderWidth(left);
    borders->SetRightBorderWidth(right);
    return borders;
  }

  // One actor per point, named CP00, CP01, ..., added to the spline in order.
  std::vector<GameServices::Actor*> Build(Tz5CatmullSpline& spline, const std::vector<Math::Vector3>& points,
                                          const char* part = "Part") {
    std::vector<GameServices::Actor*> actors;
    for (size_t i = 0; i < points.size(); ++i) {
      const std::string name = (i < 10 ? "CP0" : "CP") + std::to_string(i);
      actors.push_back(MakeActor(name, points[i]));
      spline.AddCheckedCp(actors.back(), part);
    }
    return actors;
  }

  // CP00-CP04 along x from 0 to 100, outer borders `width` on both ends.
  std::vector<GameServices::Actor*> BuildStraight(Tz5CatmullSpline& spline, float width = 8.0f) {
    std::vector<GameServices::Actor*> actors =
        Build(spline, {{0.0f, 0.0f, 0.0f}, {25.0f, 0.0f, 0.0f}, {50.0f, 0.0f, 0.0f}, {75.0f, 0.0f, 0.0f},
                       {100.0f, 0.0f, 0.0f}});
    if (width > 0.0f) {
      AddOuterBorders(actors.front(), width, width);
      AddOuterBorders(actors.back(), width, width);
    }
    spline.Rebuild();
    return actors;
  }

  static constexpr float c_fArcRadius = 50.0f;
  static Math::Vector3 ArcCentre() { return {100.0f, 50.0f, 0.0f}; }
  // The point of the arc's circle at `degrees` travelled from (100, 0, 0),
  // anticlockwise, `radius` from the centre.
  static Math::Vector3 OnArc(float degrees, float radius) {
    const float angle = (degrees - 90.0f) * Math::c_fPi / 180.0f;
    return ArcCentre() + Math::Vector3(std::cos(angle), std::sin(angle), 0.0f) * radius;
  }

  // CP00-CP06 every 15 degrees from (100, 0, 0) to (150, 50, 0); outer
  // borders left 12, right 6 on both ends.
  std::vector<GameServices::Actor*> BuildArc(Tz5CatmullSpline& spline) {
    std::vector<Math::Vector3> points;
    for (int k = 0; k <= 6; ++k) points.push_back(OnArc(15.0f * static_cast<float>(k), c_fArcRadius));
    std::vector<GameServices::Actor*> actors = Build(spline, points);
    AddOuterBorders(actors.front(), 12.0f, 6.0f);
    AddOuterBorders(actors.back(), 12.0f, 6.0f);
    spline.Rebuild();
    return actors;
  }
};

}  // namespace Arvenne::Racing::Test
