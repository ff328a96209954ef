// A level written back by the level writer, baked by the converter's road
// and baked again from the baked file loads as the same actors as the
// hand-written level it came from.
#include <string>

#include "tests/engine/game/level_fixture.h"
#include "tools/level_writer/level_writer.h"

namespace Arvenne::GameServices::LevelTest {
namespace {

class RoundTrip : public LevelFixture {
 protected:
  void SetUp() override {
    LevelFixture::SetUp();
    const std::string values = ValuesComponent::TypeName().c_str();
    const std::string other = OtherComponent::TypeName().c_str();
    Put("COMMON/ENGINE/ARCHETYPES/COMPONENTS.QLA", "<a><components><c class=\"" + values +
                                                       "\"><props><prop name=\"Speed\" value=\"3.5\"/>"
                                                       "<prop name=\"Label\" value=\"engine\"/></props></c></components></a>");
    Put("ARCHETYPES/COMPONENTS.QLA", "<a><components><c class=\"" + other +
                                         "\"><props><prop name=\"Level\" value=\"8\"/></props></c></components></a>");
    Put("DATA/PREFABS/LAMP.QLA", R"(<actor uid="100" name="Lamp"><components><c class=")" + values +
                                     R"("><props><prop name="Count" value="7"/></props></c><c class=")" + other +
                                     R"("/></components>
          <actor uid="101" name="Bulb"><Position value="0;0;2"/></actor>
          <actor uid="102" name="Base"/>
          <actor uid="103" name="Glow" instanceof="DATA:/PREFABS/GLOW.QLA"/></actor>)");
    Put("DATA/PREFABS/GLOW.QLA", R"(<actor uid="200" name="Glow" static="1"><Scale value="0.5;0.5;0.5"/>
          <actor uid="201" name="Halo"><Rotation value="10;20;30"/></actor></actor>)");
    m_sLevel = R"(<levelinfo><LevelChunkType value="Main"/><BottomLeft value="-10;-20;0"/>
  <ShiftBoundary value="100;100;0"/><TileSize value="50;50;0"/>
  <actors>
    <folder uid="1" name="Layer" masks="7">
      <actor uid="2" name="Car" static="1" AcceptsChildren="1" Locked="1" frozen="1" DrawGizmos="1" SelectiveLoadId="2">
        <Position value="1.5;2.25;-3"/><Rotation value="0;90;0"/><Scale value="2;2;2"/>
        <components>
          <c class=")" + values + R"("><props>
            <prop name="Count" value="42"/><prop name="Speed" value="0.125"/><prop name="Label" value="rally car"/>
            <prop name="Offset" value="1;2;3"/><prop name="On" value="true"/>
            <prop name="Nested" type="registry"><props><prop name="Value" value="9"/><prop name="Label" value="in"/></props></prop>
            <prop name="Items" type="multiregistry"><props><prop name="Value" value="1"/></props>
              <props><prop name="Label" value="two"/></props></prop>
            <dynprop name="Boost" type="Float" value="1.5"/><dynprop name="Tag" type="String" value="x y"/>
          </props></c>
          <c class=")" + other + R"("><props><prop name="Level" value="3"/></props></c>
        </components>
        <actor uid="3" name="Wheel"><Position value="0;0;1"/></actor>
      </actor>
      <actor uid="4" name="lamp1" instanceof="DATA:/PREFABS/LAMP.QLA">
        <Position value="5;5;0"/>
        <IgnoredChildren><c uid="102"/></IgnoredChildren>
        <IgnoredComponents><c class=")" + other + R"("/></IgnoredComponents>
        <actor parentuid="101" uid="50" name="BulbX"><Position value="1;1;1"/>
          <components><c class=")" + values + R"("><props><prop name="Label" value="bulb"/></props></c></components>
        </actor>
      </actor>
    </folder>
    <folder uid="5" name="Empty" SelectiveLoadId="4026531840"/>
  </actors></levelinfo>
<levelchunks>
  <levelchunk><LevelChunkType value="Tile"/><virtualPath value="DATA:/T1.QLM"/><BottomLeft value="50;0;0"/>
    <Imposter exist="1" hasMesh="1" hasTerrain="0"/></levelchunk>
  <levelchunk><LevelChunkType value="Main"/><virtualPath value="DATA:/LEVEL.QLM"/><Bake value="0"/>
    <ZoneList><list><points><p value="0;0;0"/><p value="10;0;0"/><p value="10;10;0"/><p value="0;10;0"/></points>
      <zones><zone uid="4294967297" name="pit" color="1;0;0;1" flags="3"><i value="0"/><i value="1"/><i value="2"/>
        <i value="3"/></zone><zone uid="8" name="side" color="0;1;0;1"><i value="1"/><i value="2"/></zone></zones>
    </list></ZoneList></levelchunk>
</levelchunks>)";
  }

  // The level's header part as text.
  static std::string DescribeHeader(const LevelSerializer& serializer) {
    std::string out;
    if (const LevelInfo* info = serializer.GetLevelInfo())
      out += "info " + std::to_string(info->m_vBottomLeft.x) + " " + std::to_string(info->m_vShiftBoundary.y) + " " +
             std::to_string(info->m_vTileSize.x) + "\n";
    for (const Game::LevelChunkData& chunk : *serializer.GetLevelChunks())
      out += "chunk " + std::to_string(chunk.m_eType) + " " + chunk.m_oPath.c_str() + " " +
             std::to_string(chunk.m_vBottomLeft.x) + " " + std::to_string(chunk.m_bShouldBake) +
             std::to_string(chunk.m_bHasImposter) + std::to_string(chunk.m_bImposterHasMeshs) +
             std::to_string(chunk.m_bImposterHasTerrain) + "\n";
    if (const Game::ZoneList* zones = serializer.GetZoneList()) {
      for (const Math::Vector3& point : zones->GetPoints()) out += "point " + std::to_string(point.x) + "\n";
      for (const Game::Zone* zone : zones->GetZones()) {
        out += "zone " + std::to_string(zone->GetUID()) + " " + zone->GetName().c_str() + " " +
               std::to_string(zone->GetFlags().GetValue());
        for (unsigned index : zone->GetIndexBuffer()) out += " " + std::to_string(index);
        out += "\n";
      }
    }
    return out;
  }

  std::string m_sLevel;
};

TEST_F(RoundTrip, WrittenAndBakedLevelsLoadAsTheSameActors) {
  std::string writtenXml, baked, header;
  const Loaded original = Load(*m_xSerializer, m_sLevel, [&](LevelSerializer& serializer) {
    Tools::LevelContent content;
    Tools::LevelWriter::FromSerializer(serializer, content);
    String text;
    ASSERT_EQ(Tools::LevelWriter::WriteXml(content, text), 0);
    writtenXml = text.c_str();
    Array<uint8_t> bytes;
    ASSERT_EQ(Tools::LevelWriter::WriteBinary(content, bytes), 0);
    baked.assign(reinterpret_cast<const char*>(bytes.data()), size_t(bytes.size()));
    header = DescribeHeader(serializer);
  });
  ASSERT_EQ(original.iResult, 0);
  // What the level holds, in short: the prefab brought Glow and Halo, not
  // the ignored Base, and its ignored component is gone.
  EXPECT_NE(original.sText.find("Halo"), std::string::npos);
  EXPECT_EQ(original.sText.find("Base"), std::string::npos);
  EXPECT_NE(original.sText.find("Label=bulb"), std::string::npos);
  EXPECT_NE(original.sText.find("Speed=3.5"), std::string::npos);
  EXPECT_NE(original.sText.find("Level=3"), std::string::npos);
  EXPECT_NE(original.sText.find("$Boost=Float:1.5"), std::string::npos);
  EXPECT_EQ(original.aActors.size(), 8);
  EXPECT_NE(header.find("zone 4294967297 pit 3 0 1 2 3"), std::string::npos);

  RestartFactory();
  std::string writtenHeader;
  const Loaded written = Load(*m_xSerializer, writtenXml,
                              [&](LevelSerializer& serializer) { writtenHeader = DescribeHeader(serializer); });
  ASSERT_EQ(written.iResult, 0);
  EXPECT_EQ(written.sText, original.sText) << writtenXml;
  EXPECT_EQ(writtenHeader, header);

  RestartFactory();
  std::string rebaked, bakedHeader;
  const Loaded fromBaked = Load(*m_xSerializer, baked, [&](LevelSerializer& serializer) {
    bakedHeader = DescribeHeader(serializer);
    Tools::LevelContent content;
    Tools::LevelWriter::FromSerializer(serializer, content);
    Array<uint8_t> bytes;
    ASSERT_EQ(Tools::LevelWriter::WriteBinary(content, bytes), 0);
    rebaked.assign(reinterpret_cast<const char*>(bytes.data()), size_t(bytes.size()));
  });
  ASSERT_EQ(fromBaked.iResult, 0);
  EXPECT_EQ(fromBaked.sText, original.sText);
  EXPECT_EQ(bakedHeader, header);

  RestartFactory();
  const Loaded fromRebaked = Load(*m_xSerializer, rebaked);
  ASSERT_EQ(fromRebaked.iResult, 0);
  EXPECT_EQ(fromRebaked.sText, original.sText);
  EXPECT_EQ(rebaked, baked);
}

TEST_F(RoundTrip, LiveActorsAreWrittenWithEverySavedMember) {
  const Loaded original = Load(*m_xSerializer, m_sLevel);
  ASSERT_EQ(original.iResult, 0);
  EndLoad(*m_xSerializer);
  Tools::LevelContent content;
  Array<ActorDesc*> described;
  for (Actor* actor : original.aActors)
    if (!actor->HasParent()) described.push_back(Tools::LevelWriter::DescribeActor(*actor));
  for (ActorDesc* desc : described) content.aActors.push_back(desc);
  String text;
  ASSERT_EQ(Tools::LevelWriter::WriteXml(content, text), 0);
  for (ActorDesc* desc : described) Factory().FreeActorDesc(desc);
  std::vector<std::pair<std::string, uint32_t>> before;
  for (const Actor* actor : original.aActors) before.push_back({actor->GetName().c_str(), actor->GetUID()});
  // A fresh run (no component archetypes) builds the same actors from the
  // written file, rotations aside: they are read back from the actors'
  // matrices.
  RestartFactory();
  Put("COMMON/ENGINE/ARCHETYPES/COMPONENTS.QLA", "<!-- none -->");
  const Loaded reread = Load(*m_xSerializer, text.c_str());
  ASSERT_EQ(size_t(reread.aActors.size()), before.size());
  for (int i = 0; i < reread.aActors.size(); ++i) {
    EXPECT_EQ(reread.aActors[i]->GetName().c_str(), before[size_t(i)].first);
    EXPECT_EQ(reread.aActors[i]->GetUID(), before[size_t(i)].second);
  }
  const auto* values = reread.aActors[1]->GetComponent<ValuesComponent>();
  ASSERT_NE(values, nullptr);
  EXPECT_EQ(values->m_iCount, 42);
  EXPECT_EQ(values->m_vOffset, Math::Vector3(1.0f, 2.0f, 3.0f));
  EXPECT_EQ(values->m_oItems.size(), 2);
  EXPECT_EQ(values->m_oNested.m_sLabel, String("in"));
  EXPECT_EQ(values->m_oDynamic.count("Tag"), 1u);
}

}  // namespace
}  // namespace Arvenne::GameServices::LevelTest
