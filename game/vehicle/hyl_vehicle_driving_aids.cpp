#include "game/vehicle/hyl_vehicle_driving_aids.h"

#include "engine/reflection/class_registry.h"
#include "racing/vehicle/vehicle_sdk.h"
#include "racing/vehicledrive/vehicle_drive4w.h"

QV_DEFINE_TYPE_INFO(HylVehicleDrivingAids, "HylVehicleDrivingAids", Arvenne::Racing::TZ5VehicleDrivingAids)

using Arvenne::Racing::TZ5VehicleDrivingAids;

const TYPE_INFO* HylVehicleDrivingAids::GetTypeInfo() const {
  return Arvenne::Core::TypeInfoTraits<HylVehicleDrivingAids>::GetTypeInfo();
}

void HylVehicleDrivingAids::ShiftDown() {
  if (m_pVehicleSdk == nullptr) return;
  const Arvenne::Racing::PxVehicleDrive4W* drive = m_pVehicleSdk->GetDrive();
  if (drive == nullptr) {
    TZ5VehicleDrivingAids::ShiftDown();
    return;
  }
  const int gear = static_cast<int>(drive->m_driveDynData.m_uiCurrentGear);
  if (gear == c_iGearNeutral) {
    if (!IsReverseByBrake()) return;
  } else if (gear != c_iGearFirst) {
    TZ5VehicleDrivingAids::ShiftDown();
    return;
  }
  // Signed: rolling backwards counts as slow.
  if (drive->m_driveDynData.m_fForwardSpeed * 3.6f > c_fShiftDownMaxKmh) return;
  TZ5VehicleDrivingAids::ShiftDown();
}

int HylVehicleDrivingAids::RegisterClasses(bool registering) {
  if (registering) {
    if (const int result = TZ5VehicleDrivingAids::RegisterClass(true); result != 0) return result;
    return Arvenne::Core::RegisterDriverClass<HylVehicleDrivingAids>(true);
  }
  const int own = Arvenne::Core::RegisterCreatableClass<HylVehicleDrivingAids>(false);
  const int base = TZ5VehicleDrivingAids::RegisterClass(false);
  return own != 0 ? own : base;
}
