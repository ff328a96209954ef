#include "racing/track/track_fixed_element.h"

#include "engine/game/game_context.h"
#include "engine/gameservices/actor.h"
#include "engine/reflection/member_makers.h"
#include "racing/registration/racing_components.h"
#include "racing/track/spline_track_part.h"
#include "racing/track/track_manager.h"
#include "racing/track/track_spline.h"

QV_DEFINE_MEMBER_REGISTRY(Arvenne::Racing::Tz5TrackFixedElement, "Tz5TrackFixedElement",
                          Arvenne::GameServices::PreviewableCamera)
QV_RACING_COMPONENT(Arvenne::Racing::Tz5TrackFixedElement)

namespace Arvenne::Racing {

using GameServices::Actor;
using GameServices::ActorWeakPtrHolder;

namespace {

ActorWeakPtrHolder* ActorHolder(const GameServices::EntityProperty& reference) {
  return dynamic_cast<ActorWeakPtrHolder*>(reference.GetHolder());
}

}  // namespace

void Tz5TrackFixedElement::DeclareMyMembers(Core::MemberMap& map) {
  map.Add(Core::MakeOffsetMember("Spline Track Part", &Tz5TrackFixedElement::m_oSplineTrackPart));
  map.Add(Core::MakeOffsetMember("Gizmo Icon", &Tz5TrackFixedElement::m_sGizmoIcon, 8));
}

Tz5TrackFixedElement::Tz5TrackFixedElement(Actor& owner, GameServices::CreationDesc& desc)
    : PreviewableCamera(owner, desc),
      m_oSplineTrackPart(ActorWeakPtrHolder::New(&owner)),
      m_sGizmoIcon(c_pDefaultGizmoIcon) {}

Tz5TrackFixedElement::~Tz5TrackFixedElement() = default;

bool Tz5TrackFixedElement::IsEditor(const Game::GameContext& context) { return context.IsEditor(); }

void Tz5TrackFixedElement::SetSplineTrackPart(GameServices::Component* component) {
  ActorWeakPtrHolder* holder = ActorHolder(m_oSplineTrackPart);
  if (holder == nullptr) return;
  *holder = Core::WeakPtr<Actor>(component != nullptr ? component->GetOwner() : nullptr);
  holder->Refresh();
}

Tz5SplineTrackPart* Tz5TrackFixedElement::GetSplineTrackPart() const {
  ActorWeakPtrHolder* holder = ActorHolder(m_oSplineTrackPart);
  if (holder == nullptr) return nullptr;
  holder->Refresh();
  Actor* actor = holder->GetPtr();
  return actor != nullptr ? actor->GetComponent<Tz5SplineTrackPart>() : nullptr;
}

void Tz5TrackFixedElement::UpdateDistance() {
  const Tz5SplineTrackPart* part = GetSplineTrackPart();
  const Tz5CatmullSpline* spline = part != nullptr ? part->GetTrackSpline() : nullptr;
  if (spline == nullptr || GetOwner() == nullptr) return;
  const GameServices::CatmullSpline::SplinePosition position = spline->GetPositionOnSpline(GetOwner()->GetWorldPos());
  if (position.m_bValid) m_fDistance = position.m_fDistance;
}

int Tz5TrackFixedElement::PostObjectInit(GameServices::CreationDesc& desc) {
  const int result = PreviewableCamera::PostObjectInit(desc);
  if (result != 0) return result;
  if (!m_xGizmoIcon.IsNull()) RegisterCallback(E_CALLBACK_DRAW_GIZMO);
  return 0;
}

int Tz5TrackFixedElement::Manage(Game::GameContext&) { return 0; }

int Tz5TrackFixedElement::DrawGizmo(const Graphics::ViewContext&) { return 0; }

void Tz5TrackFixedElement::OnActorPropertyModified(const StringId& property, bool) {
  static const StringId s_sPosition("Position", StringId::ST_Static);
  if (property == s_sPosition) UpdateDistance();
}

int Tz5TrackFixedElement::Start(Game::GameContext& context) {
  const int result = PreviewableCamera::Start(context);
  if (result != 0) return result;
  UpdateDistance();
  if (IsEditor(context)) return 0;
  Tz5SplineTrackPart* part = GetSplineTrackPart();
  Tz5TrackManager* manager = Tz5TrackManager::GetInstance();
  if (part != nullptr && manager != nullptr) {
    m_iMarkerId = manager->AddMarker(part, m_fDistance);
    m_pMarkerManager = manager;
  }
  return 0;
}

int Tz5TrackFixedElement::Stop(Game::GameContext& context) {
  const int result = PreviewableCamera::Stop(context);
  if (result != 0) return result;
  if (IsEditor(context)) return 0;
  Tz5TrackManager* manager = Tz5TrackManager::GetInstance();
  if (m_iMarkerId >= 0 && manager != nullptr && manager == m_pMarkerManager) manager->RemoveMarker(m_iMarkerId);
  m_iMarkerId = -1;
  m_pMarkerManager = nullptr;
  return 0;
}

}  // namespace Arvenne::Racing
