#include "engine/gameservices/previewable_camera.h"

#include "engine/gameservices/component_catalogue.h"
#include "engine/reflection/member_makers.h"

QV_DEFINE_MEMBER_REGISTRY(Arvenne::GameServices::PreviewableCamera, "Arvenne::GameServices::PreviewableCamera",
                          Arvenne::GameServices::Component)
QV_ENGINE_COMPONENT(Arvenne::GameServices::PreviewableCamera)

namespace Arvenne::GameServices {

void PreviewableCamera::DeclareMyMembers(Core::MemberMap& map) {
  map.Add(Core::MakeOffsetMember("Fov", &PreviewableCamera::m_fFov));
}

PreviewableCamera::PreviewableCamera(Actor& owner, CreationDesc& desc) : Component(owner, desc) {}

PreviewableCamera::~PreviewableCamera() = default;

}  // namespace Arvenne::GameServices
