#include "racing/vehicle/vehicle_overlap_group.h"

namespace Arvenne::Racing {

namespace {
int32_t s_iVehicleOverlapGroup = 0;
}

void SetVehicleOverlapGroup(int32_t group) { s_iVehicleOverlapGroup = group; }
int32_t GetVehicleOverlapGroup() { return s_iVehicleOverlapGroup; }

}  // namespace Arvenne::Racing
