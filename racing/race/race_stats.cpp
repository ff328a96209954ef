#include "racing/race/race_stats.h"

#include <algorithm>
#include <cmath>

#include "engine/core/events/core_event_manager.h"
#include "engine/core/log.h"
#include "engine/game/game_context.h"
#include "engine/game/network_manager.h"
#include "engine/gameservices/actor.h"
#include "engine/math/matrix.h"
#include "engine/math/transform.h"
#include "racing/ai/ai_manager.h"
#include "racing/race/race_events.h"
#include "racing/registration/racing_components.h"
#include "racing/track/track_manager.h"
#include "racing/vehicle/vehicle.h"
#include "racing/vehicle/vehicle_physic_editor.h"

QV_DEFINE_MEMBER_REGISTRY(Arvenne::Racing::Tz5VehicleRaceStats, "Tz5VehicleRaceStats",
                          Arvenne::GameServices::Component)
QV_RACING_COMPONENT(Arvenne::Racing::Tz5VehicleRaceStats)

namespace Arvenne::Racing {

namespace {
constexpr int c_iReservedLaps = 25;
constexpr int c_iNoVehicle = 0x10000;

int32_t CurrentRaceTime() {
  int32_t time = 0;
  return Tz5VehicleRaceStats::GetRaceTimeSourceTime(time) ? time : 0;
}
}  // namespace

// Nothing is edited: the race writes the statistics, the game reads them.
void Tz5VehicleRaceStats::DeclareMyMembers(Core::MemberMap&) {}

bool Tz5VehicleRaceStats::GetRaceTimeSourceTime(int32_t& outRaceTime) {
  return s_pfnRaceTime != nullptr && s_pfnRaceTime(outRaceTime);
}

Tz5VehicleRaceStats::Tz5VehicleRaceStats(GameServices::Actor& owner, GameServices::CreationDesc& desc)
    : Component(owner, desc) {
  m_aLaps.reserve(c_iReservedLaps);
}

Tz5VehicleRaceStats::~Tz5VehicleRaceStats() {
  Game::NetworkManager* network = Game::NetworkManager::GetInstance();
  if (m_bNetworkRegistered && network != nullptr) network->UnregisterNetworkActor(GetOwner());
  if (Core::CoreEventManager* events = Core::CoreEventManager::GetInstance()) events->UnregisterListener(this);
}

int Tz5VehicleRaceStats::PostObjectInit(GameServices::CreationDesc& desc) {
  if (const int result = Component::PostObjectInit(desc); result != 0) return result;
  m_pVehicle = GetOwner()->GetComponent<Tz5Vehicle>();
  if (m_pVehicle == nullptr) {
    QV_LOG_ERROR(Core::LOG_COMMON, "Tz5VehicleRaceStats::PostObjectInit", "Actor %s has no Tz5Vehicle",
                 GetOwner()->GetName().c_str());
    return c_iNoVehicle;
  }
  RegisterCallback(E_CALLBACK_MANAGE);
  if (Core::CoreEventManager* events = Core::CoreEventManager::GetInstance())
    events->RegisterListenerToMultipleChannels(
        this, Core::Bitfield(Core::EventChannelID::evChannelDefault_FLAG | Core::EventChannelID::evChannelNetwork_FLAG));
  return 0;
}

int Tz5VehicleRaceStats::Start(Game::GameContext& context) {
  if (const int result = Component::Start(context); result != 0) return result;
  // The car's record travels with its actor in a network session.
  Game::NetworkManager* network = Game::NetworkManager::GetInstance();
  if (network != nullptr && !m_bNetworkRegistered) {
    network->RegisterNetworkActor(GetOwner());
    m_bNetworkRegistered = true;
  }
  if (context.IsEditor()) return 0;
  const Tz5VehiclePhysicEditor* editor = Tz5VehiclePhysicEditor::GetInstance();
  if (editor == nullptr || !editor->IsHoldingStatsReset()) ResetForRace();
  return 0;
}

int Tz5VehicleRaceStats::Manage(Game::GameContext& context) {
  if (context.IsEditor()) return 0;
  UpdateWrongWay();
  UpdateSpeed();
  return 0;
}

void Tz5VehicleRaceStats::UpdateSpeed() {
  if (m_pVehicle == nullptr) return;
  m_fSpeed = m_pVehicle->GetChassisSpeed();
  if (m_bStarted && !m_bFinished && m_fSpeed >= m_fTopSpeed && m_pVehicle->IsAnyWheelOnGround()) m_fTopSpeed = m_fSpeed;
}

void Tz5VehicleRaceStats::ResetForRace() {
  m_iPosition = m_iStartOrder;
  m_bWrongWay = false;
  m_iSpareCounter = 0;
  m_bStarted = m_bFinished = m_bGivenUp = false;
  m_aLaps.clear();
  m_iLapIndex = -1;
  m_fSpeed = m_fTopSpeed = 0.0f;
  m_iPenaltyTotal = 0;
}

void Tz5VehicleRaceStats::Notify(int kind, int index, int value) {
  if (m_pVehicle != nullptr) m_pVehicle->NotifyVehicleListeners(kind, Tz5VehicleEventRecord{kind, index, value});
}

void Tz5VehicleRaceStats::OnLapStart(int32_t raceTime, bool backward) {
  if (m_bFinished) return;
  if (backward) {
    --m_iLapIndex;
    return;
  }
  ++m_iLapIndex;
  if (m_aLaps.size() == m_iLapIndex) {
    if (m_aLaps.size() == m_aLaps.capacity())
      m_aLaps.reserve(std::max<int>(m_aLaps.size() + 1, m_aLaps.capacity() * 2));
    Tz5LapRecord record;
    record.m_iLapIndex = m_iLapIndex;
    record.m_iStartTime = raceTime;
    m_aLaps.push_back(record);
  }
}

void Tz5VehicleRaceStats::OnLapEnd(int32_t raceTime, bool backward) {
  if (m_bFinished) {
    if (!backward) Notify(E_NOTIFY_LINE_AFTER_FINISH);
    return;
  }
  if (!backward) {
    if (m_iLapIndex < 0 || m_iLapIndex < m_aLaps.size() - 1) return;
    if (m_iLapIndex == m_aLaps.size() - 1) {
      Tz5LapRecord& record = m_aLaps[m_iLapIndex];
      record.m_iEndTime = raceTime;
      record.m_iPenaltyAtEnd = m_iPenaltyTotal;
      Notify(E_NOTIFY_LAP_COMPLETED);
    }
  }
  if (Tz5AiMgr* ai = Tz5AiMgr::GetInstance()) ai->OnCheckpoint(this);
}

void Tz5VehicleRaceStats::OnCheckpoint(int32_t raceTime, int checkpoint, bool backward) {
  if (m_bFinished || backward || m_iLapIndex < 0 || m_aLaps.empty() || m_iLapIndex != m_aLaps.back().m_iLapIndex)
    return;
  if (checkpoint < 0 || checkpoint >= Tz5LapRecord::c_iCheckpoints) return;
  Tz5LapRecord& record = m_aLaps.back();
  if (record.m_aiCheckpointTimes[checkpoint] != 0) return;
  record.m_aiCheckpointTimes[checkpoint] = raceTime;
  record.m_aiCheckpointPenalties[checkpoint] = m_iPenaltyTotal;
  Notify(E_NOTIFY_CHECKPOINT, checkpoint, raceTime - record.m_iStartTime);
}

void Tz5VehicleRaceStats::ForceStartFirstLap(int32_t raceTime) {
  if (m_aLaps.empty()) m_aLaps.push_back(Tz5LapRecord{});
  m_aLaps[0].m_iStartTime = raceTime;
}

void Tz5VehicleRaceStats::RemoveLastCheckpoint() {
  if (m_iLapIndex < 0 || m_iLapIndex >= m_aLaps.size()) return;
  Tz5LapRecord& record = m_aLaps[m_iLapIndex];
  const int count = GetCheckpointCount(m_iLapIndex);
  if (count >= 2) record.m_aiCheckpointTimes[count - 1] = 0;
}

void Tz5VehicleRaceStats::UpdateWrongWay() {
  if (m_pVehicle == nullptr || !m_bStarted) return;
  const int32_t target = m_pVehicle->GetTrackFollower();
  Tz5TrackManager* tracks = Tz5TrackManager::GetInstance();
  if (target < 0 || tracks == nullptr) return;
  Math::Matrix34 spline;
  if (!tracks->GetTargetSplineMatrix(target, spline, false)) return;
  // The car faces -Y in its own frame; its rotation alone, whatever the
  // actor's scale.
  const Math::Vector3 forward = Math::VectorTransform(m_pVehicle->GetOwner()->GetWorldQuaternion(), -Math::V_VECTOR3_Y);
  m_bWrongWay = PointsWrongWay(spline.GetJ(), forward, m_fWrongWayAngle);
}

bool Tz5VehicleRaceStats::PointsWrongWay(const Math::Vector3& trackDirection, const Math::Vector3& forward,
                                         float angle) {
  const float d = std::clamp(trackDirection.Dot(forward), -1.0f, 1.0f);
  return d < 0.0f && std::acos(d) > angle;
}

void Tz5VehicleRaceStats::BeginRace() {
  Notify(E_NOTIFY_RACE_BEGUN);
  m_bStarted = true;
}

void Tz5VehicleRaceStats::FinishRace() {
  Notify(E_NOTIFY_RACE_FINISHED);
  m_bFinished = true;
}

// ---- penalties ----------------------------------------------------------------------------------

void Tz5VehicleRaceStats::SetPenaltyTime(int32_t total) {
  if (m_bFinished) return;
  Core::Event event(&Tz5RaceEvents::PenaltyTimeTaken());
  event.SetOrigin(__FILE__, __func__, __LINE__);
  event.SetParam(0, Core::Variant(total));
  SendRaceNetworkEvent(GetOwner(), m_pVehicle != nullptr ? m_pVehicle->GetOwner() : nullptr, event);
}

void Tz5VehicleRaceStats::OnEvent(Core::EventChannelID channel, const Core::Event& event) {
  if (!Tz5RaceEvents::Is(event, Tz5RaceEvents::PenaltyTimeTaken())) return;
  const int32_t total = event.GetParam(0).GetInt();
  if (Core::CoreEventManager* events = Core::CoreEventManager::GetInstance()) {
    Core::Event applied(&Tz5RaceEvents::PenaltyApplied());
    applied.SetOrigin(__FILE__, __func__, __LINE__);
    applied.SetParam(0, Core::Variant(static_cast<int32_t>(m_pVehicle != nullptr ? m_pVehicle->GetPlayerIndex() : 0)));
    applied.SetParam(1, Core::Variant(static_cast<int32_t>(total - m_iPenaltyTotal)));
    events->Send(applied, Core::EventChannelID(Core::EventChannelID::evChannelDefault));
  }
  m_iPenaltyTotal = total;
}

// ---- queries ------------------------------------------------------------------------------------

const Tz5LapRecord* Tz5VehicleRaceStats::FindLap(int lap) const {
  return lap >= 0 && lap < m_aLaps.size() ? &m_aLaps[lap] : nullptr;
}

int32_t Tz5VehicleRaceStats::GetCheckpointCount(int lap) const {
  const Tz5LapRecord* record = FindLap(lap);
  if (record == nullptr) return 0;
  return static_cast<int32_t>(std::count_if(std::begin(record->m_aiCheckpointTimes),
                                            std::end(record->m_aiCheckpointTimes), [](int32_t t) { return t != 0; }));
}

int32_t Tz5VehicleRaceStats::GetCheckpointTime(int lap, int checkpoint, bool absolute) const {
  const Tz5LapRecord* record = FindLap(lap);
  if (record == nullptr || checkpoint < 0 || checkpoint >= Tz5LapRecord::c_iCheckpoints) return 0;
  return record->m_aiCheckpointTimes[checkpoint] - (absolute ? 0 : record->m_iStartTime);
}

int32_t Tz5VehicleRaceStats::GetCheckpointPenalty(int lap, int checkpoint, bool absolute) const {
  const Tz5LapRecord* record = FindLap(lap);
  if (record == nullptr || checkpoint < 0 || checkpoint >= Tz5LapRecord::c_iCheckpoints) return 0;
  return record->m_aiCheckpointPenalties[checkpoint] - (absolute ? 0 : record->m_iPenaltyAtStart);
}

int32_t Tz5VehicleRaceStats::GetLapTime(int lap, bool absolute) const {
  const Tz5LapRecord* record = FindLap(lap);
  return record == nullptr ? 0 : record->m_iEndTime - (absolute ? 0 : record->m_iStartTime);
}

int32_t Tz5VehicleRaceStats::GetLapPenalty(int lap, bool absolute) const {
  const Tz5LapRecord* record = FindLap(lap);
  return record == nullptr ? 0 : record->m_iPenaltyAtEnd - (absolute ? 0 : record->m_iPenaltyAtStart);
}

int32_t Tz5VehicleRaceStats::GetRunningLapTime(bool absolute) const {
  if (m_aLaps.empty()) return 0;
  const Tz5LapRecord& last = m_aLaps.back();
  if (last.IsCompleted()) return GetLapTime(m_aLaps.size() - 1, absolute);
  int32_t now = 0;
  if (!GetRaceTimeSourceTime(now)) return 0;
  return now - (absolute ? 0 : last.m_iStartTime);
}

int32_t Tz5VehicleRaceStats::GetCurrentLap() const {
  if (m_aLaps.empty()) return 0;
  return m_aLaps.size() - (m_aLaps.back().IsCompleted() ? 0 : 1);
}

int32_t Tz5VehicleRaceStats::GetTotalTime(bool completedOnly) const {
  if (m_bGivenUp) return 0;
  int32_t total = 0;
  for (const Tz5LapRecord& record : m_aLaps) {
    if (record.IsCompleted())
      total += record.m_iEndTime - record.m_iStartTime;
    else if (!completedOnly)
      total += CurrentRaceTime() - record.m_iStartTime;
  }
  return total;
}

int32_t Tz5VehicleRaceStats::GetTotalTimeWithPenalty(bool completedOnly) const {
  const int32_t total = GetTotalTime(completedOnly);
  return total == 0 ? 0 : total + m_iPenaltyTotal;
}

int32_t Tz5VehicleRaceStats::GetLapsStartedAt(int32_t raceTime) const {
  int32_t count = 0;
  for (const Tz5LapRecord& record : m_aLaps) {
    if (record.m_iStartTime > raceTime) break;
    ++count;
  }
  return count;
}

void Tz5VehicleRaceStats::CopyTo(Tz5VehicleRaceStats& other) const {
  if (&other == this) return;
  other.m_aLaps = m_aLaps;
  other.m_iStartOrder = m_iStartOrder;
  other.m_iPosition = m_iPosition;
  other.m_bWrongWay = m_bWrongWay;
  other.m_fWrongWayAngle = m_fWrongWayAngle;
  other.m_iRaceTrackIndex = m_iRaceTrackIndex;
  other.m_iLapIndex = m_iLapIndex;
  other.m_bStarted = m_bStarted;
  other.m_bFinished = m_bFinished;
  other.m_bSpareFlag = m_bSpareFlag;
  other.m_bGivenUp = m_bGivenUp;
  other.m_pVehicleAhead = m_pVehicleAhead;
  other.m_pVehicleBehind = m_pVehicleBehind;
  other.m_iSpareCounter = m_iSpareCounter;
  other.m_fSpeed = m_fSpeed;
  other.m_fTopSpeed = m_fTopSpeed;
  other.m_iPenaltyTotal = m_iPenaltyTotal;
}

}  // namespace Arvenne::Racing
