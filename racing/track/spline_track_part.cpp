#include "racing/track/spline_track_part.h"

#include <algorithm>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/result.h"
#include "engine/gameservices/actor.h"
#include "engine/memory/memory.h"
#include "engine/reflection/member_makers.h"
#include "racing/registration/racing_components.h"
#include "racing/track/track_spline.h"

QV_DEFINE_MEMBER_REGISTRY(Arvenne::Racing::Tz5SplineTrackPart, "Tz5SplineTrackPart", Arvenne::Racing::Tz5TrackPart)
QV_RACING_COMPONENT(Arvenne::Racing::Tz5SplineTrackPart)

namespace Arvenne::Racing {

using GameServices::Actor;
using GameServices::ActorWeakPtrHolder;
using GameServices::EntityProperty;

namespace {

constexpr const char* c_szUpdateSpline = "Tz5SplineTrackPart::UpdateSpline";
// Samples every 100 m when a spline is built, every 20 m on the editor's
// request.
constexpr float c_fBuildDensifyStep = 100.0f;
constexpr float c_fEditorDensifyStep = 20.0f;

constexpr Core::Color32 c_aSlotColors[E_TRACK_SPLINE_KIND_COUNT] = {
    Core::O_BLUE, Core::O_GREEN, Core::O_YELLOW};

ActorWeakPtrHolder* ActorHolder(const EntityProperty& reference) {
  return dynamic_cast<ActorWeakPtrHolder*>(reference.GetHolder());
}

// Points the reference at the actor (0 for none) and resolves it.
void SetReference(EntityProperty& reference, Actor* actor) {
  if (ActorWeakPtrHolder* holder = ActorHolder(reference)) *holder = Core::WeakPtr<Actor>(actor);
}

bool IsValidKind(int kind) { return kind >= 0 && kind < E_TRACK_SPLINE_KIND_COUNT; }

// The kind a property of one spline slot belongs to, -1 for other names.
int KindOfSlotProperty(const StringId& name, const char* const (&names)[E_TRACK_SPLINE_KIND_COUNT]) {
  for (int kind = 0; kind < E_TRACK_SPLINE_KIND_COUNT; ++kind)
    if (name == StringId(names[kind])) return kind;
  return -1;
}

constexpr const char* c_aSplineNames[E_TRACK_SPLINE_KIND_COUNT] = {"Track Spline", "Path Spline 01",
                                                                     "Path Spline 02"};
constexpr const char* c_aReverseNames[E_TRACK_SPLINE_KIND_COUNT] = {"Reverse", "Reverse (Path 01)",
                                                                      "Reverse (Path 02)"};
constexpr const char* c_aFromNames[E_TRACK_SPLINE_KIND_COUNT] = {
    "From Control Point", "From Control Point (Path 01)", "From Control Point (Path 02)"};
constexpr const char* c_aToNames[E_TRACK_SPLINE_KIND_COUNT] = {"To Control Point", "To Control Point (Path 01)",
                                                                 "To Control Point (Path 02)"};

}  // namespace

void Tz5SplineTrackPart::DeclareMyMembers(Core::MemberMap& map) {
  using P = Tz5SplineTrackPart;
  map.Add(Core::MakeOffsetMember("Track Spline", &P::m_oTrackSplineRef));
  map.Add(Core::MakeOffsetMember("Reverse", &P::m_bReverse));
  map.Add(Core::MakeOffsetMember("From Control Point", &P::m_oFromCP));
  map.Add(Core::MakeOffsetMember("To Control Point", &P::m_oToCP));
  map.Add(Core::MakeOffsetMember("Segments At Start", &P::m_iSegmentsAtStart));
  map.Add(Core::MakeOffsetMember("Segments At End", &P::m_iSegmentsAtEnd));
  map.Add(Core::MakeOffsetMember("Path Spline 01", &P::m_oPathSpline01Ref));
  map.Add(Core::MakeOffsetMember("Reverse (Path 01)", &P::m_bReversePath01));
  map.Add(Core::MakeOffsetMember("From Control Point (Path 01)", &P::m_oFromCPPath01));
  map.Add(Core::MakeOffsetMember("To Control Point (Path 01)", &P::m_oToCPPath01));
  map.Add(Core::MakeOffsetMember("Path Spline 02", &P::m_oPathSpline02Ref));
  map.Add(Core::MakeOffsetMember("Reverse (Path 02)", &P::m_bReversePath02));
  map.Add(Core::MakeOffsetMember("From Control Point (Path 02)", &P::m_oFromCPPath02));
  map.Add(Core::MakeOffsetMember("To Control Point (Path 02)", &P::m_oToCPPath02));
  map.Add(Core::MakeOffsetMember("Channels", &P::m_oChannels));
  map.Add(Core::MakeOffsetMember("Transition By Line", &P::m_bTransitionByLine));
  map.Add(Core::MakeOffsetMember("Free Area", &P::m_bFreeArea, c_uiTrackMemberEditorOnly));
  map.Add(Core::MakeOffsetMember("Free Network", &P::m_bFreeNetwork, c_uiTrackMemberEditorOnly));
  map.Add(Core::MakeOffsetMember("Road Normals", &P::m_aRoadNormals, c_uiTrackMemberEditorOnly));
  map.Add(Core::MakeOffsetMember("Distance Road Normals", &P::m_aDistanceRoadNormals, c_uiTrackMemberEditorOnly));
  map.Add(Core::MakeOffsetMember("Normal step Distance", &P::m_fNormalStepDistance, c_uiTrackMemberNotSaved));
}

Tz5SplineTrackPart::Tz5SplineTrackPart(Actor& owner, GameServices::CreationDesc& desc)
    : Tz5TrackPart(owner, desc),
      m_oTrackSplineRef(ActorWeakPtrHolder::New(&owner)),
      m_oPathSpline01Ref(ActorWeakPtrHolder::New(&owner)),
      m_oPathSpline02Ref(ActorWeakPtrHolder::New(&owner)),
      m_oFromCP(ActorWeakPtrHolder::New(&owner)),
      m_oFromCPPath01(ActorWeakPtrHolder::New(&owner)),
      m_oFromCPPath02(ActorWeakPtrHolder::New(&owner)),
      m_oToCP(ActorWeakPtrHolder::New(&owner)),
      m_oToCPPath01(ActorWeakPtrHolder::New(&owner)),
      m_oToCPPath02(ActorWeakPtrHolder::New(&owner)) {}

Tz5SplineTrackPart::~Tz5SplineTrackPart() {
  for (SplineSlot& slot : m_aSlots) {
    delete slot.m_pSpline;
    slot.m_pSpline = nullptr;
  }
}

// ---- References ---------------------------------------------------------------------

EntityProperty& Tz5SplineTrackPart::SplineReference(int kind) {
  EntityProperty* references[] = {&m_oTrackSplineRef, &m_oPathSpline01Ref, &m_oPathSpline02Ref};
  return *references[kind];
}

EntityProperty& Tz5SplineTrackPart::FromReference(int kind) {
  EntityProperty* references[] = {&m_oFromCP, &m_oFromCPPath01, &m_oFromCPPath02};
  return *references[kind];
}

EntityProperty& Tz5SplineTrackPart::ToReference(int kind) {
  EntityProperty* references[] = {&m_oToCP, &m_oToCPPath01, &m_oToCPPath02};
  return *references[kind];
}

bool& Tz5SplineTrackPart::ReverseFlag(int kind) {
  bool* flags[] = {&m_bReverse, &m_bReversePath01, &m_bReversePath02};
  return *flags[kind];
}

Actor* Tz5SplineTrackPart::ResolveReference(const EntityProperty& reference) const {
  ActorWeakPtrHolder* holder = ActorHolder(reference);
  if (holder == nullptr) return nullptr;
  holder->Refresh();
  return holder->GetPtr();
}

Tz5TrackSpline* Tz5SplineTrackPart::ResolveSplineComponent(int kind) const {
  Actor* actor = ResolveReference(const_cast<Tz5SplineTrackPart*>(this)->SplineReference(kind));
  return actor != nullptr ? actor->GetComponent<Tz5TrackSpline>() : nullptr;
}

void Tz5SplineTrackPart::ResolveSlot(int kind) {
  SplineSlot& slot = m_aSlots[kind];
  slot.m_pComponent = ResolveSplineComponent(kind);
  Actor* splineActor = slot.m_pComponent != nullptr ? slot.m_pComponent->GetOwner() : nullptr;
  if (splineActor == nullptr) {
    slot.m_pComponent = nullptr;
    delete slot.m_pSpline;
    slot.m_pSpline = nullptr;
  } else if (slot.m_pSpline == nullptr) {
    slot.m_pSpline = QV_NEW(Memory::OT_RacingLib) Tz5CatmullSpline();
  }
  // Only the spline actor's children can be picked as its ends.
  for (EntityProperty* end : {&FromReference(kind), &ToReference(kind)}) {
    if (end->GetUID() != 0 && ResolveReference(*end) == nullptr) SetReference(*end, nullptr);
    end->SetEntitiesListFilter(splineActor, false);
  }
}

// ---- Queries ------------------------------------------------------------------------

Tz5CatmullSpline* Tz5SplineTrackPart::GetSpline(int kind) const {
  return IsValidKind(kind) ? m_aSlots[kind].m_pSpline : nullptr;
}

Tz5TrackSpline* Tz5SplineTrackPart::GetSplineComponent(int kind) const {
  return IsValidKind(kind) ? m_aSlots[kind].m_pComponent : nullptr;
}

const Tz5SplineTrackPart::SplineSlot* Tz5SplineTrackPart::GetSlot(int kind) const {
  return IsValidKind(kind) ? &m_aSlots[kind] : nullptr;
}

bool Tz5SplineTrackPart::IsReversed(int kind) const {
  return IsValidKind(kind) && const_cast<Tz5SplineTrackPart*>(this)->ReverseFlag(kind);
}

void Tz5SplineTrackPart::SetReversed(bool reversed, int kind) {
  if (IsValidKind(kind)) ReverseFlag(kind) = reversed;
}

Actor* Tz5SplineTrackPart::GetFromControlPoint(int kind) const {
  return IsValidKind(kind) ? ResolveReference(const_cast<Tz5SplineTrackPart*>(this)->FromReference(kind)) : nullptr;
}

Actor* Tz5SplineTrackPart::GetToControlPoint(int kind) const {
  return IsValidKind(kind) ? ResolveReference(const_cast<Tz5SplineTrackPart*>(this)->ToReference(kind)) : nullptr;
}

Actor* Tz5SplineTrackPart::GetPreviousNeighbour(int kind) const {
  return IsValidKind(kind) ? m_aSlots[kind].m_pPreviousNeighbour : nullptr;
}

Actor* Tz5SplineTrackPart::GetNextNeighbour(int kind) const {
  return IsValidKind(kind) ? m_aSlots[kind].m_pNextNeighbour : nullptr;
}

String Tz5SplineTrackPart::GetOwnerPath() const { return GetOwner() != nullptr ? GetOwner()->GetFullPath() : String(); }

// ---- Building -----------------------------------------------------------------------

void Tz5SplineTrackPart::UpdateSpline(int kind) {
  if (!IsValidKind(kind)) return;
  SplineSlot& slot = m_aSlots[kind];
  Tz5CatmullSpline* spline = slot.m_pSpline;
  if (spline == nullptr) return;
  spline->ClearControlPoints();
  const Tz5TrackSpline* component = slot.m_pComponent;
  Actor* splineActor = component != nullptr ? component->GetOwner() : nullptr;
  if (splineActor == nullptr) return;
  spline->SetWorldTransform(splineActor->GetWorldPos());
  const Actor::ActorList& points = splineActor->GetChildrenList();
  const int count = points.size();
  if (count == 0) return;

  const String path = GetOwnerPath();
  const Actor* from = GetFromControlPoint(kind);
  const Actor* to = GetToControlPoint(kind);
  const bool reverse = ReverseFlag(kind);
  const int step = reverse ? -1 : 1;
  const auto inRange = [count](int i) { return i >= 0 && i < count; };

  // Walk the children in the spline's direction, from the "from" point (the
  // first child when unset) to the "to" point (the last when unset or never
  // met).
  int index = reverse ? count - 1 : 0;
  slot.m_pPreviousNeighbour = points[index];
  bool started = from == nullptr;
  for (int i = 0; i < count; ++i) {
    Actor* current = points[index];
    if (!started && current == from) {
      started = true;
      if (inRange(index - step)) slot.m_pPreviousNeighbour = points[index - step];
    }
    if (started) {
      spline->AddCheckedCp(current, path.c_str());
      if (current == to) break;
    }
    if (i < count - 1) index += step;
  }
  slot.m_pNextNeighbour = points[index];
  if (inRange(index + step)) slot.m_pNextNeighbour = points[index + step];

  const int n = spline->GetCpCount();
  if (kind == E_TRACK_SPLINE) m_aOptionalControlPoints.clear();
  if (n < 3)
    QV_LOG_ERROR(Core::LOG_GAME, c_szUpdateSpline,
                 "[%s]: A spline has less than 3 control points. Splines from track parts need at least 3 control "
                 "points to work.",
                 path.c_str());
  for (int j = 0; j < n; ++j) {
    Actor* actor = spline->GetCPActor(j);
    if (!component->IsOptionalControlPoint(actor)) continue;
    if (kind == E_TRACK_SPLINE) m_aOptionalControlPoints.push_back(actor);
    spline->SetOptional(j, true);
  }
  spline->SetCheckedRoadNormals(m_aRoadNormals, m_aDistanceRoadNormals, path.c_str());

  slot.m_bCachedLoop = component->IsLoop();
  if (component->IsLoop() && n >= 3) {
    // A closed loop of actors: the neighbours come from over the ends.
    const Actor* firstUsed = spline->GetCPActor(0);
    const Actor* lastUsed = spline->GetCPActor(n - 1);
    const Actor* first = points[0];
    const Actor* last = points[count - 1];
    if (!reverse) {
      if (firstUsed == first) slot.m_pPreviousNeighbour = points[count - 2];
      if (lastUsed == last) slot.m_pNextNeighbour = points[1];
    } else {
      if (firstUsed == last) slot.m_pPreviousNeighbour = points[1];
      if (lastUsed == first) slot.m_pNextNeighbour = points[count - 2];
    }
  }
  // A neighbour that is not finite shapes nothing (it was left out as a
  // point too).
  if (slot.m_pPreviousNeighbour != nullptr && slot.m_pPreviousNeighbour->GetWorldPos().IsValid())
    spline->SetStartPoint(slot.m_pPreviousNeighbour->GetWorldPos());
  if (slot.m_pNextNeighbour != nullptr && slot.m_pNextNeighbour->GetWorldPos().IsValid())
    spline->SetEndPoint(slot.m_pNextNeighbour->GetWorldPos());

  spline->Rebuild(-1, splineActor, true, nullptr);
  if (spline->IsMalformed())
    QV_LOG_ERROR(Core::LOG_GAME, c_szUpdateSpline, "[%s]: A spline is malformed", path.c_str());
  if (n > 0) spline->Densify(c_fBuildDensifyStep, true);
}

void Tz5SplineTrackPart::ReprojectPathSplines(int kind) {
  for (int path = E_PATH_SPLINE_01; path <= E_PATH_SPLINE_02; ++path) {
    if (kind != E_TRACK_SPLINE && kind != path) continue;
    Tz5CatmullSpline* spline = m_aSlots[path].m_pSpline;
    if (spline == nullptr) continue;
    spline->SetTrackSpline(m_aSlots[E_TRACK_SPLINE].m_pSpline);
    spline->ComputeTrackDistances();
  }
}

void Tz5SplineTrackPart::SetControlPoints(Actor* from, Actor* to, int kind) {
  if (!IsValidKind(kind)) return;
  SetReference(FromReference(kind), from);
  SetReference(ToReference(kind), to);
  UpdateSpline(kind);
  UpdateLength(kind);
  ReprojectPathSplines(kind);
}

void Tz5SplineTrackPart::SetTrackSpline(Tz5TrackSpline* component) {
  SetReference(m_oTrackSplineRef, component != nullptr ? component->GetOwner() : nullptr);
  OnPropertyModified(StringId("Track Spline"), true);
}

void Tz5SplineTrackPart::SetPathSpline02(Tz5TrackSpline* component) {
  SetReference(m_oPathSpline02Ref, component != nullptr ? component->GetOwner() : nullptr);
  OnPropertyModified(StringId("Path Spline 02"), true);
}

void Tz5SplineTrackPart::SetRoadNormals(const Array<Math::Vector3>& normals, const Array<float>& distances) {
  m_aRoadNormals = normals;
  m_aDistanceRoadNormals = distances;
}

void Tz5SplineTrackPart::UpdateLength(int kind) {
  if (!IsValidKind(kind)) return;
  const Tz5CatmullSpline* spline = m_aSlots[kind].m_pSpline;
  if (spline == nullptr) spline = m_aSlots[E_TRACK_SPLINE].m_pSpline;
  if (spline == nullptr || spline->GetDistance() == m_afLengths[kind]) return;
  SetLength(spline->GetDistance(), kind);
}

void Tz5SplineTrackPart::RebuildRadiusCurvature() {
  for (SplineSlot& slot : m_aSlots)
    if (slot.m_pSpline != nullptr) slot.m_pSpline->RebuildSamples(true, c_fEditorDensifyStep);
}

void Tz5SplineTrackPart::DrawDebug(int kind) {
  if (kind == c_iAllTrackSplineKinds) {
    for (int k = 0; k < E_TRACK_SPLINE_KIND_COUNT; ++k) DrawSplineDebug(k);
  } else if (IsValidKind(kind)) {
    DrawSplineDebug(kind);
  }
}

void Tz5SplineTrackPart::AddTrigger(Tz5TrackTrigger* trigger) {
  if (trigger == nullptr || std::find(m_aTriggers.begin(), m_aTriggers.end(), trigger) != m_aTriggers.end()) return;
  m_aTriggers.push_back(trigger);
}

// ---- Edits --------------------------------------------------------------------------

void Tz5SplineTrackPart::OnPropertyModified(const StringId& name, bool flag) {
  Tz5TrackPart::OnPropertyModified(name, flag);
  if (!flag) return;

  if (const int kind = KindOfSlotProperty(name, c_aSplineNames); kind >= 0) ResolveSlot(kind);
  if (const int kind = KindOfSlotProperty(name, c_aReverseNames); kind >= 0) {
    // The same stretch, run the other way.
    EntityProperty& from = FromReference(kind);
    EntityProperty& to = ToReference(kind);
    const uint32_t fromUID = from.GetUID();
    if (from.GetHolder() != nullptr && to.GetHolder() != nullptr) {
      from.GetHolder()->SetUID(to.GetUID());
      to.GetHolder()->SetUID(fromUID);
      from.GetHolder()->ForceRefresh();
      to.GetHolder()->ForceRefresh();
    }
  }
  for (int kind = 0; kind < E_TRACK_SPLINE_KIND_COUNT; ++kind) {
    if (name != StringId(c_aSplineNames[kind]) && name != StringId(c_aReverseNames[kind]) &&
        name != StringId(c_aFromNames[kind]) && name != StringId(c_aToNames[kind]))
      continue;
    UpdateSpline(kind);
    UpdateLength(kind);
    ReprojectPathSplines(kind);
  }

  const Tz5CatmullSpline* track = m_aSlots[E_TRACK_SPLINE].m_pSpline;
  const int count = track != nullptr ? track->GetCpCount() : 0;
  if (name == StringId("Times")) {
    if (m_bFreeArea)
      m_iTimes = 1;
    else if (m_bFreeNetwork)
      m_iTimes = -1;
    SetTimes(m_iTimes);
  } else if (name == StringId("Control Point Count")) {
    if (track == nullptr || count - 1 < m_iSegmentsAtStart + m_iSegmentsAtEnd) {
      m_iSegmentsAtStart = 1;
      m_iSegmentsAtEnd = 1;
    }
  } else if (name == StringId("Segments At Start")) {
    m_iSegmentsAtStart =
        track != nullptr && m_iSegmentsAtStart > 1 ? std::min(m_iSegmentsAtStart, count - m_iSegmentsAtEnd - 1) : 1;
  } else if (name == StringId("Segments At End")) {
    if (track == nullptr || m_iSegmentsAtEnd < 2)
      m_iSegmentsAtEnd = 1;
    else
      m_iSegmentsAtEnd = std::min(m_iSegmentsAtEnd, count - m_iSegmentsAtStart - 1);
  }
}

// ---- Lifecycle ----------------------------------------------------------------------

int Tz5SplineTrackPart::PostObjectInit(GameServices::CreationDesc& desc) {
  if (const int result = Tz5TrackPart::PostObjectInit(desc); result != c_iResultOk) return result;
  RegisterCallback(E_CALLBACK_SHIFT);
  if (Actor::IsEditorMode()) RegisterCallback(E_CALLBACK_POST_UPDATE);
  for (int kind = 0; kind < E_TRACK_SPLINE_KIND_COUNT; ++kind) {
    ResolveSlot(kind);
    UpdateSpline(kind);
  }
  ReprojectPathSplines(E_TRACK_SPLINE);
  for (int kind = 0; kind < E_TRACK_SPLINE_KIND_COUNT; ++kind) m_aSlots[kind].m_oDebugColor = c_aSlotColors[kind];
  return c_iResultOk;
}

int Tz5SplineTrackPart::PostUpdate(Game::GameContext&) {
  for (SplineSlot& slot : m_aSlots)
    if (slot.m_pSpline != nullptr && slot.m_pComponent != nullptr && slot.m_pComponent->GetOwner() != nullptr)
      slot.m_pSpline->SetWorldTransform(slot.m_pComponent->GetOwner()->GetWorldPos());
  return c_iResultOk;
}

int Tz5SplineTrackPart::OnShift(Game::GameContext&, const Math::Vector3& shift) {
  for (SplineSlot& slot : m_aSlots)
    if (slot.m_pSpline != nullptr) slot.m_pSpline->OnShift(shift);
  return c_iResultOk;
}

}  // namespace Arvenne::Racing
