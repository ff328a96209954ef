#include "tests/engine/game/level_fixture.h"

#include <cmath>
#include <cstdio>

#include "engine/graphics/graph_node_chunk_pool.h"
#include "engine/reflection/member_registry_serializer.h"

QV_DEFINE_MEMBER_REGISTRY(Arvenne::GameServices::LevelTest::Item, "Arvenne::GameServices::LevelTest::Item",
                          Arvenne::Core::MemberRegistry)
QV_DEFINE_MEMBER_REGISTRY(Arvenne::GameServices::LevelTest::ValuesComponent,
                          "Arvenne::GameServices::LevelTest::ValuesComponent", Arvenne::GameServices::Component)
QV_DEFINE_MEMBER_REGISTRY(Arvenne::GameServices::LevelTest::OtherComponent,
                          "Arvenne::GameServices::LevelTest::OtherComponent", Arvenne::GameServices::Component)

namespace Arvenne::GameServices::LevelTest {

void Item::DeclareMyMembers(Core::MemberMap& map) {
  map.Add(Core::MakeOffsetMember("Value", &Item::m_iValue));
  map.Add(Core::MakeOffsetMember("Label", &Item::m_sLabel));
}

void ValuesComponent::DeclareMyMembers(Core::MemberMap& map) {
  map.Add(Core::MakeOffsetMember("Count", &ValuesComponent::m_iCount));
  map.Add(Core::MakeOffsetMember("Speed", &ValuesComponent::m_fSpeed));
  map.Add(Core::MakeOffsetMember("Label", &ValuesComponent::m_sLabel));
  map.Add(Core::MakeOffsetMember("Offset", &ValuesComponent::m_vOffset));
  map.Add(Core::MakeOffsetMember("On", &ValuesComponent::m_bOn));
  map.Add(Core::MakeOffsetMember("Nested", &ValuesComponent::m_oNestedHolder));
  map.Add(Core::MakeOffsetMember("Items", &ValuesComponent::m_oItems));
}

ValuesComponent::ValuesComponent(Actor& owner, CreationDesc& desc)
    : Component(owner, desc),
      m_oNestedHolder(&m_oNested),
      m_oItems(Core::MemberRegistryWrapper<Item>::Get()) {
  m_oNested.SetIsOnStack();
}

StringId ValuesComponent::TypeName() { return Core::TypeInfoTraits<ValuesComponent>::GetTypeInfo()->GetTypeName(); }

void ValuesComponent::GetDynamicMembers(Array<StringId>* names) const {
  for (const auto& [name, value] : m_oDynamic) names->push_back(StringId(name.c_str()));
}

Core::Variant ValuesComponent::GetDynamicMemberValue(const StringId& name) const {
  const auto found = m_oDynamic.find(name.c_str());
  return found != m_oDynamic.end() ? found->second : Core::Variant();
}

bool ValuesComponent::SetDynamicMemberValue(const StringId& name, const Core::Variant& value) {
  m_oDynamic[name.c_str()] = value;
  return true;
}

void OtherComponent::DeclareMyMembers(Core::MemberMap& map) {
  map.Add(Core::MakeOffsetMember("Level", &OtherComponent::m_iLevel));
}

StringId OtherComponent::TypeName() { return Core::TypeInfoTraits<OtherComponent>::GetTypeInfo()->GetTypeName(); }

// ---- Fixture -------------------------------------------------------------------------------

void LevelFixture::SetUp() {
  ASSERT_EQ(Graphics::GraphNodeChunkPool::s_oInstance.Create(), 0);
  ASSERT_EQ(ObjectFactory::CreateInstance(), 0);
  Factory().RegisterComponent<ValuesComponent>(StringId("Test"));
  Factory().RegisterComponent<OtherComponent>(StringId("Test"));
  ASSERT_EQ(Core::FileSystemController::CreateInstance(), 0);
  Core::FileSystemController* controller = Core::FileSystemController::GetInstance();
  for (const char* drive : {"DATA", "COMMON", "ARCHETYPES"}) {
    std::filesystem::create_directories(m_oFolder.Host(drive));
    ASSERT_EQ(controller->Mount(m_oFolder.Path(drive), Core::E_DEFAULT), 0);
    ASSERT_EQ(controller->AddAlias(Core::VirtualPath((std::string(drive) + ":/").c_str()), m_oFolder.Path(drive)), 0);
  }
  m_xSerializer = QV_NEW(Memory::OT_UnitTest) LevelSerializer(&Factory());
}

void LevelFixture::TearDown() {
  if (m_xSerializer) EndLoad(*m_xSerializer);
  m_xSerializer = nullptr;
  if (!ObjectFactory::IsNull()) {
    Factory().CleanArchetypes();
    EXPECT_EQ(ObjectFactory::DestroyInstance(), 0);
  }
  Graphics::GraphNodeChunkPool::s_oInstance.Destroy();
  EXPECT_EQ(Core::FileSystemController::DestroyInstance(), 0);
}

void LevelFixture::RestartFactory() {
  if (m_xSerializer) EndLoad(*m_xSerializer);
  Factory().CleanArchetypes();
  ASSERT_EQ(ObjectFactory::DestroyInstance(), 0);
  ASSERT_EQ(ObjectFactory::CreateInstance(), 0);
  Factory().RegisterComponent<ValuesComponent>(StringId("Test"));
  Factory().RegisterComponent<OtherComponent>(StringId("Test"));
  m_xSerializer = QV_NEW(Memory::OT_UnitTest) LevelSerializer(&Factory());
}

Core::StrongPtr<Core::VirtualFile> LevelFixture::MemoryFileOf(const std::string& bytes, const char* name) {
  Core::StrongPtr<Core::MemoryFile> file(Core::MemoryFile::New());
  Core::MemoryFile::Desc desc;
  desc.pData = const_cast<char*>(bytes.data());
  desc.uiSize = uint32_t(bytes.size());
  desc.oPath = Core::VirtualPath((std::string("DATA:/") + name).c_str());
  EXPECT_EQ(file->Create(&desc), 0);
  return Core::StrongPtr<Core::VirtualFile>(file.Get());
}

void LevelFixture::EndLoad(LevelSerializer& serializer) {
  for (int calls = 0; calls < 100000 && !serializer.LoadLevelEnd(); ++calls) {
  }
}

namespace {

std::string Number(float value) {
  char buffer[32];
  std::snprintf(buffer, sizeof(buffer), "%.3f", double(value));
  std::string text = buffer;
  return text == "-0.000" ? "0.000" : text;
}

std::string VectorText(const Math::Vector3& v) { return Number(v.x) + "," + Number(v.y) + "," + Number(v.z); }

void DescribeDesc(const Core::MemberRegistryDesc& desc, std::string& out) {
  using Desc = Core::MemberRegistryDesc;
  std::map<std::string, std::string> lines;
  for (const Desc::Property* property : desc.GetProperties()) {
    std::string text;
    if (property->type == Desc::Property::PT_Generic) {
      text = static_cast<const Desc::GenericProperty*>(property)->value.c_str();
    } else if (property->type == Desc::Property::PT_Registry) {
      const Desc* nested = static_cast<const Desc::MemberRegistryProperty*>(property)->desc;
      text = "{";
      if (nested != nullptr) DescribeDesc(*nested, text);
      text += "}";
    } else {
      text = "[";
      for (const Desc* element : static_cast<const Desc::MultiMemberRegistryProperty*>(property)->descs) {
        text += "{";
        if (element != nullptr) DescribeDesc(*element, text);
        text += "}";
      }
      text += "]";
    }
    lines[property->name.c_str()] = text;
  }
  for (const Desc::DynamicProperty* property : desc.GetDynamicProperties())
    lines[std::string("$") + property->name.c_str()] =
        std::string(Core::Variant::TypeToString(property->type)) + ":" + property->value.c_str();
  for (const auto& [name, text] : lines) out += " " + name + "=" + text;
}

}  // namespace

std::string LevelFixture::Describe(const Actor* actor, int depth) {
  std::string out(size_t(depth) * 2, ' ');
  out += std::string(actor->GetName().c_str()) + " uid=" + std::to_string(actor->GetUID());
  out += " pos=" + VectorText(actor->GetPos()) + " rot=" + VectorText(actor->GetRotDeg()) +
         " scale=" + VectorText(actor->GetScale());
  out += std::string(" frozen=") + (actor->IsFrozen() ? "1" : "0") + " static=" + (actor->GetStatic() ? "1" : "0") +
         " accepts=" + (actor->AcceptsChildren() ? "1" : "0") + " locked=" + (actor->IsLocked() ? "1" : "0");
  out += " masks=" + std::to_string(actor->GetMasks().GetValue()) +
         " load=" + std::to_string(actor->GetSelectiveLoadId().GetValue()) + "\n";
  ObjectFactory* factory = ObjectFactory::GetInstance();
  // Components by class: the order of a list does not make two actors
  // different.
  std::map<std::string, std::string> components;
  for (int i = 0; i < actor->GetComponentCount(); ++i) {
    const Component* component = actor->GetComponent(i);
    if (component == nullptr) continue;
    ComponentDesc desc;
    Core::MemberRegistrySerializer::Serialize(factory->GetSerializationContext(), component, desc, nullptr);
    std::string line(size_t(depth) * 2 + 2, ' ');
    line += component->GetTypeInfo()->GetTypeName().c_str();
    DescribeDesc(desc, line);
    components[component->GetTypeInfo()->GetTypeName().c_str()] = line + "\n";
  }
  for (const auto& [type, line] : components) out += line;
  for (const Actor* child : actor->GetChildrenList()) out += Describe(child, depth + 1);
  return out;
}

std::string LevelFixture::DescribeAll(const Array<Actor*>& actors) {
  std::string out;
  for (const Actor* actor : actors)
    if (actor != nullptr && !actor->HasParent()) out += Describe(actor);
  return out;
}

}  // namespace Arvenne::GameServices::LevelTest
