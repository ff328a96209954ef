// Volume triggers: the box test, enters, stays and leaves per crossing, the
// counter, the mask, the registry of triggering actors, and the script
// action calling the level script.
#include "engine/gameservices/trigger_base.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/clock.h"
#include "engine/game/game_context.h"
#include "engine/game/game_context_debug.h"
#include "engine/game/game_engine.h"
#include "engine/game/lua_engine.h"
#include "engine/gameservices/actor.h"
#include "engine/gameservices/object_factory.h"
#include "engine/graphics/graph_node_chunk_pool.h"
#include "engine/lua/lua_core.h"
#include "engine/lua/lua_script.h"
#include "tests/support/log_capture.h"

namespace Arvenne::GameServices::TriggerTest {

// Records each call as "<triggering actor> <flags>"; answers m_bResult.
class RecordingAction : public TriggerAction {
  QV_MEMBER_REGISTRY(RecordingAction);

 public:
  RecordingAction(Actor& owner, CreationDesc& desc) : TriggerAction(owner, desc) {}
  bool DoTrigger(Actor* actor, TriggerBase*, TriggerBase::Flag flags) override {
    m_aCalls.push_back(actor->GetName().c_str() + std::string(" ") + std::to_string(int(flags)));
    if (m_fnOnCall) m_fnOnCall(actor);
    return m_bResult;
  }
  bool ManageTrigger() override { return m_bManage; }
  std::vector<std::string> m_aCalls;
  bool m_bResult = true;
  bool m_bManage = true;
  std::function<void(Actor*)> m_fnOnCall;
};

}  // namespace Arvenne::GameServices::TriggerTest

QV_DEFINE_MEMBER_REGISTRY(Arvenne::GameServices::TriggerTest::RecordingAction,
                          "Arvenne::GameServices::TriggerTest::RecordingAction",
                          Arvenne::GameServices::TriggerAction)

namespace Arvenne::GameServices::TriggerTest {

void RecordingAction::DeclareMyMembers(Core::MemberMap&) {}

namespace {

class Context : public Game::GameContext {
 public:
  void SetEditor(bool editor) { m_bEditor = editor; }
};

class TriggerFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(Graphics::GraphNodeChunkPool::s_oInstance.Create(), 0);
    ASSERT_EQ(Core::LuaScript::CreateGlobalInstance(), 0);
    L = Core::LuaScript::GetInstance()->GetLuaState();
    ASSERT_EQ(ObjectFactory::CreateInstance(), 0);
    Factory().RegisterComponent<TriggerBase>(StringId("Test"));
    Factory().RegisterComponent<ScriptTriggerAction>(StringId("Test"));
    Factory().RegisterComponent<TriggeringType>(StringId("Test"));
    Factory().RegisterComponent<RecordingAction>(StringId("Test"));
    Game::GameContext::Desc desc;
    desc.pGameEngine = &m_oEngine;
    ASSERT_EQ(m_oContext.Create(&desc), 0);
    m_pScriptEngine = new LUA::LUAEngine();
    const LUA::LUAEngine::Desc engineDesc(StringId("LUAEngine"), Game::E_STACK_LEVEL_CORE, 10, 4194304);
    ASSERT_EQ(m_pScriptEngine->Create(&m_oEngine, &engineDesc), 0);
    m_pScriptEngine->OnLoaded(&m_oContext, nullptr);
  }
  void TearDown() override {
    m_pScriptEngine->Unlink();
    if (!ObjectFactory::IsNull()) {
      EXPECT_EQ(ObjectFactory::DestroyInstance(), 0);
    }
    EXPECT_EQ(TriggeringType::GetRegisteredCount(), 0);
    Core::LuaScript::DestroyGlobalInstance();
    Graphics::GraphNodeChunkPool::s_oInstance.Destroy();
  }

  ObjectFactory& Factory() { return *ObjectFactory::GetInstance(); }

  template <class T>
  T* Add(Actor* actor) {
    return static_cast<T*>(
        Factory().CreateComponent(Core::TypeInfoTraits<T>::GetTypeInfo()->GetTypeName(), actor, false));
  }
  // An actor at that place and scale.
  Actor* Place(const char* name, const Math::Vector3& position, const Math::Vector3& scale = {1, 1, 1}) {
    Actor* actor = Factory().CreateActor(String(name), nullptr, false, Actor::E_TYPE_CLASSIC);
    Move(actor, position, scale);
    return actor;
  }
  // The world matrix takes the place at once (a local change waits for
  // the scene graph's update).
  static void Move(Actor* actor, const Math::Vector3& position, const Math::Vector3& scale = {1, 1, 1}) {
    actor->SetWorldMatrix(Math::Matrix34(position, scale));
  }
  // Initialised and started where it stood.
  void Init(Actor* actor) {
    const Math::Matrix34 world = actor->GetWorldMatrix();
    CreationDesc desc;
    actor->PostObjectInit(desc);
    EXPECT_EQ(actor->Start(), 0);
    actor->SetWorldMatrix(world);
  }
  // A trigger box at the origin (scale 2: from -2 to 2) with a recording
  // action.
  TriggerBase* MakeTrigger(const char* name, RecordingAction** action, const Math::Vector3& position = {0, 0, 0},
                           const Math::Vector3& scale = {2, 2, 2}) {
    Actor* actor = Place(name, position, scale);
    *action = Add<RecordingAction>(actor);
    TriggerBase* trigger = Add<TriggerBase>(actor);
    Init(actor);
    trigger->ComputeTriggerMatrix();
    return trigger;
  }
  // A triggering actor of that type.
  Actor* MakeCar(const char* name, const Math::Vector3& position, uint32_t type = 1, int typeCount = 1) {
    Actor* actor = Place(name, position);
    for (int i = 0; i < typeCount; ++i) Add<TriggeringType>(actor)->SetType(int(type));
    Init(actor);
    return actor;
  }
  std::string Run(const std::string& text) {
    if (luaL_dostring(L, text.c_str()) == 0) return "";
    std::string message = lua_isstring(L, -1) ? lua_tostring(L, -1) : "?";
    lua_pop(L, 1);
    return message;
  }
  std::string Global(const char* name) {
    lua_getglobal(L, name);
    std::string value = lua_isstring(L, -1) ? lua_tostring(L, -1) : "nil";
    lua_pop(L, 1);
    return value;
  }

  lua_State* L = nullptr;
  Game::GameEngine m_oEngine;
  Context m_oContext;
  LUA::LUAEngine* m_pScriptEngine = nullptr;
};

TEST_F(TriggerFixture, TheVolumeIsTheScaledUnitCubeWithItsFaces) {
  RecordingAction* action = nullptr;
  TriggerBase* trigger = MakeTrigger("Box", &action, {10, 0, 0}, {2, 3, 4});
  const struct {
    Math::Vector3 point;
    bool inside;
  } cases[] = {
      {{10, 0, 0}, true},     {{12, 0, 0}, true},      {{8, -3, 4}, true},   {{12.01f, 0, 0}, false},
      {{10, 3.01f, 0}, false}, {{10, 0, -4.01f}, false}, {{0, 0, 0}, false},
      {{NAN, 0, 0}, false},   {{INFINITY, 0, 0}, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(trigger->IsInside(c.point), c.inside) << c.point.x << " " << c.point.y << " " << c.point.z;
  EXPECT_EQ(trigger->GetAction(), action);
  EXPECT_EQ(trigger->GetFlags(), TriggerBase::E_FLAG_ENTER | TriggerBase::E_FLAG_EXIT);
}

TEST_F(TriggerFixture, AZeroScaleTriggerHoldsNothing) {
  RecordingAction* action = nullptr;
  TriggerBase* trigger = MakeTrigger("Flat", &action, {0, 0, 0}, {1, 1, 1});
  trigger->GetOwner()->SetWorldMatrix(Math::Matrix34(Math::Vector3(0, 0, 0), Math::Vector3(0, 0, 0)));
  Actor* car = MakeCar("Car", {0, 0, 0});
  trigger->Manage(m_oContext);
  EXPECT_FALSE(trigger->IsInside({0, 0, 0}));
  EXPECT_TRUE(action->m_aCalls.empty());
  EXPECT_EQ(trigger->GetInsideCount(), 0);
  (void)car;
}

// One enter and one leave per crossing, stays in between, however many
// triggers and TriggeringType components there are.
TEST_F(TriggerFixture, EachCrossingGivesOneEnterAndOneLeave) {
  const struct {
    int typesPerCar;
    bool inside;
  } cases[] = {{1, true}, {2, true}, {1, false}, {2, false}};
  for (const auto& c : cases) {
    RecordingAction* first = nullptr;
    RecordingAction* second = nullptr;
    TriggerBase* a = MakeTrigger("A", &first, {0, 0, 0});
    TriggerBase* b = MakeTrigger("B", &second, {1, 0, 0});
    a->SetFlags(true, c.inside, true);
    b->SetFlags(true, c.inside, true);
    Actor* car = MakeCar("Car", {-10, 0, 0}, 1, c.typesPerCar);
    const float path[] = {-10, 0, 0.5f, 0.5f, -10, -10, 1};
    for (float x : path) {
      Move(car, {x, 0, 0});
      a->Manage(m_oContext);
      b->Manage(m_oContext);
    }
    const std::vector<std::string> expected =
        c.inside ? std::vector<std::string>{"Car 1", "Car 2", "Car 2", "Car 4", "Car 1"}
                 : std::vector<std::string>{"Car 1", "Car 4", "Car 1"};
    EXPECT_EQ(first->m_aCalls, expected) << c.typesPerCar << " " << c.inside;
    EXPECT_EQ(second->m_aCalls, expected) << c.typesPerCar << " " << c.inside;
    Factory().DestroyActor(car, true);
    Factory().DestroyActor(a->GetOwner(), true);
    Factory().DestroyActor(b->GetOwner(), true);
  }
}

// Many actors in one box: every one that leaves gives its exit, in registry
// order, however many others are inside.
TEST_F(TriggerFixture, EveryActorInsideGivesItsExit) {
  RecordingAction* action = nullptr;
  TriggerBase* trigger = MakeTrigger("Box", &action);
  std::vector<Actor*> cars;
  for (int i = 0; i < 70; ++i) cars.push_back(MakeCar(("Car" + std::to_string(i)).c_str(), {0, 0, 0}));
  trigger->Manage(m_oContext);
  ASSERT_EQ(action->m_aCalls.size(), cars.size());
  EXPECT_EQ(trigger->GetInsideCount(), 70);
  action->m_aCalls.clear();
  // Every third one leaves, then the rest.
  std::vector<std::string> expected;
  for (int i = 0; i < 70; i += 3) {
    Move(cars[i], {10, 0, 0});
    expected.push_back("Car" + std::to_string(i) + " 4");
  }
  trigger->Manage(m_oContext);
  for (int i = 0; i < 70; ++i) {
    if (i % 3 == 0) continue;
    Move(cars[i], {0, -10, 0});
    expected.push_back("Car" + std::to_string(i) + " 4");
  }
  trigger->Manage(m_oContext);
  trigger->Manage(m_oContext);
  EXPECT_EQ(action->m_aCalls, expected);
  EXPECT_EQ(trigger->GetInsideCount(), 0);
}

// The volume is the trigger's at each test: an action that moves its own
// trigger and recomputes it changes what the rest of the walk finds.
TEST_F(TriggerFixture, AnActionThatMovesItsTriggerChangesTheRestOfTheWalk) {
  RecordingAction* action = nullptr;
  TriggerBase* trigger = MakeTrigger("Box", &action);
  MakeCar("Near", {0, 0, 0});
  MakeCar("Far", {10, 0, 0});
  action->m_fnOnCall = [trigger](Actor* actor) {
    if (actor->GetName() != String("Near")) return;
    Move(trigger->GetOwner(), {10, 0, 0}, {2, 2, 2});
    trigger->ComputeTriggerMatrix();
  };
  trigger->Manage(m_oContext);
  EXPECT_EQ(action->m_aCalls, (std::vector<std::string>{"Near 1", "Far 1"}));
}

TEST_F(TriggerFixture, CounterMaskFlagsAndSwitchesDecideWhatFires) {
  const struct {
    const char* name;
    int counter;
    uint32_t mask;
    bool enter, inside, exit;
    bool pause, disable, manage, result;
    std::vector<std::string> calls;  // two cars enter, stay one frame, leave
    int remaining;
  } cases[] = {
      {"unlimited", -1, 1, true, false, true, false, false, true, true, {"A 1", "B 1", "A 4", "B 4"}, -1},
      {"counter 0", 0, 1, true, false, true, false, false, true, true, {}, 0},
      // Both actions of the frame run even though the count reaches 0.
      {"counter 1", 1, 1, true, false, true, false, false, true, true, {"A 1", "B 1"}, 0},
      // The counter is tested once a frame: the last frame's second leave runs too.
      {"counter 3", 3, 1, true, false, true, false, false, true, true, {"A 1", "B 1", "A 4", "B 4"}, 0},
      {"failed actions count nothing", 1, 1, true, false, true, false, false, true, false,
       {"A 1", "B 1", "A 4", "B 4"}, 1},
      {"mask misses", -1, 2, true, true, true, false, false, true, true, {}, -1},
      {"inside only", -1, 1, false, true, false, false, false, true, true, {"A 2", "B 2"}, -1},
      {"script pause", -1, 1, true, true, true, true, false, true, true, {}, -1},
      {"disable triggers", -1, 1, true, true, true, false, true, true, true, {}, -1},
      {"action suspends", -1, 1, true, true, true, false, false, false, true, {}, -1},
  };
  for (const auto& c : cases) {
    RecordingAction* action = nullptr;
    TriggerBase* trigger = MakeTrigger("T", &action);
    trigger->SetCounter(c.counter);
    trigger->SetMask(c.mask);
    trigger->SetFlags(c.enter, c.inside, c.exit);
    trigger->ResetCounter();
    action->m_bResult = c.result;
    action->m_bManage = c.manage;
    m_oContext.SetScriptPause(c.pause);
    m_oContext.GetDebugContext()->m_bDisableTriggers = c.disable;
    Actor* carA = MakeCar("A", {0, 0, 0});
    Actor* carB = MakeCar("B", {1, 1, 1});
    trigger->Manage(m_oContext);
    trigger->Manage(m_oContext);
    Move(carA, {9, 0, 0});
    Move(carB, {9, 0, 0});
    trigger->Manage(m_oContext);
    EXPECT_EQ(action->m_aCalls, c.calls) << c.name;
    EXPECT_EQ(trigger->GetRemainingCount(), c.remaining) << c.name;
    if (c.mask == 2) {
      EXPECT_EQ(trigger->GetInsideCount(), 0) << c.name;
    }
    m_oContext.SetScriptPause(false);
    m_oContext.GetDebugContext()->m_bDisableTriggers = false;
    Factory().DestroyActor(carA, true);
    Factory().DestroyActor(carB, true);
    Factory().DestroyActor(trigger->GetOwner(), true);
  }
}

TEST_F(TriggerFixture, ActorsDestroyedInsideOrDuringTheWalkAreForgottenWithoutAnExit) {
  RecordingAction* action = nullptr;
  TriggerBase* trigger = MakeTrigger("T", &action);
  trigger->SetFlags(true, true, true);
  Actor* doomed = MakeCar("Doomed", {0, 0, 0});
  Actor* victim = MakeCar("Victim", {0, 0, 0});
  Actor* last = MakeCar("Last", {0, 0, 0});
  trigger->Manage(m_oContext);
  ASSERT_EQ(trigger->GetInsideCount(), 3);
  Factory().DestroyActor(doomed, true);
  // The action destroys another triggering actor in the middle of the walk.
  action->m_fnOnCall = [&](Actor* actor) {
    if (actor->GetName() == "Last" && victim != nullptr) {
      Factory().DestroyActor(victim, true);
      victim = nullptr;
    }
  };
  action->m_aCalls.clear();
  trigger->Manage(m_oContext);
  trigger->Manage(m_oContext);
  for (const std::string& call : action->m_aCalls) {
    EXPECT_EQ(call.find("Doomed"), std::string::npos);
    EXPECT_EQ(call.find(" 4"), std::string::npos);
  }
  EXPECT_EQ(action->m_aCalls.back(), "Last 2");
  EXPECT_EQ(trigger->GetInsideCount(), 1);
  EXPECT_EQ(TriggeringType::GetRegisteredCount(), 1);
  EXPECT_EQ(TriggeringType::GetRegistered(0)->GetOwner(), last);
}

TEST_F(TriggerFixture, TheScriptActionCallsTheLevelFunction) {
  ASSERT_EQ(Run("calls = '' Level = { OnGate = function(own, other, flags) "
                "calls = calls .. own:GetName() .. '>' .. other:GetName() .. ':' .. flags .. ';' end, "
                "Named = function(own, other, flags) calls = calls .. 'named:' .. flags .. ';' end, "
                "Broken = function() error('trigger failed') end }"),
            "");
  const struct {
    const char* actorName;
    const char* function;
    bool result;
    const char* calls;
    const char* error;
  } cases[] = {
      {"Gate", "OnGate", true, "Gate>Car:1;", nullptr},
      {"Named", "", true, "named:1;", nullptr},
      {"", "", true, "", nullptr},
      {"Gate", "Missing", false, "", "Unknown trigger function Missing"},
      {"Gate", "Broken", true, "", "trigger failed"},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(Run("calls = ''"), "");
    Actor* gate = Place(c.actorName, {0, 0, 0});
    auto* action = Add<ScriptTriggerAction>(gate);
    action->SetScriptFunction(c.function);
    Actor* car = MakeCar("Car", {0, 0, 0});
    LogCapture log;
    const int top = lua_gettop(L);
    EXPECT_EQ(action->DoTrigger(car, nullptr, TriggerBase::E_FLAG_ENTER), c.result) << c.function;
    EXPECT_EQ(Global("calls"), c.calls) << c.function;
    if (c.error != nullptr) {
      ASSERT_FALSE(log.Errors().empty()) << c.function;
      EXPECT_NE(log.Errors()[0].find(c.error), std::string::npos) << log.Errors()[0];
    } else {
      EXPECT_TRUE(log.Errors().empty()) << c.function;
    }
    EXPECT_EQ(lua_gettop(L), top);
    Factory().DestroyActor(car, true);
    Factory().DestroyActor(gate, true);
  }
}

// The function gets the actors' cached tables, the same each call; a
// "Level" behind a metatable is read through it.
TEST_F(TriggerFixture, TheScriptActionPassesTheCachedActorTables) {
  ASSERT_EQ(Run("seen = {} Level = { OnGate = function(own, other, flags) seen[#seen + 1] = { own, other, flags } end }"),
            "");
  Actor* gate = Place("Gate", {0, 0, 0});
  auto* action = Add<ScriptTriggerAction>(gate);
  action->SetScriptFunction("OnGate");
  Actor* car = MakeCar("Car", {0, 0, 0});
  const int top = lua_gettop(L);
  EXPECT_TRUE(action->DoTrigger(car, nullptr, TriggerBase::E_FLAG_ENTER));
  EXPECT_TRUE(action->DoTrigger(car, nullptr, TriggerBase::E_FLAG_INSIDE));
  ASSERT_EQ(Run("Level = setmetatable({}, { __index = { OnGate = Level.OnGate } })"), "");
  EXPECT_TRUE(action->DoTrigger(car, nullptr, TriggerBase::E_FLAG_EXIT));
  EXPECT_EQ(lua_gettop(L), top);
  const std::string gateEntry = "ActorInstances['" + std::to_string(gate->GetUID()) + "']";
  const std::string carEntry = "ActorInstances['" + std::to_string(car->GetUID()) + "']";
  EXPECT_EQ(Run("assert(#seen == 3)"
                "for i = 1, 3 do "
                "  assert(seen[i][1] == " + gateEntry + " and seen[i][2] == " + carEntry + ") "
                "  assert(seen[i][3] == ({ 1, 2, 4 })[i]) "
                "end "
                "assert(seen[1][1] == ObjectFactory.GetActor('Gate') and seen[1][2]:GetName() == 'Car')"),
            "");
}

// A level script that is no table, a cache that is no table: logged errors,
// no call, the process goes on.
TEST_F(TriggerFixture, AnUnusableLevelScriptIsAnErrorNotACrash) {
  ASSERT_EQ(Run("Level = 5 ActorInstances = 'x'"), "");
  Actor* gate = Place("Gate", {0, 0, 0});
  auto* action = Add<ScriptTriggerAction>(gate);
  Actor* car = MakeCar("Car", {0, 0, 0});
  LogCapture log;
  const int top = lua_gettop(L);
  EXPECT_FALSE(action->DoTrigger(car, nullptr, TriggerBase::E_FLAG_ENTER));
  ASSERT_EQ(log.Records().size(), 1u);
  EXPECT_EQ(log.Records()[0].iCategory, Core::LOG_SCRIPT);
  EXPECT_EQ(lua_gettop(L), top);
}

TEST_F(TriggerFixture, PropertiesAreDeclaredInOrder) {
  const struct {
    const TYPE_INFO* type;
    std::vector<std::string> names;
  } cases[] = {
      {Core::TypeInfoTraits<TriggerBase>::GetTypeInfo(), {"Enter", "Exit", "Inside", "Mask", "Counter", "Debug Color"}},
      {Core::TypeInfoTraits<TriggerAction>::GetTypeInfo(), {}},
      {Core::TypeInfoTraits<ScriptTriggerAction>::GetTypeInfo(), {"Script Function"}},
      {Core::TypeInfoTraits<TriggeringType>::GetTypeInfo(), {"Type"}},
  };
  TriggerBase::RegisterMembers();
  TriggerAction::RegisterMembers();
  ScriptTriggerAction::RegisterMembers();
  TriggeringType::RegisterMembers();
  for (const auto& c : cases) {
    const Core::MemberMap* map = c.type->GetMemberMap();
    ASSERT_NE(map, nullptr) << c.type->GetTypeName().c_str();
    std::vector<std::string> names;
    for (int i = 0; i < map->Size(); ++i) names.push_back((*map)[i]->name.c_str());
    EXPECT_EQ(names, c.names) << c.type->GetTypeName().c_str();
  }
  Actor* actor = Place("Defaults", {0, 0, 0});
  TriggerBase* trigger = Add<TriggerBase>(actor);
  EXPECT_EQ(trigger->GetCounter(), -1);
  EXPECT_EQ(trigger->GetMask(), 1u);
  EXPECT_TRUE(trigger->HasEnterFlag());
  EXPECT_TRUE(trigger->HasExitFlag());
  EXPECT_FALSE(trigger->HasInsideFlag());
  EXPECT_EQ(trigger->GetDebugColor().m_fGreen, 1.0f);
  EXPECT_EQ(Add<TriggeringType>(actor)->GetType(), 1);
}

}  // namespace
}  // namespace Arvenne::GameServices::TriggerTest
