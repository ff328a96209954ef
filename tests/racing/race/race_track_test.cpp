// Start positions and their queues, the starting grid, and the race track's
// editor buttons that lay checkpoints out along the lap and log its altitude.
#include "racing/race/race_track.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/math/matrix.h"
#include "racing/race/race.h"
#include "racing/race/start_positions.h"
#include "racing/track/spline_track_part.h"
#include "racing/track/track_trigger.h"
#include "tests/racing/track/track_part_fixture.h"

namespace Arvenne::Racing::Test {

// A race track whose checkpoint triggers are plain actors with a trigger,
// made without the archetype file.
class DirectRaceTrack : public Tz5RaceTrack {
  QV_MEMBER_REGISTRY(DirectRaceTrack);

 public:
  DirectRaceTrack(GameServices::Actor& owner, GameServices::CreationDesc& desc) : Tz5RaceTrack(owner, desc) {}
  GameServices::Actor* CreateTrackTrigger(const String& name) override {
    GameServices::ObjectFactory* factory = GameServices::ObjectFactory::GetInstance();
    GameServices::Actor* actor = factory->CreateActor(name, GetOwner(), false, GameServices::Actor::E_TYPE_CLASSIC);
    factory->CreateComponent(StringId("Tz5TrackTrigger"), actor, false);
    return actor;
  }
};

}  // namespace Arvenne::Racing::Test

QV_DECLARE_TYPE_INFO(Arvenne::Racing::Test::DirectRaceTrack)
QV_DEFINE_MEMBER_REGISTRY(Arvenne::Racing::Test::DirectRaceTrack, "RaceTrackTest::DirectRaceTrack",
                          Arvenne::Racing::Tz5RaceTrack)
void Arvenne::Racing::Test::DirectRaceTrack::DeclareMyMembers(Core::MemberMap&) {}

namespace Arvenne::Racing::Test {
namespace {

using GameServices::Actor;
using Math::Matrix34;
using Math::Vector3;

class StartPositionTest : public TrackPartFixture {
 protected:
  // A start position at x = 100 with `children` queue places behind it at
  // x = 90, 80, 70...
  Tz5RaceStartPosition* MakePosition(const std::string& name, Actor* parent, int children, float x = 100.0f) {
    Actor* actor = MakeActor(name, parent, {x, 0.0f, 0.0f});
    for (int i = 0; i < children; ++i)
      MakeActor(name + "Q" + std::to_string(i), actor, {-10.0f * static_cast<float>(i + 1), 0.0f, 0.0f});
    auto* position = Add<Tz5RaceStartPosition>(actor);
    EXPECT_EQ(position->ComponentPostObjectInit(Factory().GetCreationDesc()), 0);
    return position;
  }
  // The chain as x positions; the identity reads as "I".
  static std::string Chain(const Array<Matrix34>& transforms) {
    std::string text;
    for (const Matrix34& m : transforms) {
      if (!text.empty()) text += " ";
      if (m.IsIdentity()) {
        text += "I";
      } else {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(m.GetTranslation().x));
        text += buffer;
      }
    }
    return text;
  }
  std::string Place(Tz5RaceStartPosition* position) {
    Array<Matrix34> transforms;
    position->AppendStartTransforms(transforms);
    return Chain(transforms);
  }
};

TEST_F(StartPositionTest, EntrantsTakeTheQueuePlacesInTurn) {
  Tz5RaceStartPosition* position = MakePosition("P", nullptr, 3);
  ASSERT_EQ(position->GetQueueUseCounts().size(), 3);
  // Places 0, 1, 2, 0, 1; each chain runs from its place to the position.
  const char* expected[] = {"90 100", "80 90 100", "70 80 90 100", "90 100", "80 90 100"};
  for (const char* chain : expected) EXPECT_EQ(Place(position), chain);
  EXPECT_EQ(position->GetQueueUseCounts()[0], 2);
  EXPECT_EQ(position->GetQueueUseCounts()[1], 2);
  EXPECT_EQ(position->GetQueueUseCounts()[2], 1);
  EXPECT_EQ(position->GetSoloUseCount(), 0);
  position->ResetUsage();
  EXPECT_EQ(Place(position), "90 100");
  // An entrant's own chain grows the same way.
  Tz5RaceEntrant entrant;
  position->AppendStartTransforms(entrant);
  EXPECT_EQ(Chain(entrant.m_aStartTransforms), "80 90 100");
}

TEST_F(StartPositionTest, WithoutChildrenEveryEntrantStartsOnThePosition) {
  Tz5RaceStartPosition* position = MakePosition("P", nullptr, 0);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Place(position), "100");
  EXPECT_EQ(position->GetSoloUseCount(), 3);
}

TEST_F(StartPositionTest, ARemovedChildLeavesAnIdentityAtTheFront) {
  Tz5RaceStartPosition* position = MakePosition("P", nullptr, 3);
  Factory().DestroyActor(position->GetOwner()->GetChildrenList()[2], true);
  ASSERT_EQ(position->GetOwner()->GetChildrenList().size(), 2);
  EXPECT_EQ(Place(position), "90 100");
  EXPECT_EQ(Place(position), "80 90 100");
  // Place 2 has no actor any more.
  EXPECT_EQ(Place(position), "I 80 90 100");
}

TEST_F(StartPositionTest, TheGridListsPositionsInChildOrderAndBelow) {
  Actor* gridActor = MakeActor("Grid");
  Tz5RaceStartPosition* first = MakePosition("A", gridActor, 1, 15.0f);
  Actor* group = MakeActor("Group", gridActor);
  Tz5RaceStartPosition* nested = MakePosition("B", group, 0, 20.0f);
  Tz5RaceStartPosition* last = MakePosition("C", gridActor, 0, 30.0f);
  auto* grid = Add<Tz5RaceStartingGrid>(gridActor);
  ASSERT_EQ(grid->ComponentPostObjectInit(Factory().GetCreationDesc()), 0);
  ASSERT_EQ(grid->GetStartPositionCount(), 3);
  EXPECT_EQ(grid->GetStartPosition(0), first);
  EXPECT_EQ(grid->GetStartPosition(1), nested);
  EXPECT_EQ(grid->GetStartPosition(2), last);
  EXPECT_EQ(grid->GetStartPosition(3), nullptr);
  EXPECT_EQ(grid->GetStartPosition(-1), nullptr);

  // Start order modulo the count; a negative order wraps into the list.
  const struct {
    int iOrder;
    const char* pChain;
  } rows[] = {{4, "20"}, {0, "5 15"}, {-1, "30"}, {-5, "20"}};
  for (const auto& row : rows) {
    Array<Matrix34> transforms;
    Tz5RaceStartingGrid::FillStartTransforms(grid, row.iOrder, transforms);
    EXPECT_EQ(Chain(transforms), row.pChain) << row.iOrder;
  }
  // A refresh forgets the entrants placed.
  grid->RefreshStartPositions();
  EXPECT_EQ(first->GetQueueUseCounts()[0], 0);
  EXPECT_EQ(nested->GetSoloUseCount(), 0);
}

TEST_F(StartPositionTest, AGridWithoutPositionsGivesOneIdentity) {
  auto* grid = Add<Tz5RaceStartingGrid>(MakeActor("Empty"));
  ASSERT_EQ(grid->ComponentPostObjectInit(Factory().GetCreationDesc()), 0);
  for (Tz5RaceStartingGrid* candidate : {grid, static_cast<Tz5RaceStartingGrid*>(nullptr)}) {
    Array<Matrix34> transforms;
    Tz5RaceStartingGrid::FillStartTransforms(candidate, 3, transforms);
    EXPECT_EQ(Chain(transforms), "I");
  }
}

class RaceTrackTest : public TrackPartFixture {
 protected:
  void SetUp() override {
    TrackPartFixture::SetUp();
    Factory().RegisterComponent<DirectRaceTrack>(StringId("Test"));
  }
  // A root area holding one spline part along x from 0 to `length`, rising
  // `slope` metres per metre; the race track references both.
  DirectRaceTrack* MakeTrack(float length, float slope) {
    m_pRoot = MakeArea("Root", nullptr);
    std::vector<Vector3> points;
    for (int i = 0; i <= 4; ++i) {
      const float x = length * static_cast<float>(i) / 4.0f;
      points.push_back({x, 0.0f, x * slope});
    }
    Actor* road = MakeSplineActor("Road", points);
    m_pLap = MakeSplinePart("Lap", road, m_pRoot->GetOwner());
    m_pLap->SetLength(length, E_TRACK_SPLINE);
    auto* track = Add<DirectRaceTrack>(MakeActor("RaceTrack"));
    track->SetRootTrack(m_pRoot);
    track->SetLapPart(m_pLap);
    return track;
  }
  static std::vector<std::string> AltitudeLines() {
    std::vector<std::string> lines;
    for (const LoggedLine& line : LoggedLines())
      if (line.sFunction == "Tz5RaceTrack::PrintAltitude") lines.push_back(line.sMessage);
    return lines;
  }

  Tz5AreaTrackPart* m_pRoot = nullptr;
  Tz5SplineTrackPart* m_pLap = nullptr;
};

TEST_F(RaceTrackTest, PropertiesAndReferences) {
  DirectRaceTrack* track = MakeTrack(1000.0f, 0.0f);
  std::vector<std::string> names;
  for (Core::MemberIterator it = track->GetIterator(); it.IsValid(); ++it) names.push_back((*it)->name.c_str());
  for (const char* name : {"Root Track", "Starting Grid", "Start Positions", "Playable Track", "Start", "Lap",
                           "Additional Parts", "Checkpoints", "Checkpoints to Create", "Altitude Data to Print",
                           "Create Checkpoints", "Print Altitude"})
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
  EXPECT_EQ(track->GetTrackIndex(), -1);
  EXPECT_EQ(track->GetCheckpointsToCreate(), 4);
  EXPECT_EQ(track->GetAltitudeSamples(), 51);
  EXPECT_EQ(track->GetRootTrack(), m_pRoot);
  EXPECT_EQ(track->GetLapPart(), m_pLap);
  EXPECT_EQ(track->GetStartPart(), nullptr);
  EXPECT_EQ(track->GetStartingGrid(), nullptr);
  EXPECT_EQ(track->GetCheckpoint(0), nullptr);
  EXPECT_EQ(track->FindCheckpoint(nullptr), -1);
}

TEST_F(RaceTrackTest, TheLevelsReferencesNameComponentsOfTheirKind) {
  DirectRaceTrack* track = MakeTrack(1000.0f, 0.0f);
  Actor* plain = MakeActor("Plain");
  auto set = [&](const char* name, const Actor* actor) {
    Core::MemberTraitsInterface* member = track->FindMember(StringId(name));
    const String uid(std::to_string(actor->GetUID()).c_str());
    return member != nullptr && member->FromString(Factory().GetSerializationContext(), track, uid);
  };
  // By the actor's identifier: an actor without the part resolves to nothing.
  ASSERT_TRUE(set("Lap", plain));
  EXPECT_EQ(track->GetLapPart(), nullptr);
  ASSERT_TRUE(set("Lap", m_pLap->GetOwner()));
  EXPECT_EQ(track->GetLapPart(), m_pLap);
  ASSERT_TRUE(set("Root Track", m_pLap->GetOwner()));
  EXPECT_EQ(track->GetRootTrack(), nullptr);
  ASSERT_TRUE(set("Root Track", m_pRoot->GetOwner()));
  EXPECT_EQ(track->GetRootTrack(), m_pRoot);
  ASSERT_TRUE(set("Playable Track", m_pLap->GetOwner()));
  EXPECT_EQ(track->GetPlayablePart(), m_pLap);
}

TEST_F(RaceTrackTest, TheListsReferenceComponentsOfTheirKind) {
  // Each list read from a level: an element naming an actor without the
  // list's component resolves to nothing, one naming an actor with it to the
  // component; the elements are references to that component class, so the
  // editor's candidates are the actors that carry it.
  DirectRaceTrack* track = MakeTrack(1000.0f, 0.0f);
  Actor* holder = MakeActor("Holder");
  Actor* plain = MakeActor("Plain", holder);
  auto* trigger = Add<Tz5TrackTrigger>(MakeActor("Trigger", holder));
  auto* position = Add<Tz5RaceStartPosition>(MakeActor("Position", holder));
  auto* part = Add<Tz5SplineTrackPart>(MakeActor("Part", holder));
  struct Case {
    const char* name;
    const GameServices::Component* component;
    const TYPE_INFO* type;
    std::function<const GameServices::Component*(int)> get;
  };
  const Case cases[] = {
      {"Checkpoints", trigger, Core::TypeInfoTraits<Tz5TrackTrigger>::GetTypeInfo(),
       [&](int i) { return track->GetCheckpoint(i); }},
      {"Start Positions", position, Core::TypeInfoTraits<Tz5RaceStartPosition>::GetTypeInfo(),
       [&](int i) { return track->GetStartPosition(i); }},
      {"Additional Parts", part, Core::TypeInfoTraits<Tz5TrackPart>::GetTypeInfo(),
       [&](int i) { return track->GetAdditionalPart(i); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Core::MemberTraitsInterface* member = track->FindMember(StringId(c.name));
    ASSERT_NE(member, nullptr);
    const std::string text = "{" + std::to_string(plain->GetUID()) + "},{" +
                             std::to_string(c.component->GetOwner()->GetUID()) + "}";
    ASSERT_TRUE(member->FromString(Factory().GetSerializationContext(), track, String(text.c_str())));
    EXPECT_EQ(c.get(0), nullptr);
    EXPECT_EQ(c.get(1), c.component);
    auto& list = *static_cast<GameServices::EntityPropertyVector*>(member->GetValuePtr(track));
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[1]->GetHolder()->GetHolderTypeInfo(), c.type);
    list[1]->SetEntitiesListFilter(holder, false);
    const GameServices::EntitiesList candidates = list[1]->GetEntitiesList(false, nullptr);
    ASSERT_EQ(candidates.size(), 1u);
    EXPECT_EQ(candidates.begin()->second, c.component->GetOwner()->GetUID());
  }
  // Elements added by code are of the same kind.
  track->AddCheckpoint(trigger);
  EXPECT_EQ(track->GetCheckpoint(2), trigger);
}

TEST_F(RaceTrackTest, CheckpointsToCreateAreClampedAndEvenlySpaced) {
  const struct {
    int iRequested;
    int iCreated;
  } rows[] = {{0, 1}, {150, 100}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.iRequested);
    DirectRaceTrack* track = MakeTrack(5050.0f, 0.0f);
    track->SetCheckpointsToCreate(row.iRequested);
    track->CreateCheckpoints();
    EXPECT_EQ(track->GetCheckpointsToCreate(), row.iCreated);
    ASSERT_EQ(track->GetCheckpointCount(), row.iCreated);
    const float spacing = 5050.0f / static_cast<float>(row.iCreated + 1);
    for (int i = 0; i < row.iCreated; ++i) {
      Tz5TrackTrigger* trigger = track->GetCheckpoint(i);
      ASSERT_NE(trigger, nullptr) << i;
      EXPECT_EQ(trigger->GetOwner()->GetName(), String(("CP_" + std::to_string(i + 1)).c_str()));
      EXPECT_EQ(trigger->GetOwner()->GetParent(), track->GetOwner());
      EXPECT_EQ(trigger->GetSplineTrackPart(), m_pLap);
      EXPECT_NEAR(trigger->GetOwner()->GetWorldMatrix().GetTranslation().x, spacing * static_cast<float>(i + 1),
                  0.2f)
          << i;
      EXPECT_EQ(track->FindCheckpoint(trigger), i);
    }
  }
}

TEST_F(RaceTrackTest, CreateCheckpointsForToolsAndWithoutALap) {
  DirectRaceTrack* track = MakeTrack(1000.0f, 0.0f);
  track->CreateCheckpoints(0);
  EXPECT_EQ(track->GetCheckpointCount(), 0);
  EXPECT_EQ(track->GetCheckpointsToCreate(), 4);
  track->CreateCheckpoints(3);
  EXPECT_EQ(track->GetCheckpointCount(), 3);
  // Existing checkpoints are kept; the new ones are numbered from 1 again.
  track->CreateCheckpoints(1);
  ASSERT_EQ(track->GetCheckpointCount(), 4);
  EXPECT_EQ(track->GetCheckpoint(3)->GetOwner()->GetName(), String("CP_1"));

  track->SetLapPart(nullptr);
  track->CreateCheckpoints(2);
  EXPECT_EQ(track->GetCheckpointCount(), 4);
}

TEST_F(RaceTrackTest, PrintAltitudeLogsEvenlySpacedSamples) {
  DirectRaceTrack* track = MakeTrack(5000.0f, 0.01f);
  LoggedLines().clear();
  track->PrintAltitude();
  const std::vector<std::string> lines = AltitudeLines();
  ASSERT_EQ(lines.size(), 54u);
  EXPECT_EQ(lines[0], "Print Altitude Data -- START");
  EXPECT_EQ(lines[1], "\tDistance\tAltitude\t");
  for (int i = 0; i <= 50; ++i) {
    char distance[32];
    std::snprintf(distance, sizeof distance, "\t%f\t", 100.0 * i);
    EXPECT_EQ(lines[2 + i].rfind(distance, 0), 0u) << lines[2 + i];
  }
  // The altitude column: the spline's third coordinate there.
  EXPECT_EQ(lines[2], "\t0.000000\t0.000000\t");
  float altitude = 0.0f;
  ASSERT_EQ(std::sscanf(lines[52].c_str(), "\t%*f\t%f\t", &altitude), 1);
  EXPECT_NEAR(altitude, 50.0f, 0.1f);
  EXPECT_EQ(lines[53], "Print Altitude Data -- FINISHED");
  for (const LoggedLine& line : LoggedLines()) {
    if (line.sFunction == "Tz5RaceTrack::PrintAltitude") {
      EXPECT_EQ(line.iLevel, 0);
    }
  }

  // The count is clamped and stored back.
  track->SetAltitudeSamples(1);
  LoggedLines().clear();
  track->PrintAltitude();
  EXPECT_EQ(track->GetAltitudeSamples(), 2);
  EXPECT_EQ(AltitudeLines().size(), 5u);
}

TEST_F(RaceTrackTest, PrintAltitudeEndsWithAnErrorWithoutASpline) {
  Tz5AreaTrackPart* root = MakeArea("Root", nullptr);
  Tz5SplineTrackPart* lap = MakeLengthPart("Lap", root->GetOwner(), 1000.0f);
  auto* track = Add<DirectRaceTrack>(MakeActor("RaceTrack"));
  track->SetRootTrack(root);
  track->SetLapPart(lap);
  LoggedLines().clear();
  track->PrintAltitude();
  const std::vector<std::string> lines = AltitudeLines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[2], "Print Altitude Data -- ERROR");
}

}  // namespace
}  // namespace Arvenne::Racing::Test
