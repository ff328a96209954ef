// A tyre set of "Setups" in "TUNING:/FACTORIES/TYRES.CFG": its surface family,
// sub-type and compound, physics file, meshes, rolling circumference and the
// cars or championships it fits; and the automatic tyre choice's table
// "AutoSelectConfig" of the same file.
#pragma once

#include <cstdint>

#include "engine/core/array.h"
#include "engine/core/string.h"
#include "engine/core/string_id.h"
#include "engine/game/factory_element.h"
#include "engine/lua/lpcd.h"
#include "game/enums/car_enums.h"
#include "game/enums/game_mode_enums.h"

class CarData;

// (type, compound) in one byte: type in the high four bits; 0 for a type
// above 2 or a compound above 6.
uint8_t PackTyreChoice(const HylTyreType& type, const HylTyreCompound& compound);
// The two values back; a type above 2 or a compound above 6 reads as
// TYPE_TARMAC and SOFT.
void UnpackTyreChoice(uint8_t packed, HylTyreType& type, HylTyreCompound& compound);

class TyreData {
 public:
  static constexpr const char* c_pFactoryName = "TyreData";
  static constexpr int c_iMaxBaseDepth = 16;
  static constexpr const char* c_szMeshFolder = "DATA:/GRAPH/CARS/COMMON/TIRE/";

  TyreData() { Reset(); }
  ~TyreData() { Reset(); }
  void Reset();

  bool Load(const Arvenne::Game::FactoryElement& element, Arvenne::StringId name);
  // The reading pass, "Base" tables first; false only when a base fails (a
  // chain that loops or runs deeper than c_iMaxBaseDepth fails too).
  bool LoadFields(const Arvenne::Game::FactoryElement& element, int depth = 0);
  Arvenne::StringId GetName() const { return m_oName; }

  bool IsAllowedForCar(const CarData* car) const;
  bool Matches(const HylTyreType& type, const HylTyreSubType& subType, const CarData* car) const;
  // Sub-type 6 and compound 7 stand for any.
  bool IsCompatible(const HylTyreType& type, const HylTyreSubType& subType, const HylTyreCompound& compound,
                    const CarData* car) const;
  int GetKind() const;
  const char* GetDisplayName() const;
  // The identifier, with the one-letter prefix written into `prefix`.
  const char* GetKindId(Arvenne::WString& prefix) const;
  const char* GetTextTag() const;
  Arvenne::String GetMeshPath(const HylTyrePosition& position, const CarData* car) const;
  // The same with the car at that index of the car factory; "" (logged) for
  // an index past the cars.
  Arvenne::String GetMeshPathForCarIndex(const HylTyrePosition& position, int carIndex) const;

  int32_t m_iHash;
  Arvenne::StringId m_oName;
  HylTyreType m_eType;
  HylTyreSubType m_eSubType;
  HylTyreCompound m_eCompound;
  Arvenne::String m_sDynaPath;
  Arvenne::Array<Arvenne::String> m_aMeshes;
  float m_fRevolutionsPerKm;
  Arvenne::Array<const CarData*> m_aCars;
  int32_t m_iName;
  Arvenne::Array<HylChampionships> m_aAvailability;
};

class TyreSurfaceConfig : public Arvenne::Core::LuaCustomLoader {
 public:
  struct SkillStep {
    int32_t iSkill;
    float fLengthShare;
  };
  bool Load(lua_State* L, int index) override;
  bool Load(const Arvenne::Game::FactoryElement& element);
  void Push(lua_State* L) const override { lua_pushnil(L); }

  HylTyreType m_eType = HylTyreType::FromValue(3);
  float m_fBaseLength = -1.0f;
  Arvenne::Array<SkillStep> m_aSkillSteps;
};

class TyreAutoSelectConfig {
 public:
  static constexpr const char* c_szNamespace = "TempTyreAutoSelectConfig";
  // Reads "AutoSelectConfig" of "TUNING:/FACTORIES/TYRES.CFG" (or the file
  // given); 0, the script host's code, or 0x10002 for a table of the wrong
  // shape.
  int Load(const char* path = "TUNING:/FACTORIES/TYRES.CFG");

  float m_fMinWetnessForWetTyres = -1.0f;
  Arvenne::Array<TyreSurfaceConfig> m_aSurfaces;
};
