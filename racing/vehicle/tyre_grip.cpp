#include "racing/vehicle/tyre_grip.h"

#include "racing/registration/racing_components.h"
#include "racing/vehicledrive/vehicle_friction.h"

QV_DEFINE_MEMBER_REGISTRY(Arvenne::Racing::Tz5TyreGrip, "Tz5TyreGrip", Arvenne::GameServices::Component)
QV_RACING_COMPONENT(Arvenne::Racing::Tz5TyreGrip)

namespace Arvenne::Racing {

void Tz5TyreGrip::DeclareMyMembers(Core::MemberMap&) {}

Tz5TyreGrip::Tz5TyreGrip(GameServices::Actor& owner, GameServices::CreationDesc& desc) : Component(owner, desc) {
  m_iPriority = -1;
}

Tz5TyreGrip::~Tz5TyreGrip() = default;

float Tz5TyreGrip::GetSurfaceGrip(int, int) const { return 1.0f; }

float Tz5TyreGrip::GetGripScale() const { return 1.0f; }

int FillTyreFrictions(PxVehicleTireFrictionTable& table, uint32_t surfaceCount, uint32_t tyreTypeCount,
                      const float* baseFrictions, const Tz5TyreGrip* grip) {
  int result = 0;
  for (uint32_t surface = 0; surface < surfaceCount; ++surface) {
    const float base = baseFrictions != nullptr ? baseFrictions[surface] : 1.0f;
    for (uint32_t tyre = 0; tyre < tyreTypeCount; ++tyre) {
      const float factor = grip != nullptr ? grip->GetSurfaceGrip(static_cast<int>(tyre), static_cast<int>(surface)) *
                                                 grip->GetGripScale()
                                           : 1.0f;
      const int error = table.setFriction(surface, tyre, base * factor);
      if (error != 0 && result == 0) result = error;
    }
  }
  return result;
}

}  // namespace Arvenne::Racing
