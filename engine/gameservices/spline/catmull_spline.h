// The engine's curve: an ordered list of control points that the curve passes
// through, evaluated segment by segment as a cubic Bezier curve whose two inner
// handles are derived, Catmull-Rom style, from the neighbouring points.
//
// Owners add the points (and anchors, the closed flag, road normals), call
// Rebuild, then query. Rebuild turns the handles into absolute positions and
// samples the curve once with a fixed-step iterator: the distance at each
// control point, the total length and one curvature record per control point
// come out of that walk, so every later distance query starts from a table
// entry and walks at most one segment. Projections work on the chords between
// the points, never on the curve, and interpolate the distance table.
//
// Positions live in a local space, world space shifted by a translation
// (SetWorldTransform): operations with "Local" in their name answer there, the
// others add the translation. Z is up; a frame on the curve has X right,
// Y forward and Z up.
//
// The virtual GetLocalCPSimd is the one place the curve reads a point's
// neighbours: a derived spline that answers its own points before the first
// and after the last shapes the ends of the curve without touching the rest.
#pragma once

#include <cstdint>

#include "engine/core/array.h"
#include "engine/core/color32.h"
#include "engine/core/intrusive.h"
#include "engine/math/matrix.h"
#include "engine/math/vector.h"

struct TYPE_INFO;

namespace Arvenne {

namespace Core {
class MemberRegistryArray;
}
namespace Graphics {
class ViewContext;
}

namespace GameServices {

class Actor;
class BaseCPData;
class SplineData;

class CatmullSpline {
 public:
  class CatmullIterator;
  class Iterator;
  class FixedStepIterator;

  // One control point. The handles are zero until Rebuild, which makes them
  // absolute local positions. The special members live with the actor's
  // definition (the weak link needs it), so this header only names Actor.
  struct CPData {
    CPData();
    CPData(const CPData& other);
    CPData& operator=(const CPData& other);
    ~CPData();

    Math::Vector3 m_vLocalPos{0.0f, 0.0f, 0.0f};
    // World rotation of the control-point actor in radians; zero for points
    // added by position.
    Math::Vector3 m_vRotRad{0.0f, 0.0f, 0.0f};
    // The control-point actor; empty for points added by position, and once
    // the actor is gone.
    Core::WeakPtr<Actor> m_pActor;
    // 0 is smooth; towards 1 the handles are pulled onto the chords to the
    // neighbours.
    float m_fCorner = 0.0f;
    Math::Vector3 m_vInControl{0.0f, 0.0f, 0.0f};
    Math::Vector3 m_vOutControl{0.0f, 0.0f, 0.0f};
  };

  // Answer of a projection onto the chords: the chord starting at control
  // point m_iIndex, the fraction along it, and the distance along the curve
  // interpolated from the distance table.
  struct SplinePosition {
    int m_iIndex = 0;
    float m_fRatio = 0.0f;
    float m_fDistance = 0.0f;
    bool m_bValid = false;
  };

  // ---- iterators ---------------------------------------------------------------

  // Stands in one segment at a parameter t in [0, 1] and advances t by
  // sub-steps whose size comes from a requested length and the segment's
  // chord, so a walk needs no arc-length inversion. Iterators are plain values:
  // they refer to their spline without owning it and must not outlive it, and
  // the spline must not change while one walks it.
  class CatmullIterator {
   public:
    // The curvature of the curve at one sample, in the plane normal to the up
    // vector. The spline keeps one per control point; the three spare values
    // are carried for users that stamp their own data into the records.
    struct CurvatureInfos {
      float m_fDistance = 0.0f;
      int m_iIndex = 0;
      Math::Vector3 m_vPosition{0.0f, 0.0f, 0.0f};
      // Unit first derivative without its part along m_vUp; zero where the
      // derivative is zero or along m_vUp.
      Math::Vector3 m_vTangent{0.0f, 0.0f, 0.0f};
      // The interpolated road normal, or (0, 0, 1).
      Math::Vector3 m_vUp{0.0f, 0.0f, 1.0f};
      // Second derivative without its part along m_vUp.
      Math::Vector3 m_vAcceleration{0.0f, 0.0f, 0.0f};
      // Unit part of the acceleration across the tangent; zero on a straight.
      Math::Vector3 m_vNormal{0.0f, 0.0f, 0.0f};
      float m_fNormalAcceleration = 0.0f;
      // Radius of curvature; the largest float on a straight.
      float m_fRadius = -1.0f;
      float m_fSpare1 = 1.0f;
      float m_fSpare2 = -1.0f;
      float m_fSpare3 = -1.0f;
      // Angle in [0, pi] between m_vUp and world Z, across the level direction
      // of travel.
      float m_fBankAngle = 0.0f;
      // The up vector leans towards the inside of the curve, or the curve is
      // straight.
      bool m_bBankInward = true;
      // Where the road-normal search starts: it only moves forward.
      int m_iNormalSearchIndex = 0;
      // False on the half of an end segment whose outer neighbour is missing.
      bool m_bRelevant = true;
    };

    // Invalid: no spline; moves do nothing.
    CatmullIterator();
    // At control point `index` (0 <= index < point count).
    CatmullIterator(const CatmullSpline* spline, int index);
    CatmullIterator(const CatmullIterator&) = default;
    CatmullIterator& operator=(const CatmullIterator&) = default;
    virtual ~CatmullIterator() = default;

    // Back to the start of segment `index`, t = 0.
    virtual void Reset(int index);
    // The length one sub-step should cover; a value that is not above 0 or
    // not finite selects the default.
    virtual void SetSubStepDistance(float distance);

    // Parameter increment that covers the sub-step distance along the chord
    // a-b: 1 for a chord no longer than the sub-step distance.
    float GetSubStepSize(const Math::Vector3& a, const Math::Vector3& b) const;

    // Advances t by dt (one sub-step when dt <= 0), into the next segment when
    // it passes 1, or ends the walk after the last segment. The position stays.
    void MoveStep(float dt);
    // MoveStep, then moves to the curve at the new t; the curvature record is
    // computed when asked.
    void Move(float dt, bool curvature);
    // Moves to p, adding the chord to the distance; a move that does not move
    // ends the walk.
    void MoveCurrentPosition(const Math::Vector3& p);

    // The polynomial of the segment with Bezier control points p0..p3.
    void ComputeBezierCubicSIMDCoefs(const Math::Vector3& p0, const Math::Vector3& p1, const Math::Vector3& p2,
                                     const Math::Vector3& p3);
    // Position at t into p and (0, 0, 1) into upOut, when both are given.
    void EvaluateBezier(float t, Math::Vector3* p, Math::Vector3* upOut) const;
    // First derivative at t, not normalised, when d is given.
    void EvaluateBezierDir(float t, Math::Vector3* d) const;
    // Frames of the segment's two points, from their handles.
    void SetPMatrices(int index);

    void ComputeCurvatureInfos(float t);
    void ComputeCurvatureInfos(float t, const Math::Vector4& first);
    void ComputeCurvatureInfos(const Math::Vector4& first, const Math::Vector4& second);
    // False on the first half of a segment whose previous point repeats the
    // first (the start of an open spline) and on the second half of one whose
    // next-but-one point repeats the last (its end).
    bool CurvInfosAreRelevant() const;
    // Exact comparisons of the segment's four neighbouring points, which
    // detect the clamped repetitions at the open ends.
    bool FirstPointsAreDistinct() const;
    bool LastPointsAreDistinct() const;
    bool AllPointsAreDistinct() const;
    // The current segment is the spline's last.
    bool IsLastPoint() const;

    const Math::Vector3& GetLocalPos() const { return m_vPos; }
    Math::Vector3 GetWorldPos() const;
    // Unit direction of travel and up vector: the iterator's two frame vectors.
    const Math::Vector3& GetDir() const { return m_vDir; }
    const Math::Vector3& GetUp() const { return m_vUp; }
    const CurvatureInfos& GetCurvatureInfos() const { return m_oCurvatureInfos; }
    const CatmullSpline* GetCatmullSpline() const { return m_pSpline; }
    int GetCurrentIndex() const { return m_iIndex; }
    float GetCurrentSubStep() const { return m_fSubStep; }
    float GetCurrentDistance() const { return m_fDistance; }
    // The parameter increment of one sub-step in the current segment.
    float GetCurrentSubStepDistance() const { return m_fSubStepSize; }
    // The requested sub-step length.
    float GetSubStepDistance() const { return m_fSubStepDistance; }
    float GetPreviousDistance() const { return m_fPreviousDistance; }
    const Math::Matrix34& GetStartMatrix() const { return m_mStartMatrix; }
    const Math::Matrix34& GetEndMatrix() const { return m_mEndMatrix; }
    bool IsEnded() const { return m_bEnded; }
    bool IsAtStart() const { return m_bAtStart; }
    bool IsValid() const { return m_pSpline != nullptr; }
    void Invalidate() { m_pSpline = nullptr; }

   protected:
    friend class CatmullSpline;

    // Points the iterator at segment `index`: its four neighbours, its
    // polynomial, its frames and its sub-step size.
    void LoadSegment(int index);
    bool HasSegment() const { return m_aPoints[1] != nullptr; }
    Math::Vector3 EvaluatePosition(float t) const;
    Math::Vector4 EvaluateFirstDerivative(float t) const;
    Math::Vector4 EvaluateSecondDerivative(float t) const;
    // 4-lane length of the current segment's chord, 0 without a segment.
    float GetChordLength() const;

    Math::Vector3 m_vPos{0.0f, 0.0f, 0.0f};
    Math::Vector3 m_vDir{0.0f, 1.0f, 0.0f};
    Math::Vector3 m_vUp{0.0f, 0.0f, 1.0f};
    bool m_bAtStart = false;
    bool m_bEnded = true;
    CurvatureInfos m_oCurvatureInfos;
    // Control points index - 1 .. index + 2 as GetLocalCPSimd answers them.
    const Math::Vector4* m_aPoints[4] = {nullptr, nullptr, nullptr, nullptr};
    const CatmullSpline* m_pSpline = nullptr;
    int m_iIndex = 0;
    // position(t) = c0 + c1·t + c2·t² + c3·t³ on the current segment.
    Math::Vector4 m_vC0{0.0f, 0.0f, 0.0f, 0.0f};
    Math::Vector4 m_vC1{0.0f, 0.0f, 0.0f, 0.0f};
    Math::Vector4 m_vC2{0.0f, 0.0f, 0.0f, 0.0f};
    Math::Vector4 m_vC3{0.0f, 0.0f, 0.0f, 0.0f};
    float m_fSubStep = 0.0f;
    float m_fDistance = 0.0f;
    float m_fPreviousDistance = -1.0f;
    float m_fSubStepSize = 1.0f;
    float m_fSubStepDistance;
    Math::Matrix34 m_mStartMatrix;
    Math::Matrix34 m_mEndMatrix;
  };

  // Adds a walk by distance that shortens its last sub-step to land on the
  // requested distance.
  class Iterator : public CatmullIterator {
   public:
    Iterator() = default;
    Iterator(const CatmullSpline* spline, int index) : CatmullIterator(spline, index) {}
    Iterator(const Iterator&) = default;
    Iterator& operator=(const Iterator&) = default;
    ~Iterator() override = default;

    void Reset(int index) override { CatmullIterator::Reset(index); }
    // Walks d along the curve by sub-steps. With wholeStepsOnly it stops before
    // the sub-step that would overshoot and remembers the last sample's
    // distance for the next call; otherwise the last sub-step is shortened in
    // proportion and the curvature record is computed when asked.
    void MoveForward(float d, bool wholeStepsOnly, bool curvature);
  };

  // Samples the curve every fixed step, keeps the last two samples and
  // answers any distance between them by interpolation, so many nearby
  // queries cost one sample step each. Walks forward and backward.
  class FixedStepIterator : public CatmullIterator {
   public:
    // Invalid, with the default step.
    FixedStepIterator();
    // At control point `index` with a step of `step` (the default when it is
    // not above 0 or not finite).
    FixedStepIterator(const CatmullSpline* spline, float step, int index);
    FixedStepIterator(const CatmullSpline* spline, int index) : FixedStepIterator(spline, -1.0f, index) {}
    FixedStepIterator(const FixedStepIterator&) = default;
    // A copy of `other` walking with another step.
    FixedStepIterator(const FixedStepIterator& other, float step);
    FixedStepIterator& operator=(const FixedStepIterator&) = default;
    ~FixedStepIterator() override = default;

    void Reset(int index) override;
    // An end of an open spline stops the walk there: forward at the length
    // (IsEnded), backward at 0 (IsAtStart).
    void MoveForward(float d, bool curvature);
    void MoveBackward(float d, bool curvature);
    float GetFixedStep() const { return m_fFixedStep; }

   protected:
    // Puts both samples on the current control point.
    void ResetSamples();

    float m_fFixedStep;
    Math::Vector3 m_vPrevSamplePos{0.0f, 0.0f, 0.0f};
    float m_fPrevSampleT = 0.0f;
    float m_fPrevSampleDistance = 0.0f;
    Math::Vector3 m_vCurSamplePos{0.0f, 0.0f, 0.0f};
    float m_fCurSampleT = 0.0f;
    float m_fCurSampleDistance = 0.0f;
    // The last sample overran its segment: the next one first changes segment.
    bool m_bPendingForward = false;
    bool m_bPendingBackward = false;
    // The overrun as a length: positive forward, negative backward.
    float m_fCarry = 0.0f;
  };

  // ---- spline --------------------------------------------------------------------

  CatmullSpline();
  CatmullSpline(const CatmullSpline& other);
  CatmullSpline(CatmullSpline&& other) noexcept;
  CatmullSpline& operator=(const CatmullSpline& other);
  CatmullSpline& operator=(CatmullSpline&& other) noexcept;
  virtual ~CatmullSpline();

  // ---- debug drawing (through the render utilities; nothing without them) ----
  // The curve in `color` as one line strip (drawFlag: depth tested), after
  // the points as red wire spheres of `pointRadius` when drawPoints.
  virtual void Draw(Core::Color32 color, bool drawPoints, bool drawFlag, const Graphics::ViewContext* view,
                    float pointRadius) const;
  // Wire spheres on points first..last, with their indices when asked;
  // nothing when the range leaves the points.
  virtual void DrawControlPoints(int first, int last, float radius, Core::Color32 color, bool drawIndices,
                                 bool drawFlag) const;
  // Segments first..last sampled into one line strip. A segment whose samples
  // go back along its chord swaps the red and blue channels from there on,
  // which shows curves that double back.
  void DrawCurve(int first, int last, Core::Color32 color, bool drawFlag, const Graphics::ViewContext* view) const;

  // The points around a segment, by index resolution: the SIMD copy of point
  // GetRealIndex(i), rebuilt first when stale; null without points.
  virtual const Math::Vector4* GetLocalCPSimd(int i) const;

  // ---- building (none of these rebuilds) ----
  void AddCp(const Math::Vector3& worldPos, float corner = 0.0f);
  // A point at the actor's world position with its world rotation, linked
  // to it weakly, with the corner value of its control-point component.
  void AddCp(Actor* actor);
  void ReserveControlPoint(int n);
  void RemoveCpAt(int i);
  void RemoveLastCp();
  // Empty and unanchored; keeps the closed flag, the world transform, the
  // data records, the road normals and the links.
  void Clear();
  void SetClosed(bool closed) { m_bClosed = closed; }
  void SetUseSplineFixes(bool use) { m_bUseSplineFixes = use; }
  // Anchors prescribe the direction (Y) and up vector (Z) at an end; m is in
  // world space.
  void AddStartAnchor(const Math::Matrix34& m);
  void AddEndAnchor(const Math::Matrix34& m);
  void RemoveStartAnchor() { m_bHasStartAnchor = false; }
  void RemoveEndAnchor() { m_bHasEndAnchor = false; }
  // Moves the whole curve: local positions stay.
  void SetWorldTransform(const Math::Vector3& t) { m_vWorldTransform = t; }
  // World origin shift.
  void OnShift(const Math::Vector3& shift) { m_vWorldTransform -= shift; }
  void SetSplineDatas(Core::MemberRegistryArray* datas) { m_pSplineDatas = datas; }
  // Up vectors sampled along the curve with their ascending distances; they
  // feed the curvature records' up vector. Not owned: they must outlive
  // their use.
  void SetRoadNormalsInfos(const Array<Math::Vector3>& normals, const Array<float>& distances);
  void ClearRoadNormalsInfos();
  void SetPreviousSplineAtStart(CatmullSpline* spline) { m_pPreviousSplineAtStart = spline; }
  void SetPreviousSplineAtEnd(CatmullSpline* spline) { m_pPreviousSplineAtEnd = spline; }
  void SetNextSpline(CatmullSpline* spline) { m_pNextSpline = spline; }

  // Computes the handles, the distance table, the length and the curvature
  // records. The first three arguments are the owner's and change nothing;
  // `step`, when given, is the sampling distance. Handles are computed only
  // for points whose outgoing handle is still zero and are made absolute, so
  // owners add all points again before each Rebuild. A curve whose sampling
  // stops before its end (a sample that does not move), with two consecutive
  // points at one position or of no finite length is marked malformed.
  void Rebuild(int startIndex = -1, const Actor* owner = nullptr, bool flag = false, const float* step = nullptr);
  // Rebuilds the SIMD copy of the points when it is stale.
  void RebuildSimd() const;

  // ---- points ----
  int GetCpCount() const { return m_aCPDatas.size(); }
  // The number of segments: the point count when closed, one less when open.
  int GetCpCountWithClosed() const;
  // The point index for i: wrapped on a closed spline, clamped on an open one.
  int GetRealIndex(int i) const;
  Math::Vector3 GetCP(int i) const;
  const Math::Vector3& GetLocalCP(int i) const;
  const CPData& GetCPData(int i) const;
  CPData& GetModifiableCPData(int i);
  const Array<CPData>& GetCPDatas() const { return m_aCPDatas; }
  Math::Vector3 GetCPRotRad(int i) const;
  // The last point, or point 0 when closed.
  Math::Vector3 GetEndCp() const;
  const Math::Vector3& GetLocalEndCp() const;
  // The distance along the curve at point i (0 <= i < count).
  float GetCPDistance(int i) const;
  const Array<float>& GetCPDistances() const { return m_aCPDistances; }
  // Frame of point i (0 <= i < count): Y from the point towards its outgoing
  // or incoming handle, X = Y × (0, 0, 1), Z = X × Y (neither normalised).
  Math::Matrix34 GetCPMatrix(int i, bool out) const;
  bool IsStartAnchor(int i) const { return m_bHasStartAnchor && i == 0; }
  bool IsEndAnchor(int i) const { return m_bHasEndAnchor && i == m_aCPDatas.size() - 1; }
  bool HasStartAnchor() const { return m_bHasStartAnchor; }
  bool HasEndAnchor() const { return m_bHasEndAnchor; }
  const Math::Matrix34& GetStartAnchor() const { return m_mStartAnchor; }
  const Math::Matrix34& GetEndAnchor() const { return m_mEndAnchor; }

  // ---- state ----
  float GetDistance() const { return m_fDistance; }
  bool GetClosed() const { return m_bClosed; }
  bool GetUseSplineFixes() const { return m_bUseSplineFixes; }
  bool IsMalformed() const { return m_bMalformed; }
  const Math::Vector3& GetWorldTransform() const { return m_vWorldTransform; }
  Core::MemberRegistryArray* GetSplineDatas() const { return m_pSplineDatas; }
  // The first record of `registry` whose data type is, or derives from,
  // `type`; null for a null type or when none matches.
  static SplineData* GetSplineData(Core::MemberRegistryArray& registry, const TYPE_INFO* type);
  SplineData* GetSplineData(const TYPE_INFO* type) const;
  // The data of out's type at a local distance along the curve, blended
  // between the two surrounding keys (four keys with fourPoint; eased in and
  // out with smooth, linear form only) and across the linked splines beyond
  // the first and last keys. False when no record of out's type has key
  // distances.
  bool GetInterpolatedCPData(float distance, BaseCPData& out, bool fourPoint, bool smooth) const;
  bool GetInterpolatedCPData(float distance, BaseCPData& out, bool smooth) const {
    return GetInterpolatedCPData(distance, out, false, smooth);
  }
  const Array<Math::Vector3>* GetRoadNormalInfos() const { return m_pRoadNormals; }
  const Array<float>* GetRoadNormalDistances() const { return m_pRoadNormalDistances; }
  CatmullSpline* GetPreviousSplineAtStart() const { return m_pPreviousSplineAtStart; }
  CatmullSpline* GetPreviousSplineAtEnd() const { return m_pPreviousSplineAtEnd; }
  CatmullSpline* GetNextSpline() const { return m_pNextSpline; }
  // The record taken for point i (0 <= i < count of records).
  const CatmullIterator::CurvatureInfos& GetCurvatureInfos(int i) const;
  int GetCurvatureInfosCount() const { return m_aCurvatureInfos.size(); }

  // ---- distance queries ----
  // Position, unit direction and up vector at distance d, searching the
  // segment from startIndex. A closed spline wraps d; an open one stops at
  // its ends. With a cache iterator, a walk continues from it when it lies
  // between the segment start and d; the cache receives the walk's start.
  // Fewer than two points write nothing.
  void GetLocalPosDirAtDistance(int startIndex, float d, Math::Vector3* pos, Math::Vector3* dir = nullptr,
                                Math::Vector3* up = nullptr, const float* step = nullptr,
                                CatmullIterator::CurvatureInfos* infos = nullptr,
                                FixedStepIterator* cache = nullptr) const;
  void GetPosDirAtDistance(int startIndex, float d, Math::Vector3* pos, Math::Vector3* dir = nullptr,
                           Math::Vector3* up = nullptr, const float* step = nullptr,
                           CatmullIterator::CurvatureInfos* infos = nullptr) const;
  void GetPosDirAtDistance(float d, Math::Vector3* pos, Math::Vector3* dir = nullptr, Math::Vector3* up = nullptr,
                           const float* step = nullptr, CatmullIterator::CurvatureInfos* infos = nullptr) const;
  // Only the curvature record, in world space.
  void GetPosDirAtDistance(int startIndex, float d, CatmullIterator::CurvatureInfos* infos,
                           const float* step = nullptr) const;

  // Frame at distance d (GetMatrix of the position, direction and up vector
  // there); the identity at the origin with fewer than two points. A
  // direction along the up vector, or without horizontal part in a flat
  // frame, logs "Spline malformed" and is replaced by (1, 0, 0).
  void GetLocalMatrixAtDistance(int startIndex, float d, Math::Matrix34* out, bool threeD, bool orthonormal,
                                const float* step = nullptr, CatmullIterator::CurvatureInfos* infos = nullptr,
                                FixedStepIterator* cache = nullptr) const;
  void GetLocalMatrixAtDistance(float d, Math::Matrix34* out, bool threeD, bool orthonormal,
                                const float* step = nullptr, CatmullIterator::CurvatureInfos* infos = nullptr,
                                FixedStepIterator* cache = nullptr) const;
  void GetMatrixAtDistance(int startIndex, float d, Math::Matrix34* out, bool threeD, bool orthonormal,
                           const float* step = nullptr, CatmullIterator::CurvatureInfos* infos = nullptr) const;
  void GetMatrixAtDistance(float d, Math::Matrix34* out, bool threeD, bool orthonormal, const float* step = nullptr,
                           CatmullIterator::CurvatureInfos* infos = nullptr) const;

  // Frame with X right, Y = dir, Z up and translation pos; dir and up are
  // updated in place. Flat frames level the direction and keep the given up
  // vector; orthonormal 3D frames normalise all three axes; other 3D frames
  // normalise nothing.
  static Math::Matrix34 GetMatrix(Math::Vector3& pos, Math::Vector3& dir, Math::Vector3& up, bool threeD,
                                  bool orthonormal);

  // The segment holding distance d: the last point whose distance lies
  // strictly below d (0 at the start). The form with a hint steps from it
  // through the table and answers the hint at its exact distance.
  int GetLowerBoundCPIndex(float d) const;
  int GetLowerBoundCPIndex(int hint, float d) const;

  // Projects p onto the chords from point `first` to point `last` (wrapping
  // on a closed spline when first > last), nearest chord first among equals,
  // while the squared table lengths scanned stay below `budget`. The squared
  // distance to the chord goes to outDistSq.
  SplinePosition GetLocalPositionOnSpline(const Math::Vector3& p, const float& budget = Math::c_fFloatMax,
                                          unsigned first = 0, unsigned last = 0xFFFFFFFFu,
                                          float* outDistSq = nullptr) const;
  SplinePosition GetPositionOnSpline(const Math::Vector3& p, const float& budget = Math::c_fFloatMax,
                                     unsigned first = 0, unsigned last = 0xFFFFFFFFu,
                                     float* outDistSq = nullptr) const;
  // Unclamped fraction of p's projection along a-b; 0 for a chord shorter
  // than 0.01.
  static float GetProjectedDistanceOnSegment(const Math::Vector4& p, const Math::Vector4& a,
                                             const Math::Vector4& b);

  // ---- curve formulas ----
  // Uniform Catmull-Rom between p1 (t = 0) and p2 (t = 1).
  static float CatmullInterpolate(const float& p0, const float& p1, const float& p2, const float& p3, float t);
  static Math::Vector3 CatmullRom(float t, const Math::Vector3& p0, const Math::Vector3& p1, const Math::Vector3& p2,
                                  const Math::Vector3& p3);
  static Math::Vector3 BezierCubic(const Math::Vector3& p0, const Math::Vector3& p1, const Math::Vector3& p2,
                                   const Math::Vector3& p3, float t);
  // Derivative with respect to t, not normalised.
  static Math::Vector3 BezierCubicDirection(const Math::Vector3& p0, const Math::Vector3& p1,
                                            const Math::Vector3& p2, const Math::Vector3& p3, float t);

  // The steps used when none is given: the engine's unit scale divides them
  // (1 without an engine).
  static float GetDefaultFixedStep();
  static float GetDefaultSubStepDistance();

 protected:
  // Key distances of the data records (emptied, then one per sample at most).
  void ClearKeyDistances();
  void FillKeyDistances(float distance, int segment, float t);

  // The table entry at i, or the nearest one (0 for an empty table): no
  // assertion, for walks over tables that may be shorter than the points.
  float GetCPDistanceClamped(int i) const;
  Math::Matrix34 ComputeCPMatrix(int i, bool out) const;
  void CopySimdFrom(const CatmullSpline& other);
  void FreeSimd() const;

  bool m_bUseSplineFixes = false;
  bool m_bClosed = false;
  float m_fDistance = 0.0f;
  Array<float> m_aCPDistances;
  Array<CatmullIterator::CurvatureInfos> m_aCurvatureInfos;
  Array<CPData> m_aCPDatas;
  Core::MemberRegistryArray* m_pSplineDatas = nullptr;
  Math::Vector3 m_vWorldTransform{0.0f, 0.0f, 0.0f};
  Math::Matrix34 m_mStartAnchor;
  Math::Matrix34 m_mEndAnchor;
  // Built lazily behind const queries, hence mutable.
  mutable Math::Vector4* m_pLocalCPSimd = nullptr;
  mutable int m_iLocalCPSimdCount = 0;
  mutable bool m_bSimdDirty = false;
  bool m_bHasEndAnchor = false;
  bool m_bHasStartAnchor = false;
  bool m_bMalformed = false;
  const Array<Math::Vector3>* m_pRoadNormals = nullptr;
  const Array<float>* m_pRoadNormalDistances = nullptr;
  CatmullSpline* m_pPreviousSplineAtStart = nullptr;
  CatmullSpline* m_pPreviousSplineAtEnd = nullptr;
  CatmullSpline* m_pNextSpline = nullptr;
};

// ---- inline formulas -------------------------------------------------------------

inline float CatmullSpline::CatmullInterpolate(const float& p0, const float& p1, const float& p2, const float& p3,
                                               float t) {
  const float t2 = t * t;
  const float t3 = t2 * t;
  const float a = ((p0 + p0) - 5.0f * p1 + 4.0f * p2 - p3) * t2;
  const float b = (p2 - p0) * t + (p1 + p1);
  const float c = ((3.0f * p1 - p0) - 3.0f * p2 + p3) * t3;
  return ((a + b) + c) * 0.5f;
}

inline Math::Vector3 CatmullSpline::CatmullRom(float t, const Math::Vector3& p0, const Math::Vector3& p1,
                                               const Math::Vector3& p2, const Math::Vector3& p3) {
  return {CatmullInterpolate(p0.x, p1.x, p2.x, p3.x, t), CatmullInterpolate(p0.y, p1.y, p2.y, p3.y, t),
          CatmullInterpolate(p0.z, p1.z, p2.z, p3.z, t)};
}

inline Math::Vector3 CatmullSpline::BezierCubic(const Math::Vector3& p0, const Math::Vector3& p1,
                                                const Math::Vector3& p2, const Math::Vector3& p3, float t) {
  const float s = 1.0f - t;
  const float s2 = s * s;
  const float s3 = s2 * s;
  const float t2 = t * t;
  const float t3 = t2 * t;
  return (((p1 * 3.0f) * s2) * t + p0 * s3) + ((p2 * 3.0f) * s) * t2 + p3 * t3;
}

inline Math::Vector3 CatmullSpline::BezierCubicDirection(const Math::Vector3& p0, const Math::Vector3& p1,
                                                         const Math::Vector3& p2, const Math::Vector3& p3,
                                                         float t) {
  const float s = 1.0f - t;
  return (((p2 - p1) * 3.0f) * 2.0f) * s * t + ((p1 - p0) * 3.0f) * (s * s) + ((p3 - p2) * 3.0f) * (t * t);
}

inline bool CatmullSpline::CatmullIterator::FirstPointsAreDistinct() const {
  return m_aPoints[0] != nullptr && m_aPoints[1] != nullptr && !(*m_aPoints[0] == *m_aPoints[1]);
}

inline bool CatmullSpline::CatmullIterator::LastPointsAreDistinct() const {
  return m_aPoints[2] != nullptr && m_aPoints[3] != nullptr && !(*m_aPoints[2] == *m_aPoints[3]);
}

inline bool CatmullSpline::CatmullIterator::AllPointsAreDistinct() const {
  return FirstPointsAreDistinct() && LastPointsAreDistinct();
}

inline bool CatmullSpline::CatmullIterator::CurvInfosAreRelevant() const {
  if (!FirstPointsAreDistinct() && m_fSubStep < 0.5f) return false;
  if (!LastPointsAreDistinct() && 0.5f < m_fSubStep) return false;
  return true;
}

}  // namespace GameServices
}  // namespace Arvenne
