// The track graph: node trees mirroring parts, their neighbour sets, the
// distances inside parents and along the track, and marker occurrences over
// laps.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/math/vector.h"
#include "racing/track/track_enums.h"
#include "racing/track/track_node.h"
#include "racing/track/track_part.h"
#include "tests/racing/track/track_part_fixture.h"

namespace Arvenne::Racing::Test {
namespace {

using GameServices::Actor;
constexpr float c_fNone = Math::c_fFloatMax;

class TrackNodeTest : public TrackPartFixture {
 protected:
  std::map<std::string, Tz5TrackPart*> m_oParts;

  Tz5TrackPart* Part(const std::string& name, Actor* parent, float length, int times = 1) {
    return m_oParts[name] = MakeLengthPart(name, parent, length, times);
  }
  Tz5TrackPart* Area(const std::string& name, Actor* parent, int times = 1) {
    return m_oParts[name] = MakeArea(name, parent, times);
  }
  void Link(const std::string& from, const std::string& to) { m_oParts[from]->AddNextPart(m_oParts[to]); }
  Tz5TrackNode* Node(Tz5TrackNode& root, const std::string& name) { return FindNodeByPart(&root, m_oParts[name]); }
  static std::vector<std::string> Names(const Tz5TrackNodeArray& nodes) {
    std::vector<std::string> names;
    for (const Tz5TrackNode* node : nodes) names.push_back(node->m_pPart->GetOwner()->GetName().c_str());
    return names;
  }
};

TEST_F(TrackNodeTest, MarkerOccurrencesCountEveryPassOnTheWay) {
  Actor* root = Area("Root", nullptr, 3)->GetOwner();
  Part("Lap", root, 1000);
  Tz5TrackNode tree;
  BuildNodeTree(&tree, m_oParts["Root"]);
  ASSERT_FLOAT_EQ(m_oParts["Root"]->GetLength(E_TRACK_SPLINE), 1000.0f);
  struct Case {
    bool allPasses;
    std::vector<float> occurrences;
  };
  for (const Case& c : {Case{true, {100.0f, 1100.0f, 2100.0f}}, Case{false, {100.0f}}}) {
    const Array<float> found = GetMarkerOccurrences(Node(tree, "Lap"), 100.0f, m_oParts["Root"], c.allPasses);
    EXPECT_EQ(std::vector<float>(found.begin(), found.end()), c.occurrences);
  }
  // A part that is not on the way, or one that never ends, gives none.
  EXPECT_TRUE(GetMarkerOccurrences(Node(tree, "Lap"), 100.0f, m_oParts["Lap"], true).size() == 1);
  m_oParts["Root"]->SetTimes(0);
  EXPECT_TRUE(GetMarkerOccurrences(Node(tree, "Lap"), 100.0f, m_oParts["Root"], true).empty());
  EXPECT_TRUE(GetMarkerOccurrences(Node(tree, "Lap"), 100.0f, nullptr, true).empty());
}

TEST_F(TrackNodeTest, NeighbourSetsFollowTheLinks) {
  // Stage: Start -> Middle (an area: M1 -> M2, M1 -> M3) -> End; Side alone.
  Actor* stage = Area("Stage", nullptr)->GetOwner();
  Part("Start", stage, 10);
  Actor* middle = Area("Middle", stage)->GetOwner();
  Part("M1", middle, 10), Part("M2", middle, 20), Part("M3", middle, 30);
  Part("End", stage, 10);
  Part("Side", stage, 5);
  Link("Start", "Middle"), Link("Middle", "End"), Link("M1", "M2"), Link("M1", "M3");
  Tz5TrackNode tree;
  BuildNodeTree(&tree, m_oParts["Stage"]);

  struct Case {
    const char* node;
    std::vector<std::string> first, last, previous, next, endAlternatives, startAlternatives;
  };
  const Case cases[] = {
      {"Stage", {"Start", "Side"}, {"End", "Side"}, {}, {}, {}, {}},
      {"Middle", {"M1"}, {"M2", "M3"}, {"Start"}, {"End"}, {"M2", "M3"}, {"M1"}},
      {"Start", {"Start"}, {"Start"}, {}, {"M1"}, {}, {}},
      {"End", {"End"}, {"End"}, {"M2", "M3"}, {}, {}, {}},
      {"M1", {"M1"}, {"M1"}, {}, {"M2", "M3"}, {"M1"}, {}},
      {"M2", {"M2"}, {"M2"}, {"M1"}, {}, {}, {"M2", "M3"}},
      {"Side", {"Side"}, {"Side"}, {}, {}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.node);
    const Tz5TrackNode* node = Node(tree, c.node);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(Names(node->m_aFirstLeaves), c.first);
    EXPECT_EQ(Names(node->m_aLastLeaves), c.last);
    EXPECT_EQ(Names(node->m_aPreviousLeaves), c.previous);
    EXPECT_EQ(Names(node->m_aNextLeaves), c.next);
    EXPECT_EQ(Names(node->m_aEndAlternatives), c.endAlternatives);
    EXPECT_EQ(Names(node->m_aStartAlternatives), c.startAlternatives);
  }
  // An area whose children have no links: each is a first and a last leaf.
  Actor* loose = Area("Loose", nullptr)->GetOwner();
  Part("L1", loose, 1), Part("L2", loose, 1);
  Tz5TrackNode looseTree;
  BuildNodeTree(&looseTree, m_oParts["Loose"]);
  EXPECT_EQ(Names(looseTree.m_aFirstLeaves), (std::vector<std::string>{"L1", "L2"}));
  EXPECT_EQ(Names(looseTree.m_aLastLeaves), (std::vector<std::string>{"L1", "L2"}));
}

TEST_F(TrackNodeTest, DistancesInsideAParentTakeTheShortestChainAndStopAtEndlessParts) {
  // A -> B -> D, A -> C -> D; X (Times 0) -> Y.
  Actor* root = Area("Root", nullptr)->GetOwner();
  Part("A", root, 10), Part("B", root, 50), Part("C", root, 20, 2), Part("D", root, 5);
  Part("X", root, 10, 0), Part("Y", root, 10), Part("W", root, 10, -1);
  Link("A", "B"), Link("A", "C"), Link("B", "D"), Link("C", "D"), Link("Y", "X"), Link("W", "Y");
  Tz5TrackNode tree;
  BuildNodeTree(&tree, m_oParts["Root"]);
  struct Case {
    const char* node;
    float toEnd;
    float fromStart;
  };
  const Case cases[] = {
      {"A", 45.0f, 0.0f}, {"B", 5.0f, 10.0f}, {"C", 5.0f, 10.0f}, {"D", 0.0f, 50.0f},
      {"X", 0.0f, c_fNone},  // after Y, whose predecessor never ends
      {"Y", c_fNone, c_fNone}, {"W", c_fNone, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.node);
    const Tz5TrackNode* node = Node(tree, c.node);
    EXPECT_FLOAT_EQ(node->m_afDistanceToParentEnd[E_TRACK_SPLINE], c.toEnd);
    EXPECT_FLOAT_EQ(node->m_afDistanceFromParentStart[E_TRACK_SPLINE], c.fromStart);
  }
  EXPECT_FLOAT_EQ(GetLinkDistance(Node(tree, "A"), Node(tree, "D"), 0.0f, c_fNone, E_LINK_FORWARD, 0), 40.0f);
  EXPECT_FLOAT_EQ(GetLinkDistance(Node(tree, "D"), Node(tree, "A"), 0.0f, c_fNone, E_LINK_BACKWARD, 0), 40.0f);
  EXPECT_EQ(GetLinkDistance(Node(tree, "A"), Node(tree, "D"), 0.0f, 30.0f, E_LINK_FORWARD, 0), c_fNone);
}

TEST_F(TrackNodeTest, SignedDistancesCountLinksAndPasses) {
  // Root (3 laps): Loop (Times 2, 100 m) -> Tail (50 m).
  Actor* root = Area("Root", nullptr, 3)->GetOwner();
  Part("Loop", root, 100, 2), Part("Tail", root, 50);
  Link("Loop", "Tail");
  Tz5TrackNode tree;
  BuildNodeTree(&tree, m_oParts["Root"]);
  Tz5TrackNode* loop = Node(tree, "Loop");
  Tz5TrackNode* tail = Node(tree, "Tail");
  Tz5TrackDistanceScratch scratch;
  float distance = 0.0f;

  EXPECT_TRUE(GetSignedDistance(loop, 20.0f, loop, 70.0f, &scratch, 1000.0f, distance, 0));
  EXPECT_FLOAT_EQ(distance, 50.0f);
  EXPECT_TRUE(GetSignedDistance(tail, 30.0f, loop, 70.0f, &scratch, 1000.0f, distance, 0));
  EXPECT_FLOAT_EQ(distance, -(30.0f + 100.0f + 30.0f));
  EXPECT_TRUE(GetSignedDistance(loop, 70.0f, tail, 30.0f, &scratch, 1000.0f, distance, 0));
  EXPECT_FLOAT_EQ(distance, 30.0f + 100.0f + 30.0f);
  EXPECT_FALSE(GetSignedDistance(loop, 70.0f, tail, 30.0f, &scratch, 100.0f, distance, 0));

  // Two cursors a lap apart: the trees differ in the root's counter.
  Tz5TrackNode other;
  BuildNodeTree(&other, m_oParts["Root"]);
  other.m_iPassCounter = 1;
  tree.m_iPassCounter = 0;
  EXPECT_TRUE(GetSignedDistance(loop, 70.0f, Node(other, "Loop"), 20.0f, &scratch, 1000.0f, distance, 0));
  // To the end of the lap (30 + 100 + 50), then 20 into the next.
  EXPECT_FLOAT_EQ(distance, 200.0f);

  // The probe forms: ahead to the tail, behind to the loop's start.
  EXPECT_TRUE(GetSignedDistanceToCursor(loop, 70.0f, Node(other, "Tail"), 10.0f, &scratch, E_CURSOR_DISTANCE_FORWARD,
                                        1000.0f, distance, 0));
  EXPECT_FLOAT_EQ(distance, 30.0f + 100.0f + 10.0f);
  EXPECT_TRUE(GetSignedDistanceToCursor(loop, 70.0f, Node(other, "Loop"), 20.0f, &scratch,
                                        E_CURSOR_DISTANCE_NEAREST, 1000.0f, distance, 0));
  EXPECT_FLOAT_EQ(distance, -50.0f);
}

TEST_F(TrackNodeTest, ACycleOfNextPartsLosesItsClosingLink) {
  Actor* root = Area("Root", nullptr)->GetOwner();
  Part("A", root, 10), Part("B", root, 10), Part("C", root, 10);
  Link("A", "B"), Link("B", "C"), Link("C", "A"), Link("B", "B");
  LoggedLines().clear();
  Tz5TrackNode tree;
  BuildNodeTree(&tree, m_oParts["Root"]);
  EXPECT_EQ(Names(Node(tree, "A")->m_aSuccessors), std::vector<std::string>{"B"});
  EXPECT_EQ(Names(Node(tree, "B")->m_aSuccessors), std::vector<std::string>{"C"});
  EXPECT_TRUE(Node(tree, "C")->m_aSuccessors.empty());
  EXPECT_EQ(Names(tree.m_aFirstLeaves), std::vector<std::string>{"A"});
  EXPECT_FLOAT_EQ(Node(tree, "A")->m_afDistanceToParentEnd[0], 20.0f);
  // One error per dropped link, naming both parts.
  const std::vector<LoggedLine> errors = Logged(2, "leads back");
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0].sMessage, "[Root.B.]: its next part [Root.B.] leads back to it; the link is dropped");
  EXPECT_EQ(errors[1].sMessage, "[Root.C.]: its next part [Root.A.] leads back to it; the link is dropped");
}

TEST_F(TrackNodeTest, ChannelsPickTheirBit) {
  Actor* root = Area("Root", nullptr)->GetOwner();
  Part("All", root, 1), Part("First", root, 1), Part("Second", root, 1);
  m_oParts["First"]->SetChannels(Core::Bitfield(0x1u));
  m_oParts["Second"]->SetChannels(Core::Bitfield(0x2u));
  Tz5TrackNode tree;
  BuildNodeTree(&tree, m_oParts["Root"]);
  struct Case {
    uint32_t index;
    std::vector<std::string> kept;
  };
  for (const Case& c : {Case{0, {"All", "First"}}, Case{3, {"All", "Second"}}}) {
    SCOPED_TRACE(c.index);
    Tz5TrackChannel channel;
    channel.SetIndex(c.index);
    Tz5TrackNodeArray kept;
    FilterByChannel(tree.m_aChildren, channel, kept);
    EXPECT_EQ(Names(kept), c.kept);
  }
}

TEST_F(TrackNodeTest, PassCountersMoveAsAWhole) {
  Actor* root = Area("Root", nullptr, 3)->GetOwner();
  Actor* inner = Area("Inner", root, 2)->GetOwner();
  Part("I1", inner, 10, 2), Part("I2", inner, 10, 3);
  Link("I1", "I2");
  Tz5TrackNode tree;
  BuildNodeTree(&tree, m_oParts["Root"]);
  PrepareEntryFromEnd(&tree, true);
  // Entered from its end: the parts on the way out in their last pass.
  EXPECT_EQ(Node(tree, "Inner")->m_iPassCounter, 1);
  EXPECT_EQ(Node(tree, "I2")->m_iPassCounter, 2);
  EXPECT_EQ(Node(tree, "I1")->m_iPassCounter, 2);

  Tz5TrackNode copy;
  BuildNodeTree(&copy, m_oParts["Root"]);
  EXPECT_TRUE(CopyPassCounters(&tree, &copy));
  EXPECT_EQ(Node(copy, "I2")->m_iPassCounter, 2);
  Tz5TrackNode elsewhere;
  BuildNodeTree(&elsewhere, m_oParts["Inner"]);
  EXPECT_FALSE(CopyPassCounters(&tree, &elsewhere));

  tree.m_iPassCounter = 2;
  ResetPassCounters(&tree);
  EXPECT_EQ(tree.m_iPassCounter, 2);
  EXPECT_EQ(Node(tree, "I1")->m_iPassCounter, 0);
  ClearPassCounters(&tree);
  EXPECT_EQ(tree.m_iPassCounter, 0);

  Tz5TrackNodeArray ancestors;
  CollectAncestors(Node(tree, "I1"), nullptr, ancestors);
  EXPECT_EQ(Names(ancestors), (std::vector<std::string>{"Inner", "Root"}));
  list<Tz5TrackPart*> parts;
  CollectTrackParts(root, parts, false);
  EXPECT_EQ(parts.size(), 3u);
  EXPECT_EQ(parts.front(), m_oParts["I2"]);
}

}  // namespace
}  // namespace Arvenne::Racing::Test
