// The game's resident sound banks against a recording audio driver: the
// plug-in, the five banks in order, the wait until each reports loaded, a
// bank that fails, and a run without a driver.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/audio_driver.h"
#include "game/application/hyl_game_engine.h"
#include "tests/support/log_capture.h"

using Arvenne::Audio::IAudioDriver;

namespace {

// Notes every call; bank i (1-based handle) reports loading until the
// driver's update count reaches its ready update, then its final state.
class RecordingDriver final : public IAudioDriver {
 public:
  uint32_t PlaySound(const char*, bool, Arvenne::Math::Vector3*, const Arvenne::Audio::SoundPlayDesc*, bool) override {
    return 0;
  }
  bool IsSoundInstanceValid(uint32_t) override { return false; }
  bool IsSoundInstancePlaying(uint32_t) override { return false; }
  void SoundInstanceCommand(uint32_t& handle, Arvenne::Audio::AudioCommand, void*) override { handle = 0; }

  void LoadEventPlugin(const char* name) override { m_asCalls.push_back(std::string("plugin ") + name); }
  uint32_t LoadEventBank(const char* path) override {
    m_asCalls.push_back(std::string("bank ") + path);
    return uint32_t(m_asCalls.size() - 1);  // the plug-in came first: 1 to 5
  }
  void UnloadEventBank(uint32_t& handle) override {
    m_asCalls.push_back("unload " + std::to_string(handle));
    handle = 0;
  }
  void Update(float elapsed) override { ++m_iUpdates; }
  EventGroupOpenState GetEventBankOpenState(uint32_t handle) override {
    ++m_iQueries;
    if (handle == 0 || handle > 5) return E_EVENT_GROUP_LOADED;
    const Bank& bank = m_aBanks[handle - 1];
    return m_iUpdates >= bank.iReadyAt ? bank.eFinal : E_EVENT_GROUP_LOADING;
  }

  struct Bank {
    int iReadyAt = 1;
    EventGroupOpenState eFinal = E_EVENT_GROUP_LOADED;
  };
  Bank m_aBanks[5];
  std::vector<std::string> m_asCalls;
  int m_iUpdates = 0;
  int m_iQueries = 0;
};

struct InstalledDriver {
  explicit InstalledDriver(IAudioDriver* driver) { IAudioDriver::s_pAudioDriver = driver; }
  ~InstalledDriver() { IAudioDriver::s_pAudioDriver = nullptr; }
};

}  // namespace

TEST(HylSoundBanksTest, ThePlugInAndTheFiveBanksLoadInOrderAndTheWaitEndsWhenEachIsLoaded) {
  RecordingDriver driver;
  driver.m_aBanks[0].iReadyAt = 3;
  driver.m_aBanks[2].iReadyAt = 7;
  driver.m_aBanks[4].iReadyAt = 5;
  const InstalledDriver installed(&driver);
  HylGameEngine engine;
  EXPECT_EQ(engine.LoadSoundBanks(), 0);
  EXPECT_EQ(driver.m_asCalls,
            (std::vector<std::string>{"plugin audio_motors", "bank DATA:/SOUNDS/Common.strings.bank",
                                      "bank DATA:/SOUNDS/Common.bank", "bank DATA:/SOUNDS/GUI.bank",
                                      "bank DATA:/SOUNDS/AmbLoc.bank", "bank DATA:/SOUNDS/CMusic.bank"}));
  // The slowest bank decides: the wait updated until it was loaded.
  EXPECT_EQ(driver.m_iUpdates, 7);
  EXPECT_EQ(engine.GetSoundBanks().size(), 5);
  EXPECT_TRUE(engine.AreSoundBanksLoaded());
  // Loaded once for the run: a second call does nothing.
  const size_t calls = driver.m_asCalls.size();
  EXPECT_EQ(engine.LoadSoundBanks(), 0);
  EXPECT_EQ(driver.m_asCalls.size(), calls);
  EXPECT_EQ(driver.m_iUpdates, 7);
  // The destruction step unloads each and empties the list.
  EXPECT_EQ(engine.UnloadSoundBanks(), 0);
  EXPECT_EQ(std::vector<std::string>(driver.m_asCalls.begin() + long(calls), driver.m_asCalls.end()),
            (std::vector<std::string>{"unload 1", "unload 2", "unload 3", "unload 4", "unload 5"}));
  EXPECT_FALSE(engine.AreSoundBanksLoaded());
}

TEST(HylSoundBanksTest, ABankThatFailsEndsTheWaitAndIsNamed) {
  RecordingDriver driver;
  driver.m_aBanks[1] = {2, IAudioDriver::E_EVENT_GROUP_ERROR};
  driver.m_aBanks[3] = {4, IAudioDriver::E_EVENT_GROUP_LOADED};
  const InstalledDriver installed(&driver);
  LogCapture capture;
  HylGameEngine engine;
  EXPECT_EQ(engine.LoadSoundBanks(), 0);
  EXPECT_EQ(driver.m_iUpdates, 4);
  const std::vector<std::string> errors = capture.Errors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("DATA:/SOUNDS/Common.bank"), std::string::npos) << errors[0];
  // Every handle stays in the list, whatever its state.
  EXPECT_EQ(engine.GetSoundBanks().size(), 5);
}

TEST(HylSoundBanksTest, WithoutADriverNothingLoadsAndThatIsSaidOnce) {
  ASSERT_EQ(IAudioDriver::s_pAudioDriver, nullptr);
  LogCapture capture;
  HylGameEngine engine;
  EXPECT_EQ(engine.LoadSoundBanks(), 0);
  EXPECT_EQ(engine.LoadSoundBanks(), 0);
  EXPECT_FALSE(engine.AreSoundBanksLoaded());
  const std::string text = capture.Take();
  const size_t first = text.find("no sound bank is loaded");
  ASSERT_NE(first, std::string::npos) << text;
  EXPECT_EQ(text.find("no sound bank is loaded", first + 1), std::string::npos) << text;
  EXPECT_EQ(engine.UnloadSoundBanks(), 0);
}

TEST(HylSoundBanksTest, TheDefaultDriverHasNoBanks) {
  // What a driver without banks answers.
  struct Plain final : IAudioDriver {
    uint32_t PlaySound(const char*, bool, Arvenne::Math::Vector3*, const Arvenne::Audio::SoundPlayDesc*,
                       bool) override {
      return 0;
    }
    bool IsSoundInstanceValid(uint32_t) override { return false; }
    bool IsSoundInstancePlaying(uint32_t) override { return false; }
    void SoundInstanceCommand(uint32_t&, Arvenne::Audio::AudioCommand, void*) override {}
  } plain;
  EXPECT_EQ(plain.LoadEventBank("DATA:/SOUNDS/GUI.bank"), 0u);
  EXPECT_EQ(plain.GetEventBankOpenState(0), IAudioDriver::E_EVENT_GROUP_LOADED);
  EXPECT_FALSE(plain.IsLoadingEventBank());
  uint32_t handle = 3;
  plain.UnloadEventBank(handle);
  EXPECT_EQ(handle, 0u);
  EXPECT_EQ(Arvenne::Audio::GetAudioDriver(), nullptr);
}
