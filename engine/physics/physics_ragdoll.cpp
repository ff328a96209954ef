#include "engine/physics/physics_ragdoll.h"

namespace Arvenne::Physics {

float RagDoll::s_fMaxDrive = 50000.0f;
uint32_t RagDoll::s_uiDefaultSolverPositionIterationCount = 8;
uint32_t RagDoll::s_uiDefaultSolverVelocityIterationCount = 4;

}  // namespace Arvenne::Physics
