// Script faces of components and actors: the class tables registration
// publishes, "Actor_mt", and the actor tables scripts reach components
// through.
#include "engine/gameservices/component_script_binding.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/lua/lua_core.h"
#include "engine/lua/lua_script.h"
#include "tests/engine/gameservices/gameservices_fixture.h"
#include "tests/support/log_capture.h"

namespace Arvenne::GameServices::Test {

// A class that adds a script function of its own.
class ScriptedComponent : public Component {
  QV_MEMBER_REGISTRY(ScriptedComponent);

 public:
  ScriptedComponent(Actor& owner, CreationDesc& desc) : Component(owner, desc) {}
  static void RegisterScriptFunction(lua_State* L) {
    lua_pushcfunction(L, [](lua_State* state) {
      lua_pushstring(state, "honk");
      return 1;
    });
    lua_setfield(L, -2, "Honk");
  }
};

}  // namespace Arvenne::GameServices::Test

QV_DEFINE_MEMBER_REGISTRY(Arvenne::GameServices::Test::ScriptedComponent,
                          "Arvenne::GameServices::Test::ScriptedComponent", Arvenne::GameServices::Component)

namespace Arvenne::GameServices::Test {

void ScriptedComponent::DeclareMyMembers(Core::MemberMap&) {}

namespace {

class ScriptBindingTest : public GameServicesFixture {
 protected:
  void SetUp() override {
    GameServicesFixture::SetUp();
    ASSERT_EQ(Core::LuaScript::CreateGlobalInstance(), 0);
    L = Core::LuaScript::GetInstance()->GetLuaState();
    ASSERT_EQ(luaL_dostring(L, "Vector2 = {} Vector3 = {} Vector4 = {}"), 0);
    Factory().RegisterComponent<ValueComponent>(StringId("Test"));
    Factory().RegisterComponent<ScriptedComponent>(StringId("Test"));
    LuaBinding::BindActorMetatable(L);
  }
  void TearDown() override {
    Core::LuaScript::DestroyGlobalInstance();
    GameServicesFixture::TearDown();
  }

  // The sorted keys of a global table.
  std::set<std::string> Keys(const char* global) {
    std::set<std::string> keys;
    lua_getglobal(L, global);
    if (!lua_istable(L, -1)) {
      lua_pop(L, 1);
      return keys;
    }
    lua_pushnil(L);
    while (lua_next(L, -2) != 0) {
      keys.insert(lua_tostring(L, -2));
      lua_pop(L, 1);
    }
    lua_pop(L, 1);
    return keys;
  }
  // Runs text; "" when it ran, else the error message.
  std::string Run(const std::string& text) {
    if (luaL_dostring(L, text.c_str()) == 0) return "";
    std::string message = lua_tostring(L, -1);
    lua_pop(L, 1);
    return message;
  }
  // Publishes the actor's table as the global "actor".
  void PublishActor(const Actor* actor) {
    EXPECT_EQ(LuaBinding::PushActorInstance(L, actor), 1);
    lua_setglobal(L, "actor");
  }

  lua_State* L = nullptr;
};

TEST_F(ScriptBindingTest, ClassTablesHoldTheMemberAccessAndTheClassesFunctions) {
  EXPECT_EQ(Keys("ValueComponent_mt"), (std::set<std::string>{"__index", "GetValue", "SetValue"}));
  EXPECT_EQ(Keys("ScriptedComponent_mt"), (std::set<std::string>{"__index", "GetValue", "SetValue", "Honk"}));
  EXPECT_EQ(Run("assert(ValueComponent_mt.__index == ValueComponent_mt)"), "");
  EXPECT_EQ(Keys("Actor_mt"), (std::set<std::string>{"__index", "GetValue", "SetValue", "Start", "Stop", "GetName",
                                                     "SetPos", "GetPos", "SetRot", "GetRot", "IsStarted",
                                                     "LinkToCam"}));
  // Registration declared the class's members.
  EXPECT_NE(Core::TypeInfoTraits<ValueComponent>::GetTypeInfo()->GetMemberMap(), nullptr);
}

TEST_F(ScriptBindingTest, RegisteringTwiceKeepsTheFirstCreatorAndCategoryAndReplacesTheTable) {
  GenericComponentCreator* first = Factory().GetComponentCreator(ValueComponent::TypeName());
  ASSERT_EQ(Run("first_table = ValueComponent_mt"), "");
  Factory().RegisterComponent<ValueComponent>(StringId("Other"));
  EXPECT_EQ(Factory().GetComponentCreator(ValueComponent::TypeName()), first);
  EXPECT_EQ(first->GetCategoryName(), StringId("Test"));
  EXPECT_EQ(Run("assert(first_table ~= ValueComponent_mt)"), "");
  EXPECT_EQ(Keys("ValueComponent_mt"), (std::set<std::string>{"__index", "GetValue", "SetValue"}));
}

TEST_F(ScriptBindingTest, AScriptReadsAndWritesComponentsAndTheActorThroughTheActorTable) {
  Actor* car = MakeActor("Car");
  auto* value = static_cast<ValueComponent*>(Factory().CreateComponent(ValueComponent::TypeName(), car, false));
  value->m_fSpeed = 4.5f;
  Factory().CreateComponent(StringId("Arvenne::GameServices::Test::ScriptedComponent"), car, false);
  PublishActor(car);

  EXPECT_EQ(Run("assert(actor.ValueComponent:GetValue('Speed') == 4.5)"), "");
  EXPECT_EQ(Run("actor.ValueComponent:SetValue('Count', 7.9)"), "");
  EXPECT_EQ(value->m_iCount, 7);
  EXPECT_EQ(Run("assert(actor.ScriptedComponent:Honk() == 'honk')"), "");

  EXPECT_EQ(Run("actor:SetValue('Position', {1, 2, 3})"), "");
  EXPECT_EQ(car->GetPos(), Math::Vector3(1, 2, 3));
  EXPECT_EQ(Run("local p = actor:GetValue('Position') assert(p[1] == 1 and p[2] == 2 and p[3] == 3)"), "");
  EXPECT_EQ(Run("actor:SetPos({4, 5, 6}) local p = actor:GetPos() assert(p[3] == 6)"), "");
  EXPECT_EQ(Run("assert(actor:GetName() == 'Car' and actor:IsStarted() == false)"), "");

  const auto endsWith = [](const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
  };
  EXPECT_TRUE(endsWith(Run("actor:SetValue('Static', true)"), "Arvenne::GameServices::Actor::Static is readonly."));
  EXPECT_TRUE(endsWith(Run("actor.ValueComponent:GetValue('Nope')"),
                       "\"Nope\" is not a member variable of \"Arvenne::GameServices::Test::ValueComponent\" "
                       "component."));
  const std::string unsupported = Run("actor.ValueComponent:GetValue('Target')");
  EXPECT_NE(unsupported.find("of member Arvenne::GameServices::Test::ValueComponent::Target not (yet) supported."),
            std::string::npos)
      << unsupported;
  EXPECT_NE(Run("actor:SetPos(3)"), "");
}

TEST_F(ScriptBindingTest, ActorTablesAreCachedOnlyWhileTheCacheExists) {
  Actor* car = MakeActor("Car");
  // Without "ActorInstances" each push builds a table of its own.
  ASSERT_EQ(LuaBinding::PushActorInstance(L, car), 1);
  ASSERT_EQ(LuaBinding::PushActorInstance(L, car), 1);
  EXPECT_FALSE(lua_rawequal(L, -1, -2));
  lua_pop(L, 2);
  ASSERT_EQ(LuaBinding::PushActorInstance(L, nullptr), 1);
  EXPECT_TRUE(lua_isnil(L, -1));
  lua_pop(L, 1);

  ASSERT_EQ(Run("ActorInstances = {}"), "");
  ASSERT_EQ(LuaBinding::PushActorInstance(L, car), 1);
  ASSERT_EQ(LuaBinding::PushActorInstance(L, car), 1);
  EXPECT_TRUE(lua_rawequal(L, -1, -2));
  lua_pop(L, 2);
  EXPECT_EQ(Run("assert(ActorInstances['" + std::to_string(car->GetUID()) + "'] ~= nil)"), "");
}

// UIDs use all 32 bits: actors on both sides of 2^31 get their cached
// table, and a script that puts another table in the cache gets that one.
TEST_F(ScriptBindingTest, PushesFollowTheCacheForEveryUid) {
  ASSERT_EQ(Run("ActorInstances = {}"), "");
  Actor* low = nullptr;
  Actor* high = nullptr;
  for (int i = 0; i < 64 && (low == nullptr || high == nullptr); ++i) {
    Actor* actor = MakeActor("Car");
    (actor->GetUID() > 0x7fffffffu ? high : low) = actor;
  }
  ASSERT_NE(low, nullptr);
  ASSERT_NE(high, nullptr);
  for (Actor* actor : {low, high}) {
    const std::string entry = "ActorInstances['" + std::to_string(actor->GetUID()) + "']";
    const int top = lua_gettop(L);
    LuaBinding::PushActorInstances(L, actor, low, 2);
    ASSERT_EQ(lua_gettop(L), top + 2);
    lua_setglobal(L, "second");
    lua_setglobal(L, "first");
    LuaBinding::PushActorInstances(L, actor, nullptr, 2);
    EXPECT_TRUE(lua_isnil(L, -1));
    lua_pop(L, 1);
    lua_setglobal(L, "again");
    EXPECT_EQ(Run("assert(first == again and first == " + entry + " and first.__object ~= nil)"), "");
    EXPECT_EQ(Run("assert(second == ActorInstances['" + std::to_string(low->GetUID()) + "'])"), "");
    EXPECT_EQ(Run(entry + " = { replaced = true }"), "");
    ASSERT_EQ(LuaBinding::PushActorInstance(L, actor), 1);
    lua_setglobal(L, "replaced");
    EXPECT_EQ(Run("assert(replaced.replaced and replaced == " + entry + ")"), "");
    // A cache entry a script removed is built and cached anew.
    EXPECT_EQ(Run(entry + " = nil"), "");
    ASSERT_EQ(LuaBinding::PushActorInstance(L, actor), 1);
    lua_setglobal(L, "fresh");
    EXPECT_EQ(Run("assert(fresh ~= first and not fresh.replaced and fresh == " + entry + ")"), "");
    EXPECT_EQ(lua_gettop(L), top);
  }
  const std::string entry = "ActorInstances['" + std::to_string(high->GetUID()) + "']";
  Factory().DestroyActor(high, true);
  EXPECT_EQ(Run("assert(" + entry + " == nil and fresh.__object == nil)"), "");
}

TEST(ScriptBindingWithoutHostTest, RegistrationWarnsAndPublishesNothing) {
  ASSERT_EQ(ObjectFactory::CreateInstance(), 0);
  LogCapture log;
  ObjectFactory::GetInstance()->RegisterComponent<ValueComponent>();
  EXPECT_NE(ObjectFactory::GetInstance()->GetComponentCreator(ValueComponent::TypeName()), nullptr);
  EXPECT_NE(log.Take().find("No script host: component Arvenne::GameServices::Test::ValueComponent"),
            std::string::npos);
  EXPECT_EQ(ObjectFactory::DestroyInstance(), 0);
}

}  // namespace
}  // namespace Arvenne::GameServices::Test
