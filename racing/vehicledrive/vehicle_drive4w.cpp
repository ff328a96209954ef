#include "racing/vehicledrive/vehicle_drive4w.h"

#include <cmath>
#include <cstring>
#include <new>

#include "engine/core/log.h"
#include "engine/core/result.h"
#include "engine/memory/memory.h"
#include "racing/vehicledrive/vehicle_validate.h"

namespace Arvenne::Racing {

using VehicleValidate::Finite;
using VehicleValidate::Refuse;

namespace {

// One set for the process, constant-initialised.
PxVehicleModelGlobals g_vehicleModelGlobals;

constexpr uint64_t Align16(uint64_t size) { return (size + 15) & ~uint64_t(15); }

// Where each part of a drive's single allocation lives.
struct DriveLayout {
  uint64_t simBlocks, dynBlocks, shaderData, constraints, results, calculator, total;

  explicit DriveLayout(uint32_t blocks) {
    simBlocks = Align16(sizeof(PxVehicleDrive4W));
    dynBlocks = simBlocks + Align16(blocks * sizeof(PxVehicleWheels4SimData));
    shaderData = dynBlocks + Align16(blocks * sizeof(PxVehicleWheels4DynData));
    constraints = shaderData + Align16(blocks * 4 * sizeof(const void*));
    results = constraints + Align16(blocks * sizeof(PxVehicleConstraintShader));
    calculator = results + Align16(blocks * 4 * sizeof(PxVehicleWheelQueryResult));
    total = calculator + Align16(sizeof(PxVehicleTireForceCalculator));
  }
};

template <class T>
T* At(void* base, uint64_t offset) {
  return reinterpret_cast<T*>(static_cast<uint8_t*>(base) + offset);
}

}  // namespace

// ---- Identity ----------------------------------------------------------------

bool PxBase::isKindOf(const char* name) const { return name != nullptr && std::strcmp(name, "PxBase") == 0; }

bool PxVehicleDrive::isKindOf(const char* name) const {
  return (name != nullptr && std::strcmp(name, "PxVehicleDrive") == 0) || PxBase::isKindOf(name);
}

bool PxVehicleDrive4W::isKindOf(const char* name) const {
  return (name != nullptr && std::strcmp(name, "PxVehicleDrive4W") == 0) || PxBase::isKindOf(name);
}

void PxVehicleDrive4W::release() { releaseDrive(this); }

// ---- Creation and release -------------------------------------------------------

PxVehicleDrive4W* createDrive4W(uint32_t wheelCount) {
  if (wheelCount == 0 || wheelCount > c_uiMaxNbVehicleWheels) {
    QV_LOG_ERROR(Core::LOG_PHYSIC, "createDrive4W", "%u wheels: a drive has 1 to %u wheels", wheelCount,
                 c_uiMaxNbVehicleWheels);
    return nullptr;
  }
  const uint32_t blocks = (wheelCount + 3) / 4;
  const DriveLayout layout(blocks);
  // The drive model's memory counts with the physics it stands in for.
  void* memory = QV_ALLOC(layout.total, 16, Memory::OT_PhysX);
  if (memory == nullptr) return nullptr;
  std::memset(memory, 0, layout.total);

  auto* drive = ::new (memory) PxVehicleDrive4W();
  auto* simBlocks = At<PxVehicleWheels4SimData>(memory, layout.simBlocks);
  auto* dynBlocks = At<PxVehicleWheels4DynData>(memory, layout.dynBlocks);
  auto* shaderData = At<const void*>(memory, layout.shaderData);
  auto* constraints = At<PxVehicleConstraintShader>(memory, layout.constraints);
  auto* results = At<PxVehicleWheelQueryResult>(memory, layout.results);
  for (uint32_t i = 0; i < 4 * blocks; ++i) ::new (results + i) PxVehicleWheelQueryResult();
  auto* calculator = ::new (At<void>(memory, layout.calculator)) PxVehicleTireForceCalculator();

  for (uint32_t b = 0; b < blocks; ++b) {
    ::new (simBlocks + b) PxVehicleWheels4SimData();
    ::new (dynBlocks + b) PxVehicleWheels4DynData();
    PxVehicleConstraintShader* shader = ::new (constraints + b) PxVehicleConstraintShader();
    shader->m_pOwner = drive;
    shader->m_data.m_uiSuspLimitSpring = 0;
    shader->m_data.m_fSuspLimitStiffness = 10000.0f;
    shader->m_data.m_fSuspLimitDamping = 0.0f;
    dynBlocks[b].m_pVehicleConstraints = shader;
  }
  drive->m_wheelsSimData.init(wheelCount, simBlocks);
  calculator->m_ppShaderData = shaderData;
  calculator->m_pfnShader = &PxVehicleComputeTireForceDefault;
  drive->m_wheelsDynData.m_pWheels4DynData = dynBlocks;
  drive->m_wheelsDynData.m_pTireForceCalculator = calculator;
  drive->m_wheelsDynData.m_pStepResults = results;
  drive->m_wheelsDynData.m_uiNbWheels4 = blocks;
  drive->m_wheelsDynData.m_uiNbActiveWheels = wheelCount;
  drive->m_uiOnConstraintReleaseCounter = static_cast<uint8_t>(blocks);
  drive->m_uiType = 0;
  return drive;
}

void PxVehicleConstraintShader::onConstraintRelease() {
  auto* drive = static_cast<PxVehicleDrive4W*>(m_pOwner);
  if (drive == nullptr || drive->m_uiOnConstraintReleaseCounter == 0) return;
  if (--drive->m_uiOnConstraintReleaseCounter > 0) return;
  // The shaders, blocks and calculator in the allocation need no destruction.
  drive->~PxVehicleDrive4W();
  QV_FREE(drive);
}

void releaseDrive(PxVehicleDrive4W* drive) {
  if (drive == nullptr) return;
  PxVehicleConstraintShader* shaders[c_uiMaxNbVehicleWheels / 4];
  PxVehicleConstraintLink* links[c_uiMaxNbVehicleWheels / 4];
  const uint32_t blocks = drive->m_wheelsDynData.m_uiNbWheels4;
  for (uint32_t b = 0; b < blocks; ++b) {
    shaders[b] = drive->m_wheelsDynData.m_pWheels4DynData[b].m_pVehicleConstraints;
    links[b] = shaders[b]->getLink();
  }
  // The last release frees the drive, so nothing of it is read past here.
  for (uint32_t b = 0; b < blocks; ++b) {
    if (links[b] != nullptr) {
      links[b]->release();
    } else {
      shaders[b]->onConstraintRelease();
    }
  }
}

// ---- Set-up ------------------------------------------------------------------------

int setupDrive4W(PxVehicleDrive4W* drive, PxVehicleWheelRaySource* raySource, PxVehicleChassisBody* actor,
                 const PxVehicleWheelsSimData& wheelsSimData, const PxVehicleDriveSimData4W& driveSimData,
                 uint32_t nonDrivenWheelCount, PxVehicleDriveHooks* hooks, void* hookUser) {
  const char* function = "setupDrive4W";
  if (drive == nullptr || actor == nullptr) return Refuse(function, "no drive or no chassis body");
  const uint32_t wheels = drive->m_wheelsSimData.m_uiNbActiveWheels;
  if (wheelsSimData.m_uiNbWheels4 != drive->m_wheelsSimData.m_uiNbWheels4 ||
      wheelsSimData.m_uiNbActiveWheels != wheels)
    return Refuse(function, "the wheel data is for another number of wheels");
  for (uint32_t i = 0; i < wheels; ++i) {
    if (!wheelsSimData.getIsWheelActive(i)) continue;
    const PxVehicleWheelData& wheel = wheelsSimData.getWheelData(i);
    if (!(wheel.m_fRadius > 0.0f && wheel.m_fMOI > 0.0f && wheel.m_fRecipRadius > 0.0f))
      return Refuse(function, "an active wheel has no radius or moment of inertia (setWheelData was not called)");
  }
  PxVehicleDriveSimData4W simData = drive->m_driveSimData;
  const int result = simData.setDriveSimData4W(driveSimData);
  if (result != c_iResultOk) return result;

  drive->m_uiNbNonDrivenWheels = nonDrivenWheelCount;
  drive->m_wheelsSimData.copyFrom(wheelsSimData);
  drive->m_pActor = actor;
  drive->m_pRaySource = raySource;

  const uint32_t blocks = drive->m_wheelsSimData.m_uiNbWheels4;
  for (uint32_t b = 0; b < blocks; ++b) {
    PxVehicleWheels4DynData& dyn = drive->m_wheelsDynData.m_pWheels4DynData[b];
    const PxVehicleWheels4SimData& sim = drive->m_wheelsSimData.m_pWheels4SimData[b];
    dyn.m_pRaycastResults = nullptr;
    PxVehicleConstraintData& data = dyn.m_pVehicleConstraints->m_data;
    const uint32_t spring = data.m_uiSuspLimitSpring;
    const float stiffness = data.m_fSuspLimitStiffness, damping = data.m_fSuspLimitDamping;
    data = PxVehicleConstraintData{};
    data.m_uiSuspLimitSpring = spring;
    data.m_fSuspLimitStiffness = stiffness;
    data.m_fSuspLimitDamping = damping;
    for (uint32_t j = 0; j < 4; ++j) {
      data.m_aSuspTravelDirections[j] = sim.m_suspDownwardTravelDirections[j];
      data.m_aSuspForceAppOffsets[j] = sim.m_suspForceAppPointOffsets[j];
      data.m_aTireForceAppOffsets[j] = sim.m_tireForceAppPointOffsets[j];
    }
    dyn.m_pVehicleConstraints->markDirty();
  }
  const void** shaderData = drive->m_wheelsDynData.m_pTireForceCalculator->m_ppShaderData;
  for (uint32_t i = 0; i < 4 * blocks; ++i) {
    shaderData[i] = i < wheels ? &drive->m_wheelsSimData.m_pWheels4SimData[i / 4].m_tires[i % 4] : nullptr;
    if (i >= wheels) drive->m_wheelsSimData.m_uiActiveWheelsBitmap &= ~(1u << i);
  }
  const PxVehicleTransform cmLocal = actor->getCMassLocalPose();
  for (uint32_t i = 0; i < wheels; ++i) {
    const uint8_t shape = drive->m_wheelsSimData.m_pWheels4SimData[i / 4].m_auiWheelShapeMap[i % 4];
    if (shape == c_uiNoWheelShape) continue;
    const Math::Vector3 offset = drive->m_wheelsSimData.m_pWheels4SimData[i / 4].m_wheelCentreOffsets[i % 4];
    actor->setShapeLocalPose(shape, PxVehicleTransform(cmLocal.q, cmLocal.p + offset));
  }
  drive->m_driveSimData = simData;
  drive->setHooks(hooks, hookUser);
  drive->m_bSetUp = 1;
  return c_iResultOk;
}

void PxVehicleDrive4W::setToRestState() {
  if (m_pActor != nullptr && !m_pActor->isKinematic() && !m_pActor->isSimulationDisabled()) m_pActor->resetMotion();
  for (uint32_t b = 0; b < m_wheelsDynData.m_uiNbWheels4; ++b) m_wheelsDynData.m_pWheels4DynData[b].setToRestState();
  m_driveDynData.setToRestState();
}

// ---- Model globals ---------------------------------------------------------------

const PxVehicleModelGlobals& getVehicleModelGlobals() { return g_vehicleModelGlobals; }

int initVehicleModel(float toleranceLength) {
  if (!(Finite(toleranceLength) && toleranceLength > 0.0f))
    return Refuse("initVehicleModel", "the tolerance length is not positive");
  PxVehicleModelGlobals& g = g_vehicleModelGlobals;
  g.m_fToleranceLength = toleranceLength;
  g.m_fMinLatSpeedForTireModel = toleranceLength;
  g.m_fStickyThresholdSpeed = toleranceLength;
  g.m_fWheelAngleBlendThreshold = 5.0f * toleranceLength;
  g.m_fRecipWheelAngleBlendThreshold = 1.0f / (5.0f * toleranceLength);
  return c_iResultOk;
}

void closeVehicleModel() {
  PxVehicleModelGlobals& g = g_vehicleModelGlobals;
  g.m_fToleranceLength = 0.0f;
  g.m_fMinLatSpeedForTireModel = 0.0f;
  g.m_fStickyThresholdSpeed = 0.0f;
  g.m_fWheelAngleBlendThreshold = 0.0f;
  g.m_fRecipWheelAngleBlendThreshold = 0.0f;
}

namespace {

// The index of the exactly +1/-1 component of an otherwise zero vector, and that component.
void FindAxis(const Math::Vector3& v, int32_t& axis, float& sign) {
  axis = -1;
  sign = 0.0f;
  for (int i = 0; i < 3; ++i) {
    const float a = v[i], b = v[(i + 1) % 3], c = v[(i + 2) % 3];
    if ((a == 1.0f || a == -1.0f) && b == 0.0f && c == 0.0f) {
      axis = i;
      sign = a;
    }
  }
}

}  // namespace

int setBasisVectors(const Math::Vector3& up, const Math::Vector3& forward) {
  if (!Finite(up) || !Finite(forward)) return Refuse("setBasisVectors", "a vector is not finite");
  PxVehicleModelGlobals& g = g_vehicleModelGlobals;
  g.m_up = up;
  g.m_forward = forward;
  g.m_right = up.Cross(forward);
  FindAxis(g.m_up, g.m_iUpAxis, g.m_fUpSign);
  FindAxis(g.m_forward, g.m_iForwardAxis, g.m_fForwardSign);
  FindAxis(g.m_right, g.m_iRightAxis, g.m_fRightSign);
  return c_iResultOk;
}

int setUpdateMode(uint32_t mode) {
  if (mode > c_uiVehicleUpdateAcceleration) return Refuse("setUpdateMode", "the mode is neither 0 nor 1");
  g_vehicleModelGlobals.m_uiUpdateMode = mode;
  return c_iResultOk;
}

// ---- Sprung masses -----------------------------------------------------------------

namespace {

constexpr uint32_t c_uiMaxSprungMassSystem = 21;

// Solves a·x = b (n unknowns, row-major a) by Gaussian elimination with
// partial pivoting; false when a pivot is negligible against the matrix.
bool SolveLinearSystem(double* a, double* b, uint32_t n, double* x) {
  double scale = 0.0;
  for (uint32_t i = 0; i < n * n; ++i) scale = std::fmax(scale, std::fabs(a[i]));
  if (!(scale > 0.0)) return false;
  const double tiny = scale * 1e-9;
  for (uint32_t col = 0; col < n; ++col) {
    uint32_t pivot = col;
    for (uint32_t row = col + 1; row < n; ++row)
      if (std::fabs(a[row * n + col]) > std::fabs(a[pivot * n + col])) pivot = row;
    if (!(std::fabs(a[pivot * n + col]) > tiny)) return false;
    if (pivot != col) {
      for (uint32_t k = 0; k < n; ++k) std::swap(a[col * n + k], a[pivot * n + k]);
      std::swap(b[col], b[pivot]);
    }
    for (uint32_t row = col + 1; row < n; ++row) {
      const double f = a[row * n + col] / a[col * n + col];
      if (f == 0.0) continue;
      for (uint32_t k = col; k < n; ++k) a[row * n + k] -= f * a[col * n + k];
      b[row] -= f * b[col];
    }
  }
  for (uint32_t row = n; row-- > 0;) {
    double sum = b[row];
    for (uint32_t k = row + 1; k < n; ++k) sum -= a[row * n + k] * x[k];
    x[row] = sum / a[row * n + row];
    if (!std::isfinite(x[row])) return false;
  }
  return true;
}

}  // namespace

int computeSprungMasses(uint32_t count, const Math::Vector3* coordinates, const Math::Vector3& centreOfMass,
                        float totalMass, uint32_t gravityAxis, float* outMasses) {
  const char* function = "computeSprungMasses";
  if (coordinates == nullptr || outMasses == nullptr) return Refuse(function, "no coordinates or no output");
  if (count == 0 || count + 3 > c_uiMaxSprungMassSystem) return Refuse(function, "the count is not 1..18");
  if (gravityAxis > 2) return Refuse(function, "the gravity axis is not 0, 1 or 2");
  if (!Finite(totalMass) || !Finite(centreOfMass)) return Refuse(function, "the mass or the centre is not finite");
  const uint32_t used = count == 2 ? 4 : count;
  for (uint32_t i = 0; i < used; ++i)
    if ((count != 2 || i == 1 || i == 3) && !Finite(coordinates[i]))
      return Refuse(function, "a coordinate is not finite");

  const int u = static_cast<int>((gravityAxis + 1) % 3), v = static_cast<int>((gravityAxis + 2) % 3);
  const double M = totalMass;
  if (count == 1) {
    outMasses[0] = totalMass;
    return c_iResultOk;
  }
  if (count == 2) {
    const double au = coordinates[1][u], av = coordinates[1][v];
    const double du = coordinates[3][u] - au, dv = coordinates[3][v] - av;
    const double d = std::sqrt(du * du + dv * dv);
    if (!(d > 0.0)) return Refuse(function, "the two wheel points coincide");
    const double t = ((centreOfMass[u] - au) * du + (centreOfMass[v] - av) * dv) / d;
    outMasses[1] = static_cast<float>(M * (d - t) / d);
    outMasses[3] = static_cast<float>(M * t / d);
    return c_iResultOk;
  }

  const uint32_t n = count == 3 ? 3 : count + 3;
  double a[c_uiMaxSprungMassSystem * c_uiMaxSprungMassSystem] = {};
  double b[c_uiMaxSprungMassSystem] = {};
  double x[c_uiMaxSprungMassSystem] = {};
  // The three balance rows: moments about both horizontal axes, and the total.
  const uint32_t balance = count == 3 ? 0 : count;
  for (uint32_t i = 0; i < count; ++i) {
    a[(balance + 0) * n + i] = coordinates[i][u];
    a[(balance + 1) * n + i] = coordinates[i][v];
    a[(balance + 2) * n + i] = 1.0;
  }
  b[balance + 0] = M * centreOfMass[u];
  b[balance + 1] = M * centreOfMass[v];
  b[balance + 2] = M;
  if (count > 3) {
    // Stationarity of sum (m_i - M/n)^2 under the balance: one row per mass.
    for (uint32_t i = 0; i < count; ++i) {
      a[i * n + i] = 2.0;
      a[i * n + count + 0] = coordinates[i][u];
      a[i * n + count + 1] = coordinates[i][v];
      a[i * n + count + 2] = 1.0;
      b[i] = 2.0 * M / count;
    }
  }
  if (!SolveLinearSystem(a, b, n, x)) return Refuse(function, "the wheel layout gives a singular system");
  for (uint32_t i = 0; i < count; ++i) outMasses[i] = static_cast<float>(x[i]);
  return c_iResultOk;
}

}  // namespace Arvenne::Racing
