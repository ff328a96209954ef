// A racing vehicle's own record of its race: lap and checkpoint times, race
// position and neighbours, flags, penalty, wrong-way detection, distances
// along the track and top speed. The race's run state feeds it; the race,
// catch-up, HUD, results and AI read it. Times are race-clock milliseconds.
#pragma once

#include <cstdint>

#include "engine/core/array.h"
#include "engine/gameservices/component.h"
#include "engine/math/vector.h"

namespace Arvenne::Racing {

class Tz5Vehicle;

struct Tz5LapRecord {
  static constexpr int c_iCheckpoints = 16;
  int32_t m_iLapIndex = 0;
  int32_t m_iStartTime = 0;
  int32_t m_iEndTime = 0;  // 0 while the lap runs
  int32_t m_iPenaltyAtStart = 0;
  int32_t m_iPenaltyAtEnd = 0;
  int32_t m_aiCheckpointTimes[c_iCheckpoints] = {};  // 0: not passed
  int32_t m_aiCheckpointPenalties[c_iCheckpoints] = {};

  bool IsCompleted() const { return m_iEndTime != 0; }
};

class Tz5VehicleRaceStats : public GameServices::Component {
  QV_MEMBER_REGISTRY(Tz5VehicleRaceStats);

 public:
  // What the vehicle's listeners are told (the listener group).
  enum Notification : int {
    E_NOTIFY_RACE_BEGUN = 3,
    E_NOTIFY_RACE_FINISHED = 4,
    E_NOTIFY_LAP_COMPLETED = 5,
    E_NOTIFY_LINE_AFTER_FINISH = 6,
    E_NOTIFY_CHECKPOINT = 7,  // index: the checkpoint, value: the split
  };
  static constexpr float c_fDefaultWrongWayAngle = 1.5707964f;

  Tz5VehicleRaceStats(GameServices::Actor& owner, GameServices::CreationDesc& desc);
  ~Tz5VehicleRaceStats() override;

  int Manage(Game::GameContext& context) override;
  int PostObjectInit(GameServices::CreationDesc& desc) override;
  int Start(Game::GameContext& context) override;
  // The penalty total granted through the network ("PenaltyTimeTaken"); the
  // increase is announced with the player index of the car's driver.
  void OnEvent(Core::EventChannelID channel, const Core::Event& event) override;

  virtual void ResetForRace();
  virtual void OnLapStart(int32_t raceTime, bool backward);
  virtual void OnLapEnd(int32_t raceTime, bool backward);
  virtual void OnCheckpoint(int32_t raceTime, int checkpoint, bool backward);
  virtual void RemoveLastCheckpoint();
  virtual void UpdateWrongWay();
  // True when `forward` points more than `angle` (radians) away from the
  // track's direction, only ever when against it.
  static bool PointsWrongWay(const Math::Vector3& trackDirection, const Math::Vector3& forward, float angle);
  virtual void ForceStartFirstLap(int32_t raceTime);
  virtual void BeginRace();
  virtual void FinishRace();

  // ---- queries: 0 for a lap without record or a checkpoint outside 0-15 ----
  int32_t GetCheckpointCount(int lap) const;
  int32_t GetCheckpointTime(int lap, int checkpoint, bool absolute) const;
  int32_t GetCheckpointPenalty(int lap, int checkpoint, bool absolute) const;
  int32_t GetLapTime(int lap, bool absolute) const;
  int32_t GetLapPenalty(int lap, bool absolute) const;
  int32_t GetRunningLapTime(bool absolute) const;
  int32_t GetCurrentLap() const;
  int32_t GetTotalTime(bool completedOnly) const;
  int32_t GetTotalTimeWithPenalty(bool completedOnly) const;
  int32_t GetLapsStartedAt(int32_t raceTime) const;
  float GetLapDistance(bool withLaps) const { return withLaps ? m_fRaceDistance : m_fLapDistance; }
  // Asks the network for a new penalty total; nothing once finished.
  void SetPenaltyTime(int32_t total);
  void CopyTo(Tz5VehicleRaceStats& other) const;

  // The current race's clock; the race sets it (none: the running lap counts
  // from 0).
  using RaceTimeSource = bool (*)(int32_t& outRaceTime);
  static void SetRaceTimeSource(RaceTimeSource source) { s_pfnRaceTime = source; }
  static bool GetRaceTimeSourceTime(int32_t& outRaceTime);

  // ---- fields ----
  const Array<Tz5LapRecord>& GetLapRecords() const { return m_aLaps; }
  int32_t GetStartOrder() const { return m_iStartOrder; }
  void SetStartOrder(int32_t order) { m_iStartOrder = order; }
  int32_t GetPosition() const { return m_iPosition; }
  void SetPosition(int32_t position) { m_iPosition = position; }
  bool IsWrongWay() const { return m_bWrongWay; }
  float GetWrongWayAngle() const { return m_fWrongWayAngle; }
  void SetWrongWayAngle(float radians) { m_fWrongWayAngle = radians; }
  int32_t GetRaceTrackIndex() const { return m_iRaceTrackIndex; }
  void SetRaceTrackIndex(int32_t index) { m_iRaceTrackIndex = index; }
  int32_t GetLapIndex() const { return m_iLapIndex; }
  float GetRaceDistance() const { return m_fRaceDistance; }
  float GetPlayableDistance() const { return m_fPlayableDistance; }
  float GetLapRemainingDistance() const { return m_fLapRemainingDistance; }
  float GetPlayableRemainingDistance() const { return m_fPlayableRemainingDistance; }
  void SetDistances(float lap, float race, float playable, float lapRemaining, float playableRemaining) {
    m_fLapDistance = lap;
    m_fRaceDistance = race;
    m_fPlayableDistance = playable;
    m_fLapRemainingDistance = lapRemaining;
    m_fPlayableRemainingDistance = playableRemaining;
  }
  bool IsStarted() const { return m_bStarted; }
  bool IsFinished() const { return m_bFinished; }
  bool GetSpareFlag() const { return m_bSpareFlag; }
  void SetSpareFlag(bool flag) { m_bSpareFlag = flag; }
  bool IsGivenUp() const { return m_bGivenUp; }
  void SetGivenUp(bool givenUp) { m_bGivenUp = givenUp; }
  Tz5Vehicle* GetVehicle() const { return m_pVehicle; }
  Tz5Vehicle* GetVehicleAhead() const { return m_pVehicleAhead; }
  Tz5Vehicle* GetVehicleBehind() const { return m_pVehicleBehind; }
  void SetNeighbours(Tz5Vehicle* ahead, Tz5Vehicle* behind) {
    m_pVehicleAhead = ahead;
    m_pVehicleBehind = behind;
  }
  int32_t GetSpareCounter() const { return m_iSpareCounter; }
  void SetSpareCounter(int32_t value) { m_iSpareCounter = value; }
  float GetSpeed() const { return m_fSpeed; }
  float GetTopSpeed() const { return m_fTopSpeed; }
  int32_t GetPenaltyTotal() const { return m_iPenaltyTotal; }
  bool GetDebugDisplay() const { return m_bDebugDisplay; }
  void SetDebugDisplay(bool display) { m_bDebugDisplay = display; }

 protected:
  const Tz5LapRecord* FindLap(int lap) const;
  void Notify(int kind, int index = 0, int value = 0);
  // Speed and top speed from the vehicle's body.
  void UpdateSpeed();

  Array<Tz5LapRecord> m_aLaps;
  int32_t m_iStartOrder = 0;
  int32_t m_iPosition = 0;
  bool m_bWrongWay = false;
  float m_fWrongWayAngle = c_fDefaultWrongWayAngle;
  int32_t m_iRaceTrackIndex = -1;
  int32_t m_iLapIndex = -1;
  float m_fLapDistance = 0.0f;
  float m_fRaceDistance = 0.0f;
  float m_fPlayableDistance = 0.0f;
  float m_fLapRemainingDistance = 0.0f;
  float m_fPlayableRemainingDistance = 0.0f;
  bool m_bStarted = false;
  bool m_bFinished = false;
  bool m_bSpareFlag = false;
  bool m_bGivenUp = false;
  Tz5Vehicle* m_pVehicle = nullptr;
  Tz5Vehicle* m_pVehicleAhead = nullptr;
  Tz5Vehicle* m_pVehicleBehind = nullptr;
  int32_t m_iSpareCounter = 0;
  float m_fSpeed = 0.0f;
  float m_fTopSpeed = 0.0f;
  int32_t m_iPenaltyTotal = 0;
  bool m_bDebugDisplay = false;
  // Whether Start joined the actor to the network session (so leaves it).
  bool m_bNetworkRegistered = false;

  static inline RaceTimeSource s_pfnRaceTime = nullptr;
};

}  // namespace Arvenne::Racing

QV_DECLARE_TYPE_INFO(Arvenne::Racing::Tz5VehicleRaceStats)
