#include "engine/graphics/deserialize_physical_material.h"

#include "engine/core/log.h"
#include "engine/gameservices/component.h"
#include "engine/gameservices/object_factory.h"
#include "engine/physics/physics_material.h"
#include "engine/reflection/serialization_context.h"

namespace Arvenne::Graphics {

namespace {

constexpr const char* c_szDeserialize = "Arvenne::Graphics::DeserializePhysicalMaterial";

using WrapperArray = Array<PhysicalMaterialWrapper>;
using WrapperRef = Core::ComponentResourceWrapperRef<PhysicalMaterialHolder>;

bool LoadPhysicalMaterialMember(const Core::AbstractMember& member, GameServices::CreationDesc&,
                                Core::SerializationContext&, const Core::WeakPtr<GameServices::Actor>&) {
  Core::MemberTraitsInterface* traits = member.traits;
  Core::MemberRegistry* object = member.registry;
  if (traits == nullptr || object == nullptr) return false;
  const uint32_t type = traits->GetTypeInfo()->GetTypeId();
  if (type == Core::TypeInfoTraits<PhysicalMaterialWrapper>::GetTypeInfo()->GetTypeId()) {
    PhysicalMaterialWrapper value;
    traits->GetValue(&value, object);
    DeserializePhysicalMaterial(value.GetResource(), value.GetPath());
    traits->SetValue(object, &value, false);
    return true;
  }
  if (type == Core::TypeInfoTraits<WrapperRef>::GetTypeInfo()->GetTypeId()) {
    WrapperRef value;
    traits->GetValue(&value, object);
    if (value.GetResource() != nullptr) DeserializePhysicalMaterial(*value.GetResource(), value.GetPath());
    return true;
  }
  if (type == Core::TypeInfoTraits<WrapperArray>::GetTypeInfo()->GetTypeId()) {
    WrapperArray values;
    traits->GetValue(&values, object);
    for (PhysicalMaterialWrapper& value : values) DeserializePhysicalMaterial(value.GetResource(), value.GetPath());
    traits->SetValue(object, &values, false);
    return true;
  }
  return false;
}

bool ReadWrapperMember(Core::GenericMember<PhysicalMaterialWrapper>& member, const String& text) {
  PhysicalMaterialWrapper value;
  member.Read(value);
  PhysicalMaterialWrapper::Deserialize(value, text);
  member.Write(value);
  return true;
}

bool WriteWrapperMember(const Core::GenericMember<PhysicalMaterialWrapper>& member, String& out) {
  PhysicalMaterialWrapper value;
  member.Read(value);
  return PhysicalMaterialWrapper::Serialize(value, out);
}

}  // namespace

bool DeserializePhysicalMaterial(PhysicalMaterialHolder& holder, const Core::VirtualPath& path) {
  if (path.AsString().empty()) {
    holder = nullptr;
    return true;
  }
  Physics::PhysicalMaterialManager* manager = Physics::PhysicalMaterialManager::GetInstance();
  if (manager == nullptr) {
    QV_LOG_ERROR(Core::LOG_PHYSIC, c_szDeserialize, "No physical material manager to load \"%s\"",
                 path.AsString().c_str());
    holder = nullptr;
    return true;
  }
  PhysicalMaterialHolder loaded;
  const int result = manager->Load(loaded, path.AsString(), nullptr, Core::E_RESOURCE_LOAD_SHARED);
  if (result != 0 || loaded.IsNull()) {
    QV_LOG_ERROR(Core::LOG_PHYSIC, c_szDeserialize, "Failed to load material : \"%s\". Using the default material.",
                 path.AsString().c_str());
    if (loaded.IsNull()) loaded = manager->GetDefaultResource();
  }
  holder = loaded;
  return true;
}

void RegisterPhysicalMaterialProperties() {
  GameServices::Component::SetResourceLoader(GameServices::E_RESOURCE_PHYSICAL_MATERIAL, &LoadPhysicalMaterialMember);
  GameServices::ObjectFactory* factory = GameServices::ObjectFactory::GetInstance();
  if (factory == nullptr) return;
  Core::SerializationContext& context = factory->GetSerializationContext();
  context.RegisterValue<PhysicalMaterialWrapper>(&PhysicalMaterialWrapper::Deserialize,
                                                 &PhysicalMaterialWrapper::Serialize);
  context.RegisterMember<PhysicalMaterialWrapper>(&ReadWrapperMember, &WriteWrapperMember);
}

}  // namespace Arvenne::Graphics
