// The undo history of an editing screen (the replay camera editor): each
// user edit is recorded as a pair of callbacks, one that reverts it and one
// that applies it again, and the manager walks the history backwards and
// forwards. The caller makes the edit itself and then records the pair.
// Several edits can be grouped so that one undo reverts them all.
//
// A manager is a plain member of its owner; main thread only.
#pragma once

#include <cstdint>

#include "engine/core/array.h"
#include "engine/core/callback.h"
#include "engine/core/intrusive.h"

namespace Arvenne::Game {

class ActionManager {
 public:
  ActionManager() = default;
  // Destroys every recorded action, newest first, then an open group.
  ~ActionManager();
  ActionManager(const ActionManager&) = delete;
  ActionManager& operator=(const ActionManager&) = delete;

  // Records an edit the caller has made: its undo and redo callbacks (either
  // may be null, which makes that direction fail). The undone actions are
  // discarded first, even while a group is open; inside a group the action
  // becomes part of it.
  void AddAction(CallbackBase* undo, CallbackBase* redo);
  // Opens a group; nothing when one is open (groups do not nest).
  void BeginMultiAction();
  // Closes the open group: a group holding actions becomes one step of the
  // history (the undone actions are discarded first); an empty one is
  // dropped. Nothing when no group is open.
  void EndMultiAction();

  // Reverts the newest applied action. A failure leaves the position where
  // it was, so the next Undo tries the same action again.
  void Undo();
  // Applies the oldest undone action again, with the same rule.
  void Redo();
  // Forgets every recorded action; an open group stays open.
  void Clear();

  int GetActionCount() const { return m_oActions.size(); }
  // The number of applied actions: those below it can be undone, those from
  // it on redone.
  int GetCurrentAction() const { return m_iCurrentAction; }
  bool IsMultiActionOpen() const { return m_pMultiAction != nullptr; }

 protected:
  // One recorded step of the history.
  class ActionBase {
   public:
    virtual ~ActionBase() = default;
    // True when the action was reverted.
    virtual bool Undo() = 0;
    // True when the action was applied again.
    virtual bool Redo() = 0;
  };

  // A pair of callbacks; a direction succeeds when its callback exists and
  // answers 0.
  class CallbackAction : public ActionBase {
   public:
    CallbackAction(CallbackBase* undo, CallbackBase* redo) : m_xUndo(undo), m_xRedo(redo) {}
    ~CallbackAction() override;
    bool Undo() override;
    bool Redo() override;

   private:
    Core::StrongPtr<CallbackBase> m_xUndo;
    Core::StrongPtr<CallbackBase> m_xRedo;
  };

  // A group of actions undone newest first and redone oldest first. A walk
  // stops at the first entry that fails, and the group remembers how far it
  // got: the next walk resumes at the failed entry, so no entry is ever
  // reverted or applied twice.
  class MultiAction : public ActionBase {
   public:
    MultiAction() = default;
    // Destroys the entries, newest first.
    ~MultiAction() override;
    MultiAction(const MultiAction&) = delete;
    MultiAction& operator=(const MultiAction&) = delete;
    // Appends an applied action.
    void Add(ActionBase* action);
    bool IsEmpty() const { return m_oActions.empty(); }
    bool Undo() override;
    bool Redo() override;

   private:
    Array<ActionBase*> m_oActions;
    // Entries below this index are applied.
    int32_t m_iApplied = 0;
  };

  // Files the action: into the open group unless `outsideGroup`, else as the
  // newest step of the history after the undone ones are discarded.
  void PushAction(ActionBase* action, bool outsideGroup);

 private:
  // Destroys the undone actions.
  void DropRedoTail();
  // Destroys the action, or, while one of its callbacks runs, keeps it
  // until that callback has returned.
  void DestroyAction(ActionBase* action);
  // Runs one direction of the action at `index`; the position moves by
  // `step` when it succeeded and the history still holds the action where
  // it was (its own callback may have recorded or cleared).
  void RunAction(int index, bool undo, int step);

  Array<ActionBase*> m_oActions;
  int32_t m_iCurrentAction = 0;
  MultiAction* m_pMultiAction = nullptr;
  // The actions whose callbacks are running (a callback may run another),
  // and those of them discarded meanwhile, destroyed once their run ends.
  Array<ActionBase*> m_oRunningActions;
  Array<ActionBase*> m_oDroppedActions;
};

}  // namespace Arvenne::Game
