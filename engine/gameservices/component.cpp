#include "engine/gameservices/component.h"

#include "engine/core/log.h"
#include "engine/core/string_functions.h"
#include "engine/game/game_engine.h"
#include "engine/game/level_chunk.h"
#include "engine/game/world.h"
#include "engine/gameservices/actor.h"
#include "engine/gameservices/component_script_binding.h"
#include "engine/gameservices/entity_holder.h"
#include "engine/gameservices/object_factory.h"

QV_DEFINE_MEMBER_REGISTRY(Arvenne::GameServices::Component, "Arvenne::GameServices::Component",
                          Arvenne::Core::MemberRegistry)

namespace Arvenne::GameServices {

namespace {

// Installed by the resource subsystems at start-up; empty until then.
ResourceLoader g_apfnResourceLoaders[E_RESOURCE_KIND_COUNT] = {};

}  // namespace

// ---- ComponentDesc ------------------------------------------------------------

ComponentDesc::ComponentDesc(const ComponentDesc& other) : Core::MemberRegistryDesc(), m_TypeName(other.m_TypeName) {
  for (const Property* property : other.GetProperties()) AddProperty(*property);
  for (const DynamicProperty* property : other.GetDynamicProperties()) AddDynamicProperty(*property);
}

ComponentDesc* ComponentDesc::Clone() const {
  ObjectFactory* factory = ObjectFactory::GetInstance();
  if (factory == nullptr) return nullptr;
  ComponentDesc* copy = factory->AllocateComponentDesc();
  if (copy == nullptr) return nullptr;
  copy->m_TypeName = m_TypeName;
  for (const Property* property : GetProperties()) copy->AddProperty(*property);
  for (const DynamicProperty* property : GetDynamicProperties()) copy->AddDynamicProperty(*property);
  return copy;
}

bool ComponentDesc::LessThanPredicate(const ComponentDesc* a, const ComponentDesc* b) {
  return Core::StrICmp(a->m_TypeName.c_str(), b->m_TypeName.c_str()) < 0;
}

// ---- Component ----------------------------------------------------------------

void Component::DeclareMyMembers(Core::MemberMap&) {}

Component::Component(Actor& owner, CreationDesc&) : m_pOwner(&owner), m_bOwnerStarted(owner.IsStarted()) {}

Component::~Component() {
  LuaBinding::ForgetBoundObject(this, 0, false);
  m_pOwner = nullptr;
}

void Component::Delete() {
  // Out of the world's lists while the component is whole: the lists find
  // it by its class and owner.
  if (m_uiCallbacks != 0) {
    if (const Game::GameEngine* engine = Game::GameEngine::GetInstance()) {
      if (Game::World* world = engine->GetWorld()) world->UnregisterCallbacks(this);
    }
  }
  ObjectFactory* factory = ObjectFactory::GetInstance();
  if (factory == nullptr) {
    QV_LOG_ERROR(Core::LOG_COMMON, "Arvenne::GameServices::Component::Delete",
                 "Component %s released without an object factory: its memory is lost",
                 GetTypeInfo()->GetTypeName().c_str());
    return;
  }
  factory->DeleteComponent(this);
}

void Component::RegisterCallback(CallbackType type) {
  if (type < 0 || type > E_CALLBACK_SHIFT) return;
  m_uiCallbacks = static_cast<uint8_t>(m_uiCallbacks | (1u << type));
  // An actor already in the world: the new list takes the component at the
  // world's next fixed point. Otherwise the world reads the mask when the
  // actor's chunk registers it.
  if (m_pOwner == nullptr || !m_pOwner->IsStarted()) return;
  const Game::LevelChunk* chunk = m_pOwner->GetLevelChunk();
  if (chunk != nullptr && chunk->GetWorld() != nullptr) chunk->GetWorld()->UpdateCallbacks(this);
}

int Component::ComponentPostObjectInit(CreationDesc& desc) {
  const int result = PostObjectInit(desc);
  if (result == 0) m_iState = E_STATE_INITIALIZED;
  return result;
}

int Component::ComponentStart(Game::GameContext& context) {
  const int result = Start(context);
  if (result == 0) m_iState = E_STATE_STARTED;
  return result;
}

int Component::ComponentStartIterative(Game::GameContext& context, bool& done) {
  const int result = StartIterative(context, done);
  if (result != 0) return result;
  if (done) m_iState = E_STATE_STARTED;
  return 0;
}

int Component::ComponentUpdateTillReady(Game::GameContext& context, float& progress, bool& ready) {
  const int result = UpdateTillReady(context, progress, ready);
  if (result != 0) return result;
  if (ready) m_iState = E_STATE_READY;
  return 0;
}

int Component::ComponentStop(Game::GameContext& context) {
  const int result = Stop(context);
  if (result == 0) m_iState = E_STATE_STOPPED;
  return result;
}

int Component::ComponentStopIterative(Game::GameContext& context, bool& done) {
  const int result = StopIterative(context, done);
  if (result != 0) return result;
  if (done) m_iState = E_STATE_STOPPED;
  return 0;
}

int Component::StartIterative(Game::GameContext& context, bool& done) {
  const int result = Start(context);
  if (result == 0) done = true;
  return result;
}

int Component::UpdateTillReady(Game::GameContext&, float& progress, bool& ready) {
  progress = 1.0f;
  ready = true;
  return 0;
}

int Component::StopIterative(Game::GameContext& context, bool& done) {
  const int result = Stop(context);
  if (result == 0) done = true;
  return result;
}

int Component::Deserialize(Core::SerializationContext& context, const Core::MemberRegistryDesc* desc) {
  if (desc == nullptr) return 0;
  return MemberRegistry::Deserialize(context, desc);
}

int Component::Serialize(Core::SerializationContext& context, Core::MemberRegistryDesc& out,
                         const Core::MemberRegistryDesc* reference) const {
  if (auto* componentDesc = dynamic_cast<ComponentDesc*>(&out))
    componentDesc->m_TypeName = GetTypeInfo()->GetTypeName();
  return MemberRegistry::Serialize(context, out, reference);
}

void Component::Deserialize(Core::SerializationContext& context, const ComponentDesc* desc) {
  Deserialize(context, static_cast<const Core::MemberRegistryDesc*>(desc));
}

void Component::Serialize(Core::SerializationContext& context, ComponentDesc& out,
                          const ComponentDesc* defaults) const {
  Serialize(context, static_cast<Core::MemberRegistryDesc&>(out), static_cast<const Core::MemberRegistryDesc*>(defaults));
}

void Component::SetResourceLoader(ResourceKind kind, ResourceLoader loader) {
  if (kind < 0 || kind >= E_RESOURCE_KIND_COUNT) return;
  g_apfnResourceLoaders[kind] = loader;
}

ResourceLoader Component::GetResourceLoader(ResourceKind kind) {
  if (kind < 0 || kind >= E_RESOURCE_KIND_COUNT) return nullptr;
  return g_apfnResourceLoaders[kind];
}

void Component::LoadResources(CreationDesc& desc, Core::SerializationContext& context) {
  const Core::WeakPtr<Actor> owner(m_pOwner);
  for (Core::MemberIterator it = GetIterator(); it.IsValid(); ++it) {
    Core::MemberTraitsInterface* traits = *it;
    if ((traits->flags & c_uiMemberFlagNoResourceLoad) != 0) continue;
    const Core::AbstractMember member{this, traits};
    for (ResourceLoader loader : g_apfnResourceLoaders)
      if (loader != nullptr && loader(member, desc, context, owner)) break;
  }
}

void Component::OnUIDChanged(const Actor& actor, uint32_t oldUID) {
  const uint32_t entityType = Core::TypeInfoTraits<EntityProperty>::GetTypeInfo()->GetTypeId();
  const uint32_t entityListType = Core::TypeInfoTraits<EntityPropertyVector>::GetTypeInfo()->GetTypeId();
  for (Core::MemberIterator it = GetIterator(); it.IsValid(); ++it) {
    Core::MemberTraitsInterface* traits = *it;
    const uint32_t typeId = traits->GetTypeInfo()->GetTypeId();
    if (typeId == entityType) {
      // A copy shares the holder, so rewriting it rewrites the member.
      if (auto* property = static_cast<EntityProperty*>(traits->GetValuePtr(this))) {
        property->OnUIDChanged(actor, oldUID);
      } else {
        EntityProperty copy;
        traits->GetValue(&copy, this);
        copy.OnUIDChanged(actor, oldUID);
      }
    } else if (typeId == entityListType) {
      EntityPropertyVector copy;
      auto* list = static_cast<EntityPropertyVector*>(traits->GetValuePtr(this));
      if (list == nullptr) {
        traits->GetValue(&copy, this);
        list = &copy;
      }
      for (const Core::StrongPtr<EntityProperty>& element : *list)
        if (element) element->OnUIDChanged(actor, oldUID);
    }
  }
}

}  // namespace Arvenne::GameServices
