#include "racing/racing_components.h"

#include "engine/gameservices/object_factory.h"
#include "racing/vehicle/physic_wheel.h"
#include "racing/vehicle/tyre_grip.h"
#include "racing/vehicle/vehicle.h"
#include "racing/vehicle/vehicle_carac.h"
#include "racing/vehicle/vehicle_sdk.h"
#include "racing/vehicle/world_physic.h"

namespace Arvenne::Racing {

namespace {

using Register = void (*)(GameServices::ObjectFactory&);

template <class T>
void RegisterOne(GameServices::ObjectFactory& factory) {
  factory.RegisterComponent<T>();
}

struct Entry {
  const char* pName;
  Register pfnRegister;
};

// The order the game registers them in.
const Entry c_aEntries[] = {
    {"Tz5Vehicle", &RegisterOne<Tz5Vehicle>},
    {"Tz5VehicleCarac", &RegisterOne<Tz5VehicleCarac>},
    {"Tz5PhysicWheel", &RegisterOne<Tz5PhysicWheel>},
    {"Tz5WorldPhysic", &RegisterOne<Tz5WorldPhysic>},
    {"TZ5VehicleSDK", &RegisterOne<TZ5VehicleSDK>},
    {"Tz5TyreGrip", &RegisterOne<Tz5TyreGrip>},
};
constexpr int c_iEntryCount = static_cast<int>(sizeof(c_aEntries) / sizeof(c_aEntries[0]));

}  // namespace

int GetRacingComponentCount() { return c_iEntryCount; }

const char* GetRacingComponentName(int index) {
  return index >= 0 && index < c_iEntryCount ? c_aEntries[index].pName : nullptr;
}

void RegisterRacingComponents(GameServices::ObjectFactory* factory) {
  if (factory == nullptr) return;
  factory->SetComponentCategoryName(StringId("Racing", StringId::ST_Static));
  for (const Entry& entry : c_aEntries) entry.pfnRegister(*factory);
}

}  // namespace Arvenne::Racing
