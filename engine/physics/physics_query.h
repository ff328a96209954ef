// Hit records and filter values of the physics queries.
//
// Every scene query filters shapes by collision group and, optionally, by
// surface material: a shape can be hit when its group's bit is set in the
// group mask and, unless the material mask is 0xFFFFFFFF (any material), its
// surface mask shares a bit with the material mask. A height field is
// filtered triangle by triangle: a triangle whose own material fails the
// material mask is passed through as if it were not there.
#pragma once

#include <cstdint>

#include "engine/math/vector.h"

namespace Arvenne::Physics {

class Actor;
class Shape;
struct BtActorUserData;

// Which actors' shapes a query sees.
enum ShapesType : uint32_t {
  E_STATIC_SHAPES = 1u << 0,
  E_DYNAMIC_SHAPES = 1u << 1,
  E_ALL_SHAPES = E_STATIC_SHAPES | E_DYNAMIC_SHAPES,
};

// Material mask of a query that takes any surface.
constexpr uint32_t c_uiAnyMaterial = 0xFFFFFFFFu;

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

struct SweepHit {
  // What the hit actor's collision object carries (its engine actor and the
  // game's actor).
  const BtActorUserData* m_pActorUserData = nullptr;
  Actor* m_pActor = nullptr;
  Shape* m_pShape = nullptr;
  // The contact point.
  Math::Vector3 m_vPosition{0.0f, 0.0f, 0.0f};
  // Centre of the swept shape at the time of impact.
  Math::Vector3 m_vCenter{0.0f, 0.0f, 0.0f};
  Math::Vector3 m_vNormal{0.0f, 0.0f, 0.0f};
  float m_fDistance = 0.0f;
  // Triangle of a mesh or height field; 0 for the other kinds.
  uint32_t m_uiFaceIndex = 0;
  uint32_t m_uiGroup = 0;
  uint32_t m_uiMaterialMask = 0;
};

}  // namespace Arvenne::Physics
