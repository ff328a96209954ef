// Builders of small tracks of parts for the part, route and graph tests: an
// object factory with the racing components registered, actors in a
// hierarchy, area parts, spline parts that only carry a length, and spline
// parts over a spline actor whose children are the control points. Logged
// messages are kept with their source file, function and line.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/string.h"
#include "engine/game/game_context.h"
#include "engine/gameservices/actor.h"
#include "engine/gameservices/object_factory.h"
#include "engine/graphics/graph_node_chunk_pool.h"
#include "racing/registration/racing_components.h"
#include "racing/track/spline_track_part.h"
#include "racing/track/track_part.h"
#include "racing/track/track_spline.h"

namespace Arvenne::Racing::Test {

struct LoggedLine {
  int iLevel;
  std::string sFile;
  std::string sFunction;
  int iLine;
  std::string sMessage;
};

inline std::vector<LoggedLine>& LoggedLines() {
  static std::vector<LoggedLine> s_aLines;
  return s_aLines;
}

class TrackPartFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    LoggedLines().clear();
    m_pfnPreviousLog = UserLogCallback;
    UserLogCallback = &Collect;
    ASSERT_EQ(Graphics::GraphNodeChunkPool::s_oInstance.Create(), 0);
    ASSERT_EQ(GameServices::ObjectFactory::CreateInstance(), 0);
    RegisterRacingComponents(&Factory());
  }
  void TearDown() override {
    if (!GameServices::ObjectFactory::IsNull()) {
      EXPECT_EQ(GameServices::ObjectFactory::DestroyInstance(), 0);
    }
    Graphics::GraphNodeChunkPool::s_oInstance.Destroy();
    UserLogCallback = m_pfnPreviousLog;
  }

  static void Collect(uint16_t level, uint16_t, const char* file, const char* function, int line,
                      const char* message) {
    LoggedLines().push_back({level, file != nullptr ? file : "", function != nullptr ? function : "", line,
                             message != nullptr ? message : ""});
  }
  // The lines logged at that level whose text holds `text`.
  static std::vector<LoggedLine> Logged(int level, const std::string& text) {
    std::vector<LoggedLine> found;
    for (const LoggedLine& line : LoggedLines())
      if (line.iLevel == level && line.sMessage.find(text) != std::string::npos) found.push_back(line);
    return found;
  }

  GameServices::ObjectFactory& Factory() { return *GameServices::ObjectFactory::GetInstance(); }

  GameServices::Actor* MakeActor(const std::string& name, GameServices::Actor* parent = nullptr,
                                 const Math::Vector3& position = {0.0f, 0.0f, 0.0f}) {
    GameServices::Actor* actor =
        Factory().CreateActor(String(name.c_str()), parent, false, GameServices::Actor::E_TYPE_CLASSIC);
    // Both matrices current at once, as a level places its actors (the
    // position is relative to the parent).
    actor->SetPlacement(position, {0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f});
    return actor;
  }

  // A component made by its registered type name, as a level makes it; not
  // initialised.
  template <class T>
  T* Add(GameServices::Actor* actor) {
    return static_cast<T*>(
        Factory().CreateComponent(Core::TypeInfoTraits<T>::GetTypeInfo()->GetTypeName(), actor, false));
  }

  Tz5AreaTrackPart* MakeArea(const std::string& name, GameServices::Actor* parent, int times = 1) {
    Tz5AreaTrackPart* area = Add<Tz5AreaTrackPart>(MakeActor(name, parent));
    area->SetTimes(times);
    return area;
  }

  // A spline part without splines, of that track length.
  Tz5SplineTrackPart* MakeLengthPart(const std::string& name, GameServices::Actor* parent, float length,
                                     int times = 1) {
    Tz5SplineTrackPart* part = Add<Tz5SplineTrackPart>(MakeActor(name, parent));
    part->SetTimes(times);
    part->SetLength(length, E_TRACK_SPLINE);
    return part;
  }

  // An actor with a Tz5TrackSpline whose children stand on the points, named
  // as given or CP00, CP01...
  GameServices::Actor* MakeSplineActor(const std::string& name, const std::vector<Math::Vector3>& points,
                                       const std::vector<std::string>& names = {},
                                       GameServices::Actor* parent = nullptr) {
    GameServices::Actor* actor = MakeActor(name, parent);
    Add<Tz5TrackSpline>(actor);
    for (size_t i = 0; i < points.size(); ++i)
      MakeActor(i < names.size() ? names[i] : (i < 10 ? "CP0" : "CP") + std::to_string(i), actor, points[i]);
    return actor;
  }

  // A spline part on that spline actor, initialised (its spline is built).
  Tz5SplineTrackPart* MakeSplinePart(const std::string& name, GameServices::Actor* splineActor,
                                     GameServices::Actor* parent = nullptr) {
    Tz5SplineTrackPart* part = Add<Tz5SplineTrackPart>(MakeActor(name, parent));
    part->ComponentPostObjectInit(Factory().GetCreationDesc());
    part->SetTrackSpline(splineActor != nullptr ? splineActor->GetComponent<Tz5TrackSpline>() : nullptr);
    return part;
  }

  // The names of the control-point actors of a spline, in order.
  static std::vector<std::string> PointNames(const Tz5CatmullSpline* spline) {
    std::vector<std::string> names;
    if (spline == nullptr) return names;
    for (int i = 0; i < spline->GetCpCount(); ++i) {
      const GameServices::Actor* actor = spline->GetCPActor(i);
      names.push_back(actor != nullptr ? actor->GetName().c_str() : "?");
    }
    return names;
  }

  Game::GameContext m_oContext;

 private:
  LogCallback m_pfnPreviousLog = nullptr;
};

}  // namespace Arvenne::Racing::Test
