// Every enumeration's name table: its rows in order (value, name,
// description, data), its terminator, and the conversions by name and by
// value in both directions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/audio_enums.h"
#include "engine/devtools/cloud_manager.h"
#include "engine/reflection/runtime_platform.h"
#include "engine/game/game_enums.h"
#include "engine/game/network_enums.h"
#include "engine/game/terrain_ux_enums.h"
#include "engine/gameservices/gameservices_enums.h"
#include "engine/input/input_enums.h"
#include "engine/renderer/graphics_enums.h"

using namespace Arvenne;
using namespace Arvenne::Core;

namespace {

struct Expected {
  int value;
  std::string name;
  std::string description;  // empty with `same` set: as the name
  uint64_t data = 0;
  bool same = true;
};
using Rows = std::vector<Expected>;

Expected R(int value, const char* name, const char* description = nullptr, uint64_t data = 0) {
  return {value, name, description ? description : name, data, description == nullptr};
}
// Rows numbered from `first`, names as descriptions.
Rows Names(std::initializer_list<const char*> names, int first = 0) {
  Rows rows;
  for (const char* n : names) rows.push_back(R(first++, n));
  return rows;
}
Rows Mask(std::initializer_list<const char*> flags) {
  Rows rows;
  int bit = 0;
  for (const char* f : flags) {
    rows.push_back({bit, f, f, uint64_t(1) << bit});
    rows.push_back({int32_t(uint32_t(1) << bit), std::string(f) + "_FLAG", std::string(f) + "_FLAG"});
    rows.push_back({bit, std::string(f) + "_IMPL", std::string(f) + "_IMPL"});
    ++bit;
  }
  return rows;
}

struct Table {
  const char* name;
  const StringEnumerator* (*start)();
  uint32_t (*count)();
  Rows rows;
  int terminator;
};

#define T(Class) #Class, &Class::GetStart, &Class::GetCount
#define T_PAD &GamePadDeviceControlId::GetStart, &GamePadDeviceControlId::GetCount
#define T_KEY &KeyboardDeviceControlId::GetStart, &KeyboardDeviceControlId::GetCount

std::vector<Table> AllTables() {
  using namespace Arvenne::Game;
  using namespace Arvenne::GameServices;
  using namespace Arvenne::Graphics;
  using namespace Arvenne::Input;
  Rows selective = Mask({"Flag01", "Flag02", "Flag03", "Flag04", "Flag05", "Flag06", "Flag07", "Flag08",
                         "Flag09", "Flag10", "Flag11", "Flag12", "Flag13", "Flag14", "Flag15", "Flag16",
                         "Flag17", "Flag18", "Flag19", "Flag20", "Flag21", "Flag22", "Flag23", "Flag24",
                         "Flag25", "Flag26", "Flag27", "Flag28", "Reserve1", "Reserve2", "Reserve3", "NotInRuntime"});
  Rows splineSlots = Names({"Main", "Left", "Right", "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10",
                            "11", "12", "13", "14", "15", "16", "17", "18", "19", "20"},
                           -1);
  Rows pointer = {R(0, "I_ICI_POINTER_MOUSE_X", "Mouse X"), R(1, "I_ICI_POINTER_MOUSE_Y", "Mouse Y"),
                  R(2, "I_ICI_POINTER_LEFT_CLICK", "Left Click"), R(3, "I_ICI_POINTER_RIGHT_CLICK", "Right Click"),
                  R(4, "I_ICI_POINTER_MIDDLE_CLICK", "Middle Click")};
  const char* buttons[] = {"04", "05", "06", "07", "08", "09", "10", "11", "12", "13", "14", "15", "16"};
  for (int n = 4; n <= 16; ++n) {
    const std::string id = "I_ICI_POINTER_BUTTON" + std::to_string(n);
    pointer.push_back({n + 1, id, std::string("Button_") + buttons[n - 4]});
  }
  pointer.push_back(R(18, "I_ICI_POINTER_SLIDER1", "Slider 1"));
  pointer.push_back(R(19, "I_ICI_POINTER_SLIDER2", "Slider 2"));
  Rows axes;
  const char* axisNames[] = {"AxislX", "AxislY", "AxislZ", "AxislRx", "AxislRy", "AxislRz", "rglSlider0",
                             "rglSlider1", "AxislVX", "AxislVY", "AxislVZ", "AxislVRx", "AxislVRy", "AxislVRz",
                             "rglVSlider0", "rglVSlider1", "AxislAX", "AxislAY", "AxislAZ", "AxislARx", "AxislARy",
                             "AxislARz", "rglASlider0", "rglASlider1", "AxislFX", "AxislFY", "AxislFZ", "AxislFRx",
                             "AxislFRy", "AxislFRz", "rglFSlider0", "rglFSlider1"};
  const uint64_t offsets[] = {0,   4,   8,   12,  16,  20,  24,  28,  176, 180, 184, 188, 192, 196, 200, 204,
                              208, 212, 216, 220, 224, 228, 232, 236, 240, 244, 248, 252, 256, 260, 264, 268};
  for (int i = 0; i < 32; ++i) axes.push_back({i, axisNames[i], axisNames[i], offsets[i]});

  return {
      {T(ActorMask), Mask({"Default", "Decal", "Probes"}), 3},
      {T(SelectiveLoadMask), selective, 32},
      {T(CameraAnimation::TargetMode), Names({"None", "Follow actor", "Follow actor (overridable)"}), 3},
      {T(CameraAnimation::SpaceMode), Names({"World", "Local"}), 2},
      {T(CollisionGroup),
       Mask({"Default", "RigidBody", "Player", "BreakableNoPlayer", "Decal", "Breakable", "Terrain", "Spline",
             "Unused4", "Cloth", "RespawnTrigger", "Trigger", "None", "Unused5", "Unused6", "Unused7",
             "BreakableRigidBody", "BreakableRigidBodyNoInter", "ClothRoad", "AITRAINER"}),
       20},
      {T(ParticleLightingMode), Names({"Manual", "Sun"}), 2},
      {T(EnvironmentSettings::FadeBehaviorType), Names({"FadeInOut", "FadeInOnly"}), 2},
      {T(PauseLoopMode), {R(0, "NONE", "None"), R(1, "PAUSE", "Pause"), R(2, "LOOP", "Loop")}, 3},
      {T(FpsInfoLevel), Names({"Hide", "Classic", "Advanced", "Advanced Maximum"}), 4},
      {T(LaunchMode),
       Names({"None", "LoadLevel", "BakeLevel", "BuildLevel", "PathTest", "RaceTest", "AITrainerTest", "VehicleTest"}),
       8},
      {T(OnlineServicePlatform), Names({"Steam", "Epic", ""}), 3},
      {T(HudListType),
       {R(0, "E_GLOBAL", "Global Hud"), R(1, "E_PLAYER_1", "Player1 Hud"), R(2, "E_PLAYER_2", "Player2 Hud"),
        R(3, "E_PLAYER_3", "Player3 Hud"), R(4, "E_PLAYER_4", "Player4 Hud"), R(5, "E_3D_LIST", "3D Transformed"),
        R(6, "E_PARENT", "Parent")},
       7},
      {T(HudListId),
       {R(0, "E_GLOBAL", "Global Hud"), R(1, "E_PLAYER_1", "Player1 Hud"), R(2, "E_PLAYER_2", "Player2 Hud"),
        R(3, "E_PLAYER_3", "Player3 Hud"), R(4, "E_PLAYER_4", "Player4 Hud")},
       5},
      {T(HudGaugeResizeMode), {R(0, "stretch", "Stretch"), R(1, "crop", "Crop"), R(2, "material", "Material")}, 3},
      {T(HudGaugeDirection),
       {R(0, "right", "Right to left"), R(1, "left", "Left to right"), R(2, "bottom", "Bottom to top"),
        R(3, "top", "Top to bottom")},
       4},
      {T(SubsplineAlignment), Names({"Center", "Left", "Right"}), 3},
      {T(RoadMetadata::Type), Names({"Standard", "ElevatedHighway", "Tunnel"}), 3},
      {T(DynamicResolutionMode), Names({"Off", "Manual", "Auto", "Spike", "Sinus"}), 5},
      {T(DynamicResolutionAxis), Names({"Horizontal", "Vertical", "Both"}), 3},
      {T(DynamicResolutionLog), Names({"Never", "Always", "Auto"}), 3},
      {T(RigidBodyType), Names({"Static", "Dynamic", "Kinematic"}), 3},
      {T(FrictionCombinedMode), Names({"Average", "Min", "Multiply", "Max"}), 4},
      {T(SplineMeshSlot), splineSlots, 23},
      {T(Trigger::TriggerCondition), Mask({"EnterTrigger", "ExitTrigger"}), 2},
      {T(WeatherParticleType), {R(0, "rain", "Rain"), R(1, "floating", "Floating Particles")}, 2},
      {T(GISFXType),
       Names({"None", "Aloevera", "Azalea", "Azalea Western", "Branch", "Bush", "Bamboo", "Banana", "Bush Snow",
              "Cactus", "Colza", "Coquelicot", "DeadTree", "Fern", "FernBush", "Fern Autumn", "Grass", "Heather",
              "Noisetier", "Malaysian Bush", "Malaysian Tea", "Mucuna", "Bramblebush", "Bramblebush_02",
              "BroomSnakeWeed_01", "BroomSnakeWeed_02", "Rosemary", "Rainier Bush", "Sequoia Shrub", "Siberian Bush",
              "Japanese Bush", "Prickly Pear Cactus", "Sagebrush", "SunFlower", "JapanFlower Red",
              "JapanFlower DarkBlue", "JapanFlower Yellow", "JapanFlower Purple", "JapanFlower White",
              "JapanFlower Blue", "Bellflower"}),
       41},
      {T(InstanceCategory), Names({"Big", "Medium", "Small", "Other"}), 4},
      {T(NetworkEventSendingcondition), Names({"All", "Other", "Host", "Me", "PlayerSlot"}), 5},
      {T(NetPlayerType), Names({"All", "Actor", "Spectator"}), 3},
      {T(eNetStates),
       Names({"None", "NetworkInitializing", "NetworkInitialized", "SearchingRoom", "CreatingRoom", "JoiningRoom",
              "SearchingMergingRoom", "JoiningMergingRoom", "CreatingMergingRoom", "JoiningMergedRoom", "InLobby",
              "InRace", "GameResults", "LobbyDisconnecting", "NetworkExiting"}),
       15},
      {T(eNetError),
       [] {
         Rows rows = Names({"NoError", "NetworkAvailability", "NetworkInitializing", "NetworkExiting",
                            "ServiceAccessRestricted", "ServiceAccess", "Banned", "PatchExists", "Login", "Logoff",
                            "RatingRestricted", "VoiceChatRestricted", "SearchServer", "ConnectServer", "SearchWorld",
                            "ConnectWorld", "LeaveRoom", "NoRoomFound", "SearchRoom", "CreateRoom"});
         for (const Expected& e : Names({"JoinRoom", "RoomDead", "RoomFull", "RoomVanished", "Signout",
                                         "CableDisconnected", "Kicked"},
                                        21))
           rows.push_back(e);
         return rows;
       }(),
       28},
      {T(SnapshotPriority), Names({"Low", "Medium", "High"}), 3},
      {T(SynchronisationEvents), Names({"LobbyReady", "RaceFinished", "LevelLoadingFinished", "GameResultReady"}), 4},
      {T(eNetStatesResult), Names({"Running", "Done", "TimeOut", "Error", "Canceled"}), 5},
      {T(NetworkNatType), Names({"Open", "Moderate", "Strict", "Unknown"}), 4},
      {T(RoomParameterComparison),
       Names({"EqualToOrLessThan", "LessThan", "Equal", "GreaterThan", "EqualToOrGreaterThan", "NotEqual"}), 6},
      {T(eInternalPacketType),
       Names({"AllSlots", "OneSlot", "KickPlayer", "UpdateRoomParameter", "GameVersion", "Event", "Snapshot",
              "AllSynchroPoints", "SynchroPointReady", "GameplayBitstream"}),
       10},
      {T(Terrain::DebugShowMode),
       Names({"None", "Show Debug Complexity", "Show Debug Triplanar", "Show Color Map", "Show Debug Mask",
              "Show Debug Biome"}),
       6},
      {T(Terrain::GraphicsQuality), Names({"Low", "Default"}), 2},
      {T(EditableLabelState), Names({"hovered", "selected", "validated"}), 3},
      {T(UxAnimation::UxAnimationType), Names({"intro", "outro"}), 2},
      {T(UxMessageBoxInputMode),
       {R(1, "None"), R(2, "Ok"), R(4, "Cancel"), R(8, "Secondary"), R(6, "OkCancel"), R(14, "OkSecondaryCancel")},
       15},
      {T(UxWidget::EWidgetStates), Names({"default"}), 1},
      {T(UxAlignment), Names({"Top/Left", "Center", "Bottom/Right"}), 3},
      {T(UxFitMode), Names({"None", "Horizontal", "Vertical", "Horizontal/Vertical", "Multiline + fit"}), 5},
      {T(Audio::AudioBus), Names({"music", "fx", "voice", "gui"}), 4},
      {T(Audio::ReverbPreset),
       Names({"Off", "Generic", "PaddedCell", "Room", "BathRoom", "LivingRoom", "StoneRoom", "Auditorium",
              "ConcertHall", "Cave", "Arena", "Hangar", "CarpettedHallway", "Hallway", "StoneCorridor", "Alley",
              "Forest", "City", "Montain", "Quarry", "Plain", "ParkingLot", "SewerPipe", "UnderWater", "Last"}),
       25},
      {T(CMSessionState), Names({"eUnused", "eUnderOperation", "eTerminationRequested"}), 3},
      {T(CMMode), Names({"eNone", "eSendDatas", "eRetrieveDatas"}), 3},
      {T(CMSendState),
       Names({"eNone", "eSendTokenRequest", "eWaitToken", "eTokenReceived", "eSendFilePart", "eWaitFilePartReceipt"}),
       6},
      {T(CMRetrieveState),
       Names({"eNone", "eSendFilesListRequest", "eWaitFilesList", "eFilesListReceived", "eWaitFilePartReceipt"}), 5},
      {T(Core::Platform),
       {R(0, "PC"), R(1, "PS4", "PlayStation 4"), R(2, "XBOXONE", "Xbox One"), R(3, "SWITCH", "Switch"),
        R(4, "PS5", "PlayStation 5"), R(5, "SCARLETT", "Scarlett")},
       6},
      {T(VisualizerMode),
       Names({"Default", "RenderTargets", "Wireframe", "WireFill", "ShadingModel", "Normals", "Albedo", "Metalness",
              "Roughness", "SpecularIntensity", "SelfIllum", "Occlusion", "ClearCoat", "SubsurfaceColor", "SSAO",
              "DecalOverdraw", "AlphaOverdraw", "ParticulesOverdraw", "ExposureHeat", "FogHeight", "MotionVectors",
              "SSR", "Depth", "UVRatio"}),
       24},
      {T(ShadowFrustumMode), Names({"Full Cascade", "Minimal Cascade Aligned", "Optimal Convex Envelope"}), 3},
      {T(HudBlendMode),
       Names({"BLEND_NORMAL", "BLEND_LAYER", "BLEND_MULTIPLY", "BLEND_SCREEN", "BLEND_LIGHTEN", "BLEND_DARKEN",
              "BLEND_DIFFERENCE", "BLEND_ADD", "BLEND_SUBTRACT", "BLEND_INVERT", "BLEND_ALPHA", "BLEND_ERASE",
              "BLEND_OVERLAY", "BLEND_HARDLIGHT", "BLEND_COLOR", "NO_BLEND", "BLEND_MASK", "BLEND_MASKCHILD",
              "BLEND_DOUBLE_MULTIPLY", "BLEND_NORMAL_WRAP", "BLEND_ADD_WRAP"}),
       21},
      {T(HudColorMode),
       {R(0, "RGBA", "Merge parent RGBA"), R(1, "RGB", "Merge parent RGB"), R(2, "A", "Merge parent A"),
        R(3, "None", "No merge")},
       4},
      {T(HudProjectionMode),
       {R(0, "E_NONE", "None"), R(1, "E_FACING_CAMERA", "Facing Camera"), R(2, "E_PROJECTION", "Projection"),
        R(3, "E_CAMERA_ORIENTED", "Camera Oriented")},
       4},
      {T(Pivot),
       {R(0, "E_PIVOT_CENTER", "Center"), R(1, "E_PIVOT_LEFT", "Left"), R(2, "E_PIVOT_RIGHT", "Right"), R(3, "3"),
        R(4, "E_PIVOT_TOP", "Top"), R(5, "E_PIVOT_TOP_LEFT", "Top Left"), R(6, "E_PIVOT_TOP_RIGHT", "Top Right"),
        R(7, "7"), R(8, "E_PIVOT_BOTTOM", "Bottom"), R(9, "E_PIVOT_BOTTOM_LEFT", "Bottom Left"),
        R(10, "E_PIVOT_BOTTOM_RIGHT", "Bottom Right")},
       11},
      {T(HorizontalTextAlign),
       {R(0, "E_HORIZONTAL_TEXT_ALIGN_LEFT", "Left"), R(1, "E_HORIZONTAL_TEXT_ALIGN_RIGHT", "Right"),
        R(2, "E_HORIZONTAL_TEXT_ALIGN_CENTER", "Center"), R(3, "E_HORIZONTAL_TEXT_ALIGN_DEFAULT", "Default")},
       4},
      {T(VerticalTextAlign),
       {R(0, "E_VERTICAL_TEXT_ALIGN_TOP", "Top"), R(1, "E_VERTICAL_TEXT_ALIGN_BOTTOM", "Bottom"),
        R(2, "E_VERTICAL_TEXT_ALIGN_CENTER", "Center")},
       3},
      {T(ChartStyle), Names({"Line", "Fill", "Histogram"}), 3},
      {T(ImGUITheme), Names({"Dark", "Light"}), 2},
      {T(DrawCallStatsMode),
       Names({"Off", "TotalPerNode", "TotalPerPass", "PerDrawPerNode", "TotalPerNodeAndMaterial"}), 5},
      {T(AntiAliasing), Names({"off", "FXAA", "TAA", "FXAA_TAA"}), 4},
      {T(ScreenMode), Names({"Windowed", "Fullscreen", "Borderless"}), 3},
      {T(TextureFilterSetting), Names({"None", "Point", "Linear", "Anisotropic"}), 4},
      {T(OceanQuality), Names({"Low", "Medium", "High"}), 3},
      {T(ExpandMaskMode), Names({"Disabled", "Compute", "Pixel"}), 3},
      {T(ExposureMode), Names({"Manual", "LuminanceMean", "SemiAutomatic", "Automatic"}), 4},
      {T(ToneMapperMode), Names({"None", "Filmic", "ACES"}), 3},
      {T(CubemapViewMode), Names({"Cubic", "Equirectangular"}), 2},
      {T(NormalsTexViewMode), Names({"Raw", "Converted"}), 2},
      {T(LensArtefactType), Names({"Halo", "Sun", "Flare"}), 3},
      {T(LensArtefactBlend), Names({"Normal", "Additive", "Multiplicative"}), 3},
      {T(TextureCompressionType),
       {R(0, "RGBA"), R(1, "DXT1"), R(2, "DXT1_NOALPHA"), R(3, "DXT3"), R(4, "DXT5"), R(5, "DXT5_XGXR"),
        R(6, "CTX1"), R(7, "BC4"), R(8, "BC5U"), R(9, "BC5S"), R(10, "BC6H"), R(11, "BC7"),
        R(12, "COMPRESS_ALPHA", "Compressed (with alpha)"), R(13, "COMPRESS_NO_ALPHA", "Compressed (without alpha)"),
        R(14, "NO_COMPRESS_ALPHA", "Uncompressed (with alpha)"),
        R(15, "NO_COMPRESS_NO_ALPHA", "Uncompressed (without alpha)"), R(16, "NORMALS", "Compressed Normals"),
        R(17, "BILLBOARD_NORMALS", "Compressed Billboard Normals"), R(18, "GUI", "Gui"),
        R(19, "GUI_NO_ALPHA", "Gui without alpha"), R(20, "FONT_MONOCHROME", "Font"),
        R(21, "TEXTURE_TERRAIN", "Texture created for terrain"), R(22, "ROAD_MASK", "Road Mask"), R(23, "HDR"),
        R(24, "RGBA_FL16", "RGBA Float16"), R(25, "RGBA_FL32", "RGBA Float32"), R(26, "R_FL32", "R Float32"),
        R(27, "D16", "Depth 16bits"), R(28, "R10B10G10A2", "RGB10 int value and 2bit alpha"), R(29, "D32S8", ""),
        R(30, "TERRAIN_NORMALS_GLOSS", "Terrain normal maps and gloss"), R(31, "COMPRESS_AO", "Compress AO"),
        R(32, "PROBE_DIFF_NRM_IOR", "Probe diffuse or nrm or ior"), R(33, "PROBE_DEPTH", "Probe depth"),
        R(34, "PROBE_REF_IRR", "Probe reflection or irradiance (legacy)"), R(35, "VERTEX_ANIM_POS", "Vertex Anim Pos"),
        R(36, "VERTEX_ANIM_NORMAL", "Vertex Anim Normal"), R(37, "Invalid")},
       38},
      {T(EParticleAttributes),
       Names({"LOD", "CameraPosition", "ZoneSize", "CustomColor", "GrassColor", "MudColor", "IsWood", "IsRock",
              "IsMetal", "IsSand", "IsGravel", "IsDeepSnow", "IsGround", "IsPhysic", "IsSpecialView", "IsTopView",
              "LeftRightAttribute", "DriftLeftRight", "RearFront", "WorldSimulation", "WorldSimulationY",
              "WorldSimulationZ", "Power", "Direction", "SpawnerPosition", "SpeedCar", "Suspension", "WheelRadius",
              "Wind", "Normal", "AmountOfParticles", "WetAndDryBalance", "IsOnGround", "DryAndWetBalance", "IsGrass",
              "IsMud", "Snow", "IsTarmac", "IsDirt", "DeepSnowFactor", "Rocks", "Dust", "Puddle", "IsOffRoad",
              "IsLeaves", "IsSnow", "IsDrifting", "LeftPower", "RightPower", "RightGround", "LeftGround",
              "RightAttribute", "LeftAttribute", "IdLeaves", "Quality", "Speed", "SizeParticles", "Alpha",
              "Turbulence", "Density", "Temperature", "Scale"}),
       62},
      {T(PointerDeviceControlId), pointer, 20},
      {T(DirectInputState), axes, 32},
      {T(WheelFamily), Names({"UNKNOWN", "LOGITECH", "THRUSTMASTER", "FANATEC", "SIMXPERIENCE", "LEOBODNAR", "SIMUCUBE"}),
       7},
      {T(EnumDeviceFamily),
       {R(0, "I_ICF_NONE"), R(1, "I_ICF_KEYBOARD"), R(2, "I_ICF_POINTER"), R(4, "I_ICF_PAD"),
        R(8, "I_ICF_SWITCH_SINGLE_PAD_LEFT"), R(16, "I_ICF_SWITCH_SINGLE_PAD_RIGHT"), R(32, "I_ICF_STEERING_WHEEL"),
        R(64, "I_ICF_STEERING_WHEEL_ADDON"), R(128, "I_ICF_DISPLAY_ADDON"), R(256, "I_ICF_SWITCH_FULL_KEY"),
        R(512, "I_ICF_SWITCH_HANDHELD")},
       513},
      {T(ActionType),
       Names({"E_ACTIONTYPE_REAL", "E_ACTIONTYPE_REALPOSITIF", "E_ACTIONTYPE_JUSTPRESSED", "E_ACTIONTYPE_JUSTRELEASED",
              "E_ACTIONTYPE_REPEAT", "E_ACTIONTYPE_DELAYEDPRESSED", "E_ACTIONTYPE_POINTER"}),
       7},
      {T(BindState), Names({"None", "PressStart", "Main", "PressStartPlayer2", "ManualBind"}), 5},
      {T(CameraModeTransitionType), Names({"E_CAMERAMODE_LINEAR", "E_CAMERAMODE_SINUSOIDAL"}), 2},
  };
}

TEST(StartupNameTables, EveryTableHoldsItsRowsAndConvertsBothWays) {
  for (const Table& table : AllTables()) {
    SCOPED_TRACE(table.name);
    const StringEnumerator* first = table.start();
    const uint32_t count = table.count();
    ASSERT_EQ(count, table.rows.size() + 1);
    for (uint32_t i = 0; i < table.rows.size(); ++i) {
      const Expected& row = table.rows[i];
      SCOPED_TRACE(row.name);
      EXPECT_EQ(first[i].m_iValue, row.value);
      EXPECT_EQ(first[i].m_uiData, row.data);
      EXPECT_STREQ(first[i].m_Name.c_str(), row.name.c_str());
      EXPECT_STREQ(first[i].m_Description.c_str(), row.description.c_str());
      // Value to name: the first row of that value.
      uint32_t firstOfValue = 0;
      while (table.rows[firstOfValue].value != row.value) ++firstOfValue;
      EXPECT_EQ(StringEnumeration::GetIndex(first, count, row.value), firstOfValue);
      // Name to value (empty names are not looked up).
      if (!row.name.empty()) {
        const StringEnumerator* found = StringEnumeration::FindElement(first, count, row.name.c_str());
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->m_iValue, row.value);
      }
    }
    EXPECT_STREQ(first[count - 1].m_Name.c_str(), "The end");
    EXPECT_STREQ(first[count - 1].m_Description.c_str(), "The end");
    EXPECT_EQ(first[count - 1].m_iValue, table.terminator);
  }
}

// The pad and keyboard tables are composed; their rows are checked at the
// edges of each run and where names share a value.
TEST(StartupNameTables, ControlIdentifiersOfPadsAndKeyboards) {
  using namespace Arvenne::Input;
  struct Case {
    const StringEnumerator* (*start)();
    uint32_t (*count)();
    const char* name;
    const char* display;
    int value;
    bool firstOfValue;
  };
  const Case cases[] = {
      {T_PAD, "I_ICI_GAMEPAD_LEFT_STICK_X", "Left X Axis", 0, true},
      {T_PAD, "I_ICI_GAMEPAD_TRIGGER_RIGHT", "Right Trigger", 5, true},
      {T_PAD, "I_ICI_GAMEPAD_AXIS1", "Axis_01", 0, false},
      {T_PAD, "I_ICI_GAMEPAD_AXIS16", "Axis_16", 15, true},
      {T_PAD, "I_ICI_GAMEPAD_RIGHT_PAD_UP", "Y Button", 16, true},
      {T_PAD, "I_ICI_GAMEPAD_RIGHT", "Right Thumb", 25, true},
      {T_PAD, "I_ICI_GAMEPAD_BUTTON1", "Button_01", 16, false},
      {T_PAD, "I_ICI_GAMEPAD_BUTTON128", "Button_128", 143, true},
      {T_PAD, "I_ICI_GAMEPAD_POV_UP", "DPad Up", 144, true},
      {T_PAD, "I_ICI_GAMEPAD_POV_LEFT", "DPad Left", 147, true},
      {T_PAD, "I_ICI_GAMEPAD_POV_2_UP", "DPad 2 Up", 148, true},
      {T_PAD, "I_ICI_GAMEPAD_POV_4_LEFT", "DPad 4 Left", 159, true},
      {T_KEY, "I_ICI_KEYBOARD_ESCAPE", "Esc", 1, true},
      {T_KEY, "I_ICI_KEYBOARD_RSHIFT", "Shift_R", 54, true},
      {T_KEY, "I_ICI_KEYBOARD_NUMPADPERIOD", "Numpad_Period", 83, true},
      {T_KEY, "I_ICI_KEYBOARD_OEM_102", "Angle Bracket", 86, true},
      {T_KEY, "I_ICI_KEYBOARD_MEDIASTOP", "Stop", 164, true},
      {T_KEY, "I_ICI_KEYBOARD_MEDIASELECT", "Media Select", 237, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const StringEnumerator* found = StringEnumeration::FindElement(c.start(), c.count(), c.name);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->m_iValue, c.value);
    EXPECT_STREQ(found->m_Description.c_str(), c.display);
    const uint32_t index = StringEnumeration::GetIndex(c.start(), c.count(), c.value);
    ASSERT_NE(index, StringEnumeration::c_uiInvalidIndex);
    EXPECT_EQ(&c.start()[index] == found, c.firstOfValue);
  }
  EXPECT_EQ(GamePadDeviceControlId::GetCount(), 177u);
  EXPECT_EQ(GamePadDeviceControlId::GetStart()[176].m_iValue, 160);
  EXPECT_EQ(KeyboardDeviceControlId::GetCount(), 145u);
  EXPECT_EQ(KeyboardDeviceControlId::GetStart()[144].m_iValue, 238);
  for (int code : {84, 85})
    EXPECT_EQ(StringEnumeration::GetIndex(KeyboardDeviceControlId::GetStart(), KeyboardDeviceControlId::GetCount(), code),
              StringEnumeration::c_uiInvalidIndex);
}

// Enumeration objects over these tables: value look-ups past the table and the
// empty name.
TEST(StartupNameTables, EnumerationObjectsOverTheTables) {
  EXPECT_EQ(Graphics::Pivot().GetIndex(12), StringEnumeration::c_uiInvalidIndex);
  EXPECT_EQ(Game::eNetError().GetIndex(20), StringEnumeration::c_uiInvalidIndex);
  EXPECT_STREQ(Game::OnlineServicePlatform(2).c_str(), "");
  Game::PauseLoopMode mode;
  ASSERT_TRUE(mode.SetValue("pause"));
  EXPECT_STREQ(mode.GetDescription(), "Pause");
  EXPECT_EQ(GameServices::SplineMeshSlot().GetIndex(-1), 0u);
  EXPECT_EQ(GameServices::SplineMeshSlot().GetIndex(2), 3u);
}

}  // namespace
