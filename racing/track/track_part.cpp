#include "racing/track/track_part.h"

#include "engine/core/result.h"
#include "engine/gameservices/actor.h"
#include "engine/math/vector.h"
#include "engine/reflection/member_makers.h"
#include "racing/registration/racing_components.h"
#include "racing/track/spline_track_part.h"
#include "racing/track/track_route.h"

QV_DEFINE_MEMBER_REGISTRY(Arvenne::Racing::Tz5TrackPart, "Tz5TrackPart", Arvenne::GameServices::Component)
QV_DEFINE_MEMBER_REGISTRY(Arvenne::Racing::Tz5AreaTrackPart, "Tz5AreaTrackPart", Arvenne::Racing::Tz5TrackPart)
QV_DEFINE_MEMBER_REGISTRY(Arvenne::Racing::Tz5TrackSpline, "Tz5TrackSpline", Arvenne::GameServices::Component)
QV_RACING_COMPONENT(Arvenne::Racing::Tz5AreaTrackPart)
QV_RACING_COMPONENT(Arvenne::Racing::Tz5TrackSpline)

namespace Arvenne::Racing {

using GameServices::Actor;
using GameServices::ActorWeakPtrHolder;

namespace {

// The actor an element of a reference list names, resolved again when stale.
Actor* ResolveActor(const Core::StrongPtr<GameServices::EntityProperty>& element) {
  if (element.Get() == nullptr) return nullptr;
  auto* holder = dynamic_cast<ActorWeakPtrHolder*>(element->GetHolder());
  if (holder == nullptr) return nullptr;
  holder->Refresh();
  return holder->GetPtr();
}

}  // namespace

// ---- Tz5TrackPart -----------------------------------------------------------------

bool Tz5TrackPart::s_bDrawTrackBorders = false;

void Tz5TrackPart::DeclareMyMembers(Core::MemberMap& map) {
  map.Add(Core::MakeCallbackMember("Play", &Tz5TrackPart::PressPlay, c_uiTrackMemberNotSaved));
  map.Add(Core::MakeCallbackMember("Copy Spline to Spline 01 Data", &Tz5TrackPart::PressCopySplineToSpline01Data,
                                   c_uiTrackMemberNotSaved));
  map.Add(Core::MakePropertyMember("Draw Track Borders", &Tz5TrackPart::ReadDrawTrackBorders,
                                   &Tz5TrackPart::WriteDrawTrackBorders, c_uiTrackMemberNotSaved));
  map.Add(Core::MakePropertyMember("Draw AI Borders", &Tz5TrackPart::ReadDrawAIBorders,
                                   &Tz5TrackPart::WriteDrawAIBorders, c_uiTrackMemberNotSaved));
  map.Add(Core::MakePropertyMember("Draw Radius Curvatures", &Tz5TrackPart::ReadDrawRadiusCurvatures,
                                   &Tz5TrackPart::WriteDrawRadiusCurvatures, c_uiTrackMemberNotSaved));
  map.Add(Core::MakeOffsetMember("Tire CoefFriction", &Tz5TrackPart::m_fTireCoefFriction));
  map.Add(Core::MakeOffsetMember("GravityOnVehicle", &Tz5TrackPart::m_fGravityOnVehicle));
  map.Add(Core::MakePropertyMember("Draw Splines", &Tz5TrackPart::ReadDrawSplines, &Tz5TrackPart::WriteDrawSplines,
                                   c_uiTrackMemberNotSaved));
  map.Add(Core::MakeCallbackMember("Rebuild Radius Curvature", &Tz5TrackPart::PressRebuildRadiusCurvature,
                                   c_uiTrackMemberNotSaved));
  map.Add(Core::MakeOffsetMember("Times", &Tz5TrackPart::m_iTimes));
  map.Add(Core::MakeOffsetMember("Auto Next", &Tz5TrackPart::m_bAutoNext));
  map.Add(Core::MakeOffsetMember("Next Parts", &Tz5TrackPart::m_oNextParts));
  map.Add(Core::MakeOffsetMember("Additional", &Tz5TrackPart::m_bAdditional));
}

Tz5TrackPart::Tz5TrackPart(Actor& owner, GameServices::CreationDesc& desc)
    : Component(owner, desc),
      m_oNextParts(&owner),
      m_oChannels(0xFFFFFFFFu, &GetTrackChannelEnumeration()) {}

Tz5TrackPart::~Tz5TrackPart() = default;

float Tz5TrackPart::GetLength(int kind) const {
  return kind >= 0 && kind < E_TRACK_SPLINE_KIND_COUNT ? m_afLengths[kind] : 0.0f;
}

void Tz5TrackPart::SetLength(float length, int kind) {
  if (kind < 0 || kind >= E_TRACK_SPLINE_KIND_COUNT) return;
  m_afLengths[kind] = length;
  if (Tz5TrackPart* parent = GetParentPart()) parent->UpdateLength(kind);
}

void Tz5TrackPart::SetTimes(int32_t times) {
  m_iTimes = times;
  if (Tz5TrackPart* parent = GetParentPart())
    for (int kind = 0; kind < E_TRACK_SPLINE_KIND_COUNT; ++kind) parent->UpdateLength(kind);
}

Tz5TrackPart* Tz5TrackPart::ResolveNextPart(int i) const {
  if (i < 0 || i >= m_oNextParts.size()) return nullptr;
  Actor* actor = ResolveActor(m_oNextParts[i]);
  return actor != nullptr ? actor->GetComponent<Tz5TrackPart>() : nullptr;
}

void Tz5TrackPart::AddNextPart(const Tz5TrackPart* part) {
  GameServices::EntityProperty* element = m_oNextParts.AddNew();
  auto* holder = dynamic_cast<ActorWeakPtrHolder*>(element->GetHolder());
  if (holder != nullptr && part != nullptr) *holder = Core::WeakPtr<Actor>(part->GetOwner());
  // The routes through the parent changed.
  if (Tz5TrackPart* parent = GetParentPart())
    for (int kind = 0; kind < E_TRACK_SPLINE_KIND_COUNT; ++kind) parent->UpdateLength(kind);
}

Tz5TrackPart* Tz5TrackPart::GetParentPart() const {
  const Actor* owner = GetOwner();
  Actor* parent = owner != nullptr ? owner->GetParent() : nullptr;
  return parent != nullptr ? parent->GetComponent<Tz5TrackPart>() : nullptr;
}

void Tz5TrackPart::KeepSiblingNextParts() {
  const Actor* parent = GetOwner() != nullptr ? GetOwner()->GetParent() : nullptr;
  for (int i = 0; i < m_oNextParts.size(); ++i) {
    const Tz5TrackPart* next = ResolveNextPart(i);
    if (next == nullptr || (parent != nullptr && next->GetOwner()->GetParent() == parent)) continue;
    GameServices::EntityHolder* holder = m_oNextParts[i]->GetHolder();
    holder->SetUID(0);
    holder->ForceRefresh();
  }
}

void Tz5TrackPart::OnPropertyModified(const StringId& name, bool flag) {
  if (!flag) return;
  if (name == StringId("Next Parts")) KeepSiblingNextParts();
  if (Tz5TrackPart* parent = GetParentPart())
    for (int kind = 0; kind < E_TRACK_SPLINE_KIND_COUNT; ++kind) parent->UpdateLength(kind);
}

int Tz5TrackPart::PostObjectInit(GameServices::CreationDesc& desc) {
  if (const int result = Component::PostObjectInit(desc); result != c_iResultOk) return result;
  // An editor offers only the siblings as next parts.
  Actor* parent = GetOwner() != nullptr ? GetOwner()->GetParent() : nullptr;
  for (auto& element : m_oNextParts)
    if (element.Get() != nullptr) element->SetEntitiesListFilter(parent, true);
  return c_iResultOk;
}

int Tz5TrackPart::Start(Game::GameContext& context) {
  if (const int result = Component::Start(context); result != c_iResultOk) return result;
  for (int kind = 0; kind < E_TRACK_SPLINE_KIND_COUNT; ++kind) UpdateLength(kind);
  for (int kind = 1; kind < E_TRACK_SPLINE_KIND_COUNT; ++kind)
    if (m_afLengths[kind] == 0.0f) SetLength(m_afLengths[E_TRACK_SPLINE], kind);
  return c_iResultOk;
}

// ---- Tz5AreaTrackPart -------------------------------------------------------------

void Tz5AreaTrackPart::DeclareMyMembers(Core::MemberMap& map) {
  map.Add(Core::MakeOffsetMember("Free Area", &Tz5AreaTrackPart::m_bFreeArea));
  map.Add(Core::MakeOffsetMember("Free Network", &Tz5AreaTrackPart::m_bFreeNetwork));
}

Tz5AreaTrackPart::Tz5AreaTrackPart(Actor& owner, GameServices::CreationDesc& desc) : Tz5TrackPart(owner, desc) {}

void Tz5AreaTrackPart::UpdateLength(int kind) {
  if (kind < 0 || kind >= E_TRACK_SPLINE_KIND_COUNT) return;
  float length = Math::c_fFloatMax;
  if (!m_bFreeNetwork && GetOwner() != nullptr) {
    for (const Actor* child : GetOwner()->GetChildrenList()) {
      const Tz5TrackPart* part = child->GetComponent<Tz5TrackPart>();
      if (part == nullptr || !IsStartPart(part)) continue;
      const float route = GetShortestRouteLength(part, 0.0f, kind);
      if (route < length) length = route;
    }
  }
  SetLength(length, kind);
}

void Tz5AreaTrackPart::CollectForwardTargets(Array<Tz5TrackPart*>& out, bool splinePartsOnly) const {
  if (GetOwner() == nullptr) return;
  for (const Actor* child : GetOwner()->GetChildrenList()) {
    Tz5TrackPart* part = splinePartsOnly ? child->GetComponent<Tz5SplineTrackPart>() : child->GetComponent<Tz5TrackPart>();
    if (part != nullptr) out.push_back(part);
  }
}

void Tz5AreaTrackPart::RebuildRadiusCurvature() {
  Array<Tz5TrackPart*> parts;
  CollectForwardTargets(parts, m_bFreeArea || m_bFreeNetwork);
  for (Tz5TrackPart* part : parts) part->RebuildRadiusCurvature();
}

void Tz5AreaTrackPart::DrawDebug(int kind) {
  Array<Tz5TrackPart*> parts;
  CollectForwardTargets(parts, m_bFreeArea || m_bFreeNetwork);
  for (Tz5TrackPart* part : parts) part->DrawDebug(kind);
}

void Tz5AreaTrackPart::CopySplineToSpline01Data() {
  Array<Tz5TrackPart*> parts;
  CollectForwardTargets(parts, m_bFreeArea);
  for (Tz5TrackPart* part : parts) part->CopySplineToSpline01Data();
}

// ---- Tz5TrackSpline ---------------------------------------------------------------

void Tz5TrackSpline::DeclareMyMembers(Core::MemberMap& map) {
  map.Add(Core::MakeOffsetMember("Optional Control Points", &Tz5TrackSpline::m_oOptionalControlPoints));
  map.Add(Core::MakeOffsetMember("Loop", &Tz5TrackSpline::m_bLoop));
}

Tz5TrackSpline::Tz5TrackSpline(Actor& owner, GameServices::CreationDesc& desc)
    : Component(owner, desc), m_oOptionalControlPoints(&owner) {}

Tz5TrackSpline::~Tz5TrackSpline() = default;

bool Tz5TrackSpline::IsOptionalControlPoint(const Actor* actor) const {
  if (actor == nullptr) return false;
  for (const auto& element : m_oOptionalControlPoints)
    if (ResolveActor(element) == actor) return true;
  return false;
}

}  // namespace Arvenne::Racing
