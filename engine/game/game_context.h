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
  // The steps of RenderOneFrame, in their order.
  enum FrameStep : int {
    E_FRAME_SHOW_GAME_INFOS = 1,
    E_FRAME_CLOCK = 2,
    E_FRAME_STATISTICS = 3,
    E_FRAME_LONG_FRAME_LOG = 4,
    E_FRAME_START_TICK = 5,
    E_FRAME_DEBUG_TIME = 6,
    E_FRAME_INPUT = 7,
    E_FRAME_MEMORY_COUNTERS = 8,
    E_FRAME_NETWORK_PRESENCE = 9,
    E_FRAME_PHYSICS_LOCK = 10,
    E_FRAME_LOADING = 11,
    E_FRAME_DEBUG_UI_START = 12,
    E_FRAME_MANAGERS = 13,
    E_FRAME_PHYSICS_FLUSH = 14,
    E_FRAME_ANIMATION = 15,
    E_FRAME_WORLD_SHIFT = 16,
    E_FRAME_SCENE_GRAPH = 17,
    E_FRAME_POST_UPDATE = 18,
    E_FRAME_PRE_RENDER = 19,
    E_FRAME_PHYSICS_START = 20,
    E_FRAME_GIZMOS = 21,
    E_FRAME_DEBUG_MENU = 22,
    E_FRAME_RENDER = 23,
    E_FRAME_DEBUG_UI = 24,
    E_FRAME_EDITOR = 25,
    E_FRAME_FLUSH = 26,
    E_FRAME_PHYSICS_WAIT = 27,
    E_FRAME_DEFERRED_CALLBACKS = 28,
    E_FRAME_FLIP = 29,
    E_FRAME_END_INPUT = 30,
    E_FRAME_CPU_RATE = 31,
  };
  // Told the number of each step of RenderOneFrame as it starts; steps whose
  // managers are all absent are neither run nor told.
  using FrameStepObserver = void (*)(int step, void* userData);

  // Which ring of frame times GetFpsInfo reads.
  enum EHardwareSelection : int { E_HARDWARE_CPU = 0, E_HARDWARE_GPU = 1 };

  // One line of the frame-rate panel and its background.
  struct FpsPanelText {
    char acText[24];
    float fX, fY;
    float afColor[4];
  };
  struct FpsPanel {
    static constexpr int c_iMaxTexts = 32;
    FpsPanelText aTexts[c_iMaxTexts];
    int iTextCount = 0;
    float fTextScale = 1.0f;
    bool bBackground = false;
    float afBackground[4];  // x0, y0, x1, y1
    float afBackgroundColor[4];
  };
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

  // ---- the loop -------------------------------------------------------------------
  // Frames until a quit is asked for or a frame fails, then the level is quit.
  void Run();
  // One frame: 0, or the first failure, which ends the frame at once.
  int RenderOneFrame();
  void SetFrameStepObserver(FrameStepObserver observer, void* userData) {
    m_pfnStepObserver = observer;
    m_pStepObserverData = userData;
  }

  // ---- frame statistics ------------------------------------------------------------
  // The clock's frame rate.
  unsigned GetFpsFrame() const;
  // The rate of the last frame's own work (without the cap's wait and the
  // flip); 0 when it took no measurable time.
  unsigned GetFpsCpu() const { return m_uiFpsCpu; }
  // The renderer's rate; 0 without a renderer.
  int GetFpsGpu() const;
  // Over the last 100 frames of the chosen ring: the highest, lowest and
  // mean rates and the variance of the frame times (ms^2). Before 100 frames
  // highest, average and variance are 0 and lowest is left alone.
  void GetFpsInfo(EHardwareSelection selection, int& highest, int& lowest, int& average, float& variance) const;
  // Red at 10 frames per second and below, green from 40 up.
  static void GetFpsColor(int rate, float color[4]);
  // The panel that "ShowFPS" asks for, as the render utilities draw it
  // (with the font scaled to the screen) at the frame's statistics step.
  void BuildFpsPanel(FpsPanel& panel, float textScale) const;
  // Records the renderer's last frame time (seconds) in the GPU ring.
  void AddGpuFrameTime(float seconds);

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

  // The fixed step is on for a headless engine (no renderer, or the null
  // graphics driver) unless a caller decides otherwise.
  enum FixedStepMode : int { E_FIXED_STEP_AUTO = 0, E_FIXED_STEP_ON = 1, E_FIXED_STEP_OFF = 2 };
  void SetFixedStepMode(FixedStepMode mode) { m_eFixedStepMode = mode; }
  FixedStepMode GetFixedStepMode() const { return m_eFixedStepMode; }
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
  // The debug switches (game_context_debug.h); made by Create.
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
  FixedStepMode m_eFixedStepMode = E_FIXED_STEP_AUTO;
  bool m_bMenuEntriesAdded = false;
  FrameStepObserver m_pfnStepObserver = nullptr;
  void* m_pStepObserverData = nullptr;

 private:
  void NotifyStep(FrameStep step) const {
    if (m_pfnStepObserver != nullptr) m_pfnStepObserver(step, m_pStepObserverData);
  }
  void ApplyDebugTimeControl();
  // The physics steps follow the game and debug time factors.
  void UpdatePhysicsTimeFactor();
};

}  // namespace Game
}  // namespace Arvenne
