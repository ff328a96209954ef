// The small classes around splines made of actors:
// - SplineBase: what every component that offers a curve answers (its main
//   curve, its sub-curves, whether it belongs to a streamed tile);
// - BaseControlPoint / SplineControlPoint: the component of a child actor
//   that makes it a control point of its parent's spline, with the corner
//   value the curve takes there;
// - BaseCPData: the contract of data carried along a spline, one record per
//   control point, blended between neighbouring points by Interpolate;
//   SplineControlPointInterp is the corner's record.
//
// Records are reflected so that they can be copied through their members;
// each kind of record registers itself with the class registry and gives its
// creation function here (SetDataCreator), since records are not engine
// References and the registry's own creation functions make References.
#pragma once

#include <cstdint>

#include "engine/core/string.h"
#include "engine/gameservices/component.h"
#include "engine/math/matrix.h"
#include "engine/reflection/member_registry.h"

namespace Arvenne {

namespace Game {
class LevelChunk;
}

namespace GameServices {

class CatmullSpline;

class BaseCPData : public Core::MemberRegistry {
  QV_MEMBER_REGISTRY(BaseCPData);

 public:
  using DataCreator = BaseCPData* (*)();

  BaseCPData() = default;
  BaseCPData(const BaseCPData& other) : Core::MemberRegistry(other) {}
  ~BaseCPData() override = default;

  // out becomes the value between p1 (t = 0) and p2 (t = 1), p0 and p3 being
  // the outer neighbours. Nothing in the base.
  virtual void Interpolate(BaseCPData& out, const BaseCPData& p0, const BaseCPData& p1, const BaseCPData& p2,
                           const BaseCPData& p3, float t) const {}
  // out becomes the value between a (t = 0) and b (t = 1). Nothing in the base.
  virtual void Interpolate(BaseCPData& out, const BaseCPData& a, const BaseCPData& b, float t) const {}

  // The creation function of a kind of record (null removes it), and a new
  // record of that kind (null when none is set). Main thread, at
  // registration.
  static void SetDataCreator(const TYPE_INFO* type, DataCreator creator);
  static DataCreator GetDataCreator(const TYPE_INFO* type);
  static BaseCPData* NewData(const TYPE_INFO* type);
};

// The corner value of a control point: 0 is smooth, towards 1 the curve's
// handles are pulled onto the chords. It reports the type of BaseCPData.
class SplineControlPointInterp : public BaseCPData {
 public:
  SplineControlPointInterp() = default;
  SplineControlPointInterp(const SplineControlPointInterp& other) : BaseCPData(other), m_fCorner(other.m_fCorner) {}
  ~SplineControlPointInterp() override = default;

  uint32_t SizeOf() const override { return sizeof(SplineControlPointInterp); }

  // Catmull-Rom of the four corners.
  void Interpolate(BaseCPData& out, const BaseCPData& p0, const BaseCPData& p1, const BaseCPData& p2,
                   const BaseCPData& p3, float t) const override;
  // Linear between the two corners.
  void Interpolate(BaseCPData& out, const BaseCPData& a, const BaseCPData& b, float t) const override;

  float m_fCorner = 0.0f;
};

class SplineBase : public Component {
  QV_MEMBER_REGISTRY(SplineBase);

 public:
  SplineBase(Actor& owner, CreationDesc& desc) : Component(owner, desc) {}
  ~SplineBase() override;

  // The component that holds the curve (a Spline, or the implementation itself).
  virtual Component* GetSplineComponent() = 0;
  virtual CatmullSpline* GetMainSpline() = 0;
  virtual const CatmullSpline* GetSubCurve(int index) = 0;
  virtual int GetSubCurveCount() const = 0;
  virtual bool HasMainSpline() const { return true; }
  // False only when `chunk` is a streamed tile and the owner lives in another
  // chunk; `reason` is left as it is.
  virtual bool IsOnTile(const Game::LevelChunk* chunk, String& reason);
};

class BaseControlPoint : public Component {
  QV_MEMBER_REGISTRY(BaseControlPoint);

 public:
  BaseControlPoint(Actor& owner, CreationDesc& desc) : Component(owner, desc) {}
  ~BaseControlPoint() override;

  // The point's own record, blended by the spline.
  virtual const BaseCPData* GetNewInterpolableData() const = 0;
  // A second record, or null.
  virtual const BaseCPData* GetNewInterpolableData2() const { return nullptr; }
};

class SplineControlPoint : public BaseControlPoint {
  QV_MEMBER_REGISTRY(SplineControlPoint);

 public:
  SplineControlPoint(Actor& owner, CreationDesc& desc);
  ~SplineControlPoint() override;

  const BaseCPData* GetNewInterpolableData() const override { return &m_oInterp; }

  // In the editor: a point outside a spline draws itself, and only the tips
  // of a spline stay anchors.
  int PostObjectInit(CreationDesc& desc) override;
  // An edit in the editor of an initialised point rebuilds the spline.
  void OnPropertyModified(const StringId& name, bool flag) override;
  int DrawGizmo(const Graphics::ViewContext& view) override;

  // Makes the point an anchor placed at m and rebuilds the parent spline;
  // false (nothing done) when it already is an anchor at m within 0.001.
  bool SetAnchor(const Math::Matrix34& m, bool eventFlag, bool notify);
  // Clears the anchor, rebuilding when asked; false when it was not one.
  bool RemoveAnchor(bool rebuild, bool notify);

  bool IsAnchor() const { return m_bAnchor; }
  bool IsUsingRotation() const { return m_bUseRotation; }
  void UseRotation(bool use) { m_bUseRotation = use; }
  float GetCorner() const { return m_oInterp.m_fCorner; }
  void SetCorner(const float& corner) { m_oInterp.m_fCorner = corner; }

  // Registers (or removes) the base record class with the class registry and
  // gives it its creation function; 0, or the registry's failure (a class it
  // knows already counts as done).
  static int RegisterSubTypes(bool registering);

 protected:
  // Rebuilds the parent actor's Spline from point 0 on (its in-splines too).
  void _Rebuild(bool eventFlag, bool notify);

  SplineControlPointInterp m_oInterp;
  bool m_bAnchor = false;
  bool m_bUseRotation = false;
};

}  // namespace GameServices
}  // namespace Arvenne

QV_DECLARE_TYPE_INFO(Arvenne::GameServices::BaseCPData)
QV_DECLARE_TYPE_INFO(Arvenne::GameServices::SplineBase)
QV_DECLARE_TYPE_INFO(Arvenne::GameServices::BaseControlPoint)
QV_DECLARE_TYPE_INFO(Arvenne::GameServices::SplineControlPoint)
