// One course of a race: the track parts it runs on (the root of its part
// tree, the part entrants start on, the lap, the playable part that ranks
// them, additional parts), its checkpoint triggers and its starting grid.
// The race writes the track-manager index of the root and the checkpoint
// distances when it sets up, and reads the rest. Two editor buttons lay out
// evenly spaced checkpoint triggers along the lap and log its altitude
// profile.
#pragma once

#include <cstdint>

#include "engine/core/array.h"
#include "engine/gameservices/component.h"
#include "engine/gameservices/entity_holder.h"
#include "engine/math/matrix.h"

namespace Arvenne::Racing {

class Tz5AreaTrackPart;
class Tz5RaceStartPosition;
class Tz5RaceStartingGrid;
class Tz5SplineTrackPart;
class Tz5TrackPart;
class Tz5TrackTrigger;

class Tz5RaceTrack : public GameServices::Component {
  QV_MEMBER_REGISTRY(Tz5RaceTrack);

 public:
  // The archetype of the checkpoint triggers CreateCheckpoints makes.
  static constexpr const char* c_pTrackTriggerArchetype = "ARCHETYPES:/GAMEPLAY/TRACKTRIGGER.QPF";

  Tz5RaceTrack(GameServices::Actor& owner, GameServices::CreationDesc& desc);
  ~Tz5RaceTrack() override;

  // A new actor of that name under the race track's actor, made from the
  // track trigger archetype; null when the archetype or the factory is
  // missing.
  virtual GameServices::Actor* CreateTrackTrigger(const String& name);

  // ---- Editor buttons
  // "Checkpoints to Create" triggers (clamped to 1 to 100) spaced evenly
  // along the lap, named "CP_1", "CP_2"...; existing ones are kept.
  void CreateCheckpoints();
  // For level tools: nothing when count <= 0, else count becomes "Checkpoints
  // to Create" and the button's steps run.
  void CreateCheckpoints(int32_t count);
  // Logs the altitude of "Altitude Data to Print" (clamped to 2 to 1000)
  // evenly spaced points of the lap, from its start to its end.
  void PrintAltitude();

  // ---- What the race reads: the references resolved again (null when they
  // name nothing or an actor without that component).
  Tz5AreaTrackPart* GetRootTrack() const;
  Tz5RaceStartingGrid* GetStartingGrid() const;
  Tz5TrackPart* GetStartPart() const;
  Tz5TrackPart* GetLapPart() const;
  Tz5TrackPart* GetPlayablePart() const;
  int GetCheckpointCount() const { return m_oCheckpoints.size(); }
  Tz5TrackTrigger* GetCheckpoint(int index) const;
  // The index of the trigger in "Checkpoints", -1 when not listed.
  int FindCheckpoint(const Tz5TrackTrigger* trigger) const;
  int GetStartPositionCount() const { return m_oStartPositions.size(); }
  Tz5RaceStartPosition* GetStartPosition(int index) const;
  int GetAdditionalPartCount() const { return m_oAdditionalParts.size(); }
  Tz5TrackPart* GetAdditionalPart(int index) const;
  // The index of the part in "Additional Parts", -1 when not listed.
  int FindAdditionalPart(const Tz5TrackPart* part) const;
  // The starting grid lists its positions again and every listed start
  // position forgets its entrants.
  void ResetStartPositions();

  // ---- Written by the race's set-up
  int32_t GetTrackIndex() const { return m_iTrackIndex; }
  void SetTrackIndex(int32_t index) { m_iTrackIndex = index; }
  Array<float>& GetCheckpointDistances() { return m_aCheckpointDistances; }
  const Array<float>& GetCheckpointDistances() const { return m_aCheckpointDistances; }

  // ---- Set by the level (and tests); null clears a reference.
  void SetRootTrack(const Tz5AreaTrackPart* part);
  void SetStartingGrid(const Tz5RaceStartingGrid* grid);
  void SetStartPart(const Tz5TrackPart* part);
  void SetLapPart(const Tz5TrackPart* part);
  void SetPlayablePart(const Tz5TrackPart* part);
  void AddCheckpoint(const Tz5TrackTrigger* trigger);
  void AddStartPosition(const Tz5RaceStartPosition* position);
  void AddAdditionalPart(const Tz5TrackPart* part);
  int32_t GetCheckpointsToCreate() const { return m_iCheckpointsToCreate; }
  void SetCheckpointsToCreate(int32_t count) { m_iCheckpointsToCreate = count; }
  int32_t GetAltitudeSamples() const { return m_iAltitudeSamples; }
  void SetAltitudeSamples(int32_t count) { m_iAltitudeSamples = count; }

 private:
  // The spline part the lap is measured along: the lap part itself or the
  // first spline part found going down through start parts; also the root
  // and the lap's length. False when one of them is missing or the lap has
  // no length yet.
  bool FindLapSpline(Tz5SplineTrackPart*& spline, Tz5AreaTrackPart*& root, float& length) const;
  static GameServices::Actor* Resolve(const GameServices::EntityProperty& reference);
  static GameServices::Actor* Resolve(const GameServices::EntityPropertyVector& list, int index);
  static void Point(GameServices::EntityProperty& reference, const GameServices::Component* component);
  static void Append(GameServices::EntityPropertyVector& list, const GameServices::Component* component);
  void PressCreateCheckpoints() { CreateCheckpoints(); }
  void PressPrintAltitude() { PrintAltitude(); }

  int32_t m_iTrackIndex = -1;
  Array<float> m_aCheckpointDistances;
  GameServices::EntityProperty m_oRootTrack;
  GameServices::EntityProperty m_oStartingGrid;
  GameServices::EntityProperty m_oStartPart;
  GameServices::EntityProperty m_oLapPart;
  GameServices::EntityProperty m_oPlayablePart;
  GameServices::EntityPropertyVector m_oCheckpoints;
  GameServices::EntityPropertyVector m_oStartPositions;
  GameServices::EntityPropertyVector m_oAdditionalParts;
  int32_t m_iCheckpointsToCreate = 4;
  int32_t m_iAltitudeSamples = 51;
};

}  // namespace Arvenne::Racing

QV_DECLARE_TYPE_INFO(Arvenne::Racing::Tz5RaceTrack)
