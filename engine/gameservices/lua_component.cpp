#include "engine/gameservices/lua_component.h"

#include "engine/gameservices/component_catalogue.h"
#include "engine/reflection/member_makers.h"

QV_DEFINE_MEMBER_REGISTRY(Arvenne::GameServices::LUAComponent, "Arvenne::GameServices::LUAComponent",
                          Arvenne::GameServices::Component)
QV_ENGINE_COMPONENT(Arvenne::GameServices::LUAComponent)

namespace Arvenne::GameServices {

void LUAComponent::DeclareMyMembers(Core::MemberMap& map) {
  map.Add(Core::MakeOffsetMember("Type name", &LUAComponent::m_sTypeName));
  map.Add(Core::MakeOffsetMember("LUA file", &LUAComponent::m_sLuaFile));
  map.Add(Core::MakeOffsetMember("Manage function", &LUAComponent::m_sManageFunction));
  map.Add(Core::MakeOffsetMember("RenderDebug function", &LUAComponent::m_sRenderDebugFunction));
}

LUAComponent::LUAComponent(Actor& owner, CreationDesc& desc) : Component(owner, desc) {}

LUAComponent::~LUAComponent() = default;

}  // namespace Arvenne::GameServices
