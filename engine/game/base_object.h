// The base of the engine's long-lived service objects: the game engine itself,
// the managers it creates and their sub-objects. They form a tree rooted at
// the engine; each frame and at every level-loading step the engine walks it
// with one event (Process), children before their parent, so a manager's
// sub-objects have done their work when the manager runs. Each object carries
// a stack level that decides in which shutdown step the engine removes it.
//
// A parent holds one reference on each child. Hooks may add or remove
// children (their own or their siblings) while a walk or a Destroy is under
// way: a walk visits, once and in order, the children present when it began
// that are still there when their turn comes, and never touches a child after
// it was freed.
#pragma once

#include <cstdint>

#include "engine/core/array.h"
#include "engine/core/reference.h"
#include "engine/core/string_id.h"

namespace Arvenne::Game {

class GameContext;
class LevelChunk;

// Result of Create for an object without a name.
constexpr int c_iResultNoName = 0x10001;

enum StackLevel : int32_t {
  E_STACK_LEVEL_CORE = 0,
  E_STACK_LEVEL_ENGINE = 1,
  E_STACK_LEVEL_GAME = 2,
};

class BaseObject : public Core::Reference {
 public:
  // What Create needs; managers derive their own descriptions from it.
  class Desc {
   public:
    Desc() = default;
    Desc(const StringId& name, StackLevel level) : m_Name(name), m_eStackLevel(level) {}
    virtual ~Desc() = default;
    Desc(const Desc&) = default;
    Desc& operator=(const Desc&) = default;
    // Reads the description from a file; the base has nothing to read.
    virtual bool Load(const char* path) { return false; }

    StringId m_Name;
    StackLevel m_eStackLevel = E_STACK_LEVEL_GAME;
  };

  // The walk's events. 6 to 10 come for the main level chunk, 11 to 15 for the
  // others; an object sees the same hook for both.
  enum Event : int32_t {
    E_EVENT_MANAGE = 0,
    E_EVENT_POST_MANAGE = 1,
    E_EVENT_UPDATE = 2,  // children only: no hook of the object itself
    E_EVENT_POST_UPDATE = 3,
    E_EVENT_BEFORE_PHYSICS_STEP = 4,
    E_EVENT_AFTER_PHYSICS_STEP = 5,
    E_EVENT_BEGIN_ACTOR_LOAD = 6,
    E_EVENT_LOADED = 7,
    E_EVENT_READY = 8,
    E_EVENT_BEGIN_UNLOAD = 9,
    E_EVENT_UNLOADED = 10,
    E_EVENT_CHUNK_BEGIN_ACTOR_LOAD = 11,
    E_EVENT_CHUNK_LOADED = 12,
    E_EVENT_CHUNK_READY = 13,
    E_EVENT_CHUNK_BEGIN_UNLOAD = 14,
    E_EVENT_CHUNK_UNLOADED = 15,
  };

  BaseObject() = default;
  // Destroys and releases the remaining children.
  ~BaseObject() override;
  BaseObject(const BaseObject&) = delete;
  BaseObject& operator=(const BaseObject&) = delete;

  uint32_t SizeOf() const override { return sizeof(BaseObject); }

  // Takes the name and stack level of the description and joins `parent`'s
  // children (a null parent makes a root). An object without a name joins
  // nothing and keeps no parent: 0x10001. No description: 0x10000.
  virtual int Create(BaseObject* parent, const Desc* desc);
  // Destroys and releases every child, the last first. 0.
  virtual int Destroy();

  // ---- hooks: 0 to go on, anything else ends the walk with that result ----
  virtual int OnManage(GameContext* context) { return 0; }
  virtual int OnPostManage(GameContext* context) { return 0; }
  virtual int OnUpdate(GameContext* context) { return 0; }
  virtual int OnPostUpdate(GameContext* context) { return 0; }
  virtual int OnBeforePhysicsStep(GameContext* context) { return 0; }
  virtual int OnAfterPhysicsStep(GameContext* context) { return 0; }
  virtual int OnBeginActorLoad(GameContext* context, LevelChunk* chunk) { return 0; }
  virtual int OnLoaded(GameContext* context, LevelChunk* chunk) { return 0; }
  virtual int OnBeginUnload(GameContext* context, LevelChunk* chunk) { return 0; }
  virtual int OnUnLoaded(GameContext* context, LevelChunk* chunk) { return 0; }
  // Asks every child in turn; an object that needs time to become ready
  // overrides it and clears `ready`. The base never writes `ready`.
  virtual int OnUpdateTillReady(GameContext* context, LevelChunk* chunk, bool& ready);
  virtual int OnReady(GameContext* context, LevelChunk* chunk) { return 0; }

  // Children first, in order, then the object's own hook for the event; a
  // disabled object skips its whole subtree. The first non-zero result ends
  // the walk and is returned.
  int Process(Event event, GameContext* context, LevelChunk* chunk);

  // The first child of that name, in child order, or null.
  BaseObject* FindChild(StringId name) const;
  BaseObject* GetParent() const { return m_pParent; }
  StackLevel GetStackLevel() const { return m_eStackLevel; }
  const StringId& GetStringId() const { return m_Name; }
  const char* GetName() const { return m_Name.c_str(); }
  bool IsDisabled() const { return m_bDisabled; }
  void SetDisabled(bool disabled) { m_bDisabled = disabled; }
  int GetChildCount() const { return m_aChildren.size(); }
  BaseObject* GetChild(int index) const { return m_aChildren[index]; }

  // Leaves the parent, which destroys the object and drops its reference.
  void Unlink();

 protected:
  // Appends the child and takes a reference on it. True.
  bool AddChild(BaseObject* child);
  // Takes the child out of the list, destroys it and drops the reference.
  // True whether or not it was a child.
  bool RemoveChild(BaseObject* child);

 private:
  // Calls `visit` on each child present now, in order, while it stays a
  // child, holding a reference across the call; stops at the first non-zero
  // result and returns it.
  template <class Visit>
  int ForEachChild(Visit&& visit);
  // Process for one event; FixedEvent >= 0 fixes the event at compile time
  // (the frame's events), -1 reads `event`.
  template <int FixedEvent>
  int ProcessEvent(Event event, GameContext* context, LevelChunk* chunk);
  // Takes a child's parent link and list reference away.
  void ReleaseChild(BaseObject* child);
  // Before the child list changes during a walk of it: the children still
  // due are marked, so the walk neither skips nor repeats one.
  void MarkRemainingChildren();
  int CallHook(Event event, GameContext* context, LevelChunk* chunk);

  StackLevel m_eStackLevel = E_STACK_LEVEL_GAME;
  Array<BaseObject*> m_aChildren;
  StringId m_Name;
  bool m_bDisabled = false;
  BaseObject* m_pParent = nullptr;
  // Marks the children still due in the walk in progress (ForEachChild).
  uint32_t m_uiWalkMark = 0;
  // The walk of this object's children under way: the index being visited
  // (-1: none), its mark, and whether it follows marks yet.
  int32_t m_iWalkCursor = -1;
  uint32_t m_uiWalkActiveMark = 0;
  bool m_bWalkMarked = false;
};

}  // namespace Arvenne::Game
