// A headless run of the track sample with fixed frames: the car drives the
// centre line at 20 m/s from the straight round the arc and back, and every
// frame the track manager's answers match the distance driven; crossings,
// triggers, losing the car beside the road and finding it again; two runs
// give the same answers frame for frame.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/filesystem/host_path.h"
#include "engine/game/game_context.h"
#include "engine/game/level_chunk.h"
#include "engine/game/level_manager.h"
#include "engine/gameservices/actor.h"
#include "engine/gameservices/object_factory.h"
#include "racing/track/spline_track_part.h"
#include "racing/track/track_manager.h"
#include "racing/track/track_part.h"
#include "racing/track/track_trigger.h"
#include "tests/engine/game/engine_fixture.h"
#include "tests/racing/racing_engine.h"

namespace Arvenne::Racing::Test {
namespace {

using GameServices::Actor;
using GameServices::ObjectFactory;
using Strings = std::vector<std::string>;

constexpr float c_fPi = 3.14159265f;
constexpr float c_fStraight = 100.0f;
constexpr float c_fArcRadius = 50.0f;
constexpr float c_fArc = c_fArcRadius * c_fPi / 2.0f;  // 78.54
constexpr float c_fStage = c_fStraight + c_fArc;       // 178.54
constexpr float c_fSpeed = 20.0f;

std::vector<std::string>& Logged() {
  static std::vector<std::string> s_aLines;
  return s_aLines;
}

void Collect(uint16_t level, uint16_t, const char*, const char* function, int, const char* message) {
  if (level == 0 && function != nullptr && std::string(function) == "Tz5TrackManager::UpdateCurrentSplineByTarget")
    Logged().push_back(message != nullptr ? message : "");
}

// The point of the centre line at s metres from the start of the stage, and
// the track direction there.
Math::Vector3 CentreLine(float s) {
  if (s <= c_fStraight) return {s, 0.0f, 0.0f};
  const float angle = (s - c_fStraight) / c_fArcRadius;
  return {c_fStraight + c_fArcRadius * std::sin(angle), c_fArcRadius - c_fArcRadius * std::cos(angle), 0.0f};
}
Math::Vector3 Direction(float s) {
  if (s <= c_fStraight) return {1.0f, 0.0f, 0.0f};
  const float angle = (s - c_fStraight) / c_fArcRadius;
  return {std::cos(angle), std::sin(angle), 0.0f};
}

class Recorder {
 public:
  void OnPart(const Tz5TrackTargetPartEvent& event) {
    m_aEvents.push_back(std::string(event.m_pPart->GetOwner()->GetName().c_str()) + ":" +
                        std::to_string(event.m_iCode));
  }
  void OnElement(const Tz5TrackTargetElementEvent& event) {
    m_aEvents.push_back(std::string(event.m_pElement->GetOwner()->GetName().c_str()) + ":" +
                        std::to_string(event.m_iDirection));
    m_aPast.push_back(event.m_fDistancePast);
  }
  Strings m_aEvents;
  std::vector<float> m_aPast;
};

class TrackRunTest : public EngineFixture::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Logged().clear();
    m_pfnPreviousLog = UserLogCallback;
    UserLogCallback = &Collect;
    const String root = Core::HostPath::FromPosix(ARVENNE_DATA_DIR).AsString();
    Game::GameEngine::CoreInitDesc core;
    core.pDefaultDevice = &root;
    ASSERT_EQ(m_oEngine.Create(core, Game::GameEngine::EngineInitDesc()), 0);
    ASSERT_TRUE(m_oEngine.GetGameContext()->IsFixedStep());
  }
  void TearDown() override {
    m_oEngine.Destroy();
    UserLogCallback = m_pfnPreviousLog;
    EngineTest::TearDown();
  }

  void Load() {
    auto* levels = GameServices::LevelManager::GetEngineInstance();
    ASSERT_NE(levels, nullptr);
    ASSERT_EQ(levels->SetNextLevel(String("DATA:/LEVELS/TRACKTEST/TRACKTEST.QLM")), 0);
    for (int frame = 0; frame < 3000; ++frame) {
      ASSERT_EQ(m_oEngine.GetGameContext()->RenderOneFrame(), 0);
      const GameServices::Level* level = levels->GetCurrentLevel();
      if (!levels->HasNextLevel() && level != nullptr && !level->IsLoading() &&
          level->GetSubState() == Game::LevelChunk::E_STATE_READY)
        return;
    }
    FAIL() << "TRACKTEST did not load";
  }

  static Actor* FindActor(const char* name) { return ObjectFactory::GetInstance()->GetActorByName(String(name)); }

  // The stage registered, the car's target created from its transform with
  // the straight as hint, and the listeners in place.
  void Prepare() {
    m_pManager = Tz5TrackManager::GetInstance();
    ASSERT_NE(m_pManager, nullptr);
    ASSERT_EQ(m_pManager->GetOwner(), FindActor("TrackManager"));
    m_pStage = FindActor("Stage")->GetComponent<Tz5TrackPart>();
    m_pStraight = FindActor("Part_Straight")->GetComponent<Tz5SplineTrackPart>();
    m_pArc = FindActor("Part_Arc")->GetComponent<Tz5SplineTrackPart>();
    m_pCar = FindActor("Car");
    ASSERT_NE(m_pStage, nullptr);
    ASSERT_NE(m_pCar, nullptr);
    const int32_t track = m_pManager->RegisterTrack(m_pStage);
    ASSERT_EQ(track, 0);
    m_iTarget = m_pManager->CreateTarget(m_pCar, track, m_pCar->GetWorldMatrix(), m_pStraight, 0.0f);
    ASSERT_GE(m_iTarget, 0);
    m_oRecorder = Recorder();
    m_pManager->AddTargetPartListener(&m_oRecorder, m_pStraight, &Recorder::OnPart);
    m_pManager->AddTargetPartListener(&m_oRecorder, m_pArc, &Recorder::OnPart);
    for (const char* name : {"Trigger_Start", "Trigger_Finish"}) {
      auto* trigger = FindActor(name)->GetComponent<Tz5TrackTrigger>();
      ASSERT_NE(trigger, nullptr);
      ASSERT_GE(trigger->GetMarkerId(), 0);
      m_pManager->AddTargetElementListener(&m_oRecorder, trigger, &Recorder::OnElement);
    }
  }

  // One frame with the car at s (plus a sideways offset to the left of the
  // straight), then the manager's answers checked against s and hashed.
  void Frame(float s, float sideways = 0.0f) {
    Math::Vector3 p = CentreLine(s);
    p.y += sideways;
    const float heading = std::atan2(Direction(s).y, Direction(s).x) * 180.0f / c_fPi;
    m_pCar->SetPlacement(p, {0.0f, 0.0f, heading + 90.0f}, {1.0f, 1.0f, 1.0f});
    ASSERT_EQ(m_oEngine.GetGameContext()->RenderOneFrame(), 0);

    float onPart = 0.0f;
    Tz5TrackPart* part = m_pManager->GetTargetPart(m_iTarget, nullptr, &onPart);
    const float fromStart = m_pManager->GetTargetDistanceFromPartStart(m_iTarget, m_pStage, true, E_TRACK_SPLINE);
    const float toEnd = m_pManager->GetTargetDistanceToPartEnd(m_iTarget, m_pStage, true, E_TRACK_SPLINE);
    Math::Matrix34 matrix;
    const bool hasMatrix = m_pManager->GetTargetSplineMatrix(m_iTarget, matrix, false);
    bool lost = true;
    ASSERT_TRUE(m_pManager->IsTargetLost(m_iTarget, lost));
    HashName(part);
    Hash(onPart), Hash(fromStart), Hash(toEnd), Hash(lost), Hash(matrix);
    ++m_iFrames;
    if (sideways != 0.0f) return;

    SCOPED_TRACE("s = " + std::to_string(s));
    EXPECT_FALSE(lost);
    EXPECT_EQ(part, s <= c_fStraight ? static_cast<Tz5TrackPart*>(m_pStraight) : m_pArc);
    EXPECT_NEAR(onPart, s <= c_fStraight ? s : s - c_fStraight, 0.1f);
    EXPECT_NEAR(m_pManager->GetTargetDistanceOnPart(m_iTarget, false), onPart, 1e-4f);
    EXPECT_NEAR(fromStart, s, 0.1f);
    // To the end of the stage as the track measures it: its splines' length.
    EXPECT_NEAR(toEnd, m_pStage->GetLength(E_TRACK_SPLINE) - s, 0.1f);
    EXPECT_NEAR(fromStart + toEnd, m_pStage->GetLength(E_TRACK_SPLINE), 1e-3f);
    ASSERT_TRUE(hasMatrix);
    if (std::fabs(s - (c_fStraight + c_fArc / 2.0f)) <= Step() / 2.0f) {
      // Half-way round the arc, 45 degrees: the track direction, which the
      // race's wrong-way test reads.
      const Math::Vector3 y = matrix.GetJ();
      const float length = std::sqrt(y.x * y.x + y.y * y.y + y.z * y.z);
      const float cosine = (y.x + y.y) / (std::sqrt(2.0f) * length);
      EXPECT_GT(cosine, std::cos(1.0f * c_fPi / 180.0f)) << y.x << " " << y.y << " " << y.z;
      EXPECT_NEAR(onPart, c_fArc / 2.0f, 0.1f);
      EXPECT_NEAR(fromStart, c_fStraight + c_fArc / 2.0f, 0.1f);
      ++m_iHalfWayFrames;
    }
  }

  template <class T>
  void Hash(const T& value) {
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    for (unsigned char byte : bytes) m_uiHash = (m_uiHash ^ byte) * 1099511628211ull;
  }
  void HashName(const Tz5TrackPart* part) {
    const std::string name = part != nullptr ? part->GetOwner()->GetName().c_str() : "(none)";
    for (char c : name) m_uiHash = (m_uiHash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  }

  float Step() const { return c_fSpeed * float(m_oEngine.GetGameContext()->GetFixedStepMilliseconds()) / 1000.0f; }

  // From the car's place (10 m) round the arc to 175 m and back to 5 m.
  void Drive() {
    const float step = Step();
    float s = 10.0f;
    for (; s < 175.0f; s += step) Frame(s);
    for (; s > 5.0f; s -= step) Frame(s);
  }

  RacingEngine m_oEngine;
  LogCallback m_pfnPreviousLog = nullptr;
  Tz5TrackManager* m_pManager = nullptr;
  Tz5TrackPart* m_pStage = nullptr;
  Tz5SplineTrackPart* m_pStraight = nullptr;
  Tz5SplineTrackPart* m_pArc = nullptr;
  Actor* m_pCar = nullptr;
  int32_t m_iTarget = -1;
  Recorder m_oRecorder;
  uint64_t m_uiHash = 14695981039346656037ull;
  int m_iFrames = 0;
  int m_iHalfWayFrames = 0;
};

TEST_F(TrackRunTest, TheCarIsTrackedRoundTheArcAndBack) {
  Load();
  Prepare();
  if (HasFatalFailure()) return;
  // Placed at creation from its start transform.
  EXPECT_EQ(m_pManager->GetTargetPart(m_iTarget), m_pStraight);
  EXPECT_NEAR(m_pManager->GetTargetDistanceOnPart(m_iTarget, false), 10.0f, 0.1f);

  const float step = Step();
  float s = 10.0f;
  for (; s < 175.0f && !HasFatalFailure(); s += step) Frame(s);
  // Forward: the start trigger, the crossing, the finish trigger, each once.
  EXPECT_EQ(m_oRecorder.m_aEvents,
            (Strings{"Trigger_Start:0", "Part_Straight:0", "Part_Arc:1", "Trigger_Finish:0"}));
  ASSERT_EQ(m_oRecorder.m_aPast.size(), 2u);
  for (float past : m_oRecorder.m_aPast) {
    EXPECT_GE(past, 0.0f);
    EXPECT_LE(past, step + 0.1f);
  }
  EXPECT_EQ(m_iHalfWayFrames, 1);
  bool backwards = true;
  ASSERT_TRUE(m_pManager->IsTargetBackwards(m_iTarget, backwards));
  EXPECT_FALSE(backwards);

  m_oRecorder = Recorder();
  for (; s > 5.0f && !HasFatalFailure(); s -= step) Frame(s);
  EXPECT_EQ(m_oRecorder.m_aEvents,
            (Strings{"Trigger_Finish:1", "Part_Arc:3", "Part_Straight:4", "Trigger_Start:1"}));
  ASSERT_TRUE(m_pManager->IsTargetBackwards(m_iTarget, backwards));
  EXPECT_TRUE(backwards);

  // 8.1 m beside the straight, outside its 8 m borders: lost, keeping the
  // part and the distance; the next frame searches the whole spline.
  for (float x : {40.0f, 50.0f, 60.0f}) Frame(x);
  Logged().clear();
  Frame(60.0f, 8.1f);
  bool lost = false;
  ASSERT_TRUE(m_pManager->IsTargetLost(m_iTarget, lost));
  EXPECT_TRUE(lost);
  EXPECT_EQ(m_pManager->GetTargetPart(m_iTarget), m_pStraight);
  EXPECT_NEAR(m_pManager->GetTargetDistanceOnPart(m_iTarget, false), 60.0f, 0.1f);
  EXPECT_TRUE(Logged().empty());
  Frame(60.0f, 8.1f);
  EXPECT_EQ(Logged(), (Strings{"Search failed, try on all the spline between 0 and 4, result 0 at -1"}));
  Frame(60.0f, 7.9f);
  ASSERT_TRUE(m_pManager->IsTargetLost(m_iTarget, lost));
  EXPECT_FALSE(lost);
  EXPECT_NEAR(m_pManager->GetTargetDistanceOnPart(m_iTarget, false), 60.0f, 0.1f);
}

TEST_F(TrackRunTest, TwoRunsGiveTheSameAnswersEveryFrame) {
  uint64_t hashes[2] = {0, 0};
  int frames[2] = {0, 0};
  for (int run = 0; run < 2; ++run) {
    Load();
    Prepare();
    if (HasFatalFailure()) return;
    m_uiHash = 14695981039346656037ull;
    m_iFrames = 0;
    Drive();
    hashes[run] = m_uiHash;
    frames[run] = m_iFrames;
  }
  EXPECT_GT(frames[0], 500);
  EXPECT_EQ(frames[0], frames[1]);
  EXPECT_EQ(hashes[0], hashes[1]);
}

}  // namespace
}  // namespace Arvenne::Racing::Test
