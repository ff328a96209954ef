// Volume triggers, tested by the engine every frame. A TriggerBase holds a
// box, the actor's unit cube (local coordinates in [-1, 1] under its world
// matrix), and remembers which triggering actors are inside it; the
// TriggerAction on the same actor is what fires when one enters, stays or
// leaves. Actors that can set triggers off carry a TriggeringType, whose
// type bits a trigger's mask selects.
//
// Each frame a trigger walks the registry of TriggeringType components in
// its order and tests each selected actor's position once: an actor gives
// one enter (1) and one leave (4) per crossing, and one stay (2) per frame
// in between, however many TriggeringType components it carries. Triggers
// stay silent while the game is paused by a script, while the debug switch
// "Disable Triggers" is on, and when their counter is spent.
//
// Main thread only, except that TriggeringType components may be made and
// destroyed on any thread: the registry is locked for that, and a walk never
// visits a component destroyed during it.
#pragma once

#include <cstdint>
#include <typeinfo>

#include "engine/core/array.h"
#include "engine/core/color.h"
#include "engine/core/intrusive.h"
#include "engine/gameservices/component.h"
#include "engine/math/matrix.h"
#include "engine/math/vector.h"

namespace Arvenne::GameServices {

class TriggerAction;
class TriggeringType;

class TriggerBase : public Component {
  QV_MEMBER_REGISTRY(TriggerBase);

 public:
  // What a test finds; exactly one value or 0.
  enum Flag : int32_t {
    E_FLAG_NONE = 0,
    E_FLAG_ENTER = 1,
    E_FLAG_INSIDE = 2,
    E_FLAG_EXIT = 4,
  };

  TriggerBase(Actor& owner, CreationDesc& desc);
  ~TriggerBase() override;

  // The inverse of the actor's world matrix; a matrix that has none (a
  // zero scale) leaves the trigger holding nothing.
  virtual void ComputeTriggerMatrix();
  // Tests the actor's position and keeps the inside list current.
  virtual Flag ComputeFlags(Actor* actor);
  // The flag values that fire the action.
  virtual Flag GetFlags() const;

  // Whether a point lies in the volume, faces included.
  bool IsInside(const Math::Vector3& point) const { return IsInside(point.x, point.y, point.z); }
  // Without branches on the coordinates: positions scattered around a box
  // would make every branch a guess.
  bool IsInside(float x, float y, float z) const {
    const float* m = m_oInverseWorld.m;
    const float cx = m[0] * x + m[1] * y + m[2] * z + m[3];
    const float cy = m[4] * x + m[5] * y + m[6] * z + m[7];
    const float cz = m[8] * x + m[9] * y + m[10] * z + m[11];
    // A coordinate that is not a number fails both bounds.
    return m_bInvertible & (cx >= -1.0f) & (cx <= 1.0f) & (cy >= -1.0f) & (cy <= 1.0f) & (cz >= -1.0f) &
           (cz <= 1.0f);
  }

  bool HasEnterFlag() const { return m_bEnter; }
  bool HasExitFlag() const { return m_bExit; }
  bool HasInsideFlag() const { return m_bInside; }
  void SetFlags(bool enter, bool inside, bool exit) {
    m_bEnter = enter;
    m_bInside = inside;
    m_bExit = exit;
  }
  uint32_t GetMask() const { return m_uiMask; }
  void SetMask(uint32_t mask) { m_uiMask = mask; }
  int32_t GetCounter() const { return m_iCounter; }
  void SetCounter(int32_t counter) { m_iCounter = counter; }
  int32_t GetRemainingCount() const { return m_iRemainingCount; }
  const Graphics::Color& GetDebugColor() const { return m_oDebugColor; }
  TriggerAction* GetAction() const { return m_pAction; }
  // The actors inside, in the order they entered (removals move the last
  // entry into the freed place).
  int GetInsideCount() const { return m_aInside.size(); }
  Actor* GetInside(int index) const { return m_aInside[index].xActor.Get(); }

  // Empties the inside list.
  void ClearFlags() { m_aInside.clear(); }
  void ResetCounter() { m_iRemainingCount = m_iCounter; }

  int Manage(Game::GameContext& context) override;
  int DrawGizmo(const Graphics::ViewContext& view) override;

  static int RegisterSubTypes(bool) { return 0; }

 protected:
  int PostObjectInit(CreationDesc& desc) override;
  int Start(Game::GameContext& context) override;
  // Nothing is drawn until the gizmo and debug drawing exist.
  void DebugDisplay(bool asGizmo) {}

 private:
  // The inside list's part of ComputeFlags, apart so that the common case
  // (outside, nobody inside) stays a short call.
  [[gnu::noinline]] Flag UpdateInside(Actor* actor, bool inside);

  struct InsideEntry {
    Core::WeakPtr<Actor> xActor;
    // The walk that last tested the actor: a second TriggeringType of the
    // same actor in the same walk is not tested again.
    uint32_t uiWalk = 0;
  };

  TriggerAction* m_pAction = nullptr;
  int32_t m_iCounter = -1;
  int32_t m_iRemainingCount = 0;
  bool m_bEnter = true;
  bool m_bExit = true;
  bool m_bInside = false;
  // Rows 0 to 2 of the inverse world matrix; unusable when m_bInvertible
  // is false.
  Math::Matrix44 m_oInverseWorld;
  bool m_bInvertible = false;
  uint32_t m_uiMask = 1;
  Graphics::Color m_oDebugColor{0.5f, 1.0f, 0.5f, 1.0f};
  Array<InsideEntry> m_aInside;
  // The number of the current walk (never 0 once one ran) and whether one
  // is under way.
  uint32_t m_uiWalk = 0;
  bool m_bWalking = false;
};

// What fires on the trigger's actor.
class TriggerAction : public Component {
  QV_MEMBER_REGISTRY(TriggerAction);

 public:
  TriggerAction(Actor& owner, CreationDesc& desc) : Component(owner, desc) {}

  // The action for one actor and flag value: true when it took place, which
  // counts against the trigger's counter.
  virtual bool DoTrigger(Actor* triggeringActor, TriggerBase* trigger, TriggerBase::Flag flags) = 0;
  // Asked once per frame before any action; false suspends the trigger for
  // the frame.
  virtual bool ManageTrigger() { return true; }

  static int RegisterSubTypes(bool) { return 0; }
};

// Calls the function of the level script's table "Level" named by "Script
// Function" (or, when that is empty, by the action's actor's name) with the
// action's actor, the triggering actor and the flags.
class ScriptTriggerAction : public TriggerAction {
  QV_MEMBER_REGISTRY(ScriptTriggerAction);

 public:
  ScriptTriggerAction(Actor& owner, CreationDesc& desc) : TriggerAction(owner, desc) {}

  bool DoTrigger(Actor* triggeringActor, TriggerBase* trigger, TriggerBase::Flag flags) override;

  const String& GetScriptFunction() const { return m_sScriptFunction; }
  void SetScriptFunction(const String& name) { m_sScriptFunction = name; }

 private:
  String m_sScriptFunction;
};

// Marks an actor as one that sets triggers off, and of which kinds.
class TriggeringType : public Component {
  QV_MEMBER_REGISTRY(TriggeringType);

 public:
  TriggeringType(Actor& owner, CreationDesc& desc);
  ~TriggeringType() override;

  virtual void SetType(int type) { m_uiType = static_cast<uint32_t>(type); }
  virtual int GetType() const { return static_cast<int>(m_uiType); }
  // GetType as bits; read directly unless a class overrides it.
  uint32_t GetTypeBits() const {
    if (m_iPlainClass < 0) m_iPlainClass = typeid(*this) == typeid(TriggeringType) ? 1 : 0;
    return m_iPlainClass != 0 ? m_uiType : static_cast<uint32_t>(GetType());
  }

  // The live components, in registry order (the order is not stable:
  // removal moves the last one into the freed place). Outside a walk.
  static int GetRegisteredCount();
  static TriggeringType* GetRegistered(int index);

 private:
  friend class TriggerBase;
  uint32_t m_uiType = 1;
  // Whether the object is exactly a TriggeringType (-1: not known yet).
  mutable int8_t m_iPlainClass = -1;
};

}  // namespace Arvenne::GameServices
