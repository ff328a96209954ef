// The race stage of data/ run headless at the fixed step: a straight stage
// along +Y (start 60 m, lap 1500 m, end 200 m) over the vehicle level's
// ground, with two checkpoints, a race of one lap with its race track and
// starting grid, an end line at the lap's end and the sample race car, whose
// physics values the physics editor reads from its DYN file (made here as the
// game makes it at start-up).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "engine/game/game_enums.h"
#include "engine/gameservices/actor.h"
#include "racing/controls/input_filter.h"
#include "tests/racing/racing_level_fixture.h"

namespace Arvenne::Racing::Testing {

class RaceStageFixture : public RacingLevelFixture {
 public:
  static constexpr const char* c_pLevel = "DATA:/LEVELS/RACESTAGE/RACESTAGE.QLM";
  static constexpr const char* c_pBinaryLevel = "DATA:/LEVELS/RACESTAGEB/RACESTAGEB.QLM";

 protected:
  // The stage: the parts' lengths, where the lap begins and the
  // checkpoints' distances along it.
  static constexpr float c_fStartLength = 60.0f;
  static constexpr float c_fLapLength = 1500.0f;
  static constexpr float c_fEndLength = 200.0f;
  static constexpr float c_fStageY = -900.0f;
  static constexpr float c_fLapY = c_fStageY + c_fStartLength;
  static constexpr float c_fLapEndY = c_fLapY + c_fLapLength;
  static constexpr float c_afCheckpoints[2] = {500.0f, 1000.0f};
  static constexpr float c_fStartPositionY = -880.0f;

  void TearDown() override {
    if (m_pSdk != nullptr) m_pSdk->SetController(nullptr);
    RacingLevelFixture::TearDown();
  }

  void SetLaunchMode(const char* name) {
    Game::LaunchMode mode;
    ASSERT_TRUE(mode.SetValue(name)) << name;
    m_oEngine.SetLaunchMode(mode);
  }

  // Frames until the level is ready; finds the race car.
  void LoadLevel(const char* path = c_pLevel) { WaitForLevel(path, "RaceCar"); }

  // ---- the driver ----
  // The car's player (2 until players register) reads the race actions from
  // the pad that the drive script plugs into slot 0; the car's steering goes
  // through a default input filter and the car's driving aids.
  void BindRacePad() {
    FindInput();
    if (HasFatalFailure()) return;
    ASSERT_EQ(m_pVehicle->GetLocalPlayerIndex(), c_uiPlayer);
    if (m_pInput->GetPlayerLayersCount(c_uiPlayer) == 0) m_pInput->AddNewLayer(c_uiPlayer);
    m_pInput->BindDevice(c_uiPlayer, c_uiPadSlot);
    Bind("ACTION_RACE_ACCELERATE", c_uiRightTrigger, false);
    Bind("ACTION_RACE_BRAKE", c_uiLeftTrigger, false);
    Bind("ACTION_RACE_LEAN_LEFT", c_uiStickX, true);
    Bind("ACTION_RACE_LEAN_RIGHT", c_uiStickX, false);
    m_pSdk->SetController(&m_oFilter);
  }
  void Bind(const char* name, uint32_t control, bool invert) {
    BindAction(name, c_uiPadSlot, control, invert, c_uiPlayer);
  }
  // The drive from the next frame on.
  void StartDriveScript() {
    ASSERT_EQ(m_pDriver->LoadScript(Core::VirtualPath("COMMON:/INPUT/RACESTAGE.TXT")), 0);
  }

  template <class T>
  static T* FindComponent(const char* actor) {
    GameServices::Actor* found = Find(actor);
    return found != nullptr ? found->GetComponent<T>() : nullptr;
  }

  // One frame; the frames are counted from the engine's creation (the
  // count is the frame's own while it runs).
  void Frame() override {
    ++m_iFrame;
    ASSERT_EQ(m_pContext->RenderOneFrame(), 0);
    OnFrame();
  }
  // After each frame.
  virtual void OnFrame() {}

  static constexpr uint8_t c_uiPlayer = 2;

  Tz5InputFilter m_oFilter;
  int m_iFrame = 0;
};

}  // namespace Arvenne::Racing::Testing
