// The actor component that makes an actor an editable curve. Its control
// points are stored records relative to the actor ("SplineCP"); every rebuild
// feeds them into the main CatmullSpline together with the keyed per-point
// data ("SplineData") that the curve interpolates. Older levels describe the
// points as child actors carrying control-point components: the component
// converts them into its stored list the first time it is initialised, one
// data key per point for every kind of data the children's components carry
// (the pairs of data class and component class registered through
// RegisterSplineData).
//
// Anchors fix the direction at the tips. Links to other splines, offset
// sub-curves and the editor's gizmo boxes and actions are not built yet: the
// component keeps their settings so that levels load and save them.
#pragma once

#include <climits>
#include <cstdint>

#include "engine/core/array.h"
#include "engine/core/color.h"
#include "engine/core/events/event.h"
#include "engine/gameservices/spline/catmull_spline.h"
#include "engine/gameservices/spline/spline_control_point.h"
#include "engine/gameservices/spline/spline_data.h"
#include "engine/math/geometry.h"
#include "engine/math/matrix.h"

namespace Arvenne::GameServices {

class Spline : public SplineBase {
  QV_MEMBER_REGISTRY(Spline);

 public:
  // A kind of per-point data (null: the component carries none) and the
  // control-point component class that carries it.
  struct SplineDataRegistred {
    const TYPE_INFO* pDataType = nullptr;
    const TYPE_INFO* pComponentType = nullptr;
  };

  Spline(Actor& owner, CreationDesc& desc);
  ~Spline() override;

  // ---- component hooks ----
  void OnPropertyModified(const StringId& name, bool flag) override;
  int PostUpdate(Game::GameContext& context) override;
  int OnShift(Game::GameContext& context, const Math::Vector3& shift) override;
  int PostObjectInit(CreationDesc& desc) override;
  int Start(Game::GameContext& context) override;
  int DrawGizmo(const Graphics::ViewContext& view) override;
  void OnActorPropertyModified(const StringId& name, bool flag) override;
  void OnParentActorPropertyModified(uint32_t uid, int depth, const StringId& name, bool flag) override;

  // ---- SplineBase ----
  Component* GetSplineComponent() override { return this; }
  CatmullSpline* GetMainSpline() override { return &m_oMainSpline; }
  const CatmullSpline* GetSubCurve(int index) override;
  int GetSubCurveCount() const override { return m_aSubCurves.size(); }

  // Feeds the stored points into the main spline and rebuilds it.
  // cpIndex is the changed point (INT_MAX: the whole spline); notify sends
  // "SplineRebuild" with it and eventFlag.
  void Rebuild(bool fromNeighbour, bool notify, int cpIndex, bool eventFlag, bool propagate);
  void Rebuild(bool fromNeighbour, bool notify, int cpIndex) { Rebuild(fromNeighbour, notify, cpIndex, true, true); }
  void Rebuild(bool fromNeighbour) { Rebuild(fromNeighbour, true, INT_MAX, true, true); }

  // The record of that data class (null for a null class); made, named after
  // the class, when absent and `create` is set.
  SplineData* GetSplineData(const TYPE_INFO* type, bool create);

  // Anchor frames (world). A frame other than the all-zero matrix moves the
  // tip point onto its translation and marks the anchor set.
  void SetStartAnchor(const Math::Matrix34& m);
  void SetEndAnchor(const Math::Matrix34& m);
  const Math::Matrix34& GetStartAnchor() const { return m_oStartAnchor; }
  const Math::Matrix34& GetEndAnchor() const { return m_oEndAnchor; }
  bool IsStartAnchorSet() const { return m_bStartAnchorSet; }
  bool IsEndAnchorSet() const { return m_bEndAnchorSet; }
  bool IsFreeStartAnchor() const { return !m_bStartAnchorSet && !m_bUseStartRotation; }
  bool IsFreeEndAnchor() const { return !m_bEndAnchorSet && !m_bUseEndRotation; }
  bool IsUsingStartRotation() const { return m_bUseStartRotation; }
  bool IsUsingEndRotation() const { return m_bUseEndRotation; }
  void UseStartRotation(bool use) { m_bUseStartRotation = use; }
  void UseEndRotation(bool use) { m_bUseEndRotation = use; }

  bool IsClosed() const { return m_bClosed; }
  void SetClosed(const bool& closed) { m_bClosed = closed; }
  bool IsUsingSplineFixes() const { return m_bUseSplineFixes; }
  const Array<float>& GetSubCurveOffsets() const { return m_afSubOffsets; }
  void SetSubCurveOffsets(const Array<float>& offsets);
  Core::MemberRegistryArray& GetSplineCPs() { return m_aSplineCPs; }
  Core::MemberRegistryArray& GetSplineDatas() { return m_aSplineDatas; }
  int GetCPCount() const { return m_aSplineCPs.size(); }
  // The stored point i (null out of range).
  SplineCP* GetSplineCP(int i) const;
  // The actor's world translation plus the stored position, always as a
  // plain offset.
  Math::Vector3 GetCPWorldPos(int i) const;
  float GetSplineDistance() const { return m_oMainSpline.GetDistance(); }
  const Math::AxisBox& GetBoundingBox() const { return m_oBoundingBox; }
  const Graphics::Color& GetColor() const { return m_oColor; }
  const Graphics::Color& GetGizmoColor2() const { return m_oGizmoColor2; }
  void RefreshGizmoColor();

  // World position of a stored position: the full transform by `world` when
  // rotation is enabled, else the position plus world's translation.
  static Math::Vector3 SplinePointTransform(const Math::Matrix34& world, const Math::Vector3& p);
  // Registers (or removes) the record classes with the class registry; 0, or
  // the registry's failure (a class it knows already counts as done).
  static int RegisterSubTypes(bool registering);
  // Appends a pair (once: a pair already listed stays single).
  static void RegisterSplineData(const TYPE_INFO* dataType, const TYPE_INFO* componentType);
  static const Array<SplineDataRegistred>& GetRegisteredSplineData() { return s_oSplineDataRegistred; }

  static const Core::EventDef& GetSplineRebuildEvent();

  static bool s_bEnableRotation;
  static bool s_bEditorRealTimeUpdate;

 private:
  // Child control points into stored points and data keys.
  void ConvertChildControlPoints();
  void AddChildData(const BaseCPData* data, int index, int count);
  const Math::Matrix34& OwnerWorld() const;

  static Array<SplineDataRegistred> s_oSplineDataRegistred;

  bool m_bUseSplineFixes = false;
  Array<uint64_t> m_aPendingChildChanges;
  bool m_bClosed = false;
  CatmullSpline m_oMainSpline;
  Array<CatmullSpline> m_aSubCurves;
  Array<float> m_afSubOffsets;
  float m_fSubCurveStep = 5.0f;
  bool m_bUseStartRotation = false;
  bool m_bUseEndRotation = false;
  Math::AxisBox m_oBoundingBox;
  Graphics::Color m_oColor = Graphics::Color(1.0f, 0.5f, 0.25f, 0.25f);
  Graphics::Color m_oGizmoColor2;
  Core::MemberRegistryArray m_aSplineCPs;
  Core::MemberRegistryArray m_aSplineDatas;
  Math::Matrix34 m_oStartAnchor;
  Math::Matrix34 m_oEndAnchor;
  bool m_bStartAnchorSet = false;
  bool m_bEndAnchorSet = false;
  bool m_bRotationReseted = false;
  bool m_bUseNewGreenMatch = false;
};

}  // namespace Arvenne::GameServices

QV_DECLARE_TYPE_INFO(Arvenne::GameServices::Spline)
