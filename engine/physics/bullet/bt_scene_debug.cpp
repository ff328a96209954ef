#include "engine/physics/bullet/bt_scene_debug.h"

#include <algorithm>
#include <cmath>

#include "engine/graphics/render_utils.h"
#include "engine/math/geometry.h"
#include "engine/physics/bullet/bt_actor_wrapper.h"
#include "engine/physics/bullet/bt_scene_wrapper.h"
#include "engine/physics/bullet/bt_shape_wrappers.h"
#include "engine/physics/physics_engine.h"
#include "engine/physics/physics_material.h"
#include "engine/physics/physics_shape.h"

namespace Arvenne::Physics {

using Math::Matrix34;
using Math::Vector3;

namespace SceneDebug {

namespace {

// Meshes with more corners than this are not drawn (the cooker's hull limit).
constexpr int c_iMaxDrawnHullVertices = 255;

// The shape's pose in the world: the actor's pose (no scale) after the
// shape's local pose.
Matrix34 WorldPose(const Shape& shape) {
  const BtActorWrapper* actor = static_cast<const BtShapeWrapper&>(shape).GetBtActor();
  if (actor == nullptr) return shape.GetLocalPose();
  Math::Quaternion rotation;
  Vector3 position;
  actor->GetPose(rotation, position);
  return Matrix34(position, rotation, Vector3(1.0f)) * shape.GetLocalPose();
}

Math::OrientedBox BoxOf(const Matrix34& pose, const Vector3& halfExtents) {
  Math::OrientedBox box;
  for (int i = 0; i < 3; ++i) {
    const Vector3 axis = pose.GetVector(i);
    const float length = axis.Length();
    box.axis[i] = length > 0.0f ? axis / length : Vector3(i == 0 ? 1.0f : 0.0f, i == 1 ? 1.0f : 0.0f, i == 2 ? 1.0f : 0.0f);
  }
  box.center = pose.GetO();
  box.extents = halfExtents;
  return box;
}

Core::Color32 Inverse(Core::Color32 color) {
  return Core::Color32(uint8_t(255 - color.m_uiRed), uint8_t(255 - color.m_uiGreen), uint8_t(255 - color.m_uiBlue),
                       color.m_uiAlpha);
}

void DrawTriangles(Graphics::RenderUtils& utils, const Array<Vector3>& corners, const Array<Core::Color32>& colors,
                   const ShapeColors& shapeColors) {
  if (corners.empty()) return;
  utils.Begin(Graphics::PCT_TRIANGLE_LIST, true, true, nullptr, -1);
  for (int i = 0; i < corners.size(); ++i) utils.AddVertex(corners[i], colors.empty() ? shapeColors.xFill : colors[i]);
  utils.End();
  utils.Begin(Graphics::PCT_LINE_LIST, true, true, nullptr, -1);
  for (int i = 0; i + 2 < corners.size(); i += 3) {
    for (int e = 0; e < 3; ++e) {
      utils.AddVertex(corners[i + e], shapeColors.xWire);
      utils.AddVertex(corners[i + (e + 1) % 3], shapeColors.xWire);
    }
  }
  utils.End();
}

void DrawHeightField(Graphics::RenderUtils& utils, const BtHeightFieldShapeWrapper& field, const Matrix34& pose,
                     const ShapeColors& colors, const Vector3& cameraPosition, float radius) {
  const uint32_t rows = field.GetRows();
  const uint32_t columns = field.GetColumns();
  const float rowScale = field.GetRowScale();
  const float columnScale = field.GetColumnScale();
  // A spacing of 0 (or a broken one) gives no cells to measure by.
  if (!(std::fabs(rowScale) > 0.0f) || !(std::fabs(columnScale) > 0.0f) || !std::isfinite(radius) || rows < 2 ||
      columns < 2) {
    return;
  }
  Matrix34 inverse;
  if (inverse.InverseOf(nullptr, pose) == nullptr) return;
  const Vector3 local = inverse * cameraPosition;
  const double centerRow = double(local.x) / rowScale;
  const double centerColumn = -double(local.y) / columnScale;
  const double rowRange = std::fabs(double(radius) / rowScale);
  const double columnRange = std::fabs(double(radius) / columnScale);
  const auto clampIndex = [](double value, uint32_t count) {
    if (!(value > 0.0)) return uint32_t(0);
    return value >= double(count - 1) ? count - 1 : uint32_t(value);
  };
  const uint32_t r0 = clampIndex(std::floor(centerRow - rowRange), rows);
  const uint32_t r1 = clampIndex(std::ceil(centerRow + rowRange), rows);
  const uint32_t c0 = clampIndex(std::floor(centerColumn - columnRange), columns);
  const uint32_t c1 = clampIndex(std::ceil(centerColumn + columnRange), columns);
  if (r1 < r0 + 1 || c1 < c0 + 1) return;  // fewer than two rows or columns
  Array<Vector3> corners;
  Array<Core::Color32> cornerColors;
  const Core::Color32 hole = Inverse(colors.xFill);
  for (uint32_t r = r0; r < r1; ++r) {
    for (uint32_t c = c0; c < c1; ++c) {
      for (uint32_t half = 0; half < 2; ++half) {
        const uint32_t face = 2 * (r * columns + c) + half;
        Vector3 triangle[3];
        if (!field.GetCellTriangle(face, triangle)) continue;
        const bool isHole = field.GetTriangleMaterialIndex(face) == HeightFieldSample::c_uiHoleMaterial;
        for (const Vector3& corner : triangle) {
          corners.push_back(pose * corner);
          cornerColors.push_back(isHole ? hole : colors.xFill);
        }
      }
    }
  }
  DrawTriangles(utils, corners, cornerColors, colors);
}

}  // namespace

IntrospectorSettings& GetIntrospectorSettings() {
  static IntrospectorSettings s_xSettings;
  return s_xSettings;
}

const char* GetGeometryLabel(uint32_t kind) {
  switch (kind) {
    case Shape::E_SPHERE: return "eSPHERE";
    case Shape::E_PLANE: return "ePLANE";
    case Shape::E_CAPSULE: return "eCAPSULE";
    case Shape::E_BOX: return "eBOX";
    case Shape::E_CONVEX: return "eCONVEXMESH";
    case Shape::E_TRIANGLE_MESH: return "eTRIANGLEMESH";
    case Shape::E_HEIGHT_FIELD: return "eHEIGHTFIELD";
    default: return "";
  }
}

int CountTriangles(const Shape& shape) {
  switch (shape.GetKind()) {
    case Shape::E_TRIANGLE_MESH: {
      const TriangleMesh* mesh = static_cast<const BtTriangleMeshShapeWrapper&>(shape).GetMesh();
      const CookedMesh* cooked = mesh != nullptr ? mesh->GetCooked() : nullptr;
      return cooked != nullptr ? cooked->aTriangles.size() : 0;
    }
    case Shape::E_HEIGHT_FIELD: {
      const auto& field = static_cast<const BtHeightFieldShapeWrapper&>(shape);
      return int(field.GetRows() * field.GetColumns() * 2u);
    }
    case Shape::E_CONVEX: return static_cast<const BtConvexShapeWrapper&>(shape).GetPolygonSizes().size();
    default: return 0;
  }
}

bool DrawShape(Graphics::RenderUtils& utils, const Shape& shape, const ShapeColors& colors,
               const Vector3& cameraPosition, float maxDistance, float heightFieldRadius) {
  const Math::AxisBox bounds = shape.GetWorldBounds();
  Math::AxisBox inflated;
  const Vector3 center = bounds.GetCenter();
  const Vector3 half = (bounds.max - bounds.min) * (0.5f * 1.01f);
  inflated.min = center - half;
  inflated.max = center + half;
  if (inflated.GetDistance(cameraPosition) > maxDistance) return false;
  Math::OrientedBox cullBox;
  cullBox.BuildFromAxisBox(inflated);

  const Matrix34 pose = WorldPose(shape);
  switch (shape.GetKind()) {
    case Shape::E_SPHERE: {
      const Math::Sphere sphere(pose.GetO(), static_cast<const BtSphereShapeWrapper&>(shape).GetSimulatedRadius());
      utils.AddFillSphere(sphere, colors.xFill, true);
      utils.AddWireSphere(sphere, colors.xWire, true);
      return true;
    }
    case Shape::E_PLANE:
      utils.AddFillBox(BoxOf(pose, Vector3(0.5f, 100.0f, 100.0f)), c_xPlaneColor, true, true);
      return true;
    case Shape::E_CAPSULE: {
      const auto& capsule = static_cast<const BtCapsuleShapeWrapper&>(shape);
      const Vector3 axis = pose.GetVector(1).GetNormalized() * capsule.GetSimulatedHalfHeight();
      const Math::Capsule volume(pose.GetO() - axis, capsule.GetSimulatedRadius(), pose.GetO() + axis);
      utils.AddWireCapsule(volume, colors.xWire, true);
      utils.AddFillCapsule(volume, colors.xFill, true);
      return true;
    }
    case Shape::E_BOX: {
      const Math::OrientedBox box = BoxOf(pose, static_cast<const BtBoxShapeWrapper&>(shape).GetHalfExtents());
      utils.AddWireOrientedBox(box, colors.xWire, true, false);
      utils.AddFillBox(box, colors.xFill, true, false);
      return true;
    }
    case Shape::E_CONVEX: {
      const auto& convex = static_cast<const BtConvexShapeWrapper&>(shape);
      if (shape.GetUserData() == nullptr || utils.IsCull(cullBox) ||
          convex.GetHullVertexCount() > c_iMaxDrawnHullVertices) {
        return false;
      }
      const VertexArray& corners = convex.GetPolygonVertices();
      int first = 0;
      for (int size : convex.GetPolygonSizes()) {
        if (size >= 3 && first + size <= corners.size()) {
          utils.Begin(Graphics::PCT_TRIANGLE_LIST, true, true, nullptr, -1);
          for (int i = 1; i + 1 < size; ++i) {
            utils.AddVertex(pose * corners[first], colors.xFill);
            utils.AddVertex(pose * corners[first + i], colors.xFill);
            utils.AddVertex(pose * corners[first + i + 1], colors.xFill);
          }
          utils.End();
          utils.Begin(Graphics::PCT_LINE_STRIP, true, true, nullptr, -1);
          for (int i = 0; i <= size; ++i) utils.AddVertex(pose * corners[first + i % size], colors.xWire);
          utils.End();
        }
        first += size;
      }
      return true;
    }
    case Shape::E_TRIANGLE_MESH: {
      const auto& mesh = static_cast<const BtTriangleMeshShapeWrapper&>(shape);
      if (utils.IsCull(cullBox) || mesh.GetMesh() == nullptr) return false;
      VertexArray vertices;
      TriangleArray triangles;
      mesh.GetMesh()->GetMeshData(vertices, triangles);
      Array<Vector3> corners;
      for (const TriangleIndices& triangle : triangles) {
        const uint32_t indices[3] = {triangle.a, triangle.b, triangle.c};
        if (indices[0] >= uint32_t(vertices.size()) || indices[1] >= uint32_t(vertices.size()) ||
            indices[2] >= uint32_t(vertices.size())) {
          continue;
        }
        for (uint32_t index : indices) corners.push_back(pose * (vertices[int(index)] * mesh.GetMeshScale()));
      }
      DrawTriangles(utils, corners, Array<Core::Color32>(), colors);
      return true;
    }
    case Shape::E_HEIGHT_FIELD:
      DrawHeightField(utils, static_cast<const BtHeightFieldShapeWrapper&>(shape), pose, colors, cameraPosition,
                      heightFieldRadius);
      return true;
    default: return false;
  }
}

void CollectIntrospectorRows(const Scene::ActorArray& actors, const IntrospectorSettings& settings,
                             Array<IntrospectorRow>& rows, IntrospectorTotals& totals, Graphics::RenderUtils* utils,
                             const Vector3& cameraPosition, float maxDistance) {
  rows.clear();
  totals = IntrospectorTotals();
  for (Actor* actor : actors) {
    if (actor == nullptr) continue;
    ++totals.iActors;
    totals.iShapes += actor->ShapeCount();
    const bool isStatic = !actor->IsDynamic();
    const bool selected = actor->IsSelected();
    if (isStatic ? !settings.bListStatic : !settings.bListDynamic) continue;
    IntrospectorRow collapsed;
    collapsed.pActor = actor;
    collapsed.bStatic = isStatic;
    bool any = false;
    for (Shape* shape : actor->GetShapes()) {
      const uint32_t kind = shape->GetKind();
      if (kind >= 8 || !settings.abGeometry[kind]) continue;
      const int triangles = CountTriangles(*shape);
      if (selected) {
        ++totals.iSelectedShapes;
        totals.iSelectedTriangles += triangles;
        if (utils != nullptr) DrawShape(*utils, *shape, c_xSelectedColors, cameraPosition, maxDistance, 0.0f);
      }
      if (settings.bCollapse) {
        const char* label = GetGeometryLabel(kind);
        if (!any) {
          collapsed.sType = label;
        } else if (collapsed.sType != label) {
          collapsed.sType = "MULTIPLE";
        }
        ++collapsed.iShapes;
        collapsed.iTriangles += triangles;
      } else {
        IntrospectorRow& row = rows.emplace_back();
        row.pActor = actor;
        row.bStatic = isStatic;
        row.sType = GetGeometryLabel(kind);
        row.iShapes = 1;
        row.iTriangles = triangles;
      }
      any = true;
    }
    if (selected && any) ++totals.iSelectedActors;
    if (settings.bCollapse && any) rows.push_back(collapsed);
  }
  const bool byTriangles = settings.iOrder == IntrospectorSettings::ORDER_TRIANGLES;
  std::stable_sort(rows.begin(), rows.end(), [byTriangles](const IntrospectorRow& a, const IntrospectorRow& b) {
    return byTriangles ? a.iTriangles > b.iTriangles : a.iShapes > b.iShapes;
  });
}

}  // namespace SceneDebug

using namespace SceneDebug;

void BtSceneWrapper::RenderDebug(bool flag, const Vector3& cameraPosition) {
  Scene::RenderDebug(flag, cameraPosition);
  Graphics::RenderUtils* utils = Graphics::GetRenderUtils();
  const Engine* engine = GetEngine();
  if (utils == nullptr || engine == nullptr) return;
  const int typeFilter = engine->GetTypeFilter();
  const int stateFilter = engine->GetDynamicStateFilter();
  const uint32_t groups = engine->GetCollisionGroupFilter().GetValue();
  const bool allShapes = engine->GetOverrideActorDebugRender();
  const bool markMaterials = engine->GetShowDefaultPhysicalMaterials();
  const bool showPositions = engine->GetShowGlobalPose();
  const bool colorful = engine->GetColorfulMesh();
  const float heightFieldRadius = engine->GetDisplaySize();
  Material* defaultMaterial = GetDefaultMaterial();
  const auto inGroups = [groups](const Shape& shape) {
    const uint32_t group = shape.GetFilterData().word0;
    return group < 32 && ((groups >> group) & 1u) != 0;
  };

  for (Actor* actor : GetActors()) {
    if (actor == nullptr) continue;
    const bool isStatic = !actor->IsDynamic();
    const bool asleep = isStatic || actor->IsSleeping();
    if (!actor->IsDebugRenderEnabled()) {
      const bool kindShown = (typeFilter & (isStatic ? Engine::E_SHOW_STATIC : Engine::E_SHOW_DYNAMIC)) != 0;
      const bool stateShown = stateFilter == Engine::E_STATE_ALL || (stateFilter == Engine::E_STATE_AWAKE && !asleep) ||
                              (stateFilter == Engine::E_STATE_SLEEP && asleep);
      if (!kindShown || !stateShown) continue;
    }
    ShapeColors colors = isStatic ? c_xStaticColors : (asleep ? c_xAsleepColors : c_xAwakeColors);
    if (markMaterials) {
      for (Shape* shape : actor->GetShapes()) {
        Material* material = shape->GetMaterial();
        if (inGroups(*shape) && (material == nullptr || material == defaultMaterial)) {
          colors = c_xDefaultMaterialColors;
          break;
        }
      }
    }
    const Vector3 position = actor->GetWorldPositionDirectly();
    if (actor->IsDebugRenderNameEnabled()) {
      if (isStatic) {
        utils->Printf3D(position, Graphics::Color(1.0f, 0.0f, 0.0f), 1.0f, "%s STATIC", actor->GetName());
      } else {
        const Graphics::Color color = asleep ? Graphics::Color(0.5f, 0.5f, 0.5f) : Graphics::Color(1.0f, 1.0f, 1.0f);
        utils->Printf3D(position, color, 1.0f, "%s (%.2f Kg)", actor->GetName(), double(actor->GetMass()));
      }
    }
    if (showPositions) utils->AddWireSphere(position, 1.0f, c_xPositionColor, true);
    for (Shape* shape : actor->GetShapes()) {
      if (!inGroups(*shape) || shape->GetFlag(Shape::E_TRIGGER)) continue;
      if (!allShapes && !shape->GetFlag(Shape::E_VISUALIZATION)) continue;
      ShapeColors shapeColors = colors;
      if (colorful) {
        // Neighbouring shapes get unrelated colours from their addresses.
        const uint64_t hash = uint64_t(reinterpret_cast<uintptr_t>(shape)) * 99194853094755497ull;
        const uint8_t red = uint8_t(hash >> 16), green = uint8_t(hash >> 24), blue = uint8_t(hash >> 32);
        shapeColors = {Core::Color32(red, green, blue, 64), Core::Color32(red, green, blue, 192)};
      }
      DrawShape(*utils, *shape, shapeColors, cameraPosition, GetDebugMaxDistance(), heightFieldRadius);
    }
  }
}

bool BtSceneWrapper::Introspector(Vector3* focus, const Vector3& cameraPosition) {
  return DrawIntrospector(GetActors(), focus, cameraPosition, GetDebugMaxDistance());
}

}  // namespace Arvenne::Physics
