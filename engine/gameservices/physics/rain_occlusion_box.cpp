#include "engine/gameservices/physics/rain_occlusion_box.h"

#include "engine/gameservices/actor.h"
#include "engine/gameservices/component_catalogue.h"
#include "engine/graphics/graph_node.h"
#include "engine/math/quaternion.h"
#include "engine/reflection/member_makers.h"

QV_DEFINE_MEMBER_REGISTRY(Arvenne::GameServices::RainOcclusionBox, "Arvenne::GameServices::RainOcclusionBox",
                          Arvenne::GameServices::Component)
QV_ENGINE_COMPONENT(Arvenne::GameServices::RainOcclusionBox)

namespace Arvenne::GameServices {

void RainOcclusionBox::DeclareMyMembers(Core::MemberMap& map) {
  map.Add(Core::MakeOffsetMember("RenderToTexture", &RainOcclusionBox::m_bRenderToTexture));
}

RainOcclusionBox::RainOcclusionBox(Actor& owner, CreationDesc& desc) : Component(owner, desc) {}

// No weather renderer exists to hold a box yet: the index stays −1 and there
// is nothing to remove.
RainOcclusionBox::~RainOcclusionBox() { m_iOcclusionBoxIndex = -1; }

int RainOcclusionBox::PostObjectInit(CreationDesc&) {
  if (Actor::IsEditorMode()) RegisterCallback(E_CALLBACK_DRAW_GIZMO);
  MakeYawOnly();
  OnPropertyModified(StringId(""), true);
  return 0;
}

void RainOcclusionBox::OnPropertyModified(const StringId&, bool) { Register(); }

void RainOcclusionBox::OnActorPropertyModified(const StringId& property, bool) {
  if (property == StringId("Rotation")) MakeYawOnly();
  Register();
}

// The gizmo manager does not exist yet; the box has nothing to be drawn by.
int RainOcclusionBox::DrawGizmo(const Graphics::ViewContext&) { return 0; }

Math::OrientedBox RainOcclusionBox::GetBox() const {
  Math::OrientedBox box;
  box.BuildFromMatrix(GetOwner()->GetWorldMatrix());
  return box;
}

void RainOcclusionBox::MakeYawOnly() {
  Actor* owner = GetOwner();
  // A local edit reaches the world matrix at the node's update.
  if (Graphics::GraphNode* node = owner->GetNode()) node->Update();
  const Math::Vector3 angles = owner->GetWorldRotRad();
  owner->SetWorldQuaternion(Math::Quaternion(Math::Vector3(0.0f, 0.0f, 1.0f), angles.z));
}

// Without a weather renderer (the game renderer does not exist yet) nothing
// is registered.
void RainOcclusionBox::Register() {}

}  // namespace Arvenne::GameServices
