#include "engine/gameservices/component_catalogue.h"

#include <cstring>

#include "engine/core/log.h"

namespace Arvenne::GameServices {

const char* const ComponentCatalogue::s_apTypeNames[c_iClassCount] = {
    // "PathFind"
    "Arvenne::Game::NavMeshBuildSettings",
    "Arvenne::Game::PathfindHelper",
    "Arvenne::Game::OffMeshLinkManager",
    "Arvenne::Game::OffMeshLink",
    // "Graphics"
    "Arvenne::GameServices::Mesh",
    "Arvenne::GameServices::AnimAutomate",
    "Arvenne::GameServices::SmoothAnimAutomate",
    "Arvenne::GameServices::IESSkinsetComponent",
    "Arvenne::GameServices::OmniLight",
    "Arvenne::GameServices::SpotLight",
    "Arvenne::GameServices::DirectionalLight",
    "Arvenne::GameServices::SunSettings",
    "Arvenne::GameServices::AmbientLight",
    "Arvenne::GameServices::ColorGrading",
    "Arvenne::GameServices::LightShaker",
    // "Physics"
    "Arvenne::GameServices::RigidBody",
    "Arvenne::GameServices::BreakableRigidBody",
    "Arvenne::GameServices::SphereCollider",
    "Arvenne::GameServices::BoxCollider",
    "Arvenne::GameServices::CapsuleCollider",
    "Arvenne::GameServices::PlaneCollider",
    "Arvenne::GameServices::MeshCollider",
    "Arvenne::GameServices::HeightFieldCollider",
    "Arvenne::GameServices::RoadCollider",
    "Arvenne::GameServices::SplineMeshSkinnerCollider",
    "Arvenne::GameServices::PhysicsCharacterController",
    "Arvenne::GameServices::PhysicsSettings",
    "Arvenne::GameServices::RagDoll",
    "Arvenne::GameServices::ClothTemplate",
    "Arvenne::GameServices::Cloth",
    "Arvenne::GameServices::CarDeformer",
    "Arvenne::GameServices::ConvexCollider",
    // "Graphics"
    "Arvenne::GameServices::Sky",
    "Arvenne::GameServices::DynamicSky",
    "Arvenne::GameServices::FreeCamera",
    "Arvenne::GameServices::TriggerBase",
    "Arvenne::GameServices::Trigger",
    "Arvenne::GameServices::Probe",
    "Arvenne::GameServices::AmbientCubeSettings",
    "Arvenne::Game::IntelSSAOSettings",
    "Arvenne::GameServices::Vignette",
    "Arvenne::GameServices::RGBShift",
    "Arvenne::GameServices::Sharpen",
    "Arvenne::GameServices::WeatherSettings",
    "Arvenne::GameServices::RainOcclusionBox",
    "Arvenne::GameServices::FogSettings",
    "Arvenne::GameServices::LakeComponent",
    "Arvenne::GameServices::OceanComponent",
    "Arvenne::GameServices::TreeComponent",
    "Arvenne::GameServices::LensFlareSettings",
    "Arvenne::GameServices::LensFlareComponent",
    "Arvenne::GameServices::CloudShadowSettings",
    "Arvenne::GameServices::CloudShadowComponent",
    "Arvenne::GameServices::DecalComponent",
    "Arvenne::GameServices::SpawnableDecal",
    "Arvenne::GameServices::RoadComponent",
    "Arvenne::GameServices::ProceduralRoadComponent",
    "Arvenne::GameServices::RoadMetadata",
    "Arvenne::GameServices::SplineMeshSkinnerComponent",
    "Arvenne::GameServices::RoadControlPoint",
    "Arvenne::GameServices::ProceduralRoadControlPoint",
    "Arvenne::GameServices::ProceduralRoadCrossRoad",
    "Arvenne::GameServices::RoadPreset",
    "Arvenne::GameServices::RoadPresetApplicator",
    "Arvenne::GameServices::ProceduralRoundaboutComponent",
    "Arvenne::GameServices::PlatformSettingsPC",
    "Arvenne::GameServices::PlatformSettingsPS4",
    "Arvenne::GameServices::PlatformSettingsXBoxOne",
    "Arvenne::GameServices::PlatformSettingsSwitch",
    "Arvenne::GameServices::SimpleForwardView",
    "Arvenne::GameServices::HDRSettings",
    "Arvenne::GameServices::CullerSettings",
    "Arvenne::GameServices::TriggeringType",
    "Arvenne::GameServices::OccluderComponent",
    "Arvenne::GameServices::LUAComponent",
    "Arvenne::GameServices::ScriptTriggerAction",
    "Arvenne::GameServices::MeshTextureAnimComponent",
    "Arvenne::GameServices::EnvironmentSettings",
    "Arvenne::GameServices::EnvironmentSettingsTrigger",
    "Arvenne::GameServices::StartStopActorTrigger",
    // "HUD"
    "Arvenne::GameServices::HudItemContainer",
    "Arvenne::GameServices::HudPanel",
    "Arvenne::GameServices::FlashComponent",
    "Arvenne::GameServices::FlashBank",
    "Arvenne::GameServices::HudTextLabel",
    "Arvenne::GameServices::HudBox",
    "Arvenne::GameServices::HudGauge",
    "Arvenne::GameServices::HudLineChart",
    "Arvenne::GameServices::HudMetaLabel",
    "Arvenne::GameServices::HudList3DLinked",
    "Arvenne::GameServices::HudList3DPlaced",
    // "Graphics"
    "Arvenne::GameServices::Animation",
    "Arvenne::GameServices::IKTest",
    "Arvenne::GameServices::AnimatorController",
    "Arvenne::GameServices::HHParticlesComponent",
    "Arvenne::GameServices::HHParticleAttractorComponent",
    // "Sound"
    "Arvenne::GameServices::AmbientSound",
    "Arvenne::GameServices::BankSound",
    "Arvenne::GameServices::SoundListener3D",
    "Arvenne::GameServices::SoundEventBank",
    "Arvenne::GameServices::AmbientSoundEvent",
    // "Graphics"
    "Arvenne::GameServices::SnapToGround",
    "Arvenne::GameServices::Spline",
    "Arvenne::GameServices::SplineControlPoint",
    "Arvenne::GameServices::SplineSpawner",
    "Arvenne::GameServices::SplineAtom",
    "Arvenne::GameServices::SplineMagnet",
    "Arvenne::Game::MeshSplineInstancer",
    "Arvenne::Game::MeshSplineAtom",
    "Arvenne::GameServices::HeightmapComponent",
    "Arvenne::GameServices::TerrainLayerComponent",
    "Arvenne::Game::GenericInstanceSpawnerComponent",
    "Arvenne::Game::GenericInstanceComponent",
    "Arvenne::Game::WindComponent",
    "Arvenne::GameServices::Bloom",
    "Arvenne::GameServices::DayTime",
    "Arvenne::GameServices::DayTimeSet",
    "Arvenne::GameServices::DayTimeStarter",
    "Arvenne::GameServices::Effector",
    "Arvenne::GameServices::PublicComponent",
    "Arvenne::GameServices::PublicAnimationBankComponent",
    "Arvenne::GameServices::PublicTexturesAnimationBankComponent",
    "Arvenne::GameServices::PublicGraphicBankComponent",
    "Arvenne::GameServices::DistrictGeneratorBankComponent",
    "Arvenne::GameServices::ParcelComponent",
    "Arvenne::GameServices::ResourcePreloader",
    "Arvenne::GameServices::CameraAnimation",
    "Arvenne::GameServices::CameraAnimationSequencer",
    "Arvenne::GameServices::PreviewableCamera",
    "Arvenne::GameServices::CameraDof",
    // "Misc"
    "Arvenne::GameServices::TileSpawner",
    "Arvenne::GameServices::OsmComponent",
};

// "Graphics" comes back four times: every group sets its category again.
const ComponentCatalogue::Group ComponentCatalogue::s_aGroups[c_iGroupCount] = {
    {"PathFind", 0, 4},
    {"Graphics", 4, 11},
    {"Physics", 15, 17},
    {"Graphics", 32, 48},
    {"HUD", 80, 11},
    {"Graphics", 91, 5},
    {"Sound", 96, 5},
    {"Graphics", 101, 29},
    {"Misc", 130, 2},
};

namespace {

// Zero-initialised before any start-up code runs, so registrations may come
// in any order of the static constructors.
ComponentRegistrationFunction* Functions() {
  static ComponentRegistrationFunction s_apFunctions[ComponentCatalogue::c_iClassCount] = {};
  return s_apFunctions;
}

Array<const char*>& RefusedNames() {
  static Array<const char*> s_aRefused;
  return s_aRefused;
}

void LogOutsideCatalogue(const char* typeName) {
  QV_LOG_ERROR(Core::LOG_GAME, "Arvenne::GameServices::ComponentCatalogue::Register",
               "Component %s is not in the engine's component catalogue: not registered", typeName);
}

}  // namespace

int ComponentCatalogue::IndexOf(const char* typeName) {
  if (typeName == nullptr) return -1;
  for (int i = 0; i < c_iClassCount; ++i)
    if (std::strcmp(s_apTypeNames[i], typeName) == 0) return i;
  return -1;
}

const char* ComponentCatalogue::GetCategory(const char* typeName) {
  const int index = IndexOf(typeName);
  if (index < 0) return nullptr;
  for (const Group& group : s_aGroups)
    if (index >= group.iFirst && index < group.iFirst + group.iCount) return group.pCategory;
  return nullptr;
}

bool ComponentCatalogue::Register(const char* typeName, ComponentRegistrationFunction function) {
  const int index = IndexOf(typeName);
  if (index < 0) {
    const char* name = typeName != nullptr ? typeName : "(null)";
    LogOutsideCatalogue(name);
    RefusedNames().push_back(name);
    return false;
  }
  if (function == nullptr) {
    QV_LOG_ERROR(Core::LOG_GAME, "Arvenne::GameServices::ComponentCatalogue::Register",
                 "No registration function for component %s", typeName);
    return false;
  }
  if (Functions()[index] != nullptr) {
    QV_LOG_ERROR(Core::LOG_GAME, "Arvenne::GameServices::ComponentCatalogue::Register",
                 "Component %s is registered twice", typeName);
    return false;
  }
  Functions()[index] = function;
  return true;
}

ComponentRegistrationFunction ComponentCatalogue::Replace(const char* typeName,
                                                          ComponentRegistrationFunction function) {
  const int index = IndexOf(typeName);
  if (index < 0) {
    LogOutsideCatalogue(typeName != nullptr ? typeName : "(null)");
    return nullptr;
  }
  const ComponentRegistrationFunction previous = Functions()[index];
  Functions()[index] = function;
  return previous;
}

ComponentRegistrationFunction ComponentCatalogue::Find(const char* typeName) {
  const int index = IndexOf(typeName);
  return index >= 0 ? Functions()[index] : nullptr;
}

const Array<const char*>& ComponentCatalogue::GetRefusedNames() { return RefusedNames(); }

void ComponentCatalogue::RegisterAll(ObjectFactory* factory) {
  if (factory == nullptr) return;
  for (const char* name : RefusedNames())
    QV_LOG_ERROR(Core::LOG_GAME, "Arvenne::Game::GameEngine::RegisterComponents",
                 "Component %s is not in the engine's component catalogue: not registered", name);
  for (const Group& group : s_aGroups) {
    factory->SetComponentCategoryName(StringId(group.pCategory, StringId::ST_Copy));
    for (int i = group.iFirst; i < group.iFirst + group.iCount; ++i) {
      const ComponentRegistrationFunction function = Functions()[i];
      if (function != nullptr)
        function(factory);
      else
        QV_LOG_INFO(Core::LOG_GAME, "Arvenne::Game::GameEngine::RegisterComponents",
                    "Component %s not built yet: skipped", s_apTypeNames[i]);
    }
  }
}

}  // namespace Arvenne::GameServices
