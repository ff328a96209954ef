// A track part made of splines. It references up to three spline actors (see
// Tz5TrackSpline): the track spline the cars follow and two path splines
// beside it, each optionally reversed and cut to a stretch of its control
// points ("From Control Point" .. "To Control Point"). From them it builds
// and owns one racing spline per kind, shaped at its ends by the control
// points just outside the stretch, and keeps their lengths for the route
// walk and the track graph.
#pragma once

#include <cstdint>

#include "engine/core/array.h"
#include "engine/core/color32.h"
#include "engine/gameservices/entity_holder.h"
#include "engine/math/vector.h"
#include "racing/track/track_part.h"

namespace Arvenne::Racing {

class Tz5CatmullSpline;
class Tz5TrackTrigger;

class Tz5SplineTrackPart : public Tz5TrackPart {
  QV_MEMBER_REGISTRY(Tz5SplineTrackPart);

 public:
  // The part's spline of one kind and what it was built from.
  struct SplineSlot {
    // The referenced spline actor's marker (not owned); null without one.
    Tz5TrackSpline* m_pComponent = nullptr;
    // Owned; null while there is no component.
    Tz5CatmullSpline* m_pSpline = nullptr;
    // The control points just before the first and just after the last one
    // used (not owned), or null.
    GameServices::Actor* m_pPreviousNeighbour = nullptr;
    GameServices::Actor* m_pNextNeighbour = nullptr;
    // The component's Loop when the spline was last built.
    bool m_bCachedLoop = false;
    Core::Color32 m_oDebugColor;
  };

  Tz5SplineTrackPart(GameServices::Actor& owner, GameServices::CreationDesc& desc);
  // Deletes the three splines.
  ~Tz5SplineTrackPart() override;

  Tz5SplineTrackPart* AsSplineTrackPart() override { return this; }
  const Tz5SplineTrackPart* AsSplineTrackPart() const override { return this; }

  // ---- Splines by kind (E_TRACK_SPLINE, E_PATH_SPLINE_01, E_PATH_SPLINE_02);
  // an invalid kind answers null / false.
  Tz5CatmullSpline* GetSpline(int kind) const;
  Tz5CatmullSpline* GetTrackSpline() const { return GetSpline(E_TRACK_SPLINE); }
  Tz5TrackSpline* GetSplineComponent(int kind) const;
  const SplineSlot* GetSlot(int kind) const;
  bool IsReversed(int kind) const;
  void SetReversed(bool reversed, int kind);
  GameServices::Actor* GetFromControlPoint(int kind) const;
  GameServices::Actor* GetToControlPoint(int kind) const;
  GameServices::Actor* GetPreviousNeighbour(int kind) const;
  GameServices::Actor* GetNextNeighbour(int kind) const;

  // Rebuilds the spline of that kind from its component's control points.
  // Fewer than 3 points, or a malformed curve, is reported (error) with the
  // part's path; the spline is built and used all the same.
  void UpdateSpline(int kind);
  // Stores the stretch of that kind (a null actor clears its end), rebuilds
  // it and its length, and re-projects the path splines concerned onto the
  // track spline (kind 0: both).
  void SetControlPoints(GameServices::Actor* from, GameServices::Actor* to, int kind);
  // References the spline actor of that component (null: none) and applies
  // the change as an edit of "Track Spline" (or "Path Spline 02").
  void SetTrackSpline(Tz5TrackSpline* component);
  void SetPathSpline02(Tz5TrackSpline* component);

  void UpdateLength(int kind) override;
  // Rebuilds the samples of every spline, densified every 20 m.
  void RebuildRadiusCurvature() override;
  void DrawDebug(int kind) override;
  // Editor drawing of one spline; nothing is drawn before the render
  // utilities exist.
  virtual void DrawSplineDebug(int kind) {}

  // ---- Triggers placed on this part (not owned, each once).
  void AddTrigger(Tz5TrackTrigger* trigger);
  const Array<Tz5TrackTrigger*>& GetTriggers() const { return m_aTriggers; }

  // ---- Stored values for the readers outside the part.
  bool IsTransitionByLine() const { return m_bTransitionByLine; }
  int32_t GetSegmentsAtStart() const { return m_iSegmentsAtStart; }
  int32_t GetSegmentsAtEnd() const { return m_iSegmentsAtEnd; }
  const Array<GameServices::Actor*>& GetOptionalControlPoints() const { return m_aOptionalControlPoints; }
  const Array<Math::Vector3>& GetRoadNormals() const { return m_aRoadNormals; }
  const Array<float>& GetDistanceRoadNormals() const { return m_aDistanceRoadNormals; }
  void SetRoadNormals(const Array<Math::Vector3>& normals, const Array<float>& distances);
  float GetNormalStepDistance() const { return m_fNormalStepDistance; }

  void OnPropertyModified(const StringId& name, bool flag) override;
  // Keeps each spline at its actor's world position.
  int PostUpdate(Game::GameContext& context) override;
  int OnShift(Game::GameContext& context, const Math::Vector3& shift) override;

 protected:
  // Resolves the references and builds the splines.
  int PostObjectInit(GameServices::CreationDesc& desc) override;

 private:
  // The spline actor's marker of that kind's reference, or null.
  Tz5TrackSpline* ResolveSplineComponent(int kind) const;
  // The slot takes the component of its reference; its spline is created or
  // deleted to match.
  void ResolveSlot(int kind);
  // The path splines of `kind` (both for the track spline) measure
  // themselves along the track spline again.
  void ReprojectPathSplines(int kind);
  // The path of the owner actor, for messages.
  String GetOwnerPath() const;
  // The reference holders of a kind.
  GameServices::EntityProperty& SplineReference(int kind);
  GameServices::EntityProperty& FromReference(int kind);
  GameServices::EntityProperty& ToReference(int kind);
  bool& ReverseFlag(int kind);
  GameServices::Actor* ResolveReference(const GameServices::EntityProperty& reference) const;

  GameServices::EntityProperty m_oTrackSplineRef;
  GameServices::EntityProperty m_oPathSpline01Ref;
  GameServices::EntityProperty m_oPathSpline02Ref;
  SplineSlot m_aSlots[E_TRACK_SPLINE_KIND_COUNT];
  bool m_bReverse = false;
  bool m_bReversePath01 = false;
  bool m_bReversePath02 = false;
  GameServices::EntityProperty m_oFromCP;
  GameServices::EntityProperty m_oFromCPPath01;
  GameServices::EntityProperty m_oFromCPPath02;
  GameServices::EntityProperty m_oToCP;
  GameServices::EntityProperty m_oToCPPath01;
  GameServices::EntityProperty m_oToCPPath02;
  bool m_bTransitionByLine = false;
  Array<Tz5TrackTrigger*> m_aTriggers;
  int32_t m_iSegmentsAtStart = 1;
  int32_t m_iSegmentsAtEnd = 1;
  Array<GameServices::Actor*> m_aOptionalControlPoints;
  Array<Math::Vector3> m_aRoadNormals;
  Array<float> m_aDistanceRoadNormals;
  float m_fNormalStepDistance = 2.0f;
};

}  // namespace Arvenne::Racing

QV_DECLARE_TYPE_INFO(Arvenne::Racing::Tz5SplineTrackPart)
