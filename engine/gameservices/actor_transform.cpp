// The actor's transforms are the two matrices of its graph node, kept in the
// node chunk pool. Getters read the pool in place; local writers write the
// rows and mark the node (local and bound dirty) so that many changes in a
// frame cost one hierarchy update; world writers go through the node, which
// derives the local matrix from the parent's world matrix at once.
#include <algorithm>
#include <cmath>

#include "engine/gameservices/actor.h"
#include "engine/graphics/graph_node.h"
#include "engine/math/transform.h"

namespace Arvenne::GameServices {

namespace {

using Math::Matrix34;
using Math::Quaternion;
using Math::Vector3;

constexpr float c_fDegreesToRadians = 0.017453292f;
constexpr float c_fRadiansToDegrees = 57.295776f;
// Scales written through SetScale and SetWorldScale never go below this.
constexpr float c_fMinimumScale = 0.001f;
// Local matrix changed, bound to recompute.
constexpr uint16_t c_uiLocalChangeFlags = Graphics::E_GRAPHNODE_FLAG_LOCAL_DIRTY | Graphics::E_GRAPHNODE_FLAG_BOUND_DIRTY;

Vector3 ColumnLengths(const Matrix34& m) {
  return {std::sqrt(m.m[0] * m.m[0] + m.m[4] * m.m[4] + m.m[8] * m.m[8]),
          std::sqrt(m.m[1] * m.m[1] + m.m[5] * m.m[5] + m.m[9] * m.m[9]),
          std::sqrt(m.m[2] * m.m[2] + m.m[6] * m.m[6] + m.m[10] * m.m[10])};
}

// The rotation of the block with its scale divided out. A column without
// length carries no direction: such a block reads as no rotation.
Quaternion BlockRotation(const Matrix34& m) {
  const Vector3 lengths = ColumnLengths(m);
  const float scale[3] = {lengths.x, lengths.y, lengths.z};
  Matrix34 normalised = m;
  for (int column = 0; column < 3; ++column) {
    if (!(scale[column] > 0.0f) || !std::isfinite(scale[column])) return Math::Q_QUATERNION_IDENTITY;
    const float inverse = 1.0f / scale[column];
    for (int row = 0; row < 3; ++row) normalised.m[row * 4 + column] *= inverse;
  }
  Quaternion q;
  Math::QuaternionRotationMatrix(&q, &normalised);
  return q;
}

// R(q)·S(scale) with translation t.
Matrix34 Compose(const Quaternion& q, const Vector3& scale, const Vector3& t) {
  Matrix34 m;
  Math::MatrixRotationQuaternion(&m, &q);
  const float s[3] = {scale.x, scale.y, scale.z};
  for (int column = 0; column < 3; ++column)
    for (int row = 0; row < 3; ++row) m.m[row * 4 + column] *= s[column];
  m.SetTranslation(t);
  return m;
}

Vector3 ClampScale(const Vector3& s) {
  return {std::max(s.x, c_fMinimumScale), std::max(s.y, c_fMinimumScale), std::max(s.z, c_fMinimumScale)};
}

}  // namespace

Vector3 Actor::QuaternionToEuler(const Quaternion& q) {
  const float x = q.x, y = q.y, z = q.z, w = q.w;
  const float s = std::clamp(2.0f * (y * z + w * x), -1.0f, 1.0f);
  Vector3 e;
  e.x = std::asin(s);
  if (std::fabs(s) < 0.99999f) {
    e.y = std::atan2(-2.0f * (x * z - y * w), 1.0f - 2.0f * (x * x + y * y));
    e.z = std::atan2(-2.0f * (x * y - z * w), 1.0f - 2.0f * (x * x + z * z));
  } else {
    e.y = 0.0f;
    e.z = std::atan2(2.0f * (x * y + z * w), 1.0f - 2.0f * (y * y + z * z));
  }
  return e;
}

// ---- Reading ---------------------------------------------------------------------------

const Matrix34& Actor::GetLocalMatrix() const { return m_xNode->GetLocalMatrix(); }
const Matrix34& Actor::GetWorldMatrix() const { return m_xNode->GetWorldMatrix(); }
Vector3 Actor::GetPos() const { return GetLocalMatrix().GetTranslation(); }
Vector3 Actor::GetWorldPos() const { return GetWorldMatrix().GetTranslation(); }
Vector3 Actor::GetScale() const { return ColumnLengths(GetLocalMatrix()); }
Vector3 Actor::GetWorldScale() const { return ColumnLengths(GetWorldMatrix()); }
Quaternion Actor::GetQuaternion() const { return BlockRotation(GetLocalMatrix()); }
Quaternion Actor::GetWorldQuaternion() const { return BlockRotation(GetWorldMatrix()); }
Vector3 Actor::GetRotRad() const { return QuaternionToEuler(GetQuaternion()); }
Vector3 Actor::GetRotDeg() const { return GetRotRad() * c_fRadiansToDegrees; }
Vector3 Actor::GetWorldRotRad() const { return QuaternionToEuler(GetWorldQuaternion()); }

// ---- Writing the local transform -----------------------------------------------------

void Actor::MarkLocalDirty() { m_xNode->EnableFlag(c_uiLocalChangeFlags); }

void Actor::WriteLocal(const Quaternion& q, const Vector3& scale, const Vector3& translation) {
  m_xNode->SetLocalMatrix(Compose(q, scale, translation));
  MarkLocalDirty();
}

void Actor::WriteWorld(const Quaternion& q, const Vector3& scale, const Vector3& translation) {
  m_xNode->SetWorldMatrix(Compose(q, scale, translation));
}

void Actor::SetLocalMatrix(const Matrix34& m) {
  m_xNode->SetLocalMatrix(m);
  MarkLocalDirty();
}

void Actor::SetPos(const Vector3& position) {
  m_xNode->SetLocalPosition(position);
  MarkLocalDirty();
}

void Actor::SetQuaternion(const Quaternion& q) { WriteLocal(q, GetScale(), GetPos()); }

void Actor::SetRotDeg(const Vector3& degrees) {
  SetQuaternion(Math::QuaternionFromEuler(degrees * c_fDegreesToRadians));
}

void Actor::SetRotZ(float angle) { SetQuaternion(Math::QuaternionFromEuler(Vector3(0.0f, 0.0f, angle))); }

void Actor::SetScale(const Vector3& scale) {
  const Quaternion rotation = Math::QuaternionFromEuler(QuaternionToEuler(GetQuaternion()));
  WriteLocal(rotation, ClampScale(scale), GetPos());
}

void Actor::RotateLocal(const Quaternion& q) { WriteLocal(GetQuaternion() * q, GetScale(), GetPos()); }

void Actor::ScaleLocal(const Vector3& delta) { WriteLocal(GetQuaternion(), GetScale() + delta, GetPos()); }

void Actor::Translate(const Vector3& delta) {
  Matrix34 m = GetLocalMatrix();
  m.Translate(delta);
  SetLocalMatrix(m);
}

void Actor::TeleportTo(const Matrix34& m) {
  SetLocalMatrix(m);
  const ComponentList components = m_oComponents;
  for (const Core::StrongPtr<Component>& component : components)
    if (component) component->OnTeleport(m);
}

void Actor::SetPlacement(const Vector3& position, const Vector3& rotationDegrees, const Vector3& scale) {
  m_xNode->Update();
  WriteLocal(Math::QuaternionFromEuler(rotationDegrees * c_fDegreesToRadians), scale, position);
  m_xNode->Update();
}

// ---- Writing the world transform ---------------------------------------------------------

void Actor::SetWorldMatrix(const Matrix34& m) { m_xNode->SetWorldMatrix(m); }

void Actor::SetWorldPos(const Vector3& position) { m_xNode->SetWorldPosition(position); }

void Actor::SetWorldQuaternion(const Quaternion& q) { WriteWorld(q, GetWorldScale(), GetWorldPos()); }

void Actor::SetWorldScale(const Vector3& scale) { WriteWorld(GetWorldQuaternion(), ClampScale(scale), GetWorldPos()); }

}  // namespace Arvenne::GameServices
