#include <string>

#include "tests/engine/game/level_fixture.h"

namespace Arvenne::GameServices::LevelTest {
namespace {

using Archetypes = LevelFixture;

std::string Values() { return ValuesComponent::TypeName().c_str(); }
std::string Other() { return OtherComponent::TypeName().c_str(); }

std::string Component(const std::string& type, const std::string& props) {
  return "<c class=\"" + type + "\"><props>" + props + "</props></c>";
}

std::string Prop(const char* name, const char* value) {
  return std::string("<prop name=\"") + name + "\" value=\"" + value + "\"/>";
}

const Core::MemberRegistryDesc::GenericProperty* Generic(const ComponentDesc* desc, const char* name) {
  return desc == nullptr ? nullptr
                         : static_cast<const Core::MemberRegistryDesc::GenericProperty*>(desc->GetProperty(StringId(name)));
}

TEST_F(Archetypes, ComponentArchetypeFiles) {
  Put("ARCHETYPES/COMPONENTS.QLA",
      "<a><components>" + Component(Values(), Prop("Label", "game") + Prop("Speed", "2")) + "</components></a>");
  // Without the engine's file the game's is not read.
  EXPECT_FALSE(LevelSerializer::LoadLevelArchetypes());
  EXPECT_EQ(Factory().GetComponentArchetype(ValuesComponent::TypeName()), nullptr);

  Put("COMMON/ENGINE/ARCHETYPES/COMPONENTS.QLA",
      "<a><components>" + Component(Values(), Prop("Count", "1") + Prop("Label", "engine")) + "</components></a>");
  EXPECT_TRUE(LevelSerializer::LoadLevelArchetypes());
  const ComponentDesc* archetype = Factory().GetComponentArchetype(ValuesComponent::TypeName());
  ASSERT_NE(archetype, nullptr);
  EXPECT_EQ(Generic(archetype, "Count")->value, String("1"));
  EXPECT_EQ(Generic(archetype, "Label")->value, String("game"));
  EXPECT_EQ(Generic(archetype, "Speed")->value, String("2"));

  LogCapture log;
  Put("ARCHETYPES/COMPONENTS.QLA", "<!-- nothing -->");
  EXPECT_FALSE(LevelSerializer::LoadComponentArchetypes(Core::VirtualPath("ARCHETYPES:/COMPONENTS.QLA")));
  EXPECT_NE(log.Take().find("Invalid prefab file ARCHETYPES:/COMPONENTS.QLA"), std::string::npos);
  Put("ARCHETYPES/COMPONENTS.QLA", "<a><nothing/></a>");
  EXPECT_FALSE(LevelSerializer::LoadComponentArchetypes(Core::VirtualPath("ARCHETYPES:/COMPONENTS.QLA")));
}

TEST_F(Archetypes, ActorArchetypeFiles) {
  Put("DATA/P/BASE.QLA", R"(<actor uid="10" name="Base"><actor uid="11" name="Arm"/></actor>)");
  Put("DATA/P/DERIVED.QLA", R"(<actor uid="20" name="Derived" instanceof="DATA:/P/BASE.QLA">
      <actor uid="21" parentuid="11" name="ArmOverride"/><actor uid="22" name="Extra" parentuid="22"/></actor>)");
  const ActorDesc* derived = ActorDesc::GetActorArchetype(StringId("DATA:/P/DERIVED.QLA"));
  ASSERT_NE(derived, nullptr);
  EXPECT_TRUE(derived->IsArchetypeRoot());
  EXPECT_EQ(derived->m_sName, String("DATA:/P/DERIVED.QLA"));
  const ActorDesc* base = ActorDesc::GetActorArchetype(StringId("DATA:/P/BASE.QLA"));
  ASSERT_EQ(derived->m_pArchetype, base);
  ASSERT_EQ(derived->m_oChildren.size(), 2);
  // A parentuid naming a sub-actor of the parent's archetype takes it.
  EXPECT_EQ(derived->m_oChildren[0].second->m_pArchetype, base->m_oChildren[0].second);
  EXPECT_EQ(derived->m_oChildren[1].second->m_pArchetype, nullptr);

  // Both instanceof and parentuid: instanceof wins.
  Put("DATA/P/BOTH.QLA", R"(<actor uid="30" name="Both" instanceof="DATA:/P/BASE.QLA">
      <actor uid="31" parentuid="11" instanceof="DATA:/P/DERIVED.QLA"/></actor>)");
  const ActorDesc* both = ActorDesc::GetActorArchetype(StringId("DATA:/P/BOTH.QLA"));
  ASSERT_NE(both, nullptr);
  EXPECT_EQ(both->m_oChildren[0].second->m_pArchetype, derived);

  // Two spellings of one file are two archetypes.
  const ActorDesc* again = ActorDesc::GetActorArchetype(StringId("data:/p/base.qla"));
  ASSERT_NE(again, nullptr);
  EXPECT_NE(again, base);
}

TEST_F(Archetypes, FailuresOfActorArchetypes) {
  struct Case {
    const char* pPath;
    const char* pText;
    const char* pMessage;
  };
  const Case cases[] = {
      {"DATA:/P/MISMATCH.QLA",
       R"(<actor uid="1" name="M" instanceof="DATA:/P/ARM.QLA"><actor uid="2" parentuid="77" name="Ghost"/></actor>)",
       "Actor Ghost with parentuid 77 defined in M did not match with a corresponding uid in archetype DATA:/P/ARM.QLA"},
      {"DATA:/P/PARSE.QLA", "<actor uid=\"1\"", "Error parsing Archetype DATA:/P/PARSE.QLA"},
      {"DATA:/P/EMPTY.QLA", "<!-- empty -->", "Invalid prefab file DATA:/P/EMPTY.QLA"},
      {"DATA:/P/SELF.QLA", R"(<actor uid="1" name="S" instanceof="DATA:/P/SELF.QLA"/>)",
       "Archetype DATA:/P/SELF.QLA is an instance of itself"},
      {"DATA:/P/LOOP_A.QLA", R"(<actor uid="1" name="A"><actor uid="2" instanceof="DATA:/P/LOOP_B.QLA"/></actor>)",
       "Archetype DATA:/P/LOOP_A.QLA is an instance of itself"},
  };
  Put("DATA/P/ARM.QLA", R"(<actor uid="10" name="Arm"><actor uid="11" name="Hand"/></actor>)");
  Put("DATA/P/LOOP_B.QLA", R"(<actor uid="1" name="B" instanceof="DATA:/P/LOOP_A.QLA"/>)");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pPath);
    Put(std::string(c.pPath).replace(0, 6, "DATA/"), c.pText);
    LogCapture log;
    EXPECT_EQ(ActorDesc::GetActorArchetype(StringId(c.pPath)), nullptr);
    const std::string text = log.Take();
    EXPECT_NE(text.find(c.pMessage), std::string::npos) << text;
    EXPECT_NE(text.find(std::string("GetActorArchetype failed with the following resource : ") + c.pPath),
              std::string::npos);
  }
}

class Prefabs : public LevelFixture {
 protected:
  void SetUp() override {
    LevelFixture::SetUp();
    Put("DATA/PREFABS/LAMP.QLA",
        R"(<actor uid="100" name="Lamp"><components>)" +
            Component(Values(), Prop("Count", "7") + Prop("Label", "lamp")) + Component(Other(), Prop("Level", "3")) +
            R"(</components>
            <actor uid="101" name="Bulb"><Position value="0;0;2"/><components>)" +
            Component(Values(), Prop("Count", "1")) + R"(</components></actor>
            <actor uid="102" name="Base"/>
            <actor uid="103" name="Glow" instanceof="DATA:/PREFABS/GLOW.QLA"/></actor>)");
    Put("DATA/PREFABS/GLOW.QLA", R"(<actor uid="200" name="Glow"><actor uid="201" name="Halo"/></actor>)");
  }
};

TEST_F(Prefabs, InstancesBringTheirSubActors) {
  LogCapture log;
  const Loaded loaded = Load(*m_xSerializer, R"(<level><actors>
    <actor uid="1" name="lamp1" instanceof="DATA:/PREFABS/LAMP.QLA">
      <IgnoredChildren><c uid="102"/></IgnoredChildren>
      <IgnoredComponents><c class=")" + Other() + R"("/></IgnoredComponents>
      <actor parentuid="101" uid="50" name="BulbX"><Position value="1;1;1"/></actor>
      <actor parentuid="999" uid="51" name="nowhere"><actor uid="52" name="lost"/></actor>
    </actor>
    <actor uid="2" name="after"/></actors></level>)");
  ASSERT_EQ(loaded.iResult, 0);
  const std::string text = log.Take();
  EXPECT_NE(text.find("Sub Actor 999 was not found in parent 1 (lamp1)'s prefab and will not be loaded"),
            std::string::npos);
  ASSERT_EQ(loaded.aActors.size(), 5);
  Actor* lamp = loaded.aActors[0];
  // The instance's components come from the prefab.
  auto* values = lamp->GetComponent<ValuesComponent>();
  ASSERT_NE(values, nullptr);
  EXPECT_EQ(values->m_iCount, 7);
  EXPECT_EQ(lamp->GetComponent<OtherComponent>(), nullptr);
  const Actor::ActorList& children = lamp->GetChildrenList();
  ASSERT_EQ(children.size(), 2);
  EXPECT_EQ(children[0]->GetName(), String("BulbX"));
  EXPECT_EQ(children[0]->GetUID(), 50u);
  EXPECT_EQ(children[0]->GetPos(), Math::Vector3(1.0f, 1.0f, 1.0f));
  ASSERT_NE(children[0]->GetComponent<ValuesComponent>(), nullptr);
  EXPECT_EQ(children[0]->GetComponent<ValuesComponent>()->m_iCount, 1);
  EXPECT_EQ(children[1]->GetName(), String("Glow"));
  ASSERT_EQ(children[1]->GetChildrenList().size(), 1);
  EXPECT_EQ(children[1]->GetChildrenList()[0]->GetName(), String("Halo"));
  EXPECT_EQ(loaded.sText.find("lost"), std::string::npos);
  EXPECT_EQ(loaded.sText.find("Base"), std::string::npos);
}

TEST_F(Prefabs, FailedOverrideDropsItsSubActors) {
  LogCapture log;
  const Loaded loaded = Load(*m_xSerializer, R"(<level><actors>
    <actor uid="3" name="lamp2" instanceof="DATA:/PREFABS/LAMP.QLA">
      <actor parentuid="103" uid="60" name="GlowBad"><Position value="bad"/></actor>
      <actor uid="61" name="own"><actor uid="62" name="ownchild"/></actor>
    </actor>
    <actor uid="4" name="last"/></actors></level>)",
                                 [](LevelSerializer& serializer) {
                                   // Skeleton indices stay those of the array.
                                   const ActorSkeletonArray& skeletons = serializer.GetActorSkeletons();
                                   for (int i = 0; i < skeletons.size(); ++i) {
                                     EXPECT_EQ(skeletons[i]->m_iIndex, i);
                                     EXPECT_LT(skeletons[i]->m_iParentIndex, i);
                                   }
                                 });
  ASSERT_EQ(loaded.iResult, 0);
  EXPECT_NE(log.Take().find("Actor 60 (GlowBad) is no longer valid and will not be loaded"), std::string::npos);
  EXPECT_EQ(loaded.sText.find("Glow"), std::string::npos);
  EXPECT_EQ(loaded.sText.find("Halo"), std::string::npos);
  ASSERT_EQ(loaded.aActors.size(), 6);
  Actor* lamp = loaded.aActors[0];
  ASSERT_EQ(lamp->GetChildrenList().size(), 3);
  EXPECT_EQ(lamp->GetChildrenList()[2]->GetName(), String("own"));
  ASSERT_EQ(lamp->GetChildrenList()[2]->GetChildrenList().size(), 1);
  EXPECT_EQ(lamp->GetChildrenList()[2]->GetChildrenList()[0]->GetName(), String("ownchild"));
  EXPECT_FALSE(loaded.aActors[5]->HasParent());
  EXPECT_EQ(loaded.aActors[5]->GetName(), String("last"));
}

TEST_F(Prefabs, AnOverrideKeepingTheSubActorsUidIsLinkedOnce) {
  const Loaded loaded = Load(*m_xSerializer, R"(<level><actors><actor uid="6" name="lamp" instanceof="DATA:/PREFABS/LAMP.QLA">
      <actor parentuid="102" uid="102" name="SameUid"/></actor></actors></level>)",
                             [](LevelSerializer& serializer) {
                               const ActorDesc* lamp = serializer.GetActorSkeletons()[0]->m_pDesc;
                               EXPECT_EQ(lamp->m_oChildren.size(), 3);
                             });
  ASSERT_EQ(loaded.iResult, 0);
  ASSERT_EQ(loaded.aActors[0]->GetChildrenList().size(), 3);
  EXPECT_EQ(loaded.aActors[0]->GetChildrenList()[1]->GetName(), String("SameUid"));
}

TEST_F(Prefabs, APrefabChildIsAddedOnce) {
  Put("DATA/PREFABS/DUP.QLA", R"(<actor uid="300" name="Dup"><actor uid="7" name="x"/><actor uid="7" name="y"/></actor>)");
  LogCapture log;
  const Loaded loaded =
      Load(*m_xSerializer, R"(<level><actors><actor uid="5" name="dup1" instanceof="DATA:/PREFABS/DUP.QLA"/></actors></level>)");
  EXPECT_NE(log.Take().find("In Actor Desc 5 (dup1) trying to add prefab child 7(y) twice"), std::string::npos);
  EXPECT_EQ(loaded.aActors.size(), 2);
}

TEST_F(Prefabs, AMissingPrefabRejectsTheInstance) {
  LogCapture log;
  const Loaded loaded = Load(*m_xSerializer, R"(<level><actors><actor uid="8" name="ghost" instanceof="DATA:/NONE.QLA">
      <actor uid="9" name="under"/></actor><actor uid="10" name="kept"/></actors></level>)");
  ASSERT_EQ(loaded.aActors.size(), 1);
  EXPECT_NE(log.Take().find("Actor 8 (ghost) is no longer valid and will not be loaded"), std::string::npos);
}

}  // namespace
}  // namespace Arvenne::GameServices::LevelTest
