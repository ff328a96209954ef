// The per-crew state of one AI par-time computation (SpecialData::
// GenerateAITimes): a crew's class, levels, reference sections and how far it
// has come on the simulated clock.
#pragma once

#include <cstdint>

#include "engine/core/array.h"
#include "engine/core/random.h"
#include "game/enums/car_enums.h"
#include "game/enums/game_mode_enums.h"
#include "game/factory/ai_par_types.h"

class TeamData;

class AITimeCalculation {
 public:
  struct DriverSection {
    // The section's reference duration for this crew, seconds.
    float fParTime = 0.0f;
    // Metres from the start.
    float fEnd = 0.0f;
    float fLength = 0.0f;
  };

  // m_fMyParDuration of the current section from its reference duration:
  // (1 - score / highest score) * M + 1 times it, plus it times the random
  // modifier / Q (no modifier term when Q is 0).
  void SetMyParDuration(float aiGlobalTimeMultiplier, float highestPilotScore, float divider);
  // A pilot level drawn between the global level and the limit.
  float DrawPilotLevel(uint32_t draw);
  void SetDNF() {
    m_bRunning = false;
    m_bDidNotFinish = true;
  }

  const TeamData* m_pTeam = nullptr;
  HylCarCategory m_eClass;
  HYLLegendCategory m_eLegendClass = HYLLegendCategory::FromValue(15);
  HylAIDriverState* m_pDriverState = nullptr;
  float m_fSurfaceLevel = 0.0f;
  float m_fSpeedLevel = 0.0f;
  float m_fGlobalLevel = 0.0f;
  float m_fLimit = 0.0f;
  float m_fReliability = 0.0f;
  float m_fStageParTime = 0.0f;
  float m_fTyreWearMultiplier = 1.0f;
  float m_fEstimatedTime = 0.0f;
  int32_t m_iRank = -1;
  float m_fAllParSectionsTime = 0.0f;
  int32_t m_aiCrashCounts[10] = {};
  bool m_bRunning = false;
  bool m_bDidNotFinish = false;
  HylTyreType m_eTyreType;
  HylTyreCompound m_eTyreCompound;
  Arvenne::Array<DriverSection> m_aSections;
  float m_afPartsLife[c_iHylRepairPartCount] = {};
  float m_afPartsLifeAtStart[c_iHylRepairPartCount] = {};
  int32_t m_iDamageLevel = 0;
  float m_fDistance = 0.0f;
  float m_fWearDistance = 0.0f;
  float m_fWearTimeRatio = 0.0f;
  float m_fTotalTime = 0.0f;
  float m_fCrashTime = 0.0f;
  float m_fLastSectionTime = 0.0f;
  float m_fPilotLevel = 0.0f;
  float m_fPilotScore = 0.0f;
  float m_fPause = 0.0f;
  float m_fMaxCrashFactor = 0.0f;
  float m_fMyParDuration = 0.0f;
  int32_t m_iSurfaceSection = 0;
  int32_t m_iSection = 0;
  Arvenne::Array<AISectionTime> m_aSectionResults;
  float m_fScoreModifier = 0.0f;
  Arvenne::Core::Random m_axRandom[3];
};
