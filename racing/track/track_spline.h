// The racing spline: the engine's Catmull-Rom spline with what a track needs.
//
// - Virtual end points: a point before the first and one after the last
//   control point that shape the curve where it meets the neighbouring part.
// - A per-control-point optional flag.
// - For a path spline (a driving line beside the track spline of the same
//   part): the distance along the track spline at which each of its control
//   points lies, and conversions between path and track distances.
// - Projection of a position onto the chords within the outer borders placed
//   on the control points, and the borders around a distance.
// - Samples: the base spline's curvature records, into which the AI node
//   markers of the control points are stamped. Their three spare values are
//   the ratio curve sensitivity, the maximum speed in m/s and the maximum
//   jump distance; the bank angle is the marker's "Angle" in radians.
//
// Level data is checked on the way in: points that are not finite or repeat
// the previous one are left out (AddCheckedCp), inconsistent road normals are
// refused (SetCheckedRoadNormals), and every query clamps the indices it is
// given before it reads a table, so a spline of fewer than two points answers
// "nothing" rather than reading outside its data.
#pragma once

#include <cstdint>

#include "engine/core/array.h"
#include "engine/gameservices/spline/catmull_spline.h"
#include "engine/math/vector.h"
#include "racing/track/track_control_points.h"

namespace Arvenne::Racing {

// Where a position projects on a spline: the segment (its first control
// point, -1 for none), the fraction along its chord and the distance along
// the spline.
struct Tz5SplineProjection {
  int32_t m_iSegment = -1;
  float m_fT = 0.0f;
  float m_fDistance = 0.0f;
  bool m_bValid = false;
};

class Tz5CatmullSpline : public GameServices::CatmullSpline {
 public:
  using Sample = CatmullIterator::CurvatureInfos;

  // Width on either side of a chord where no outer border is placed.
  static constexpr float c_fDefaultOuterWidth = 15.0f;
  // A control point this close to the previous one is left out.
  static constexpr float c_fMinimumPointSpacing = 0.01f;
  // Radius around a marked control point within which its speed applies.
  static constexpr float c_fStampRadius = 2.0f;

  Tz5CatmullSpline();
  Tz5CatmullSpline(const Tz5CatmullSpline& other);
  Tz5CatmullSpline& operator=(const Tz5CatmullSpline& other);
  ~Tz5CatmullSpline() override;

  // The start point before point 0 and the end point after the last one,
  // when set; otherwise the base spline's point.
  const Math::Vector4* GetLocalCPSimd(int i) const override;

  // ---- building ----
  // Appends the actor's point (as CatmullSpline::AddCp) and a cleared
  // optional flag, unless its position is not finite or lies within
  // c_fMinimumPointSpacing of the last point: then nothing is added and a
  // warning names the part and the actor. False when left out.
  bool AddCheckedCp(GameServices::Actor* actor, const char* partName);
  bool AddCheckedCp(const Math::Vector3& worldPos, const char* partName, const char* actorName,
                    float corner = 0.0f);
  // Empties the points, the optional flags and the track distances.
  void ClearControlPoints();
  // Hands the road normals to the base spline only when they are consistent
  // (AreRoadNormalsConsistent); otherwise clears them and warns naming the
  // part. Empty arrays clear them silently. The arrays must outlive their use.
  bool SetCheckedRoadNormals(const Array<Math::Vector3>& normals, const Array<float>& distances,
                             const char* partName);
  // At least as many normals as distances, distances ascending and finite,
  // normals finite and not zero.
  static bool AreRoadNormalsConsistent(const Array<Math::Vector3>& normals, const Array<float>& distances);

  // ---- virtual end points (world positions in, stored relative to the
  // spline's world position; the zero vector means unset) ----
  void SetStartPoint(const Math::Vector3& worldPos);
  void SetEndPoint(const Math::Vector3& worldPos);
  bool IsStartPointAt(const Math::Vector3& worldPos, float tolerance) const;
  bool IsEndPointAt(const Math::Vector3& worldPos, float tolerance) const;
  const Math::Vector4& GetStartPoint() const { return m_vStartPoint; }
  const Math::Vector4& GetEndPoint() const { return m_vEndPoint; }

  // ---- optional flags, one per control point ----
  // Out of the array: nothing stored, false read.
  void SetOptional(int index, bool optional);
  bool IsOptional(int index) const;
  int GetOptionalCount() const { return m_aOptional.size(); }

  // ---- path splines ----
  // The track spline of the same part (not owned); null on a track spline.
  void SetTrackSpline(const Tz5CatmullSpline* track) { m_pTrackSpline = track; }
  const Tz5CatmullSpline* GetTrackSpline() const { return m_pTrackSpline; }
  const Array<float>& GetTrackDistances() const { return m_aTrackDistances; }
  // For each control point, the distance along the track spline where it
  // projects, searching forward from the previous point's segment among the
  // track segments that run the same way; a point with none keeps the
  // previous entry (0 at the first). Empty without a track spline or with
  // fewer than two points on either spline.
  void ComputeTrackDistances();
  // Path distance d in segment i to a track distance, by linear
  // interpolation between the segment's two entries. A segment whose path
  // span is not above 0, or whose next entry is missing, answers its start.
  float PathToTrackDistance(int segment, float d) const;
  // The reverse; a segment whose track span is not above 0 or that has no
  // entry answers the path distance of its start.
  float TrackToPathDistance(int segment, float d) const;
  // The segment whose track distances bracket d, stepping from the hint
  // (0 when outside the table); the hint itself without track distances.
  int FindTrackDistanceSegment(int hint, float d) const;

  // ---- projections ----
  // Squared distance to the chord of segment i (to the point itself on the
  // last point) into outDistSq; answers the distance along the spline of the
  // nearest point of the chord. 0 and no output with fewer than two points.
  float ProjectOnSegment(const Math::Vector3& worldPos, int segment, float* outDistSq = nullptr) const;
  // Follows a moving position from the segment it was on: walks forward then
  // back while the projection leaves the segment. `segment` is updated.
  float ProjectFromSegment(const Math::Vector3& worldPos, int& segment) const;
  // The nearest chord between control points first and last whose outer
  // borders contain the position. Invalid (and outDistSq untouched) when no
  // chord does. With stopAtFirstMinimum the scan ends at the first chord
  // after an accepted one that is no nearer.
  void ProjectRange(Tz5SplineProjection& out, const Math::Vector3& worldPos, int first, int last,
                    float* outDistSq = nullptr, bool stopAtFirstMinimum = false) const;
  void Project(Tz5SplineProjection& out, const Math::Vector3& worldPos, float* outDistSq = nullptr) const;

  // ---- borders ----
  // The outer borders of the control points around distance d: the previous
  // and next control points carrying a Tz5TrackOuterBorders, and the factor
  // of d between them (0..1; eased with `smooth`). A hint (a segment, -1 for
  // none) searches outward from it; in-out indices that already bracket the
  // hint are reused. Outputs may be null.
  void FindOuterBorders(float d, const Tz5TrackOuterBorders** previous, const Tz5TrackOuterBorders** next,
                        float* factor, bool smooth, int hint = -1, int* previousIndex = nullptr,
                        int* nextIndex = nullptr) const;
  // The outer widths at distance d, as projections use them: a missing
  // border counts as c_fDefaultOuterWidth on both sides.
  Tz5BorderOffset GetOuterBordersAt(float d) const;
  // The largest width of any outer border of the spline, at least
  // c_fDefaultOuterWidth: no position farther from the chords projects.
  float GetWidestOuterBorder() const;

  // ---- samples ----
  int GetSampleCount() const { return m_aCurvatureInfos.size(); }
  const Sample& GetSample(int i) const { return GetCurvatureInfos(i); }
  // One sample at each control point after the first, in world space,
  // stamped with the AI markers; then, with `densify`, Densify(step, true).
  // With `densify` and a step that is not above 0 (or not finite) nothing
  // changes.
  void RebuildSamples(bool densify, float step);
  // Adds, in order of distance among the present samples, a sample where the
  // walk by `step` enters a new segment; with `stamp` every sample is stamped
  // again. Nothing without samples or with a step that is not above 0.
  void Densify(float step, bool stamp);
  // The racing fields of a sample.
  static float GetRatioCurveSensitivity(const Sample& s) { return s.m_fSpare1; }
  static float GetMaxSpeed(const Sample& s) { return s.m_fSpare2; }  // m/s
  static float GetMaxDistanceJumps(const Sample& s) { return s.m_fSpare3; }
  static float GetAngle(const Sample& s) { return s.m_fBankAngle; }  // radians
  // The cornering speed of a sample in km/h for a tyre friction μ and a
  // gravity g: sqrt(g R k (tan a + μ) / (1 - μ tan a)) × 3.6, or the stamped
  // maximum speed (km/h) when that is above 0 and lower. 0 where the formula
  // has no real value.
  static float GetCorneringSpeedKmh(const Sample& sample, float friction, float gravity);

  // ---- control points ----
  // The actor of control point i, null outside the spline or without actor.
  GameServices::Actor* GetCPActor(int i) const;
  // A control-point index from a caller or level data brought into
  // 0 .. count - 1 (0 without points).
  int ClampIndex(int i) const;
  // The distance of control point i with i clamped to the table; 0 without.
  float GetCPDistanceSafe(int i) const { return GetCPDistanceClamped(i); }

 private:
  // Copies the marker fields of the nearest marked control point at or below
  // the sample's segment and not below `cursor` into the sample.
  void StampAIData(Sample& sample, int& cursor, float radius) const;
  // A new point must be finite and not repeat the last one; a warning names
  // the part and the actor of a point refused.
  bool AcceptsPoint(const Math::Vector3& worldPos, const char* partName, const char* actorName) const;

  const Tz5CatmullSpline* m_pTrackSpline = nullptr;
  Array<float> m_aTrackDistances;
  Array<uint8_t> m_aOptional;
  Math::Vector4 m_vStartPoint;
  Math::Vector4 m_vEndPoint;
};

}  // namespace Arvenne::Racing
