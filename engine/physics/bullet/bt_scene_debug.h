// The physics scene's developer views: RenderDebug draws the actors' shapes
// with the debug primitives; the introspector lists the actors with their
// shape and triangle counts and lets the developer select them. What both
// share lives here: the colours, the static settings of the introspector, the
// drawing of one shape, and the rows of the list, computed by one function so
// that the window and the tests read the same rows.
#pragma once

#include <cstdint>

#include "engine/core/array.h"
#include "engine/core/color32.h"
#include "engine/core/string.h"
#include "engine/math/vector.h"
#include "engine/physics/physics_scene.h"

namespace Arvenne::Graphics {
class RenderUtils;
}

namespace Arvenne::Physics {

class Material;
class Shape;

namespace SceneDebug {

struct ShapeColors {
  Core::Color32 xFill;
  Core::Color32 xWire;
};

inline constexpr ShapeColors c_xStaticColors{Core::Color32(192, 32, 32, 64), Core::Color32(192, 32, 32, 192)};
inline constexpr ShapeColors c_xAwakeColors{Core::Color32(32, 192, 32, 64), Core::Color32(32, 192, 32, 192)};
inline constexpr ShapeColors c_xAsleepColors{Core::Color32(64, 64, 64, 64), Core::Color32(64, 64, 64, 192)};
inline constexpr ShapeColors c_xDefaultMaterialColors{Core::Color32(191, 32, 191, 64),
                                                      Core::Color32(191, 32, 191, 192)};
inline constexpr ShapeColors c_xSelectedColors{Core::Color32(192, 32, 32, 64), Core::Color32(192, 32, 32, 192)};
inline constexpr Core::Color32 c_xPlaneColor(255, 0, 0, 128);
inline constexpr Core::Color32 c_xPositionColor(255, 0, 0, 255);

// The introspector's own settings (kept between frames, edited in its window).
struct IntrospectorSettings {
  // By Shape::Kind (index 0 unused): sphere, plane, capsule, box, convex on,
  // triangle meshes off, height fields on.
  bool abGeometry[8] = {false, true, true, true, true, false, true, true};
  bool bCollapse = true;
  bool bListStatic = true;
  bool bListDynamic = true;
  bool bFocusOnSelect = false;
  enum Order : int { ORDER_SHAPES = 0, ORDER_TRIANGLES = 1 };
  int iOrder = ORDER_SHAPES;
};
IntrospectorSettings& GetIntrospectorSettings();

// One line of the introspector's list: an actor (collapsed) or one shape.
struct IntrospectorRow {
  Actor* pActor = nullptr;
  bool bStatic = false;
  String sType;  // "eBOX" ..., or "MULTIPLE"
  int iShapes = 0;
  int iTriangles = 0;
};

struct IntrospectorTotals {
  int iActors = 0;
  int iShapes = 0;
  int iSelectedActors = 0;
  int iSelectedShapes = 0;
  int iSelectedTriangles = 0;
};

// The label of a geometry kind ("eSPHERE" ...), "" for none.
const char* GetGeometryLabel(uint32_t kind);
// Triangles a shape counts for in the list: a triangle mesh's, two per
// height-field cell sample (rows × columns × 2), a convex hull's polygons.
int CountTriangles(const Shape& shape);

// The rows of the list in their order, and the totals. With `utils`, the
// shapes of selected actors are drawn in the selection colours.
void CollectIntrospectorRows(const Scene::ActorArray& actors, const IntrospectorSettings& settings,
                             Array<IntrospectorRow>& rows, IntrospectorTotals& totals, Graphics::RenderUtils* utils,
                             const Math::Vector3& cameraPosition, float maxDistance);

// Draws one shape; false when it is beyond `maxDistance` from the camera
// (measured to the nearest point of its bounds) or has nothing to draw.
// `heightFieldRadius`: the part of a height field drawn around the camera.
bool DrawShape(Graphics::RenderUtils& utils, const Shape& shape, const ShapeColors& colors,
               const Math::Vector3& cameraPosition, float maxDistance, float heightFieldRadius);

// The introspector's window in the current ImGui window: its settings, the
// totals and the list; clicking a row toggles the actor's selection. True
// when an actor was just selected with "Focus on Select" on (its position
// then in `focus`).
bool DrawIntrospector(const Scene::ActorArray& actors, Math::Vector3* focus, const Math::Vector3& cameraPosition,
                      float maxDistance);

}  // namespace SceneDebug
}  // namespace Arvenne::Physics
