#include "racing/registration/racing_components.h"

#include <algorithm>
#include <cstring>

#include "engine/core/log.h"
#include "engine/reflection/class_registry.h"
#include "racing/controls/driving_aids.h"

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
  if (!Core::ClassRegistry::IsNull()) {
    const int result = RegisterRacingClasses(true);
    if (result != 0)
      QV_LOG_ERROR(Core::LOG_GAME, "Arvenne::Racing::RegisterRacingComponents",
                   "The class registry refused the racing classes (0x%x)", static_cast<unsigned>(result));
  }
}

int RegisterRacingClasses(bool registering) {
  if (Core::ClassRegistry::IsNull()) return 0x10000;
  return TZ5VehicleDrivingAids::RegisterClass(registering);
}

}  // namespace Arvenne::Racing
