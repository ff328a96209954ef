// The hook through which a game supplies tyre grip. A Tz5TyreGrip sits on a
// wheel's actor; the vehicle keeps it with the wheel and scales the friction
// of its tyre on each surface by the factors it answers. The framework's own
// answers 1.0 everywhere, so tyres carrying only it drive on the plain
// surface friction; a game derives its own (wear, grip curves).
#pragma once

#include <cstdint>

#include "engine/gameservices/component.h"

namespace Arvenne::Racing {

class PxVehicleTireFrictionTable;

class Tz5TyreGrip : public GameServices::Component {
  QV_MEMBER_REGISTRY(Tz5TyreGrip);

 public:
  Tz5TyreGrip(GameServices::Actor& owner, GameServices::CreationDesc& desc);
  ~Tz5TyreGrip() override;

  // Factor of the friction of `surface` for tyre `tyre`.
  virtual float GetSurfaceGrip(int tyre, int surface) const;
  // A second factor over every surface.
  virtual float GetGripScale() const;
};

// Fills the first `surfaceCount` × `tyreTypeCount` frictions of a table laid
// out by its setup: each is the surface's base friction times the grip of
// that tyre type on that surface (GetSurfaceGrip × GetGripScale); a null grip
// counts as 1.0, as does a null `baseFrictions`. Answers the first error of
// the table (an out-of-range count or a non-finite value), 0 otherwise.
int FillTyreFrictions(PxVehicleTireFrictionTable& table, uint32_t surfaceCount, uint32_t tyreTypeCount,
                      const float* baseFrictions, const Tz5TyreGrip* grip);

}  // namespace Arvenne::Racing
