#include "engine/game/game_enums.h"

using Arvenne::Core::PlainNameTable;

namespace Arvenne::Game {

QV_DEFINE_NAME_TABLE(FpsInfoLevel, QV_PLAIN_ROWS({0, "Hide"}, {1, "Classic"}, {2, "Advanced"}, {3, "Advanced Maximum"}))
QV_DEFINE_NAME_TABLE(LaunchMode, QV_PLAIN_ROWS({0, "None"}, {1, "LoadLevel"}, {2, "BakeLevel"}, {3, "BuildLevel"},
                                               {4, "PathTest"}, {5, "RaceTest"}, {6, "AITrainerTest"},
                                               {7, "VehicleTest"}))
// The third platform has no name yet.
QV_DEFINE_NAME_TABLE(OnlineServicePlatform, QV_PLAIN_ROWS({0, "Steam"}, {1, "Epic"}, {2, ""}))
QV_DEFINE_NAME_TABLE(PauseLoopMode, QV_PLAIN_ROWS({0, "NONE", "None"}, {1, "PAUSE", "Pause"}, {2, "LOOP", "Loop"}))
QV_DEFINE_NAME_TABLE(CollisionGroup,
                     QV_MASK_FLAGS("Default", "RigidBody", "Player", "BreakableNoPlayer", "Decal", "Breakable",
                                   "Terrain", "Spline", "Unused4", "Cloth", "RespawnTrigger", "Trigger", "None",
                                   "Unused5", "Unused6", "Unused7", "BreakableRigidBody", "BreakableRigidBodyNoInter",
                                   "ClothRoad", "AITRAINER"))
QV_DEFINE_NAME_TABLE(DynamicResolutionMode,
                     QV_PLAIN_ROWS({0, "Off"}, {1, "Manual"}, {2, "Auto"}, {3, "Spike"}, {4, "Sinus"}))
QV_DEFINE_NAME_TABLE(DynamicResolutionAxis, QV_PLAIN_ROWS({0, "Horizontal"}, {1, "Vertical"}, {2, "Both"}))
QV_DEFINE_NAME_TABLE(DynamicResolutionLog, QV_PLAIN_ROWS({0, "Never"}, {1, "Always"}, {2, "Auto"}))

}  // namespace Arvenne::Game

QV_DEFINE_NAME_TABLE(PlayerBindState, QV_PLAIN_ROWS({0, "None"}, {1, "WaitingPressStart"}, {2, "ProfileBinding"},
                                                    {3, "Done"}, {4, "DeviceLost"}, {5, "ManualBind"}))
QV_DEFINE_NAME_TABLE(GISFXType, [] {
  static const char* const s_apNames[] = {
      "None", "Aloevera", "Azalea", "Azalea Western", "Branch", "Bush", "Bamboo", "Banana", "Bush Snow", "Cactus",
      "Colza", "Coquelicot", "DeadTree", "Fern", "FernBush", "Fern Autumn", "Grass", "Heather", "Noisetier",
      "Malaysian Bush", "Malaysian Tea", "Mucuna", "Bramblebush", "Bramblebush_02", "BroomSnakeWeed_01",
      "BroomSnakeWeed_02", "Rosemary", "Rainier Bush", "Sequoia Shrub", "Siberian Bush", "Japanese Bush",
      "Prickly Pear Cactus", "Sagebrush", "SunFlower", "JapanFlower Red", "JapanFlower DarkBlue",
      "JapanFlower Yellow", "JapanFlower Purple", "JapanFlower White", "JapanFlower Blue", "Bellflower"};
  PlainNameTable table;
  int value = 0;
  for (const char* name : s_apNames) table.Add(Arvenne::Core::StringEnumerator(value++, name));
  table.Close();
  return table;
}())
QV_DEFINE_NAME_TABLE(InstanceCategory, QV_PLAIN_ROWS({0, "Big"}, {1, "Medium"}, {2, "Small"}, {3, "Other"}))
