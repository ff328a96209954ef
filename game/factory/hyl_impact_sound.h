// The sound a car plays when it hits an object of a material and mass, from
// "ImpactSounds" of "TUNING:/FACTORIES/IMPACTSOUNDS.CFG". The car plays the
// first record (in name order) other than "Default" that matches a collision,
// else "Default".
#pragma once

#include <cstdint>

#include "engine/core/string.h"
#include "engine/core/string_id.h"
#include "engine/game/factory_element.h"
#include "game/enums/sound_enums.h"

// The owner of a car's sounds, as the impact sounds see it: it makes a sound
// from a file and hands back its handle.
class HylImpactSoundOwner {
 public:
  virtual ~HylImpactSoundOwner() = default;
  virtual void* CreateSound(const Arvenne::String& soundFile) = 0;
};

class HylImpactSoundParameter {
 public:
  static constexpr const char* c_pFactoryName = "HylImpactSoundParameter";
  static constexpr const char* c_szDefaultName = "Default";

  bool Load(const Arvenne::Game::FactoryElement& element, Arvenne::StringId name);
  const char* GetName() const { return m_oName.c_str(); }
  bool Matches(uint32_t materialFlags, float mass) const;
  // Makes the record's sound through the owner (nothing without a file or
  // an owner).
  void BindSound(HylImpactSoundOwner* owner);

  Arvenne::StringId m_oName;
  HylImpactMaterial m_eObjectMaterial = HylImpactMaterial::FromValue(14);
  float m_fObjectMinMass = 0.0f;
  float m_fObjectMaxMass = 3.4028235e38f;
  Arvenne::String m_sSoundFile;
  float m_fIntensityFactor = 1.0f;
  void* m_pSoundHandle = nullptr;
};
