// Tz5AiMgr - the single component that owns every AI driver of a level: one
// driver per car that can be AI-driven, kept in an active and an inactive
// list, run once per physics step (on the job system when multithreaded AI is
// on), with the collision forecast between pairs of AI cars, the race's
// events turned into driver states, the trainer track id of the level and the
// debug controls that hand a car between the player and the AI.
//
// The cars are the race manager's. Cars entered before the manager starts
// get their driver then; cars entered later get theirs when the race is set
// up (OnRaceReady). A level holds at most c_iMaxVehicles AI drivers: indices
// are bytes and size the perception's per-car tables.
#pragma once

#include <cstdint>

#include "engine/core/array.h"
#include "engine/core/string.h"
#include "engine/core/tasks/task_scheduler.h"
#include "engine/gameservices/component.h"
#include "engine/math/geometry.h"
#include "engine/math/vector.h"

namespace Arvenne::Racing {

class Tz5Ai;
class Tz5AiBase;
class Tz5AISettings;
class Tz5Vehicle;
class Tz5VehicleRaceStats;
class Tz5VirtualController;
class Tz5AiMgr;

// Runs the drivers' step over a range of the active list.
class Tz5AiJobSet final : public enki::IJobSet {
 public:
  void ExecuteRange(enki::JobSetPartition range, uint32_t threadnum) override;

  Tz5AiMgr* m_pManager = nullptr;
  Tz5AiBase* const* m_ppDrivers = nullptr;
};

class Tz5AiMgr : public GameServices::Component {
  QV_MEMBER_REGISTRY(Tz5AiMgr);

 public:
  static constexpr int16_t c_iPriority = 9;
  static constexpr int c_iMaxVehicles = 32;
  static constexpr int c_iStepJobs = 6;
  // The result of a manager whose actor has no settings.
  static constexpr int c_iResultNoSettings = 0x10000;
  static constexpr uint64_t c_uiDefaultSeed = 0x5EEDA1u;

  Tz5AiMgr(GameServices::Actor& owner, GameServices::CreationDesc& desc);
  ~Tz5AiMgr() override;

  static Tz5AiMgr* GetInstance() { return s_pInstance; }
  // The AI step time: the physics step (scaled by the time factors and the
  // job's frequency) or the frame's delta; 1/60 s of physics without a
  // physics manager.
  static float StepDelta(bool physicsStep, int job);

  int Manage(Game::GameContext& context) override;
  int Start(Game::GameContext& context) override;
  int Stop(Game::GameContext& context) override;
  int BeforePhysicsStep(Game::GameContext& context) override;

  virtual Tz5AiBase* CreateAI(Tz5AISettings* settings);
  virtual void GetDefaultAiValues(float& first, float& second) const;
  // The controller's car gets a driver (none beyond c_iMaxVehicles: an
  // error is logged and null returned).
  virtual Tz5AiBase* AddVehicle(Tz5VirtualController* controller, bool active);
  virtual void RemoveVehicle(Tz5VirtualController* controller);
  virtual void RemoveAll();
  virtual void OnRaceReady();
  virtual void DeactivateAll();
  virtual void ResetAll();
  virtual void OnVehicleRespawn(Tz5Vehicle* vehicle, const Math::Matrix34& transform);
  virtual void OnVehicleCountdown(Tz5Vehicle* vehicle);
  virtual void OnVehicleStart(Tz5Vehicle* vehicle);
  virtual void OnVehicleFinish(Tz5Vehicle* vehicle, bool stop);
  virtual void OnCheckpoint(Tz5VehicleRaceStats* stats);
  // "<level name>_<n>": n the lowest selective-load bit plus one; -1 (with
  // a warning) when no bit is set.
  virtual String GetTrainerTrackId() const;
  virtual float GetFrozenDriverSpeed(int entrant) const { return 0.0f; }
  virtual void InitStepFrequencies();
  virtual void DestroyDriver(Tz5AiBase* driver);
  virtual void StartTrainer();
  virtual bool OnNoSwitchInput() { return false; }
  virtual void OnGiveToAI(int index) {}
  virtual void OnGiveToHuman(int index) {}
  virtual void SetDriverWatched(int index, bool watched);
  // The debug controls of player 0, once per frame: switch-camera mode on
  // and off, the watched car moved along the active list.
  virtual void CheckSwitchHumanPlayer(Game::GameContext& context);
  virtual bool IsToggleSwitchCamPressed() const;
  virtual bool IsNextPlayerPressed() const;
  virtual bool IsPreviousPlayerPressed() const;
  virtual bool IsBackToHumanPressed() const;
  virtual bool IsToggleControlPressed() const;

  float GetStepDelta(bool physicsStep, int job) const;
  void SetActive(Tz5AiBase* driver, bool active);
  // The active driver of a vehicle; null when none.
  Tz5Ai* FindDriver(const Tz5Vehicle* vehicle) const;
  // The driver's step of the physics step: its speed, margins and state
  // machine (while the AI drives an enabled, unfrozen car).
  void UpdateDriverStep(Tz5AiBase* driver);
  // The forecast between two drivers' cars; false when they cannot meet
  // within the horizon.
  bool AnticipateCollision(Tz5Ai* a, Tz5Ai* b);
  // The first distance (<= length) at which capsule a moved along the unit
  // `direction` touches capsule b, and the contact point; false when none.
  static bool SweepCapsules(const Math::Capsule& a, const Math::Capsule& b, const Math::Vector3& direction,
                            float length, float& outDistance, Math::Vector3& outPoint);
  // The watched car's index moved by one, wrapping over the active list.
  void WatchNext();
  void WatchPrevious();
  void GiveToAI(int index);
  void GiveToHuman(int index);
  void SetHumanIndex(int index);
  void SetSlowMo(int kind);
  void ApplySubSteps(int count);

  const Array<Tz5AiBase*>& GetActiveDrivers() const { return m_aActiveDrivers; }
  const Array<Tz5AiBase*>& GetInactiveDrivers() const { return m_aInactiveDrivers; }
  Tz5AISettings* GetOwnSettings() const { return m_pOwnSettings; }
  // Drivers draw from their own generator, seeded from this and their index.
  void SetSeed(uint64_t seed) { m_uiSeed = seed; }
  uint64_t GetSeed() const { return m_uiSeed; }
  static uint64_t DriverSeed(uint64_t seed, uint8_t index);

  Array<Tz5AiBase*> m_aActiveDrivers;
  Array<Tz5AiBase*> m_aInactiveDrivers;
  Array<uint8_t> m_aFreeIndices;
  Tz5AISettings* m_pOwnSettings = nullptr;
  bool m_bOwnSettingsForAll = false;
  bool m_bSwitchCamMode = false;
  float m_fSwitchDelay = 0.0f;
  int m_iCurrentDriver = 0;
  int m_iHumanDriver = 0;
  float m_fLastTogglePress = 0.0f;
  bool m_bTogglePressedOnce = false;
  bool m_bAnticipateCollisions = false;
  float m_fCollisionHorizon = 1.0f;
  bool m_bUseMinSweep = false;
  bool m_bPredictVelocity = true;
  float m_fMinSweepDistance = 0.5f;
  float m_fWidthMargin = 1.2f;
  float m_fLengthMargin = 1.2f;
  bool m_bRestoreTimeOnExit = false;
  bool m_bKeepSlowMo = false;
  bool m_bResetFlag = false;
  float m_fSlowMoFactor = 0.1f;
  int m_aiStepFrequency[c_iStepJobs] = {1, 1, 1, 1, 1, 1};
  int m_iSubSteps = 10;
  int m_iSlowMoSubSteps = 1;
  float m_fCorneringSpeedFactor = 1.0f;
  int m_iMaxVehicles = c_iMaxVehicles;
  int m_aiCounters[2] = {0, 0};
  // Seconds of unscaled frame time since the manager was made: the clock of
  // the double press.
  float m_fClock = 0.0f;

 protected:
  int PostObjectInit(GameServices::CreationDesc& desc) override;

 private:
  void RefreshTaskSet();
  Tz5Ai* FindDriverIn(const Array<Tz5AiBase*>& drivers, const Tz5Vehicle* vehicle) const;

  // Allocated apart: a job set keeps a cache line of its own, more than the
  // component pool aligns.
  Tz5AiJobSet* m_pTaskSet = nullptr;
  uint64_t m_uiSeed = c_uiDefaultSeed;

  static Tz5AiMgr* s_pInstance;
};

}  // namespace Arvenne::Racing

QV_DECLARE_TYPE_INFO(Arvenne::Racing::Tz5AiMgr)
