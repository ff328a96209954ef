#include "engine/game/level_loader_xml.h"

#define RAPIDXML_NO_EXCEPTIONS
#include <rapidxml/rapidxml.hpp>

#include <functional>

#include "engine/core/xml_parser.h"
#include "tests/engine/game/level_fixture.h"

namespace Arvenne::GameServices::LevelTest {
namespace {

using XmlLoader = LevelFixture;

std::string ValuesType() { return ValuesComponent::TypeName().c_str(); }

// Reads the first top-level element of `text` into a fresh description
// (with bit 0 preset, to see whether a flag attribute leaves it).
struct Filled {
  bool bOk = false;
  ActorDesc* pDesc = nullptr;
  std::string sLog;
};

Filled Fill(const std::string& text, ActorDesc* parent = nullptr) {
  Filled filled;
  LogCapture log;
  Core::RapidXMLParser parser;
  EXPECT_EQ(parser.ReadFromString(String(text.c_str())), 0);
  filled.pDesc = ObjectFactory::GetInstance()->AllocateActorDesc();
  filled.pDesc->SetFlag(ActorDesc::E_FLAG_FROZEN, true);
  filled.bOk = LevelSerializer::FillActorDesc(parser.SelectNodeByPath("")->first_node(), filled.pDesc, parent, false);
  filled.sLog = log.Take();
  return filled;
}

TEST_F(XmlLoader, ActorElementTable) {
  const std::string values = ValuesType();
  struct Case {
    const char* pName;
    std::string sXml;
    bool bAccepted;
    std::function<void(const ActorDesc&)> fnCheck;
    const char* pLog;  // a text the log must hold, or null for an empty log
  };
  const Case cases[] = {
      {"attributes", R"(<actor uid="12" name="Lamp" SelectiveLoadId="6" masks="9" static="1" AcceptsChildren="true"
                         DrawGizmos="TRUE" Locked="True" frozen="1"/>)",
       true,
       [](const ActorDesc& d) {
         EXPECT_EQ(d.m_uiUID, 12u);
         EXPECT_EQ(d.m_sName, String("Lamp"));
         EXPECT_EQ(d.m_uiSelectiveLoadId, 6u);
         EXPECT_EQ(d.m_uiMasks, 9u);
         EXPECT_EQ(d.m_uiFlags, 0x1F);
         EXPECT_EQ(d.m_vScale, Math::Vector3(1.0f, 1.0f, 1.0f));
       },
       nullptr},
      {"frozen true", R"(<actor frozen="true"/>)", true, [](const ActorDesc& d) { EXPECT_TRUE(d.HasFlag(1)); }, nullptr},
      {"frozen mixed case clears", R"(<actor frozen="tRUE"/>)", true,
       [](const ActorDesc& d) { EXPECT_FALSE(d.HasFlag(1)); }, nullptr},
      {"frozen missing keeps", R"(<actor/>)", true, [](const ActorDesc& d) { EXPECT_TRUE(d.HasFlag(1)); }, nullptr},
      {"masks default and load id not a number", R"(<actor SelectiveLoadId="x1"/>)", true,
       [](const ActorDesc& d) {
         EXPECT_EQ(d.m_uiMasks, 5u);
         EXPECT_EQ(d.m_uiSelectiveLoadId, 0u);
       },
       nullptr},
      {"position without value", R"(<actor><Position/><Rotation value=" 1 ; 2 ;3"/></actor>)", true,
       [](const ActorDesc& d) {
         EXPECT_EQ(d.m_vPosition, Math::Vector3(0.0f));
         EXPECT_EQ(d.m_vRotation, Math::Vector3(1.0f, 2.0f, 3.0f));
       },
       nullptr},
      {"position of two numbers", R"(<actor name="A"><Position value="1;2"/></actor>)", false, nullptr,
       "Error reading Position in actor A"},
      {"bad rotation", R"(<actor name="B"><Rotation value="a;b;c"/></actor>)", false, nullptr,
       "Error reading Rotation in actor B"},
      {"bad scale", R"(<actor name="C"><Scale value="1;x;1"/></actor>)", false, nullptr,
       "Error reading Scale in actor C"},
      {"ignore lists", R"(<actor><IgnoredComponents><c class="X"/><c/><c class="Y"/></IgnoredComponents>
                           <IgnoredChildren><c uid="4"/><c uid="no"/><c uid="9"/></IgnoredChildren></actor>)",
       true,
       [](const ActorDesc& d) {
         EXPECT_EQ(d.m_oIgnoredComponents, (Array<StringId>{StringId("X"), StringId("Y")}));
         EXPECT_EQ(d.m_oIgnoredChildren, (Array<uint32_t>{4, 9}));
       },
       nullptr},
      {"two elements of one class",
       "<actor><components><c class=\"" + values + "\"><props><prop name=\"Count\" value=\"1\"/>"
           "<prop name=\"Label\" value=\"a\"/></props></c><c class=\"" + values +
           "\"><props><prop name=\"Count\" value=\"2\"/></props></c></components></actor>",
       true,
       [](const ActorDesc& d) {
         ASSERT_EQ(d.m_oComponents.size(), 1);
         const auto* count =
             static_cast<const Core::MemberRegistryDesc::GenericProperty*>(d.m_oComponents[0]->GetProperty(StringId("Count")));
         ASSERT_NE(count, nullptr);
         EXPECT_EQ(count->value, String("2"));
         EXPECT_NE(d.m_oComponents[0]->GetProperty(StringId("Label")), nullptr);
       },
       nullptr},
      {"component child neither props nor resources",
       "<actor><components><c class=\"" + values + "\"><other/></c></components></actor>", true,
       [](const ActorDesc& d) { EXPECT_EQ(d.m_oComponents.size(), 1); },
       "Component child node must be props or resources"},
      {"component with resources", "<actor><components><c class=\"" + values + "\"><Resources/></c></components></actor>",
       true, [](const ActorDesc& d) { EXPECT_EQ(d.m_oComponents.size(), 1); }, nullptr},
      {"component without class", "<actor><components><c><props/></c></components></actor>", true,
       [](const ActorDesc& d) { EXPECT_TRUE(d.m_oComponents.empty()); }, "without a class is skipped"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pName);
    Filled filled = Fill(c.sXml);
    EXPECT_EQ(filled.bOk, c.bAccepted);
    if (c.bAccepted && c.fnCheck) c.fnCheck(*filled.pDesc);
    if (c.pLog == nullptr)
      EXPECT_EQ(filled.sLog, "");
    else
      EXPECT_NE(filled.sLog.find(c.pLog), std::string::npos) << filled.sLog;
    Factory().FreeActorDesc(filled.pDesc);
  }
}

TEST_F(XmlLoader, RejectedActorIsUnlinkedFromItsParent) {
  ActorDesc* parent = Factory().AllocateActorDesc();
  Filled filled = Fill(R"(<actor uid="3" name="bad"><Scale value="1"/></actor>)", parent);
  EXPECT_FALSE(filled.bOk);
  EXPECT_TRUE(parent->m_oChildren.empty());
  EXPECT_EQ(filled.pDesc->m_pParent, nullptr);
  Factory().FreeActorDesc(filled.pDesc);
  Filled good = Fill(R"(<actor uid="4" name="good"/>)", parent);
  ASSERT_EQ(parent->m_oChildren.size(), 1);
  EXPECT_EQ(parent->m_oChildren[0].first, 4u);
  Factory().FreeActorDesc(parent);
}

// The header part of a level file: level information and chunk list.
struct Header {
  int iResult = 0;
  bool bLoaded = false;
  LevelInfo oInfo;
  Array<Game::LevelChunkData> aChunks;
  int iZones = -1;
};

Header ReadHeader(LevelSerializer& serializer, const std::string& text) {
  Header header;
  serializer.LoadLevelBegin();
  header.iResult = serializer.LoadLevel(LevelFixture::MemoryFileOf(text), true);
  header.bLoaded = serializer.IsLevelLoaded();
  if (const LevelInfo* info = serializer.GetLevelInfo()) header.oInfo = *info;
  if (const auto* chunks = serializer.GetLevelChunks()) header.aChunks = *chunks;
  if (const Game::ZoneList* zones = serializer.GetZoneList()) header.iZones = zones->GetZones().size();
  LevelFixture::EndLoad(serializer);
  return header;
}

TEST_F(XmlLoader, LevelInformation) {
  struct Case {
    const char* pXml;
    bool bPresent;
    Math::Vector3 vBottomLeft;
  };
  const Case cases[] = {
      {"<level><levelinfo><BottomLeft value=\"1;2;3\"/></levelinfo></level>", false, Math::Vector3(0.0f)},
      {"<levelinfo><LevelChunkType value=\"Tile\"/><BottomLeft value=\"1;2;3\"/></levelinfo>", false,
       Math::Vector3(0.0f)},
      {"<levelinfo><LevelChunkType value=\"Internal\"/></levelinfo>", false, Math::Vector3(0.0f)},
      {"<levelinfo><TileType value=\"Tile\"/></levelinfo>", false, Math::Vector3(0.0f)},
      {"<levelinfo><LevelChunkType value=\"Main\"/><TileType value=\"Tile\"/><BottomLeft value=\"1;2;3\"/>"
       "<TileSize value=\"bad\"/></levelinfo>",
       true, Math::Vector3(1.0f, 2.0f, 3.0f)},
      {"<levelinfo/>", true, Math::Vector3(0.0f)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pXml);
    const Header header = ReadHeader(*m_xSerializer, c.pXml);
    EXPECT_EQ(header.iResult, 0);
    EXPECT_EQ(header.oInfo.m_bPresent, c.bPresent);
    EXPECT_EQ(header.oInfo.m_vBottomLeft, c.vBottomLeft);
    EXPECT_EQ(header.oInfo.m_vTileSize, Math::Vector3(0.0f));
    EXPECT_TRUE(header.aChunks.empty());
  }
}

TEST_F(XmlLoader, ChunkEntries) {
  const Header header = ReadHeader(*m_xSerializer, R"(
<levelinfo><BottomLeft value="-100;-200;0"/><TileSize value="64;64;0"/></levelinfo>
<levelchunks>
  <levelchunk><LevelChunkType value="Master"/><virtualPath value="DATA:/A.QLM"/><BottomLeft value="1;2;3"/></levelchunk>
  <levelchunk><LevelChunkType value="main"/><Coord x="2" y="4"/><Bake/></levelchunk>
  <tile><LevelChunkType value="Main"/></tile>
  <levelchunk><LevelChunkType value="Internal"/><Coord x="2" y="4"/><Bake value="1"/>
    <Imposter exist="1" hasMesh="TRUE" hasTerrain="no"/></levelchunk>
  <levelchunk><LevelChunkType value="Tile"/><Coord x="1" y="1"/></levelchunk>
  <levelchunk><Coord x="z"/></levelchunk>
</levelchunks>)");
  ASSERT_EQ(header.iResult, 0);
  ASSERT_EQ(header.aChunks.size(), 5);
  const Array<Game::LevelChunkData>& c = header.aChunks;
  EXPECT_EQ(c[0].m_eType, Game::E_LEVEL_CHUNK_TYPE_MAIN);
  EXPECT_EQ(c[0].m_oPath.AsString(), String("DATA:/A.QLM"));
  EXPECT_EQ(c[0].m_vBottomLeft, Math::Vector3(1.0f, 2.0f, 3.0f));
  EXPECT_TRUE(c[0].m_bShouldBake);
  EXPECT_FALSE(c[0].m_bHasImposter);
  // "main" is not a main chunk; a tile is placed from its coordinate.
  EXPECT_EQ(c[1].m_eType, Game::E_LEVEL_CHUNK_TYPE_TILE);
  EXPECT_EQ(c[1].m_vBottomLeft, Math::Vector3(-100.0f + 64.0f, -200.0f + 128.0f, 0.0f));
  EXPECT_FALSE(c[1].m_bShouldBake);
  EXPECT_TRUE(c[1].m_oPath.AsString().empty());
  EXPECT_EQ(c[2].m_eType, Game::E_LEVEL_CHUNK_TYPE_INTERNAL);
  EXPECT_EQ(c[2].m_vBottomLeft, Math::Vector3(0.0f));
  EXPECT_TRUE(c[2].m_bShouldBake);
  EXPECT_TRUE(c[2].m_bHasImposter);
  EXPECT_TRUE(c[2].m_bImposterHasMeshs);
  EXPECT_FALSE(c[2].m_bImposterHasTerrain);
  // Odd rows start half a tile earlier.
  EXPECT_EQ(c[3].m_vBottomLeft, Math::Vector3(-100.0f + 32.0f - 32.0f, -200.0f + 32.0f, 0.0f));
  EXPECT_EQ(c[4].m_eType, Game::E_LEVEL_CHUNK_TYPE_TILE);
  EXPECT_EQ(c[4].m_vBottomLeft.x, -100.0f + -2147483647.0f * 32.0f);
  // Every entry without a zone list gives an empty one.
  EXPECT_EQ(header.iZones, 0);
}

TEST_F(XmlLoader, TileListsAndEmptyLists) {
  const Header tiles = ReadHeader(*m_xSerializer, "<level/><tiles><tile><virtualPath value=\"DATA:/T.QLM\"/></tile>"
                                                  "<tile/></tiles>");
  ASSERT_EQ(tiles.aChunks.size(), 2);
  EXPECT_EQ(tiles.aChunks[0].m_oPath.AsString(), String("DATA:/T.QLM"));
  const Header none = ReadHeader(*m_xSerializer, "<level/><levelchunks><other/></levelchunks>");
  EXPECT_EQ(none.iResult, 0);
  EXPECT_TRUE(none.aChunks.empty());
  EXPECT_EQ(none.iZones, -1);
  // "tiles" counts only when "levelchunks" is missing.
  const Header both = ReadHeader(*m_xSerializer, "<levelchunks/><tiles><tile/></tiles>");
  EXPECT_TRUE(both.aChunks.empty());
}

TEST_F(XmlLoader, LaterZoneListReplacesEarlierOne) {
  const Header header = ReadHeader(*m_xSerializer, R"(<level/><levelchunks>
  <levelchunk><ZoneList><l><p><v value="0;0;0"/></p><zones><z uid="1" name="a" color="1;1;1;1"><i value="0"/></z>
     <z uid="2" name="b" color="1;1;1;1"/></zones></l></ZoneList></levelchunk>
  <levelchunk><ZoneList><l><p><v value="0;0;0"/></p><zones><z uid="3" name="c" color="1;1;1;1"/></zones></l></ZoneList>
  </levelchunk></levelchunks>)");
  EXPECT_EQ(header.iZones, 1);
}

TEST_F(XmlLoader, ParseErrorFailsWithTheParsersCode) {
  LogCapture log;
  const Header header = ReadHeader(*m_xSerializer, "<level><actors></level>");
  EXPECT_EQ(header.iResult, 0x10000);
  EXPECT_FALSE(header.bLoaded);
  EXPECT_NE(log.Take().find("build is not up to date"), std::string::npos);
}

TEST_F(XmlLoader, ActorsComeFromTheFirstTopElementOnly) {
  const Loaded loaded = Load(*m_xSerializer, R"(<main><actors>
    <Actor uid="1" name="a"><FOLDER uid="2" name="f"><aCtOr uid="3" name="c"/><thing uid="9" name="x"/></FOLDER></Actor>
    <folder uid="4" name="b"/></actors></main>
    <second><actors><actor uid="5" name="ignored"/></actors></second>)");
  ASSERT_EQ(loaded.iResult, 0);
  ASSERT_EQ(loaded.aActors.size(), 4);
  EXPECT_EQ(loaded.aActors[0]->GetName(), String("a"));
  EXPECT_EQ(loaded.aActors[1]->GetParent(), loaded.aActors[0]);
  EXPECT_EQ(loaded.aActors[2]->GetParent(), loaded.aActors[1]);
  EXPECT_EQ(loaded.aActors[3]->GetName(), String("b"));
  EXPECT_FALSE(loaded.aActors[3]->HasParent());
}

}  // namespace
}  // namespace Arvenne::GameServices::LevelTest
