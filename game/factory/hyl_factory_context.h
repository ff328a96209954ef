// What the game database's records reach beyond their own element: the
// factories they name (a car's maker, a team's car and rallies, a tyre's
// cars), the par-modifier curve, the game mode, the installed content, and
// the race manager's side of the AI par-time computation (its settings and
// tables, the opponents, the automatic tyre choice, a race's checkpoints and
// the generator the computation draws from).
//
// The owner of the database (the race manager; a test fixture) installs one
// context for as long as its records are read. Every query answers "none"
// when nothing is installed or the owner does not hold the thing asked for:
// a record that needs it then fails to load rather than guess. Subsystems not
// built yet stay inert here: no career (every crew gets its own reset driver
// state), no weather (a stage is never weather-driven), every asset batch
// installed unless the owner says otherwise.
#pragma once

#include <cstdint>

#include "engine/core/array.h"
#include "engine/core/random.h"
#include "engine/core/string.h"
#include "engine/game/zv_factory.h"
#include "game/enums/car_enums.h"
#include "game/enums/game_mode_enums.h"
#include "game/enums/race_enums.h"
#include "game/enums/surface_enums.h"

class AITimeCalculation;
class CarData;
class ConstructorData;
class HylAIPars;
class HylCurve;
class HylRace;
class RallyData;
class SpecialData;
class TeamData;

class HylFactoryContext {
 public:
  HylFactoryContext() = default;
  virtual ~HylFactoryContext();
  HylFactoryContext(const HylFactoryContext&) = delete;
  HylFactoryContext& operator=(const HylFactoryContext&) = delete;

  // The installed context, or null.
  static HylFactoryContext* Get() { return s_pInstance; }
  // Installs a context (null uninstalls) and returns the one it replaces.
  static HylFactoryContext* Install(HylFactoryContext* context);

  // ---- the factories records name ---------------------------------------------
  virtual const Arvenne::Game::ZVFactory<ConstructorData>* GetConstructorFactory() const { return nullptr; }
  virtual const Arvenne::Game::ZVFactory<CarData>* GetCarFactory() const { return nullptr; }
  virtual const Arvenne::Game::ZVFactory<RallyData>* GetRallyFactory() const { return nullptr; }
  // The first team factory ("Teams"), in which derived teams find their
  // reference.
  virtual const Arvenne::Game::ZVFactory<TeamData>* GetTeamFactory() const { return nullptr; }
  // The par-modifier curve; null before it is read.
  virtual const HylCurve* GetParModifierCurve() const { return nullptr; }

  // ---- game state ----------------------------------------------------------------------
  virtual HylGameMode GetGameMode() const { return HylGameMode::FromValue(0); }
  // Whether the asset batch at that path is installed (all are by default).
  virtual bool IsAssetBatchInstalled(const Arvenne::String& path) const { return true; }

  // ---- the AI par-time computation -----------------------------------------------
  virtual float GetAIGlobalTimeMultiplier() const { return 1.0f; }
  virtual float GetAIDivider() const { return 1.0f; }
  virtual HylAITimeRandomMode GetAITimeRandomMode() const { return HylAITimeRandomMode::FromValue(0); }
  // The generator every draw of a computation comes from; its owner seeds it
  // (SeedAIGenerator gives the stage's seed), so a stage's opponents do not
  // depend on what else drew from a shared generator before.
  Arvenne::Core::Random& GetAIGenerator() { return m_xAIGenerator; }
  // One 32-bit draw: the low 32 bits of one step.
  uint32_t DrawAI32() { return static_cast<uint32_t>(m_xAIGenerator.Next()); }
  // The stage's seed: 362436069 + (rally index + 1) * 10000 + (special index
  // + 1) * 100.
  static uint64_t GetAIGeneratorSeed(int rallyIndex, int specialIndex);
  void SeedAIGenerator(uint64_t state) { m_xAIGenerator.SetState(state); }

  // The opponent teams, in order (entries may be null).
  virtual void GetAITimeTeams(Arvenne::Array<const TeamData*>& teams) const { teams.clear(); }
  // The AI par entry of a special of a rally, or null.
  virtual const HylAIPars* FindAIPars(const RallyData& rally, const SpecialData& special) const { return nullptr; }
  virtual float GetTyreWearMultiplier(const HylTyreType& type, const HylTyreCompound& compound) const {
    return 1.0f;
  }
  // The time ratio wear adds: 0, or -1 when the engine's life is at or below
  // 0 (the car cannot go on).
  virtual float GetWearTimeRatio(const float partsLife[12], int32_t damageLevel) const;
  // Wears the crew's parts for its wear distance; the new time ratio.
  virtual float ApplyAIWear(AITimeCalculation& crew, int32_t rallyIndex);
  // The condition factors of a crew's section: time (added to 1 in the speed
  // divisor) and crash factors; both 0 by default.
  virtual void GetAIConditionFactors(const HylCarCategory& carClass, const HylTyreType& type,
                                     const HylTyreCompound& compound, const HylSurfaceTypes& surface, float wetness,
                                     const HylTimeOfDay& timeOfDay, const HylWeather& weather, float& timeFactor,
                                     float& crashFactor) const {
    timeFactor = 0.0f;
    crashFactor = 0.0f;
  }
  // The time a crash costs, in milliseconds; 0 by default.
  virtual float ApplyAICrash(AITimeCalculation& crew, const HylAITimeRandomMode& mode) { return 0.0f; }
  // The automatic tyre choice for a stage, packed (PackTyreChoice); by
  // default the first tyre the special offers.
  virtual uint8_t ChooseTyres(const SpecialData& special, const RallyData* rally) const;
  // A race's checkpoint distances (metres, rising, no repeats), its length
  // and lap count; false when the race gives none.
  virtual bool GetCheckpointDistances(const HylRace* race, Arvenne::Array<float>& distances, float& totalLength,
                                      int32_t& laps) const {
    return false;
  }

 private:
  Arvenne::Core::Random m_xAIGenerator{0};
  static inline HylFactoryContext* s_pInstance = nullptr;
};

// Installs a context for the life of the object, then puts the previous one
// back.
class ScopedHylFactoryContext {
 public:
  explicit ScopedHylFactoryContext(HylFactoryContext* context) : m_pPrevious(HylFactoryContext::Install(context)) {}
  ~ScopedHylFactoryContext() { HylFactoryContext::Install(m_pPrevious); }
  ScopedHylFactoryContext(const ScopedHylFactoryContext&) = delete;
  ScopedHylFactoryContext& operator=(const ScopedHylFactoryContext&) = delete;

 private:
  HylFactoryContext* m_pPrevious;
};
