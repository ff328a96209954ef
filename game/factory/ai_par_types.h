// The records of the AI par-time computation: what a stage's opponents end
// with (their stage and section results), the per-rally-special reference
// times it may start from, and the car state an opponent crew carries from
// stage to stage.
#pragma once

#include <cstdint>

#include "engine/core/array.h"
#include "engine/filesystem/virtual_file.h"

class SpecialData;
class RallyData;
class TeamData;

inline constexpr int c_iHylRepairPartCount = 12;

// Parts life packed into bytes: byte i is the low 8 bits of trunc(life i *
// 2), so 200 is a new part.
void PackPartsLife(const float partsLife[c_iHylRepairPartCount], uint8_t packed[c_iHylRepairPartCount]);

// One section's result of one crew.
class AISectionTime {
 public:
  virtual ~AISectionTime() = default;
  // The time as a 32-bit integer, then the 12 bytes as they are; the first
  // failing code.
  virtual int Write(Arvenne::Core::VirtualFile& file) const;
  virtual int Read(Arvenne::Core::VirtualFile& file);
  virtual int Reserved0() const { return 0; }
  virtual int Reserved1() const { return 0; }

  // Milliseconds from the stage start to the section's end; -1 when the car
  // broke down at that end.
  int32_t m_iTime = 0;
  uint8_t m_auiPartsLife[c_iHylRepairPartCount] = {};
};

// One crew's stage.
struct AIStageResult {
  const TeamData* pTeam = nullptr;
  // Milliseconds; -1 when the crew did not finish.
  int32_t iTime = 0;
  int32_t iReserved = 0;
  uint8_t uiTyreChoice = 0;
  // The parts at the start of the stage.
  uint8_t auiPartsLife[c_iHylRepairPartCount] = {};
  Arvenne::Array<AISectionTime> aSections;
};

// The reference times of one rally special: cumulative section times in
// milliseconds per class.
class HylAIPars {
 public:
  static constexpr int c_iLegendCount = 15;

  // The array of a crew's class (HylCarCategory value) and legend class.
  const Arvenne::Array<int32_t>& GetTimes(int carClass, int legendClass) const;
  // The number of sections of the entry: the length of its JHYL array.
  int GetSectionCount() const { return m_aJHYL.size(); }
  // Maps the entry's evenly spaced sections onto the stage's sections (their
  // ends in metres).
  void ResampleToSections(const Arvenne::Array<float>& sectionEnds);

  Arvenne::Array<int32_t> m_aJHYL;
  Arvenne::Array<int32_t> m_aHYL2;
  Arvenne::Array<int32_t> m_aHYL;
  Arvenne::Array<int32_t> m_aLegend[c_iLegendCount];
};

// The car state of one opponent crew.
class HylAIDriverState {
 public:
  HylAIDriverState() { Reset(); }
  // No tyre choice, every part new (100), no damage.
  void Reset();
  void SetTeam(const TeamData* team);
  bool HasTyreChoice() const { return m_uiTyreChoice != 255; }
  // Chooses the stage's tyres by the automatic choice and keeps the choice.
  void ChooseTyres(const SpecialData& special, const RallyData* rally);
  void GetPartsLife(float partsLife[c_iHylRepairPartCount], int32_t& damageLevel) const;
  void StoreStageWear(const float partsLife[c_iHylRepairPartCount], int32_t damageLevel);

  uint8_t m_uiTeamId = 255;
  uint8_t m_uiTyreChoice = 255;
  float m_afPartsLife[c_iHylRepairPartCount] = {};
  int32_t m_iDamageLevel = 0;
  float m_afPartsLifeAfter[c_iHylRepairPartCount] = {};
  int32_t m_iDamageLevelAfter = 0;
  const TeamData* m_pTeam = nullptr;
};
