// The deformer's set-up: the car's geometry as the CPU sees it (global
// numbering, car-space positions, triangle adjacency, lattice coordinates),
// the main-memory deformation texture, the per-car setup file, and the
// "MeshDeformer" debug menu with the debug drawing.
#include <algorithm>
#include <cmath>

#include "engine/core/color.h"
#include "engine/core/log.h"
#include "engine/cvar/menu_debug.h"
#include "engine/filesystem/path.h"
#include "engine/gameservices/actor.h"
#include "engine/gameservices/physics/car_deformer.h"
#include "engine/gameservices/physics/shape_collider.h"
#include "engine/graphics/render_utils.h"
#include "engine/lua/lua_object.h"
#include "engine/lua/lua_script.h"
#include "engine/math/geometry.h"
#include "engine/math/transform.h"
#include "engine/physics/physics_mesh.h"

namespace Arvenne::GameServices {

namespace {

constexpr int c_iResultFail = 0x10000;
constexpr int c_iResultRange = 0x10001;
constexpr int c_iResultMissing = 0x10002;
constexpr uint32_t c_uiPositionStride = 16;
// Four 16-bit components a normal.
constexpr uint32_t c_uiNormalStride = 8;

// The limiters' palette, taken in turn by limiters without a colour.
constexpr Core::Color32 c_aPalette[7] = {Core::O_RED,     Core::O_GREEN,           Core::O_BLUE,
                                         Core::O_MAGENTA, Core::Color32(0, 255, 255), Core::O_YELLOW,
                                         Core::Color32(0, 0, 0)};

bool ReadNumber(const LuaPlus::LuaObject& table, const char* key, float& out) {
  const LuaPlus::LuaObject value = table.RawGetByName(key);
  if (!value.IsNumber()) return false;
  out = value.GetFloat();
  return true;
}

// A limiter's colour: all three keys as integers, else the next palette entry.
Core::Color32 LimiterColor(const LuaPlus::LuaObject& table, int& palette) {
  const LuaPlus::LuaObject r = table.RawGetByName("ColorR"), g = table.RawGetByName("ColorG"),
                           b = table.RawGetByName("ColorB");
  if (r.IsNumber() && g.IsNumber() && b.IsNumber()) {
    auto channel = [](const LuaPlus::LuaObject& v) { return static_cast<uint8_t>(std::clamp(v.GetInteger(), 0, 255)); };
    return Core::Color32(channel(r), channel(g), channel(b), 255);
  }
  const Core::Color32 color = c_aPalette[palette % 7];
  ++palette;
  return color;
}

// The box corners and triangles of a box collider of that size.
void BoxGeometry(const Math::Vector3& size, Array<Math::Vector3>& vertices, Array<uint32_t>& indices) {
  const Math::Vector3 h = size * 0.5f;
  for (int i = 0; i < 8; ++i)
    vertices.push_back(Math::Vector3((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z));
  static constexpr uint32_t c_auiFaces[36] = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                                              2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
  for (uint32_t index : c_auiFaces) indices.push_back(index);
}

}  // namespace

// ---- geometry ------------------------------------------------------------------------------

int CarDeformer::BuildGeometries() {
  m_aGeometries.clear();
  Actor* car = GetOwner();
  float determinant = 0.0f;
  for (const String& name : m_aDeformableNodeNames) {
    Actor* child = car->FindChild(name);
    if (child == nullptr) {
      QV_LOG_ERROR(Core::LOG_PHYSIC, "CarDeformer::Init", "Cannot find deformable node %s", name.c_str());
      continue;
    }
    DeformerGeometry geometry;
    geometry.m_sNodeName = name;
    if (BoxCollider* box = child->GetComponent<BoxCollider>()) {
      BoxGeometry(box->GetSize(), geometry.m_aVertices, geometry.m_aIndices);
    } else if (ConvexCollider* convex = child->GetComponent<ConvexCollider>();
               convex != nullptr && convex->GetConvexMesh() != nullptr && convex->GetConvexMesh()->GetCooked()) {
      const Physics::CookedMesh* cooked = convex->GetConvexMesh()->GetCooked();
      for (const Math::Vector3& v : cooked->aVertices) geometry.m_aVertices.push_back(v);
      for (const Physics::TriangleIndices& t : cooked->aTriangles) {
        geometry.m_aIndices.push_back(t.a);
        geometry.m_aIndices.push_back(t.b);
        geometry.m_aIndices.push_back(t.c);
      }
    } else {
      QV_LOG_ERROR(Core::LOG_PHYSIC, "CarDeformer::Init", "Node %s is not a mesh!", name.c_str());
      continue;
    }
    geometry.m_mNodeToCar = NodeToCar(child->GetNode());
    geometry.m_mCarToNode.InverseOf(&determinant, geometry.m_mNodeToCar);
    m_aGeometries.push_back(geometry);
  }
  // Geometries with blend-mesh data come first in the global numbering; the
  // stand-in geometries carry none.
  m_iVertexCount = 0;
  m_iBlendVertexCount = 0;
  m_iIndexCount = 0;
  for (DeformerGeometry& geometry : m_aGeometries) {
    geometry.m_iBaseVertex = m_iVertexCount;
    geometry.m_iBaseIndex = m_iIndexCount;
    geometry.m_uiPositionOffset = static_cast<uint32_t>(m_iVertexCount) * c_uiPositionStride;
    geometry.m_uiNormalOffset = static_cast<uint32_t>(m_iVertexCount) * c_uiNormalStride;
    m_iVertexCount += geometry.m_aVertices.size();
    m_iIndexCount += geometry.m_aIndices.size();
    if (geometry.m_bBlendMesh) m_iBlendVertexCount += geometry.m_aVertices.size();
  }
  m_aPositions.clear();
  m_aMeshIndices.clear();
  m_aVertexTriangleCounts.clear();
  m_aVertexTriangleOffsets.clear();
  m_aVertexTriangleLists.clear();
  m_aPositions.resize(m_iVertexCount);
  m_aVertexTriangleCounts.resize(m_iVertexCount, 0u);
  m_aVertexTriangleOffsets.resize(m_iVertexCount, 0u);
  // The lists' buffer is padded to whole groups of 256 like every buffer the
  // normal pass reads; the padding holds free slots (−1).
  m_aVertexTriangleLists.resize(m_iIndexCount + 256 - m_iIndexCount % 256, -1);
  for (const DeformerGeometry& geometry : m_aGeometries) {
    const int vertices = geometry.m_aVertices.size();
    for (int v = 0; v < vertices; ++v) {
      const Math::Vector3 p = geometry.m_mNodeToCar * geometry.m_aVertices[v];
      AddPointToAABB(p);
      m_aPositions[geometry.m_iBaseVertex + v] = Math::Vector4(p, 0.0f);
    }
    bool valid = true;
    for (uint32_t index : geometry.m_aIndices) {
      if (index >= static_cast<uint32_t>(vertices)) valid = false;
      m_aMeshIndices.push_back(static_cast<uint32_t>(geometry.m_iBaseVertex) + index);
    }
    if (!valid) {
      QV_LOG_ERROR(Core::LOG_PHYSIC, "CarDeformer::Init", "Node %s has indices past its vertices",
                   geometry.m_sNodeName.c_str());
      return c_iResultFail;
    }
    for (uint32_t index : geometry.m_aIndices) ++m_aVertexTriangleCounts[geometry.m_iBaseVertex + static_cast<int>(index)];
    uint32_t running = static_cast<uint32_t>(geometry.m_iBaseIndex);
    for (int v = 0; v < vertices; ++v) {
      m_aVertexTriangleOffsets[geometry.m_iBaseVertex + v] = running;
      running += m_aVertexTriangleCounts[geometry.m_iBaseVertex + v];
    }
    const int triangles = geometry.m_aIndices.size() / 3;
    for (int t = 0; t < triangles; ++t) {
      const int32_t global = geometry.m_iBaseIndex / 3 + t;
      for (int k = 0; k < 3; ++k) {
        const int vertex = geometry.m_iBaseVertex + static_cast<int>(geometry.m_aIndices[t * 3 + k]);
        const uint32_t first = m_aVertexTriangleOffsets[vertex];
        for (uint32_t slot = first; slot < first + m_aVertexTriangleCounts[vertex]; ++slot) {
          if (m_aVertexTriangleLists[static_cast<int>(slot)] == -1) {
            m_aVertexTriangleLists[static_cast<int>(slot)] = global;
            break;
          }
        }
      }
    }
  }
  return 0;
}

void CarDeformer::ComputeVertexCoordinates() {
  const int count[3] = {std::max(m_aiGrid[0], 1), std::max(m_aiGrid[1], 1), std::max(m_aiGrid[2], 1)};
  const Math::Vector3 extent = m_vMax - m_vMin;
  m_aVertexTrilinear.resize(m_aPositions.size());
  for (int v = 0; v < m_aPositions.size(); ++v) {
    const Math::Vector3 p = m_aPositions[v].XYZ();
    Math::Vector3 coordinate;
    for (int a = 0; a < 3; ++a) {
      const float g = extent[a] > 0.0f ? (p[a] - m_vMin[a]) / extent[a] : 0.0f;
      coordinate[a] = (g * static_cast<float>(count[a]) + 0.5f) / static_cast<float>(count[a] + 1);
    }
    m_aVertexTrilinear[v] = coordinate;
  }
}

int CarDeformer::UpdateDeformerTexture() {
  const int n = m_aControlPoints.size();
  if (m_aTexels.size() != n) return c_iResultFail;
  // The control points are stored in the texture's own order: x fastest,
  // then y, then z.
  for (int i = 0; i < n; ++i) {
    const float damage = s_bOverrideDamage ? s_fOverridedDamage : std::min(m_aDisplacementTexture[i], 1.0f);
    m_aTexels[i] = Math::Vector4(m_aControlPoints[i].XYZ(), damage);
  }
  return 0;
}

// ---- the setup file --------------------------------------------------------------------------

bool CarDeformer::ReadLimiters(const void* tablePointer, bool spheres) {
  const LuaPlus::LuaObject& table = *static_cast<const LuaPlus::LuaObject*>(tablePointer);
  int palette = 0;
  if (spheres) m_aSphereLimiters.clear();
  else m_aBoxLimiters.clear();
  const int count = static_cast<int>(table.GetCount());
  for (int i = 1; i <= count; ++i) {
    const LuaPlus::LuaObject entry = table.RawGetByIndex(i);
    if (!entry.IsTable()) continue;
    if (spheres) {
      SphereLimiter sphere;
      if (!ReadNumber(entry, "PositionX", sphere.m_vCenter.x) || !ReadNumber(entry, "PositionY", sphere.m_vCenter.y) ||
          !ReadNumber(entry, "PositionZ", sphere.m_vCenter.z) || !ReadNumber(entry, "Radius", sphere.m_fRadius) ||
          !ReadNumber(entry, "MaxDeformationAtCenter", sphere.m_fMaxDeformationAtCenter))
        return false;
      sphere.m_xColor = LimiterColor(entry, palette);
      m_aSphereLimiters.push_back(sphere);
      continue;
    }
    Math::Vector3 position, rotation, scale;
    float maximum = 0.0f;
    if (!ReadNumber(entry, "PositionX", position.x) || !ReadNumber(entry, "PositionY", position.y) ||
        !ReadNumber(entry, "PositionZ", position.z) || !ReadNumber(entry, "RotationX", rotation.x) ||
        !ReadNumber(entry, "RotationY", rotation.y) || !ReadNumber(entry, "RotationZ", rotation.z) ||
        !ReadNumber(entry, "ScaleX", scale.x) || !ReadNumber(entry, "ScaleY", scale.y) ||
        !ReadNumber(entry, "ScaleZ", scale.z) || !ReadNumber(entry, "MaxDeformationAtCenter", maximum))
      return false;
    const float toRadians = 3.14159265f / 180.0f;
    const Math::Quaternion q = Math::QuaternionFromEuler(rotation * toRadians);
    scale = Math::Vector3(std::max(scale.x, 0.001f), std::max(scale.y, 0.001f), std::max(scale.z, 0.001f));
    Math::Matrix34 placement = Math::Matrix34(q) * Math::Matrix34(Math::Vector3(0.0f, 0.0f, 0.0f), scale);
    placement.SetTranslation(position);
    BoxLimiter box;
    float determinant = 0.0f;
    box.m_mInversePlacement.InverseOf(&determinant, placement);
    box.m_fMaxDeformationAtCenter = maximum;
    box.m_xColor = LimiterColor(entry, palette);
    m_aBoxLimiters.push_back(box);
  }
  return true;
}

int CarDeformer::LoadSetup() {
  if (m_sDeformerCFG.empty()) return 0;
  // The setup is configuration: it runs in a script host of its own with the
  // configuration environment, so its temporary table goes with the host on
  // every path and never reaches the next car.
  Core::LuaScript script(Core::LuaScript::E_ENV_SETTINGS);
  if (int result = script.Create()) return result;
  struct Closer {
    Core::LuaScript& host;
    ~Closer() { host.Destroy(); }
  } closer{script};
  if (int result = script.DoFile(Core::VirtualPath(m_sDeformerCFG.c_str()), "TempDeformerSetup")) {
    QV_LOG_ERROR(Core::LOG_PHYSIC, "CarDeformer::LoadSetup", "Deformer setup %s does not run", m_sDeformerCFG.c_str());
    return result;
  }
  const LuaPlus::LuaObject temp = script.GetGlobal("TempDeformerSetup");
  const LuaPlus::LuaObject parts = temp.IsTable() ? temp.RawGetByName("MeshParts") : LuaPlus::LuaObject();
  const LuaPlus::LuaObject setup = temp.IsTable() ? temp.RawGetByName("DeformerSetup") : LuaPlus::LuaObject();
  if (parts.IsTable()) {
    m_aDisplacedNodeNames.clear();
    m_aDeformableNodeNames.clear();
    for (int list = 0; list < 2; ++list) {
      const LuaPlus::LuaObject names = parts.RawGetByName(list == 0 ? "DisplacedNodes" : "DeformableNodes");
      if (!names.IsTable()) continue;
      Array<String>& out = list == 0 ? m_aDisplacedNodeNames : m_aDeformableNodeNames;
      const int count = static_cast<int>(names.GetCount());
      for (int i = 1; i <= count; ++i) {
        const LuaPlus::LuaObject name = names.RawGetByIndex(i);
        if (!name.IsString()) return c_iResultFail;
        out.push_back(String(name.GetString()));
      }
    }
  }
  if (!setup.IsTable()) return 0;
  struct Key {
    const char* name;
    float CarDeformer::*field;
  };
  static constexpr Key c_aRequired[] = {
      {"DeformationLimit", &CarDeformer::m_fDeformationLimit},
      {"ForceMultiplicator", &CarDeformer::m_fForceMultiplicator},
      {"ImpactForceMin", &CarDeformer::m_fImpactForceMin},
      {"ImpactForceMax", &CarDeformer::m_fImpactForceMax},
      {"ForceDispersionPower", &CarDeformer::m_fForceDispersionPower},
      {"MaxDisplacement", &CarDeformer::m_fMaxDisplacement},
  };
  for (const Key& key : c_aRequired)
    if (!ReadNumber(setup, key.name, this->*key.field)) return c_iResultMissing;
  const LuaPlus::LuaObject blend = setup.RawGetByName("EnableBlendMesh");
  if (blend.IsBoolean()) m_bEnableBlendMesh = blend.GetBoolean();
  const char* gridKeys[3] = {"RegularGridXResolution", "RegularGridYResolution", "RegularGridZResolution"};
  const int gridMax[3] = {c_iMaxGridX, c_iMaxGridY, c_iMaxGridZ};
  // A grid needs one voxel a side at least: 0 would put points in cell -1.
  for (int a = 0; a < 3; ++a) {
    const LuaPlus::LuaObject value = setup.RawGetByName(gridKeys[a]);
    if (value.IsNumber()) {
      const double number = value.GetNumber();
      const double clamped = std::isfinite(number) ? std::clamp(number, 1.0, static_cast<double>(gridMax[a])) : 1.0;
      m_aiGrid[a] = static_cast<int32_t>(clamped);
    }
  }
  ReadNumber(setup, "ClothStiffness", m_fClothStiffness);
  const LuaPlus::LuaObject convex = setup.RawGetByName("UpdateConvex");
  if (convex.IsBoolean()) m_bUpdateConvex = convex.GetBoolean();
  if (!(m_fDeformationLimit >= 0.0f) || !(m_fForceMultiplicator > 0.0f) || !(m_fImpactForceMin > 0.0f) ||
      !(m_fImpactForceMax > 0.0f) || !(m_fForceDispersionPower > 0.0f) || !(m_fMaxDisplacement >= 0.0f)) {
    QV_LOG_ERROR(Core::LOG_PHYSIC, "CarDeformer::LoadSetup", "Deformer setup %s has a value out of range",
                 m_sDeformerCFG.c_str());
    return c_iResultRange;
  }
  const LuaPlus::LuaObject spheres = setup.RawGetByName("SphereLimiters");
  if (spheres.IsTable() && !ReadLimiters(&spheres, true)) return c_iResultMissing;
  const LuaPlus::LuaObject boxes = setup.RawGetByName("BoxLimiters");
  if (boxes.IsTable() && !ReadLimiters(&boxes, false)) return c_iResultMissing;
  return 0;
}

void CarDeformer::ResetSettings() {
  LoadSetup();
  s_fClothStiffness = m_fClothStiffness;
  s_fDeformationLimit = m_fDeformationLimit;
  s_fForceMultiplicator = m_fForceMultiplicator;
  s_fImpactForceMin = m_fImpactForceMin;
  s_fImpactForceMax = m_fImpactForceMax;
  s_fForceDispersionPower = m_fForceDispersionPower;
  s_fDisplacementMax = m_fMaxDisplacement;
  s_iRegularGridXVoxel = m_aiGrid[0];
  s_iRegularGridYVoxel = m_aiGrid[1];
  s_iRegularGridZVoxel = m_aiGrid[2];
  ComputeControlPoints();
}

// ---- the debug menu ----------------------------------------------------------------------------

void CarDeformer::DebugRepairAll() {
  ForEach([](CarDeformer& deformer) { deformer.Repair(); });
}

void CarDeformer::DebugResetSettingsAll() {
  ForEach([](CarDeformer& deformer) { deformer.ResetSettings(); });
}

void CarDeformer::DebugRandomImpactsAll() {
  ForEach([](CarDeformer& deformer) {
    deformer.ApplyRandomDamages(s_oDebug.m_iRandomImpactsCount, deformer.m_fImpactForceMin, deformer.m_fImpactForceMax);
  });
}

void CarDeformer::DebugApplyPlaneAll() {
  ForEach([](CarDeformer& deformer) {
    ImpactEntry impact;
    impact.m_vPosition = Math::Vector3(0.0f, s_oDebug.m_fPlaneYPos, 0.0f);
    impact.m_vDirection = Math::Vector3(0.0f, s_oDebug.m_fPlaneYPos > 0.0f ? -1.0f : 1.0f, 0.0f);
    impact.m_fForce = s_oDebug.m_fPlaneIntensity;
    impact.m_bPlane = 1;
    deformer.AddImpact(impact);
  });
}

void CarDeformer::DebugChangeVoxelResolution(const String& name, void* value, void* user) {
  if (!s_bOverrideSettup) return;
  ForEach([](CarDeformer& deformer) { deformer.ComputeControlPoints(); });
}

void CarDeformer::BuildDebugMenu() {
  namespace Menu = Core::MenuDebug;
  if (!Menu::IsInitialized() || Menu::DirectoryExists("MeshDeformer")) return;
  if (!Menu::OpenDirectory("MeshDeformer")) return;
  DebugSwitches& d = s_oDebug;
  Menu::AddBool("Disable deformation", &d.m_bDisableDeformation);
  Menu::AddBool("Draw Debug", &s_bDrawDebug);
  Menu::AddBool("Draw deformation limit", &d.m_bDrawDeformationLimit);
  Menu::AddBool("Draw lifetime", &d.m_bDrawLifetime);
  Menu::AddBool("Draw Max lifetime", &d.m_bDrawMaxLifetime);
  Menu::AddBool("Draw deformation limit text", &s_bMaxDrawDeformationLimitText);
  Menu::AddBool("Draw force histogram", &d.m_bDrawForceHistogram);
  Menu::AddBool("Draw Impacts", &s_bDrawImpact);
  Menu::AddBool("Draw limiters", &d.m_bDrawLimiters);
  Menu::AddBool("Update convex", &d.m_bUpdateConvex);
  Menu::AddBool("use custom cloth constraints", &d.m_bCustomClothConstraints);
  Menu::AddBool("Update Player normals", &d.m_bUpdatePlayerNormals);
  Menu::AddBool("Update IA normals", &d.m_bUpdateIANormals);
  Menu::AddFunc("Repair", &CarDeformer::DebugRepairAll);
  Menu::AddFunc("Reset settings", &CarDeformer::DebugResetSettingsAll);
  Menu::AddFunc("Random impacts", &CarDeformer::DebugRandomImpactsAll);
  Menu::AddBool("Debug Impact Each Frame", &d.m_bDebugImpactEachFrame);
  Menu::AddInt("Random impacts count", &d.m_iRandomImpactsCount, 1, 100, 1);
  Menu::AddBool("Override setup", &s_bOverrideSettup);
  Menu::AddFloat("Deformation Limit", &s_fDeformationLimit, 0.0f, 3.0f, 0.05f);
  Menu::AddFloat("Force Multiplicator", &s_fForceMultiplicator, 0.0f, 5.0f, 0.05f);
  Menu::AddFloat("Total displacement", &s_fDisplacementMax, 0.001f, 2.0f, 0.05f);
  Menu::AddFloat("Force Max limit", &s_fImpactForceMax, 0.0f, 300000.0f, 1.0f);
  Menu::AddFloat("Force Min limit", &s_fImpactForceMin, 0.0f, 300000.0f, 1.0f);
  Menu::AddFloat("Force dispersion power", &s_fForceDispersionPower, 1.0f, 10.0f, 1.0f);
  Menu::AddFloat("Cloth Stiffness", &s_fClothStiffness, 0.0f, 1.0f, 0.1f);
  Menu::AddBool("Print cloth stiffness", &d.m_bPrintClothStiffness);
  Menu::AddInt("Voxel X Count", &s_iRegularGridXVoxel, 1, 30, 1, &CarDeformer::DebugChangeVoxelResolution);
  Menu::AddInt("Voxel Y Count", &s_iRegularGridYVoxel, 1, 30, 1, &CarDeformer::DebugChangeVoxelResolution);
  Menu::AddInt("Voxel Z Count", &s_iRegularGridZVoxel, 1, 30, 1, &CarDeformer::DebugChangeVoxelResolution);
  Menu::AddFloat("Overrided Damages", &s_fOverridedDamage, 0.0f, 1.0f, 0.1f);
  Menu::AddBool("Override Damages", &s_bOverrideDamage);
  Menu::AddBool("Force re-skin", &d.m_bForceReskin);
  Menu::AddBool("Draw Plane", &d.m_bDrawPlane);
  Menu::AddFloat("Plane Y pos", &d.m_fPlaneYPos, -10.0f, 10.0f, 0.25f);
  Menu::AddFloat("Plane intensity", &d.m_fPlaneIntensity, 0.0f, 4000.0f, 10.0f);
  Menu::AddFunc("Apply plane", &CarDeformer::DebugApplyPlaneAll);
  Menu::AddBool("Enable Plane Impact", &d.m_bEnablePlaneImpact);
  Menu::CloseDirectory();
}

// ---- debug drawing ------------------------------------------------------------------------------

void CarDeformer::RenderDebugView() {
  Graphics::RenderUtils* draw = Graphics::GetRenderUtils();
  if (draw == nullptr) return;
  const Math::Matrix34 world = GetOwner()->GetWorldMatrix();
  const DebugSwitches& d = s_oDebug;
  auto grey = [](float ratio) {
    const uint8_t level = static_cast<uint8_t>(std::clamp(ratio, 0.0f, 1.0f) * 255.0f);
    return Core::Color32(level, level, level, 255);
  };
  if (s_bDrawDebug) {
    for (const ClothConstraint& constraint : m_aClothConstraints) {
      const Math::Vector3 a = world * m_aControlPoints[constraint.m_iA].XYZ();
      const Math::Vector3 b = world * m_aControlPoints[constraint.m_iB].XYZ();
      draw->Add3DLine(a, b, m_xDebugColor);
      if (d.m_bPrintClothStiffness)
        draw->Printf3D((a + b) * 0.5f, Graphics::Color(1.0f, 1.0f, 1.0f, 1.0f), 0.7f, "%3g", constraint.m_fStiffness);
    }
    for (int i = 0; i < m_aControlPoints.size(); ++i) {
      if (m_aUsedControlPoints[i] == 0) continue;
      const Math::Vector3 p = m_aControlPoints[i].XYZ();
      Core::Color32 color = m_xDebugColor;
      const float budget = m_aDisplacementMax[i];
      if (d.m_bDrawDeformationLimit) {
        color = grey(m_fDeformationLimit > 0.0f ? m_aDeformationLimit[i] / m_fDeformationLimit : 0.0f);
      } else if (d.m_bDrawLifetime) {
        color = grey(budget > 0.0f ? m_aDisplacement[i] / budget : 0.0f);
      } else if (d.m_bDrawMaxLifetime) {
        color = grey(m_fMaxDisplacement > 0.0f ? budget / m_fMaxDisplacement : 0.0f);
      } else {
        float best = -1.0f;
        for (const SphereLimiter& sphere : m_aSphereLimiters) {
          const float m = sphere.m_fMaxDeformationAtCenter;
          if ((p - sphere.m_vCenter).Length() <= sphere.m_fRadius && m >= 0.0f && (best < 0.0f || m < best)) {
            best = m;
            color = sphere.m_xColor;
          }
        }
      }
      draw->AddFillSphere(Math::Sphere(world * p, 0.05f), color);
      if (s_bMaxDrawDeformationLimitText)
        draw->Printf3D(world * p, Graphics::Color(1.0f, 1.0f, 1.0f, 1.0f), 0.7f, "%3g", m_aDeformationLimit[i]);
    }
    if (d.m_bDrawPlane) {
      const Math::Vector3 centre = world * Math::Vector3(0.0f, d.m_fPlaneYPos, 0.0f);
      const Math::Vector3 axis = Math::Matrix33(world) * Math::Vector3(0.0f, 1.0f, 0.0f);
      draw->AddFillDisc(centre, axis, 1.5f, Core::O_BLUE);
      draw->AddFillDisc(centre, -axis, 1.5f, Core::O_BLUE);
    }
  }
  if (d.m_bDrawLimiters) {
    for (const SphereLimiter& sphere : m_aSphereLimiters) {
      Core::Color32 color = sphere.m_xColor;
      color.m_uiAlpha = 128;
      draw->AddFillSphere(Math::Sphere(world * sphere.m_vCenter, sphere.m_fRadius), color);
    }
    for (const BoxLimiter& box : m_aBoxLimiters) {
      Core::Color32 color = box.m_xColor;
      color.m_uiAlpha = 128;
      Math::OrientedBox shape;
      shape.BuildFromMatrix(world * box.m_mInversePlacement);
      draw->AddFillBox(shape, color);
    }
  }
  if (s_bDrawImpact) {
    static const Core::Color32 c_aCycle[6] = {Core::O_BLUE, Core::O_RED, Core::O_GREEN, Core::Color32(0, 255, 255),
                                              Core::O_YELLOW, Core::O_MAGENTA};
    for (int i = 0; i < m_aDebugImpact.size(); ++i) {
      const ImpactEntry& impact = m_aDebugImpact[i];
      if (!(impact.m_fForce > 0.0f)) continue;
      const Math::Vector3 p = world * impact.m_vPosition;
      draw->AddFillSphere(Math::Sphere(p, 0.05f), Core::O_YELLOW);
      const float length = impact.m_vDirection.Length();
      if (length > 0.0f)
        draw->Add3DLine(p, p + Math::Matrix33(world) * (impact.m_vDirection / length), c_aCycle[i % 6]);
    }
  }
}

}  // namespace Arvenne::GameServices
