#include "tests/engine/game/script/script_fixture.h"

#include "engine/graphics/graph_node_chunk_pool.h"
#include "engine/reflection/member_makers.h"

QV_DEFINE_MEMBER_REGISTRY(Arvenne::GameServices::ScriptTest::Wheel, "Arvenne::GameServices::ScriptTest::Wheel",
                          Arvenne::GameServices::Component)
QV_DEFINE_MEMBER_REGISTRY(Arvenne::GameServices::ScriptTest::Engine, "Arvenne::GameServices::ScriptTest::Engine",
                          Arvenne::GameServices::Component)

namespace Arvenne::GameServices::ScriptTest {

void Wheel::DeclareMyMembers(Core::MemberMap& map) { map.Add(Core::MakeOffsetMember("Grip", &Wheel::m_fGrip)); }
void Engine::DeclareMyMembers(Core::MemberMap&) {}

void ScriptFixture::SetUp() {
  ASSERT_EQ(Graphics::GraphNodeChunkPool::s_oInstance.Create(), 0);
  ASSERT_EQ(Core::LuaScript::CreateGlobalInstance(), 0);
  L = Core::LuaScript::GetInstance()->GetLuaState();
  ASSERT_EQ(ObjectFactory::CreateInstance(), 0);
  Factory().RegisterComponent<Wheel>(StringId("Test"));
  Factory().RegisterComponent<Engine>(StringId("Test"));
  m_pClock = new Core::Clock();
  ASSERT_EQ(m_pClock->Create(), 0);
  m_pClock->SetFixedFrameTime(16);
  Core::SetClock(m_pClock);
  m_oEngine.SetLevelManager(&m_oLevels);
  Game::GameContext::Desc desc;
  desc.pGameEngine = &m_oEngine;
  ASSERT_EQ(m_oContext.Create(&desc), 0);
  m_pScriptEngine = new LUA::LUAEngine();
  const LUA::LUAEngine::Desc engineDesc(StringId("LUAEngine"), Game::E_STACK_LEVEL_CORE, 10, 4194304);
  ASSERT_EQ(m_pScriptEngine->Create(&m_oEngine, &engineDesc), 0);
}

void ScriptFixture::TearDown() {
  m_pScriptEngine->Unlink();
  EXPECT_EQ(IScriptEngine::GetDefaultInstance(), nullptr);
  if (!ObjectFactory::IsNull()) {
    EXPECT_EQ(ObjectFactory::DestroyInstance(), 0);
  }
  m_oEngine.SetLevelManager(nullptr);
  Core::LuaScript::DestroyGlobalInstance();
  Core::SetClock(nullptr);
  delete m_pClock;
  Graphics::GraphNodeChunkPool::s_oInstance.Destroy();
}

Actor* ScriptFixture::MakeActor(const char* name, Actor* parent) {
  return Factory().CreateActor(String(name), parent, false, Actor::E_TYPE_CLASSIC);
}

std::string ScriptFixture::Run(const std::string& text) {
  // The engine's loader reads wide literals (L"...").
  if (luaL_loadchunk(L, text.data(), text.size(), text.c_str(), false) == 0 && lua_pcall(L, 0, 0, 0) == 0) return "";
  std::string message = lua_isstring(L, -1) ? lua_tostring(L, -1) : "(not a string)";
  lua_pop(L, 1);
  return message;
}

std::string ScriptFixture::Eval(const std::string& expression) {
  const std::string error = Run("__result = tostring(" + expression + ")");
  if (!error.empty()) return "error: " + error;
  lua_getglobal(L, "__result");
  std::string value = lua_tostring(L, -1);
  lua_pop(L, 1);
  return value;
}

std::set<std::string> ScriptFixture::Keys(const std::string& path) {
  std::set<std::string> keys;
  if (!Run("__keys = {} for k in pairs(" + path + ") do __keys[#__keys + 1] = tostring(k) end").empty()) return keys;
  lua_getglobal(L, "__keys");
  for (int i = 1; i <= int(lua_objlen(L, -1)); ++i) {
    lua_rawgeti(L, -1, i);
    keys.insert(lua_tostring(L, -1));
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
  return keys;
}

}  // namespace Arvenne::GameServices::ScriptTest
