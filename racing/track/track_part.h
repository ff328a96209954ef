// A race track is cut into track parts: components on the actors of a level.
// Within one parent actor the parts form a directed graph through their
// "Next Parts" links; a part runs `Times` times in a row (laps, loops), and an
// area part groups the parts on its child actors into one. The splines the
// cars follow live in the spline parts (spline_track_part.h); this file holds
// the base every part shares, the area part and the marker that makes an
// actor a spline whose children are its control points.
#pragma once

#include <cstdint>

#include "engine/core/array.h"
#include "engine/core/bitfield.h"
#include "engine/gameservices/actor.h"
#include "engine/gameservices/component.h"
#include "engine/gameservices/entity_holder.h"
#include "racing/track/track_enums.h"

namespace Arvenne::Racing {

class Tz5SplineTrackPart;

// Operations taking a spline kind (Tz5TrackSplineIndex) also take this value
// for the three together.
constexpr int c_iAllTrackSplineKinds = E_TRACK_SPLINE_KIND_COUNT;

// Reflection flag of the editor's own switches and buttons: never saved.
constexpr uint32_t c_uiTrackMemberNotSaved = 2;
// Reflection flag of the values the editor keeps to itself.
constexpr uint32_t c_uiTrackMemberEditorOnly = 8;

class Tz5TrackPart : public GameServices::Component {
  QV_MEMBER_REGISTRY(Tz5TrackPart);

 public:
  Tz5TrackPart(GameServices::Actor& owner, GameServices::CreationDesc& desc);
  ~Tz5TrackPart() override;

  // ---- Kinds of part
  virtual Tz5SplineTrackPart* AsSplineTrackPart() { return nullptr; }
  virtual const Tz5SplineTrackPart* AsSplineTrackPart() const { return nullptr; }

  // ---- Operations every part answers
  // Recomputes the stored length of that kind.
  virtual void UpdateLength(int kind) = 0;
  virtual void RebuildRadiusCurvature() {}
  // Editor drawing of one kind, or of all three; nothing is drawn before the
  // render utilities exist.
  virtual void DrawDebug(int kind) {}
  virtual void Play() {}
  virtual void CopySplineToSpline01Data() {}

  // ---- Lengths: one per spline kind. SetLength tells the part of the
  // parent actor, which recomputes its own.
  float GetLength(int kind) const;
  void SetLength(float length, int kind);

  // ---- Pass count: how many times the route walk already went through.
  int32_t GetPassCount() const { return m_iPassCount; }
  void SetPassCount(int32_t count) { m_iPassCount = count; }

  // ---- Times: -1 for a part of a free network. SetTimes tells the parent
  // part to recompute its lengths.
  int32_t GetTimes() const { return m_iTimes; }
  void SetTimes(int32_t times);

  // ---- Next Parts: references to sibling actors whose parts may follow.
  GameServices::EntityPropertyVector& GetNextParts() { return m_oNextParts; }
  const GameServices::EntityPropertyVector& GetNextParts() const { return m_oNextParts; }
  int GetNextPartCount() const { return m_oNextParts.size(); }
  // Element i refreshed and resolved to the part of its actor; null when it
  // names nothing or an actor without a part.
  Tz5TrackPart* ResolveNextPart(int i) const;
  // Appends a reference to the part's owner actor (builders, tests); the
  // parent part recomputes its lengths.
  void AddNextPart(const Tz5TrackPart* part);
  void ClearNextParts() { m_oNextParts.clear(); }

  // The part on the owner's parent actor, or null.
  Tz5TrackPart* GetParentPart() const;

  bool IsAutoNext() const { return m_bAutoNext; }
  void SetAutoNext(bool autoNext) { m_bAutoNext = autoNext; }
  bool IsAdditional() const { return m_bAdditional; }
  void SetAdditional(bool additional) { m_bAdditional = additional; }
  bool IsFreeArea() const { return m_bFreeArea; }
  void SetFreeArea(bool freeArea) { m_bFreeArea = freeArea; }
  bool IsFreeNetwork() const { return m_bFreeNetwork; }
  void SetFreeNetwork(bool freeNetwork) { m_bFreeNetwork = freeNetwork; }
  const Core::Bitfield& GetChannels() const { return m_oChannels; }
  void SetChannels(const Core::Bitfield& channels) { m_oChannels = channels; }
  float GetTireCoefFriction() const { return m_fTireCoefFriction; }
  float GetGravityOnVehicle() const { return m_fGravityOnVehicle; }

  // ---- Class-wide editor switches (never saved).
  static bool GetDrawTrackBorders() { return s_bDrawTrackBorders; }
  static void SetDrawTrackBorders(bool draw) { s_bDrawTrackBorders = draw; }
  // The three sets over the spline kinds are Tz5TrackPartDrawSwitches'.

  // A "Next Parts" edit keeps only references to siblings' parts; every
  // edit makes the parent part recompute its lengths.
  void OnPropertyModified(const StringId& name, bool flag) override;

 protected:
  int PostObjectInit(GameServices::CreationDesc& desc) override;
  // Lengths of the three kinds; a kind of length 0 takes the track's.
  int Start(Game::GameContext& context) override;

  // Clears the elements of "Next Parts" that name no sibling's part.
  void KeepSiblingNextParts();

  int32_t m_iPassCount = 0;
  int32_t m_iTimes = 1;
  bool m_bAutoNext = true;
  GameServices::EntityPropertyVector m_oNextParts;
  bool m_bAdditional = false;
  bool m_bFreeArea = false;
  bool m_bFreeNetwork = false;
  float m_afLengths[E_TRACK_SPLINE_KIND_COUNT] = {0.0f, 0.0f, 0.0f};
  Core::Bitfield m_oChannels;
  float m_fTireCoefFriction = 1.0f;
  float m_fGravityOnVehicle = 15.0f;

 private:
  // Accessors of the class-wide switches for the reflection layer.
  bool ReadDrawTrackBorders() const { return s_bDrawTrackBorders; }
  void WriteDrawTrackBorders(bool draw) { s_bDrawTrackBorders = draw; }
  Core::Bitfield ReadDrawAIBorders() const { return Tz5TrackPartDrawSwitches::DrawAIBorders(); }
  void WriteDrawAIBorders(const Core::Bitfield& value) { Tz5TrackPartDrawSwitches::DrawAIBorders() = value; }
  Core::Bitfield ReadDrawRadiusCurvatures() const { return Tz5TrackPartDrawSwitches::DrawRadiusCurvatures(); }
  void WriteDrawRadiusCurvatures(const Core::Bitfield& value) {
    Tz5TrackPartDrawSwitches::DrawRadiusCurvatures() = value;
  }
  Core::Bitfield ReadDrawSplines() const { return Tz5TrackPartDrawSwitches::DrawSplines(); }
  void WriteDrawSplines(const Core::Bitfield& value) { Tz5TrackPartDrawSwitches::DrawSplines() = value; }
  // Buttons.
  void PressPlay() { Play(); }
  void PressCopySplineToSpline01Data() { CopySplineToSpline01Data(); }
  void PressRebuildRadiusCurvature() { RebuildRadiusCurvature(); }

  static bool s_bDrawTrackBorders;
};

// Groups the parts on its child actors. Its length is the shortest route
// through them.
class Tz5AreaTrackPart : public Tz5TrackPart {
  QV_MEMBER_REGISTRY(Tz5AreaTrackPart);

 public:
  Tz5AreaTrackPart(GameServices::Actor& owner, GameServices::CreationDesc& desc);

  // The shortest route from a child part that no sibling follows; the
  // largest float for a free network or an area without such a child.
  void UpdateLength(int kind) override;
  // Forwarded to the children's parts.
  void RebuildRadiusCurvature() override;
  void DrawDebug(int kind) override;
  void CopySplineToSpline01Data() override;

 private:
  // The parts of the children an operation is forwarded to: only spline
  // parts in a free area or network.
  void CollectForwardTargets(Array<Tz5TrackPart*>& out, bool splinePartsOnly) const;
};

// Marks an actor as a spline whose child actors are its control points, in
// order. Some of them may be skipped by the driving AI.
class Tz5TrackSpline : public GameServices::Component {
  QV_MEMBER_REGISTRY(Tz5TrackSpline);

 public:
  Tz5TrackSpline(GameServices::Actor& owner, GameServices::CreationDesc& desc);
  ~Tz5TrackSpline() override;

  GameServices::EntityPropertyVector& GetOptionalControlPoints() { return m_oOptionalControlPoints; }
  const GameServices::EntityPropertyVector& GetOptionalControlPoints() const { return m_oOptionalControlPoints; }
  // The actor is listed among the optional control points.
  bool IsOptionalControlPoint(const GameServices::Actor* actor) const;
  bool IsLoop() const { return m_bLoop; }
  void SetLoop(bool loop) { m_bLoop = loop; }

 private:
  GameServices::EntityPropertyVector m_oOptionalControlPoints;
  bool m_bLoop = false;
};

}  // namespace Arvenne::Racing

QV_DECLARE_TYPE_INFO(Arvenne::Racing::Tz5TrackPart)
QV_DECLARE_TYPE_INFO(Arvenne::Racing::Tz5AreaTrackPart)
QV_DECLARE_TYPE_INFO(Arvenne::Racing::Tz5TrackSpline)
