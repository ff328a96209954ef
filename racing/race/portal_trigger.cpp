#include "racing/race/portal_trigger.h"

#include <cmath>

#include "engine/game/game_context.h"
#include "engine/gameservices/actor.h"
#include "engine/math/matrix.h"
#include "engine/reflection/member_makers.h"
#include "racing/registration/racing_components.h"
#include "racing/vehicle/vehicle.h"

QV_DEFINE_MEMBER_REGISTRY(Arvenne::Racing::Tz5PortalTrigger, "Tz5PortalTrigger",
                          Arvenne::GameServices::TriggerBase)
QV_RACING_COMPONENT(Arvenne::Racing::Tz5PortalTrigger)

namespace Arvenne::Racing {

QV_DEFINE_NAME_TABLE(Tz5PortalType, QV_PLAIN_ROWS({0, "Vertical"}, {1, "Horizontal"}))
QV_DEFINE_NAME_TABLE(Tz5PortalSide, QV_PLAIN_ROWS({0, "None"}, {1, "Normal"}, {2, "Reverse"}, {3, "Both"}))

using Math::Vector3;

void Tz5PortalTrigger::DeclareMyMembers(Core::MemberMap& map) {
  map.Add(Core::MakeOffsetMember("Type", &Tz5PortalTrigger::m_oType));
  map.Add(Core::MakeOffsetMember("Side", &Tz5PortalTrigger::m_oSide));
}

Tz5PortalTrigger::Tz5PortalTrigger(GameServices::Actor& owner, GameServices::CreationDesc& desc)
    : TriggerBase(owner, desc),
      m_oType(Tz5PortalType::GetStart(), Tz5PortalType::GetCount(), E_TYPE_VERTICAL),
      m_oSide(Tz5PortalSide::GetStart(), Tz5PortalSide::GetCount(), E_SIDE_NONE),
      m_oLastCrossing(Tz5PortalSide::GetStart(), Tz5PortalSide::GetCount(), E_SIDE_NONE) {}

Tz5PortalTrigger::~Tz5PortalTrigger() = default;

int Tz5PortalTrigger::PostObjectInit(GameServices::CreationDesc& desc) {
  if (const int result = TriggerBase::PostObjectInit(desc); result != 0) return result;
  RegisterCallback(E_CALLBACK_SHIFT);
  return 0;
}

int Tz5PortalTrigger::Start(Game::GameContext& context) {
  if (const int result = TriggerBase::Start(context); result != 0) return result;
  if (context.IsEditor()) {
    // The editor shows the portal's facing; the rectangle follows the actor
    // through the gizmo pass.
    if (GetOwner() != nullptr) m_vNormal = GetOwner()->GetWorldMatrix().GetJ();
    return 0;
  }
  UpdatePortal();
  return 0;
}

int Tz5PortalTrigger::OnShift(Game::GameContext&, const Vector3& shift) {
  m_vCorner0 -= shift;
  m_vCorner1 -= shift;
  return 0;
}

int Tz5PortalTrigger::DrawGizmo(const Graphics::ViewContext& view) {
  UpdatePortal();
  return TriggerBase::DrawGizmo(view);
}

void Tz5PortalTrigger::UpdatePortal() {
  if (GetOwner() == nullptr) return;
  // The world images of the actor's local (-1, 0, 1) and (1, 0, -1): the
  // position plus the rotated, scaled half-diagonal, read off the matrix
  // without extracting a rotation (which a zero scale does not have).
  const Math::Matrix34& world = GetOwner()->GetWorldMatrix();
  m_vCorner0 = world * Vector3(-1.0f, 0.0f, 1.0f);
  m_vCorner1 = world * Vector3(1.0f, 0.0f, -1.0f);
  const Vector3 d = m_vCorner1 - m_vCorner0;
  if (GetType() == E_TYPE_HORIZONTAL) {
    m_vEdgeU = Vector3(0.0f, d.y, 0.0f);
    m_vEdgeV = Vector3(d.x, 0.0f, d.z);
  } else {
    m_vEdgeU = Vector3(0.0f, 0.0f, d.z);
    m_vEdgeV = Vector3(d.x, d.y, 0.0f);
  }
  // A rectangle without area has no facing: its normal stays zero, which no
  // move crosses, rather than the NaN a normalised zero vector would give.
  const Vector3 cross = m_vEdgeV.Cross(m_vEdgeU);
  const float length = std::sqrt(cross.LengthSquare());
  m_vNormal = Vector3(0.0f, 0.0f, 0.0f);
  if (length > 0.0f && std::isfinite(length)) {
    const Vector3 normal = cross / length;
    if (std::isfinite(normal.x) && std::isfinite(normal.y) && std::isfinite(normal.z)) m_vNormal = normal;
  }
}

bool Tz5PortalTrigger::CrossesPortal(const Vector3& start, const Vector3& end) const {
  // Written so that a NaN anywhere answers false.
  const float b = (end - m_vCorner0).Dot(m_vNormal);
  if (!(b < 0.0f)) return false;
  const float a = (start - m_vCorner0).Dot(m_vNormal);
  if (!(a >= 0.0f)) return false;
  // Where the move meets the plane: a / (a - b) is |a| / |(end - start)·n|
  // with the two distances already at hand, and stays within [0, 1].
  const float t = a / (a - b);
  const Vector3 h = start + (end - start) * t - m_vCorner0;
  const float v = h.Dot(m_vEdgeV);
  const float u = h.Dot(m_vEdgeU);
  return v >= 0.0f && v <= m_vEdgeV.LengthSquare() && u >= 0.0f && u <= m_vEdgeU.LengthSquare();
}

GameServices::TriggerBase::Flag Tz5PortalTrigger::ComputeFlags(GameServices::Actor* actor) {
  const Side side = GetSide();
  if (side == E_SIDE_NONE || actor == nullptr) return E_FLAG_NONE;
  const Tz5Vehicle* vehicle = actor->GetComponent<Tz5Vehicle>();
  if (vehicle == nullptr || vehicle->GetOwner() == nullptr) return E_FLAG_NONE;
  const Vector3 now = vehicle->GetOwner()->GetWorldPos();
  const Vector3& before = vehicle->GetLastWorldPosition();
  if ((side == E_SIDE_NORMAL || side == E_SIDE_BOTH) && CrossesPortal(before, now)) {
    m_oLastCrossing = E_SIDE_NORMAL;
  } else if ((side == E_SIDE_REVERSE || side == E_SIDE_BOTH) && CrossesPortal(now, before)) {
    // The move seen backwards crosses from front to back.
    m_oLastCrossing = E_SIDE_REVERSE;
  } else {
    return E_FLAG_NONE;
  }
  return GetLastCrossing() == E_SIDE_NORMAL ? E_FLAG_ENTER : E_FLAG_EXIT;
}

}  // namespace Arvenne::Racing
