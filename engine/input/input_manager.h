// The input manager: named actions per player, fed by the input driver.
//
// An action ("ACTION_MENU_VALIDATE", "ACTION_MOVE_CAMERA_X") has, for each of
// four players, one bind per layer: a controller slot of the driver, a
// control of that slot and the filtering that shapes its value. Every update
// the manager evaluates each bind whose controller belongs to that player
// and keeps a result per action, player and layer; game code reads an
// action's state by name without knowing which device produced it.
//
// Layers are columns of binds across all actions, one per device set (a pad
// layer, a wheel layer); each player's master layer is the one state queries
// read, and a player who starts using another layer's device moves the master
// layer there within one update. Binds on the system mouse (slot 13) count on
// every layer and never move it.
//
// Sampling: once per frame UpdateDriver makes the driver sample (frame delta
// in milliseconds) and evaluates the actions. With "UseThreadedUpdate" the
// thread "InputsThread" samples on its own period instead and the frame only
// evaluates; the manager's mutex is held around each sample and around each
// evaluation, so evaluation always reads whole samples. Main-thread queries
// of the driver through the manager take the same mutex while threaded.
//
// Everything but the sampling runs on the main thread.
#pragma once

#include <atomic>
#include <cstdint>

#include "engine/core/array.h"
#include "engine/core/condition.h"
#include "engine/core/delegate_event.h"
#include "engine/core/mutex.h"
#include "engine/core/string.h"
#include "engine/core/string_id.h"
#include "engine/input/input_definitions.h"
#include "engine/input/input_enums.h"
#include "engine/input/input_preset.h"

namespace Arvenne::Core {
class LuaScript;
class Thread;
}

namespace Arvenne::Input {

class InputDriver;
class InputRecorder;

// 0 to 3 name the players, 5 every player. Operations taking an 8-bit player
// slot use 4 for every player (PlayerIndexFromSlot).
enum PlayerIndex : int32_t {
  E_PLAYER_INDEX_1 = 0,
  E_PLAYER_INDEX_2 = 1,
  E_PLAYER_INDEX_3 = 2,
  E_PLAYER_INDEX_4 = 3,
  E_PLAYER_INDEX_ALL = 5,
};
constexpr int c_iPlayerCount = 4;
constexpr uint8_t c_uiAllPlayersSlot = 4;
// 1, 2 and 3 stay, 4 becomes every player, anything else player 0.
PlayerIndex PlayerIndexFromSlot(uint8_t slot);

// Values of the action types (the ActionType name table holds their names).
enum ActionTypeValue : int32_t {
  E_ACTIONTYPE_REAL = 0,           // signed value, -1 to 1
  E_ACTIONTYPE_REALPOSITIF = 1,    // 0 to 1
  E_ACTIONTYPE_JUSTPRESSED = 2,    // 1 on the update the value reaches 0.5
  E_ACTIONTYPE_JUSTRELEASED = 3,   // 1 on the update the value falls below 0.5
  E_ACTIONTYPE_REPEAT = 4,         // 1 at the press, then every 0.1 s held
  E_ACTIONTYPE_DELAYEDPRESSED = 5,  // 1 after 1 s held, then every 1 s
  E_ACTIONTYPE_POINTER = 6,        // signed value times 750, -1 to 1
};

// The name no action has: an action whose Parent is this has none.
extern const char* const c_szNoParentAction;

struct ActionBind {
  uint32_t Controller = c_uiNoController;
  uint32_t ControllerInputId = c_uiNoControllerInput;
  ActionFiltering Filtering;

  bool IsEmpty() const { return Controller >= c_uiNoController || ControllerInputId == c_uiNoControllerInput; }
};

struct ActionResult {
  float PreviousValue = 0.0f;
  float Value = 0.0f;
  float PreviousState = 0.0f;
  float Timer = 0.0f;
  float State = 0.0f;
};

struct Action {
  StringId Name;
  // The action whose binds stand in for this one's empty binds.
  StringId Parent{c_szNoParentAction, StringId::ST_Static};
  ActionType Type;
  int32_t Index = -1;
  Array<ActionBind> Binds[c_iPlayerCount];  // per player, indexed by layer
  bool Blocked = false;
};

// Per player, what the presets put on each layer; every array is as long as
// the player's layer count.
struct PlayerLayers {
  Array<Array<LayerParam>> LayerParams;
  Array<Array<WString>> LayerPresetNames;
  Array<Array<uint32_t>> LayerProductGUIDs;
  Array<StringId> LayerPresetStringId;
  Array<int32_t> LayerPresetCustomId;
  Array<bool> LayerIsCustom;
};

class InputManager {
 public:
  InputManager();
  virtual ~InputManager();
  // Whether the action has a control for that player and layer (-1: the
  // master layer) whose label can be shown.
  virtual bool HasLabelImage(const StringId& name, PlayerIndex player, int layer) const;
  InputManager(const InputManager&) = delete;
  InputManager& operator=(const InputManager&) = delete;

  // The first manager constructed, until it is destroyed.
  static InputManager* GetInstance() { return s_pInputManager; }

  // ---- life and sampling ------------------------------------------------------------------
  // Reads "UseThreadedUpdate" and "SamplingFrequencyMs" from the settings
  // table "Engine.Input", then creates over the driver.
  int Create(InputDriver* driver);
  // Threaded sampling needs a period above 0 (a warning, and per-frame
  // sampling, otherwise). 0, or the failure of the condition.
  int Create(InputDriver* driver, bool useThreadedUpdate, float samplingFrequencyMs);
  // Stops and joins the thread, forgets the driver, removes every layer.
  int Destroy();
  // Once per frame: samples (unthreaded; 0x10000 when the driver fails, the
  // action states are then kept) or releases the thread (threaded), then
  // evaluates the actions and activates the current input handler.
  int UpdateDriver();
  // One sample with the sampling period as its time; no lock, no evaluation.
  int FixedUpdateDriver();
  static void ThreadFunc(void* manager);
  float GetInputUpdateFrequency() const { return m_fSamplingFrequencyMs; }
  bool IsUpdateThreaded() const { return m_bUseThreadedUpdate; }
  InputDriver* GetDriver() const { return m_pDriver; }
  InputDriver* GetInputDriver() const { return m_pDriver; }
  // Held around every sample and evaluation; code that reads the driver on
  // the main thread while sampling is threaded holds it too.
  Core::Mutex& GetDriverMutex() const { return m_oMutex; }
  // The driver's frame events since the previous frame (all samples of the
  // thread when threaded).
  const Array<FrameEvent>& GetFrameEvents() const { return m_aFrameEvents; }
  // Samples the thread has taken (threaded only).
  uint64_t GetThreadSampleCount() const { return m_uiThreadSamples; }
  // A recorder told after every sample of the driver (on the sampling
  // thread); null stops. It must outlive the manager or be taken away first.
  void SetRecorder(InputRecorder* recorder) {
    Core::Lock lock(m_oMutex);
    m_pRecorder = recorder;
  }

  // ---- actions ------------------------------------------------------------------------------
  // Adds the action, or gives the one of that name the new Parent, Type,
  // Binds and Blocked (its Index stays). Binds are fitted to the players'
  // layer counts (missing layers empty) and their results zeroed.
  void AddAction(const Action& action);
  int FindAction(const StringId& name) const;
  int GetActionCount() const { return m_aActions.size(); }
  // Null out of range.
  Action* GetAction(int index);
  const Action* GetAction(int index) const;
  ActionResult* GetActionResult(int action, PlayerIndex player, int layer);
  // Stores the bind (player 0 to 3, an existing layer) and zeroes its result.
  // A refused keyboard control is ignored; a player, layer, slot or control
  // out of range is refused with a warning.
  void BindActionTo(int actionIndex, const ActionBind& bind, PlayerIndex player, int layer);
  // Warns "Error trying to bind to unfound event" for a name no action has.
  void BindActionTo(const StringId& name, const ActionBind& bind, PlayerIndex player, int layer);
  void ClearActionBindsForPlayer(uint8_t player);
  void RemoveBindingFromAnyAction(uint32_t controller, uint32_t controlId);

  // The state of largest magnitude among the player's considered layers (the
  // master layer, and the mouse's binds on any layer); every player for 5.
  // 0 while suspended, for an unknown name or a player out of range.
  float GetActionState(const StringId& name, PlayerIndex player) const;
  float GetActionState(const StringId& name, uint8_t slot) const {
    return GetActionState(name, PlayerIndexFromSlot(slot));
  }
  bool IsActionTriggered(const StringId& name, PlayerIndex player) const {
    return GetActionState(name, player) > 0.1f;
  }
  bool IsActionTriggered(const StringId& name, uint8_t slot) const { return GetActionState(name, slot) > 0.1f; }
  bool IsActionTriggeredThenClear(const StringId& name, PlayerIndex player);
  bool IsActionTriggeredThenClear(const StringId& name, uint8_t slot) {
    return IsActionTriggeredThenClear(name, PlayerIndexFromSlot(slot));
  }
  // Zeroes every result.
  void ClearActionResult();
  // Consumes the current state: a press reads 0 until released and pressed
  // again. False for an unknown name.
  bool ClearActionResult(const StringId& name, PlayerIndex player);
  bool ClearActionResult(const StringId& name, uint8_t slot) {
    return ClearActionResult(name, PlayerIndexFromSlot(slot));
  }

  // The per-update pass with the core clock's frame delta, and with a given
  // one (seconds).
  void UpdateActions();
  void UpdateActions(float deltaTime);
  // Evaluates one bind into its result.
  void UpdateActionLayer(const Action& action, ActionResult& result, const ActionBind& bind, float deltaTime,
                         uint8_t player);
  // The seconds the last pass used.
  float GetLastActionsDeltaTime() const { return m_fLastActionsDeltaTime; }

  // Layer -1: the master layer. Null when there is no such action, player
  // or layer.
  const ActionBind* GetPreferedBindingForAction(const StringId& name, PlayerIndex player, int layer) const;
  const ActionBind* GetActionBind(const StringId& name, uint8_t player, int layer) const;
  bool HasThisInputBinded(PlayerIndex player, const StringId& name, uint32_t controller, uint32_t controlId) const;

  void BlockAction(const StringId& name);
  void UnblockAction(const StringId& name);
  void BlockAllActions();
  void ClearBlockedAction();

  // While either is set every state reads 0, but evaluation goes on, so no
  // press is lost or doubled when it clears. The first follows the debug
  // menu (and a photo session); the second the options screen.
  void SetDebugMenuSuspended(bool suspended) { m_bDebugMenuSuspended = suspended; }
  bool IsDebugMenuSuspended() const { return m_bDebugMenuSuspended; }
  void SetSuspended(bool suspended) { m_bSuspended = suspended; }
  bool IsSuspended() const { return m_bSuspended; }

  // ---- players' devices (player slot 0 to 4; 4 lists every bound controller) ----------------
  void BindDevice(uint8_t player, uint32_t controller);
  void UnbindDevice(uint8_t player, uint32_t controller);
  void UnbindDevice(uint32_t controller);
  void ClearDeviceBindings(uint8_t player);
  void GetDevices(uint8_t player, Array<uint32_t>& out, uint32_t family) const;
  const Array<uint32_t>* GetPlayerDevices(uint8_t player) const;
  bool HasDevice(uint8_t player) const;
  bool HasThisDeviceConnected(uint8_t player, uint32_t controller) const;
  uint8_t IsDeviceAlreadyBound(uint32_t controller) const;
  bool IsAvailableDevice(uint32_t controller) const;
  bool HasADeviceConnected(uint8_t player) const;
  uint32_t HasADeviceFamilyConnected(uint8_t player, const EnumDeviceFamily& family) const;
  uint32_t HasADeviceFamilyConnected(uint8_t player, uint32_t family) const;
  bool HasThisDeviceOnCurrentLayers(uint8_t player, uint32_t productId, uint32_t instanceId) const;
  bool HasThisDeviceOnMasterLayer(uint8_t player, uint32_t productId, uint32_t instanceId) const;
  void UnbindUnusedDevices(uint8_t player);
  bool HasControllerStatesChanged(uint32_t controller) const;
  bool HasControllersStatesChanged() const;

  // ---- layers (player 0 to 3) ------------------------------------------------------------------
  // Appends an empty layer for every action and makes it the master layer;
  // -1 (and no layer) while no action exists.
  int AddNewLayer(uint8_t player);
  void UnbindLayer(uint8_t player, int layer);
  void UnbindLayers(uint8_t player);
  void UnbindCustomLayers(uint8_t player);
  void UnbindMatchingLayer(uint32_t controller);
  int GetPlayerLayersCount(uint8_t player) const;
  int GetMasterLayerId(uint8_t player) const;
  void AddLayerParamConfig(PlayerIndex player, int layer, const String& name, int32_t value);
  int32_t GetLayerParamConfig(PlayerIndex player, int layer, const String& name) const;
  uint32_t SetCurrentLayerMaxWheelAngle(PlayerIndex player, int layer);
  PlayerLayers* GetPlayerLayers(uint8_t player);

  // ---- families ----------------------------------------------------------------------------------
  void RestrictDeviceFamily(uint32_t familyMask, uint8_t player);
  void UnrestrictDeviceFamily(uint32_t familyMask, uint8_t player);
  void ClearDeviceFamilyRestrictions(uint8_t player);
  bool IsRestrictedDeviceFamily(uint32_t familyMask, uint8_t player) const;
  // Returns whether the family changed (listeners are told then).
  bool UpdateLastFamilyBinded(uint32_t family, uint8_t player);
  uint32_t GetLastFamilyBinded(uint8_t player) const;
  uint32_t GetPreviousFamilyBinded(uint8_t player) const;
  uint32_t GetPreferedDeviceFamily(uint8_t player) const;
  uint32_t GetPreferedLayerDeviceFamily(uint8_t player, int layer) const;
  uint32_t GetPreferedActionDeviceFamily(const StringId& name, uint8_t player, int layer) const;
  // Vibration and motor parameters reach the player's pads only.
  virtual void SetPlayerVibration(uint8_t player, uint32_t parameter, int32_t value);

  // ---- the bindings file ----------------------------------------------------------------------
  // Reads the globals "InputActions", "InputCommonActions", "InputPresets",
  // "UserInputPresets" (optional) and "InputKeyBindings" of a host that ran
  // the bindings file; `source` names the file in messages. All or nothing:
  // 0, or 0x10000 with the fault logged (file, table, entry and key) and the
  // manager as it was. A missing or broken "UserInputPresets" logs
  // "UserInputPresets not found" and keeps the user presets held.
  int LoadConfig(Core::LuaScript& host, const char* source = "InputBindings");
  const Array<Preset>& GetPresets() const { return m_aPresets; }
  const Array<Preset>& GetUserPresets() const { return m_aUserPresets; }
  Array<Preset>& GetUserPresets() { return m_aUserPresets; }
  // Sorted by Id, groups without one last, equal Ids by name.
  const Array<KeyBindingGroup>& GetKeyBindingGroups() const { return m_aKeyBindingGroups; }

  // ---- presets ------------------------------------------------------------------------------------
  // The best-scoring preset for a device of that product and instance, user
  // presets searched first (they win ties); null when none scores above 0.
  Preset* FindPresetByProductGUID(uint8_t player, uint32_t productId, uint32_t instanceId, bool searchUserPresets,
                                  bool searchPresets);
  // A product preset, else the family's default (made to apply to any
  // device); the system keyboard brings "DefaultPointer" too.
  Array<Preset*> FindBestMatchingPreset(uint8_t player, const Controller* controller);
  // The last of that name, user presets after the file's.
  Preset* FindPresetByName(const String& name);
  // The family default preset's name, null for families without one.
  static const char* GetFamilyDefaultPresetName(const Controller& controller);
  // Binds the preset's actions on the layer to the controller given (or to
  // the device the bind names), binding devices to the player as needed.
  void ApplyPresetToLayer(const Preset& preset, PlayerIndex player, uint32_t controller, int layer);
  // A new layer with the preset; layer listeners are told.
  void BindPlayerPreset(uint8_t player, const Preset* preset, uint32_t controller);
  // One new layer with the best presets of the player's devices that no
  // layer names yet; the layer, -1 when none (or for a player above 3).
  int BindPlayerPresets(uint8_t player);
  Preset ConvertPlayerBindsToPreset(const String& name, PlayerIndex player, int layer) const;
  // True when a user preset of that name was replaced (the copy goes last),
  // false when the preset was added.
  bool MergeUserPreset(const Preset& preset);
  bool HasUserPresetBeenChanged(const Preset& preset) const;
  bool IsPresetNameAlreadyUsed(const String& name) const;
  // "* " for a custom preset, the localised text, then " (id)" for an id
  // above 0; UTF-8.
  static String GetPresetName(const StringId& stringId, int32_t customId, bool isCustom);
  static void AddPlayerParamsToPreset(Preset* preset, const String& name, int32_t value);

  // ---- device assignment ------------------------------------------------------------------------
  // The lowest free slot of exactly that family that can be used (keyboards
  // and pointers active, other devices connected); 16 when none.
  uint32_t FindNextAvailableController(const EnumDeviceFamily& family, bool unused) const;
  uint32_t FindNextAvailableController(uint32_t family, bool unused) const;
  // Binds the next usable controller of the family (every one with `all`),
  // logging each; whether the player now holds a connected one.
  bool BindAvailableDeviceFamily(uint8_t player, const EnumDeviceFamily& family, bool all);
  bool BindAvailableDeviceFamily(uint8_t player, uint32_t family, bool all);
  // Gives the device and its companions (the keyboard with the mouse, a
  // wheel with its add-ons) to the player with their presets.
  void BindLayer(uint8_t player, uint32_t controller);
  // Every free device to the player: keyboard and mouse on one layer, then
  // a layer per wheel and per pad.
  void BindAdditionalDevices(uint8_t player);
  // Whether the number of free connected controllers changed since the last
  // call.
  bool HasANewlyDeviceConnected();
  // The player's last device, keyboards and pointers aside, that is no
  // longer connected; 16 when none.
  uint32_t HasLostAConnectedDevice(uint8_t player) const;

  // ---- button names -----------------------------------------------------------------------------
  // The label key of the control the action is bound to for that player and
  // layer (-1: the master layer); empty without one.
  WString GetButtonNameForAction(const StringId& name, PlayerIndex player, int layer) const;
  // The control of the first bind of the action, over the players and their
  // layers, on a controller of exactly that family; 0xFFFFFFFF when none.
  uint32_t GetDeviceControlId(const StringId& name, uint32_t family) const;

  // Family listeners hear (family, player); layer listeners (player, layer).
  void AddFamilyListener(Core::DelegateEvent* listener);
  void RemoveFamilyListener(Core::DelegateEvent* listener);
  void AddLayerListener(Core::DelegateEvent* listener);
  void RemoveLayerListener(Core::DelegateEvent* listener);

  // The free-device count remembered by device assignment.
  int GetFreeDeviceCount() const { return m_iFreeDeviceCount; }
  void SetFreeDeviceCount(int count) { m_iFreeDeviceCount = count; }

 protected:
  // One sample of the driver, under the mutex (input thread).
  void SampleOnThread();
  int ResolveAction(const StringId& name) const;
  void RebuildActionIndex();
  void ResolveParents();
  void FitAction(int index, bool zeroResults);
  // The bind evaluated for an action's layer: its own, else its parent's;
  // null when both are empty.
  const ActionBind* EffectiveBind(const Action& action, int player, int layer) const;
  bool IsBindInRange(const ActionBind& bind) const;
  // What evaluation reads of one slot, gathered once per pass.
  struct SlotView {
    const float* pState = nullptr;
    const InputDescription* pInputs = nullptr;
    uint32_t uiInputCount = 0;
    uint32_t uiFamily = 0;
    bool bAnyIgnored = false;
  };
  SlotView ViewSlot(uint32_t controller) const;
  static float ReadRawValue(const SlotView& slot, uint32_t input);
  void Evaluate(int type, ActionResult& result, const ActionBind& bind, const SlotView& slot, float deltaTime,
                uint8_t player);
  void NotifyLayerListeners(uint32_t player, uint32_t layer);
  void RemoveLayerFromRecords(uint8_t player, int layer);
  uint32_t MappedFamily(uint32_t controller) const;
  bool LayerNamesController(uint8_t player, int layer, uint32_t controller) const;
  bool PlayerHoldsController(uint8_t player, uint32_t controller) const;
  bool IsUsableForAssignment(uint32_t controller) const;
  // The wheel's add-ons, the presets and the layer's wheel angle.
  void BindWheelLayer(uint8_t player);

  // While sampling is threaded, holds the mutex for main-thread reads of the
  // driver.
  class DriverAccess {
   public:
    explicit DriverAccess(const InputManager& manager)
        : m_pMutex(manager.m_bUseThreadedUpdate ? &manager.m_oMutex : nullptr) {
      if (m_pMutex) m_pMutex->Lock();
    }
    ~DriverAccess() {
      if (m_pMutex) m_pMutex->Unlock();
    }
    DriverAccess(const DriverAccess&) = delete;
    DriverAccess& operator=(const DriverAccess&) = delete;

   private:
    Core::Mutex* m_pMutex;
  };

  static inline InputManager* s_pInputManager = nullptr;

  bool m_bDebugMenuSuspended = false;
  bool m_bSuspended = false;
  int m_iFreeDeviceCount = 0;
  uint32_t m_uiRestrictedFamilies[c_iPlayerCount] = {};
  Array<uint32_t> m_aPlayerDevices[c_iPlayerCount + 1];
  int32_t m_iMasterLayer[c_iPlayerCount] = {-1, -1, -1, -1};
  InputDriver* m_pDriver = nullptr;
  uint32_t m_uiLastFamilyBinded[c_iPlayerCount] = {};
  uint32_t m_uiPreviousFamilyBinded[c_iPlayerCount] = {};
  Array<Core::DelegateEvent*> m_aFamilyListeners;
  Array<Core::DelegateEvent*> m_aLayerListeners;

  Core::Thread* m_pThread = nullptr;
  std::atomic<bool> m_bQuitThread{false};
  std::atomic<bool> m_bUseThreadedUpdate{false};
  std::atomic<bool> m_bThreadRunning{false};
  float m_fSamplingFrequencyMs = -1.0f;
  mutable Core::Mutex m_oMutex;
  Core::Condition m_oCondition;
  bool m_bConditionCreated = false;
  std::atomic<uint64_t> m_uiThreadSamples{0};
  InputRecorder* m_pRecorder = nullptr;
  // Events of the samples taken since the last frame (thread), and the
  // frame's view of them.
  Array<FrameEvent> m_aThreadFrameEvents;
  Array<FrameEvent> m_aFrameEvents;

  struct ActionResults {
    Array<ActionResult> PerPlayer[c_iPlayerCount];
  };
  Array<Action> m_aActions;
  Array<ActionResults> m_aResults;
  // Each action's parent position, -1 for none.
  Array<int32_t> m_aParentIndices;
  // Open-addressed index of action names (by handle) to positions.
  Array<int32_t> m_aNameIndex;
  uint32_t m_uiNameIndexMask = 0;

  Array<KeyBindingGroup> m_aKeyBindingGroups;

  int32_t m_iLayerCount[c_iPlayerCount] = {};
  PlayerLayers m_aPlayerLayers[c_iPlayerCount];
  Array<Preset> m_aPresets;
  Array<Preset> m_aUserPresets;
  float m_fLastActionsDeltaTime = 0.0f;
};

}  // namespace Arvenne::Input
