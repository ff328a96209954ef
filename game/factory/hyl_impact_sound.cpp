#include "game/factory/hyl_impact_sound.h"

#include <cfloat>

using Arvenne::Game::FactoryElement;

bool HylImpactSoundParameter::Load(const FactoryElement& element, Arvenne::StringId name) {
  m_oName = name;
  if (!element.ReadEnum("ObjectMaterial", m_eObjectMaterial, FactoryElement::E_REQUIRED)) return false;
  if (!element.ReadString("SoundFile", m_sSoundFile, FactoryElement::E_REQUIRED)) return false;
  m_fObjectMinMass = 0.0f;
  m_fObjectMaxMass = FLT_MAX;
  m_fIntensityFactor = 1.0f;
  element.ReadFloat("ObjectMinMass", m_fObjectMinMass);
  element.ReadFloat("ObjectMaxMass", m_fObjectMaxMass);
  element.ReadFloat("IntensityFactor", m_fIntensityFactor);
  return true;
}

bool HylImpactSoundParameter::Matches(uint32_t materialFlags, float mass) const {
  const bool tooSmall = m_fObjectMinMass - FLT_EPSILON > 0.0f && mass < m_fObjectMinMass - FLT_EPSILON;
  const bool tooLarge = m_fObjectMaxMass < FLT_MAX && mass - FLT_EPSILON > m_fObjectMaxMass;
  const uint32_t mask = static_cast<uint32_t>(m_eObjectMaterial.GetData());
  return !tooSmall && !tooLarge && (materialFlags & mask) != 0;
}

void HylImpactSoundParameter::BindSound(HylImpactSoundOwner* owner) {
  if (owner == nullptr || m_sSoundFile.empty()) return;
  m_pSoundHandle = owner->CreateSound(m_sSoundFile);
}
