#include "racing/vehicledrive/vehicle_friction.h"

#include <cstring>
#include <new>

#include "engine/core/log.h"
#include "engine/core/result.h"
#include "engine/memory/memory.h"
#include "racing/vehicledrive/vehicle_drive4w.h"
#include "racing/vehicledrive/vehicle_validate.h"

namespace Arvenne::Racing {

using VehicleValidate::Finite;
using VehicleValidate::Refuse;

namespace {

constexpr uint32_t c_uiMaxFrictionTableTypes = 65536;

constexpr uint64_t Align16(uint64_t size) { return (size + 15) & ~uint64_t(15); }

}  // namespace

// ---- Friction table -----------------------------------------------------------

PxVehicleTireFrictionTable* PxVehicleTireFrictionTable::allocate(uint32_t maxNbTireTypes, uint32_t maxNbSurfaceTypes) {
  if (maxNbTireTypes > c_uiMaxFrictionTableTypes || maxNbSurfaceTypes > c_uiMaxFrictionTableTypes) {
    Refuse("PxVehicleTireFrictionTable::allocate", "a capacity is above 65536");
    return nullptr;
  }
  const uint64_t tyres = maxNbTireTypes, surfaces = maxNbSurfaceTypes;
  const uint64_t header = Align16(sizeof(PxVehicleTireFrictionTable));
  const uint64_t pairs = Align16(tyres * surfaces * sizeof(float));
  const uint64_t materials = Align16(surfaces * sizeof(const void*));
  const uint64_t types = Align16(surfaces * sizeof(uint32_t));
  void* memory = QV_ALLOC(header + pairs + materials + types, 16, Memory::OT_PhysX);
  if (memory == nullptr) return nullptr;
  std::memset(memory, 0, header + pairs + materials + types);
  auto* table = ::new (memory) PxVehicleTireFrictionTable();
  uint8_t* base = static_cast<uint8_t*>(memory);
  table->m_pfPairs = reinterpret_cast<float*>(base + header);
  table->m_ppMaterials = reinterpret_cast<const void**>(base + header + pairs);
  table->m_puiSurfaceTypes = reinterpret_cast<uint32_t*>(base + header + pairs + materials);
  table->m_uiMaxNbTireTypes = maxNbTireTypes;
  table->m_uiMaxNbSurfaceTypes = maxNbSurfaceTypes;
  return table;
}

void PxVehicleTireFrictionTable::release() {
  this->~PxVehicleTireFrictionTable();
  QV_FREE(this);
}

int PxVehicleTireFrictionTable::setup(uint32_t nbTireTypes, uint32_t nbSurfaceTypes, const void* const* materials,
                                      const uint32_t* surfaceTypeIds) {
  const char* function = "PxVehicleTireFrictionTable::setup";
  if (nbTireTypes > m_uiMaxNbTireTypes || nbSurfaceTypes > m_uiMaxNbSurfaceTypes)
    return Refuse(function, "more types than the table holds");
  if (nbSurfaceTypes > 0 && (materials == nullptr || surfaceTypeIds == nullptr))
    return Refuse(function, "no materials or surface types given");
  std::memset(m_pfPairs, 0, sizeof(float) * m_uiMaxNbTireTypes * m_uiMaxNbSurfaceTypes);
  std::memset(m_ppMaterials, 0, sizeof(const void*) * m_uiMaxNbSurfaceTypes);
  std::memset(m_puiSurfaceTypes, 0, sizeof(uint32_t) * m_uiMaxNbSurfaceTypes);
  for (uint32_t s = 0; s < nbSurfaceTypes; ++s) {
    m_ppMaterials[s] = materials[s];
    m_puiSurfaceTypes[s] = surfaceTypeIds[s];
  }
  for (uint32_t i = 0; i < nbTireTypes * nbSurfaceTypes; ++i) m_pfPairs[i] = 1.0f;
  m_uiNbSurfaceTypes = nbSurfaceTypes;
  m_uiNbTireTypes = nbTireTypes;
  return c_iResultOk;
}

float PxVehicleTireFrictionTable::getFriction(uint32_t surfaceType, uint32_t tireType) const {
  if (surfaceType >= m_uiNbSurfaceTypes || tireType >= m_uiNbTireTypes) {
    QV_LOG_ERROR(Core::LOG_PHYSIC, "PxVehicleTireFrictionTable::getFriction",
                 "Surface type %u or tyre type %u is outside the friction table (%u x %u); friction 1.0",
                 surfaceType, tireType, m_uiNbSurfaceTypes, m_uiNbTireTypes);
    return 1.0f;
  }
  return m_pfPairs[surfaceType * m_uiNbTireTypes + tireType];
}

int PxVehicleTireFrictionTable::setFriction(uint32_t surfaceType, uint32_t tireType, float value) {
  const char* function = "PxVehicleTireFrictionTable::setFriction";
  if (surfaceType >= m_uiNbSurfaceTypes || tireType >= m_uiNbTireTypes)
    return Refuse(function, "the surface or tyre type is outside the table");
  if (!Finite(value)) return Refuse(function, "the friction is not finite");
  m_pfPairs[surfaceType * m_uiNbTireTypes + tireType] = value;
  return c_iResultOk;
}

// ---- Material lookup -------------------------------------------------------------

int PxVehicleMaterialLookup::build(const PxVehicleTireFrictionTable& table) {
  for (int32_t& head : m_aiHeads) head = -1;
  for (int32_t& link : m_aiLinks) link = -1;
  m_uiShift = 2;
  const uint32_t count = table.getNbSurfaceTypes();
  if (count > c_uiMaxMaterials) {
    m_uiNbMaterials = 0;
    m_ppMaterials = nullptr;
    m_puiSurfaceTypes = nullptr;
    return Refuse("PxVehicleMaterialLookup::build", "more than 256 materials");
  }
  m_uiNbMaterials = count;
  m_ppMaterials = table.getMaterials();
  m_puiSurfaceTypes = table.getSurfaceTypes();

  // The shift that spreads the handles over the most buckets: doubling from
  // 2 while the number of distinct buckets grows, stopping at one that
  // separates every handle.
  auto distinctBuckets = [&](uint32_t shift) {
    bool seen[256] = {};
    uint32_t distinct = 0;
    for (uint32_t i = 0; i < count; ++i) {
      const uint32_t b = static_cast<uint32_t>((reinterpret_cast<uintptr_t>(m_ppMaterials[i]) >> (shift % 64)) & 255u);
      if (!seen[b]) {
        seen[b] = true;
        ++distinct;
      }
    }
    return distinct;
  };
  uint32_t best = distinctBuckets(2);
  for (uint32_t shift = 4; best < count && shift <= 64; shift *= 2) {
    const uint32_t distinct = distinctBuckets(shift);
    if (distinct <= best) break;
    best = distinct;
    m_uiShift = shift;
  }
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t b = bucket(m_ppMaterials[i]);
    m_aiLinks[i] = m_aiHeads[b];
    m_aiHeads[b] = static_cast<int32_t>(i);
  }
  return c_iResultOk;
}

uint32_t PxVehicleMaterialLookup::getSurfaceType(const void* material) const {
  if (m_uiNbMaterials == 0) return 0;
  for (int32_t i = m_aiHeads[bucket(material)]; i >= 0; i = m_aiLinks[i])
    if (m_ppMaterials[i] == material) return m_puiSurfaceTypes[i];
  return 0;
}

// ---- Wheel rays ------------------------------------------------------------------

namespace {

void IssueBlockRays(PxVehicleWheelRaySource& source, const PxVehicleDrive4W& drive, uint32_t block, uint32_t rays,
                    PxVehicleRaycastResult* results, uint32_t queryFlags) {
  const PxVehicleModelGlobals& g = getVehicleModelGlobals();
  const PxVehicleTransform chassis = drive.m_pActor->getGlobalPose() * drive.m_pActor->getCMassLocalPose();
  const PxVehicleWheels4SimData& sim = drive.m_wheelsSimData.m_pWheels4SimData[block];
  for (uint32_t j = 0; j < rays; ++j) {
    PxVehicleWheelRay ray;
    const PxVehicleSuspensionData& susp = sim.m_suspensions[j];
    Math::Vector3 direction = chassis.rotate(sim.m_suspDownwardTravelDirections[j]);
    if (drive.m_wheelsSimData.getIsWheelActive(4 * block + j)) {
      if (susp.m_uiVerticalQuery) direction = Math::Vector3(0.0f, 0.0f, -1.0f);
      const float radius = sim.m_wheels[j].m_fRadius;
      ray.m_origin = chassis.transform(sim.m_wheelCentreOffsets[j]) - direction * (radius + susp.m_fMaxCompression);
      ray.m_fLength = susp.m_fMaxCompression + susp.m_fMaxDroop + 3.0f * radius;
    } else {
      // A token ray from the chassis origin keeps the block's records in step.
      const float tiny = 0.00001f * g.m_fToleranceLength;
      ray.m_origin = chassis.p - direction * (2.0f * tiny);
      ray.m_fLength = 5.0f * tiny;
    }
    ray.m_direction = direction;
    ray.m_filterData = sim.m_sqFilterData[j];
    ray.m_uiQueryFlags = queryFlags;
    source.raycast(ray, results[j]);
  }
}

}  // namespace

void suspensionRaycasts(PxVehicleWheelRaySource& batchQuery, uint32_t vehicleCount, PxVehicleDrive4W* const* vehicles,
                        uint32_t resultCount, PxVehicleRaycastResult* results, uint32_t queryFlags,
                        const uint8_t* vehiclesToRaycast) {
  if (results == nullptr) resultCount = 0;
  for (uint32_t r = 0; r < resultCount; ++r) results[r].m_bHasBlock = 0;
  uint32_t used = 0;
  for (uint32_t v = 0; v < vehicleCount; ++v) {
    PxVehicleDrive4W* drive = vehicles[v];
    if (drive == nullptr) continue;
    const bool cast = (vehiclesToRaycast == nullptr || vehiclesToRaycast[v] != 0) && drive->m_pActor != nullptr;
    const uint32_t wheels = drive->m_wheelsSimData.m_uiNbActiveWheels;
    for (uint32_t b = 0; b < drive->m_wheelsDynData.m_uiNbWheels4; ++b) {
      PxVehicleWheels4DynData& dyn = drive->m_wheelsDynData.m_pWheels4DynData[b];
      dyn.m_pRaycastResults = nullptr;
      const uint32_t blockWheels = wheels - 4 * b < 4 ? wheels - 4 * b : 4;
      if (!cast || resultCount - used < blockWheels) continue;
      dyn.m_pRaycastResults = results + used;
      IssueBlockRays(batchQuery, *drive, b, blockWheels, results + used, queryFlags);
      used += blockWheels;
    }
  }
  batchQuery.execute();
}

int setSuspensionQueryResults(PxVehicleDrive4W* const* vehicles, uint32_t resultCount, PxVehicleRaycastResult* results) {
  const char* function = "setSuspensionQueryResults";
  if (vehicles == nullptr || vehicles[0] == nullptr || results == nullptr)
    return Refuse(function, "no vehicle or no results");
  PxVehicleDrive4W& drive = *vehicles[0];
  const uint32_t wheels = drive.m_wheelsSimData.m_uiNbActiveWheels;
  if (resultCount < (wheels < 4 ? wheels : 4)) return Refuse(function, "fewer results than the first block's wheels");
  for (uint32_t r = 0; r < resultCount; ++r) results[r].m_bHasBlock = 0;
  drive.m_wheelsDynData.m_pWheels4DynData[0].m_pRaycastResults = results;
  return c_iResultOk;
}

bool isOnDynamicActor(const PxVehicleWheelsSimData& wheelsSimData, const PxVehicleWheelsDynData& wheelsDynData,
                      const PxVehicleWheelRaySource* raySource) {
  if (raySource == nullptr) return false;
  for (uint32_t b = 0; b < wheelsDynData.m_uiNbWheels4; ++b) {
    const PxVehicleRaycastResult* results = wheelsDynData.m_pWheels4DynData[b].m_pRaycastResults;
    if (results == nullptr) continue;
    for (uint32_t j = 0; j < 4; ++j) {
      if (!wheelsSimData.getIsWheelActive(4 * b + j) || !results[j].m_bHasBlock) continue;
      if (raySource->getActorKind(results[j].m_block.m_pActor) != PxVehicleActorKind::eSTATIC) return true;
    }
  }
  return false;
}

void shiftVehicleOrigin(const Math::Vector3& shift, uint32_t vehicleCount, PxVehicleDrive4W* const* vehicles) {
  for (uint32_t v = 0; v < vehicleCount; ++v) {
    PxVehicleDrive4W* drive = vehicles[v];
    if (drive == nullptr) continue;
    for (uint32_t b = 0; b < drive->m_wheelsDynData.m_uiNbWheels4; ++b) {
      PxVehicleWheels4DynData& dyn = drive->m_wheelsDynData.m_pWheels4DynData[b];
      for (uint32_t j = 0; j < 4; ++j) {
        if (!drive->m_wheelsSimData.getIsWheelActive(4 * b + j)) continue;
        // A plane n·x + d = 0 moved by -shift keeps its normal: d += n·shift.
        float* plane = dyn.m_aafCachedHitPlanes[j];
        plane[3] += plane[0] * shift.x + plane[1] * shift.y + plane[2] * shift.z;
        if (dyn.m_pRaycastResults != nullptr && dyn.m_pRaycastResults[j].m_bHasBlock)
          dyn.m_pRaycastResults[j].m_block.m_position -= shift;
      }
    }
  }
}

}  // namespace Arvenne::Racing
