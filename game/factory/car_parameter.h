// A car's 33 set-up parameters: their menu descriptions ("CarTuningParameters"
// of "TUNING:/FACTORIES/CARPARAMETERS.CFG", exactly 33) and, per group of
// championship classes, the stepped ranges the player moves through and the
// ranges of the physics values behind them ("CarTuningParametersRanges" of
// "TUNING:/FACTORIES/CARPARAMETERSRANGES.CFG"). The set-up screens and the car
// set-up record convert between step indices and values with the range
// operations.
#pragma once

#include <cstdint>

#include "engine/core/array.h"
#include "engine/core/string.h"
#include "engine/core/string_id.h"
#include "engine/game/factory_element.h"
#include "engine/lua/lpcd.h"
#include "game/enums/car_enums.h"
#include "game/enums/game_mode_enums.h"

class CarParameter {
 public:
  static constexpr const char* c_pFactoryName = "CarParameter";

  CarParameter() = default;
  // "Name", "Description", "Category" (valid), "SubCategory" (optional, 0),
  // "Camera" (a string), "ID" (valid), in that order.
  bool Load(const Arvenne::Game::FactoryElement& element, Arvenne::StringId name);
  Arvenne::StringId GetName() const { return m_oName; }

  Arvenne::StringId m_oName;
  int32_t m_iName = -1;
  int32_t m_iDescription = -1;
  // Filled by no key.
  Arvenne::Array<float> m_aValues;
  HylCarTuningCategory m_eCategory = HylCarTuningCategory::FromValue(4);
  int32_t m_iSubCategory = 0;
  HylCarTuningParameter m_eID = HylCarTuningParameter::FromValue(33);
  Arvenne::StringId m_oCamera;
  // Filled by no key.
  Arvenne::String m_sText;
  Arvenne::StringId m_oIdentifier;
};

// One stepped range: Min + StepValue * step for step 0 .. NbSteps.
class CarParameterRange : public Arvenne::Core::LuaCustomLoader {
 public:
  // "Min" and "Max" required numbers; "StepValue", "NbSteps" and "PropIndex"
  // reset to -1, then read when present.
  bool Load(lua_State* L, int index) override;
  bool Load(const Arvenne::Game::FactoryElement& element);
  void Push(lua_State* L) const override;

  float GetValueForStep(int32_t step) const;
  // The step whose value is nearest (the lowest on a tie); -1 when NbSteps is
  // negative.
  int32_t GetNearestStep(float value) const;
  float SnapValue(float value) const;
  // The -9999 pair that stands for an absent range.
  bool IsAbsent() const { return m_fMin == -9999.0f && m_fMax == -9999.0f; }

  float m_fMin = 0.0f;
  float m_fMax = 0.0f;
  float m_fStepValue = -1.0f;
  int32_t m_iNbSteps = -1;
  int32_t m_iPropIndex = -1;
};

struct CarParameterRangeEntry {
  // 0 for a dyna index outside the physics ranges.
  float GetDynaValueForStep(int32_t step, int32_t dynaIndex) const;
  // -1 for a dyna index outside the physics ranges.
  int32_t GetNearestDynaStep(float value, int32_t dynaIndex) const;

  CarParameterRange m_xPlayerRange;
  Arvenne::Array<CarParameterRange> m_aDynaRanges;
  bool m_bIsSet = false;
};

class CarParameterRanges {
 public:
  static constexpr const char* c_pFactoryName = "CarParameterRanges";
  static constexpr int c_iParameterCount = 33;
  static constexpr int c_iCategoryCount = 4;

  bool Load(const Arvenne::Game::FactoryElement& element, Arvenne::StringId name);
  Arvenne::StringId GetName() const { return m_oName; }
  // Whether this element's ranges apply to the class.
  bool AppliesTo(const HylChampionships& category) const;

  Arvenne::StringId m_oName;
  CarParameterRangeEntry m_aEntries[c_iParameterCount];
  CarParameterRangeEntry m_aCategoryRanges[c_iCategoryCount];
  Arvenne::Array<HylChampionships> m_aCarCategories;

 private:
  // The step test of the whole element; notes the first range that fails.
  bool Validate(const Arvenne::Game::FactoryElement& element);
};
