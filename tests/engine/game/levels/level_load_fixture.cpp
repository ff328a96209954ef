#include "tests/engine/game/levels/level_load_fixture.h"

#include <cctype>
#include <cstdio>

#include "engine/game/level_chunk.h"

namespace LevelTest {

using namespace Arvenne;

int HookRecorder::Record(const char* hook, Game::LevelChunk* chunk) {
  m_aHooks.push_back(std::string(hook) + " " + (chunk != nullptr ? std::to_string(int(chunk->GetType())) : "-"));
  return 0;
}

void ChunkEventRecorder::OnEvent(Core::EventChannelID, const Core::Event& event) {
  const Core::EventDef* definition = event.GetDefinition();
  if (definition == nullptr) return;
  const std::string name = definition->GetName();
  if (name.rfind("LevelChunk", 0) != 0) return;
  std::string text = name;
  if (definition->GetArgumentCount() == 2) {
    const Core::Variant corner = event.GetParam(0);
    const float* v = corner.GetVector();
    char buffer[96];
    std::snprintf(buffer, sizeof(buffer), " %g;%g;%g %d", v[0], v[1], v[2], int(event.GetParam(1).GetInt()));
    text += buffer;
  }
  m_aEvents.push_back(text);
}

void LevelLoadTest::WriteLevel(const std::string& path, const std::string& text, const std::string& extra) {
  // "DATA:/X/Y.QLM" lives in COMMON/X/Y.QLM; its batch in COMMON/QACLOG/X/Y.QACLOG.
  const std::string relative = path.substr(std::string("DATA:/").size());
  EngineFixture::WriteFile(m_oRoot / "COMMON" / relative, text);
  const std::string base = relative.substr(0, relative.rfind('.'));
  EngineFixture::WriteFile(m_oRoot / "COMMON/QACLOG" / (base + ".QACLOG"), path + "\n" + extra);
}

void LevelLoadTest::SetUp() {
  EngineTest::SetUp();
  // Component archetypes are read at every load; the batches bring them.
  const std::string archetypes = "<a><components/></a>\n";
  EngineFixture::WriteFile(m_oRoot / "COMMON/ENGINE/ARCHETYPES/COMPONENTS.QLA", archetypes);
  EngineFixture::WriteFile(m_oRoot / "COMMON/ARCHETYPES/COMPONENTS.QLA", archetypes);
  const std::string lists = "COMMON:/ENGINE/ARCHETYPES/COMPONENTS.QLA\nARCHETYPES:/COMPONENTS.QLA\n";
  WriteLevel(c_szMainLevel,
             "<levelinfo>\n"
             "  <LevelChunkType value=\"Main\"/>\n"
             "  <BottomLeft value=\"-512;-512;0\"/>\n"
             "  <ShiftBoundary value=\"2048;2048;0\"/>\n"
             "  <TileSize value=\"1024;1024;0\"/>\n"
             "  <actors>\n"
             "    <FOLDER uid=\"10\" name=\"Layer_B\"><ACTOR uid=\"11\" name=\"Rock\"/></FOLDER>\n"
             "    <FOLDER uid=\"20\" name=\"Layer_A\"><ACTOR uid=\"21\" name=\"Tree\"/></FOLDER>\n"
             "  </actors>\n"
             "</levelinfo>\n"
             "<levelchunks>\n"
             "  <levelchunk><LevelChunkType value=\"Internal\"/><virtualPath value=\"DATA:/LEVELS/A/C.QLM\"/>"
             "<BottomLeft value=\"5;6;0\"/></levelchunk>\n"
             "</levelchunks>\n",
             lists);
  WriteLevel(c_szInternalChunk,
             "<level><actors><FOLDER uid=\"30\" name=\"Layer_C\"><ACTOR uid=\"31\" name=\"Door\"/></FOLDER>"
             "</actors></level>\n",
             lists);
  ASSERT_EQ(Start(m_oEngine), 0);
  ASSERT_NE(Game::GameEngine::GetInstance(), nullptr);
  ASSERT_NE(GameServices::LevelManager::GetEngineInstance(), nullptr);
  m_pHooks = new HookRecorder();
  const Game::BaseObject::Desc desc(StringId("HookRecorder", StringId::ST_Copy), Game::E_STACK_LEVEL_GAME);
  ASSERT_EQ(m_pHooks->Create(&m_oEngine, &desc), 0);
  ASSERT_NE(Core::CoreEventManager::GetInstance(), nullptr);
  Core::CoreEventManager::GetInstance()->RegisterListener(&m_oEvents, 0);
}

void LevelLoadTest::TearDown() {
  if (Core::CoreEventManager* events = Core::CoreEventManager::GetInstance()) events->UnregisterListener(&m_oEvents);
  m_oEngine.Destroy();
  EngineTest::TearDown();
}

int LevelLoadTest::Frame() {
  const int result = Context().RenderOneFrame();
  return result;
}

void LevelLoadTest::LoadMainLevel(const char* path) {
  ASSERT_EQ(Manager().SetNextLevel(String(path)), 0);
  RunUntil([&]() {
    Game::LevelChunk* main = CurrentLevel() != nullptr ? CurrentLevel()->GetMainLevelChunk() : nullptr;
    return main != nullptr && main->GetState() == Game::LevelChunk::E_STATE_READY && !CurrentLevel()->IsLoading() &&
           !Manager().HasNextLevel() && m_oEngine.GetMainState() == Game::GameEngine::E_STATE_READY;
  });
  ASSERT_EQ(m_iLastResult, 0);
  ASSERT_EQ(CurrentLevel()->GetSubState(), Game::LevelChunk::E_STATE_READY);
}

}  // namespace LevelTest
