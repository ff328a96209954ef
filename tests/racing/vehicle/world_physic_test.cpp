// The world physic's surface noise table from its settings file, read in a
// settings host through a game's name-to-index mapping; its single instance;
// the framework's answers to the surface questions.
#include "racing/vehicle/world_physic.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>

#include "tests/engine/lua/script_host_support.h"
#include "tests/racing/vehicle/racing_component_fixture.h"

namespace Arvenne::Racing {
namespace {

using ScriptTest::FolderController;
using ScriptTest::LogRecord;

// A game's mapping: TARMAC 0, GRAVEL 1, SNOW 2 of three surfaces; "FAR"
// maps beyond them.
class TestWorldPhysic : public Tz5WorldPhysic {
 public:
  using Tz5WorldPhysic::Tz5WorldPhysic;
  int GetSurfaceCount() const override { return 3; }
  using Tz5WorldPhysic::PostObjectInit;

 protected:
  int _GetSurfaceIndexFromName(const char* name) const override {
    const std::string text = name;
    if (text == "TARMAC") return 0;
    if (text == "GRAVEL") return 1;
    if (text == "SNOW") return 2;
    if (text == "FAR") return 7;
    return -1;
  }
};

std::string ReadSample() {
  std::ifstream in(std::string(ARVENNE_DATA_DIR) + "/COMMON/TUNING/SURFACENOISE.LUA");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class WorldPhysicTest : public RacingComponentFixture {
 protected:
  void SetUp() override {
    RacingComponentFixture::SetUp();
    Tz5WorldPhysic::SetNoiseMaxSpeed(200.0f / 3.6f);
    m_pActor = MakeActor("World");
  }
  void TearDown() override {
    m_aWorlds.clear();
    RacingComponentFixture::TearDown();
  }
  // A world physic reading `text` as its noise file (none when null).
  TestWorldPhysic& Make(const char* text, const char* file = "noise.lua") {
    m_aWorlds.push_back(std::make_unique<TestWorldPhysic>(*m_pActor, Factory().GetCreationDesc()));
    if (text != nullptr) {
      m_xFiles.Put(file, text);
      m_aWorlds.back()->SetSurfaceNoiseFile(String("TEST:/") + file);
    }
    return *m_aWorlds.back();
  }
  int Init(TestWorldPhysic& world) { return world.PostObjectInit(Factory().GetCreationDesc()); }

  FolderController m_xFiles;
  GameServices::Actor* m_pActor = nullptr;
  std::vector<std::unique_ptr<TestWorldPhysic>> m_aWorlds;
};

std::string Record(const std::string& fields) {
  return "NoiseWheelSuspRatio = 0.5, NoiseAmplitude = 0.5, NoiseGranularity = 1, NoiseUpRatio = 0.5, " + fields;
}

TEST_F(WorldPhysicTest, WithoutFileEveryWheelGetsTheDefaults) {
  TestWorldPhysic& world = Make(nullptr);
  ASSERT_EQ(Init(world), 0);
  EXPECT_EQ(Tz5WorldPhysic::GetInstance(), &world);
  for (int index : {-1, 0, 1, 2, 99}) {
    const Tz5SurfaceNoiseParams& noise = world.GetSurfaceNoise(index);
    EXPECT_EQ(&noise, &world.GetDefaultNoise());
    EXPECT_EQ(noise.m_fAmplitude, 0.0f);
    EXPECT_EQ(noise.m_fGranularity, 1.0f);
    EXPECT_EQ(noise.m_fNegativeScale, 1.0f);
  }
  EXPECT_FLOAT_EQ(Tz5WorldPhysic::GetNoiseMaxSpeed() * 3.6f, 200.0f);
  EXPECT_EQ(world.GetPresetEnum(), nullptr);
}

TEST_F(WorldPhysicTest, SampleFileFillsSurfacesAndPresets) {
  const std::string sample = ReadSample();
  ASSERT_FALSE(sample.empty());
  TestWorldPhysic& world = Make(sample.c_str(), "surfacenoise.lua");
  ASSERT_EQ(Init(world), 0);
  ASSERT_EQ(world.GetSurfaces().size(), 2);
  const Tz5SurfaceNoiseParams& tarmac = world.GetSurfaceNoise(0);
  EXPECT_FLOAT_EQ(tarmac.m_fAmplitude, 0.05f);
  EXPECT_FLOAT_EQ(tarmac.m_fGranularity, 2.0f);
  EXPECT_FLOAT_EQ(tarmac.m_fScaleOnSpeed, 0.5f);
  EXPECT_FALSE(tarmac.m_bAllowNegative);
  EXPECT_FLOAT_EQ(tarmac.m_fNegativeScale, 1.0f);
  EXPECT_FLOAT_EQ(tarmac.m_fSteeringGranularity, 1.5f);
  const Tz5SurfaceNoiseParams& gravel = world.GetSurfaceNoise(1);
  EXPECT_FLOAT_EQ(gravel.m_fWheelSuspRatio, 0.6f);
  EXPECT_TRUE(gravel.m_bAllowNegative);
  EXPECT_FLOAT_EQ(gravel.m_fNegativeScale, 0.5f);
  EXPECT_EQ(&world.GetSurfaceNoise(2), &world.GetDefaultNoise());

  ASSERT_EQ(world.GetPresets().size(), 2);
  ASSERT_EQ(world.GetPresetNames().size(), 2);
  for (const Core::StringEnumerator& entry : world.GetPresetNames()) {
    const Tz5SurfaceNoiseParams& preset = world.GetPresets()[entry.m_iValue];
    EXPECT_FLOAT_EQ(preset.m_fAmplitude, entry.m_Name == StringId("Default") ? 0.1f : 0.5f);
  }
  ASSERT_NE(world.GetPresetEnum(), nullptr);
  EXPECT_STREQ(world.GetPresetEnum()->GetName(), "Default");
  EXPECT_FLOAT_EQ(Tz5WorldPhysic::GetNoiseMaxSpeed(), 200.0f / 3.6f);
}

// Clamps on load, optional keys and their defaults, a surface given twice.
TEST_F(WorldPhysicTest, RecordsAreClampedAndTheLaterEntryWins) {
  const std::string text = "SurfaceNoiseParams = { NoiseMaxSpeedKPH = 120, Surfaces = {\n"
                           "  TARMAC = {" + Record("NoiseGranularity = 0") + "},\n"
                           "  GRAVEL = {" + Record("NoiseGranularity = 50, NoiseAmplitude = 2, NoiseUpRatio = -1, "
                                                   "ScaleNoiseOnSpeed = 3, SteeringNoiseAmplitude = 7") + "},\n"
                           "  SNOW = {" + Record("NoiseAmplitude = 0.1") + "},\n"
                           "  SNOW = {" + Record("NoiseAmplitude = 0.2") + "},\n"
                           "  MUD = {" + Record("") + "},\n"
                           "} }";
  TestWorldPhysic& world = Make(text.c_str());
  ASSERT_EQ(Init(world), 0);
  ASSERT_EQ(world.GetSurfaces().size(), 3);
  EXPECT_FLOAT_EQ(world.GetSurfaceNoise(0).m_fGranularity, 0.01f);
  const Tz5SurfaceNoiseParams& gravel = world.GetSurfaceNoise(1);
  EXPECT_FLOAT_EQ(gravel.m_fGranularity, 10.0f);
  EXPECT_FLOAT_EQ(gravel.m_fAmplitude, 1.0f);
  EXPECT_FLOAT_EQ(gravel.m_fUpRatio, 0.0f);
  EXPECT_FLOAT_EQ(gravel.m_fScaleOnSpeed, 1.0f);
  EXPECT_FLOAT_EQ(gravel.m_fSteeringAmplitude, 7.0f);  // steering keys are taken as they are
  EXPECT_FLOAT_EQ(world.GetSurfaceNoise(2).m_fAmplitude, 0.2f);
  EXPECT_FLOAT_EQ(Tz5WorldPhysic::GetNoiseMaxSpeed() * 3.6f, 120.0f);
}

TEST_F(WorldPhysicTest, NoiseScalesWithSpeedUpToItsShareOfTheMaximum) {
  ASSERT_FLOAT_EQ(Tz5WorldPhysic::GetNoiseMaxSpeed() * 3.6f, 200.0f);
  struct Case {
    float kph;
    float scaleOnSpeed;
    float factor;
  };
  for (const Case& c : {Case{50, 0.5f, 0.5f}, Case{-50, 0.5f, 0.5f}, Case{100, 0.5f, 1.0f}, Case{180, 0.5f, 1.0f},
                        Case{0, 0.5f, 0.0f}, Case{50, 0.0f, 1.0f}}) {
    EXPECT_NEAR(Tz5WorldPhysic::GetNoiseSpeedScale(c.kph / 3.6f, c.scaleOnSpeed), c.factor, 1e-6f)
        << c.kph << " " << c.scaleOnSpeed;
  }
  Tz5WorldPhysic::SetNoiseMaxSpeed(0.0f);
  EXPECT_EQ(Tz5WorldPhysic::GetNoiseSpeedScale(10.0f, 0.5f), 1.0f);
}

TEST_F(WorldPhysicTest, MissingRequiredKeyFailsTheLoad) {
  struct Case {
    std::string text;
  };
  const std::string noUp = "{NoiseWheelSuspRatio = 0.5, NoiseAmplitude = 0.5, NoiseGranularity = 1}";
  const std::string textUp = "{NoiseWheelSuspRatio = 0.5, NoiseAmplitude = 0.5, NoiseGranularity = 1, NoiseUpRatio = '1'}";
  for (const std::string& text : {"SurfaceNoiseParams = { Surfaces = { TARMAC = " + noUp + " } }",
                                  "SurfaceNoiseParams = { Surfaces = { GRAVEL = " + textUp + " } }",
                                  "SurfaceNoiseParams = { SurfacesPresets = { Default = " + noUp + " } }"}) {
    TestWorldPhysic& world = Make(text.c_str());
    EXPECT_EQ(Init(world), Tz5WorldPhysic::c_iErrorBadRecord) << text;
    m_aWorlds.clear();
  }
}

// The file is data: it runs in a settings host, where files, the operating
// system and the debug library are out of reach, and a script error fails
// the initialisation.
TEST_F(WorldPhysicTest, NoiseFileRunsInTheSettingsSandbox) {
  LogRecord log;
  for (const char* text : {"os.execute('true')", "dofile('TEST:/other.lua')", "x = io.open('/etc/passwd')",
                           "SurfaceNoiseParams = {", "error('boom')"}) {
    TestWorldPhysic& world = Make(text);
    EXPECT_NE(Init(world), 0) << text;
    m_aWorlds.clear();
  }
  TestWorldPhysic& missing = Make(nullptr);
  missing.SetSurfaceNoiseFile(String("TEST:/absent.lua"));
  EXPECT_NE(Init(missing), 0);
}

// A hostile noise file is stopped within the settings limits and fails the
// initialisation; so do numbers no float holds and names holding a NUL byte.
TEST_F(WorldPhysicTest, HostileNoiseFilesAreRefused) {
  LogRecord log;
  for (const std::string& text :
       {std::string("while true do end"), std::string("local s = ('a'):rep(40)\nx = s:find(('a*'):rep(30) .. 'c')"),
        "SurfaceNoiseParams = { Surfaces = { TARMAC = {" + Record("") + "NoiseAmplitude = 1e300 } } }",
        "SurfaceNoiseParams = { Surfaces = { ['TARMAC\\0X'] = {" + Record("") + "} } }",
        "SurfaceNoiseParams = { SurfacesPresets = { ['Default\\0X'] = {" + Record("") + "} } }"}) {
    TestWorldPhysic& world = Make(text.c_str());
    EXPECT_NE(Init(world), 0) << text;
    m_aWorlds.clear();
  }
}

TEST_F(WorldPhysicTest, SurfaceIndexBeyondTheGameSurfacesIsRefused) {
  LogRecord log;
  const std::string text = "SurfaceNoiseParams = { Surfaces = { FAR = {" + Record("") + "}, GRAVEL = {" +
                           Record("NoiseAmplitude = 0.25") + "} } }";
  TestWorldPhysic& world = Make(text.c_str());
  ASSERT_EQ(Init(world), 0);
  EXPECT_EQ(world.GetSurfaces().size(), 2);
  EXPECT_FLOAT_EQ(world.GetSurfaceNoise(1).m_fAmplitude, 0.25f);
  EXPECT_TRUE(log.Has("FAR"));
}

TEST_F(WorldPhysicTest, EmptyPresetTableLeavesThePresetsAlone) {
  TestWorldPhysic& world = Make("SurfaceNoiseParams = { SurfacesPresets = {} }");
  ASSERT_EQ(Init(world), 0);
  EXPECT_EQ(world.GetPresetEnum(), nullptr);
  EXPECT_TRUE(world.GetPresets().empty());
}

TEST_F(WorldPhysicTest, SecondInstanceIsRefusedAndLeavesTheFirst) {
  LogRecord log;
  TestWorldPhysic& first = Make(nullptr);
  ASSERT_EQ(Init(first), 0);
  auto second = std::make_unique<TestWorldPhysic>(*m_pActor, Factory().GetCreationDesc());
  EXPECT_EQ(Init(*second), Tz5WorldPhysic::c_iErrorSecondInstance);
  const ScriptTest::LogEvent* event = log.Find("Only one instance of Tz5WorldPhysic is allowed");
  ASSERT_NE(event, nullptr);
  EXPECT_EQ(event->iLevel, 2);
  EXPECT_EQ(event->iCategory, 0);
  second.reset();
  EXPECT_EQ(Tz5WorldPhysic::GetInstance(), &first);
  m_aWorlds.clear();
  EXPECT_EQ(Tz5WorldPhysic::GetInstance(), nullptr);
}

TEST_F(WorldPhysicTest, FrameworkAnswersUnknown) {
  Tz5WorldPhysic world(*m_pActor, Factory().GetCreationDesc());
  EXPECT_STREQ(Core::TypeInfoTraits<Tz5WorldPhysic>::GetTypeInfo()->GetTypeName().c_str(), "Tz5WorldPhysic");
  EXPECT_EQ(world.GetSurfaceCount(), 1);
  EXPECT_EQ(world.GetSurfaceObject(0), nullptr);
  EXPECT_EQ(world.GetSurfaceIndex(0x8u), -1);
  EXPECT_STREQ(world.GetSurfaceName(0), "UNKNOWN");
  EXPECT_EQ(world.GetSurfaceFlags(0), 0u);
  EXPECT_EQ(world.GetSurfaceValue("TARMAC"), 0);
  Core::StringEnumeratorArray names;
  world.FillNameList(names);
  EXPECT_TRUE(names.empty());
  for (auto [flag, index] : {std::pair{0x1u, 0}, {0xCu, 2}, {0x80000000u, 31}, {0u, -1}})
    EXPECT_EQ(world.GetFlagIndex(flag), index) << flag;

  static std::string s_sPrinted;
  Tz5WorldPhysic::SetPrintf2D([](const char* text, float, float, const float rgba[4]) {
    s_sPrinted = text;
    EXPECT_EQ(rgba[0], 1.0f);
  });
  world.DrawSurfaceLabel(0x2u, 10.0f, 20.0f);
  Tz5WorldPhysic::SetPrintf2D(nullptr);
  EXPECT_EQ(s_sPrinted, "UNKNOWN");
}

}  // namespace
}  // namespace Arvenne::Racing
