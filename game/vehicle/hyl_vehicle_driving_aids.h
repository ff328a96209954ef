// The game's driving aids: the framework's aids with a stricter shift-down
// aid. A rally car may drop out of first gear (or into reverse from
// neutral) only while it is nearly stopped, so a driver braking hard into a
// hairpin never finds the car rolling backwards in reverse.
//
// The game registers the class under the framework aids' type at start-up
// (RegisterVehicleDrivingAids), so every vehicle dynamics component that
// creates its aids through TZ5VehicleDrivingAids::Create gets this class.
#pragma once

#include "engine/core/type_info.h"
#include "racing/controls/driving_aids.h"

class HylVehicleDrivingAids : public Arvenne::Racing::TZ5VehicleDrivingAids {
 public:
  // The speed at or below which first gear and neutral may shift down.
  static constexpr float c_fShiftDownMaxKmh = 5.0f;

  HylVehicleDrivingAids() = default;
  const TYPE_INFO* GetTypeInfo() const override;
  uint32_t SizeOf() const override { return sizeof(HylVehicleDrivingAids); }

  void ShiftDown() override;

  // Registers the framework class and makes this one stand in for it (true),
  // or removes both (false). 0, or the registry's error (0x10000 without a
  // registry).
  static int RegisterClasses(bool registering);
};

QV_DECLARE_TYPE_INFO(HylVehicleDrivingAids)
