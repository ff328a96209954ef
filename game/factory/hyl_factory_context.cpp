#include "game/factory/hyl_factory_context.h"

#include "game/factory/ai_par_times.h"
#include "game/factory/special_data.h"
#include "game/factory/tyre_data.h"

HylFactoryContext::~HylFactoryContext() {
  if (s_pInstance == this) s_pInstance = nullptr;
}

HylFactoryContext* HylFactoryContext::Install(HylFactoryContext* context) {
  HylFactoryContext* previous = s_pInstance;
  s_pInstance = context;
  return previous;
}

uint64_t HylFactoryContext::GetAIGeneratorSeed(int rallyIndex, int specialIndex) {
  return Arvenne::Core::Random::c_uiDefaultState + static_cast<uint64_t>(int64_t(rallyIndex) + 1) * 10000u +
         static_cast<uint64_t>(int64_t(specialIndex) + 1) * 100u;
}

float HylFactoryContext::GetWearTimeRatio(const float partsLife[12], int32_t damageLevel) const {
  // The engine (part 3) gone, the car cannot go on.
  return partsLife[3] <= 0.0f ? -1.0f : 0.0f;
}

float HylFactoryContext::ApplyAIWear(AITimeCalculation& crew, int32_t rallyIndex) {
  return GetWearTimeRatio(crew.m_afPartsLife, crew.m_iDamageLevel);
}

uint8_t HylFactoryContext::ChooseTyres(const SpecialData& special, const RallyData* rally) const {
  const Arvenne::Array<SpecialData::TyreChoice> choices = special.GetTyreChoices();
  if (choices.empty()) return 0;
  return PackTyreChoice(choices[0].eType, choices[0].eCompound);
}
