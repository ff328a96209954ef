#include "racing/race/race_track.h"

#include "engine/core/log.h"
#include "engine/core/result.h"
#include "engine/core/string_functions.h"
#include "engine/core/string_id.h"
#include "engine/game/level_chunk.h"
#include "engine/gameservices/actor.h"
#include "engine/gameservices/actor_desc.h"
#include "engine/gameservices/object_factory.h"
#include "engine/math/vector.h"
#include "engine/reflection/member_makers.h"
#include "racing/race/start_positions.h"
#include "racing/registration/racing_components.h"
#include "racing/track/spline_track_part.h"
#include "racing/track/track_part.h"
#include "racing/track/track_route.h"
#include "racing/track/track_spline.h"
#include "racing/track/track_trigger.h"

QV_DEFINE_MEMBER_REGISTRY(Arvenne::Racing::Tz5RaceTrack, "Tz5RaceTrack", Arvenne::GameServices::Component)
QV_RACING_COMPONENT(Arvenne::Racing::Tz5RaceTrack)

namespace Arvenne::Racing {

using GameServices::Actor;
using GameServices::ActorWeakPtrHolder;
using GameServices::ComponentWeakPtrHolder;
using GameServices::EntityProperty;
using GameServices::EntityPropertyVector;

namespace {
// Buttons are never saved.
constexpr uint32_t c_uiNotSaved = 2;
constexpr const char* c_pPrintAltitude = "Tz5RaceTrack::PrintAltitude";
}  // namespace

void Tz5RaceTrack::DeclareMyMembers(Core::MemberMap& map) {
  map.Add(Core::MakeOffsetMember("Root Track", &Tz5RaceTrack::m_oRootTrack));
  map.Add(Core::MakeOffsetMember("Starting Grid", &Tz5RaceTrack::m_oStartingGrid));
  map.Add(Core::MakeOffsetMember("Start Positions", &Tz5RaceTrack::m_oStartPositions));
  map.Add(Core::MakeOffsetMember("Playable Track", &Tz5RaceTrack::m_oPlayablePart));
  map.Add(Core::MakeOffsetMember("Start", &Tz5RaceTrack::m_oStartPart));
  map.Add(Core::MakeOffsetMember("Lap", &Tz5RaceTrack::m_oLapPart));
  map.Add(Core::MakeOffsetMember("Additional Parts", &Tz5RaceTrack::m_oAdditionalParts));
  map.Add(Core::MakeOffsetMember("Checkpoints", &Tz5RaceTrack::m_oCheckpoints));
  map.Add(Core::MakeOffsetMember("Checkpoints to Create", &Tz5RaceTrack::m_iCheckpointsToCreate));
  map.Add(Core::MakeOffsetMember("Altitude Data to Print", &Tz5RaceTrack::m_iAltitudeSamples));
  map.Add(Core::MakeCallbackMember("Create Checkpoints", &Tz5RaceTrack::PressCreateCheckpoints, c_uiNotSaved));
  map.Add(Core::MakeCallbackMember("Print Altitude", &Tz5RaceTrack::PressPrintAltitude, c_uiNotSaved));
}

Tz5RaceTrack::Tz5RaceTrack(Actor& owner, GameServices::CreationDesc& desc)
    : Component(owner, desc),
      m_oRootTrack(ComponentWeakPtrHolder::New<Tz5AreaTrackPart>(&owner)),
      m_oStartingGrid(ComponentWeakPtrHolder::New<Tz5RaceStartingGrid>(&owner)),
      m_oStartPart(ComponentWeakPtrHolder::New<Tz5TrackPart>(&owner)),
      m_oLapPart(ComponentWeakPtrHolder::New<Tz5TrackPart>(&owner)),
      m_oPlayablePart(ComponentWeakPtrHolder::New<Tz5TrackPart>(&owner)),
      m_oCheckpoints(&owner, Core::TypeInfoTraits<Tz5TrackTrigger>::GetTypeInfo()),
      m_oStartPositions(&owner, Core::TypeInfoTraits<Tz5RaceStartPosition>::GetTypeInfo()),
      m_oAdditionalParts(&owner, Core::TypeInfoTraits<Tz5TrackPart>::GetTypeInfo()) {}

Tz5RaceTrack::~Tz5RaceTrack() = default;

// ---- References --------------------------------------------------------------------

Actor* Tz5RaceTrack::Resolve(const EntityProperty& reference) {
  // Every reference names a component; an actor reference (a list element
  // made elsewhere) still resolves to its actor.
  if (auto* holder = dynamic_cast<ComponentWeakPtrHolder*>(reference.GetHolder())) {
    const GameServices::Component* component = holder->GetPtr();
    return component != nullptr ? component->GetOwner() : nullptr;
  }
  auto* holder = dynamic_cast<ActorWeakPtrHolder*>(reference.GetHolder());
  if (holder == nullptr) return nullptr;
  holder->Refresh();
  return holder->GetPtr();
}

Actor* Tz5RaceTrack::Resolve(const EntityPropertyVector& list, int index) {
  if (index < 0 || index >= list.size() || list[index].Get() == nullptr) return nullptr;
  return Resolve(*list[index]);
}

void Tz5RaceTrack::Point(EntityProperty& reference, const GameServices::Component* component) {
  if (auto* holder = dynamic_cast<ComponentWeakPtrHolder*>(reference.GetHolder())) {
    holder->Set(component);
    return;
  }
  auto* holder = dynamic_cast<ActorWeakPtrHolder*>(reference.GetHolder());
  if (holder == nullptr) return;
  *holder = Core::WeakPtr<Actor>(component != nullptr ? component->GetOwner() : nullptr);
}

void Tz5RaceTrack::Append(EntityPropertyVector& list, const GameServices::Component* component) {
  EntityProperty* element = list.AddNew();
  if (element != nullptr) Point(*element, component);
}

template <class T>
static T* ComponentOf(Actor* actor) {
  return actor != nullptr ? actor->GetComponent<T>() : nullptr;
}

Tz5AreaTrackPart* Tz5RaceTrack::GetRootTrack() const { return ComponentOf<Tz5AreaTrackPart>(Resolve(m_oRootTrack)); }
Tz5RaceStartingGrid* Tz5RaceTrack::GetStartingGrid() const {
  return ComponentOf<Tz5RaceStartingGrid>(Resolve(m_oStartingGrid));
}
Tz5TrackPart* Tz5RaceTrack::GetStartPart() const { return ComponentOf<Tz5TrackPart>(Resolve(m_oStartPart)); }
Tz5TrackPart* Tz5RaceTrack::GetLapPart() const { return ComponentOf<Tz5TrackPart>(Resolve(m_oLapPart)); }
Tz5TrackPart* Tz5RaceTrack::GetPlayablePart() const { return ComponentOf<Tz5TrackPart>(Resolve(m_oPlayablePart)); }
Tz5TrackTrigger* Tz5RaceTrack::GetCheckpoint(int index) const {
  return ComponentOf<Tz5TrackTrigger>(Resolve(m_oCheckpoints, index));
}
Tz5RaceStartPosition* Tz5RaceTrack::GetStartPosition(int index) const {
  return ComponentOf<Tz5RaceStartPosition>(Resolve(m_oStartPositions, index));
}
Tz5TrackPart* Tz5RaceTrack::GetAdditionalPart(int index) const {
  return ComponentOf<Tz5TrackPart>(Resolve(m_oAdditionalParts, index));
}

int Tz5RaceTrack::FindCheckpoint(const Tz5TrackTrigger* trigger) const {
  if (trigger == nullptr) return -1;
  for (int i = 0; i < m_oCheckpoints.size(); ++i)
    if (GetCheckpoint(i) == trigger) return i;
  return -1;
}

int Tz5RaceTrack::FindAdditionalPart(const Tz5TrackPart* part) const {
  if (part == nullptr) return -1;
  for (int i = 0; i < m_oAdditionalParts.size(); ++i)
    if (GetAdditionalPart(i) == part) return i;
  return -1;
}

void Tz5RaceTrack::SetRootTrack(const Tz5AreaTrackPart* part) { Point(m_oRootTrack, part); }
void Tz5RaceTrack::SetStartingGrid(const Tz5RaceStartingGrid* grid) { Point(m_oStartingGrid, grid); }
void Tz5RaceTrack::SetStartPart(const Tz5TrackPart* part) { Point(m_oStartPart, part); }
void Tz5RaceTrack::SetLapPart(const Tz5TrackPart* part) { Point(m_oLapPart, part); }
void Tz5RaceTrack::SetPlayablePart(const Tz5TrackPart* part) { Point(m_oPlayablePart, part); }
void Tz5RaceTrack::AddCheckpoint(const Tz5TrackTrigger* trigger) { Append(m_oCheckpoints, trigger); }
void Tz5RaceTrack::AddStartPosition(const Tz5RaceStartPosition* position) { Append(m_oStartPositions, position); }
void Tz5RaceTrack::AddAdditionalPart(const Tz5TrackPart* part) { Append(m_oAdditionalParts, part); }

void Tz5RaceTrack::ResetStartPositions() {
  if (Tz5RaceStartingGrid* grid = GetStartingGrid()) grid->RefreshStartPositions();
  for (int i = 0; i < m_oStartPositions.size(); ++i)
    if (Tz5RaceStartPosition* position = GetStartPosition(i)) position->ResetUsage();
}

// ---- Checkpoints and altitude --------------------------------------------------------

Actor* Tz5RaceTrack::CreateTrackTrigger(const String& name) {
  GameServices::ObjectFactory* factory = GameServices::ObjectFactory::GetInstance();
  if (factory == nullptr) return nullptr;
  const GameServices::ActorDesc* archetype = GameServices::ActorDesc::GetActorArchetype(StringId(c_pTrackTriggerArchetype));
  if (archetype == nullptr) return nullptr;
  return factory->CreateActorFromPrefab(name, archetype, GetOwner());
}

bool Tz5RaceTrack::FindLapSpline(Tz5SplineTrackPart*& spline, Tz5AreaTrackPart*& root, float& length) const {
  Tz5TrackPart* lap = GetLapPart();
  root = GetRootTrack();
  if (lap == nullptr || root == nullptr) return false;
  length = lap->GetLength(E_TRACK_SPLINE);
  if (length == Math::c_fFloatMax) return false;
  spline = lap->AsSplineTrackPart();
  // Down through the start parts to the first spline part.
  for (Tz5TrackPart* part = lap; spline == nullptr && part != nullptr;) {
    part = FindStartPart(part);
    if (part != nullptr) spline = part->AsSplineTrackPart();
  }
  return spline != nullptr;
}

void Tz5RaceTrack::CreateCheckpoints(int32_t count) {
  if (count <= 0) return;
  m_iCheckpointsToCreate = count;
  CreateCheckpoints();
}

void Tz5RaceTrack::CreateCheckpoints() {
  m_iCheckpointsToCreate = m_iCheckpointsToCreate < 1 ? 1 : (m_iCheckpointsToCreate > 100 ? 100 : m_iCheckpointsToCreate);
  Tz5SplineTrackPart* part = nullptr;
  Tz5AreaTrackPart* root = nullptr;
  float length = 0.0f;
  if (!FindLapSpline(part, root, length)) return;
  ResetPassCounts(root);
  const float step = length / static_cast<float>(m_iCheckpointsToCreate + 1);
  float distance = 0.0f;
  for (int i = 1; i <= m_iCheckpointsToCreate; ++i) {
    Tz5SplineTrackPart* reached = nullptr;
    float along = 0.0f;
    if (!LocateRouteDistance(part, step + distance, reached, along) || reached == nullptr) return;
    const Tz5CatmullSpline* spline = reached->GetTrackSpline();
    if (spline == nullptr) return;
    part = reached;
    distance = along;
    Actor* actor = CreateTrackTrigger(Sprintf("CP_%d", i));
    if (actor == nullptr) return;
    if (GetOwner() != nullptr)
      if (Game::LevelChunk* chunk = GetOwner()->GetLevelChunk()) chunk->AddActor(actor);
    Tz5TrackTrigger* trigger = actor->GetComponent<Tz5TrackTrigger>();
    if (trigger == nullptr) return;
    trigger->SetSplineTrackPart(reached);
    Math::Matrix34 matrix;
    spline->GetMatrixAtDistance(distance, &matrix, true, true);
    actor->SetWorldMatrix(matrix);
    AddCheckpoint(trigger);
  }
}

void Tz5RaceTrack::PrintAltitude() {
  m_iAltitudeSamples = m_iAltitudeSamples < 2 ? 2 : (m_iAltitudeSamples > 1000 ? 1000 : m_iAltitudeSamples);
  Tz5SplineTrackPart* part = nullptr;
  Tz5AreaTrackPart* root = nullptr;
  float length = 0.0f;
  if (!FindLapSpline(part, root, length)) return;
  ResetPassCounts(root);
  QV_LOG_INFO(Core::LOG_COMMON, c_pPrintAltitude, "Print Altitude Data -- START");
  QV_LOG_INFO(Core::LOG_COMMON, c_pPrintAltitude, "\tDistance\tAltitude\t");
  const float step = length / static_cast<float>(m_iAltitudeSamples - 1);
  float distance = 0.0f;
  for (int i = 0; i < m_iAltitudeSamples; ++i) {
    const Tz5CatmullSpline* spline = part->GetTrackSpline();
    if (spline == nullptr) {
      QV_LOG_INFO(Core::LOG_COMMON, c_pPrintAltitude, "Print Altitude Data -- ERROR");
      return;
    }
    Math::Vector3 position(0.0f, 0.0f, 0.0f);
    spline->GetPosDirAtDistance(distance, &position);
    QV_LOG_INFO(Core::LOG_COMMON, c_pPrintAltitude, "\t%f\t%f\t", static_cast<double>(static_cast<float>(i) * step),
                static_cast<double>(position.z));
    if (i == m_iAltitudeSamples - 1) break;
    Tz5SplineTrackPart* reached = nullptr;
    float along = 0.0f;
    if (!LocateRouteDistance(part, step + distance, reached, along) || reached == nullptr) {
      QV_LOG_INFO(Core::LOG_COMMON, c_pPrintAltitude, "Print Altitude Data -- ERROR");
      return;
    }
    part = reached;
    distance = along;
  }
  QV_LOG_INFO(Core::LOG_COMMON, c_pPrintAltitude, "Print Altitude Data -- FINISHED");
}

}  // namespace Arvenne::Racing
