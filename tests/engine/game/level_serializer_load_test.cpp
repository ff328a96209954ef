#include <string>

#include "engine/game/level_loader_binary.h"
#include "engine/game/level_loader_xml.h"
#include "tests/engine/game/level_fixture.h"
#include "tools/level_writer/level_writer.h"

namespace Arvenne::GameServices::LevelTest {
namespace {

using SerializerLoad = LevelFixture;

std::string Actors(int count) {
  std::string text = "<level><actors>";
  for (int i = 1; i <= count; ++i)
    text += "<actor uid=\"" + std::to_string(i) + "\" name=\"a" + std::to_string(i) + "\"/>";
  return text + "</actors></level>";
}

TEST_F(SerializerLoad, FirstFourBytesChooseTheReader) {
  const char* texts[] = {"QLMB", "XLMB", "QXMB", "QLXB", "QLMX", "QLM"};
  for (const char* magic : texts) {
    SCOPED_TRACE(magic);
    LogCapture log;
    m_xSerializer->LoadLevelBegin();
    m_xSerializer->LoadLevel(MemoryFileOf(std::string(magic) + "<x/>"), true);
    const bool binary = std::string(magic) == "QLMB";
    EXPECT_EQ(m_xSerializer->GetFormatState(), binary ? 1 : 0);
    EXPECT_EQ(dynamic_cast<LevelLoaderBinary*>(m_xSerializer->GetLevelLoader()) != nullptr, binary);
    EXPECT_EQ(log.Take().find("Level DATA:/LEVEL.QLM build is not up to date (using XML instead of Binary).") !=
                  std::string::npos,
              !binary);
    EndLoad(*m_xSerializer);
    EXPECT_EQ(m_xSerializer->GetFormatState(), 3);
    EXPECT_FALSE(m_xSerializer->IsLevelLoading());
  }
}

TEST_F(SerializerLoad, AnUnfinishedLoadIsNeverReplaced) {
  m_xSerializer->LoadLevelBegin();
  ASSERT_EQ(m_xSerializer->LoadLevel(MemoryFileOf(Actors(1)), true), 0);
  ILevelLoader* first = m_xSerializer->GetLevelLoader();
  LogCapture log;
  EXPECT_EQ(m_xSerializer->LoadLevel(MemoryFileOf(Actors(2)), true), 0x10000);
  EXPECT_EQ(m_xSerializer->GetLevelLoader(), first);
  EXPECT_NE(log.Take().find("previous level load was not ended"), std::string::npos);
}

TEST_F(SerializerLoad, StepsReportProgressOneActorAtATime) {
  m_xSerializer->LoadLevelBegin();
  ASSERT_EQ(m_xSerializer->LoadLevel(MemoryFileOf(Actors(3)), true), 0);
  m_xSerializer->LoadLevelActorHierarchy();
  float progress = 0.0f;
  EXPECT_TRUE(m_xSerializer->AllocateNextLevelActor(progress));
  EXPECT_FLOAT_EQ(progress, 1.0f / 3.0f);
  EXPECT_TRUE(m_xSerializer->AllocateNextLevelActor(progress));
  EXPECT_FLOAT_EQ(progress, 2.0f / 3.0f);
  EXPECT_FALSE(m_xSerializer->AllocateNextLevelActor(progress));
  EXPECT_EQ(progress, 1.0f);
  EXPECT_EQ(m_xSerializer->GetCursor(), 0);
  while (m_xSerializer->DeserializeNextLevelActor(progress)) {
  }
  while (m_xSerializer->DeserializeNextLevelActorComponents(progress)) {
  }
  while (m_xSerializer->FinalizeNextLevelActor(progress)) {
  }
  EXPECT_EQ(m_xSerializer->GetLoadRecordCount(), 0);
  Array<Actor*> actors;
  m_xSerializer->FillActorArray(actors);
  ASSERT_EQ(actors.size(), 3);
  EXPECT_EQ(actors[2]->GetName(), String("a3"));
  EXPECT_TRUE(actors[2]->IsInitialized());
}

TEST_F(SerializerLoad, EmptyListEndsEveryStepAtOnce) {
  m_xSerializer->LoadLevelBegin();
  ASSERT_EQ(m_xSerializer->LoadLevel(MemoryFileOf("<level/>"), true), 0);
  m_xSerializer->LoadLevelActorHierarchy();
  float progress = 0.0f;
  EXPECT_FALSE(m_xSerializer->AllocateNextLevelActor(progress));
  EXPECT_EQ(progress, 1.0f);
  progress = 0.0f;
  EXPECT_FALSE(m_xSerializer->FinalizeNextLevelActor(progress));
  EXPECT_EQ(progress, 1.0f);
  EXPECT_TRUE(m_xSerializer->LoadLevelEnd());
}

TEST_F(SerializerLoad, EndFreesFifteenActorsPerCall) {
  const Loaded loaded = Load(*m_xSerializer, Actors(40));
  ASSERT_EQ(loaded.aActors.size(), 40);
  EXPECT_FALSE(m_xSerializer->LoadLevelEnd());
  EXPECT_FALSE(m_xSerializer->LoadLevelEnd());
  EXPECT_TRUE(m_xSerializer->LoadLevelEnd());
  EXPECT_TRUE(m_xSerializer->GetActorSkeletons().empty());
  EXPECT_EQ(m_xSerializer->GetFormatState(), 3);
  // The actors outlive their descriptions.
  EXPECT_EQ(loaded.aActors[39]->GetName(), String("a40"));
}

TEST_F(SerializerLoad, SelectiveLoadTest) {
  struct Case {
    uint32_t uiId;
    uint32_t uiMask;
    bool bPlay;
    bool bKept;
  };
  const Case cases[] = {
      {0b0011, 0b0100, false, false}, {0, 0b0100, false, true},          {0xF0000000u, 0b0100, false, true},
      {0b0110, 0b0100, false, true},  {0b0011, 0, false, true},          {0x80000001u, 0, true, false},
      {0x80000001u, 0, false, true},  {0xFFFFFFFFu, 0b0100, true, true}, {0x70000000u, 0b0100, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.uiId) + " " + std::to_string(c.uiMask) + " " + std::to_string(c.bPlay));
    EXPECT_EQ(LevelSerializer::PassesSelectiveLoad(c.uiId, c.uiMask, c.bPlay), c.bKept);
  }
  // Through the walk: a rejected actor goes with its subtree, whatever the
  // children's own identifiers.
  Factory().SetSelectiveLoadId(Core::Bitfield(0b0100));
  const Loaded loaded = Load(*m_xSerializer, R"(<level><actors>
    <actor uid="1" name="kept" SelectiveLoadId="6"/>
    <actor uid="2" name="dropped" SelectiveLoadId="3"><actor uid="3" name="child" SelectiveLoadId="4"/></actor>
    <actor uid="4" name="unmasked" SelectiveLoadId="0"/></actors></level>)");
  EXPECT_EQ(loaded.sText.find("dropped"), std::string::npos);
  EXPECT_EQ(loaded.sText.find("child"), std::string::npos);
  EXPECT_EQ(loaded.aActors.size(), 2);
}

class RejectNames : public ActorFilterDelegate {
 public:
  bool Invoke(const String& name) override { return std::string(name.c_str()).rfind("skip", 0) != 0; }
};

TEST_F(SerializerLoad, FilterDelegateAndInvalidActors) {
  RejectNames filter;
  Factory().SetActorFilterDelegate(&filter);
  LogCapture log;
  const Loaded loaded = Load(*m_xSerializer, R"(<level><actors>
    <actor uid="1" name="skipme"><actor uid="2" name="under"/></actor>
    <actor uid="5" name="broken"><Position value="1;2"/><actor uid="6" name="under2"/></actor>
    <actor uid="7" name="fine"/></actors></level>)");
  Factory().SetActorFilterDelegate(nullptr);
  ASSERT_EQ(loaded.aActors.size(), 1);
  EXPECT_EQ(loaded.aActors[0]->GetName(), String("fine"));
  const std::string text = log.Take();
  EXPECT_NE(text.find("Actor 5 (broken) is no longer valid and will not be loaded"), std::string::npos);
  EXPECT_EQ(text.find("skipme"), std::string::npos);
}

TEST_F(SerializerLoad, RecordPoolLimitFailsCleanly) {
  m_xSerializer->SetRecordBlockLimit(1);
  const int perBlock = int(LevelSerializer::c_uiRecordBlockSize / sizeof(LevelSerializer::LoadLevelActorData));
  LogCapture log;
  const Loaded loaded = Load(*m_xSerializer, Actors(perBlock + 3));
  EXPECT_EQ(loaded.aActors.size(), perBlock);
  const std::string text = log.Take();
  const size_t first = text.find("Too many actors in one level chunk");
  EXPECT_NE(first, std::string::npos);
  EXPECT_EQ(text.find("Too many actors in one level chunk", first + 1), std::string::npos);
  EndLoad(*m_xSerializer);
  for (Actor* actor : loaded.aActors) Factory().DestroyActor(actor, true);
}

TEST_F(SerializerLoad, LayersAndSingleActorsFromText) {
  Actor* layer = m_xSerializer->LoadLayer(String("\xEF\xBB\xBF<Folder uid=\"10\" name=\"L\"><actor uid=\"11\" name=\"c\"/>"
                                                 "</Folder><other uid=\"12\" name=\"x\"/>"));
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->GetName(), String("L"));
  ASSERT_EQ(layer->GetChildrenList().size(), 1);
  EXPECT_EQ(m_xSerializer->GetFormatState(), 3);
  EXPECT_EQ(m_xSerializer->LoadLayer(String("<broken>")), nullptr);

  Actor* single = m_xSerializer->DeserializeActorFromString(
      String("<thing uid=\"20\" name=\"one\"><actor uid=\"21\" name=\"two\"><actor uid=\"22\" name=\"three\"/></actor>"
             "</thing>"),
      layer, nullptr);
  ASSERT_NE(single, nullptr);
  EXPECT_EQ(single->GetParent(), layer);
  ASSERT_EQ(single->GetChildrenList().size(), 1);
  EXPECT_EQ(single->GetChildrenList()[0]->GetChildrenList().size(), 1);
  LogCapture log;
  // A description that fails to read still produces what was read.
  Actor* partial = m_xSerializer->DeserializeActorFromString(String("<thing name=\"bad\"><Position value=\"x\"/></thing>"),
                                                             nullptr, nullptr);
  EXPECT_NE(partial, nullptr);
  EXPECT_NE(log.Take().find("Error reading Actor from desc"), std::string::npos);
  EXPECT_EQ(m_xSerializer->DeserializeActorFromString(String("<unclosed>"), nullptr, nullptr), nullptr);
}

}  // namespace
}  // namespace Arvenne::GameServices::LevelTest
