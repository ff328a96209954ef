// The co-driver's call library of "TUNING:/FACTORIES/PACENOTES/PACENOTES.CFG":
// the calls proper ("PaceNotes") and the extra information calls
// ("AdditionalInformation"), each with its sound and road-book sign in the
// detailed and the accessible style, and the rules that map call names onto
// other call names ("PaceNotesMerging").
#pragma once

#include <cstdint>

#include "engine/core/array.h"
#include "engine/core/sorted_pair_vector.h"
#include "engine/core/string.h"
#include "engine/core/string_id.h"
#include "engine/game/factory_element.h"
#include "game/enums/race_enums.h"

class HylPaceNotesLibraryData {
 public:
  static constexpr const char* c_pFactoryName = "HylPaceNotesLibraryData";
  static constexpr const char* c_szFinishName = "FINISH";

  bool Load(const Arvenne::Game::FactoryElement& element, Arvenne::StringId name);
  Arvenne::StringId GetName() const { return m_oName; }

  Arvenne::StringId m_oName;
  Arvenne::String m_sDetailedSound;
  Arvenne::String m_sDetailedSign;
  int32_t m_iDetailedDesc = -1;
  Arvenne::String m_sAccessibleSound;
  Arvenne::String m_sAccessibleSign;
  int32_t m_iAccessibleDesc = -1;
  HylPaceNoteCategory m_eCategory = HylPaceNoteCategory::FromValue(0);
  bool m_bPlayFirst = false;
  bool m_bIsFinish = false;
  Arvenne::String m_sText;
};

class HylPaceNotesMergingData {
 public:
  static constexpr const char* c_pFactoryName = "HylPaceNotesMergingData";

  bool Load(const Arvenne::Game::FactoryElement& element, Arvenne::StringId name);
  Arvenne::StringId GetName() const { return m_oName; }
  // The value of a key; the empty identifier when the rule has none.
  Arvenne::StringId Find(Arvenne::StringId key) const;

  Arvenne::StringId m_oName;
  // Sorted by the identifiers' own order, unique keys.
  Arvenne::Core::SortedPairVector<Arvenne::StringId, Arvenne::StringId> m_aPairs;
};
