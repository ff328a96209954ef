// The saved damage of a breakable part: its fixed 103-byte form, refusal of
// damaged data, filling from and applying to a live part, repair and the
// health ratio.
#include "racing/vehicle/breakable_state.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "engine/core/intrusive.h"
#include "engine/filesystem/memory_file.h"
#include "racing/vehicle/breakable_data.h"
#include "racing/vehicle/vehicle_breakables.h"
#include "tests/racing/vehicle/racing_component_fixture.h"

namespace Arvenne::Racing {
namespace {

std::vector<uint8_t> Write(Tz5BreakableState& record) {
  Core::StrongPtr<Core::MemoryFile> file(Core::MemoryFile::New());
  Core::MemoryFile::Desc desc;
  EXPECT_EQ(file->Create(&desc), 0);
  EXPECT_EQ(Tz5BreakableState::Serialize(record, file.Get(), false), 0);
  std::vector<uint8_t> bytes(file->GetSize());
  file->Seek(0, Core::VirtualFile::FROM_START);
  EXPECT_EQ(file->Read(bytes.data(), static_cast<uint32_t>(bytes.size()), nullptr), 0);
  return bytes;
}

int Read(Tz5BreakableState& record, std::vector<uint8_t> bytes) {
  Core::StrongPtr<Core::MemoryFile> file(Core::MemoryFile::New());
  Core::MemoryFile::Desc desc;
  desc.pData = bytes.data();
  desc.uiSize = static_cast<uint32_t>(bytes.size());
  EXPECT_EQ(file->Create(&desc), 0);
  return Tz5BreakableState::Serialize(record, file.Get(), true);
}

TEST(BreakableState, AResetRecordIs103BytesOfKnownHead) {
  Tz5BreakableState record;
  const std::vector<uint8_t> bytes = Write(record);
  ASSERT_EQ(bytes.size(), 103u);
  EXPECT_EQ(Tz5BreakableState::GetSerializedSize(), 103);
  int32_t head = 0, priority = 0;
  std::memcpy(&head, bytes.data(), 4);
  std::memcpy(&priority, bytes.data() + 6, 4);
  EXPECT_EQ(head, 3);
  EXPECT_EQ(bytes[4], 0);
  EXPECT_EQ(bytes[5], 1);
  EXPECT_EQ(priority, -1);
  int32_t firstType = 0;
  std::memcpy(&firstType, bytes.data() + 10, 4);
  EXPECT_EQ(firstType, 3);
}

Tz5BreakableState Sample() {
  Tz5BreakableState record;
  record.m_iCurrentType = 1;
  record.m_uiEntryCount = 3;
  record.m_iRepairPriorityIndex = 2;
  record.m_bCanBreakFurther = true;
  const int types[3] = {0, 1, 2};
  for (int i = 0; i < 3; ++i) {
    Tz5BreakableState::Entry& entry = record.m_aEntries[i];
    entry.m_iType = types[i];
    entry.m_fMaxLife = 100.0f;
    entry.m_fLife = i == 1 ? 40.0f : (i == 0 ? 0.0f : 100.0f);
    entry.m_uiAnchorCount = i == 2 ? 2 : 0;
    entry.m_uiIntactJoints = i == 2 ? 2 : 0;
    entry.m_afJointLives[0] = i == 2 ? 50.0f : 0.0f;
    entry.m_afJointLives[1] = i == 2 ? 50.0f : 0.0f;
    entry.m_bValid = true;
  }
  return record;
}

TEST(BreakableState, WrittenRecordsReadBackAndDamagedOnesAreRefused) {
  Tz5BreakableState sample = Sample();
  const std::vector<uint8_t> bytes = Write(sample);
  Tz5BreakableState copy;
  ASSERT_EQ(Read(copy, bytes), 0);
  EXPECT_EQ(Write(copy), bytes);
  EXPECT_EQ(copy.m_iCurrentType, 1);
  EXPECT_FLOAT_EQ(copy.m_aEntries[1].m_fLife, 40.0f);

  auto putInt = [](std::vector<uint8_t> b, size_t at, int32_t v) {
    std::memcpy(b.data() + at, &v, 4);
    return b;
  };
  auto putFloat = [](std::vector<uint8_t> b, size_t at, float v) {
    std::memcpy(b.data() + at, &v, 4);
    return b;
  };
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  std::vector<uint8_t> fourEntries = bytes;
  fourEntries[4] = 4;
  std::vector<uint8_t> fiveAnchors = bytes;
  fiveAnchors[10 + 31 * 2 + 13] = 5;
  const Case cases[] = {
      {"current type 4", putInt(bytes, 0, 4)},
      {"current type -1", putInt(bytes, 0, -1)},
      {"entry type 7", putInt(bytes, 10 + 31, 7)},
      {"four entries", fourEntries},
      {"five anchors", fiveAnchors},
      {"life NaN", putFloat(bytes, 10 + 4, std::numeric_limits<float>::quiet_NaN())},
      {"maximum life infinite", putFloat(bytes, 10 + 8, std::numeric_limits<float>::infinity())},
      {"joint life NaN", putFloat(bytes, 10 + 31 * 2 + 14, std::numeric_limits<float>::quiet_NaN())},
      {"cut short", std::vector<uint8_t>(bytes.begin(), bytes.begin() + 60)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tz5BreakableState record = Sample();
    EXPECT_EQ(Read(record, c.bytes), 0x10000);
    // Refused data leaves a reset record, never a half-read one.
    EXPECT_EQ(record.m_iCurrentType, 3);
    EXPECT_EQ(record.m_uiEntryCount, 0);
    EXPECT_FALSE(record.m_aEntries[0].m_bValid);
  }
}

TEST(BreakableState, RepairAndHealthRatio) {
  Tz5BreakableState record = Sample();
  EXPECT_FLOAT_EQ(Tz5BreakableState::GetHealthRatio(record), (0.0f + 0.4f + 1.0f) / 3.0f);
  record.m_aEntries[2].m_fMaxLife = 60.0f;
  Tz5BreakableState::Repair(record);
  EXPECT_EQ(record.m_iCurrentType, 0);
  EXPECT_FLOAT_EQ(record.m_aEntries[1].m_fLife, 100.0f);
  EXPECT_FLOAT_EQ(record.m_aEntries[2].m_afJointLives[0], 30.0f);
  EXPECT_FLOAT_EQ(record.m_aEntries[2].m_afJointLives[1], 30.0f);
  EXPECT_FLOAT_EQ(Tz5BreakableState::GetHealthRatio(record), 1.0f);
  Tz5BreakableState empty;
  EXPECT_EQ(Tz5BreakableState::GetHealthRatio(empty), 0.0f);
}

BreakableElement State(int type, float maxLife) {
  BreakableElement state;
  state.m_eType = type;
  state.m_fMaxLife = maxLife;
  state.m_fLife = maxLife;
  state.m_bBound = true;
  return state;
}

TEST(BreakableState, FilledFromAPartAndAppliedToAFreshOne) {
  BreakableData part;
  part.m_iRepairPriorityIndex = 5;
  part.m_aStates.push_back(State(E_BREAKABLE_CLEAN, 100));
  part.m_aStates.push_back(State(E_BREAKABLE_BREAK, 80));
  for (BreakableElement& state : part.m_aStates) state.m_pPart = &part;
  part.ResetToFirstState();
  part.Advance();
  part.m_aStates[1].SetLife(30.0f);
  Tz5BreakableState record;
  Tz5BreakableState::Fill(record, &part);
  EXPECT_EQ(record.m_uiEntryCount, 2);
  EXPECT_EQ(record.m_iCurrentType, E_BREAKABLE_BREAK);
  EXPECT_EQ(record.m_iRepairPriorityIndex, 5);
  EXPECT_TRUE(record.m_bCanBreakFurther);
  EXPECT_FLOAT_EQ(record.m_aEntries[1].m_fLife, 30.0f);
  EXPECT_FALSE(record.m_aEntries[2].m_bValid);

  BreakableData fresh;
  fresh.m_iRepairPriorityIndex = 5;
  fresh.m_aStates.push_back(State(E_BREAKABLE_CLEAN, 100));
  fresh.m_aStates.push_back(State(E_BREAKABLE_BREAK, 80));
  for (BreakableElement& state : fresh.m_aStates) state.m_pPart = &fresh;
  fresh.ResetToFirstState();
  Tz5BreakableState::Apply(record, &fresh);
  EXPECT_EQ(fresh.GetCurrentStateIndex(), 1);
  EXPECT_FLOAT_EQ(fresh.m_aStates[1].m_fLife, 30.0f);
  Tz5BreakableState again;
  Tz5BreakableState::Fill(again, &fresh);
  EXPECT_EQ(Write(again), Write(record));
}

class BreakableStateOnACar : public RacingComponentFixture {};

TEST_F(BreakableStateOnACar, APhysicEntryWithBothJointsBrokenLeavesThePieceOff) {
  // A state hangs its piece on joints only on a car.
  Factory().RegisterComponent<Tz5VehicleBreakables>(StringId("Racing"));
  auto* owner = Add<Tz5VehicleBreakables>(MakeActor("car"));
  ASSERT_NE(owner, nullptr);
  BreakableData part;
  part.SetOwner(owner);
  BreakableElement physic = State(E_BREAKABLE_PHYSIC, 60);
  physic.m_iJointType = 1;
  physic.m_aAnchorNames = {String("a"), String("b")};
  part.m_aStates.push_back(physic);
  part.m_aStates[0].m_pPart = &part;
  part.ResetToFirstState();
  ASSERT_TRUE(part.m_aStates[0].IsAttached());
  Tz5BreakableState record;
  record.m_iCurrentType = E_BREAKABLE_PHYSIC;
  record.m_uiEntryCount = 1;
  Tz5BreakableState::Entry& entry = record.m_aEntries[0];
  entry.m_iType = E_BREAKABLE_PHYSIC;
  entry.m_fMaxLife = 60.0f;
  entry.m_fLife = 0.0f;
  entry.m_afJointLives[0] = -1.0f;
  entry.m_afJointLives[1] = -1.0f;
  entry.m_bValid = true;
  Tz5BreakableState::Apply(record, &part);
  EXPECT_FALSE(part.m_aStates[0].m_bActive);
  EXPECT_TRUE(part.m_aStates[0].m_aJoints[0].IsBroken() || !part.m_aStates[0].m_aJoints[0].m_bExists);
}

}  // namespace
}  // namespace Arvenne::Racing
