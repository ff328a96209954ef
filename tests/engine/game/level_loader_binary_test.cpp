#include "engine/game/level_loader_binary.h"

#include <cstring>
#include <functional>
#include <string>

#include "engine/game/level_binary_format.h"
#include "tests/engine/game/level_fixture.h"
#include "tools/level_writer/level_writer.h"

namespace Arvenne::GameServices::LevelTest {
namespace {

using Desc = Core::MemberRegistryDesc;
namespace LB = LevelBinary;

class BinaryLoader : public LevelFixture {
 protected:
  void TearDown() override {
    for (ActorDesc* desc : m_aRoots) Factory().FreeActorDesc(desc);
    m_aRoots.clear();
    LevelFixture::TearDown();
  }

  ActorDesc* Actor(const char* name, uint32_t uid, ActorDesc* parent = nullptr, uint32_t loadId = 0) {
    ActorDesc* desc = Factory().AllocateActorDesc();
    desc->m_sName = String(name);
    desc->m_uiUID = uid;
    desc->m_uiSelectiveLoadId = loadId;
    if (parent != nullptr) {
      desc->m_pParent = parent;
      parent->m_oChildren.push_back(ActorDesc::ChildPair(uid, desc));
    } else {
      m_aRoots.push_back(desc);
    }
    return desc;
  }

  static ComponentDesc* AddComponent(ActorDesc* actor, StringId type) {
    ComponentDesc* desc = ObjectFactory::GetInstance()->AllocateComponentDesc();
    desc->m_TypeName = type;
    actor->m_oComponents.push_back(desc);
    return desc;
  }

  static void SetValue(Desc& desc, const char* name, const char* value) {
    auto* property = static_cast<Desc::GenericProperty*>(desc.GetOrCreatePropertyType(StringId(name), Desc::Property::PT_Generic));
    property->value = String(value);
  }

  std::string Bake(const Game::ZoneList* zones = nullptr, bool levelInfo = true, int chunks = 1) {
    Tools::LevelContent content;
    content.oInfo.m_bPresent = levelInfo;
    content.oInfo.m_vBottomLeft = Math::Vector3(1.0f, 2.0f, 3.0f);
    content.oInfo.m_vTileSize = Math::Vector3(64.0f, 64.0f, 0.0f);
    for (int i = 0; i < chunks; ++i) {
      Game::LevelChunkData chunk;
      chunk.m_eType = Game::E_LEVEL_CHUNK_TYPE_TILE;
      chunk.m_oPath = Core::VirtualPath("DATA:/TILE.QLM");
      chunk.m_bShouldBake = true;
      chunk.m_bImposterHasTerrain = true;
      content.aChunks.push_back(chunk);
    }
    content.pZones = zones;
    for (ActorDesc* root : m_aRoots) content.aActors.push_back(root);
    Array<uint8_t> bytes;
    EXPECT_EQ(Tools::LevelWriter::WriteBinary(content, bytes), 0);
    return std::string(reinterpret_cast<const char*>(bytes.data()), size_t(bytes.size()));
  }

  Array<ActorDesc*> m_aRoots;
};

uint32_t U32(const std::string& bytes, size_t at) {
  return LB::ReadU32(reinterpret_cast<const uint8_t*>(bytes.data() + at));
}
void Patch32(std::string& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = char(value >> (8 * i));
}
void Patch16(std::string& bytes, size_t at, uint16_t value) {
  bytes[at] = char(value);
  bytes[at + 1] = char(value >> 8);
}

// Where the sections of a baked file start.
struct Layout {
  explicit Layout(const std::string& bytes)
      : uiStrings(U32(bytes, LB::Header::c_uiStringTableSize)),
        uiActors(LB::c_uiHeaderSize + uiStrings + U32(bytes, LB::Header::c_uiChunkCount) * LB::c_uiChunkRecordSize),
        uiGroups(uiActors + U32(bytes, LB::Header::c_uiActorBytes) + U32(bytes, LB::Header::c_uiDynamicCount) * 9) {}
  size_t Record(int i) const { return uiActors + size_t(i) * LB::c_uiActorRecordSize; }
  size_t ClassHeader() const { return uiGroups + LB::c_uiGroupHeadSize; }
  uint32_t uiStrings;
  size_t uiActors;
  size_t uiGroups;
};

TEST_F(BinaryLoader, HeaderChecks) {
  Actor("a", 1);
  const std::string good = Bake();
  struct Case {
    const char* pName;
    std::function<std::string(std::string)> fnDamage;
    int iResult;
    const char* pReason;  // what the one error logged says
  };
  const Case cases[] = {
      {"magic",
       [](std::string b) {
         b[3] = 'X';
         return b;
       },
       0x1000A, "refused: not a baked level (wrong magic)"},
      {"version",
       [](std::string b) {
         Patch32(b, LB::Header::c_uiVersion, 11);
         return b;
       },
       0x10000, "refused: version 11, where this build reads version"},
      {"short header", [](std::string b) { return b.substr(0, 100); }, 0x10000, "Malformed level"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pName);
    LevelSerializer serializer(&Factory());
    serializer.SetIsOnStack();
    serializer.LoadLevelBegin();
    LevelLoaderBinary loader(&serializer);
    LogCapture log;
    EXPECT_EQ(loader.LoadLevel(MemoryFileOf(c.fnDamage(good)), true), c.iResult);
    EXPECT_FALSE(loader.IsLoaded());
    const std::vector<std::string> errors = log.Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(c.pReason), std::string::npos) << errors[0];
  }
}

TEST_F(BinaryLoader, LevelInformationDefaultsAndChunks) {
  Actor("a", 1);
  LogCapture log;
  m_xSerializer->LoadLevelBegin();
  ASSERT_EQ(m_xSerializer->LoadLevel(MemoryFileOf(Bake(nullptr, false, 2)), true), 0);
  EXPECT_NE(log.Take().find("LevelLoad: missing <levelinfo>"), std::string::npos);
  const LevelInfo* info = m_xSerializer->GetLevelInfo();
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->m_vBottomLeft, Math::Vector3(-512.0f, -512.0f, 0.0f));
  EXPECT_EQ(info->m_vShiftBoundary, Math::Vector3(1024.0f, 1024.0f, 0.0f));
  EXPECT_EQ(info->m_vTileSize, Math::Vector3(1024.0f, 1024.0f, 0.0f));
  ASSERT_EQ(m_xSerializer->GetLevelChunks()->size(), 2);
  const Game::LevelChunkData& chunk = (*m_xSerializer->GetLevelChunks())[1];
  EXPECT_EQ(chunk.m_eType, Game::E_LEVEL_CHUNK_TYPE_TILE);
  EXPECT_EQ(chunk.m_oPath.AsString(), String("DATA:/TILE.QLM"));
  EXPECT_TRUE(chunk.m_bShouldBake);
  EXPECT_FALSE(chunk.m_bHasImposter);
  EXPECT_TRUE(chunk.m_bImposterHasTerrain);
  ASSERT_NE(m_xSerializer->GetZoneList(), nullptr);
  EXPECT_FALSE(m_xSerializer->GetZoneList()->IsInEditor());
}

TEST_F(BinaryLoader, MissingZoneCount) {
  Actor("a", 1);
  const std::string good = Bake();
  LogCapture log;
  m_xSerializer->LoadLevelBegin();
  // An empty zone list is its two counts.
  EXPECT_EQ(m_xSerializer->LoadLevel(MemoryFileOf(good.substr(0, good.size() - 8)), true), 0x10000);
  EXPECT_NE(log.Take().find("Unable to read ZoneList::PointsCount. Please rebuild your level"), std::string::npos);
}

TEST_F(BinaryLoader, DepthsBuildTheTreeAndFlagsMap) {
  ActorDesc* a = Actor("A", 1);
  Actor("B", 2, a);
  Actor("C", 3, a);
  Actor("D", 4);
  std::string bytes = Bake();
  const Layout layout(bytes);
  // Every flag bit set: bits 0 to 2 and 5 mean nothing.
  bytes[layout.Record(0) + LB::ActorRecord::c_uiFlags] = char(0xFF);
  EXPECT_EQ(uint8_t(bytes[layout.Record(1) + LB::ActorRecord::c_uiDepth]), 1);
  EXPECT_EQ(uint8_t(bytes[layout.Record(2) + LB::ActorRecord::c_uiDepth]), 1);
  EXPECT_EQ(uint8_t(bytes[layout.Record(3) + LB::ActorRecord::c_uiDepth]), 0);
  uint8_t flags = 0xFF;
  const Loaded loaded = Load(*m_xSerializer, bytes, [&flags](LevelSerializer& serializer) {
    flags = serializer.GetActorSkeletons()[0]->m_pDesc->m_uiFlags;
  });
  EXPECT_EQ(flags, ActorDesc::E_FLAG_FROZEN | ActorDesc::E_FLAG_STATIC | ActorDesc::E_FLAG_ACCEPTS_CHILDREN |
                       ActorDesc::E_FLAG_LOCKED);
  ASSERT_EQ(loaded.aActors.size(), 4);
  EXPECT_EQ(loaded.aActors[1]->GetParent(), loaded.aActors[0]);
  EXPECT_EQ(loaded.aActors[2]->GetParent(), loaded.aActors[0]);
  EXPECT_FALSE(loaded.aActors[3]->HasParent());
  EXPECT_TRUE(loaded.aActors[0]->IsFrozen());
  EXPECT_TRUE(loaded.aActors[0]->IsLocked());
}

TEST_F(BinaryLoader, RejectedActorsGoWithTheirDescendantsAndComponents) {
  ActorDesc* dropped = Actor("dropped", 1, nullptr, 3);
  ActorDesc* child = Actor("child", 2, dropped, 4);
  ActorDesc* kept = Actor("kept", 3, nullptr, 4);
  SetValue(*AddComponent(dropped, ValuesComponent::TypeName()), "Count", "1");
  SetValue(*AddComponent(child, ValuesComponent::TypeName()), "Count", "2");
  SetValue(*AddComponent(kept, ValuesComponent::TypeName()), "Count", "3");
  const std::string bytes = Bake();
  Factory().SetSelectiveLoadId(Core::Bitfield(0b0100));
  const Loaded loaded = Load(*m_xSerializer, bytes);
  ASSERT_EQ(loaded.iResult, 0);
  ASSERT_EQ(loaded.aActors.size(), 1);
  EXPECT_EQ(loaded.aActors[0]->GetName(), String("kept"));
  ASSERT_NE(loaded.aActors[0]->GetComponent<ValuesComponent>(), nullptr);
  EXPECT_EQ(loaded.aActors[0]->GetComponent<ValuesComponent>()->m_iCount, 3);
}

TEST_F(BinaryLoader, AbsentNestedDescriptionsKeepTheNamesAfterThem) {
  ActorDesc* full = Actor("full", 1);
  ActorDesc* partial = Actor("partial", 2);
  ComponentDesc* first = AddComponent(full, ValuesComponent::TypeName());
  Desc::MemberRegistryProperty nested(StringId("Nested"));
  nested.desc = Core::MemberRegistryDescFactory::MakeMemberRegistryDesc();
  SetValue(*nested.desc, "Value", "5");
  first->AddProperty(nested);
  Desc::MultiMemberRegistryProperty items(StringId("Items"));
  for (const char* value : {"1", "2"}) {
    Desc* item = Core::MemberRegistryDescFactory::MakeMemberRegistryDesc();
    SetValue(*item, "Value", value);
    items.descs.push_back(item);
  }
  first->AddProperty(items);
  ComponentDesc* second = AddComponent(partial, ValuesComponent::TypeName());
  second->AddProperty(items);
  SetValue(*second, "Label", "p");
  const Loaded loaded = Load(*m_xSerializer, Bake(), [](LevelSerializer& serializer) {
    const ComponentDesc* read = serializer.GetActorSkeletons()[1]->m_pDesc->m_oComponents[0];
    EXPECT_EQ(read->GetProperty(StringId("Nested")), nullptr);
    const Desc::Property* list = read->GetProperty(StringId("Items"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->type, Desc::Property::PT_MultiRegistry);
  });
  ASSERT_EQ(loaded.aActors.size(), 2);
  const auto* values = loaded.aActors[1]->GetComponent<ValuesComponent>();
  ASSERT_NE(values, nullptr);
  EXPECT_EQ(values->m_oItems.size(), 2);
  EXPECT_EQ(values->m_sLabel, String("p"));
  EXPECT_EQ(loaded.aActors[0]->GetComponent<ValuesComponent>()->m_oNested.m_iValue, 5);
}

TEST_F(BinaryLoader, SlicesReadWhatReadingAllReads) {
  Game::ZoneList zones;
  zones.SetIsOnStack();
  zones.AddPoint(Math::Vector3(0.0f));
  zones.AddPoint(Math::Vector3(1.0f, 0.0f, 0.0f));
  auto* zone = new Game::Zone(&zones);
  zones.AddZone(zone);
  zone->AddIndex(1);
  for (uint32_t i = 1; i <= 1500; ++i) {
    ActorDesc* actor = Actor(("a" + std::to_string(i)).c_str(), i);
    SetValue(*AddComponent(actor, ValuesComponent::TypeName()), "Count", std::to_string(i).c_str());
    if (i % 3 == 0) SetValue(*AddComponent(actor, OtherComponent::TypeName()), "Level", "1");
  }
  const std::string bytes = Bake(&zones);
  auto read = [&](bool all, int* calls) {
    m_xSerializer->LoadLevelBegin();
    EXPECT_EQ(m_xSerializer->LoadLevel(MemoryFileOf(bytes), all), 0);
    ILevelLoader* loader = m_xSerializer->GetLevelLoader();
    *calls = 0;
    while (loader->HasPendingActors()) {
      ++*calls;
      loader->ContinueActors();
    }
    EXPECT_TRUE(m_xSerializer->IsLevelLoaded());
    Tools::LevelContent content;
    Tools::LevelWriter::FromSerializer(*m_xSerializer, content);
    EXPECT_EQ(content.pZones != nullptr ? content.pZones->GetZones().size() : 0, 1);
    String text;
    Tools::LevelWriter::WriteXml(content, text);
    EndLoad(*m_xSerializer);
    return std::string(text.c_str());
  };
  int allCalls = 0, sliceCalls = 0;
  const std::string all = read(true, &allCalls);
  const std::string sliced = read(false, &sliceCalls);
  EXPECT_EQ(allCalls, 0);
  // 1500 actors: 3 slices; 2000 components: 4 slices, the first with the
  // last actors.
  EXPECT_EQ(sliceCalls, 6);
  EXPECT_EQ(sliced, all);
  EXPECT_NE(all.find("a1500"), std::string::npos);
}

TEST_F(BinaryLoader, MalformedFiles) {
  ActorDesc* root = Actor("root", 1);
  ActorDesc* middle = Actor("middle", 2, root);
  Actor("leaf", 3, middle);
  SetValue(*AddComponent(root, ValuesComponent::TypeName()), "Count", "4");
  SetValue(*AddComponent(middle, ValuesComponent::TypeName()), "Count", "5");
  Game::ZoneList zones;
  zones.SetIsOnStack();
  for (int i = 0; i < 3; ++i) zones.AddPoint(Math::Vector3(float(i)));
  auto* zone = new Game::Zone(&zones);
  zones.AddZone(zone);
  zone->AddIndex(2);
  const std::string good = Bake(&zones);
  const Layout layout(good);
  ASSERT_EQ(Load(*m_xSerializer, good).aActors.size(), 3);
  EndLoad(*m_xSerializer);

  struct Case {
    const char* pWhat;
    std::function<void(std::string&)> fnDamage;
  };
  const size_t classHeader = layout.ClassHeader();
  const size_t firstInstance = classHeader + LB::c_uiClassHeaderSize + 4 * (U32(good, classHeader + 4) & 0xFFFF);
  const Case cases[] = {
      {"string table outside the file", [](std::string& b) { Patch32(b, LB::Header::c_uiStringTableSize, 0xFFFFFF00u); }},
      {"string table not terminated", [&](std::string& b) { b[LB::c_uiHeaderSize + layout.uiStrings - 1] = 'x'; }},
      {"chunk records outside the file", [](std::string& b) { Patch32(b, LB::Header::c_uiChunkCount, 0x10000000u); }},
      {"actor records outside the file", [&](std::string& b) { b.resize(layout.Record(1)); }},
      {"actor count", [](std::string& b) { Patch32(b, LB::Header::c_uiActorCount, 1000); }},
      {"largest depth", [](std::string& b) { Patch32(b, LB::Header::c_uiMaxDepth, 0xFFFFFFFFu); }},
      {"largest name count", [](std::string& b) { Patch32(b, LB::Header::c_uiMaxNames, 0x40000000u); }},
      {"dynamic property tables outside the file", [](std::string& b) { Patch32(b, LB::Header::c_uiDynamicCount, 0x10000000u); }},
      {"component group count", [](std::string& b) { Patch32(b, LB::Header::c_uiGroupCount, 0x10000000u); }},
      {"actor name", [&](std::string& b) { Patch32(b, layout.Record(0) + LB::ActorRecord::c_uiName, layout.uiStrings); }},
      {"descendants outside the actor records",
       [&](std::string& b) { Patch32(b, layout.Record(1) + LB::ActorRecord::c_uiDescendantBytes, 69 * 5); }},
      {"depth skips a level", [&](std::string& b) { Patch16(b, layout.Record(1) + LB::ActorRecord::c_uiDepth, 2); }},
      {"depth above the largest depth", [&](std::string& b) { Patch16(b, layout.Record(2) + LB::ActorRecord::c_uiDepth, 3); }},
      {"actor outside its parent",
       [&](std::string& b) { Patch32(b, layout.Record(0) + LB::ActorRecord::c_uiDescendantBytes, 69); }},
      {"negative child count", [&](std::string& b) { Patch32(b, layout.Record(0) + LB::ActorRecord::c_uiChildCount, 0xFFFFFFFFu); }},
      {"name count above the largest", [](std::string& b) { Patch32(b, LB::Header::c_uiMaxNames, 0); }},
      {"more values than names", [&](std::string& b) { Patch16(b, classHeader + 6, 9); }},
      {"negative count", [&](std::string& b) { Patch16(b, classHeader + 12, 0x8000); }},
      {"component group outside the file", [&](std::string& b) { Patch32(b, layout.uiGroups + 4, 0x7FFFFFFFu); }},
      {"component block outside its group", [&](std::string& b) { Patch32(b, firstInstance + 4, 0x7FFFFFFFu); }},
      {"component block size", [&](std::string& b) { Patch32(b, firstInstance + 4, U32(b, firstInstance + 4) + 4); }},
      {"class name", [&](std::string& b) { Patch32(b, classHeader, 0x7FFFFFFFu); }},
      {"zone index names no point", [](std::string& b) { Patch32(b, b.size() - 4, 3); }},
      {"zone name outside the file", [](std::string& b) { Patch32(b, b.size() - 12, 0x7FFFFFFFu); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pWhat);
    std::string bytes = good;
    c.fnDamage(bytes);
    LogCapture log;
    m_xSerializer->LoadLevelBegin();
    EXPECT_EQ(m_xSerializer->LoadLevel(MemoryFileOf(bytes), true), 0x10000);
    EXPECT_NE(log.Take().find(std::string("Malformed level DATA:/LEVEL.QLM: ") + c.pWhat), std::string::npos);
    EndLoad(*m_xSerializer);
  }
}

TEST_F(BinaryLoader, NestingAndDynamicRanges) {
  ActorDesc* deep = Actor("deep", 1);
  ComponentDesc* component = AddComponent(deep, ValuesComponent::TypeName());
  Desc* level = component;
  for (int i = 0; i < LB::c_iMaxNesting + 2; ++i) {
    Desc::MemberRegistryProperty nested(StringId("Nested"));
    nested.desc = Core::MemberRegistryDescFactory::MakeMemberRegistryDesc();
    level->AddProperty(nested);
    level = static_cast<Desc::MemberRegistryProperty*>(level->GetProperty(StringId("Nested")))->desc;
  }
  {
    LogCapture log;
    m_xSerializer->LoadLevelBegin();
    EXPECT_EQ(m_xSerializer->LoadLevel(MemoryFileOf(Bake()), true), 0x10000);
    EXPECT_NE(log.Take().find("nesting too deep"), std::string::npos);
    EndLoad(*m_xSerializer);
  }
  component->RemoveProperty(component->GetProperty(StringId("Nested")));
  Desc::DynamicProperty dynamic(StringId("Extra"));
  dynamic.type = Core::Variant::VT_Float;
  dynamic.value = String("2.5");
  component->AddDynamicProperty(dynamic);
  std::string bytes = Bake();
  const Layout layout(bytes);
  ASSERT_EQ(U32(bytes, layout.ClassHeader() + 4) & 0xFFFF, 0u);
  // No names: the block is the dynamic range alone.
  const size_t range = layout.ClassHeader() + LB::c_uiClassHeaderSize + 8;
  EXPECT_EQ(U32(bytes, range + 4), 1u);
  const Loaded loaded = Load(*m_xSerializer, bytes);
  ASSERT_EQ(loaded.aActors.size(), 1);
  const auto* values = loaded.aActors[0]->GetComponent<ValuesComponent>();
  ASSERT_NE(values, nullptr);
  ASSERT_EQ(values->m_oDynamic.count("Extra"), 1u);
  EXPECT_EQ(values->m_oDynamic.at("Extra").GetType(), Core::Variant::VT_Float);
  EndLoad(*m_xSerializer);
  Patch32(bytes, range + 4, 2);
  LogCapture log;
  m_xSerializer->LoadLevelBegin();
  EXPECT_EQ(m_xSerializer->LoadLevel(MemoryFileOf(bytes), true), 0x10000);
  EXPECT_NE(log.Take().find("dynamic range"), std::string::npos);
}

}  // namespace
}  // namespace Arvenne::GameServices::LevelTest
