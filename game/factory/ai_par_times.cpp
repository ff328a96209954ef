// The AI crews' results on a special stage. Each opponent team's pilot levels
// become a random score per section; a simulated clock then moves every crew
// along the stage at once, each covering its section in that section's
// reference duration stretched by its score against the best of its class,
// by the conditions and by its car's wear, with a crash drawn and wear applied
// at each section end.
//
// Every draw comes from the installed context's generator, so a stage's
// results depend only on the generator's seed and the data.
#include "game/factory/ai_par_times.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/log.h"
#include "engine/core/result.h"
#include "engine/core/string_functions.h"
#include "engine/locale/locale_manager.h"
#include "game/factory/car_data.h"
#include "game/factory/hyl_factory_context.h"
#include "game/factory/rally_data.h"
#include "game/factory/special_data.h"
#include "game/factory/team_data.h"
#include "game/factory/tyre_data.h"

namespace {

constexpr const char* c_szGenerate = "SpecialData::GenerateAITimes";
constexpr int c_iTeamSlots = 226;
constexpr int c_iLegendCount = HylAIPars::c_iLegendCount;
constexpr float c_fScoreDivisor = 10000.0f;
constexpr float c_fScoreScale = 100.0f;
constexpr double c_dTwoPowMinus32 = 1.0 / 4294967296.0;
// The clock gives up on crews still running after this many times the
// longest estimate.
constexpr double c_dClockLimitFactor = 100.0;

float UnitDraw(HylFactoryContext& context) { return static_cast<float>(context.DrawAI32() * c_dTwoPowMinus32); }

// A float's truncation that never leaves the int range.
int32_t TruncToInt(double value) {
  if (!std::isfinite(value)) return 0;
  if (value >= 2147483647.0) return 2147483647;
  if (value <= -2147483648.0) return -2147483647 - 1;
  return static_cast<int32_t>(value);
}

Arvenne::String LocalisedName(int32_t textId) {
  const Arvenne::Core::LocaleManager* locale = Arvenne::Core::LocaleManager::GetInstance();
  const char16_t* text = locale ? locale->GetString16(textId) : nullptr;
  return text ? Arvenne::ConvertWideCharToUTF8(Arvenne::WString(text)) : Arvenne::String();
}

// The levels a computation reads of a team's pilot.
struct CrewLevels {
  float fGlobal;
  float fLimit;
  float fReliability;
  float fSurface;
  float fSpeed;
};

CrewLevels LevelsOf(const TeamData& team, const SpecialData& special, const RallyData* rally) {
  const HylPilotLevels& l = *team.GetPilotLevels();
  CrewLevels levels{float(l.iGlobal), float(l.iLimit), float(l.iFiability), float(l.iLevelTarmac),
                    float(l.iMiddleSpeed)};
  switch (special.m_eTyreType.GetIntValue()) {
    case 1:
      levels.fSurface = float(l.iLevelGravel);
      break;
    case 2:
      levels.fSurface = float(l.iLevelSnow);
      break;
    default:
      break;
  }
  if (rally != nullptr) {
    const int speed = rally->m_eSpeedPerCountry.GetIntValue();
    if (speed == 0) levels.fSpeed = float(l.iHighSpeed);
    if (speed == 2) levels.fSpeed = float(l.iLowSpeed);
  }
  return levels;
}

// A crew's class and legend class.
void ClassOf(const TeamData& team, HylCarCategory& carClass, HYLLegendCategory& legendClass) {
  carClass = team.GetCarCategory();
  legendClass = HYLLegendCategory::FromValue(15);
  if (const CarData* car = team.GetCar()) {
    carClass = car->m_eCarCategory;
    legendClass = car->m_eLegendCategory;
  }
}

// The best scores per class and section: HYL, HYL2, JHYL, then the legend
// classes.
class BestScores {
 public:
  explicit BestScores(int sections) : m_iSections(sections) {
    m_aScores.resize((3 + c_iLegendCount) * sections, -1.0f);
  }
  // The table of a class, or -1 for a class without one.
  int TableOf(int carClass, int legendClass) const {
    if (carClass >= 0 && carClass <= 2) return carClass;
    if ((carClass == 3 || carClass == 4) && legendClass >= 0 && legendClass < c_iLegendCount) return 3 + legendClass;
    return -1;
  }
  void Raise(int table, int section, float score) {
    if (table < 0) return;
    float& best = m_aScores[table * m_iSections + section];
    if (score > best) best = score;
  }
  float Get(int table, int section) const { return table < 0 ? c_fScoreScale : m_aScores[table * m_iSections + section]; }

 private:
  int m_iSections;
  Arvenne::Array<float> m_aScores;
};

// The score of a section against the class best: a best at or below 0 (no
// crew of the class scored above 0) counts as an even match.
float ScoreRatio(float score, float best) { return best > 0.0f ? score / best : 1.0f; }

}  // namespace

// ---- records ---------------------------------------------------------------------------

void PackPartsLife(const float partsLife[c_iHylRepairPartCount], uint8_t packed[c_iHylRepairPartCount]) {
  for (int i = 0; i < c_iHylRepairPartCount; ++i)
    packed[i] = static_cast<uint8_t>(static_cast<uint32_t>(TruncToInt(double(partsLife[i]) * 2.0)) & 0xFFu);
}

int AISectionTime::Write(Arvenne::Core::VirtualFile& file) const {
  if (const int result = file.Write32(&m_iTime, 4, nullptr); result != 0) return result;
  return file.Write(m_auiPartsLife, c_iHylRepairPartCount, nullptr);
}

int AISectionTime::Read(Arvenne::Core::VirtualFile& file) {
  // A file that ends early is a failure, not a record of what it held.
  uint32_t got = 0;
  if (const int result = file.Read32(&m_iTime, 4, &got); result != 0) return result;
  if (got != 4) return Arvenne::c_iResultFail;
  if (const int result = file.Read(m_auiPartsLife, c_iHylRepairPartCount, &got); result != 0) return result;
  return got == c_iHylRepairPartCount ? Arvenne::c_iResultOk : Arvenne::c_iResultFail;
}

const Arvenne::Array<int32_t>& HylAIPars::GetTimes(int carClass, int legendClass) const {
  switch (carClass) {
    case 1:
      return m_aHYL2;
    case 2:
      return m_aJHYL;
    case 3:
    case 4:
      return m_aLegend[legendClass >= 0 && legendClass < c_iLegendCount ? legendClass : 0];
    default:
      return m_aHYL;
  }
}

void HylAIPars::ResampleToSections(const Arvenne::Array<float>& sectionEnds) {
  const int n = GetSectionCount();
  if (sectionEnds.empty() || n == sectionEnds.size() || n == 0) return;
  const float stageEnd = sectionEnds[sectionEnds.size() - 1];
  auto position = [&](int j) { return (float(j + 1) / float(n)) * stageEnd; };
  struct Pair {
    int j;
    float x;
  };
  Arvenne::Array<Pair> pairs;
  for (const float e : sectionEnds) {
    for (int j = 0; j < n; ++j) {
      if (position(j) < e) continue;
      const float x = j > 0 ? (e - position(j - 1)) / (position(j) - position(j - 1)) : e / position(0);
      pairs.push_back(Pair{j, x});
      break;
    }
  }
  auto resample = [&pairs](Arvenne::Array<int32_t>& times) {
    Arvenne::Array<int32_t> result;
    for (const Pair& p : pairs) {
      if (p.j >= times.size()) continue;
      if (p.j > 0)
        result.push_back(times[p.j - 1] + TruncToInt(double(times[p.j] - times[p.j - 1]) * p.x));
      else
        result.push_back(TruncToInt(double(times[0]) * p.x));
    }
    times = result;
  };
  resample(m_aJHYL);
  resample(m_aHYL2);
  resample(m_aHYL);
  for (Arvenne::Array<int32_t>& legend : m_aLegend) resample(legend);
}

void HylAIDriverState::Reset() {
  m_uiTyreChoice = 255;
  for (int i = 0; i < c_iHylRepairPartCount; ++i) m_afPartsLife[i] = m_afPartsLifeAfter[i] = 100.0f;
  m_iDamageLevel = m_iDamageLevelAfter = 0;
}

void HylAIDriverState::SetTeam(const TeamData* team) {
  m_pTeam = team;
  m_uiTeamId = team ? static_cast<uint8_t>(team->m_eTeamId.GetIntValue() & 0xFF) : 255;
}

void HylAIDriverState::ChooseTyres(const SpecialData& special, const RallyData* rally) {
  const HylFactoryContext* context = HylFactoryContext::Get();
  m_uiTyreChoice = context ? context->ChooseTyres(special, rally) : 0;
}

void HylAIDriverState::GetPartsLife(float partsLife[c_iHylRepairPartCount], int32_t& damageLevel) const {
  std::memcpy(partsLife, m_afPartsLife, sizeof(m_afPartsLife));
  damageLevel = m_iDamageLevel;
}

void HylAIDriverState::StoreStageWear(const float partsLife[c_iHylRepairPartCount], int32_t damageLevel) {
  std::memcpy(m_afPartsLifeAfter, partsLife, sizeof(m_afPartsLifeAfter));
  m_iDamageLevelAfter = damageLevel;
}

// ---- the computation ---------------------------------------------------------------

void AITimeCalculation::SetMyParDuration(float aiGlobalTimeMultiplier, float highestPilotScore, float divider) {
  const float base = m_iSection >= 0 && m_iSection < m_aSections.size() ? m_aSections[m_iSection].fParTime : 0.0f;
  const float timeMultiplier = (1.0f - ScoreRatio(m_fPilotScore, highestPilotScore)) * aiGlobalTimeMultiplier + 1.0f;
  const float modifierTerm = divider != 0.0f ? base * m_fScoreModifier / divider : 0.0f;
  m_fMyParDuration = modifierTerm + timeMultiplier * base;
  m_fAllParSectionsTime += m_fMyParDuration;
  if (m_fMyParDuration > 0.0f) return;
  constexpr const char* f = "AITimeCalculation::SetMyParDuration";
  QV_LOG_INFO(Arvenne::Core::LOG_COMMON, f, "fBaseParDuration = %f", double(base));
  QV_LOG_INFO(Arvenne::Core::LOG_COMMON, f, "fTimeMultiplier = %f", double(timeMultiplier));
  QV_LOG_INFO(Arvenne::Core::LOG_COMMON, f, "\tm_fPilotScore = %f", double(m_fPilotScore));
  QV_LOG_INFO(Arvenne::Core::LOG_COMMON, f, "\tm_fPilotLevel = %f", double(m_fPilotLevel));
  QV_LOG_INFO(Arvenne::Core::LOG_COMMON, f, "\tfHighestPilotScore = %f", double(highestPilotScore));
  QV_LOG_INFO(Arvenne::Core::LOG_COMMON, f, "\tfAIGlobalTimeMultiplier = %f", double(aiGlobalTimeMultiplier));
  QV_LOG_INFO(Arvenne::Core::LOG_COMMON, f, "m_fMyParDuration = %f", double(m_fMyParDuration));
  QV_LOG_INFO(Arvenne::Core::LOG_COMMON, f, "\tfBaseParDuration = %f", double(base));
  QV_LOG_INFO(Arvenne::Core::LOG_COMMON, f, "\tm_fScoreModifier = %f", double(m_fScoreModifier));
  QV_LOG_INFO(Arvenne::Core::LOG_COMMON, f, "\tfDivider = %f", double(divider));
}

float AITimeCalculation::DrawPilotLevel(uint32_t draw) {
  m_fPilotLevel = m_fGlobalLevel + static_cast<float>(draw * c_dTwoPowMinus32) * (m_fLimit - m_fGlobalLevel);
  return m_fPilotLevel;
}

void SpecialData::GenerateAITimes(Arvenne::Array<AIStageResult>& results, float difficulty, const HylRace* race,
                                  const HylTeamDriversId& excludedTeam, const RallyData* rally,
                                  const HylTimeOfDay& timeOfDay, const HylWeather& weather,
                                  int32_t weatherSeed) const {
  HylFactoryContext* context = HylFactoryContext::Get();
  if (context == nullptr) {
    QV_LOG_ERROR(Arvenne::Core::LOG_COMMON, c_szGenerate, "No game database context: no AI times");
    return;
  }
  if (rally == nullptr) {
    QV_LOG_ERROR(Arvenne::Core::LOG_COMMON, c_szGenerate, "No rally for special %d: no AI times", m_iIndex);
    return;
  }

  // ---- set-up ----
  const float d = HylUtils::EvaluateClampedCurve(m_xDifficultyModifier, difficulty);
  const float m = context->GetAIGlobalTimeMultiplier();
  const float q = context->GetAIDivider();
  const HylAITimeRandomMode randomMode = context->GetAITimeRandomMode();

  float stageLength = 0.0f;
  float lapLength = 0.0f;
  Arvenne::Array<float> checkpoints;
  int32_t laps = 1;
  const bool raced = race != nullptr && context->GetCheckpointDistances(race, checkpoints, stageLength, laps);
  if (raced) {
    lapLength = stageLength / float(laps > 0 ? laps : 1);
  } else if (!m_xSections.aSections.empty()) {
    stageLength = m_xSections.fTotalLength;
    lapLength = m_xSections.fLapLength;
  } else {
    stageLength = lapLength = m_fLength * 1000.0f;
  }

  HylAIPars pars;
  const HylAIPars* found = context->FindAIPars(*rally, *this);
  if (found != nullptr) pars = *found;

  Arvenne::Array<float> sectionEnds;
  if (raced) {
    for (const float distance : checkpoints) sectionEnds.push_back(distance);
    sectionEnds.push_back(stageLength);
  } else {
    int n = 10;
    if (m_xSections.iSectionCount > 0)
      n = m_xSections.iSectionCount;
    else if (found != nullptr)
      n = pars.GetSectionCount();
    for (int i = 1; i <= n; ++i) sectionEnds.push_back(float(i) / float(n) * stageLength);
  }
  const int n = sectionEnds.size();
  if (n == 0 || !(stageLength > 0.0f) || !std::isfinite(stageLength)) {
    QV_LOG_ERROR(Arvenne::Core::LOG_COMMON, c_szGenerate,
                 "Special %d of rally %s has no section or no length to simulate: no AI times", m_iIndex,
                 rally->GetName().c_str());
    return;
  }
  if (found != nullptr) pars.ResampleToSections(sectionEnds);

  // Not weather-driven: the weather and time of day are the arguments.
  const HylWeather currentWeather = weather;
  const HylTimeOfDay currentTimeOfDay = timeOfDay;
  const float wetness = 0.0f;
  (void)weatherSeed;

  if (m_xSections.aSections.empty())
    QV_LOG_WARNING(Arvenne::Core::LOG_COMMON, c_szGenerate,
                   "Missing section data in sections.cfg for special %s in rally %s.", LocalisedName(m_iName).c_str(),
                   LocalisedName(rally->m_iName).c_str());

  Arvenne::Array<const TeamData*> teams;
  context->GetAITimeTeams(teams);
  Arvenne::Array<HylAIDriverState> driverStates(teams.size());
  for (HylAIDriverState& state : driverStates) state.Reset();

  // ---- scores ----
  Arvenne::Array<float> scores(c_iTeamSlots * n);
  Arvenne::Array<float> modifiers(c_iTeamSlots * n);
  BestScores best(n);
  const int excluded = excludedTeam.GetIntValue();
  auto simulated = [excluded](const TeamData* team) {
    if (team == nullptr) return false;
    const int id = team->m_eTeamId.GetIntValue();
    return id != excluded && id >= 0 && id < c_iTeamSlots;
  };
  for (const TeamData* team : teams) {
    if (!simulated(team)) continue;
    HylCarCategory carClass;
    HYLLegendCategory legendClass;
    ClassOf(*team, carClass, legendClass);
    const CrewLevels l = LevelsOf(*team, *this, rally);
    const int table = best.TableOf(carClass.GetIntValue(), legendClass.GetIntValue());
    const int slot = team->m_eTeamId.GetIntValue() * n;
    for (int k = 0; k < n; ++k) {
      const float r1 = UnitDraw(*context);
      const float r2 = UnitDraw(*context);
      const float r3 = UnitDraw(*context);
      const float a = l.fGlobal + r1 * (l.fLimit - l.fGlobal);
      const float b = l.fSurface + r2 * (l.fLimit - l.fSurface);
      const float score = (l.fSpeed + r3 * (l.fLimit - l.fSpeed)) * (a * b) / c_fScoreDivisor;
      best.Raise(table, k, score);
      const float r4 = UnitDraw(*context);
      scores[slot + k] = score;
      modifiers[slot + k] = r4 * 2.0f - 1.0f;
    }
  }

  // ---- crews ----
  Arvenne::Array<AITimeCalculation> crews;
  crews.reserve(teams.size());
  Arvenne::Array<int> crewTable;
  float longest = -1.0f;
  for (int e = 0; e < teams.size(); ++e) {
    const TeamData* team = teams[e];
    if (!simulated(team)) continue;
    crews.push_back(AITimeCalculation());
    AITimeCalculation& crew = crews[crews.size() - 1];
    crew.m_pTeam = team;
    ClassOf(*team, crew.m_eClass, crew.m_eLegendClass);
    const int teamId = team->m_eTeamId.GetIntValue();
    const int slot = teamId * n;
    const int carClass = crew.m_eClass.GetIntValue();
    const int table = best.TableOf(carClass, crew.m_eLegendClass.GetIntValue());
    crewTable.push_back(table);
    const uint64_t seed = HylFactoryContext::GetAIGeneratorSeed(rally->m_iIndex, m_iIndex) + uint64_t(teamId + 1);
    for (int s = 0; s < 3; ++s) crew.m_axRandom[s] = Arvenne::Core::Random(seed * uint64_t(s + 1));

    HylAIDriverState& state = driverStates[e];
    state.SetTeam(team);
    crew.m_pDriverState = &state;
    const CrewLevels l = LevelsOf(*team, *this, rally);
    crew.m_fSurfaceLevel = l.fSurface;
    crew.m_fSpeedLevel = l.fSpeed;
    crew.m_fGlobalLevel = l.fGlobal;
    crew.m_fLimit = l.fLimit;
    crew.m_fReliability = l.fReliability;

    const Arvenne::Array<int32_t>& classTimes = pars.GetTimes(carClass, crew.m_eLegendClass.GetIntValue());
    const bool parCase = found != nullptr && classTimes.size() == n;
    const int parClass = carClass >= 0 && carClass < c_iClassCount ? carClass : 0;
    const float p = parCase ? float(classTimes[n - 1]) : float(m_aiPar[parClass]);
    crew.m_fStageParTime = p * d;
    float previousEnd = 0.0f;
    for (int i = 0; i < n; ++i) {
      AITimeCalculation::DriverSection section;
      section.fEnd = sectionEnds[i];
      section.fLength = sectionEnds[i] - previousEnd;
      if (parCase)
        section.fParTime = float(classTimes[i] - (i > 0 ? classTimes[i - 1] : 0)) * d / 1000.0f;
      else
        section.fParTime = (sectionEnds[i] - previousEnd) / stageLength * (crew.m_fStageParTime / 1000.0f);
      crew.m_aSections.push_back(section);
      previousEnd = sectionEnds[i];
    }

    if (!state.HasTyreChoice()) state.ChooseTyres(*this, rally);
    UnpackTyreChoice(state.m_uiTyreChoice, crew.m_eTyreType, crew.m_eTyreCompound);
    crew.m_fTyreWearMultiplier = context->GetTyreWearMultiplier(crew.m_eTyreType, crew.m_eTyreCompound);
    crew.m_bRunning = true;
    state.GetPartsLife(crew.m_afPartsLife, crew.m_iDamageLevel);
    std::memcpy(crew.m_afPartsLifeAtStart, crew.m_afPartsLife, sizeof(crew.m_afPartsLife));
    crew.m_fWearTimeRatio = context->GetWearTimeRatio(crew.m_afPartsLife, crew.m_iDamageLevel);
    if (crew.m_fWearTimeRatio < 0.0f) crew.SetDNF();

    crew.m_fPilotScore = scores[slot];
    crew.DrawPilotLevel(context->DrawAI32());
    crew.m_fScoreModifier = modifiers[slot];
    crew.m_fAllParSectionsTime = 0.0f;
    crew.SetMyParDuration(m, best.Get(table, 0), q);
    longest = std::max(longest, ((1.0f - crew.m_fPilotScore / c_fScoreScale) * m + 1.0f) * crew.m_fStageParTime);
    float estimate = crew.m_fMyParDuration;
    for (int k = 1; k < n; ++k) {
      const float parTime = crew.m_aSections[k].fParTime;
      estimate += ((1.0f - ScoreRatio(scores[slot + k], best.Get(table, k))) * m + 1.0f) * parTime;
      if (q != 0.0f) estimate += parTime * modifiers[slot + k] / q;
    }
    crew.m_fEstimatedTime = estimate * 1000.0f;
    longest = std::max(longest, crew.m_fEstimatedTime);
  }

  // ---- ranks within each class ----
  for (int c = 0; c < c_iClassCount; ++c) {
    Arvenne::Array<AITimeCalculation*> ranking;
    for (AITimeCalculation& crew : crews)
      if (crew.m_eClass.GetIntValue() == c) ranking.push_back(&crew);
    std::stable_sort(ranking.begin(), ranking.end(), [](const AITimeCalculation* a, const AITimeCalculation* b) {
      return a->m_fEstimatedTime < b->m_fEstimatedTime;
    });
    for (int i = 0; i < ranking.size(); ++i) ranking[i]->m_iRank = i + 1;
  }

  // ---- the clock ----
  const double step = std::max(0.1, double(longest) / 1000.0 / 500.0);
  const double clockLimit = std::max(step, c_dClockLimitFactor * double(longest) / 1000.0);
  const float wearInterval = stageLength * 1000.0f / 50.0f;
  double t = 0.0;
  for (;;) {
    bool anyRunning = false;
    for (const AITimeCalculation& crew : crews) anyRunning = anyRunning || crew.m_bRunning;
    if (!anyRunning) break;
    if (t >= clockLimit) {
      for (AITimeCalculation& crew : crews) {
        if (!crew.m_bRunning) continue;
        QV_LOG_ERROR(Arvenne::Core::LOG_COMMON, c_szGenerate,
                     "Team %s still runs at %.1f s, 100 times the longest estimate: it does not finish",
                     crew.m_pTeam->GetName().c_str(), t);
        crew.SetDNF();
      }
      break;
    }
    t += step;
    const float now = static_cast<float>(t);
    for (int c = 0; c < crews.size(); ++c) {
      AITimeCalculation& crew = crews[c];
      if (!crew.m_bRunning) continue;
      float dt = static_cast<float>(step);
      if (crew.m_fPause > 0.0f) {
        const float before = crew.m_fPause;
        crew.m_fPause -= static_cast<float>(step);
        if (crew.m_fPause > 0.0f) continue;
        dt = static_cast<float>(step) - before;
        crew.m_fPause = 0.0f;
      }

      HylSurfaceTypes surface = HylSurfaceTypes::FromValue(0);
      const Arvenne::Array<SectionSummary::Section>& summary = m_xSections.aSections;
      if (!summary.empty()) {
        const float lap = lapLength * 1000.0f;
        const float x = (lap > 0.0f ? std::fmod(crew.m_fDistance, lap) : crew.m_fDistance) / 1000.0f;
        if (crew.m_iSurfaceSection < 0 || crew.m_iSurfaceSection >= summary.size()) crew.m_iSurfaceSection = 0;
        int index = crew.m_iSurfaceSection;
        while (index < summary.size() && !(summary[index].fStart <= x && x < summary[index].fEnd)) ++index;
        crew.m_iSurfaceSection = index < summary.size() ? index : summary.size() - 1;
        surface = summary[crew.m_iSurfaceSection].eSurface;
      }

      float timeFactor = 0.0f;
      float crashFactor = 0.0f;
      context->GetAIConditionFactors(crew.m_eClass, crew.m_eTyreType, crew.m_eTyreCompound, surface, wetness,
                                     currentTimeOfDay, currentWeather, timeFactor, crashFactor);
      crew.m_fMaxCrashFactor = std::max(crew.m_fMaxCrashFactor, crashFactor);

      const AITimeCalculation::DriverSection& section = crew.m_aSections[crew.m_iSection];
      const float divisor = (timeFactor + crew.m_fWearTimeRatio + 1.0f) * crew.m_fMyParDuration;
      if (!(divisor > 0.0f) || !std::isfinite(divisor)) {
        QV_LOG_ERROR(Arvenne::Core::LOG_COMMON, c_szGenerate,
                     "Team %s cannot advance in section %d (speed divisor %f): it does not finish",
                     crew.m_pTeam->GetName().c_str(), crew.m_iSection, double(divisor));
        crew.SetDNF();
        continue;
      }
      const float delta = section.fLength * 1000.0f * dt / divisor;
      crew.m_fDistance += delta;
      crew.m_fWearDistance += delta;
      if (crew.m_fWearDistance >= wearInterval) {
        crew.m_fWearTimeRatio = context->ApplyAIWear(crew, rally->m_iIndex);
        crew.m_fWearDistance = 0.0f;
        if (crew.m_fWearTimeRatio < 0.0f) {
          crew.SetDNF();
          continue;
        }
      }
      if (crew.m_fDistance < section.fEnd * 1000.0f) continue;

      // The section is over.
      float crossing = now - (crew.m_fDistance - section.fEnd * 1000.0f) / delta * dt;
      const float threshold = (100.0f - (crew.m_fReliability - crew.m_fMaxCrashFactor * 100.0f)) / 1000.0f;
      float u = 0.0f;
      switch (randomMode.GetIntValue()) {
        case 0:  // REAL_RANDOM
          u = UnitDraw(*context);
          break;
        case 1:  // FIXED_RANDOM
          u = crew.m_axRandom[1].NextFloat();
          break;
        case 2:  // LUCKY
          u = 1.0f;
          break;
        default:
          u = 0.0f;
          break;
      }
      if (u < threshold) {
        const float lost = context->ApplyAICrash(crew, randomMode);
        crew.m_fPause = lost / 1000.0f;
        crew.m_fCrashTime += lost / 1000.0f;
      }
      AISectionTime result;
      crew.m_fWearTimeRatio = context->ApplyAIWear(crew, rally->m_iIndex);
      crew.m_fWearDistance = 0.0f;
      if (crew.m_fWearTimeRatio < 0.0f) {
        crew.SetDNF();
        result.m_iTime = -1;
      } else {
        ++crew.m_iSection;
        if (crew.m_iSection < n) {
          const int slot = crew.m_pTeam->m_eTeamId.GetIntValue() * n;
          crew.m_fPilotScore = scores[slot + crew.m_iSection];
          crew.DrawPilotLevel(context->DrawAI32());
          crew.m_fScoreModifier = modifiers[slot + crew.m_iSection];
          crew.SetMyParDuration(m, best.Get(crewTable[c], crew.m_iSection), q);
        } else {
          crew.m_bRunning = false;
          crossing += crew.m_fPause;
          crew.m_fTotalTime = crossing;
        }
        crew.m_fLastSectionTime = crossing;
        result.m_iTime = TruncToInt(double(crossing) * 1000.0);
      }
      PackPartsLife(crew.m_afPartsLife, result.m_auiPartsLife);
      crew.m_aSectionResults.push_back(result);
    }
  }

  // ---- results ----
  for (AITimeCalculation& crew : crews) crew.m_pDriverState->StoreStageWear(crew.m_afPartsLife, crew.m_iDamageLevel);
  for (const AITimeCalculation& crew : crews) {
    AIStageResult result;
    result.pTeam = crew.m_pTeam;
    result.iTime = crew.m_bDidNotFinish ? -1 : TruncToInt(double(crew.m_fTotalTime) * 1000.0);
    result.iReserved = 0;
    result.uiTyreChoice = PackTyreChoice(crew.m_eTyreType, crew.m_eTyreCompound);
    PackPartsLife(crew.m_afPartsLifeAtStart, result.auiPartsLife);
    result.aSections = crew.m_aSectionResults;
    results.push_back(result);
  }
}
