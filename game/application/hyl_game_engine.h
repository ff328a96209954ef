// The rally game's application object: the one object through which the
// engine's start-up, frame loop, level loading and shutdown reach the game.
// The process entry builds it on its stack; the engine calls its hooks at
// fixed points and the game answers them: it reads its command line, chooses
// its languages, creates its managers in a fixed order (hyl_game_steps.h) and
// loads its sound banks and texts.
//
// It stands directly on the engine's GameEngine: where the game-side
// framework would run its own steps around a hook, the engine's operation
// runs and the framework's own work is left out (the command-line walk and the
// displayed version texts, which the framework keeps, are kept here).
//
// Hooks of areas not built yet start as the engine's operation; the order of
// the calls and the members hold from the start.
#pragma once

#include <cstdint>

#include "engine/core/array.h"
#include "engine/core/string.h"
#include "engine/core/string_enumeration.h"
#include "engine/core/string_id.h"
#include "engine/cvar/cvar.h"
#include "engine/game/async_loader.h"
#include "engine/game/game_engine.h"
#include "engine/system/system_info.h"

class HylAchievementTracker;
class HylActivityManager;
class HylCarLoader;
class HylMenuManager;
class HylVoiceChatHud;
class TeamData;

// The game engine, from the end of its constructor on (cleared by its
// destructor, so nothing reaches a destroyed engine).
extern class HylGameEngine* g_pHylGameEngine;

// Texts of the command line for the store platforms' sign-in: written only by
// the command line, alive until the process ends. The password is never
// logged.
extern Arvenne::String CommandLineAuthPassword;
extern Arvenne::String CommandLineEpicLocale;

class HylGameEngine : public Arvenne::Game::GameEngine {
 public:
  using SystemLanguages = Arvenne::SystemInfo::SystemLanguages;

  // A co-driver voice language that the installed data holds, with the text
  // id of its name in menus.
  struct VoiceLanguage {
    SystemLanguages eLanguage;
    int32_t iTextId;
  };

  // The fade times read from the table "FadeTime" of the table "Engine", in
  // their order there.
  enum FadeTime : int {
    E_FADE_RESPAWN = 0,
    E_BLACK_FADE_RESPAWN,
    E_FADE_START_RACE,
    E_BLACK_FADE_START_RACE,
    E_FADE_EXIT_LOADING,
    E_BLACK_FADE_EXIT_LOADING,
    E_FADE_COUNT
  };
  static const char* const c_aFadeTimeKeys[E_FADE_COUNT];

  // The game's name, its intro level and its version text.
  static constexpr const char* c_szGameName = "HYL9";
  static constexpr const char* c_szIntroLevel = "Levels\\INTROMOVIE.QLM";
  static constexpr const char* c_szVersionName = "HYL9 v1.0";

  // The game languages, in the order they are tried: EN, FR, GE, SP, IT.
  static constexpr int c_iGameLanguageCount = 5;
  static const SystemLanguages::Value c_aeGameLanguages[c_iGameLanguageCount];
  // The voice languages tried, with their text ids, in this order.
  static const VoiceLanguage c_aVoiceLanguageCandidates[c_iGameLanguageCount];

  // The event plug-in loaded before the banks, and the resident banks in
  // load order.
  static constexpr const char* c_szEventPlugin = "audio_motors";
  static constexpr int c_iSoundBankCount = 5;
  static const char* const c_aSoundBankPaths[c_iSoundBankCount];

  static constexpr const char* c_szDynaQacLog = "DATA:/QACLOG/CUSTOMPAC/CARS/DYNA.QACLOG";
  static constexpr const char* c_szHighPhysicSimulationPath = "HYL9.Physic.HighPhysicSimulation";

  HylGameEngine();
  ~HylGameEngine() override;
  HylGameEngine(const HylGameEngine&) = delete;
  HylGameEngine& operator=(const HylGameEngine&) = delete;

  uint32_t SizeOf() const override { return sizeof(HylGameEngine); }

  // ---- command line (hyl_command_line.cpp) -----------------------------------
  // Walks the arguments from the second on: each is lower-cased and handed
  // to ParseArg; a refused one logs "Invalid command line argument : %s"
  // with the argument up to its first "=" (its value may be a credential),
  // and the walk goes on.
  void ParseArgs(int count, char** arguments);
  // Decides on one lower-cased argument; true when the game takes it. No
  // option takes the following argument as its value.
  virtual bool ParseArg(const Arvenne::String& argument, int& index, char** arguments, int count);
  // Logs a line of the command line (an error, or information), or keeps it
  // until the log exists.
  void LogArgumentLine(bool error, const Arvenne::String& text);
  bool IsReferenceTimeRequested() const { return m_bReferenceTimeRequest != 0; }
  bool IsGeneratePaceNoteBlocks() const { return m_bGeneratePaceNoteBlocks != 0; }
  bool IsLogPaceNoteBlocks() const { return m_bLogPaceNoteBlocks != 0; }

  // ---- creation and destruction (hyl_game_engine.cpp) -------------------------
  // The engine's core module; the lines the command line logged before the
  // log existed are written to it then.
  int CreateCoreModule(const Arvenne::Core::CoreModule::Desc& desc) override;
  using GameEngine::CreateCoreModule;
  int DestroyEngineManagers() override;
  // The game's step list (hyl_game_steps.h) from the language choice to the
  // loading screen's markup.
  int CreateGameManagers() override;
  int DestroyGameManagers() override;
  int CreatePublicManager(const Desc& desc) override;
  int CreateProfile() override;
  int CreateLoadingScreen() override;

  // ---- start-up hooks (hyl_game_engine_startup_hooks.cpp) ------------------------
  // The engine's managers, then the game's defines file
  // ("TUNING:/OPTIONS/DEFINES.cfg"): a missing or faulty file fails it.
  int CreateEngineManagers(const EngineInitDesc& desc) override;
  // The engine's application step, then the game's enumerations published to
  // the scripts (GetScriptEnumerations).
  int CreateApplication() override;
  // The LAN settings (LoadLanSettings), then the network manager.
  int CreateNetworkManager() override;
  // With HYL.UseLanNetwork set, reads the table LanSettings of the file: its
  // "Nationality" (a valid HylNationality value) into `nationality` and its
  // wide-string "PilotName" and "CopilotName" into the LAN names; 0x10000
  // when the file is missing or faulty (what was read stays). Without the
  // variable nothing is read.
  int LoadLanSettings(int32_t& nationality, const char* path);
  int32_t& GetLanNationalityMember() { return m_iLanNationality; }

  // One game enumeration published to the scripts: its script table name,
  // its rows and their count (the closing row included).
  struct ScriptEnumeration {
    const char* pName;
    const Arvenne::Core::StringEnumerator* (*pfnGetStart)();
    uint32_t (*pfnGetCount)();
  };
  // The enumerations CreateApplication publishes, in order.
  static const ScriptEnumeration* GetScriptEnumerations(int& count);
  // The engine's components, the racing framework's, then the game's own
  // table (HylGameComponents).
  void RegisterComponents(Arvenne::GameServices::ObjectFactory* factory) override;

  // Steps of the creation list that the game engine runs itself.
  // The start-up language: the application language when the game has it,
  // else EN; EN again when its voice folder is missing.
  int ChooseStartupLanguage();
  // The engine's game step (the framework's step), then the game's texts.
  int CreateFrameworkGameManagers();
  int ReadFadeTimes();
  int LoadDynaQacLog();
  int SetVersionNumber();
  int ReadQAVersion();
  int ReadAudioVolumes();
  int AddSoundsDebugEntries();
  // Steps of the destruction list.
  int ReleaseDynaQacLog();
  int UnloadSoundBanks();
  int ReleaseLiveryManager();
  int DestroyFrameworkGameManagers();

  // ---- languages, sound banks and texts (hyl_sound_banks.cpp) ---------------
  // Replaces the voice-language list with the candidates whose folder
  // "DATA:/SOUNDS/VOICE/<name>" exists.
  void BuildVoiceLanguages();
  const Arvenne::Array<VoiceLanguage>& GetVoiceLanguages() const { return m_aVoiceLanguages; }
  bool IsVoiceLanguageAvailable(SystemLanguages language) const;
  SystemLanguages GetSubstituteLanguage(const SystemLanguages& language) override;
  // Loads the plug-in and the resident banks once and waits until each
  // reports loaded; a bank in an error state counts as finished (logged with
  // its path). Without an audio driver nothing loads (said once). Always 0.
  virtual int LoadSoundBanks();
  bool AreSoundBanksLoaded() const { return m_aSoundBanks.size() > 0; }
  const Arvenne::Array<uint32_t>& GetSoundBanks() const { return m_aSoundBanks; }
  // The texts of the application language, once per language; the game's key
  // table goes to the locale manager after each load.
  int LoadLocalization() override;
  const Arvenne::String& GetVoiceLanguage() const { return m_sVoiceLanguage; }
  const Arvenne::String& GetStartupVoiceLanguage() const { return m_sStartupVoiceLanguage; }
  void SetVoiceLanguage(const Arvenne::String& language) { m_sVoiceLanguage = language; }

  // ---- engine set-up (hyl_engine_setup.cpp) ---------------------------------
  // The engine's input set-up without the keyboard's exclusive flag.
  int ConfigureInput(Arvenne::Input::InputDriverDesc* desc) override;
  int ConfigurePhysics(Arvenne::GameServices::PhysicsManagerDesc* desc) override;
  void AddMenuDebugEntries() override;
  void RemoveMenuDebugEntries() override;
  // The change handler of HYL9.Physic.HighPhysicSimulation: without a video
  // device nothing changes; otherwise the physics steps at 120 Hz when
  // WantsHighPhysicUpdate says so. Always 0.
  int OnHighPhysicSimulationChanged(const Arvenne::Core::CVarInfo& info);
  // The 120 Hz rule: wanted when asked for and either the display is not
  // synchronised or its refresh rate is not a multiple of 50.
  static bool WantsHighPhysicUpdate(bool highPhysicSimulation, bool vsync, uint32_t refreshRate);
  // The video device's synchronisation and refresh rate; false without an
  // initialised video device (this engine has none yet).
  virtual bool GetVideoMode(bool& vsync, uint32_t& refreshRate) const { return false; }
  // The window's name: the LAN pilot's name in a local-network game that
  // has one, otherwise the engine's.
  Arvenne::String GetDefaultWin32Name() const override;
  // Whether the game plays over the local network. The network manager keeps
  // that flag once it exists; until then it is the variable that makes the
  // LAN settings load (HYL.UseLanNetwork).
  virtual bool IsLanNetworkGame() const;
  float GetFadeRespawn() const { return m_afFadeTimes[E_FADE_RESPAWN]; }
  float GetBlackFadeRespawn() const { return m_afFadeTimes[E_BLACK_FADE_RESPAWN]; }
  float GetFadeStartRace() const { return m_afFadeTimes[E_FADE_START_RACE]; }
  float GetBlackFadeStartRace() const { return m_afFadeTimes[E_BLACK_FADE_START_RACE]; }
  float GetFadeTime(FadeTime fade) const { return m_afFadeTimes[fade]; }

  // ---- online services (hyl_online.cpp) --------------------------------------
  // The text ids of the online-services wrapper's failure boxes.
  static constexpr int32_t c_iNetworkErrorTitleId = 2491;
  static constexpr int32_t c_iEpicConnectionFailId = 1142;
  static constexpr int32_t c_iServerErrorId = 4462;
  static inline int32_t s_iNetworkErrorTitleId = -1;
  static inline int32_t s_iEpicConnectionFailId = -1;
  static inline int32_t s_iServerErrorId = -1;
  // What the back end's client is created with.
  struct ServerManagerDesc {
    Arvenne::StringId oName{"ServerManager", Arvenne::StringId::ST_Static};
    Arvenne::WString sHost;
    int32_t iPort = 80;
    Arvenne::WString sGameId;
    Arvenne::WString sEnvironment;
    Arvenne::WString sApiVersion;
    Arvenne::String sServerManagerKey;
    const char* pBackEndKey = nullptr;
    Arvenne::WString sAnalyticsHost;
    Arvenne::String sAnalyticsKey;
    Arvenne::WString sAnalyticsPath;
  };
  // Fills the description with the game's connection settings; hosts and
  // keys come from the build's settings (empty by default).
  static void FillServerManagerDesc(ServerManagerDesc& desc);
  int CreateSteamManager() override;
  int InitializeServerManager() override;
  bool IsOnlineServicesReady() const;

  // ---- hooks of later areas: the engine's operation for now ------------------
  int OnManage(Arvenne::Game::GameContext* context) override;
  int OnLoaded(Arvenne::Game::GameContext* context, Arvenne::Game::LevelChunk* chunk) override;
  int OnBeginUnload(Arvenne::Game::GameContext* context, Arvenne::Game::LevelChunk* chunk) override;
  int OnReady(Arvenne::Game::GameContext* context, Arvenne::Game::LevelChunk* chunk) override;
  bool EngineUserLoadCallback(float& progress, Arvenne::Game::LevelChunk* chunk) override;
  bool EngineUserLoadDoneCallback(Arvenne::Game::LevelChunk* chunk) override;
  void OnFocusChange(bool focused, bool minimized) override;
  void UseAdditionalLoadID(Arvenne::Core::Bitfield& loadIds) override;
  int ReturnMain() override;
  int LoadMainLevel() override;
  int OnBeginLoad() override;
  void OnSignInUserChanged(uint8_t user) override;
  void SetupPathTestContext() override;
  // The race-test launch's hook: the reference times of the cars.
  void SetupRaceTestContext() override;
  void GenerateDynaTime() override;
  void OnAltEnter() override;

  // ---- members ---------------------------------------------------------------
  uint32_t GetLastDeviceFamily() const { return m_uiLastDeviceFamily; }
  bool ArePadPromptsForced() const { return m_bPadPromptsForced != 0; }
  bool ArePCPromptsForced() const { return m_bPCPromptsForced != 0; }
  float GetInitialVoicesVolume() const { return m_fInitialVoicesVolume; }
  float GetInitialMusicVolume() const { return m_fInitialMusicVolume; }
  float GetSettleStart() const { return m_fSettleStart; }
  float GetDynaTimeFactor(int index) const { return m_afDynaTimeFactors[index & 1]; }
  int32_t GetLanNationality() const { return m_iLanNationality; }
  const Arvenne::WString& GetLanPilotName() const { return m_sLanPilotName; }
  const Arvenne::WString& GetLanCoPilotName() const { return m_sLanCoPilotName; }
  Arvenne::Game::QacLogID GetDynaQacLog() const { return m_oDynaQacLog; }
  Arvenne::Game::QacLogID GetGhostQacLog() const { return m_oGhostQacLog; }
  HylCarLoader* GetCarLoader(int index) const { return index >= 0 && index < 3 ? m_apCarLoaders[index] : nullptr; }
  HylMenuManager* GetMenuManager() const { return m_pMenuManager; }
  HylActivityManager* GetActivityManager() const { return m_pActivityManager; }
  // The displayed version texts (the framework's, kept here until it exists).
  const Arvenne::WString& GetDisplayedVersionNumber() const { return m_sDisplayedVersionNumber; }
  const Arvenne::WString& GetDisplayedVersionName() const { return m_sDisplayedVersionName; }
  bool IsVersionShown() const { return m_bShowVersion; }

 protected:
  // Member order as the game declares it; comments name the areas that fill
  // what is still empty here.
  uint32_t m_uiLastDeviceFamily = 4;  // I_ICF_PAD
  uint8_t m_bPadPromptsForced = 0;
  uint8_t m_bPCPromptsForced = 0;
  HylAchievementTracker* m_pAchievementTracker = nullptr;
  HylVoiceChatHud* m_pVoiceChatHud = nullptr;
  float m_fInitialVoicesVolume = 0.4f;
  float m_fInitialMusicVolume = 0.35f;
  Arvenne::Array<uint32_t> m_aSoundBanks;
  Arvenne::String m_sVoiceLanguage;
  Arvenne::String m_sStartupVoiceLanguage;
  const TeamData* m_pPlayerTeam = nullptr;
  Arvenne::Game::BaseObject* m_pLiveryManager = nullptr;
  Arvenne::Game::QacLogID m_oDynaQacLog;
  Arvenne::Game::QacLogID m_oGhostQacLog;
  HylCarLoader* m_apCarLoaders[3] = {nullptr, nullptr, nullptr};
  HylMenuManager* m_pMenuManager = nullptr;
  HylActivityManager* m_pActivityManager = nullptr;
  float m_afFadeTimes[E_FADE_COUNT] = {};
  float m_fSettleStart = -1.0f;
  Arvenne::Array<VoiceLanguage> m_aVoiceLanguages;
  uint8_t m_bClearPlayersOnMainLevel = 0;
  uint8_t m_bStartGameEventSent = 0;
  uint8_t m_bFreeRoamingActive = 0;
  uint8_t m_bGeneratePaceNoteBlocks = 0;
  uint8_t m_bLogPaceNoteBlocks = 0;
  uint8_t m_bReferenceTimeRequest = 0;
  float m_afDynaTimeFactors[2] = {1.0f, 1.0f};
  int32_t m_iLanNationality = 83;
  Arvenne::WString m_sLanPilotName;
  Arvenne::WString m_sLanCoPilotName;

  // The framework's displayed version texts.
  Arvenne::WString m_sDisplayedVersionNumber;
  Arvenne::WString m_sDisplayedVersionName;
  bool m_bShowVersion = false;

 private:
  // The console variable whose change callback this engine installed.
  Arvenne::Core::ICVar* m_pHighPhysicSimulation = nullptr;
  // Lines of the command line that wait for the log.
  struct PendingLine {
    bool bError;
    Arvenne::String sText;
  };
  Arvenne::Array<PendingLine> m_aPendingLines;
  bool m_bSoundsEntriesAdded = false;
  bool m_bNoAudioDriverSaid = false;
};

// The game's component classes, registered with the object factory after the
// engine's and the racing framework's. Each area of the game adds its
// registration function before main:
//
//     QV_HYL_COMPONENTS(RegisterCarComponents) { factory->... }
//
// They run in the order they were registered.
class HylGameComponents {
 public:
  using Function = void (*)(Arvenne::GameServices::ObjectFactory* factory);
  static void Add(const char* name, Function function);
  static void RegisterAll(Arvenne::GameServices::ObjectFactory* factory);
  static int GetCount();
};

#define QV_HYL_COMPONENTS(id)                                                   \
  static void id(::Arvenne::GameServices::ObjectFactory* factory);              \
  QV_STARTUP_FUNCTION(QV_STARTUP_CONCAT(RegisterHylComponents_, id)) {          \
    ::HylGameComponents::Add(#id, &id);                                          \
  }                                                                             \
  static void id([[maybe_unused]] ::Arvenne::GameServices::ObjectFactory* factory)
