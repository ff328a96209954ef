// Arvenne::GameServices::CarDeformer - dents a car body.
//
// A regular lattice of control points is laid over the box of the car's
// deformable geometry. Collision contacts become impacts, queued during the
// frame and applied together in Manage: each impact pushes the used control
// points inwards with a distance fall-off, capped by limit volumes and by a
// per-point budget, and the lattice is then relaxed like a cloth. Vertices
// are never moved on the CPU after set-up: the renderer moves each one by
// trilinear interpolation of the lattice, uploaded as a small 3-D texture
// (one texel per control point, z outer). Points of interest (anchors of
// breakable parts, displaced nodes) ride on the lattice as additional
// points, and the deformed box reshapes the car's convex hull on the physics
// thread.
//
// All positions here are in the frame of the car's actor, z up.
//
// The CPU half of the mesh set-up is built here: global vertex numbering,
// car-space positions, rebased indices, per-vertex triangle lists and
// lattice coordinates. The car has no render mesh yet, so a deformable node
// name resolves to the car's child actor of that name, whose box collider
// (8 corners, 12 triangles) or convex collider (the hull's points and faces)
// stands for its geometry.
#pragma once

#include <cfloat>
#include <cstdint>

#include "engine/core/array.h"
#include "engine/core/color32.h"
#include "engine/core/mutex.h"
#include "engine/core/string.h"
#include "engine/gameservices/component.h"
#include "engine/math/matrix.h"
#include "engine/math/vector.h"

namespace Arvenne::Graphics {
class GraphNode;
}
namespace Arvenne::Physics {
class Shape;
}

namespace Arvenne::GameServices {

class RigidBody;
class ConvexCollider;

// One impact on the car, in the car's frame.
struct ImpactEntry {
  Math::Vector3 m_vPosition{0.0f, 0.0f, 0.0f};
  // Unit vector along which the body is pushed.
  Math::Vector3 m_vDirection{0.0f, 0.0f, 0.0f};
  float m_fForce = 0.0f;
  // True: distances are measured to the plane through the position with the
  // direction as normal.
  uint32_t m_bPlane = 0;
  int32_t m_iStamp = 0;
};
static_assert(sizeof(ImpactEntry) == 36);

struct ClothConstraint {
  int32_t m_iA = 0;
  int32_t m_iB = 0;
  float m_fRest = 0.0f;
  float m_fRestSquared = 0.0f;
  float m_fStiffness = 0.0f;
};
static_assert(sizeof(ClothConstraint) == 20);

// The voxel corners of an additional point and their trilinear weights.
struct AdditionalPointBinding {
  int32_t m_aiCorners[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  float m_afWeights[8] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
};
static_assert(sizeof(AdditionalPointBinding) == 64);

class CarDeformer;

struct DisplacedNode {
  CarDeformer* m_pDeformer = nullptr;
  Graphics::GraphNode* m_pNode = nullptr;
  // From the node's parent space to the car's frame, and back.
  Math::Matrix34 m_mParentToCar{0.0f, 0.0f, 0.0f};
  Math::Matrix34 m_mCarToParent{0.0f, 0.0f, 0.0f};
  int32_t m_iPointId = -1;
};

// The CPU side of one deformed geometry: where its vertices and indices sit
// in the deformer's global numbering and the car-space copy of its vertices.
struct DeformerGeometry {
  String m_sNodeName;
  // From the geometry's node to the car's frame, and back.
  Math::Matrix34 m_mNodeToCar{0.0f, 0.0f, 0.0f};
  Math::Matrix34 m_mCarToNode{0.0f, 0.0f, 0.0f};
  int32_t m_iBaseVertex = 0;
  int32_t m_iBaseIndex = 0;
  // Byte offsets of the first vertex in the shared position (16 bytes a
  // vertex) and normal streams.
  uint32_t m_uiPositionOffset = 0;
  uint32_t m_uiNormalOffset = 0;
  // The node's own vertices and triangle indices.
  Array<Math::Vector3> m_aVertices;
  Array<uint32_t> m_aIndices;
  bool m_bBlendMesh = false;
};

class CarDeformer : public Component {
  QV_MEMBER_REGISTRY(CarDeformer);

 public:
  static constexpr int c_iHistorySize = 50;
  static constexpr int c_iMaxGridX = 12, c_iMaxGridY = 20, c_iMaxGridZ = 6;

  struct SphereLimiter {
    Math::Vector3 m_vCenter{0.0f, 0.0f, 0.0f};
    float m_fRadius = 0.0f;
    // Metres; negative: no limit from this volume.
    float m_fMaxDeformationAtCenter = -1.0f;
    Core::Color32 m_xColor;
  };
  struct BoxLimiter {
    Math::Matrix34 m_mInversePlacement{0.0f, 0.0f, 0.0f};
    float m_fMaxDeformationAtCenter = -1.0f;
    Core::Color32 m_xColor;
  };
  // One set for all deformers; the debug menu edits them and "Override
  // setup" makes every car take them.
  static float s_fDeformationLimit, s_fForceMultiplicator, s_fImpactForceMin, s_fImpactForceMax, s_fDisplacementMax,
      s_fForceDispersionPower, s_fClothStiffness, s_fOverridedDamage;
  static int32_t s_iRegularGridXVoxel, s_iRegularGridYVoxel, s_iRegularGridZVoxel;
  static bool s_bDrawDebug, s_bMaxDrawDeformationLimitText, s_bDrawImpact, s_bOverrideSettup, s_bOverrideDamage;
  static int32_t s_iImpactCounter;

  // The file-level debug switches and values of the "MeshDeformer" menu.
  struct DebugSwitches {
    bool m_bDisableDeformation = false;
    bool m_bDrawDeformationLimit = false;
    bool m_bDrawLifetime = false;
    bool m_bDrawMaxLifetime = false;
    bool m_bDrawForceHistogram = false;
    bool m_bDrawLimiters = false;
    bool m_bUpdateConvex = true;
    bool m_bCustomClothConstraints = true;
    bool m_bUpdatePlayerNormals = true;
    bool m_bUpdateIANormals = true;
    bool m_bDebugImpactEachFrame = false;
    int32_t m_iRandomImpactsCount = 20;
    bool m_bPrintClothStiffness = false;
    bool m_bForceReskin = false;
    bool m_bDrawPlane = false;
    float m_fPlaneYPos = -2.3f;
    float m_fPlaneIntensity = 0.5f;
    bool m_bEnablePlaneImpact = false;
  };
  static DebugSwitches s_oDebug;

  CarDeformer(Actor& owner, CreationDesc& desc);
  ~CarDeformer() override;

  // ---- component life cycle ---------------------------------------------------------
  int PostObjectInit(CreationDesc& desc) override;
  int Start(Game::GameContext& context) override;
  int Stop(Game::GameContext& context) override;
  int Manage(Game::GameContext& context) override;
  int PostUpdate(Game::GameContext& context) override;
  int BeforePhysicsStep(Game::GameContext& context) override;
  void OnCollisionGameplay(const CollisionInfo& info) override;
  virtual bool IsValidCollisionInfo(const CollisionInfo& info) const;
  // Builds the geometry set-up and the displaced nodes; run again when the
  // car's geometry changes.
  int Init();

  // ---- deformation ------------------------------------------------------------------
  void AddImpact(const ImpactEntry& impact);
  void ApplyImpacts(Array<ImpactEntry>& impacts);
  virtual bool ApplyImpact(ImpactEntry* impact);
  float ComputeCPDisplacement(const Math::Vector3& direction, float force, float distance, int index) const;
  void ApplyClothConstraints();
  void ApplyRandomDamages(int count);
  void ApplyRandomDamages(int count, float minForce, float maxForce);
  void BackupDeformation(Math::Vector4* points, float* spent) const;
  void ApplyDeformation(const Math::Vector4* points, const float* spent, float t);
  virtual void Repair();
  void ComputeControlPoints();
  void ResetDeformationLimit();
  void ResetMaxDisplacement();
  void ResetSettings();
  virtual int LoadSetup();
  virtual int UpdateDeformerTexture();
  int AddAdditionalPoint(const Math::Vector3& point);
  Math::Vector3 GetAditionalPointPosition(int id) const;
  void AddPointToAABB(const Math::Vector3& point);
  void SetAABB(const Math::Vector3& a, const Math::Vector3& b);
  void GetAABB(Math::Vector3& min, Math::Vector3& max) const {
    min = m_vMin;
    max = m_vMax;
  }
  // Draws the lattice, limiters, impacts and test plane with the debug
  // primitives.
  void RenderDebugView();

  // Runs `fn` on every live deformer, in creation order.
  template <class F>
  static void ForEach(F&& fn) {
    for (CarDeformer* deformer : Instances()) fn(*deformer);
  }
  // The debug menu's actions, also used by tests and tools.
  static void DebugRepairAll();
  static void DebugResetSettingsAll();
  static void DebugRandomImpactsAll();
  static void DebugApplyPlaneAll();
  static void DebugChangeVoxelResolution(const String& name, void* value, void* user);
  // Builds the "MeshDeformer" debug menu once per run.
  static void BuildDebugMenu();

  // ---- accessors --------------------------------------------------------------------
  const Array<ImpactEntry>& GetContactPoints() const { return m_aContactPoints; }
  const Array<ImpactEntry>& GetNetworkImpacts() const { return m_aNetworkImpacts; }
  const Array<ImpactEntry>& GetDebugImpact() const { return m_aDebugImpact; }
  const Array<Math::Vector4>& GetControlPoints() const { return m_aControlPoints; }
  const Array<Math::Vector4>& GetInitialControlPoints() const { return m_aInitialControlPoints; }
  const Array<float>& GetControlPointsDisplacement() const { return m_aDisplacement; }
  const Array<float>& GetControlPointsDisplacementTexture() const { return m_aDisplacementTexture; }
  const Array<float>& GetControlPointsDisplacementMax() const { return m_aDisplacementMax; }
  const Array<float>& GetControlPointsDisplacementMaxInv() const { return m_aDisplacementMaxInv; }
  const Array<float>& GetControlPointsDisplacementPercent() const { return m_aDisplacementPercent; }
  const Array<float>& GetControlPointsDeformationLimit() const { return m_aDeformationLimit; }
  const Array<uint8_t>& GetUsedControlPoints() const { return m_aUsedControlPoints; }
  const Array<ClothConstraint>& GetClothConstraints() const { return m_aClothConstraints; }
  const Array<AdditionalPointBinding>& GetAdditionalPointBindings() const { return m_aAdditionalPointBindings; }
  const Array<SphereLimiter>& GetSphereLimiters() const { return m_aSphereLimiters; }
  const Array<BoxLimiter>& GetBoxLimiters() const { return m_aBoxLimiters; }
  const Array<String>& GetDeformableNodeNames() const { return m_aDeformableNodeNames; }
  const Array<String>& GetDisplacedNodeNames() const { return m_aDisplacedNodeNames; }
  const Array<DeformerGeometry>& GetGeometries() const { return m_aGeometries; }
  const Array<DisplacedNode>& GetDisplacedNodes() const { return m_aDisplacedNodes; }
  const String& GetDeformerCFG() const { return m_sDeformerCFG; }
  void SetDeformerCFG(const String& path) { m_sDeformerCFG = path; }
  bool GetEnableBlendMesh() const { return m_bEnableBlendMesh; }
  void EnableBlendMesh(bool enable) { m_bEnableBlendMesh = enable; }
  void SetActive(bool active) { m_bActive = active; }
  void SetHumanPlayer(bool human) {
    m_bHumanPlayer = human;
    m_bDebugDraw = human;
  }
  void ForceNeedToLaunchTask() { m_bNeedToLaunchTask = true; }
  bool GetNeedToLaunchTask() const { return m_bNeedToLaunchTask; }
  bool IsDisabled() const { return m_bDisabled; }
  bool IsStarted() const { return m_bStarted; }
  void GetGridResolution(int32_t& x, int32_t& y, int32_t& z) const {
    x = m_aiGrid[0];
    y = m_aiGrid[1];
    z = m_aiGrid[2];
  }
  int32_t GetAdditionalPointBase() const { return m_iAdditionalPointBase; }
  // The convex box waiting for the physics thread.
  void GetConvexBox(Math::Vector3& min, Math::Vector3& max);
  uint32_t GetConvexUpdatePending() const { return m_uiConvexUpdatePending; }
  // The hull that follows the deformation, or null.
  Physics::Shape* GetConvexShape() const { return m_pConvexShape; }
  const Array<Math::Vector3>& GetConvexVertices() const { return m_aConvexVertices; }
  const float* GetForceHistory() const { return m_afForceHistory; }
  const float* GetMaxDeltaHistory() const { return m_afMaxDeltaHistory; }

  // ---- tuning ----------------------------------------------------------------------
  float m_fClothStiffness, m_fDeformationLimit, m_fForceMultiplicator, m_fImpactForceMin, m_fImpactForceMax,
      m_fForceDispersionPower, m_fMaxDisplacement;
  bool m_bUpdateConvex = true;

  // ---- the CPU half of the mesh set-up ----------------------------------------------
  // Totals of the global numbering.
  int32_t GetVertexCount() const { return m_iVertexCount; }
  int32_t GetBlendMeshVertexCount() const { return m_iBlendVertexCount; }
  int32_t GetIndexCount() const { return m_iIndexCount; }
  // Car-space positions (x, y, z, 0), one per global vertex.
  const Array<Math::Vector4>& GetPositions() const { return m_aPositions; }
  // Triangles with indices in the global numbering.
  const Array<uint32_t>& GetMeshIndices() const { return m_aMeshIndices; }
  const Array<uint32_t>& GetVertexTriangleCounts() const { return m_aVertexTriangleCounts; }
  const Array<uint32_t>& GetVertexTriangleOffsets() const { return m_aVertexTriangleOffsets; }
  // Per vertex, the global numbers of its triangles; free slots hold −1.
  const Array<int32_t>& GetVertexTriangleLists() const { return m_aVertexTriangleLists; }
  // Per vertex, its coordinate in the deformation texture.
  const Array<Math::Vector3>& GetVertexTrilinearWeights() const { return m_aVertexTrilinear; }
  // The deformation texture in main memory: (X+1)(Y+1)(Z+1) texels of
  // (x, y, z, damage), z outer, then y, then x.
  const Array<Math::Vector4>& GetDeformationTexels() const { return m_aTexels; }

 private:
  static Array<CarDeformer*>& Instances();
  bool IsOff() const;
  Math::Matrix34 NodeToCar(const Graphics::GraphNode* node) const;
  // Finds the convex hull of the car's body and keeps its rest points;
  // false while the body has no physics actor or no convex shape.
  bool FindConvexShape();
  bool ReadLimiters(const void* table, bool spheres);
  int BuildGeometries();
  void ComputeVertexCoordinates();

  String m_sDeformerCFG;
  Array<String> m_aDeformableNodeNames;
  Array<String> m_aDisplacedNodeNames;
  RigidBody* m_pRigidBody = nullptr;
  Physics::Shape* m_pConvexShape = nullptr;
  ConvexCollider* m_pConvexCollider = nullptr;
  Array<DeformerGeometry> m_aGeometries;
  Array<DisplacedNode> m_aDisplacedNodes;
  Array<ImpactEntry> m_aContactPoints;
  Array<ImpactEntry> m_aNetworkImpacts;
  Array<Math::Vector4> m_aControlPoints;
  Array<Math::Vector4> m_aInitialControlPoints;
  Array<float> m_aDisplacement;
  Array<float> m_aDisplacementTexture;
  Array<float> m_aDisplacementMax;
  Array<float> m_aDisplacementMaxInv;
  Array<float> m_aDisplacementPercent;
  Array<float> m_aDeformationLimit;
  Array<ClothConstraint> m_aClothConstraints;
  Array<uint8_t> m_aUsedControlPoints;
  Array<Math::Vector3> m_aAdditionalPoints;
  Array<AdditionalPointBinding> m_aAdditionalPointBindings;
  int32_t m_iAdditionalPointBase = 0;
  Array<SphereLimiter> m_aSphereLimiters;
  Array<BoxLimiter> m_aBoxLimiters;
  Array<Math::Vector3> m_aConvexVertices;
  Math::Vector3 m_vMin{FLT_MAX, FLT_MAX, FLT_MAX};
  Math::Vector3 m_vMax{-FLT_MAX, -FLT_MAX, -FLT_MAX};
  int32_t m_aiGrid[3] = {8, 10, 4};
  bool m_bEnableBlendMesh = false;
  float m_fNoiseScale = 0.0f, m_fNoiseOffset = 0.0f, m_fNoiseLength = 0.0f;
  volatile uint32_t m_uiConvexUpdatePending = 0;
  bool m_bBoundsDirty = true;
  Core::Mutex m_oMutex;
  bool m_bActive = true;
  bool m_bDisabled = false;
  bool m_bHumanPlayer = false;
  bool m_bDebugDraw = false;
  bool m_bStarted = false;
  bool m_bNeedToLaunchTask = false;
  bool m_bEditor = false;
  Math::Vector3 m_vConvexMin{0.0f, 0.0f, 0.0f};
  Math::Vector3 m_vConvexMax{0.0f, 0.0f, 0.0f};
  float m_afForceHistory[c_iHistorySize] = {};
  float m_afMaxDeltaHistory[c_iHistorySize] = {};
  int32_t m_iForceHistoryIndex = 0;
  int32_t m_iMaxDeltaHistoryIndex = 0;
  bool m_bForceHistoryFilled = false;
  Array<ImpactEntry> m_aDebugImpact;
  int32_t m_iDebugImpactIndex = 0;
  float m_fOverridedDamage = 1.0f;
  Core::Color32 m_xDebugColor{0xC8, 0xC8, 0xC8, 0xFF};
  // The CPU half of the mesh set-up.
  int32_t m_iVertexCount = 0;
  int32_t m_iBlendVertexCount = 0;
  int32_t m_iIndexCount = 0;
  Array<Math::Vector4> m_aPositions;
  Array<uint32_t> m_aMeshIndices;
  Array<uint32_t> m_aVertexTriangleCounts;
  Array<uint32_t> m_aVertexTriangleOffsets;
  Array<int32_t> m_aVertexTriangleLists;
  Array<Math::Vector3> m_aVertexTrilinear;
  Array<Math::Vector4> m_aTexels;
};

}  // namespace Arvenne::GameServices

QV_DECLARE_TYPE_INFO(Arvenne::GameServices::CarDeformer)
