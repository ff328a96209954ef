// The database's cars and car makers, from "TUNING:/FACTORIES/CARS.CFG"
// (table "Cars") and "TUNING:/FACTORIES/CONSTRUCTORS.CFG" ("Constructors").
// Makers load first: every car names its maker, found through the installed
// factory context. The car named "Ghost" drives ghost runs and needs no
// shape, dirt package or tyre brand.
#pragma once

#include <cstdint>

#include "engine/core/array.h"
#include "engine/core/color32.h"
#include "engine/core/string.h"
#include "engine/core/string_id.h"
#include "engine/game/factory_element.h"
#include "engine/math/vector.h"
#include "game/enums/car_enums.h"
#include "game/enums/game_mode_enums.h"
#include "game/enums/roster_enums.h"

// The empty localisation id.
inline constexpr int32_t c_iHylLocaIdEmpty = -1;

class ConstructorData {
 public:
  static constexpr const char* c_pFactoryName = "ConstructorData";

  ConstructorData() { Reset(); }
  void Reset();
  // Reads "Name", "Skin", "Skinset", "ID" (a valid maker) and "StatColor"
  // (at least red, green and blue), all required, in that order.
  bool Load(const Arvenne::Game::FactoryElement& element, Arvenne::StringId name);
  Arvenne::StringId GetName() const { return m_oName; }

  Arvenne::StringId m_oName;
  int32_t m_iName;
  Arvenne::String m_sSkin;
  Arvenne::String m_sSkinset;
  HylManufacturersId m_eID;
  Arvenne::Core::Color32 m_xStatColor;
};

class CarData {
 public:
  static constexpr const char* c_pFactoryName = "CarData";
  static constexpr const char* c_szGhostName = "Ghost";
  // Inheritance deeper than this is taken for a loop.
  static constexpr int c_iMaxBaseDepth = 16;

  CarData() { Reset(); }
  void Reset();
  // Stores the name, reads the element (LoadFields) and applies the validity
  // rules; a rule that fails is noted in the element's report.
  bool Load(const Arvenne::Game::FactoryElement& element, Arvenne::StringId name);
  // The reading pass, "BaseCar" tables first; false only when a base fails
  // (a chain that loops or runs deeper than c_iMaxBaseDepth fails too).
  bool LoadFields(const Arvenne::Game::FactoryElement& element, int depth = 0);
  Arvenne::StringId GetName() const { return m_oName; }
  bool IsGhost() const { return m_oName == c_szGhostName; }

  Arvenne::StringId m_oName;
  int32_t m_iName;
  int32_t m_iShortName;
  const ConstructorData* m_pConstructor;
  HylChampionships m_eCategory;
  HylCarCategory m_eCarCategory;
  HYLLegendCategory m_eLegendCategory;
  Arvenne::String m_sDynaPath;
  Arvenne::String m_sDynaPathTarmac;
  Arvenne::String m_sDynaPathGravel;
  Arvenne::Array<Arvenne::String> m_aWheels;
  int32_t m_iHorsePower;
  HylWheelDrive m_eWheelDrive;
  int32_t m_iWeight;
  int32_t m_iTorqueNm;
  int32_t m_iTorqueRpm;
  Arvenne::String m_sCockpitHud;
  float m_fCockpitHudScale;
  Arvenne::String m_sDirtPac;
  Arvenne::Array<float> m_aWipersLimit;
  Arvenne::String m_sTyresBrand;
  int32_t m_iHudMaxRpm;
  int32_t m_iHudRedRpm;
  int32_t m_iHudMinTurbo;
  int32_t m_iHudMiddleTurbo;
  int32_t m_iHudMaxTurbo;
  // Set by no key; kept for the record's layout.
  bool m_bFlag;
  bool m_bHasTurbo;
  HylCarShape m_eShape;
  Arvenne::String m_sCustomPacName;
  Arvenne::String m_sArchetypeName;
  Arvenne::String m_sSkin;
  Arvenne::String m_sLiveryQaclog;
  Arvenne::String m_sStickerIntLivery;
  Arvenne::Math::Vector3 m_xBottomColliderPos;
  Arvenne::Math::Vector3 m_xBottomColliderSize;

 private:
  // The first validity rule that fails, or null.
  const char* CheckValidity() const;
};
