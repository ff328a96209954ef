// Arvenne::GameServices::PhysicsManager - the game's owner of the physics
// world: the engine, the one scene and the character-controller manager.
//
// Once per rendered frame the frame loop starts the physics (step 20) and
// waits for it later (step 27). The frame's time, plus what the previous
// frame left over, is cut into fixed sub-steps. Around each sub-step the game
// runs its hooks: before the step the world's before-step pass and the
// application's before-step event, after it the contacts of the step go to
// the touching actors' components (OnCollisionPhysics), then the world's
// after-step pass and the application's after-step event. Once the frame's
// steps are done, on the main thread, the contacts of every step and the
// trigger events go to the components again for gameplay (OnCollisionGameplay,
// OnTriggerGameplay), and the simulated poses are written back into the scene
// graph, parents first, only for the actors that moved.
//
// Three ways to run the same sequence:
// - threaded (the game's default): the sub-steps run as a chain of tasks on
//   the task scheduler beside the rest of the frame. Each task queues the next
//   one when it ends, so nothing waits on another task; every task object is
//   used once per frame and the whole chain counts in one wait group, so a
//   task is never queued again before it has completed;
// - non-threaded: the first step starts at the start of the frame, the rest
//   run in the wait, on the main thread;
// - blocking (SimulateByConstantStep): the whole frame's steps at once.
// Given the same frame times the three give the same hook order and the same
// poses, bit for bit.
#pragma once

#include <atomic>
#include <cstdint>

#include "engine/core/array.h"
#include "engine/core/intrusive.h"
#include "engine/core/string.h"
#include "engine/core/tasks/task_scheduler.h"
#include "engine/math/vector.h"
#include "engine/memory/allocator.h"
#include "engine/memory/memory.h"
#include "engine/physics/physics_engine.h"
#include "engine/physics/physics_scene.h"

namespace Arvenne::Physics {
class Actor;
class ControllerCharacterManager;
class Shape;
}  // namespace Arvenne::Physics

namespace Arvenne::Game {
class GameContext;
class LevelChunk;
}  // namespace Arvenne::Game

namespace Arvenne::GameServices {

class Actor;
class Component;

// What a component receives for a contact, built once for each side of a
// pair; "this" is the receiving side.
struct CollisionInfo {
  Physics::Actor* m_pThisActor = nullptr;
  Physics::Shape* m_pThisShape = nullptr;
  Physics::Actor* m_pOtherActor = nullptr;
  Physics::Shape* m_pOtherShape = nullptr;
  // The other physics actor's game actor; null when it has none.
  Actor* m_pOtherGameActor = nullptr;
  float m_afThisVelocity[3] = {0.0f, 0.0f, 0.0f};
  float m_afOtherVelocity[3] = {0.0f, 0.0f, 0.0f};
  const Physics::ContactPoint* m_pPoints = nullptr;
  int32_t m_iPointCount = 0;
  // The mask of the material this side touched (the other side's surface).
  uint32_t m_uiOtherMaterial = 0;
  // Physics::ContactPair::Event bits.
  uint32_t m_uiFlags = 0;
  bool m_bIsSideA = true;
};

// What a component receives for a trigger event.
struct TriggerInfo {
  // Bits of m_uiStatus.
  enum Status : uint32_t { E_TOUCH_PERSISTS = 1, E_TOUCH_FOUND = 2, E_TOUCH_LOST = 4 };

  Physics::Shape* m_pTriggerShape = nullptr;
  Actor* m_pTriggerActor = nullptr;
  Physics::Shape* m_pOtherShape = nullptr;
  // Null when the other body has no game actor.
  Actor* m_pOtherActor = nullptr;
  uint32_t m_uiStatus = 0;
};

struct PhysicsManagerDesc {
  PhysicsManagerDesc();

  bool m_bDebugRender = false;
  bool m_bRemoteDebugging = false;
  String m_sRemoteDebuggingHost = "127.0.0.1";
  int32_t m_iRemoteDebuggingPort = -1;
  // Remote-debugger options, passed on as they are (no debugger here).
  map<String, String> m_oOptions;
  Physics::EngineDesc m_oEngineDesc;
  // Its gravity starts at the manager's default gravity.
  Physics::SceneDesc m_oSceneDesc;
  bool m_bThreaded = false;
};

// The switches that let the vehicle physics and the AI run their step hooks
// without the scene's write lock (they then lock for themselves). Read by the
// physics manager at the start of each hook.
extern std::atomic<bool> g_bUseMultiThreadAI;
extern std::atomic<bool> g_bUseMultiThreadVehiclePhysic;

class PhysicsManager {
 public:
  static constexpr const char* s_pSingletonName = "PhysicsManager";
  static const Math::Vector3 V_DEFAULT_GRAVITY;
  static constexpr bool B_DEBUG_RENDER = false;
  static constexpr bool B_REMOTE_DEBUGGING = false;
  // The fixed sub-step: the single-precision value of 0.008333 (just under
  // 1/120 s), and the 100 Hz alternative.
  static constexpr float c_f120HzStep = 0.008333f;
  static constexpr float c_f100HzStep = 0.01f;
  static constexpr float c_fMaxVariableStep = 0.05f;
  static constexpr float c_fMaxFrameTime = 1.0f;
  static constexpr uint32_t c_uiDefaultMaxStepsPerFrame = 8;
  static constexpr int c_iFrameHistory = 60;

  // Divisors of the step counter, which runs modulo 4.
  enum Frequency : int32_t { E_EVERY_STEP = 1, E_EVERY_2_STEPS = 2, E_EVERY_4_STEPS = 4 };

  // The physics manager's own results.
  static constexpr int c_iResultNoInstance = 0x10000;

  // ---- the singleton ----------------------------------------------------------------
  // 0x10000 when one exists; otherwise makes it and returns its Create (the
  // instance stays, half made, when that fails: DestroyInstance frees it).
  static int CreateInstance(const PhysicsManagerDesc& desc);
  // 0x10000 without an instance; otherwise Destroy, and the instance is freed
  // only when that succeeds.
  static int DestroyInstance();
  // 0x10000 without an instance; otherwise `manager` becomes the instance.
  static int ReplaceInstance(PhysicsManager* manager);
  static PhysicsManager* GetInstance() { return s_pSingletonInstance; }
  static bool IsNull() { return s_pSingletonInstance == nullptr; }

  PhysicsManager();
  virtual ~PhysicsManager();
  PhysicsManager(const PhysicsManager&) = delete;
  PhysicsManager& operator=(const PhysicsManager&) = delete;

  // Engine, scene, controller manager, the tasks and the debug entries; the
  // first failure is returned.
  virtual int Create(const PhysicsManagerDesc& desc);
  // Every step runs even after a failure; the first failure is returned.
  // A second call finds nothing left and answers 0.
  virtual int Destroy();
  int CreateEngine(const Physics::EngineDesc& desc);
  int CreateScene(const Physics::SceneDesc& desc);
  int CreateControllerManager();

  // ---- the frame ---------------------------------------------------------------------
  // Step 20 of the frame: starts the frame's sub-steps (a task chain when
  // threaded, the first step otherwise).
  void StartSimulateByConstantStep();
  // Step 27: finishes the steps, dispatches the frame's contacts and triggers
  // and writes the poses back. 0, or the first error of a step hook.
  int WaitSimulateByConstantStep();
  // The frame's steps at once, on the calling thread, then the remainder and
  // sort (no dispatch, no write-back). 0 or the first hook error.
  int SimulateByConstantStep();

  // The number of sub-steps for a frame of `dt` seconds, as the frame's
  // preparation computes it (frame time, step length and history updated);
  // 0 for a frame time that is not finite and positive.
  uint32_t ComputeStepCount(float dt);

  int StartPhysicalSimulation();
  int StopPhysicalSimulation();
  int TogglePhysicalSimulation();
  bool IsPhysicalSimulationStarted() const { return m_bSimulationStarted; }
  void Enable();
  void Disable();
  bool IsEnabled() const;

  void SetGravity(const Math::Vector3& gravity);
  const Math::Vector3& GetGravity() const { return m_vGravity; }
  // Moves the origin of the physics world to `shift`: every body, its bounds
  // and its cached contacts move by -shift (a body at `shift` ends at the
  // origin), as the world shift moves everything else.
  void ShiftOrigin(const Math::Vector3& shift);

  void SetMaxStepPerFrame(uint32_t count) { m_uiMaxStepsPerFrame = count; }
  uint32_t GetMaxStepPerFrame() const { return m_uiMaxStepsPerFrame; }
  void Use120HzUpdate(bool use);
  // Any other fixed sub-step length (seconds); a length that is not finite
  // and positive is refused (warned).
  void SetFixedStep(float seconds);
  // Scales every step's length (the game and debug time factors). A factor
  // not finite or below 0 is refused (warned).
  void SetTimeFactor(float factor);
  float GetTimeFactor() const { return m_fTimeFactor; }
  // The settings' simulation time ratio; not finite or below 0: refused.
  void SetSimulationTimeRatio(float ratio);
  float GetSimulationTimeRatio() const { return m_fSimulationTimeRatio; }
  void SetUseConstantSteps(bool constant) { m_bConstantSteps = constant; }
  void SetSimulateWhileLoading(bool simulate) { m_bSimulateWhileLoading = simulate; }
  bool GetSimulateWhileLoading() const { return m_bSimulateWhileLoading; }
  void SetShowStepCount(bool show) { m_bShowStepCount = show; }
  void SetCatchUp(bool catchUp) { m_bCatchUp = catchUp; }
  bool IsThreaded() const { return m_bThreaded; }
  void SetThreaded(bool threaded) { m_bThreaded = threaded; }
  bool GetUpdateOnlyModifiedActors() const { return m_bUpdateOnlyModifiedActors; }
  void SetUpdateOnlyModifiedActors(bool only) { m_bUpdateOnlyModifiedActors = only; }

  int GetCurrentPhysicStep() const { return m_iCurrentStep; }
  bool IsStepOnFrequency(Frequency frequency) const;
  uint32_t GetStepCount() const { return m_uiStepCount; }
  float GetStepLength() const { return m_fStep; }
  float GetFixedStep() const { return m_fFixedStep; }
  float GetRemainder() const { return m_fRemainder; }
  float GetFrameTime() const { return m_fFrameTime; }
  // Steps completed since the manager was made (their after-step hooks
  // ran), for reports; read between frames.
  uint64_t GetSimulatedStepCount() const { return m_uiSimulatedSteps.load(std::memory_order_relaxed); }

  void OnUseMultiThreadAIChanged(bool use);
  void OnUseMultiThreadPhysicChanged(bool use);
  // The main chunk's unload (null counts as the main chunk) tells the scene.
  void OnBeginUnload(Game::LevelChunk* chunk);

  Physics::Engine* GetEngine() const { return m_xEngine.Get(); }
  Physics::Scene* GetScene() const { return m_pScene; }
  Physics::ControllerCharacterManager* GetControllerManager() const { return m_xControllerManager.Get(); }

  // The game actor of a physics actor (its user data); null for none.
  static Actor* GetGameActorFromPhysicActor(const Physics::Actor* actor);

  // ---- the pieces of a frame, for the modes and for tests -----------------------------
  // Before the first step: scene graph into physics, step count, pools.
  void BeforeSimulate(Game::GameContext* context);
  void AfterSimulate();
  int OnBeforePhysicsStep(Game::GameContext* context, int step);
  int OnAfterPhysicsStep(Game::GameContext* context);
  // OnCollisionPhysics for the pairs of the scene's current pool, then the
  // next pool becomes current.
  void DispatchPhysicsContacts();
  // Under the write lock: OnCollisionGameplay for every pool of the frame,
  // pools emptied, then OnTriggerGameplay for the recorded triggers.
  void DispatchGameplayEvents();
  void UpdatePhysicFromSceneGraph(bool editing);
  void UpdateSceneGraphFromPhysic(bool editing);

 protected:
  // Receives the scene's trigger events during a step.
  class SceneTriggerCallback : public Physics::TriggerCallback {
   public:
    void OnTrigger(const Physics::TriggerPairReport* pairs, uint32_t count) override;
  };

  struct Task;
  enum TaskKind : int32_t { E_TASK_NONE = -1, E_TASK_A, E_TASK_B, E_TASK_C, E_TASK_D, E_TASK_E };

  // The tasks' work; each returns the task to run next.
  Task* RunTaskA();
  Task* RunTaskB(int step);
  Task* RunTaskC(int step);
  Task* RunTaskD(int step);
  Task* RunTaskE();
  // `first`: the frame's first task, added by the thread that waits for the
  // frame.
  void Queue(Task* task, bool first = false);
  void PrepareTasks(uint32_t maxSteps);
  void FreeTasks();

  // One sub-step's simulation, of the step length scaled by both factors.
  float ScaledStep() const;
  bool IsEditing(const Game::GameContext* context) const;
  bool IsPaused(const Game::GameContext* context) const;
  bool IsLoadingBlocked() const;
  void ApplyPendingThreadingChange();
  int FinishSimulateSteps(Game::GameContext* context);
  void StartSimulateFirstStep(Game::GameContext* context);
  void AddDebugEntries();
  void RemoveDebugEntries();
  float ComputeAverageDeltaTime(float dt);
  // Sends the info to every component of the actor (held weakly: a component
  // or actor that a hook destroys is not called again).
  template <class Call>
  void ForEachComponent(Actor* actor, Call&& call);
  void RecordTrigger(const TriggerInfo& info);

  Core::StrongPtr<Physics::Engine> m_xEngine;
  Physics::Scene* m_pScene = nullptr;
  Core::StrongPtr<Physics::ControllerCharacterManager> m_xControllerManager;
  SceneTriggerCallback m_xTriggerCallback;
  Array<TriggerInfo, 0, Memory::OT_PhysicsLib> m_aTriggerInfos;
  Math::Vector3 m_vGravity;
  float m_fRemainder = 0.0f;
  float m_fFrameTime = 0.0f;
  float m_fFixedStep = c_f120HzStep;
  float m_fStep = c_f120HzStep;
  float m_fMaxVariableStep = c_fMaxVariableStep;
  uint32_t m_uiMaxStepsPerFrame = c_uiDefaultMaxStepsPerFrame;
  uint32_t m_uiStepCount = 0;
  bool m_bShowStepCount = false;
  bool m_bCatchUp = false;
  bool m_bUse120Hz = true;
  bool m_bConstantSteps = true;
  bool m_bSimulateWhileLoading = false;
  float m_afFrameTimes[c_iFrameHistory] = {};
  int32_t m_iFrameTimeIndex = 0;
  float m_fTimeFactor = 1.0f;
  float m_fSimulationTimeRatio = 1.0f;
  int32_t m_iStepCounter = 0;
  std::atomic<uint64_t> m_uiSimulatedSteps{0};

  // The threaded chain: A, then B, C, D for every step, then E.
  Task* m_pTaskA = nullptr;
  Task* m_pTaskE = nullptr;
  Task* m_pStepTasks = nullptr;  // 3 per step: B, C, D
  uint32_t m_uiTaskSteps = 0;
  uint32_t m_uiPipelineMaxSteps = 0;
  enki::WaitGroup m_xWaitGroup{"Physics manager wait group"};
  Game::GameContext* m_pPipelineContext = nullptr;
  // The first hook error of the running frame; read after the wait.
  std::atomic<int> m_iPipelineResult{0};

  // Whether a frame was started and not yet waited for.
  bool m_bFrameStarted = false;
  bool m_bFrameStepsRun = false;
  bool m_bSimulationStarted = false;
  bool m_bThreaded = false;
  bool m_bUpdateOnlyModifiedActors = true;
  int32_t m_iCurrentStep = -1;
  bool m_bPendingThreadingChange = false;
  bool m_bPendingMultiThreadAI = false;
  bool m_bPendingMultiThreadVehicle = false;
  bool m_bMultiThreadAI = false;
  bool m_bMultiThreadVehicle = false;
  bool m_bDebugEntriesAdded = false;
  bool m_bOwnsMaterialManager = false;
  bool m_bDestroyed = false;
  // Reused by the dispatch.
  Array<Core::WeakPtr<Component>, 0, Memory::OT_PhysicsLib> m_aDispatchComponents;

  static PhysicsManager* s_pSingletonInstance;
};

}  // namespace Arvenne::GameServices
