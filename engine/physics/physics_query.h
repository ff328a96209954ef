// Hit records of the physics queries.
#pragma once

#include <cstdint>

#include "engine/math/vector.h"

namespace Arvenne::Physics {

class Actor;
class Shape;

struct RaycastHit {
  Actor* m_pActor = nullptr;
  Shape* m_pShape = nullptr;
  Math::Vector3 m_vPosition{0.0f, 0.0f, 0.0f};
  Math::Vector3 m_vNormal{0.0f, 0.0f, 0.0f};
  // Triangle of a mesh or height field; 0 for the other kinds.
  uint32_t m_uiFaceIndex = 0;
  float m_fDistance = 0.0f;
  // Filter words 0 and 1 of the hit shape (a height field: the hit triangle's
  // material mask).
  uint32_t m_uiGroup = 0;
  uint32_t m_uiMaterialMask = 0;
};

}  // namespace Arvenne::Physics
