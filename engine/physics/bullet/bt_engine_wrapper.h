// Arvenne::Physics::BtEngineWrapper - the physics engine over Bullet.
//
// Bullet has no SDK object to create: what the engine brings up is the
// routing of Bullet's memory through the engine allocator (tag OT_PhysX,
// installed once per process, before Bullet allocates anything) and the
// tolerance scale the scenes derive their thresholds from. The engine's
// debug settings and scene list are the base's.
#pragma once

#include <cstdint>

#include "engine/physics/physics_engine.h"

namespace Arvenne::Physics {

class BtEngineWrapper : public Engine {
 public:
  // The scale of a typical object: lengths in metres, masses in kilograms,
  // speeds in metres per second. Thresholds are fractions of it.
  struct ToleranceScale {
    float m_fLength = 1.0f;
    float m_fMass = 1000.0f;
    float m_fSpeed = 10.0f;
  };

  BtEngineWrapper();
  ~BtEngineWrapper() override;

  uint32_t SizeOf() const override { return sizeof(BtEngineWrapper); }
  // Logs its start, installs the allocator routing and registers the engine
  // as the process's; 0.
  int Create(const EngineDesc* desc) override;

  const ToleranceScale& GetToleranceScale() const { return m_xToleranceScale; }

  // The engine of the process, null before Create and after destruction.
  static BtEngineWrapper* GetInstance() { return s_pInstance; }

 private:
  ToleranceScale m_xToleranceScale;

  static BtEngineWrapper* s_pInstance;
};

// Routes Bullet's allocations through the engine allocator. The first call
// installs the routing; later calls do nothing.
void HookBulletAllocator();

// The back end's messages, by the simulator's error codes: 1 debug
// information, 2 debug warning, 128 performance warning, 4, 8, 16, 32 and 64
// errors (invalid parameter, invalid operation, out of memory, internal,
// abort). Any other code is not logged.
class BtArvenneErrorCallback {
 public:
  enum ErrorCode : int32_t {
    E_NO_ERROR = 0,
    E_DEBUG_INFO = 1,
    E_DEBUG_WARNING = 2,
    E_INVALID_PARAMETER = 4,
    E_INVALID_OPERATION = 8,
    E_OUT_OF_MEMORY = 16,
    E_INTERNAL_ERROR = 32,
    E_ABORT = 64,
    E_PERF_WARNING = 128,
  };
  static void reportError(int32_t code, const char* message, const char* file, int line);
};

}  // namespace Arvenne::Physics
