#include "racing/race/catch_up.h"

#include <cmath>

#include "engine/core/result.h"
#include "engine/cvar/menu_debug.h"
#include "engine/game/game_engine.h"
#include "engine/gameservices/actor.h"
#include "engine/reflection/member_makers.h"
#include "racing/race/race_manager.h"
#include "racing/race/race_stats.h"
#include "racing/registration/racing_components.h"
#include "racing/vehicle/vehicle.h"
#include "racing/vehicle/vehicle_sdk.h"

QV_DEFINE_MEMBER_REGISTRY(Arvenne::Racing::Tz5CatchUp, "Tz5CatchUp", Arvenne::GameServices::Component)
QV_RACING_COMPONENT(Arvenne::Racing::Tz5CatchUp)

namespace Arvenne::Racing {

namespace MD = Core::MenuDebug;

namespace {
// The launch mode of the AI trainer, which drives without the debug menu.
constexpr uint32_t c_uiLaunchModeAITrainerTest = 6;
}  // namespace

template <int I>
void Tz5CatchUp::DeclareRow(Core::MemberMap& map) {
  static constexpr const char* c_apDistance[] = {"Distance0", "Distance1", "Distance2", "Distance3", "Distance4"};
  static constexpr const char* c_apFactor[] = {"Factor0", "Factor1", "Factor2", "Factor3", "Factor4"};
  static constexpr const char* c_apAIFactor[] = {"AIFactor0", "AIFactor1", "AIFactor2", "AIFactor3", "AIFactor4"};
  map.Add(Core::MakePropertyMember(c_apDistance[I], &Tz5CatchUp::ReadRowValue<I, &Row::m_fDistance>,
                                   &Tz5CatchUp::WriteRowValue<I, &Row::m_fDistance>));
  map.Add(Core::MakePropertyMember(c_apFactor[I], &Tz5CatchUp::ReadRowValue<I, &Row::m_fFactor>,
                                   &Tz5CatchUp::WriteRowValue<I, &Row::m_fFactor>));
  map.Add(Core::MakePropertyMember(c_apAIFactor[I], &Tz5CatchUp::ReadRowValue<I, &Row::m_fAIFactor>,
                                   &Tz5CatchUp::WriteRowValue<I, &Row::m_fAIFactor>));
}

void Tz5CatchUp::DeclareMyMembers(Core::MemberMap& map) {
  map.Add(Core::MakePropertyMember("Activate", &Tz5CatchUp::ReadActive, &Tz5CatchUp::WriteActive));
  DeclareRow<0>(map);
  DeclareRow<1>(map);
  DeclareRow<2>(map);
  DeclareRow<3>(map);
  DeclareRow<4>(map);
}

Tz5CatchUp::Tz5CatchUp(GameServices::Actor& owner, GameServices::CreationDesc& desc) : Component(owner, desc) {
  m_iPriority = 2;
  const Game::GameEngine* engine = Game::GameEngine::GetInstance();
  if (engine == nullptr || engine->GetLaunchMode().GetIndex() != c_uiLaunchModeAITrainerTest) AddMenuEntries();
}

Tz5CatchUp::~Tz5CatchUp() { RemoveMenuEntries(); }

bool Tz5CatchUp::OpenMenuFolder() {
  const String game = Game::GameEngine::GetName();
  if (!MD::OpenDirectory(game.c_str())) return false;
  if (!MD::OpenDirectory(c_pMenuFolder)) {
    MD::CloseDirectory();
    return false;
  }
  if (!MD::OpenDirectory(c_pMenuSubFolder)) {
    MD::CloseDirectory();
    MD::CloseDirectory();
    return false;
  }
  return true;
}

void Tz5CatchUp::CloseMenuFolder() {
  MD::CloseDirectory();
  MD::CloseDirectory();
  MD::CloseDirectory();
}

void Tz5CatchUp::AddMenuEntries() {
  if (!OpenMenuFolder()) return;
  MD::AddBool("Active", &m_bActive);
  MD::AddFloat("AIHandicapMultiplier", &m_fAIHandicapMultiplier, 0.0f, 5.0f, 0.1f);
  MD::AddFloat("PlayerHandicapMultiplier", &m_fPlayerHandicapMultiplier, 0.0f, 5.0f, 0.1f);
  MD::AddFloat("GlobalHandicapMultiplier", &m_fGlobalHandicapMultiplier, 0.0f, 5.0f, 0.1f);
  MD::AddBool("UseDynamicStep", &m_bDynamicStep);
  MD::AddBool("UseBoost", &m_bUseBoost);
  MD::AddBool("OnlyPlayerHandicap", &m_bOnlyPlayerHandicap);
  CloseMenuFolder();
}

void Tz5CatchUp::RemoveMenuEntries() {
  if (!OpenMenuFolder()) return;
  for (const char* name : {"Active", "AIHandicapMultiplier", "PlayerHandicapMultiplier", "GlobalHandicapMultiplier",
                           "UseDynamicStep", "UseBoost", "OnlyPlayerHandicap"})
    MD::Remove(name);
  CloseMenuFolder();
}

int Tz5CatchUp::PostObjectInit(GameServices::CreationDesc& desc) {
  if (const int result = Component::PostObjectInit(desc); result != c_iResultOk) return result;
  const GameServices::Actor* owner = GetOwner();
  return owner != nullptr && owner->GetParent() != nullptr ? c_iResultOk : c_iResultFail;
}

void Tz5CatchUp::SetRow(int i, float distance, float factor, float aiFactor) {
  if (i < 0 || i >= c_iRowCount) return;
  m_aSavedRows[i] = Row{distance, factor, aiFactor};
  m_aRows[i] = m_aSavedRows[i];
}

float Tz5CatchUp::Curve(float x) const {
  // A distance that is no number has no place on the curve.
  if (!std::isfinite(x)) return 0.0f;
  if (x < 0.0f) x = 0.0f;
  const Row* rows = m_aRows;
  if (x >= rows[c_iRowCount - 1].m_fDistance) return rows[c_iRowCount - 1].m_fAIFactor;
  int i = 0;
  while (i < c_iRowCount - 1 && !(rows[i].m_fDistance > x)) ++i;
  // rows[i] lies above x and, past the first, rows[i - 1] at or below it:
  // neither quotient divides by 0.
  if (i == 0) return x / rows[0].m_fDistance * rows[0].m_fAIFactor;
  const Row& low = rows[i - 1];
  const Row& high = rows[i];
  return (x - low.m_fDistance) / (high.m_fDistance - low.m_fDistance) * (high.m_fAIFactor - low.m_fAIFactor) +
         low.m_fAIFactor;
}

void Tz5CatchUp::ComputeSpread(const Tz5CatchUpEntry* entries, int count, int vehicleCount) {
  if (entries == nullptr || count < 0) count = 0;
  if (count > c_iMaxEntries) count = c_iMaxEntries;
  float humanSum = 0.0f;
  int humanCount = 0;
  int highestAIPosition = -1;
  const Tz5CatchUpEntry* lastAICandidate = nullptr;
  m_fLeadAIDistance = c_fNotFound;
  m_fLastHumanDistance = c_fNotFound;
  m_fLeadHumanDistance = c_fNotFound;
  for (int i = 0; i < count; ++i) {
    const Tz5CatchUpEntry& entry = entries[i];
    const int p = entry.m_iPosition;
    const float d = entry.m_fRemainingDistance;
    if (entry.m_bHuman) {
      humanSum += d;
      ++humanCount;
      if (p == 0) {
        m_fLeadHumanDistance = d;
        continue;
      }
    } else if (p > highestAIPosition) {
      // The first AI entry of the table is a last-AI candidate even when it
      // leads: it is then not taken as the lead AI.
      lastAICandidate = &entry;
      highestAIPosition = p;
    } else if (p == 0) {
      m_fLeadAIDistance = d;
    }
    if (p == vehicleCount - 1 && entry.m_bHuman) m_fLastHumanDistance = d;
  }
  m_fLastAIDistance = lastAICandidate != nullptr ? lastAICandidate->m_fRemainingDistance : c_fNotFound;
  m_fAverageHumanDistance = humanCount > 0 ? humanSum / static_cast<float>(humanCount) : 0.0f;
}

void Tz5CatchUp::ComputeSpread(Tz5VehicleRaceStats* const* statsByEntrant) {
  Tz5CatchUpEntry entries[c_iMaxEntries];
  int count = 0;
  while (statsByEntrant != nullptr && count < c_iMaxEntries && statsByEntrant[count] != nullptr) {
    const Tz5VehicleRaceStats& stats = *statsByEntrant[count];
    const Tz5Vehicle* vehicle = stats.GetVehicle();
    entries[count].m_iPosition = stats.GetPosition();
    entries[count].m_fRemainingDistance = stats.GetPlayableRemainingDistance();
    entries[count].m_bHuman = vehicle != nullptr && vehicle->IsHumanDriven();
    ++count;
  }
  const Tz5RaceManager* manager = Tz5RaceManager::GetInstance();
  ComputeSpread(entries, count, manager != nullptr ? manager->GetVehicleCount() : count);
}

void Tz5CatchUp::UpdateStep() {
  if (!m_bActive) return;
  const float a = m_fLastHumanDistance != c_fNotFound ? m_fLastHumanDistance : m_fLastAIDistance;
  const float b = m_fLeadHumanDistance != c_fNotFound ? m_fLeadHumanDistance : m_fLeadAIDistance;
  const float gap = a - b;
  m_bDynamicStep = std::fabs(gap) > m_aRows[c_iRowCount - 1].m_fDistance;
  if (m_bDynamicStep) {
    const float step = gap / 5.0f;
    for (int i = 0; i < c_iRowCount; ++i) m_aRows[i].m_fDistance = step * static_cast<float>(i + 1);
    m_bRestored = false;
  } else if (!m_bRestored) {
    for (int i = 0; i < c_iRowCount; ++i) m_aRows[i] = m_aSavedRows[i];
    m_bRestored = true;
  }
}

float Tz5CatchUp::ComputeHandicap(float x) const {
  float d = 0.0f;
  float e = 0.0f;
  if (m_fLeadHumanDistance != c_fNotFound) {
    d = x - m_fLeadHumanDistance;
    e = -1.0f;
  } else {
    d = m_fLastAIDistance != c_fNotFound ? m_fLastAIDistance - x : 0.0f;
    e = 1.0f;
  }
  float f = 0.0f;
  if (!m_bOnlyPlayerHandicap) f = Curve(std::fabs(d)) * e * m_fAIHandicapMultiplier;
  if (m_fLeadHumanDistance == c_fNotFound || m_bOnlyPlayerHandicap) {
    const float y = x - m_fAverageHumanDistance;
    const float s = y < 0.0f ? 1.0f : -1.0f;
    if (std::fabs(y) > 0.0f) {
      f += Curve(std::fabs(y)) * s * m_fPlayerHandicapMultiplier;
      if (s == e && !m_bOnlyPlayerHandicap) f *= 0.5f;
    }
  }
  return f * m_fGlobalHandicapMultiplier;
}

void Tz5CatchUp::ApplyHandicap(Tz5Vehicle* vehicle, float x) {
  if (!m_bActive || vehicle == nullptr) return;
  const TZ5VehicleSDK* drive = vehicle->GetVehicleSDK();
  if (drive != nullptr && drive->IsAIBoost()) return;
  vehicle->SetExtraHandicap(ComputeHandicap(x));
}

}  // namespace Arvenne::Racing
