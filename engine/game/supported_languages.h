// Which languages each region offers, read from the engine settings:
//
//     Engine.Locale.SupportedLanguages = {
//       { Region = "EUROPE", Languages = { "EN", "FR", "GE" } },
//       ...
//     }
//
// A sub-table of "Engine.Locale" named after the runtime platform (or else
// its family) may carry its own "SupportedLanguages", which then replaces the
// general list on that platform. Locale selection asks whether a region
// supports a language and which language a region falls back to.
#pragma once

#include "engine/core/array.h"
#include "engine/core/string_id.h"
#include "engine/system/system_info.h"

namespace Arvenne::Game {

class SupportedLanguages {
 public:
  struct RegionEntry {
    StringId m_Region;            // a SystemRegions name
    Array<StringId> m_aLanguages; // SystemLanguages names, the region's default first
  };

  // Reads the lists from the global script host; missing tables leave the
  // lists as they are.
  void Init();

  // The languages of the first entry of the region; empty when none.
  Array<StringId> GetSupportedLanguages(const SystemInfo::SystemRegions& region) const;
  // The language the region's list names first; value 0 when the list is
  // empty or its first name is no language.
  SystemInfo::SystemLanguages GetDefaultLanguageForRegion(const SystemInfo::SystemRegions& region) const;
  bool IsSupported(const SystemInfo::SystemRegions& region, const SystemInfo::SystemLanguages& language) const;

  const Array<RegionEntry>& GetRegions() const { return m_aRegions; }

 private:
  Array<RegionEntry> m_aRegions;
};

}  // namespace Arvenne::Game
