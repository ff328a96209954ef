// The frame's context: the one object the engine hands to every manage call.
// It owns what the frame clock feeds (the game and debug time factors, the
// frame-rate cap, the frame statistics) and runs the main loop, one
// RenderOneFrame per turn, until a quit is asked for or a frame fails.
//
// Components read their delta through GetLastDeltaTime (scaled by both time
// factors); menus and the state stack read GetUnmodifiedTime, which ignores
// the game factor but stops with the debug pause.
//
// Headless runs (no renderer, or the null graphics driver) and tests that ask
// for it run at a fixed step: every frame then lasts exactly one step of
// 1000 / MaxFPS milliseconds whatever it took, so a run repeats exactly.
//
// Exactly one context lives at a time (GetInstance). Everything here runs on
// the main thread.
#pragma once

#include <cstdint>

#include "engine/core/array.h"
#include "engine/core/string.h"

namespace Arvenne {

namespace Core {
class Clock;
}

namespace Input {
class InputManager;
}

namespace Game {

class GameContextDebug;
class GameEngine;

class GameContext {
 public:
  // Frames kept by each statistics ring.
  static constexpr unsigned NB_FPS_STORED = 100;

  // The frame-rate cap's limits and default, in frames per second.
  static constexpr float c_fMinMaxFPS = 10.0f;
  static constexpr float c_fMaxMaxFPS = 1000.0f;
  static constexpr float c_fDefaultMaxFPS = 200.0f;

  struct Desc {
    bool bEditor = false;
    GameEngine* pGameEngine = nullptr;
    Input::InputManager* pInputManager = nullptr;  // kept for the framework's context
  };

  GameContext();
  virtual ~GameContext();
  GameContext(const GameContext&) = delete;
  GameContext& operator=(const GameContext&) = delete;

  static GameContext* GetInstance() { return s_pInstance; }

  // Binds the context to its engine and the core clock, adds its debug-menu
  // entries and reads its settings ("Engine.Device" MaxFPS, "Engine.Editor"
  // SkipRoadBuild, the "PerformanceInfoLayout" table). 0x10000 without an
  // engine.
  virtual int Create(const Desc* desc);
  // Called once the start-up data is loaded; nothing by default.
  virtual void OnDataLoaded() {}
  // Runs an automated test described in a file; the framework's context
  // implements it.
  virtual int LoadUnitTestFromFile(const String& path) { return 0; }

  // ---- time ---------------------------------------------------------------------
  // The clock's last delta scaled by the debug and the game time factors.
  float GetLastDeltaTime() const;
  // The clock's last delta scaled by the debug time factor only.
  float GetUnmodifiedTime() const;
  void SetTimeFactor(float factor);
  // Saves the current game factor, then sets the new one.
  void PushTimeFactor(float factor);
  // Restores the last saved game factor; nothing when none is saved.
  void PopTimeFactor();
  // Both factors back to 1, the saved ones dropped.
  void ClearTimeFactors();
  void SetDebugTimeFactor(float factor);
  float GetTimeFactor() const { return m_fTimeFactor; }
  float GetDebugTimeFactor() const { return m_fDebugTimeFactor; }
  int GetTimeFactorStackSize() const { return m_aTimeFactorStack.size(); }

  // The cap is kept between 10 and 1000 frames per second.
  void SetMaxFPS(float fps);
  float GetMaxFPS() const { return m_fMaxFPS; }
  void SetMinFPS(float fps) { m_fMinFPS = fps; }
  float GetMinFPS() const { return m_fMinFPS; }

  // The fixed step is on for a headless engine or when asked for.
  void SetFixedStep(bool fixed) { m_bFixedStepRequested = fixed; }
  bool IsFixedStep() const;
  // One fixed step: 1000 / MaxFPS rounded to whole milliseconds.
  uint32_t GetFixedStepMilliseconds() const;

  // Debug time control, applied at the start of the next frame.
  void RequestSwitchPause() { m_bSwitchPause = true; }
  void RequestAdvanceOneFrame() { m_bAdvanceOneFrame = true; }
  static void RequestHalfSpeed() { s_bHalfSpeed = true; }
  bool IsSwitchPauseRequested() const { return m_bSwitchPause; }
  bool IsAdvanceOneFrameRequested() const { return m_bAdvanceOneFrame; }

  // ---- flags ----------------------------------------------------------------------
  // The loop ends after the current frame.
  void SetQuit(bool quit) { m_bQuit = quit; }
  bool IsQuit() const { return m_bQuit; }
  bool IsExiting() const { return m_bExiting; }
  void SetScriptPause(bool pause) { m_bScriptPause = pause; }
  bool IsScriptPause() const { return m_bScriptPause; }
  bool IsEditor() const { return m_bEditor; }
  bool IsEditorFeatures() const { return m_bEditorFeatures; }
  bool IsSkipRoadBuild() const { return m_bSkipRoadBuild; }
  bool IsDrawGizmo() const { return m_bDrawGizmo; }
  void SetDrawGizmo(bool draw) { m_bDrawGizmo = draw; }
  bool IsBarProfiler() const { return m_bBarProfiler; }
  bool IsImGuiBarProfiler() const { return m_bImGuiBarProfiler; }
  bool IsUseGamepadCursor() const { return m_bUseGamepadCursor; }
  bool IsMuteVibrationInDebugMenu() const { return m_bMuteVibrationInDebugMenu; }
  bool IsSystemCursorShown() const { return m_bSystemCursorShown; }

  // ---- accessors ------------------------------------------------------------------
  GameEngine* GetGameEngine() const { return m_pGameEngine; }
  Core::Clock* GetClock() const { return m_pClock; }
  // The debug UI's context; none until the debug UI exists.
  GameContextDebug* GetDebugContext() const { return m_pDebug; }
  const String& GetName() const { return m_sName; }
  float GetFpsPosX() const { return m_fFpsPosX; }
  float GetFpsPosY() const { return m_fFpsPosY; }
  float GetFpsPosXInMenu() const { return m_fFpsPosXInMenu; }
  float GetFpsPosYInMenu() const { return m_fFpsPosYInMenu; }
  const String& GetFpsFontPath() const { return m_sFpsFontPath; }
  // Forwards to the engine's mount variables.
  void DefineMountVar(const String& name, const String& value);

  // Memory statistics shown by the debug menu; the memory statistics code
  // fills them.
  static inline int64_t s_iTotalAllocated = 0;
  static inline int64_t s_iTotalPeakAlloc = 0;
  static inline int64_t s_iTotalMemorySystem = 0;
  static inline int64_t s_iUsedMemorySystem = 0;
  static inline int32_t s_iMemoryProfilerOverhead = 0;
  static inline int32_t s_iStaticAlloc = 0;
  // Debug-menu switches of the same labels.
  static inline bool s_bInspectorProfiler = false;
  static inline bool s_bValueTracker = false;
  static inline bool s_bLogMemoryDetailed = false;
  static inline bool s_bLogMemory = false;
  static inline bool s_bShowImGuiMetrics = false;
  static inline bool s_bHalfSpeed = false;

 protected:
  void AddMenuDebugEntries();
  void RemoveMenuDebugEntries();
  void ReadSettings();

  static inline GameContext* s_pInstance = nullptr;

  float m_fFpsPosX = -0.9f;
  float m_fFpsPosY = 0.7f;
  float m_fFpsPosXInMenu = -0.9f;
  float m_fFpsPosYInMenu = 0.7f;
  String m_sFpsFontPath;
  bool m_bQuit = false;
  bool m_bExiting = false;
  bool m_bScriptPause = false;
  bool m_bEditor = false;
  bool m_bEditorFeatures = false;
  bool m_bSkipRoadBuild = false;
  bool m_bDrawGizmo = true;
  bool m_bBarProfiler = false;
  bool m_bImGuiBarProfiler = false;
  bool m_bUseGamepadCursor = false;
  bool m_bMuteVibrationInDebugMenu = true;
  GameContextDebug* m_pDebug = nullptr;
  GameEngine* m_pGameEngine = nullptr;
  Core::Clock* m_pClock = nullptr;
  float m_fTimeFactor = 1.0f;
  Array<float> m_aTimeFactorStack;
  float m_fDebugTimeFactor = 1.0f;
  bool m_bSwitchPause = false;
  bool m_bAdvanceOneFrame = false;
  String m_sName;
  bool m_bSystemCursorShown = false;
  float m_fReserved = 2.0f;
  float m_fMaxFPS = c_fDefaultMaxFPS;
  float m_fMinFPS = 0.0f;
  float m_afGpuFrameTimes[NB_FPS_STORED] = {};
  uint32_t m_uiGpuFrameCount = 0;
  uint32_t m_uiFpsCpu = 30;
  float m_afFrameTimes[NB_FPS_STORED] = {};
  uint32_t m_uiFrameCount = 0;
  bool m_bFixedStepRequested = false;
  bool m_bMenuEntriesAdded = false;
};

}  // namespace Game
}  // namespace Arvenne
