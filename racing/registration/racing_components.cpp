#include "racing/registration/racing_components.h"

#include <algorithm>
#include <cstring>

#include "engine/core/log.h"

namespace Arvenne::Racing {
namespace {

// Built on first use: registrations run while other files' statics are made.
Array<RacingComponents::Entry>& Entries() {
  static Array<RacingComponents::Entry> s_aEntries;
  return s_aEntries;
}

}  // namespace

bool RacingComponents::Add(const char* typeName, RacingComponentRegistration function) {
  if (typeName == nullptr || function == nullptr) return false;
  for (const Entry& entry : Entries()) {
    if (std::strcmp(entry.pTypeName, typeName) != 0) continue;
    QV_LOG_ERROR(Core::LOG_GAME, "Arvenne::Racing::RacingComponents::Add", "Component %s registered twice: refused",
                 typeName);
    return false;
  }
  Entries().push_back(Entry{typeName, function});
  return true;
}

Array<RacingComponents::Entry> RacingComponents::GetEntries() {
  Array<Entry> entries(Entries());
  std::sort(entries.begin(), entries.end(),
            [](const Entry& a, const Entry& b) { return std::strcmp(a.pTypeName, b.pTypeName) < 0; });
  return entries;
}

void RegisterRacingComponents(GameServices::ObjectFactory* factory) {
  if (factory == nullptr) return;
  for (const RacingComponents::Entry& entry : RacingComponents::GetEntries()) entry.pfnRegister(factory);
}

}  // namespace Arvenne::Racing
