// The game engine: the root object of a running program. It creates every
// manager of the engine in three phases (core, engine, game), stopping at the
// first failure, and destroys them again in the reverse phases; it maps the
// virtual drives, loads the engine and user settings and chooses the
// language. It is itself the root base object, so the frame loop walks the
// managers through it.
//
// The phases walk the fixed step lists of engine_steps.h: each manager's
// subsystem registers the function that creates or destroys it, and the
// engine registers its own steps the same way. The game derives from this
// class and customises start-up and shutdown only by overriding the virtual
// operations below; an override of a phase calls the engine's version.
//
// Exactly one engine exists at a time (GetInstance).
#pragma once

#include <cstdint>

#include "engine/core/array.h"
#include "engine/core/bitfield.h"
#include "engine/core/events/deferred_event_listener.h"
#include "engine/core/intrusive.h"
#include "engine/core/sorted_pair_vector.h"
#include "engine/core/string.h"
#include "engine/filesystem/mount_map.h"
#include "engine/filesystem/path.h"
#include "engine/game/base_object.h"
#include "engine/game/camera_desc.h"
#include "engine/game/engine_steps.h"
#include "engine/game/game_enums.h"
#include "engine/game/level_manager_interface.h"
#include "engine/graphics/video_mode.h"
#include "engine/math/vector.h"
#include "engine/module/core_module.h"
#include "engine/renderer/graphics_enums.h"
#include "engine/system/system_info.h"

namespace Arvenne {

class GenericStartupParameters;

namespace Core {
class HttpClientBase;
class TaskManager;
struct CMUnitTestDesc;
}  // namespace Core


namespace Input {
class InputManager;
struct InputDriverDesc;
}

namespace GameServices {
namespace LUA {
class LUAEngine;
}
class IScriptEngine;
class ClothManager;
class ObjectFactory;
struct PhysicsManagerDesc;
class RoadAndSplineSpawnerBuilder;
class RuntimeMeshManager;
}  // namespace GameServices

namespace Game {

class CameraManager;
class EditorBase;
class QacLogID;
class GameContext;
class LoadingScreen;
class PreloadScreen;
class ProfileBase;
class PublicManager;
class Renderer;
class Scene;
class ServerManager;
class SteamWrapper;
class World;
class WorldStreamer;

// The engine's result when a step it runs itself fails.
constexpr int c_iResultEngineFailed = 0x10000;

class GameEngine : public BaseObject {
 public:
  // 1 while a level is loaded or none loads, 0 while one loads.
  enum State : int32_t { E_STATE_LOADING = 0, E_STATE_READY = 1 };

  // What the process entry tells the core phase.
  struct CoreInitDesc {
    // Set: the video device is created from it as it is.
    Graphics::GraphicsDescWIN* pGraphicsDesc = nullptr;
    // Set: the render window is created from them.
    GenericStartupParameters* pStartupParameters = nullptr;
    // Set: the root folder mounted first (relative to the storage device's
    // folder, the working directory for the disks); "" is that folder.
    const String* pDefaultDevice = nullptr;
    Core::StorageDevice eStorageDevice = Core::E_DEFAULT;  // of the default device
    // Set: the engine adopts this module instead of creating its own.
    Core::CoreModule* pCoreModule = nullptr;
    // Set: run in place of the engine settings file.
    const char* pSettingsText = nullptr;
    bool bEditor = false;
  };

  struct EngineInitDesc {
    bool bEditor = false;
  };

  GameEngine();
  ~GameEngine() override;
  GameEngine(const GameEngine&) = delete;
  GameEngine& operator=(const GameEngine&) = delete;

  static GameEngine* GetInstance() { return s_pInstance; }

  uint32_t SizeOf() const override { return sizeof(GameEngine); }

  // ---- start-up and shutdown -----------------------------------------------
  using BaseObject::Create;
  // The whole start-up: the engine as the root base object "GameEngine",
  // the three phases, then the local drives. The first failure is returned;
  // what was created stays for Destroy.
  virtual int Create(const CoreInitDesc& core, const EngineInitDesc& engine);
  // The framework's start: root folder `device` (a copy is mounted) on
  // `storage`, the window from `params`; editor from the host switches.
  virtual int Create(GenericStartupParameters* params, const String& device, Core::StorageDevice storage);
  // The whole shutdown: game, engine and core phases. Every step runs; the
  // first failure is returned.
  int Destroy() override;

  virtual int CreateCoreManagers(const CoreInitDesc& desc);
  virtual int DestroyCoreManagers();
  virtual int CreateEngineManagers(const EngineInitDesc& desc);
  virtual int DestroyEngineManagers();
  virtual int CreateGameManagers();
  virtual int DestroyGameManagers();

  // Seeds the engine's random generator with 0 and publishes the engine's
  // enumerations to scripts.
  virtual int InitializeCore();
  // Chooses the system and application language, the region and the button
  // rule. Always 0.
  virtual int InitializeLocale();
  virtual int InitializeServerManager() { return 0; }
  // Told by the level loader while and after it loads a chunk; a game
  // overrides them.
  virtual bool EngineUserLoadCallback(float& progress, LevelChunk* chunk) { return true; }
  virtual bool EngineUserLoadDoneCallback(LevelChunk* chunk) { return true; }
  // The level manager's load callbacks: they forward to the engine instance.
  static bool LoadUserCallback(float& progress, LevelChunk* chunk);
  static bool LoadUserDoneCallback(LevelChunk* chunk);
  virtual int CreateCoreModule(const Core::CoreModule::Desc& desc);
  virtual int CreateCoreModule(const CoreInitDesc& desc);
  virtual int ConfigureCoreModule(Core::CoreModule::Desc* desc);
  virtual void SetCoreModule(Core::CoreModule* module) { m_pCoreModule = module; }
  // The engine's debug-menu entries (after the info-tracking link's own):
  // split screen and decimation factors, world shift, language, budget
  // preset. Once per engine; a game extends it and removes its own.
  virtual void AddMenuDebugEntries();
  // Removes what AddMenuDebugEntries added; the shared directories stay.
  virtual void RemoveMenuDebugEntries();
  // The debug menu's reaction to a language choice: the application
  // language, the game's texts (LoadLocalization), then the locale manager's
  // language-change event queued on the game channel when an event manager
  // exists. `engine` may be null.
  static void DebugLanguageChanged(const SystemInfo::SystemLanguages& language, GameEngine* engine);
  // The language entry's value; it follows the application language chosen
  // at start-up.
  const SystemInfo::SystemLanguages& GetDebugLanguage() const { return m_eDebugLanguage; }
  // Automated race and AI-training runs log their AI messages to a CSV file
  // of their own under the working directory ("AIReports/Event_<name>_LoadId<id>.csv",
  // "AIPopulation/AIPopulation_<name>.csv"; an empty run name is the game's).
  // 0 in any other launch mode. A run name holding a separator or ".." is
  // refused; a working directory longer than the logger reads fails; a
  // folder that cannot be made leaves the file in the working directory; an
  // output that cannot open is returned.
  virtual int CreateLoggers(const Core::CMUnitTestDesc& desc);
  virtual int CreateApplication();
  virtual int CreateTextManager();
  virtual int CreateSteamManager();
  // The profile, the network manager, the loading screen and the crowd
  // manager belong to the game: the engine makes none of them, logs "<step>
  // skipped" and goes on (0).
  virtual int CreateProfile();
  virtual int CreateNetworkManager();
  virtual int CreateLoadingScreen();
  virtual int CreatePublicManager(const Desc& desc);
  // Makes the frame's context; the framework returns its own kind.
  virtual GameContext* CreateGameContext();
  // Registers the engine's component classes with the factory, category by
  // category, in the order of the engine's component catalogue
  // (engine/gameservices/component_catalogue.h); the current category is
  // "Misc" afterwards. The framework and the game call this version first in
  // their overrides, then add their own classes. Nothing for a null factory.
  virtual void RegisterComponents(GameServices::ObjectFactory* factory);

  // ---- physics (game_engine_physics.cpp) -------------------------------------------------
  // Fills the physics manager's description: the debug switches and the
  // threaded simulation. 0x10000 for a null description.
  virtual int ConfigurePhysics(GameServices::PhysicsManagerDesc* desc);
  // The default description, ConfigurePhysics, then the creation with it.
  virtual int CreatePhysics();
  // Logs "Creating physics manager"; makes the manager when none exists.
  virtual int CreatePhysics(const GameServices::PhysicsManagerDesc& desc);

  // ---- input ----------------------------------------------------------------
  // The driver named by "Engine.Input" ("Driver", "Script"), then the input
  // manager over it. 0x10000 when an input manager exists already.
  virtual int CreateInput();
  virtual int CreateInput(Input::InputDriverDesc desc);
  // Without a window handle in the description: the render window's, with
  // keyboard and mouse read and the mouse not exclusive.
  virtual int ConfigureInput(Input::InputDriverDesc* desc);
  virtual Input::InputManager* CreateInputManager();
  // Stops the vibrations, destroys the manager, then the driver.
  virtual void DestroyInput();
  // Runs the bindings file "COMMON:/SETTINGS/INPUTBINDINGS.LUA" in a
  // settings host of its own and loads the actions and presets from it.
  // 0x10000 without an input manager. A missing, failing or unsound file is
  // reported and leaves the input as it was (without actions at start-up):
  // the start goes on.
  virtual int LoadInputConfig();
  // The native handle of the render window, null while there is none.
  virtual void* GetRenderWindowHandle() const { return nullptr; }

  // ---- graphics (game_engine_graphics.cpp) --------------------------------------
  // Reads the driver from "Engine.Device" ("Driver": "Null" when missing or
  // empty, "Vulkan" for the desktop driver chosen by "DirectXVersion"; any
  // other name fails with an error), logs it, and registers the graphics
  // classes.
  virtual int InitializeGraphics();
  // Fills the description from "Engine.Device" and its platform table, and
  // takes "DirectXVersion".
  virtual void ConfigureVideoDevice(Graphics::GraphicsDescWIN& desc);
  // Starts the desktop driver of the description's Direct3D version:
  // 0x10001 (logged) for a version no driver serves.
  virtual int CreateVideoDevice(Graphics::GraphicsDescWIN& desc);
  // ConfigureVideoDevice on the engine's description, the render window's
  // handle (none: the device renders off-screen), then CreateVideoDevice.
  virtual int CreateAndConfigureVideoDevice();
  // The null driver, or the desktop driver of the engine's description,
  // shut down.
  virtual int DestroyGraphics();
  Graphics::GraphicsDescWIN& GetGraphicsDesc() { return m_oGraphicsDesc; }
  // Destroys the class registry when the graphics start-up made it.
  int ReleaseClassRegistry();
  // The name of the graphics driver start-up chose ("Null", "Vulkan").
  const String& GetGraphicsDriverName() const { return m_sGraphicsDriver; }

  // ---- drives -------------------------------------------------------------
  // Mounts the root folder (when given) and the core drives.
  virtual int Mount(const String* root, Core::StorageDevice device, bool editor);
  // Mounts "REGION:" and "VOICES:" for the chosen region and language.
  virtual int MountLocals();
  // Mounts the packages of the first install chunk when the settings ask.
  int MountQkgs(bool editor);
  virtual void initMountVars();
  virtual void DefineMountVar(const String& name, const String& value);
  // A name never defined is defined empty.
  virtual String GetMountVar(const String& name);
  const Core::MountVariables& GetMountVars() const { return m_MountVars; }

  // ---- settings -------------------------------------------------------------
  // Appends one settings statement of the command line, run once at start-up.
  void AddCommandLine(const String& statement) { m_aCommandLineSettings.push_back(statement); }
  const Array<String>& GetCommandLineSettings() const { return m_aCommandLineSettings; }
  virtual int SaveUserSettings();
  // The folder of the user's settings file, empty without a documents folder.
  virtual Core::PhysicalPath GetUserSettingsPath() const;
  void UpdateBudgetPreset() { m_bBudgetPresetUpdate = true; }
  static void SwitchBudgetPresetActive();
  bool IsUserSettingsLoaded() const { return m_bUserSettingsLoaded; }
  bool IsBudgetPresetUpdateRequested() const { return m_bBudgetPresetUpdate; }

  // ---- hooks a game fills ------------------------------------------------------
  virtual void OnEvent(Core::EventChannelID channel, const Core::Event& event) {}
  virtual int OnBeginLoad() { return 0; }
  // Told by the unit-test manager when a time set of an automated test
  // starts (the two numbers of its "%.02d:%.02d" label).
  virtual void OnUnitTestTimeset(int first, int second) {}
  // The camera shakes of the players in the mask (4: every player).
  virtual void ClearAllShakes(int players) {}
  // Told once per applied world shift, before the subsystems are.
  virtual void OnShift(const Math::Vector3& shift) {}
  // Told before any level chunk unloads.
  virtual void OnBeforeUnload(LevelChunk* chunk) {}
  // Told when a race-test level has loaded (the path-test ones are
  // BindPathCamera and SetupPathTestContext).
  virtual void SetupRaceTestContext() {}
  virtual void OnAltEnter() {}
  virtual bool IsGameplayReadyForInvite() const { return true; }
  virtual int LoadLocalization() { return 0; }
  virtual void UseAdditionalLoadID(Core::Bitfield& loadIds) {}
  // Called by the script engine once it has published its own tables: the
  // framework and the game add their script functions here.
  virtual void BindLuaFunctions(GameServices::LUA::LUAEngine* scriptEngine) {}
  // A second registration hook of the same shape; the engine's does nothing.
  virtual void RegisterAdditionnalComponents(GameServices::ObjectFactory* factory) {}
  virtual void BindPathCamera() {}
  virtual void GenerateDynaTime() {}
  virtual void InitPrefixId() {}
  virtual void InitSuffixId() {}
  virtual void OnExit() {}
  virtual void SetupPathTestContext() {}
  virtual void Stop() {}
  virtual void StopStreamProfiler() {}
  virtual void TryStreamProfiler() {}
  virtual float GetMusicVolume() const { return 1.0f; }
  virtual float GetSoundVolume() const { return 1.0f; }
  virtual float GetVoiceVolume() const { return 1.0f; }
  virtual void SetMusicVolume(float volume) {}
  virtual void SetSoundVolume(float volume) {}
  virtual void SetVoiceVolume(float volume) {}
  // Asks the store platform.
  virtual bool IsUserConnected() const;
  // The computer's name.
  virtual String GetDefaultWin32Name() const;

  // ---- per frame and level hooks ---------------------------------------------------
  // The engine's own work of a frame: the deferred split, the HTTP client and
  // task manager, the store platform's per-frame notice.
  int OnManage(GameContext* context) override;
  int OnBeginUnload(GameContext* context, LevelChunk* chunk) override;
  int OnReady(GameContext* context, LevelChunk* chunk) override;
  virtual void OnFocusChange(bool focused, bool minimized);
  virtual void OnSignInUserChanged(uint8_t user);
  bool GetSignedUserChanged() const { return m_bSignedUserChanged; }
  // The context clock's game time (Clock::GetFrameTime) when the level
  // became ready.
  float GetLevelStartTime() const { return m_fLevelStartTime; }
  // The end-of-run hook of the frame loop, after the level is quit.
  virtual void OnEndRun() {}
  // The game's own states, which the game's engine answers (the racing
  // framework asks for state 4 when a race restarts); the engine has none.
  virtual void EnterGameState(int state) {}
  // The clock of the day a test launch starts at (hours, minutes).
  int GetStartHours() const { return m_iStartHours; }
  int GetStartMinutes() const { return m_iStartMinutes; }
  void SetStartTime(int hours, int minutes) {
    m_iStartHours = hours;
    m_iStartMinutes = minutes;
  }

  // A screen rectangle in units of the screen (0 to 1) and a quad in clip
  // units (-1 to 1).
  struct ScreenRect {
    float x, y, w, h;
  };
  // The largest rectangle of that aspect centred on a screen of that size.
  static ScreenRect ComputeCenteredScreenRect(float aspect, float screenWidth, float screenHeight);
  // The black bars around a centred 16:9 picture (none, two vertical or two
  // horizontal); the number written.
  static int ComputeLetterboxBars(float screenWidth, float screenHeight, ScreenRect bars[4]);

  // ---- main menu, pause, cursor ------------------------------------------------------
  // Leaves the current activity for the main level.
  virtual int ReturnMain();
  // Leaves the network session for the main menu (nothing without a session).
  int ReturnMainNetwork();
  // ReturnMain after clearing the mode.
  int QuitToMain();
  // Back to the very first screen after a sign-out.
  virtual int ReturnFirstScreen();
  // The game's sound, when an audio driver exists.
  virtual void PauseGame() {}
  virtual void UnpauseGame() {}
  // While paused, level loading waits (unless a network session runs).
  virtual void PauseApplication(bool pause) { m_bApplicationPaused = pause; }
  bool IsApplicationPaused() const { return m_bApplicationPaused; }
  // Counted requests: every hide is matched by a show, every forcing by an
  // unforcing; the pointer changes only when the visibility does.
  void SetSystemCursorVisible(bool visible, bool force);
  bool IsSystemCursorVisible() const { return m_iCursorForceCount > 0 || m_iCursorHideCount <= 0; }
  bool IsSystemCursorForced() const { return m_iCursorForceCount > 0; }
  int GetCursorForceCount() const { return m_iCursorForceCount; }
  int GetCursorHideCount() const { return m_iCursorHideCount; }
  // The current level is the main level.
  bool IsMainMenu() const;
  // Black bars while a movie plays or a level loads.
  virtual bool IsLetterboxActive() const { return m_eMainState == E_STATE_LOADING; }
  // False while the profile saves or loads.
  virtual bool IsCurrentSaveGameDone() const { return true; }
  // The version line, when the debug context asks for it.
  virtual void ShowGameInfos() {}

  // ---- level-load control ----------------------------------------------------------------
  // Start-up preload of the shared asset batches, waiting for each: 0, or
  // the failure of a wait.
  virtual int LoadQacLogs();
  // The start-up batch of the game, once LoadQacLogs started it.
  QacLogID GetGameQacLog() const;
  QacLogID GetSharedEffectQacLog() const;
  // Releases the start-up batches that are held.
  void ReleaseQacLogs();
  // Per frame: the level manager's update and its load edges (main state,
  // split screen, path and race tests). 0 or the level manager's failure.
  int UpdateLevelLoad(GameContext* context);
  // True when there is no loading screen or its stop has finished.
  bool UpdateWaitForLoadingScreen();
  // The level manager's main level becomes the next one.
  virtual int LoadMainLevel();
  // The first queued test level becomes the next one; 0x10000 on an empty
  // queue.
  int LoadNextTestLevel();
  void AddTestLevel(const String& path, float value);
  int GetTestLevelCount() const { return m_aTestLevels.size(); }
  float GetTestLevelValue() const { return m_fTestLevelValue; }
  bool GetTestLevelResult() const { return m_bTestLevelResult; }
  void SetTestLevelResult(bool result) { m_bTestLevelResult = result; }
  // Whether the current level's loader is busy; `tileReady` tells whether the
  // streaming tile under the position is ready (unchanged without a level or
  // a tile there).
  bool IsLevelLoaderLoading(const Math::Vector3& position, bool& tileReady) const;
  // Probe generation: whether the level loader may load the next chunk (null
  // path: no chunk). A chunk in the probe window gets its probes rendered
  // first.
  bool CBReadyToLoadNext_ProbeGen(const char* chunkPath, int chunkType);
  // Whether a chunk file lies in the probe window.
  bool EnableLevelChunkLoad(const char* chunkPath) const;
  // The X and Y of a chunk file named like TILE_X3_Y7.QLM; -1 for a missing
  // letter, a letter at the end or a number beyond int.
  static void GetChunkCoordinates(const char* fileName, int& x, int& y);
  void SetProbeChunkWindow(int minX, int maxX, int minY, int maxY);
  void SetProbeHour(int hour) { m_iProbeHour = hour; }
  int GetProbeHour() const { return m_iProbeHour; }
  IProbeRenderQueue* GetProbeRenderQueue() const { return m_pProbeRenderQueue; }
  void SetProbeRenderQueue(IProbeRenderQueue* queue) { m_pProbeRenderQueue = queue; }
  ILevelManager* GetLevelManager() const { return m_pLevelManager; }
  void SetLevelManager(ILevelManager* manager) { m_pLevelManager = manager; }
  // Makes the manager the engine's and keeps `owner` (the manager's own
  // counted object) until the game managers are destroyed, when its level
  // is quit first.
  void AdoptLevelManager(ILevelManager* manager, Core::Intrusive* owner) {
    m_pLevelManager = manager;
    m_xLevelManagerOwner = owner;
  }
  // The current level's paths; "" without one.
  String GetLevelPath() const;
  String GetCommonLevelPath() const;
  String GetCurrentLevel() const;
  // The next level; else the current one while it still loads; else "".
  String GetNextLevel() const;
  // The current level's file name without folder and extension.
  String GetLevelName() const;

  // ---- split screen ---------------------------------------------------------------------
  void SetSplitMode(Graphics::SplitMode mode);
  // Splits the screen or not; the views are rebuilt at once unless a level
  // loads (then when it ends). With keepRequest the split state itself is
  // left alone and only the views are rebuilt.
  void SetSplitModeOn(bool on, bool keepRequest);
  // Applied by the next manage pass.
  void ChangeSplitNextFrame(bool split) { m_bSplitRequest = split; }
  bool IsSplit() const { return m_bSplit; }
  bool IsSplitMode() const { return m_bSplit; }
  bool IsSplitRequested() const { return m_bSplitRequest; }
  bool IsSplitVertical() const { return m_eSplitMode == Graphics::E_SPLIT_VERTICAL; }
  Graphics::SplitMode GetSplitMode() const { return m_eSplitMode; }
  // 0 none, 1 "Fullscreen", 2 "Vertical/Horizontal".
  int GetSplitOverride() const { return m_iSplitOverride; }
  void SetSplitOverride(int mode) { m_iSplitOverride = mode; }
  int GetCameraMaskOverride() const { return m_iCameraMaskOverride; }
  void SetCameraMaskOverride(int mask) { m_iCameraMaskOverride = mask; }
  const CameraDesc& GetCameraDesc() const { return m_oCameraDesc; }
  float GetGlobalDecimationFactor() const { return m_bSplit ? m_fSplitDecimationFactor : 1.0f; }
  float GetPublicDecimationFactor() const {
    return m_bSplit ? m_fSplitPublicDecimationFactor : m_fPublicDecimationFactor;
  }
  float GetGISLocalDecimationFactor() const { return m_bSplit ? m_fSplitGISLocalDecimationFactor : 1.0f; }

  // ---- world shift ---------------------------------------------------------------------------
  // Once per frame: moves the world back by whole steps once the reference
  // point has left the cell around the origin.
  virtual void UpdateShift();
  const Math::Vector3& GetTotalShift() const;
  void SetShiftBoundary(const Math::Vector3& step) { m_vShiftBoundary = step; }
  const Math::Vector3& GetShiftBoundary() const { return m_vShiftBoundary; }
  void SetShiftReferencePoint(const Math::Vector3& point) { m_vShiftReferencePoint = point; }
  const Math::Vector3& GetShiftReferencePoint() const { return m_vShiftReferencePoint; }
  bool IsShiftActivated() const { return m_bShiftActivated; }
  void SetShiftActivated(bool activated) { m_bShiftActivated = activated; }
  bool IsShiftFollowCamera() const { return m_bShiftFollowCamera; }
  void SetShiftFollowCamera(bool follow) { m_bShiftFollowCamera = follow; }
  bool IsShowShiftReferencePoint() const { return m_bShowShiftReferencePoint; }
  void SetShowShiftReferencePoint(bool show) { m_bShowShiftReferencePoint = show; }
  // The debug shift: when "Apply shift" is set and |Shift| > 0.1, the next
  // UpdateShift shifts by Shift along x.
  static inline float s_fDebugShift = 0.0f;
  static inline bool s_bDebugApplyShift = false;

  // ---- accessors ------------------------------------------------------------
  static void SetName(const String& name) { s_sGameName = name; }
  static String GetName() { return s_sGameName; }
  static void SetVersionName(const String& version) { s_sVersionName = version; }
  static String GetVersionName() { return s_sVersionName; }

  State GetMainState() const { return m_eMainState; }
  void SetMainState(State state) { m_eMainState = state; }
  Core::CoreModule* GetCoreModule() const { return m_pCoreModule; }
  bool OwnsCoreModule() const { return m_bOwnsCoreModule; }
  Input::InputManager* GetInputManager() const { return m_pInputManager; }
  GameServices::IScriptEngine* GetScriptEngine() const { return m_pScriptEngine; }
  // The step "CreateScriptEngine" keeps the engine it made; the script
  // engine clears it when it goes.
  void SetScriptEngine(GameServices::IScriptEngine* scriptEngine) { m_pScriptEngine = scriptEngine; }
  Renderer* GetRenderer() const { return m_pRenderer; }
  World* GetWorld() const { return m_pWorld; }
  // The world's steps make and destroy it; the engine does not own it.
  void SetWorld(World* world) { m_pWorld = world; }
  ProfileBase* GetProfile() const { return m_pProfile; }
  ProfileBase* GetProfileBase() const { return m_pProfile; }
  GameContext* GetGameContext() const { return m_pGameContext; }
  CameraManager* GetCameraManager() const { return m_pCameraManager; }
  PublicManager* GetPublicManager() const { return m_pPublicManager; }
  GameServices::ClothManager* GetClothManager() const { return m_pClothManager; }
  GameServices::RoadAndSplineSpawnerBuilder* GetRoadAndSplineBuilder() const { return m_pRoadAndSplineBuilder; }
  GameServices::RuntimeMeshManager* GetRuntimeMeshManager() const { return m_pRuntimeMeshManager; }
  Core::TaskManager* GetTaskManager() const { return m_pTaskManager; }
  Core::HttpClientBase* GetHttpClient() const { return m_pHttpClient; }
  ServerManager* GetServerManager() const { return m_pServerManager; }
  ServerManager* GetLumoServerManager() const { return m_pLumoServerManager; }
  SteamWrapper* GetPlatformWrapper() const { return m_pPlatformWrapper; }
  LoadingScreen* GetLoadingScreen() const { return m_pLoadingScreen; }
  PreloadScreen* GetPreloadScreen() const { return m_pPreloadScreen; }
  Scene* GetMainScene() const { return m_pMainScene; }
  Scene* GetHiddenScene() const { return m_pHiddenScene; }
  WorldStreamer* GetWorldStreamer() const { return m_pWorldStreamer; }
  BaseObject* GetTileNotifier() const { return m_pTileNotifier; }
  EditorBase* GetAttachedEditor() const { return m_pAttachedEditor; }
  void AttachEditor(EditorBase* editor) { m_pAttachedEditor = editor; }

  LaunchMode GetLaunchMode() const { return m_eLaunchMode; }
  void SetLaunchMode(const LaunchMode& mode) { m_eLaunchMode = mode; }
  // An asset-batch generation run, or any launch mode but None.
  bool IsBuilding() const { return m_bQacLogGen || m_eLaunchMode.GetIndex() != 0; }
  bool UsePathCamera() const { return m_eLaunchMode.GetIndex() == 4; }
  bool IsQacLogGen() const { return m_bQacLogGen; }
  void SetQacLogGen(bool enable) { m_bQacLogGen = enable; }
  bool IsEditorHost() const { return m_bEditorHost; }
  void SetEditorHost(bool host) { m_bEditorHost = host; }
  bool IsToolHost() const { return m_bToolHost; }
  void SetToolHost(bool host) { m_bToolHost = host; }
  void SetForceQkgs(bool force) { m_bForceQkgs = force; }
  bool UsesGraphicsNULL() const { return m_bGraphicsNull; }
  void SetGraphicsNULL(bool enable) { m_bGraphicsNull = enable; }
  bool UsesAudioNULL() const { return m_bAudioNull; }
  void SetAudioNULL(bool enable) { m_bAudioNull = enable; }
  bool IsStreamingEnable() const { return m_bStreamingEnable; }
  bool HasHeightmap() const { return m_bHasHeightmap; }
  bool IsLoadAllProbeTimesets() const { return m_bLoadAllProbeTimesets; }
  void SetLoadAllProbeTimesets(bool load) { m_bLoadAllProbeTimesets = load; }
  float GetUnitScale() const { return m_fUnitScale; }
  // Read from the engine settings at start-up; hosts and tests without them set it here.
  void SetUnitScale(float scale) { m_fUnitScale = scale; }
  int GetMode() const { return m_iMode; }
  void SetMode(int mode) { m_iMode = mode; }
  const SystemInfo::SystemLanguages& GetLanguage() const { return m_eLanguage; }
  Graphics::ImGUITheme GetMenuDebugTheme() const { return m_eMenuDebugTheme; }
  Core::StorageDevice GetStorageDevice() const { return m_eStorageDevice; }
  const EngineInitDesc& GetEngineInitDesc() const { return m_oEngineInitDesc; }
  // The core description while the core phase runs, for its steps; null
  // otherwise.
  const CoreInitDesc* GetCoreInitDesc() const { return m_pCoreInitDesc; }
  // The editor flag of the core description of the start-up under way (or
  // the last one).
  bool IsEditorStart() const { return m_bEditorStart; }
  float GetSplitDecimationFactor() const { return m_fSplitDecimationFactor; }
  float GetPublicDecimationFactorSetting() const { return m_fPublicDecimationFactor; }
  float GetSplitPublicDecimationFactor() const { return m_fSplitPublicDecimationFactor; }
  float GetSplitGISLocalDecimationFactor() const { return m_fSplitGISLocalDecimationFactor; }
  const Core::DeferredEventListener<GameEngine>& GetListener() const { return m_oListener; }

  // Removes the trailing children of that stack level, the last first, and
  // stops at the first child of another level. Always 0.
  virtual int DestroyBaseObjectStack(StackLevel level);

  // ---- locale tables ------------------------------------------------------------
  // The identifier of a POSIX locale name ("fr_CA", "fr_CA.UTF-8") in the
  // engine's table of supported locales; 0 for a locale it does not list.
  static uint32_t LocaleIdFromPosixName(const char* name);
  // The identifier of the process's locale (LC_ALL, LC_MESSAGES, LANG).
  static uint32_t GetSystemDefaultLocaleId();
  // The language of a listed locale identifier; false for any other.
  static bool LanguageFromLocaleId(uint32_t localeId, SystemInfo::SystemLanguages& language);
  // The language of a store platform's language name ("french"), compared
  // exactly; false for any other.
  static bool LanguageFromPlatformName(const char* name, SystemInfo::SystemLanguages& language);

  // The engine's own steps, registered by name with the step lists.
  struct Steps;

 protected:
  // Reads the engine settings (the given text, else the shipped file), then
  // the user's file and the command-line statements, into the console
  // variables. 0, or 0x10000 when no engine settings could be read.
  int LoadSettings(const char* settingsText, bool editor);
  virtual SystemInfo::SystemLanguages GetSubstituteLanguage(const SystemInfo::SystemLanguages& language) {
    return language;
  }
  virtual Core::VirtualPath GetMountMapPath() const;
  virtual String GetAppPath() const { return String(); }
  // Whether the local drives follow the editor's layout: the game context's
  // editor flag, or the core description's until a game context exists.
  virtual bool IsEditorContext() const;
  // Blocks until the batch is loaded (or failed), the main thread woken by
  // the loader; the preload screen is drawn while it waits when asked and
  // when there is one. 0, or 0x10000 at once for a batch id that names no
  // batch or a loader that is not running.
  virtual int WaitForQacLog(const QacLogID& id, bool drawPreloadScreen);
  // Shows or hides the render window's pointer; told once per change of
  // visibility. Without a window there is nothing to show.
  virtual void ShowSystemCursor(bool visible) {}
  // A chunk that is not the main one (a streamed tile) leaves the level
  // hooks alone; a null chunk counts as the main one.
  bool IsMainChunk(LevelChunk* chunk) const;

  friend struct Steps;

  static inline GameEngine* s_pInstance = nullptr;
  static inline String s_sGameName;
  static inline String s_sVersionName;

  State m_eMainState = E_STATE_READY;
  World* m_pWorld = nullptr;
  ProfileBase* m_pProfile = nullptr;
  Core::CoreModule* m_pCoreModule = nullptr;
  float m_fLevelStartTime = 0.0f;
  int m_iStartHours = 0;
  int m_iStartMinutes = 0;
  Math::Vector3 m_vShiftBoundary{0.0f, 0.0f, 0.0f};
  Math::Vector3 m_vShiftReferencePoint{0.0f, 0.0f, 0.0f};
  Input::InputManager* m_pInputManager = nullptr;
  GameServices::IScriptEngine* m_pScriptEngine = nullptr;
  Renderer* m_pRenderer = nullptr;
  Core::MountVariables m_MountVars;
  Core::StorageDevice m_eStorageDevice = Core::E_DEFAULT;
  Array<String> m_aCommandLineSettings;
  bool m_bOwnsCoreModule = false;
  EditorBase* m_pAttachedEditor = nullptr;
  bool m_bEditorHost = false;
  bool m_bQacLogGen = false;
  LaunchMode m_eLaunchMode;
  bool m_bLoadAllProbeTimesets = false;
  bool m_bForceQkgs = false;
  bool m_bToolHost = false;
  bool m_bUserSettingsLoaded = false;
  EngineInitDesc m_oEngineInitDesc;
  Scene* m_pMainScene = nullptr;
  Scene* m_pHiddenScene = nullptr;
  LoadingScreen* m_pLoadingScreen = nullptr;
  PreloadScreen* m_pPreloadScreen = nullptr;
  float m_fSplitDecimationFactor = 0.7f;
  float m_fPublicDecimationFactor = 1.0f;
  float m_fSplitPublicDecimationFactor = 0.3f;
  float m_fSplitGISLocalDecimationFactor = 0.5f;
  bool m_bBudgetPresetUpdate = false;
  Core::DeferredEventListener<GameEngine> m_oListener;
  Core::HttpClientBase* m_pHttpClient = nullptr;
  ServerManager* m_pServerManager = nullptr;
  ServerManager* m_pLumoServerManager = nullptr;
  SteamWrapper* m_pPlatformWrapper = nullptr;
  GameContext* m_pGameContext = nullptr;
  CameraManager* m_pCameraManager = nullptr;
  PublicManager* m_pPublicManager = nullptr;
  GameServices::ClothManager* m_pClothManager = nullptr;
  GameServices::RoadAndSplineSpawnerBuilder* m_pRoadAndSplineBuilder = nullptr;
  GameServices::RuntimeMeshManager* m_pRuntimeMeshManager = nullptr;
  Core::TaskManager* m_pTaskManager = nullptr;
  BaseObject* m_pTileNotifier = nullptr;
  Graphics::GraphicsDescWIN m_oGraphicsDesc;
  String m_sGraphicsDriver;
  // The class registry was made by the graphics start-up (none existed) and
  // goes at the end of the core destroy phase.
  bool m_bOwnsClassRegistry = false;
  bool m_bGraphicsNull = false;
  bool m_bAudioNull = false;
  bool m_bStreamingEnable = false;
  int m_iMode = -1;
  WorldStreamer* m_pWorldStreamer = nullptr;
  bool m_bHasHeightmap = false;
  float m_fUnitScale = 1.0f;
  // Level-load control.
  ILevelManager* m_pLevelManager = nullptr;
  Core::StrongPtr<Core::Intrusive> m_xLevelManagerOwner;
  uint32_t m_uiGameQacLog = 0xFFFFFFFFu;          // QacLogID values
  uint32_t m_uiSharedEffectQacLog = 0xFFFFFFFFu;
  IProbeRenderQueue* m_pProbeRenderQueue = nullptr;
  struct TestLevel {
    String sPath;
    float fValue;
  };
  Array<TestLevel> m_aTestLevels;
  float m_fTestLevelValue = 0.0f;
  bool m_bTestLevelResult = false;
  int m_iProbeChunkMinX = -1;
  int m_iProbeChunkMaxX = -1;
  int m_iProbeChunkMinY = -1;
  int m_iProbeChunkMaxY = -1;
  int m_iProbeHour = 0;
  bool m_bProbeRequestIssued = false;
  // Main menu, pause, cursor.
  bool m_bApplicationPaused = false;
  bool m_bSignedUserChanged = false;
  int m_iCursorForceCount = 0;
  int m_iCursorHideCount = 0;
  // Split screen.
  CameraDesc m_oCameraDesc;
  Graphics::SplitMode m_eSplitMode = Graphics::E_SPLIT_VERTICAL;
  bool m_bSplit = false;
  bool m_bSplitRequest = false;
  int m_iSplitOverride = 0;
  int m_iCameraMaskOverride = 0;
  // World shift.
  bool m_bShiftFollowCamera = false;
  bool m_bShiftActivated = false;
  bool m_bShowShiftReferencePoint = false;
  SystemInfo::SystemLanguages m_eLanguage;
  Graphics::ImGUITheme m_eMenuDebugTheme;
  // Debug menu.
  SystemInfo::SystemLanguages m_eDebugLanguage;
  bool m_bMenuEntriesAdded = false;

 private:
  const CoreInitDesc* m_pCoreInitDesc = nullptr;
  bool m_bEditorStart = false;
};

// Creates every missing folder of a host path, from the root down; existing
// folders are left alone. False (logged) when the path is empty, too long for
// the system, or a folder cannot be made.
bool MakeDirectoryRecursive(const Core::PhysicalPath& path);

}  // namespace Game
}  // namespace Arvenne
