// The game's side of the race manager as the tests need it: it looks its
// cars up in its list, by identifier and by player index.
#pragma once

#include "racing/race/race_manager.h"
#include "racing/vehicle/vehicle.h"

namespace Arvenne::Racing::Test {

class ListRaceManager : public Tz5RaceManager {
 public:
  Tz5Vehicle* GetVehicleById(int id) override {
    for (Tz5Vehicle* vehicle : GetVehicles())
      if (vehicle != nullptr && vehicle->GetIdentifier() == id) return vehicle;
    return nullptr;
  }
  Tz5Vehicle* GetVehicleByPlayerIndex(int playerIndex) override {
    for (Tz5Vehicle* vehicle : GetVehicles())
      if (vehicle != nullptr && vehicle->GetPlayerIndex() == playerIndex) return vehicle;
    return nullptr;
  }
};

}  // namespace Arvenne::Racing::Test
