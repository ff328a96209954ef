// The stack of input consumers. Only one consumer at a time should react to
// menu input: the bug report form over a message box over a menu screen over
// the game. Every such consumer is an InputHandler; the live ones sit in one
// list ordered by priority (lower first), and the first is the current
// handler. A handler that becomes current is activated at the next input
// update (ActivateCurrentHandler), one that loses the front is deactivated
// at once.
//
// GenericInputHandler is the ready-made menu handler: it reads its player's
// menu actions, turns them into move, validate, cancel, secondary and
// tertiary calls with key repeat, and calls bound callbacks whose labels feed
// the on-screen input help.
//
// Main thread only; the list has no lock.
#pragma once

#include <cstdint>

#include "engine/core/array.h"
#include "engine/core/callback.h"
#include "engine/core/intrusive.h"
#include "engine/core/link_list.h"
#include "engine/core/sorted_pair_vector.h"
#include "engine/core/string.h"
#include "engine/core/string_id.h"

namespace Arvenne::Input {

class InputManager;

class InputHandler {
 public:
  InputHandler();
  // Pops the handler when it is active; unlinks it in any case.
  virtual ~InputHandler();
  InputHandler(const InputHandler&) = delete;
  InputHandler& operator=(const InputHandler&) = delete;

  virtual void Activate() { m_bActive = true; }
  virtual void Deactivate() { m_bActive = false; }
  // Lower values come first.
  virtual int GetPriority() const = 0;
  virtual void UpdateInputs(InputManager* manager, float deltaTime) {}

  bool IsActive() const { return m_bActive; }
  // The player slot (0 to 3, 4 for every player) whose actions it reads.
  uint8_t GetUser() const { return m_uiUser; }
  void SetUser(uint8_t user) { m_uiUser = user; }
  const String& GetHandlerName() const { return m_sName; }
  void SetHandlerName(const String& name) { m_sName = name; }
  bool IsInHandlerList() const { return m_oNode.IsLinked(); }

  // ---- the handler list ------------------------------------------------------------------------
  // Puts the handler at the front, then orders the list by priority (a
  // stable selection: among equals the newly pushed one leads); the handler
  // that loses the front is deactivated. Null is ignored.
  static void PushCurrentHandler(InputHandler* handler);
  // Deactivates the handler when it is current, and unlinks it.
  static void PopCurrentHandler(InputHandler* handler);
  static InputHandler* GetCurrentHandler() { return s_lHandlers.GetFirst(); }
  // The current handler's priority when it is active, else 0.
  static int GetCurrentPriority();
  static void ActivateCurrentHandler();
  // Deactivates the current handler and unlinks every handler.
  static void ClearAll();
  static bool IsHandlerExistInList(const InputHandler* handler);
  static const Core::LinkList<InputHandler>& GetHandlers() { return s_lHandlers; }
  // One line per handler, in list order:
  // "Input Handler %s: Priority %d, Active: %d, UserID: %d".
  static String DescribeHandler(const InputHandler& handler);

  // The player input manager's "Show InputHandlers" switch.
  static inline bool s_bDebugDisplay = false;

 private:
  String m_sName;
  uint8_t m_uiUser = 0;
  Core::LinkNode<InputHandler> m_oNode{this};
  bool m_bActive = false;

  static inline Core::LinkList<InputHandler> s_lHandlers;
};

// A callback with the label the input help shows for it.
struct BoundCallback {
  Core::StrongPtr<CallbackBase> m_xCallback;
  WString m_sLabel;

  BoundCallback() = default;
  BoundCallback(const BoundCallback&) = default;
  BoundCallback(BoundCallback&&) noexcept = default;
  BoundCallback& operator=(const BoundCallback&) = default;
  // Takes the callback reference and the label; the source keeps its
  // callback and is left without label.
  BoundCallback& operator=(BoundCallback&& other) noexcept {
    m_xCallback = other.m_xCallback;
    m_sLabel = static_cast<WString&&>(other.m_sLabel);
    other.m_sLabel.clear();
    return *this;
  }
  bool IsSet() const { return !m_xCallback.IsNull(); }
  void Reset() {
    m_xCallback = nullptr;
    m_sLabel.clear();
  }
};

// An action's name with its bound label, as the input help lists them.
struct InputHelpDesc {
  StringId m_Action;
  WString m_sLabel;
};

class GenericInputHandler : public InputHandler {
 public:
  enum BoundInput : int {
    E_BOUND_MOVE_UP,
    E_BOUND_MOVE_DOWN,
    E_BOUND_MOVE_LEFT,
    E_BOUND_MOVE_RIGHT,
    E_BOUND_VALIDATE,
    E_BOUND_CANCEL,
    E_BOUND_SECONDARY,
    E_BOUND_TERTIARY,
    E_BOUND_COUNT
  };

  GenericInputHandler() = default;
  ~GenericInputHandler() override;

  // Loads the repeat countdowns, then sets the active flag.
  void Activate() override;
  int GetPriority() const override { return 2; }
  // Reads the menu actions of the user's player (nothing while inactive).
  void UpdateInputs(InputManager* manager, float deltaTime) override;
  // Each calls its bound callback when one is set.
  virtual void MoveUp() { Call(E_BOUND_MOVE_UP); }
  virtual void MoveDown() { Call(E_BOUND_MOVE_DOWN); }
  virtual void MoveLeft() { Call(E_BOUND_MOVE_LEFT); }
  virtual void MoveRight() { Call(E_BOUND_MOVE_RIGHT); }
  virtual bool Validate() {
    Call(E_BOUND_VALIDATE);
    return true;
  }
  virtual void Cancel() { Call(E_BOUND_CANCEL); }
  virtual void Secondary() { Call(E_BOUND_SECONDARY); }
  virtual void Tertiary() { Call(E_BOUND_TERTIARY); }
  // A held direction moves at once, again after the delay, then every
  // repeat period; up wins over down (left over right).
  virtual void UpdateMoveUpDown(bool up, bool down);
  virtual void UpdateMoveLeftRight(bool left, bool right);

  void BindMoveUp(const Core::StrongPtr<CallbackBase>& callback, const WString& label) { Bind(E_BOUND_MOVE_UP, callback, label); }
  void BindMoveDown(const Core::StrongPtr<CallbackBase>& callback, const WString& label) { Bind(E_BOUND_MOVE_DOWN, callback, label); }
  void BindMoveLeft(const Core::StrongPtr<CallbackBase>& callback, const WString& label) { Bind(E_BOUND_MOVE_LEFT, callback, label); }
  void BindMoveRight(const Core::StrongPtr<CallbackBase>& callback, const WString& label) { Bind(E_BOUND_MOVE_RIGHT, callback, label); }
  void BindValidate(const Core::StrongPtr<CallbackBase>& callback, const WString& label) { Bind(E_BOUND_VALIDATE, callback, label); }
  void BindCancel(const Core::StrongPtr<CallbackBase>& callback, const WString& label) { Bind(E_BOUND_CANCEL, callback, label); }
  void BindSecondary(const Core::StrongPtr<CallbackBase>& callback, const WString& label) { Bind(E_BOUND_SECONDARY, callback, label); }
  void BindTertiary(const Core::StrongPtr<CallbackBase>& callback, const WString& label) { Bind(E_BOUND_TERTIARY, callback, label); }
  // With a callback, sets the action's entry; without, removes it.
  void BindInput(const StringId& action, const Core::StrongPtr<CallbackBase>& callback, const WString& label);
  bool IsInputBound(const StringId& action) const;
  // Empties the map and resets the eight bound inputs.
  void ClearBindings();
  // The bound inputs with a callback and a label, validate first, then the
  // map's entries in map order.
  Array<InputHelpDesc> GetDescs() const;
  const BoundCallback& GetBoundInput(BoundInput which) const { return m_aBound[which]; }

  void SetTimeBeforeRepeatUpDown(float seconds) { m_fTimeBeforeRepeatUpDown = seconds; }
  void SetTimeBeforeRepeatLeftRight(float seconds) { m_fTimeBeforeRepeatLeftRight = seconds; }
  // 0 or less: a held direction never repeats.
  void SetRepeatTimeUpDown(float seconds) { m_fRepeatTimeUpDown = seconds; }
  void SetRepeatTimeLeftRight(float seconds) { m_fRepeatTimeLeftRight = seconds; }

 protected:
  void Call(BoundInput which) {
    if (m_aBound[which].IsSet()) m_aBound[which].m_xCallback->Call();
  }
  void Bind(BoundInput which, const Core::StrongPtr<CallbackBase>& callback, const WString& label) {
    m_aBound[which].m_xCallback = callback;
    m_aBound[which].m_sLabel = label;
  }

  BoundCallback m_aBound[E_BOUND_COUNT];
  Core::SortedPairVector<StringId, BoundCallback> m_oBoundActions;
  float m_fTimeBeforeRepeatUpDown = 0.3f;
  float m_fTimeBeforeRepeatLeftRight = 0.3f;
  float m_fRepeatTimeUpDown = 0.1f;
  float m_fRepeatTimeLeftRight = 0.1f;
  bool m_bHeldUpDown = false;
  bool m_bHeldLeftRight = false;
  float m_fDelayUpDown = 0.0f;
  float m_fDelayLeftRight = 0.0f;
  float m_fRepeatUpDown = 0.1f;
  float m_fRepeatLeftRight = 0.1f;
  bool m_bValidateLatch = false;
};

}  // namespace Arvenne::Input
