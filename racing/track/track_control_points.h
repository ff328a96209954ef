// Components placed on the control-point actors of a track spline to give
// the track its local attributes:
// - Tz5TrackBorders: the road's left and right widths at that point;
// - Tz5TrackOuterBorders: the limits within which a position still counts as
//   on the track (projections onto the track spline respect them);
// - Tz5TrackAINodeMarker: borders plus the driving hints that the spline
//   stamps into its samples (cornering sensitivity, speed limit, bank angle).
// Widths are in metres measured from the spline's chords, left and right of
// the direction of travel.
#pragma once

#include "engine/gameservices/component.h"

namespace Arvenne::Racing {

// A pair of widths, and whether it takes part in interpolation.
struct Tz5BorderOffset {
  bool m_bEnabled = true;
  float m_fLeft = 0.0f;
  float m_fRight = 0.0f;

  void Init() { Set(0.0f, 0.0f); }
  void Set(float left, float right) {
    m_bEnabled = true;
    m_fLeft = left;
    m_fRight = right;
  }
  // The widths from a towards b by t when a is enabled, a's widths
  // otherwise; out's enabled flag is left alone.
  static void Lerp(Tz5BorderOffset& out, const Tz5BorderOffset& a, const Tz5BorderOffset& b, float t);
};

// The driving hints of one AI node. Speeds are in km/h, distances in metres,
// the angle in radians.
struct Tz5TrackAINodeData {
  Tz5BorderOffset m_oAIBorders{true, 0.0f, 0.0f};
  bool m_bAICanOvertake = true;
  bool m_bAIUseWallAvoidance = true;
  float m_fRatioCurveSensitivity = 1.0f;
  float m_fRatioTargetDistance = 1.0f;
  float m_fMaxRatioOffset = 0.25f;
  float m_fProbabilityToUseOffsetRatio = 0.5f;
  float m_fMaxSpeed = 1000.0f;
  float m_fMaxTargetDistance = -1.0f;
  float m_fMaxDistanceJumps = -1.0f;
  float m_fAngle = 0.0f;

  // The AI borders as Tz5BorderOffset::Lerp does; the angle likewise
  // interpolated when a's AI borders are enabled; everything else a's.
  static void Lerp(Tz5TrackAINodeData& out, const Tz5TrackAINodeData& a, const Tz5TrackAINodeData& b, float t);
};

class Tz5TrackBorders : public GameServices::Component {
  QV_MEMBER_REGISTRY(Tz5TrackBorders);

 public:
  static constexpr float c_fDefaultWidth = 15.0f;

  Tz5TrackBorders(GameServices::Actor& owner, GameServices::CreationDesc& desc);
  ~Tz5TrackBorders() override;

  // While the borders are symmetrical and the owner is initialised, any
  // property change copies the left width onto the right one.
  void OnPropertyModified(const StringId& name, bool flag) override;

  bool GetSymmetricalBorders() const { return m_bSymmetricalBorders; }
  void SetSymmetricalBorders(bool symmetrical) { m_bSymmetricalBorders = symmetrical; }
  bool GetInterpolatedBorders() const { return m_oBorders.m_bEnabled; }
  void SetInterpolatedBorders(bool interpolated) { m_oBorders.m_bEnabled = interpolated; }
  float GetLeftBorderWidth() const { return m_oBorders.m_fLeft; }
  float GetRightBorderWidth() const { return m_oBorders.m_fRight; }
  // A width that is not above 0 (or not a number) is stored as 0.
  void SetLeftBorderWidth(float width);
  void SetRightBorderWidth(float width);

  const Tz5BorderOffset& GetBorders() const { return m_oBorders; }

 protected:
  int PostObjectInit(GameServices::CreationDesc& desc) override;

  bool m_bSymmetricalBorders = true;
  Tz5BorderOffset m_oBorders{true, c_fDefaultWidth, c_fDefaultWidth};
};

// The same widths and properties as Tz5TrackBorders under a type of its own,
// so that the on-track limits are never mistaken for the road's borders.
class Tz5TrackOuterBorders : public Tz5TrackBorders {
  QV_MEMBER_REGISTRY(Tz5TrackOuterBorders);

 public:
  Tz5TrackOuterBorders(GameServices::Actor& owner, GameServices::CreationDesc& desc);
  ~Tz5TrackOuterBorders() override;

 protected:
  int PostObjectInit(GameServices::CreationDesc& desc) override;
};

class Tz5TrackAINodeMarker : public Tz5TrackBorders {
  QV_MEMBER_REGISTRY(Tz5TrackAINodeMarker);

 public:
  static constexpr float c_fDefaultMarkerWidth = 10.0f;

  Tz5TrackAINodeMarker(GameServices::Actor& owner, GameServices::CreationDesc& desc);
  ~Tz5TrackAINodeMarker() override;

  const Tz5TrackAINodeData& GetData() const { return m_oData; }
  Tz5TrackAINodeData& GetModifiableData() { return m_oData; }

 protected:
  int PostObjectInit(GameServices::CreationDesc& desc) override;

  Tz5TrackAINodeData m_oData;
};

}  // namespace Arvenne::Racing

QV_DECLARE_TYPE_INFO(Arvenne::Racing::Tz5TrackBorders)
QV_DECLARE_TYPE_INFO(Arvenne::Racing::Tz5TrackOuterBorders)
QV_DECLARE_TYPE_INFO(Arvenne::Racing::Tz5TrackAINodeMarker)
