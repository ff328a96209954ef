// The collision group that vehicles overlapping another vehicle are moved
// into, shared by every vehicle of the process; the game sets it when it
// creates its managers.
#pragma once

#include <cstdint>

namespace Arvenne::Racing {

void SetVehicleOverlapGroup(int32_t group);
int32_t GetVehicleOverlapGroup();

}  // namespace Arvenne::Racing
