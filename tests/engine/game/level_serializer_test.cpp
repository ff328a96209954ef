#include "engine/game/level_serializer.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <string>

#include "engine/core/xml_parser.h"
#include "engine/game/zone.h"
#include "tests/support/log_capture.h"

namespace Arvenne::GameServices {
namespace {

using Game::Zone;
using Game::ZoneList;

// Reads a "ZoneList" element with both readers; the results must agree.
struct Loaded {
  Core::StrongPtr<ZoneList> xRapid;
  Core::StrongPtr<ZoneList> xTiny;
  std::string sLog;
};

Loaded Load(const std::string& text) {
  Loaded loaded;
  LogCapture log;
  Core::RapidXMLParser parser;
  EXPECT_EQ(parser.ReadFromString(String(text.c_str())), 0);
  loaded.xRapid = LevelSerializer::LoadZoneList(parser.SelectNodeByPath("ZoneList"));
  loaded.sLog = log.Take();
  Core::XMLParser tiny;
  EXPECT_EQ(tiny.ReadFromString(text.c_str()), 0);
  loaded.xTiny = LevelSerializer::LoadZoneList(tiny.GetDocument().FirstChildElement("ZoneList"));
  EXPECT_EQ(log.Take(), loaded.sLog);
  return loaded;
}

TEST(LevelSerializerZoneList, ReadsPointsAndZones) {
  const Loaded loaded = Load(R"(
<ZoneList>
  <list>
    <points>
      <p value="0;0;0"/><p value="10;0;0"/><p value="10; 10; 2"/><p/><p value="0;10;0"/>
    </points>
    <zones>
      <zone uid="21474836481" color="1;0.5;0;0.25" name="pit" flags="6" editoronly="0">
        <i value="0"/><i value="1"/><i value="2"/><i value="3"/>
      </zone>
      <zone uid="7" color="2;-1;0.5;1" name="pit"><i value="3"/><i value="2"/><i value="1"/></zone>
    </zones>
  </list>
</ZoneList>)");
  for (const ZoneList* list : {loaded.xRapid.Get(), loaded.xTiny.Get()}) {
    ASSERT_EQ(list->GetPoints().size(), 4);
    EXPECT_EQ(list->GetPoint(2).z, 2.0f);
    EXPECT_TRUE(list->IsInEditor());
    ASSERT_EQ(list->GetZones().size(), 2);
    const Zone* pit = list->GetZones()[0];
    EXPECT_EQ(pit->GetUID(), 21474836481ull);
    EXPECT_EQ(pit->GetOwnerID(), 5u);
    EXPECT_EQ(pit->GetIdentifier(), 1u);
    EXPECT_EQ(pit->GetName(), String("pit"));
    EXPECT_EQ(pit->GetColor(), Core::Color32(255, 127, 0, 63));
    EXPECT_EQ(pit->GetFlags().GetValue(), 6u);
    EXPECT_TRUE(pit->IsEditorOnly());
    EXPECT_EQ(pit->GetIndexBuffer(), (Array<unsigned>{0, 1, 2, 3}));
    EXPECT_FALSE(pit->IsDirty());
    EXPECT_FALSE(list->GetZones()[1]->IsEditorOnly());
    // Colours out of range are clamped.
    EXPECT_EQ(list->GetZones()[1]->GetColor(), Core::Color32(255, 0, 127, 255));
  }
  EXPECT_TRUE(loaded.sLog.empty());
}

TEST(LevelSerializerZoneList, MissingPartsAndBadIndices) {
  struct Case {
    const char* pText;
    int iPoints;
    int iZones;
    bool bInEditor;
    const char* pMessage;
  };
  const Case cases[] = {
      {"<ZoneList/>", 0, 0, true, "QLM doesn't have a ZoneList node!"},
      {"<ZoneList><list/></ZoneList>", 0, 0, true, "ZoneList doesn't have a points node!"},
      {"<ZoneList><list><points/><zones><z name='a' color='1;1;1;1'/></zones></list></ZoneList>", 0, 0, true, ""},
      {"<ZoneList><list><points><p value='1;2;3'/></points></list></ZoneList>", 1, 0, true, "Invalid XML node!"},
      // A zone naming a point the list lacks is dropped.
      {"<ZoneList><list><points><p value='1;2;3'/></points><zones>"
       "<z name='far' color='1;1;1;1'><i value='0'/><i value='1'/></z><z name='near' color='1;1;1;1'/>"
       "</zones></list></ZoneList>",
       1, 1, true, "Zone far refers to point 1 of a list of 1 points: zone dropped"},
      {"<ZoneList><list><points><p value='1;2;3'/></points><zones><z name='x'><i value='-1'/></z>"
       "</zones></list></ZoneList>",
       1, 0, false, "Zone x refers to point -1 of a list of 1 points: zone dropped"},
      // No colour, or no name: not an editor's list.
      {"<ZoneList><list><points><p value='1;2;3'/></points><zones><z name='a'/></zones></list></ZoneList>", 1, 1,
       false, ""},
      {"<ZoneList><list><points><p value='1;2;3'/></points><zones><z color='1;1;1;1'/></zones></list></ZoneList>", 1,
       1, false, ""},
  };
  for (const Case& c : cases) {
    const Loaded loaded = Load(c.pText);
    for (const ZoneList* list : {loaded.xRapid.Get(), loaded.xTiny.Get()}) {
      EXPECT_EQ(list->GetPoints().size(), c.iPoints) << c.pText;
      EXPECT_EQ(list->GetZones().size(), c.iZones) << c.pText;
      EXPECT_EQ(list->IsInEditor(), c.bInEditor) << c.pText;
    }
    if (c.pMessage[0] == 0) EXPECT_TRUE(loaded.sLog.empty()) << c.pText;
    else EXPECT_NE(loaded.sLog.find(c.pMessage), std::string::npos) << c.pText << "\n" << loaded.sLog;
  }
  Core::StrongPtr<ZoneList> none(LevelSerializer::LoadZoneList(static_cast<TiXmlElement*>(nullptr)));
  EXPECT_TRUE(none->GetZones().empty());
}

}  // namespace
}  // namespace Arvenne::GameServices
