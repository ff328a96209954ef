#include "engine/gameservices/gameservices_enums.h"

#include <cstdio>

#include "engine/core/string_functions.h"

using Arvenne::Core::PlainNameTable;
using Arvenne::Core::StringEnumerator;

namespace Arvenne::GameServices {

QV_DEFINE_NAME_TABLE(ActorMask, QV_MASK_FLAGS("Default", "Decal", "Probes"))
const ActorMask ActorMask::s_oFlags;
const SelectiveLoadMask SelectiveLoadMask::s_oFlags;
QV_DEFINE_NAME_TABLE(SelectiveLoadMask, [] {
  // Bits 0 to 27 are "Flag01" to "Flag28".
  static char s_aacNames[28][16];
  for (int i = 0; i < 28; ++i) std::snprintf(s_aacNames[i], sizeof(s_aacNames[i]), "Flag%02d", i + 1);
  return Arvenne::Core::MaskNameTable(
      {s_aacNames[0],  s_aacNames[1],  s_aacNames[2],  s_aacNames[3],  s_aacNames[4],  s_aacNames[5],  s_aacNames[6],
       s_aacNames[7],  s_aacNames[8],  s_aacNames[9],  s_aacNames[10], s_aacNames[11], s_aacNames[12], s_aacNames[13],
       s_aacNames[14], s_aacNames[15], s_aacNames[16], s_aacNames[17], s_aacNames[18], s_aacNames[19], s_aacNames[20],
       s_aacNames[21], s_aacNames[22], s_aacNames[23], s_aacNames[24], s_aacNames[25], s_aacNames[26], s_aacNames[27],
       "Reserve1",     "Reserve2",     "Reserve3",     "NotInRuntime"});
}())
QV_DEFINE_NAME_TABLE(CameraAnimation::TargetMode,
                     QV_PLAIN_ROWS({0, "None"}, {1, "Follow actor"}, {2, "Follow actor (overridable)"}))
QV_DEFINE_NAME_TABLE(CameraAnimation::SpaceMode, QV_PLAIN_ROWS({0, "World"}, {1, "Local"}))
QV_DEFINE_NAME_TABLE(ParticleLightingMode, QV_PLAIN_ROWS({0, "Manual"}, {1, "Sun"}))
QV_DEFINE_NAME_TABLE(EnvironmentSettings::FadeBehaviorType, QV_PLAIN_ROWS({0, "FadeInOut"}, {1, "FadeInOnly"}))
QV_DEFINE_NAME_TABLE(HudListType, QV_PLAIN_ROWS({0, "E_GLOBAL", "Global Hud"}, {1, "E_PLAYER_1", "Player1 Hud"},
                                                {2, "E_PLAYER_2", "Player2 Hud"}, {3, "E_PLAYER_3", "Player3 Hud"},
                                                {4, "E_PLAYER_4", "Player4 Hud"}, {5, "E_3D_LIST", "3D Transformed"},
                                                {6, "E_PARENT", "Parent"}))
QV_DEFINE_NAME_TABLE(HudListId, QV_PLAIN_ROWS({0, "E_GLOBAL", "Global Hud"}, {1, "E_PLAYER_1", "Player1 Hud"},
                                              {2, "E_PLAYER_2", "Player2 Hud"}, {3, "E_PLAYER_3", "Player3 Hud"},
                                              {4, "E_PLAYER_4", "Player4 Hud"}))
QV_DEFINE_NAME_TABLE(HudGaugeResizeMode,
                     QV_PLAIN_ROWS({0, "stretch", "Stretch"}, {1, "crop", "Crop"}, {2, "material", "Material"}))
QV_DEFINE_NAME_TABLE(HudGaugeDirection, QV_PLAIN_ROWS({0, "right", "Right to left"}, {1, "left", "Left to right"},
                                                      {2, "bottom", "Bottom to top"}, {3, "top", "Top to bottom"}))
QV_DEFINE_NAME_TABLE(SubsplineAlignment, QV_PLAIN_ROWS({0, "Center"}, {1, "Left"}, {2, "Right"}))
QV_DEFINE_NAME_TABLE(RoadMetadata::Type, QV_PLAIN_ROWS({0, "Standard"}, {1, "ElevatedHighway"}, {2, "Tunnel"}))
QV_DEFINE_NAME_TABLE(RigidBodyType, QV_PLAIN_ROWS({0, "Static"}, {1, "Dynamic"}, {2, "Kinematic"}))
QV_DEFINE_NAME_TABLE(FrictionCombinedMode, QV_PLAIN_ROWS({0, "Average"}, {1, "Min"}, {2, "Multiply"}, {3, "Max"}))
QV_DEFINE_NAME_TABLE(SplineMeshSlot, [] {
  PlainNameTable table;
  table.Add(StringEnumerator(-1, "Main"));
  table.Add(StringEnumerator(0, "Left"));
  table.Add(StringEnumerator(1, "Right"));
  for (int k = 0; k <= 20; ++k) {
    const String name = Sprintf("%d", k);
    table.Add(k + 2, name, name);
  }
  table.Close();
  return table;
}())
QV_DEFINE_NAME_TABLE(Trigger::TriggerCondition, QV_MASK_FLAGS("EnterTrigger", "ExitTrigger"))
QV_DEFINE_NAME_TABLE(WeatherParticleType,
                     QV_PLAIN_ROWS({0, "rain", "Rain"}, {1, "floating", "Floating Particles"}))

}  // namespace Arvenne::GameServices
