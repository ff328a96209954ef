// The pace-note builder component: its two reflected members and its
// registration among the game's components.
#include <gtest/gtest.h>

#include "engine/reflection/member_registry.h"
#include "game/application/hyl_game_engine.h"
#include "game/factory/hyl_pace_notes_builder.h"

TEST(HylPaceNotesBuilder, DeclaresTheStageVariantAndTheSpline) {
  Arvenne::Core::MemberMap map;
  HylPaceNotesBuilder::DeclareMyMembers(map);
  EXPECT_EQ(map.Size(), 2);
  EXPECT_TRUE(map.Contains(Arvenne::StringId("SS")));
  EXPECT_TRUE(map.Contains(Arvenne::StringId("Spline")));
  EXPECT_GE(HylGameComponents::GetCount(), 1);
}
