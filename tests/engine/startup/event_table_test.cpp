// Every event definition registered before main, found by its name with its
// argument signature, and the budget groups created before main.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/core/events/event.h"
#include "engine/core/hash.h"
#include "engine/memory/budget.h"

using namespace Arvenne;
using namespace Arvenne::Core;

namespace {

struct EventRow {
  const char* name;
  const char* signature;  // null: no arguments
};

const EventRow c_aEvents[] = {
    {"ChildActorAdded", "p"},
    {"ChildActorRemoved", "p"},
    {"AnimationDistFactor", nullptr},
    {"QsiResourceModified", "s"},
    {"TextureResourceModified", "s"},
    {"FocusGain", nullptr},
    {"GameStateManagerPushState", "pp"},
    {"GameStateManagerPopState", "p"},
    {"GameStateManagerPopAllState", "p"},
    {"QaclogAccessible", "sii"},
    {"ChunkAccessible", nullptr},
    {"InstallationCompleted", nullptr},
    {"LevelChunkLoaded", "vi"},
    {"LevelChunkUnloaded", "vi"},
    {"LevelChunkReady", nullptr},
    {"LevelChunkUnloadingBegin", nullptr},
    {"MeshChanged", "p"},
    {"PlatformSettingsChanged", nullptr},
    {"ProceduralRoadRebuild", "piibb"},
    {"ProceduralRoadCrossRoadRebuild", "pib"},
    {"UserSignedIn", "i"},
    {"UserSignedOut", "i"},
    {"RoadRebuild", "pib"},
    {"SplineRebuild", "pib"},
    {"ZoneModified", "ii"},
    {"RegionModified", "iif"},
    {"GenericInstanceTypeRemoved", nullptr},
    {"BiomeIDChanges", "i"},
    {"BiomeIDRemoved", "i"},
    {"RefreshAllBiomes", "i"},
    {"BiomeIDNameChanges", nullptr},
    {"StartMergingRoom", nullptr},
    {"AcceptInvitation", nullptr},
    {"RegisteredActor", "iss"},
    {"BaseSplineAtomRebuild", "i"},
    {"BaseSplineAtomDelete", "i"},
    {"BaseSplineAtomPoolDestroyed", "i"},
    {"LocaLanguageChange", nullptr},
    {"MoveCamera", "z"},
    {"MoveCamera2D", "z"},
    {"MoveCameraLookAt", "z"},
    {"ParticuleUpdated", "s"},
};

TEST(StartupEvents, EveryDefinitionHasItsSignature) {
  for (const EventRow& row : c_aEvents) {
    SCOPED_TRACE(row.name);
    const EventDef* definition = EventDef::GetByUid(FNVHash(row.name, 0));
    ASSERT_NE(definition, nullptr);
    EXPECT_STREQ(definition->GetName(), row.name);
    EXPECT_EQ(definition->GetExtra(), nullptr);
    if (row.signature == nullptr) {
      EXPECT_EQ(definition->GetSignature(), nullptr);
      EXPECT_EQ(definition->GetArgumentCount(), 0);
      continue;
    }
    ASSERT_NE(definition->GetSignature(), nullptr);
    EXPECT_STREQ(definition->GetSignature(), row.signature);
    const int count = int(std::strlen(row.signature));
    ASSERT_EQ(definition->GetArgumentCount(), count);
    for (int i = 0; i < count; ++i)
      EXPECT_EQ(definition->GetArgumentType(i), EventDef::TypeOfLetter(row.signature[i]));
  }
  // Only the exact spelling is registered.
  EXPECT_EQ(EventDef::GetByUid(FNVHash("ParticlesUpdated", 0)), nullptr);
}

TEST(StartupEvents, BudgetGroupsWithTheirLimits) {
  struct Row {
    const char* name;
    int64_t limit;
  };
  const Row rows[] = {{"Cutscene", -1}, {"DynamicGraphNode", 100000000}, {"DrawCalls", -1}, {"Instances", -1},
                      {"Primitives", -1}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Budget::Group* group = Budget::FindGroup(StringId(row.name));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->m_iLimit, row.limit);
    EXPECT_FALSE(group->m_bCreateFlag);
  }
}

}  // namespace
