// How the drive model finds the ground under each wheel and how much grip it
// offers: one ray per wheel issued before each update and attached to the
// wheel blocks, a friction table indexed by surface type and tyre type, and a
// lookup from a material handle to its surface type.
#pragma once

#include <cstdint>

#include "engine/math/vector.h"
#include "racing/vehicledrive/vehicle_world.h"

namespace Arvenne::Racing {

class PxVehicleDrive4W;
class PxVehicleWheelsSimData;
class PxVehicleWheelsDynData;

// Frictions by (surface type, tyre type), stored surface-major, with the
// material of each surface type. One allocation of the engine allocator.
class PxVehicleTireFrictionTable {
 public:
  // Capacities up to 65536 each; null (logged) beyond.
  static PxVehicleTireFrictionTable* allocate(uint32_t maxNbTireTypes, uint32_t maxNbSurfaceTypes);
  void release();

  // Lays out nbTireTypes × nbSurfaceTypes frictions of 1.0 with the surfaces'
  // materials and type ids. Counts beyond the capacities are refused.
  int setup(uint32_t nbTireTypes, uint32_t nbSurfaceTypes, const void* const* materials,
            const uint32_t* surfaceTypeIds);
  // friction(surface, tyre) = element surface × tyre types + tyre. A type out
  // of range is an error: get answers 1.0, set changes nothing. A non-finite
  // value is refused.
  float getFriction(uint32_t surfaceType, uint32_t tireType) const;
  int setFriction(uint32_t surfaceType, uint32_t tireType, float value);

  uint32_t getNbSurfaceTypes() const { return m_uiNbSurfaceTypes; }
  uint32_t getNbTireTypes() const { return m_uiNbTireTypes; }
  uint32_t getMaxNbSurfaceTypes() const { return m_uiMaxNbSurfaceTypes; }
  uint32_t getMaxNbTireTypes() const { return m_uiMaxNbTireTypes; }
  const void* const* getMaterials() const { return m_ppMaterials; }
  // The frictions in use, surface-major.
  const float* getFrictionPairs() const { return m_pfPairs; }
  const uint32_t* getSurfaceTypes() const { return m_puiSurfaceTypes; }

 private:
  PxVehicleTireFrictionTable() = default;
  ~PxVehicleTireFrictionTable() = default;

  float* m_pfPairs = nullptr;
  const void** m_ppMaterials = nullptr;
  uint32_t* m_puiSurfaceTypes = nullptr;
  uint32_t m_uiNbSurfaceTypes = 0;
  uint32_t m_uiMaxNbSurfaceTypes = 0;
  uint32_t m_uiNbTireTypes = 0;
  uint32_t m_uiMaxNbTireTypes = 0;
};

// Material handle -> surface type, by hashing the handle into 256 chained
// buckets. Its memory is its owner's.
struct PxVehicleMaterialLookup {
  static constexpr uint32_t c_uiMaxMaterials = 256;

  // Refused (logged, lookup emptied) over 256 materials.
  int build(const PxVehicleTireFrictionTable& table);
  // The surface type of a material; 0 for one that is not in the table.
  uint32_t getSurfaceType(const void* material) const;
  uint32_t bucket(const void* material) const {
    return static_cast<uint32_t>((reinterpret_cast<uintptr_t>(material) >> (m_uiShift % 64)) & 255u);
  }

  uint32_t m_uiNbMaterials = 0;
  const void* const* m_ppMaterials = nullptr;
  const uint32_t* m_puiSurfaceTypes = nullptr;
  int32_t m_aiHeads[256] = {};
  int32_t m_aiLinks[256] = {};
  uint32_t m_uiShift = 2;
};

// Issues the wheel rays of the listed vehicles (vehiclesToRaycast: one byte
// per vehicle, null for all) through the ray source and runs them. A block
// is raycast only when the records left suffice for it; records are consumed
// only by blocks that issue rays. Blocks without records use their cached
// contact.
void suspensionRaycasts(PxVehicleWheelRaySource& batchQuery, uint32_t vehicleCount, PxVehicleDrive4W* const* vehicles,
                        uint32_t resultCount, PxVehicleRaycastResult* results, uint32_t queryFlags,
                        const uint8_t* vehiclesToRaycast = nullptr);

// Clears the blocking-hit byte of the records and attaches them to the first
// block of the first vehicle; refused (logged) when they are fewer than the
// block's wheels.
int setSuspensionQueryResults(PxVehicleDrive4W* const* vehicles, uint32_t resultCount, PxVehicleRaycastResult* results);

// An active wheel's attached result has a blocking hit on a rigid body that
// is not static.
bool isOnDynamicActor(const PxVehicleWheelsSimData& wheelsSimData, const PxVehicleWheelsDynData& wheelsDynData,
                      const PxVehicleWheelRaySource* raySource);

// Moves the cached contact (and an attached hit position) of every active
// wheel by -shift.
void shiftVehicleOrigin(const Math::Vector3& shift, uint32_t vehicleCount, PxVehicleDrive4W* const* vehicles);

}  // namespace Arvenne::Racing
