// A trigger that fires when a car passes through a flat rectangle, the
// portal, between two frames: the line of a start, a finish or a checkpoint.
// Instead of the engine trigger's box it tests the segment a car moved along
// since its previous update against the rectangle, so a fast car that skips
// over the line between frames is still caught, and the crossing's direction
// is known: a crossing from the front (the side the normal points to) to the
// back is reported as an entry (1), one the other way as an exit (4), each in
// the frame it happens; the portal never reports "inside". Only actors with a
// Tz5Vehicle are tested, and a portal whose "Side" is None never fires.
//
// The portal is the actor's unit square in its X-Z plane under its world
// matrix: corners at P + q(-sx, 0, sz) and P + q(sx, 0, -sz) for the actor's
// world position P, rotation q and scale s; its normal is the actor's +Y for
// a Vertical portal that is not turned. A Vertical portal stands: its edges
// are the diagonal's height and its horizontal run; a Horizontal one lies:
// its edges are the diagonal's Y and its X-Z run. The portal is computed at
// start (and again by the gizmo pass); moving the actor during a game does
// not move it, a world-origin shift does.
#pragma once

#include <cstdint>

#include "engine/core/name_table.h"
#include "engine/core/string_enumeration.h"
#include "engine/gameservices/trigger_base.h"
#include "engine/math/vector.h"

namespace Arvenne::Racing {

// The portal's "Type": "Vertical" 0, "Horizontal" 1.
QV_NAME_TABLE_ENUM(Tz5PortalType);
// The portal's "Side": "None" 0, "Normal" 1, "Reverse" 2, "Both" 3.
QV_NAME_TABLE_ENUM(Tz5PortalSide);

class Tz5PortalTrigger : public GameServices::TriggerBase {
  QV_MEMBER_REGISTRY(Tz5PortalTrigger);

 public:
  enum Type : int32_t { E_TYPE_VERTICAL = 0, E_TYPE_HORIZONTAL = 1 };
  enum Side : int32_t { E_SIDE_NONE = 0, E_SIDE_NORMAL = 1, E_SIDE_REVERSE = 2, E_SIDE_BOTH = 3 };

  Tz5PortalTrigger(GameServices::Actor& owner, GameServices::CreationDesc& desc);
  ~Tz5PortalTrigger() override;

  int OnShift(Game::GameContext& context, const Math::Vector3& shift) override;
  int DrawGizmo(const Graphics::ViewContext& view) override;

  // Entry (1) when the car crossed from front to back since its previous
  // update, exit (4) when it crossed the other way, as "Side" allows; else 0.
  Flag ComputeFlags(GameServices::Actor* actor) override;

  // The portal from the actor's current world transform. A portal without
  // area (a zero scale, a Vertical portal without height, a Horizontal one
  // standing on edge) gets a zero normal and is never crossed.
  void UpdatePortal();
  // Whether the move from `start` to `end` goes through the rectangle from
  // its front to its back: `start` on the front side or on the plane, `end`
  // strictly behind it, the point where the move meets the plane on the
  // rectangle, edges included.
  bool CrossesPortal(const Math::Vector3& start, const Math::Vector3& end) const;

  Type GetType() const { return static_cast<Type>(m_oType.GetIntValue()); }
  void SetType(int type) { m_oType = type; }
  Side GetSide() const { return static_cast<Side>(m_oSide.GetIntValue()); }
  void SetSide(int side) { m_oSide = side; }
  // The direction of the last crossing found: None until one is.
  Side GetLastCrossing() const { return static_cast<Side>(m_oLastCrossing.GetIntValue()); }
  const Math::Vector3& GetCorner0() const { return m_vCorner0; }
  const Math::Vector3& GetCorner1() const { return m_vCorner1; }
  const Math::Vector3& GetEdgeU() const { return m_vEdgeU; }
  const Math::Vector3& GetEdgeV() const { return m_vEdgeV; }
  const Math::Vector3& GetNormal() const { return m_vNormal; }

 protected:
  int PostObjectInit(GameServices::CreationDesc& desc) override;
  int Start(Game::GameContext& context) override;

 private:
  Core::GenericStringEnum m_oType;
  Core::GenericStringEnum m_oSide;
  Core::GenericStringEnum m_oLastCrossing;
  Math::Vector3 m_vCorner0{0.0f, 0.0f, 0.0f};
  Math::Vector3 m_vCorner1{0.0f, 0.0f, 0.0f};
  Math::Vector3 m_vEdgeU{0.0f, 0.0f, 0.0f};
  Math::Vector3 m_vEdgeV{0.0f, 0.0f, 0.0f};
  Math::Vector3 m_vNormal{0.0f, 0.0f, 0.0f};
};

}  // namespace Arvenne::Racing

QV_DECLARE_TYPE_INFO(Arvenne::Racing::Tz5PortalTrigger)
