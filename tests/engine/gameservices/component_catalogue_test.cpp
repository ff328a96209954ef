// The engine's component catalogue: its fixed table, the order and
// categories in which RegisterComponents runs the registrations, the classes
// registered for real, and the names it refuses.
#include "engine/gameservices/component_catalogue.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/engine/gameservices/gameservices_fixture.h"
#include "tests/support/log_capture.h"

namespace Arvenne::GameServices::Test {
namespace {

struct ExpectedGroup {
  const char* pCategory;
  std::vector<const char*> aNames;
};

// The catalogue as the engine's documentation gives it.
const std::vector<ExpectedGroup>& ExpectedCatalogue() {
  static const std::vector<ExpectedGroup> s_aGroups = {
    {"PathFind",
     {
      "Arvenne::Game::NavMeshBuildSettings", "Arvenne::Game::PathfindHelper",
      "Arvenne::Game::OffMeshLinkManager", "Arvenne::Game::OffMeshLink"}},
    {"Graphics",
     {
      "Arvenne::GameServices::Mesh", "Arvenne::GameServices::AnimAutomate",
      "Arvenne::GameServices::SmoothAnimAutomate", "Arvenne::GameServices::IESSkinsetComponent",
      "Arvenne::GameServices::OmniLight", "Arvenne::GameServices::SpotLight",
      "Arvenne::GameServices::DirectionalLight", "Arvenne::GameServices::SunSettings",
      "Arvenne::GameServices::AmbientLight", "Arvenne::GameServices::ColorGrading",
      "Arvenne::GameServices::LightShaker"}},
    {"Physics",
     {
      "Arvenne::GameServices::RigidBody", "Arvenne::GameServices::BreakableRigidBody",
      "Arvenne::GameServices::SphereCollider", "Arvenne::GameServices::BoxCollider",
      "Arvenne::GameServices::CapsuleCollider", "Arvenne::GameServices::PlaneCollider",
      "Arvenne::GameServices::MeshCollider", "Arvenne::GameServices::HeightFieldCollider",
      "Arvenne::GameServices::RoadCollider", "Arvenne::GameServices::SplineMeshSkinnerCollider",
      "Arvenne::GameServices::PhysicsCharacterController", "Arvenne::GameServices::PhysicsSettings",
      "Arvenne::GameServices::RagDoll", "Arvenne::GameServices::ClothTemplate", "Arvenne::GameServices::Cloth",
      "Arvenne::GameServices::CarDeformer", "Arvenne::GameServices::ConvexCollider"}},
    {"Graphics",
     {
      "Arvenne::GameServices::Sky", "Arvenne::GameServices::DynamicSky", "Arvenne::GameServices::FreeCamera",
      "Arvenne::GameServices::TriggerBase", "Arvenne::GameServices::Trigger", "Arvenne::GameServices::Probe",
      "Arvenne::GameServices::AmbientCubeSettings", "Arvenne::Game::IntelSSAOSettings",
      "Arvenne::GameServices::Vignette", "Arvenne::GameServices::RGBShift", "Arvenne::GameServices::Sharpen",
      "Arvenne::GameServices::WeatherSettings", "Arvenne::GameServices::RainOcclusionBox",
      "Arvenne::GameServices::FogSettings", "Arvenne::GameServices::LakeComponent",
      "Arvenne::GameServices::OceanComponent", "Arvenne::GameServices::TreeComponent",
      "Arvenne::GameServices::LensFlareSettings", "Arvenne::GameServices::LensFlareComponent",
      "Arvenne::GameServices::CloudShadowSettings", "Arvenne::GameServices::CloudShadowComponent",
      "Arvenne::GameServices::DecalComponent", "Arvenne::GameServices::SpawnableDecal",
      "Arvenne::GameServices::RoadComponent", "Arvenne::GameServices::ProceduralRoadComponent",
      "Arvenne::GameServices::RoadMetadata", "Arvenne::GameServices::SplineMeshSkinnerComponent",
      "Arvenne::GameServices::RoadControlPoint", "Arvenne::GameServices::ProceduralRoadControlPoint",
      "Arvenne::GameServices::ProceduralRoadCrossRoad", "Arvenne::GameServices::RoadPreset",
      "Arvenne::GameServices::RoadPresetApplicator", "Arvenne::GameServices::ProceduralRoundaboutComponent",
      "Arvenne::GameServices::PlatformSettingsPC", "Arvenne::GameServices::PlatformSettingsPS4",
      "Arvenne::GameServices::PlatformSettingsXBoxOne", "Arvenne::GameServices::PlatformSettingsSwitch",
      "Arvenne::GameServices::SimpleForwardView", "Arvenne::GameServices::HDRSettings",
      "Arvenne::GameServices::CullerSettings", "Arvenne::GameServices::TriggeringType",
      "Arvenne::GameServices::OccluderComponent", "Arvenne::GameServices::LUAComponent",
      "Arvenne::GameServices::ScriptTriggerAction", "Arvenne::GameServices::MeshTextureAnimComponent",
      "Arvenne::GameServices::EnvironmentSettings", "Arvenne::GameServices::EnvironmentSettingsTrigger",
      "Arvenne::GameServices::StartStopActorTrigger"}},
    {"HUD",
     {
      "Arvenne::GameServices::HudItemContainer", "Arvenne::GameServices::HudPanel",
      "Arvenne::GameServices::FlashComponent", "Arvenne::GameServices::FlashBank",
      "Arvenne::GameServices::HudTextLabel", "Arvenne::GameServices::HudBox",
      "Arvenne::GameServices::HudGauge", "Arvenne::GameServices::HudLineChart",
      "Arvenne::GameServices::HudMetaLabel", "Arvenne::GameServices::HudList3DLinked",
      "Arvenne::GameServices::HudList3DPlaced"}},
    {"Graphics",
     {
      "Arvenne::GameServices::Animation", "Arvenne::GameServices::IKTest",
      "Arvenne::GameServices::AnimatorController", "Arvenne::GameServices::HHParticlesComponent",
      "Arvenne::GameServices::HHParticleAttractorComponent"}},
    {"Sound",
     {
      "Arvenne::GameServices::AmbientSound", "Arvenne::GameServices::BankSound",
      "Arvenne::GameServices::SoundListener3D", "Arvenne::GameServices::SoundEventBank",
      "Arvenne::GameServices::AmbientSoundEvent"}},
    {"Graphics",
     {
      "Arvenne::GameServices::SnapToGround", "Arvenne::GameServices::Spline",
      "Arvenne::GameServices::SplineControlPoint", "Arvenne::GameServices::SplineSpawner",
      "Arvenne::GameServices::SplineAtom", "Arvenne::GameServices::SplineMagnet",
      "Arvenne::Game::MeshSplineInstancer", "Arvenne::Game::MeshSplineAtom",
      "Arvenne::GameServices::HeightmapComponent", "Arvenne::GameServices::TerrainLayerComponent",
      "Arvenne::Game::GenericInstanceSpawnerComponent", "Arvenne::Game::GenericInstanceComponent",
      "Arvenne::Game::WindComponent", "Arvenne::GameServices::Bloom", "Arvenne::GameServices::DayTime",
      "Arvenne::GameServices::DayTimeSet", "Arvenne::GameServices::DayTimeStarter",
      "Arvenne::GameServices::Effector", "Arvenne::GameServices::PublicComponent",
      "Arvenne::GameServices::PublicAnimationBankComponent",
      "Arvenne::GameServices::PublicTexturesAnimationBankComponent",
      "Arvenne::GameServices::PublicGraphicBankComponent",
      "Arvenne::GameServices::DistrictGeneratorBankComponent", "Arvenne::GameServices::ParcelComponent",
      "Arvenne::GameServices::ResourcePreloader", "Arvenne::GameServices::CameraAnimation",
      "Arvenne::GameServices::CameraAnimationSequencer", "Arvenne::GameServices::PreviewableCamera",
      "Arvenne::GameServices::CameraDof"}},
    {"Misc",
     {
      "Arvenne::GameServices::TileSpawner", "Arvenne::GameServices::OsmComponent"}},
  };
  return s_aGroups;
}

// What each recording registration saw: its position and the factory's
// category at the time.
std::vector<std::pair<int, std::string>>& Calls() {
  static std::vector<std::pair<int, std::string>> s_aCalls;
  return s_aCalls;
}

template <int I>
void RecordRegistration(ObjectFactory* factory) {
  Calls().emplace_back(I, factory->GetComponentCategoryName().c_str());
}

// Puts a recording registration in place of every class of the catalogue
// for the life of the object.
class RecordingCatalogue {
 public:
  RecordingCatalogue() { Install(std::make_integer_sequence<int, ComponentCatalogue::c_iClassCount>()); }
  ~RecordingCatalogue() {
    for (int i = ComponentCatalogue::c_iClassCount - 1; i >= 0; --i)
      ComponentCatalogue::Replace(ComponentCatalogue::GetTypeNames()[i], m_aPrevious[i]);
  }

 private:
  template <int... I>
  void Install(std::integer_sequence<int, I...>) {
    ((m_aPrevious[I] = ComponentCatalogue::Replace(ComponentCatalogue::GetTypeNames()[I], &RecordRegistration<I>)), ...);
  }
  ComponentRegistrationFunction m_aPrevious[ComponentCatalogue::c_iClassCount] = {};
};

class ComponentCatalogueTest : public GameServicesFixture {
 protected:
  void SetUp() override {
    GameServicesFixture::SetUp();
    Calls().clear();
  }
};

TEST(ComponentCatalogueTableTest, TheTableHoldsTheDocumentedGroupsClassesAndCategoriesInOrder) {
  const std::vector<ExpectedGroup>& expected = ExpectedCatalogue();
  ASSERT_EQ(static_cast<int>(expected.size()), ComponentCatalogue::c_iGroupCount);
  int position = 0;
  for (int g = 0; g < ComponentCatalogue::c_iGroupCount; ++g) {
    const ComponentCatalogue::Group& group = ComponentCatalogue::GetGroups()[g];
    EXPECT_STREQ(group.pCategory, expected[g].pCategory) << "group " << g;
    EXPECT_EQ(group.iFirst, position) << "group " << g;
    ASSERT_EQ(group.iCount, static_cast<int>(expected[g].aNames.size())) << "group " << g;
    for (const char* name : expected[g].aNames) {
      EXPECT_STREQ(ComponentCatalogue::GetTypeNames()[position], name) << "position " << position;
      EXPECT_EQ(ComponentCatalogue::IndexOf(name), position);
      EXPECT_STREQ(ComponentCatalogue::GetCategory(name), expected[g].pCategory);
      ++position;
    }
  }
  EXPECT_EQ(position, ComponentCatalogue::c_iClassCount);
  EXPECT_EQ(ComponentCatalogue::IndexOf("Arvenne::GameServices::Component"), -1);
  EXPECT_EQ(ComponentCatalogue::IndexOf(nullptr), -1);
}

TEST_F(ComponentCatalogueTest, RegistrationsRunInCatalogueOrderUnderTheirGroupsCategory) {
  RecordingCatalogue recording;
  Factory().SetComponentCategoryName(StringId("Before"));
  ComponentCatalogue::RegisterAll(&Factory());

  ASSERT_EQ(static_cast<int>(Calls().size()), ComponentCatalogue::c_iClassCount);
  for (int i = 0; i < ComponentCatalogue::c_iClassCount; ++i) {
    EXPECT_EQ(Calls()[i].first, i);
    EXPECT_EQ(Calls()[i].second, ComponentCatalogue::GetCategory(ComponentCatalogue::GetTypeNames()[i]));
  }
  const auto categoryOf = [](const char* name) { return Calls()[ComponentCatalogue::IndexOf(name)].second; };
  EXPECT_EQ(categoryOf("Arvenne::GameServices::RigidBody"), "Physics");
  EXPECT_EQ(categoryOf("Arvenne::GameServices::AmbientSound"), "Sound");
  EXPECT_EQ(categoryOf("Arvenne::GameServices::OsmComponent"), "Misc");
  EXPECT_EQ(categoryOf("Arvenne::GameServices::HudGauge"), "HUD");
  EXPECT_EQ(categoryOf("Arvenne::GameServices::CullerSettings"), "Graphics");
  EXPECT_EQ(Factory().GetComponentCategoryName(), StringId("Misc"));
}

TEST_F(ComponentCatalogueTest, ANullFactoryRegistersNothingAndLeavesTheCategory) {
  RecordingCatalogue recording;
  Factory().SetComponentCategoryName(StringId("Before"));
  ComponentCatalogue::RegisterAll(nullptr);
  EXPECT_TRUE(Calls().empty());
  EXPECT_EQ(Factory().GetComponentCategoryName(), StringId("Before"));
}

TEST_F(ComponentCatalogueTest, BuiltClassesAreRegisteredAndTheOthersLoggedAsSkipped) {
  const int before = Factory().GetRegisteredComponentCreators().size();
  LogCapture log;
  ComponentCatalogue::RegisterAll(&Factory());
  const std::string text = log.Take();

  int built = 0;
  for (int i = 0; i < ComponentCatalogue::c_iClassCount; ++i) {
    const char* name = ComponentCatalogue::GetTypeNames()[i];
    const std::string skipped = std::string("Component ") + name + " not built yet: skipped";
    if (ComponentCatalogue::Find(name) != nullptr) {
      ++built;
      GenericComponentCreator* creator = Factory().GetComponentCreator(StringId(name));
      ASSERT_NE(creator, nullptr) << name;
      EXPECT_EQ(creator->GetCategoryName(), StringId(ComponentCatalogue::GetCategory(name))) << name;
      EXPECT_EQ(text.find(skipped), std::string::npos) << name;
    } else {
      EXPECT_EQ(Factory().GetComponentCreator(StringId(name)), nullptr) << name;
      EXPECT_NE(text.find(skipped), std::string::npos) << name;
    }
  }
  EXPECT_EQ(Factory().GetRegisteredComponentCreators().size(), before + built);
  // The classes of this area register themselves beside their classes.
  EXPECT_NE(ComponentCatalogue::Find("Arvenne::GameServices::CullerSettings"), nullptr);
  EXPECT_NE(ComponentCatalogue::Find("Arvenne::GameServices::LUAComponent"), nullptr);
}

void NeverRun(ObjectFactory*) { ADD_FAILURE() << "a refused registration ran"; }

TEST_F(ComponentCatalogueTest, NamesOutsideTheTableAndSecondRegistrationsAreRefusedWithAnError) {
  LogCapture log;
  const int refused = ComponentCatalogue::GetRefusedNames().size();
  EXPECT_FALSE(ComponentCatalogue::Register("Arvenne::GameServices::NotInTheCatalogue", &NeverRun));
  ASSERT_EQ(ComponentCatalogue::GetRefusedNames().size(), refused + 1);
  EXPECT_STREQ(ComponentCatalogue::GetRefusedNames().back(), "Arvenne::GameServices::NotInTheCatalogue");
  EXPECT_FALSE(ComponentCatalogue::Register("Arvenne::GameServices::CullerSettings", &NeverRun));
  EXPECT_FALSE(ComponentCatalogue::Register("Arvenne::GameServices::RigidBody", nullptr));
  EXPECT_EQ(ComponentCatalogue::Replace("Arvenne::GameServices::NotInTheCatalogue", &NeverRun), nullptr);
  EXPECT_EQ(log.Errors().size(), 4u);

  // The walk reports the refused name again, once the engine's log is open.
  log.Clear();
  ComponentCatalogue::RegisterAll(&Factory());
  ASSERT_FALSE(log.Errors().empty());
  EXPECT_NE(log.Errors().back().find("Arvenne::GameServices::NotInTheCatalogue"), std::string::npos);
}

TEST_F(ComponentCatalogueTest, AScopedRegistrationIsPutBackAtTheEndOfItsScope) {
  const char* name = "Arvenne::GameServices::CullerSettings";
  const ComponentRegistrationFunction real = ComponentCatalogue::Find(name);
  ASSERT_NE(real, nullptr);
  {
    ScopedComponentRegistration scoped(name, &RecordRegistration<0>);
    EXPECT_EQ(ComponentCatalogue::Find(name), &RecordRegistration<0>);
  }
  EXPECT_EQ(ComponentCatalogue::Find(name), real);
}

}  // namespace
}  // namespace Arvenne::GameServices::Test
