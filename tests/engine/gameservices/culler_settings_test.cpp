// The culler settings and the script component: made by name from a level's
// description under the catalogue's category, their properties saved,
// loaded and reached from scripts in declaration order; the culler
// settings' current instance, spline-spawn distance and the animation
// distance event.
#include "engine/gameservices/culler_settings.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/core/events/core_event_manager.h"
#include "engine/gameservices/component_catalogue.h"
#include "engine/gameservices/component_script_binding.h"
#include "engine/gameservices/lua_component.h"
#include "engine/lua/lua_core.h"
#include "engine/lua/lua_script.h"
#include "tests/engine/gameservices/gameservices_fixture.h"

namespace Arvenne::GameServices::Test {
namespace {

using Core::MemberRegistryDesc;
using Strings = std::vector<std::string>;

class EventSink : public Core::EventListener {
 public:
  void OnEvent(Core::EventChannelID channel, const Core::Event& event) override {
    m_aEvents.push_back(std::string(event.GetDefinition()->GetName()) + " " + std::to_string(channel.GetValue()));
  }
  Strings m_aEvents;
};

class CatalogueComponentTest : public GameServicesFixture {
 protected:
  void SetUp() override {
    GameServicesFixture::SetUp();
    ASSERT_EQ(Core::LuaScript::CreateGlobalInstance(), 0);
    L = Core::LuaScript::GetInstance()->GetLuaState();
    ASSERT_EQ(luaL_dostring(L, "Vector2 = {} Vector3 = {} Vector4 = {}"), 0);
    ComponentCatalogue::RegisterAll(&Factory());
    LuaBinding::BindActorMetatable(L);
  }
  void TearDown() override {
    for (ActorDesc* desc : m_aOwned) ActorDesc::Release(desc);
    Core::LuaScript::DestroyGlobalInstance();
    GameServicesFixture::TearDown();
  }

  // An actor made from a one-component description, as a level builds it.
  Actor* Produce(const char* actorName, const char* typeName, const std::vector<std::pair<const char*, const char*>>& values) {
    ActorDesc* desc = Factory().AllocateActorDesc();
    desc->m_sName = actorName;
    desc->m_uiUID = 1000 + static_cast<uint32_t>(m_aOwned.size());
    m_aOwned.push_back(desc);
    ComponentDesc* component = Factory().AllocateComponentDesc();
    component->m_TypeName = StringId(typeName);
    for (const auto& [name, value] : values) {
      MemberRegistryDesc::GenericProperty property{StringId(name)};
      property.value = value;
      component->AddOrReplaceProperty(property);
    }
    desc->m_oComponents.push_back(component);
    return Factory().Produce(desc, nullptr, nullptr);
  }
  std::set<std::string> Keys(const char* global) {
    std::set<std::string> keys;
    lua_getglobal(L, global);
    if (lua_istable(L, -1)) {
      lua_pushnil(L);
      while (lua_next(L, -2) != 0) {
        keys.insert(lua_tostring(L, -2));
        lua_pop(L, 1);
      }
    }
    lua_pop(L, 1);
    return keys;
  }
  std::string Run(const std::string& text) {
    if (luaL_dostring(L, text.c_str()) == 0) return "";
    std::string message = lua_tostring(L, -1);
    lua_pop(L, 1);
    return message;
  }
  // The names of the component's members in walk order.
  static Strings MemberNames(const Component& component) {
    Strings names;
    for (Core::MemberIterator it = component.GetIterator(); it.IsValid(); ++it) names.push_back((*it)->name.c_str());
    return names;
  }
  // The names and texts a save writes, in order.
  Strings Saved(const Component& component) {
    ComponentDesc out;
    component.Serialize(Factory().GetSerializationContext(), out, nullptr);
    Strings saved;
    for (const MemberRegistryDesc::Property* property : out.GetProperties())
      saved.push_back(std::string(property->name.c_str()) + "=" +
                      static_cast<const MemberRegistryDesc::GenericProperty*>(property)->value.c_str());
    return saved;
  }

  lua_State* L = nullptr;
  std::vector<ActorDesc*> m_aOwned;
};

TEST_F(CatalogueComponentTest, BothClassesAreGraphicsComponentsWithTheCommonScriptTable) {
  for (const char* name : {"Arvenne::GameServices::CullerSettings", "Arvenne::GameServices::LUAComponent"}) {
    GenericComponentCreator* creator = Factory().GetComponentCreator(StringId(name));
    ASSERT_NE(creator, nullptr) << name;
    EXPECT_EQ(creator->GetCategoryName(), StringId("Graphics")) << name;
  }
  const std::set<std::string> common{"__index", "GetValue", "SetValue"};
  EXPECT_EQ(Keys("CullerSettings_mt"), common);
  EXPECT_EQ(Keys("LUAComponent_mt"), common);
}

TEST_F(CatalogueComponentTest, CullerSettingsComeFromALevelDescriptionAndSaveTheirValuesInOrder) {
  Actor* actor = Produce("Culling", "Arvenne::GameServices::CullerSettings",
                         {{"SplineSpawn Cull Distance", "320"}, {"Minimum Culling Distance", "80"}});
  ASSERT_NE(actor, nullptr);
  auto* settings = actor->GetComponent<CullerSettings>();
  ASSERT_NE(settings, nullptr);
  EXPECT_FLOAT_EQ(settings->GetMinimumCullingDistance(), 80.0f);
  EXPECT_FLOAT_EQ(settings->GetMaximumAnimationDistanceFactor(), 0.75f);
  EXPECT_EQ(CullerSettings::GetInstance(), settings);
  EXPECT_FLOAT_EQ(CullerSettings::GetSplineSpawnCullDistance(), 320.0f);

  const Strings order{"Minimum Culling Distance", "Maximum Animation Distance Factor", "SplineSpawn Cull Distance"};
  EXPECT_EQ(MemberNames(*settings), order);
  EXPECT_EQ(Saved(*settings), (Strings{"Minimum Culling Distance=80", "Maximum Animation Distance Factor=0.75",
                                       "SplineSpawn Cull Distance=320"}));

  // Scripts reach the same three values.
  EXPECT_EQ(LuaBinding::PushActorInstance(L, actor), 1);
  lua_setglobal(L, "actor");
  EXPECT_EQ(Run("local c = actor.CullerSettings "
                "assert(c:GetValue('Minimum Culling Distance') == 80) "
                "assert(c:GetValue('Maximum Animation Distance Factor') == 0.75) "
                "assert(c:GetValue('SplineSpawn Cull Distance') == 320) "
                "c:SetValue('SplineSpawn Cull Distance', 90)"),
            "");
  EXPECT_FLOAT_EQ(CullerSettings::GetSplineSpawnCullDistance(), 90.0f);
  Factory().DestroyActor(actor, true);
  EXPECT_EQ(CullerSettings::GetInstance(), nullptr);
}

TEST_F(CatalogueComponentTest, DefaultsAndTheSplineSpawnDistanceWithoutAnyInstance) {
  EXPECT_EQ(CullerSettings::GetInstance(), nullptr);
  EXPECT_FLOAT_EQ(CullerSettings::GetSplineSpawnCullDistance(), 150.0f);
  Actor* actor = MakeActor("Culling");
  auto* settings = static_cast<CullerSettings*>(
      Factory().CreateComponent(StringId("Arvenne::GameServices::CullerSettings"), actor, false));
  ASSERT_NE(settings, nullptr);
  EXPECT_FLOAT_EQ(settings->GetMinimumCullingDistance(), 100.0f);
  EXPECT_FLOAT_EQ(settings->GetMaximumAnimationDistanceFactor(), 0.75f);
  EXPECT_FLOAT_EQ(CullerSettings::GetSplineSpawnCullDistance(), 150.0f);
  EXPECT_EQ(settings->ComponentStart(m_oContext), 0);
  Factory().DestroyActor(actor, true);
  EXPECT_FLOAT_EQ(CullerSettings::GetSplineSpawnCullDistance(), 150.0f);
}

TEST_F(CatalogueComponentTest, DestroyingAnOlderInstanceKeepsTheNewerOneCurrent) {
  Actor* older = Produce("Older", "Arvenne::GameServices::CullerSettings", {{"SplineSpawn Cull Distance", "10"}});
  Actor* newer = Produce("Newer", "Arvenne::GameServices::CullerSettings", {{"SplineSpawn Cull Distance", "20"}});
  CullerSettings* current = newer->GetComponent<CullerSettings>();
  EXPECT_EQ(CullerSettings::GetInstance(), current);
  Factory().DestroyActor(older, true);
  EXPECT_EQ(CullerSettings::GetInstance(), current);
  EXPECT_FLOAT_EQ(CullerSettings::GetSplineSpawnCullDistance(), 20.0f);
  Factory().DestroyActor(newer, true);
  EXPECT_EQ(CullerSettings::GetInstance(), nullptr);
}

TEST_F(CatalogueComponentTest, OnlyTheAnimationFactorIsAnnouncedOnTheDefaultChannel) {
  Core::CoreEventManager events;
  ASSERT_EQ(events.Create(), 0);
  EventSink sink;
  for (int channel = 0; channel < Core::EventChannelID::c_iChannelCount; ++channel)
    events.RegisterListener(&sink, Core::EventChannelID(channel));
  Actor* actor = Produce("Culling", "Arvenne::GameServices::CullerSettings", {});
  CullerSettings* settings = actor->GetComponent<CullerSettings>();

  struct Change {
    const char* pName;
    const char* pValue;
    Strings aEvents;
  };
  const Change changes[] = {
      {"Maximum Animation Distance Factor", "0.5", {"AnimationDistFactor 0"}},
      // The culling distance goes to the visibility culler; without one
      // nothing happens.
      {"Minimum Culling Distance", "80", {}},
      {"SplineSpawn Cull Distance", "75", {}},
  };
  for (const Change& change : changes) {
    Core::AbstractMember member = settings->GetAbstractMember(StringId(change.pName));
    ASSERT_TRUE(member.IsValid()) << change.pName;
    ASSERT_TRUE(member.traits->FromString(Factory().GetSerializationContext(), member.registry, change.pValue));
    events.OnManage(0.0f);
    EXPECT_EQ(sink.m_aEvents, change.aEvents) << change.pName;
    sink.m_aEvents.clear();
  }
  settings->OnPropertyModified(StringId("Distance Culling Factor"), true);
  events.OnManage(0.0f);
  EXPECT_TRUE(sink.m_aEvents.empty());
  EXPECT_FLOAT_EQ(settings->GetMaximumAnimationDistanceFactor(), 0.5f);
  EXPECT_FLOAT_EQ(settings->GetMinimumCullingDistance(), 80.0f);
  Factory().DestroyActor(actor, true);
  events.Destroy();
}

TEST_F(CatalogueComponentTest, TheScriptComponentKeepsItsFourTextsInOrder) {
  Actor* actor = Produce("Scripted", "Arvenne::GameServices::LUAComponent",
                         {{"Manage function", "Tick"}, {"LUA file", "DATA:/SCRIPTS/DOOR.LUA"}, {"Type name", "Door"}});
  ASSERT_NE(actor, nullptr);
  auto* script = actor->GetComponent<LUAComponent>();
  ASSERT_NE(script, nullptr);
  EXPECT_STREQ(script->GetScriptTypeName().c_str(), "Door");
  EXPECT_STREQ(script->GetLuaFile().c_str(), "DATA:/SCRIPTS/DOOR.LUA");
  EXPECT_STREQ(script->GetManageFunction().c_str(), "Tick");
  EXPECT_TRUE(script->GetRenderDebugFunction().empty());
  EXPECT_EQ(MemberNames(*script), (Strings{"Type name", "LUA file", "Manage function", "RenderDebug function"}));
  EXPECT_EQ(Saved(*script), (Strings{"Type name=Door", "LUA file=DATA:/SCRIPTS/DOOR.LUA", "Manage function=Tick",
                                     "RenderDebug function="}));

  EXPECT_EQ(LuaBinding::PushActorInstance(L, actor), 1);
  lua_setglobal(L, "actor");
  EXPECT_EQ(Run("local c = actor.LUAComponent "
                "assert(c:GetValue('Type name') == 'Door') "
                "c:SetValue('RenderDebug function', 'DrawDoor')"),
            "");
  EXPECT_STREQ(script->GetRenderDebugFunction().c_str(), "DrawDoor");
  Factory().DestroyActor(actor, true);
}

}  // namespace
}  // namespace Arvenne::GameServices::Test
