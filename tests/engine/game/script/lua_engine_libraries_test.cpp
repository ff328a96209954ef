// The script libraries: sounds through a recording audio driver, debug text
// through recording render utilities, the placeholder formatter and the
// locale texts.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "engine/audio/audio_driver.h"
#include "engine/graphics/render_utils.h"
#include "tests/engine/game/script/script_fixture.h"

namespace Arvenne::GameServices::ScriptTest {
namespace {

// Keeps every request; instances are valid and playing as the test says.
class RecordingDriver final : public Audio::IAudioDriver {
 public:
  RecordingDriver() {
    for (int bus = 0; bus < Audio::E_AUDIO_BUS_COUNT; ++bus) m_auiBusIds[bus] = 100 + bus;
  }
  struct Play {
    std::string sName;
    bool bStreamed;
    bool bPositioned;
    Math::Vector3 vPosition;
    Audio::SoundPlayDesc oDesc;
  };
  uint32_t PlaySound(const char* name, bool streamed, Math::Vector3* position, const Audio::SoundPlayDesc* desc,
                     bool) override {
    m_aPlays.push_back({name, streamed, position != nullptr, position ? *position : Math::Vector3(), *desc});
    return 7;
  }
  bool IsSoundInstanceValid(uint32_t handle) override { return m_oStates.count(handle) != 0; }
  bool IsSoundInstancePlaying(uint32_t handle) override { return m_oStates.count(handle) && m_oStates[handle]; }
  void SoundInstanceCommand(uint32_t& handle, Audio::AudioCommand command, void*) override {
    m_aCommands.push_back({handle, command});
    if (command == Audio::E_AUDIO_COMMAND_STOP) handle = 0;
  }
  std::vector<Play> m_aPlays;
  std::map<uint32_t, bool> m_oStates;  // handle -> playing
  std::vector<std::pair<uint32_t, int>> m_aCommands;
};

class LibraryTest : public ScriptFixture {
 protected:
  void TearDown() override {
    Audio::IAudioDriver::s_pAudioDriver = nullptr;
    Graphics::SetRenderUtils(nullptr);
    ScriptFixture::TearDown();
  }
};

TEST_F(LibraryTest, EachPlayHandsTheDriverItsRequest) {
  RecordingDriver driver;
  Audio::IAudioDriver::s_pAudioDriver = &driver;
  const struct {
    const char* call;
    bool streamed;
    bool positioned;
    uint32_t bus;
    int loop;
    float minDistance, maxDistance;
    const char* callback;
  } cases[] = {
      {"Audio.Play2D('a', Audio.Bus.Music, 0.5, true)", false, false, 100, -1, 50, 500, ""},
      {"Audio.Play3D('a', Audio.Bus.Fx, 0.5, false, {1, 2, 3})", false, true, 101, 0, 20, 50, ""},
      {"Audio.Play3DAtt('a', Audio.Bus.Voice, 0.5, true, {1, 2, 3}, 4, 9)", false, true, 102, -1, 4, 9, ""},
      {"Audio.PlayStream2D('a', Audio.Bus.Gui, 0.5, false)", true, false, 103, 0, 50, 500, ""},
      {"Audio.PlayStream2DCallback('a', Audio.Bus.Music, 0.5, false, 'OnEnd')", true, false, 100, 0, 50, 500,
       "OnEnd"},
      {"Audio.PlayStream3D('a', Audio.Bus.Fx, 0.5, true, {1, 2, 3})", true, true, 101, -1, 20, 50, ""},
      {"Audio.PlayStream3DAtt('a', Audio.Bus.Fx, 0.5, true, {1, 2, 3}, 1, 2)", true, true, 101, -1, 1, 2, ""},
  };
  for (const auto& c : cases) {
    driver.m_aPlays.clear();
    EXPECT_EQ(Eval(c.call), "7") << c.call;
    ASSERT_EQ(driver.m_aPlays.size(), 1u) << c.call;
    const RecordingDriver::Play& play = driver.m_aPlays[0];
    EXPECT_EQ(play.sName, "a");
    EXPECT_EQ(play.bStreamed, c.streamed) << c.call;
    EXPECT_EQ(play.bPositioned, c.positioned) << c.call;
    if (c.positioned) {
      EXPECT_EQ(play.vPosition, Math::Vector3(1, 2, 3)) << c.call;
    }
    EXPECT_EQ(play.oDesc.m_uiBusId, c.bus) << c.call;
    EXPECT_EQ(play.oDesc.m_iLoopCount, c.loop) << c.call;
    EXPECT_FLOAT_EQ(play.oDesc.m_fVolume, 0.5f);
    EXPECT_FLOAT_EQ(play.oDesc.m_fMinDistance, c.minDistance) << c.call;
    EXPECT_FLOAT_EQ(play.oDesc.m_fMaxDistance, c.maxDistance) << c.call;
    EXPECT_EQ(play.oDesc.m_sCallbackName, c.callback) << c.call;
  }
  // A volume as a string is the error of argument 3; a bus that names none
  // plays nothing.
  driver.m_aPlays.clear();
  EXPECT_NE(Run("Audio.Play2D('a', 0, 'loud', false)").find("bad argument #3"), std::string::npos);
  for (const char* bus : {"4", "-1", "1.5", "0/0"})
    EXPECT_EQ(Eval(std::string("Audio.Play2D('a', ") + bus + ", 1, false)"), "0") << bus;
  EXPECT_TRUE(driver.m_aPlays.empty());
}

TEST_F(LibraryTest, HandleEntriesActOnlyOnInstancesInTheRightState) {
  RecordingDriver driver;
  Audio::IAudioDriver::s_pAudioDriver = &driver;
  driver.m_oStates[5] = true;   // playing
  driver.m_oStates[6] = false;  // paused
  const struct {
    const char* call;
    const char* result;
    int command;  // -1: none sent
  } cases[] = {
      {"Audio.IsValid(Audio.InvalidInstance)", "false", -1},
      {"Audio.IsPlaying(Audio.InvalidInstance)", "false", -1},
      {"Audio.Stop(Audio.InvalidInstance)", "false", -1},
      {"Audio.Pause(Audio.InvalidInstance)", "false", -1},
      {"Audio.Unpause(Audio.InvalidInstance)", "false", -1},
      {"Audio.IsValid(5)", "true", -1},
      {"Audio.IsValid(9)", "false", -1},
      {"Audio.IsPlaying(5)", "true", -1},
      {"Audio.IsPlaying(6)", "false", -1},
      {"Audio.Unpause(5)", "false", -1},
      {"Audio.Pause(6)", "false", -1},
      {"Audio.Stop(6)", "false", -1},
      {"Audio.Pause(5)", "true", Audio::E_AUDIO_COMMAND_PAUSE},
      {"Audio.Unpause(6)", "true", Audio::E_AUDIO_COMMAND_RESUME},
      {"Audio.Stop(5)", "true", Audio::E_AUDIO_COMMAND_STOP},
      {"Audio.Stop(5.5)", "false", -1},
      {"Audio.Stop(-5)", "false", -1},
      {"Audio.Stop(0/0)", "false", -1},
      {"Audio.Stop(2^33)", "false", -1},
  };
  for (const auto& c : cases) {
    driver.m_aCommands.clear();
    EXPECT_EQ(Eval(c.call), c.result) << c.call;
    if (c.command < 0) {
      EXPECT_TRUE(driver.m_aCommands.empty()) << c.call;
    } else {
      ASSERT_EQ(driver.m_aCommands.size(), 1u) << c.call;
      EXPECT_EQ(driver.m_aCommands[0].second, c.command) << c.call;
    }
  }
}

TEST_F(LibraryTest, WithoutADriverPlaysGiveNoHandleAndHandlesAreFalse) {
  EXPECT_EQ(Eval("Audio.Play2D('a', 0, 1, false)"), "0");
  EXPECT_EQ(Eval("Audio.Play3D('a', 0, 1, false, {0, 0, 0})"), "0");
  EXPECT_EQ(Eval("Audio.IsValid(3)"), "false");
  EXPECT_EQ(Eval("Audio.Stop(3)"), "false");
}

class RecordingRenderUtils final : public Graphics::RenderUtils {
 public:
  std::vector<std::u16string> m_aLines;
  std::vector<float> m_aSeconds;
  std::vector<float> m_aPositions;

 protected:
  void AddLine(const WString& text) override { m_aLines.emplace_back(text.data(), text.size()); }
  void AddTimedLine(float seconds, Core::Color32 color, const WString& text) override {
    m_aLines.emplace_back(text.data(), text.size());
    m_aSeconds.push_back(seconds);
    EXPECT_EQ(color, Core::O_WHITE);
  }
  void AddLine2D(float x, float y, const Graphics::Color&, float size, const WString& text) override {
    m_aLines.emplace_back(text.data(), text.size());
    m_aPositions.insert(m_aPositions.end(), {x, y, size});
  }
};

TEST_F(LibraryTest, ScriptTextsArePrintedAsTheyStand) {
  EXPECT_EQ(Run("RenderUtils.Print('nobody draws')"), "");
  RecordingRenderUtils utils;
  Graphics::SetRenderUtils(&utils);
  EXPECT_EQ(Run("RenderUtils.Print('%s%n')"), "");
  EXPECT_EQ(Run("RenderUtils.TimedPrint(2.5, '%x %d')"), "");
  EXPECT_EQ(Run("RenderUtils.Print16(L'wide %s')"), "");
  EXPECT_EQ(Run("RenderUtils.Print2D(0.25, 0.5, {1, 1, 1, 1}, 2, '%n')"), "");
  EXPECT_EQ(Run("RenderUtils.Print2D16(0.25, 0.5, {1, 1, 1, 1}, 2, L'%n')"), "");
  EXPECT_EQ(utils.m_aLines, (std::vector<std::u16string>{u"%s%n", u"%x %d", u"wide %s", u"%n", u"%n"}));
  EXPECT_EQ(utils.m_aSeconds, std::vector<float>{2.5f});
  EXPECT_EQ(utils.m_aPositions, (std::vector<float>{0.25f, 0.5f, 2.0f, 0.25f, 0.5f, 2.0f}));
}

TEST_F(LibraryTest, PrintfFillsPlaceholdersAndConditionalTexts) {
  const struct {
    const char* call;
    const char* result;  // "nothing": no result
  } cases[] = {
      {"Localisation.Printf(L'Lap %1 of %2', L'3', L'5')", "Lap 3 of 5"},
      {"Localisation.Printf(L'Lap %1 of %2', 3, 5)", "Lap 3 of 5"},
      {"Localisation.Printf(L'%1%On|Off% now', true)", "On now"},
      {"Localisation.Printf(L'%1%On|Off% now', false)", "Off now"},
      {"Localisation.Printf(L'%1%On|Off% now', L'yes')", "nothing"},
      {"Localisation.Printf(L'%1%Hidden% text', false)", " text"},
      {"Localisation.Printf(L'%1%Hidden% text', true)", "Hidden text"},
      {"Localisation.Printf(L'%1%Open', true)", "Open"},
      {"Localisation.Printf(L'No placeholder', L'a', 2, true)", "No placeholder"},
      {"Localisation.Printf(L'%1 then %2', L'%2', L'b')", "b then %2"},
      {"Localisation.Printf(L'%1 and %1', L'x')", "x and %1"},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(Run(std::string("__n = select('#', ") + c.call + ") __r = " + c.call), "") << c.call;
    if (std::string(c.result) == "nothing") {
      EXPECT_EQ(Eval("__n"), "0") << c.call;
      continue;
    }
    EXPECT_EQ(Eval("__n"), "1") << c.call;
    EXPECT_EQ(Eval("__r == L'" + std::string(c.result) + "'"), "true") << c.call;
  }
  // Argument errors are raised before any text is built.
  EXPECT_NE(Run("Localisation.Printf('narrow')").find("bad argument #1"), std::string::npos);
  EXPECT_NE(Run("Localisation.Printf(L'%1 %2', L'a', {})").find("bad argument #3"), std::string::npos);
  EXPECT_NE(Run("Localisation.Printf(L'%1', true)").find("bad argument #2"), std::string::npos);
}

TEST_F(LibraryTest, LocaleTextsAreEmptyWhenMissing) {
  for (const char* call : {"Localisation.GetString16('NONE', 1)", "Localisation.GetLocalString16(2)",
                           "Localisation.GetString16('NONE', 0/0)", "Localisation.GetLocalString16(2^40)"})
    EXPECT_EQ(Eval(std::string(call) + " == L''"), "true") << call;
  EXPECT_EQ(Run("Localisation.UnloadLanguage('NONE')"), "");
  EXPECT_NE(Run("Localisation.GetString16(1)").find("bad argument"), std::string::npos);
}

}  // namespace
}  // namespace Arvenne::GameServices::ScriptTest
