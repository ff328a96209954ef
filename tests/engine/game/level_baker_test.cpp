// The level baker: SPLINES.SSB files of every version written by the test,
// damaged ones, the budget steps over frames, and the hand-out of baked
// records to the instancers of a chunk.
#include "engine/game/level_baker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/clock.h"
#include "engine/filesystem/memory_file.h"
#include "engine/game/game_context.h"
#include "engine/game/game_engine.h"
#include "engine/physics/physics_mesh.h"
#include "tests/support/log_capture.h"

namespace Arvenne::Game {
namespace {

// Writes SPLINES.SSB images field by field, little-endian or swapped.
class SsbWriter {
 public:
  explicit SsbWriter(bool swapped = false) : m_bSwapped(swapped) {
    const char* code = swapped ? "IDNE" : "ENDI";
    m_aBytes.insert(m_aBytes.end(), code, code + 4);
  }
  SsbWriter& U32(uint32_t v) {
    if (m_bSwapped) v = __builtin_bswap32(v);
    const auto* p = reinterpret_cast<const uint8_t*>(&v);
    m_aBytes.insert(m_aBytes.end(), p, p + 4);
    return *this;
  }
  SsbWriter& I16(int16_t v) {
    uint16_t u = uint16_t(v);
    if (m_bSwapped) u = __builtin_bswap16(u);
    const auto* p = reinterpret_cast<const uint8_t*>(&u);
    m_aBytes.insert(m_aBytes.end(), p, p + 2);
    return *this;
  }
  SsbWriter& F32(float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    return U32(v);
  }
  SsbWriter& Bytes(const std::string& bytes) {
    m_aBytes.insert(m_aBytes.end(), bytes.begin(), bytes.end());
    return *this;
  }
  // Marker, version and (from version 9) the platform count.
  SsbWriter& Header(uint32_t version, uint32_t platforms = 6) {
    U32(0xFFFFFFFFu).U32(version);
    if (version >= 9) U32(platforms);
    return *this;
  }
  // A budget block: each atom's rows hold uid * 100 + row * 10 + column.
  SsbWriter& Budgets(const std::vector<uint32_t>& uids, uint32_t platforms) {
    U32(uint32_t(uids.size()));
    for (uint32_t uid : uids) {
      U32(uid);
      for (uint32_t row = 0; row < platforms; ++row)
        for (uint32_t column = 0; column < 6; ++column) U32(uid * 100 + row * 10 + column);
    }
    return *this;
  }
  // A record of the current layout with one translated identity transform.
  SsbWriter& Record(uint32_t uid, float x, const std::string& cooked, const std::string& extra) {
    U32(uid).U32(1);
    const float m[12] = {1, 0, 0, x, 0, 1, 0, 20, 0, 0, 1, 30};
    for (float f : m) F32(f);
    U32(uint32_t(cooked.size())).Bytes(cooked);
    return U32(uint32_t(extra.size())).Bytes(extra);
  }
  const std::vector<uint8_t>& Get() const { return m_aBytes; }

 private:
  bool m_bSwapped;
  std::vector<uint8_t> m_aBytes;
};

struct Parsed {
  int iResult = 0;
  Array<SplineAtomBudget> aBudgets;
  Array<BakedSplineInstancer> aInstancers;
  std::vector<std::string> asWarnings;
  std::vector<std::string> asErrors;
};

Parsed Parse(const SsbWriter& writer, const Math::Vector3& shift = {0, 0, 0}) {
  Parsed parsed;
  LogCapture log;
  parsed.iResult = LevelBaker::ParseSplinesFile(writer.Get().data(), writer.Get().size(), "COMMON:/LEVELS/A/SPLINES.SSB",
                                                shift, parsed.aBudgets, parsed.aInstancers);
  for (const LogCapture::Record& record : log.Records())
    (record.iLevel == 1 ? parsed.asWarnings : parsed.asErrors).push_back(record.sText);
  return parsed;
}

const std::string c_sPlatformWarning =
    "SplineInstancer binary file(COMMON:/LEVELS/A/SPLINES.SSB) contains less platforms than the engine supports. "
    "Save the Level.";
const std::string c_sDamaged = "SplineInstancer binary file(COMMON:/LEVELS/A/SPLINES.SSB) is damaged.";

TEST(LevelBakerFile, HeadersAndPlatformCountsDecideWhatIsRead) {
  const struct {
    const char* name;
    SsbWriter writer;
    int result;
    std::vector<std::string> warnings;
    int budgets;
  } cases[] = {
      {"version 9, 6 platforms", SsbWriter().Header(9, 6).Budgets({1}, 6).U32(0), 0, {}, 1},
      {"version 9, 4 platforms", SsbWriter().Header(9, 4).Budgets({1}, 4).U32(0), 0, {c_sPlatformWarning}, 1},
      {"version 9, 7 platforms", SsbWriter().Header(9, 7).Budgets({1}, 7).U32(0), 0x10000, {}, 0},
      {"version 9, no platform", SsbWriter().Header(9, 0).U32(0).U32(0), 0x10000, {}, 0},
      {"version 8", SsbWriter().Header(8).Budgets({1, 2}, 3).U32(0), 0, {c_sPlatformWarning}, 2},
      {"version 5",
       SsbWriter().Header(5).Budgets({1}, 3).U32(0),
       0,
       {c_sPlatformWarning,
        "SplineInstancer binary file(COMMON:/LEVELS/A/SPLINES.SSB) has outdated version 5 current version is 9. "
        "Save the Level."},
       1},
      {"version 7, two blocks", SsbWriter().Header(7).Budgets({1, 2}, 3).U32(0).Budgets({3, 4, 5}, 3).U32(0), 0,
       {}, 5},
      {"bad marker", SsbWriter().U32(0).U32(9).U32(6).U32(0).U32(0), 0x10000, {}, 0},
      {"version 2", SsbWriter().Header(2).U32(0).U32(0), 0x10000, {}, 0},
  };
  for (const auto& c : cases) {
    const Parsed parsed = Parse(c.writer);
    EXPECT_EQ(parsed.iResult, c.result) << c.name;
    EXPECT_TRUE(parsed.asErrors.empty()) << c.name;
    if (std::string(c.name) != "version 7, two blocks") {
      EXPECT_EQ(parsed.asWarnings, c.warnings) << c.name;
    }
    ASSERT_EQ(parsed.aBudgets.size(), c.budgets) << c.name;
  }
  // Rows a file does not hold copy row 0; blocks append in file order.
  const Parsed four = Parse(SsbWriter().Header(9, 4).Budgets({7}, 4).U32(0));
  const SplineAtomBudget& budget = four.aBudgets[0];
  EXPECT_EQ(budget.uiAtomUID, 7u);
  EXPECT_EQ(budget.aiPoolSizes[3][5], 735);
  for (int row : {4, 5})
    for (int column = 0; column < 6; ++column) EXPECT_EQ(budget.aiPoolSizes[row][column], 700 + column);
  const Parsed seven = Parse(SsbWriter().Header(7).Budgets({1, 2}, 3).U32(0).Budgets({3, 4, 5}, 3).U32(0));
  for (int i = 0; i < 5; ++i) EXPECT_EQ(seven.aBudgets[i].uiAtomUID, uint32_t(i + 1));
}

TEST(LevelBakerFile, RecordsOwnTheirDataInEitherByteOrder) {
  for (bool swapped : {false, true}) {
    SsbWriter writer(swapped);
    writer.Header(9).Budgets({}, 6).U32(2).Record(10, 5.0f, "COOK", "").Record(20, 6.0f, "", "EXTRA!");
    const Parsed parsed = Parse(writer, {1, 2, 3});
    ASSERT_EQ(parsed.iResult, 0) << swapped;
    ASSERT_EQ(parsed.aInstancers.size(), 2);
    const BakedSplineInstancer& first = parsed.aInstancers[0];
    EXPECT_EQ(first.uiInstancerUID, 10u);
    ASSERT_EQ(first.aInstances.size(), 1);
    // The origin shift is taken off every translation.
    EXPECT_EQ(first.aInstances[0].GetTranslation(), Math::Vector3(4, 18, 27));
    ASSERT_NE(first.xCookedData.Get(), nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(first.xCookedData->GetData()), first.xCookedData->GetSize()),
              "COOK");
    EXPECT_EQ(first.xExtraData.Get(), nullptr);
    const BakedSplineInstancer& second = parsed.aInstancers[1];
    EXPECT_EQ(second.xCookedData.Get(), nullptr);
    EXPECT_EQ(second.uiExtraDataSize, 6u);
    ASSERT_NE(second.xExtraData.Get(), nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(second.xExtraData->GetMemBuffer()), 6), "EXTRA!");
  }
}

TEST(LevelBakerFile, CompactTransformsRebuildTheirW) {
  const struct {
    const char* name;
    SsbWriter writer;
    float w;
  } cases[] = {
      // Version 3: 16-bit components over 32767; an odd stored z negates w.
      {"v3 even", SsbWriter().Header(3).Budgets({}, 3).U32(1).U32(1).U32(1).I16(0).I16(0).I16(16384).F32(1).F32(2).F32(3),
       std::sqrt(1.0f - (16384 * 3.0518509e-05f) * (16384 * 3.0518509e-05f))},
      {"v3 odd", SsbWriter().Header(3).Budgets({}, 3).U32(1).U32(1).U32(1).I16(0).I16(0).I16(16383).F32(1).F32(2).F32(3),
       -std::sqrt(1.0f - (16383 * 3.0518509e-05f) * (16383 * 3.0518509e-05f))},
      {"v3 at 1", SsbWriter().Header(3).Budgets({}, 3).U32(1).U32(1).U32(1).I16(32767).I16(0).I16(2).F32(1).F32(2).F32(3),
       0.0f},
      {"v4", SsbWriter().Header(4).Budgets({}, 3).U32(1).U32(1).U32(1).F32(0.6f).F32(0).F32(0).F32(1).F32(2).F32(3),
       0.8f},
  };
  for (const auto& c : cases) {
    const Parsed parsed = Parse(c.writer);
    ASSERT_EQ(parsed.iResult, 0) << c.name;
    ASSERT_EQ(parsed.aInstancers.size(), 1) << c.name;
    const Math::Matrix34& m = parsed.aInstancers[0].aInstances[0];
    EXPECT_EQ(m.GetTranslation(), Math::Vector3(1, 2, 3)) << c.name;
    const Math::Matrix34 expected(Math::Quaternion(0, 0, 0, 1));
    // The rotation's trace is 4w^2 - 1.
    const float trace = m.m[0] + m.m[5] + m.m[10];
    EXPECT_NEAR(trace, 4 * c.w * c.w - 1, 1e-4f) << c.name;
    (void)expected;
  }
  // The sign of w shows in the rotation about z: sin = 2zw.
  const Parsed odd = Parse(cases[1].writer);
  EXPECT_GT(odd.aInstancers[0].aInstances[0].m[1], 0.0f);
  const Parsed even = Parse(cases[0].writer);
  EXPECT_LT(even.aInstancers[0].aInstances[0].m[1], 0.0f);
}

TEST(LevelBakerFile, CountsAndSizesBeyondTheFileAreDamageFoundBeforeAllocating) {
  const struct {
    const char* name;
    SsbWriter writer;
    int kept;
  } cases[] = {
      {"budget count", SsbWriter().Header(9).U32(0x7FFFFFFF), 0},
      {"instancer count", SsbWriter().Header(9).Budgets({}, 6).U32(0x10000000), 0},
      {"instance count", SsbWriter().Header(9).Budgets({}, 6).U32(1).U32(5).U32(0x08000000), 0},
      {"cooked size", SsbWriter().Header(9).Budgets({}, 6).U32(2).Record(1, 0, "", "").U32(2).U32(0).U32(0xFFFFFFF0).U32(0),
       1},
      {"extra size", SsbWriter().Header(9).Budgets({}, 6).U32(2).Record(1, 0, "", "").U32(2).U32(0).U32(0).U32(9999), 1},
      {"cut short", SsbWriter().Header(9).Budgets({}, 6).U32(2).Record(1, 0, "AB", "CD").U32(2).U32(1), 1},
      {"no header", SsbWriter().U32(0xFFFFFFFF), 0},
  };
  for (const auto& c : cases) {
    const Parsed parsed = Parse(c.writer);
    EXPECT_EQ(parsed.iResult, 0x10000) << c.name;
    EXPECT_EQ(parsed.asErrors, std::vector<std::string>{c_sDamaged}) << c.name;
    // Records read whole stay; the half-read one is dropped.
    EXPECT_EQ(parsed.aInstancers.size(), c.kept) << c.name;
  }
}

TEST(LevelBakerFile, SelectiveLoadIdsPickOneColumn) {
  const struct {
    uint32_t id;
    uint32_t column;
  } cases[] = {{0b000001, 0}, {0b000100, 2}, {0b100000, 5}, {0b000110, 0}, {0, 0}, {0b1000000, 0}};
  for (const auto& c : cases) EXPECT_EQ(LevelBaker::SelectiveLoadColumn(c.id), c.column) << c.id;
}

// An atom whose pool the test reads back.
class TestAtom final : public IBakedSplineAtom {
 public:
  TestAtom(uint32_t uid, int pool) : m_uiUID(uid), m_iPool(pool) {}
  uint32_t GetOwnerUID() const override { return m_uiUID; }
  int GetPoolSize() const override { return m_iPool; }
  void SetPoolSize(int size) override {
    m_iPool = size;
    m_aSteps.push_back(size);
  }
  void ReservePoolSize(int size) override { m_iReserved = size; }
  uint32_t m_uiUID;
  int m_iPool;
  int m_iReserved = 0;
  std::vector<int> m_aSteps;
};

std::vector<TestAtom*> g_aAtoms;
std::vector<IBakedSplineInstancer*> g_aInstancers;

class LevelBakerSteps : public ::testing::Test {
 protected:
  void SetUp() override {
    Game::GameContext::Desc desc;
    desc.pGameEngine = &m_oEngine;
    ASSERT_EQ(m_oContext.Create(&desc), 0);
    SplineSource source;
    source.pfnGetAtoms = [](Array<IBakedSplineAtom*>& out) {
      for (TestAtom* atom : g_aAtoms) out.push_back(atom);
    };
    source.pfnGetInstancers = [](Array<IBakedSplineInstancer*>& out) {
      for (IBakedSplineInstancer* instancer : g_aInstancers) out.push_back(instancer);
    };
    LevelBaker::SetSplineSource(source);
  }
  void TearDown() override {
    LevelBaker::SetSplineSource(SplineSource());
    g_aAtoms.clear();
    g_aInstancers.clear();
  }
  static Array<SplineAtomBudget> Budgets(const std::vector<std::pair<uint32_t, int>>& sizes) {
    Array<SplineAtomBudget> budgets;
    for (const auto& [uid, size] : sizes) {
      SplineAtomBudget budget;
      budget.uiAtomUID = uid;
      for (auto& row : budget.aiPoolSizes)
        for (int& value : row) value = size;
      budgets.push_back(budget);
    }
    return budgets;
  }

  GameEngine m_oEngine;
  GameContext m_oContext;
};

TEST_F(LevelBakerSteps, NBudgetsTakeTwoNStepsAndKeepTheLevelWaiting) {
  for (int n : {1, 3}) {
    LevelBaker baker(false);
    std::vector<std::pair<uint32_t, int>> sizes;
    for (int i = 0; i < n; ++i) sizes.push_back({uint32_t(100 + i), 4});
    baker.SetBakedData(Budgets(sizes), Array<BakedSplineInstancer>());
    for (int call = 1; call <= 2 * n; ++call) {
      bool ready = true;
      EXPECT_EQ(baker.OnUpdateTillReady(&m_oContext, nullptr, ready), 0);
      // The last step finishes and leaves the flag to the loader.
      EXPECT_EQ(ready, call == 2 * n) << n << " " << call;
    }
    EXPECT_EQ(baker.GetBudgetCursor(), -1);
    EXPECT_TRUE(baker.GetBudgets().empty());
    bool ready = true;
    EXPECT_EQ(baker.OnUpdateTillReady(&m_oContext, nullptr, ready), 0);
    EXPECT_TRUE(ready);
  }
}

TEST_F(LevelBakerSteps, PoolsGrowByFiveAStep) {
  TestAtom growing(7, 3);
  TestAtom shrinking(8, 40);
  g_aAtoms = {&growing, &shrinking};
  LevelBaker baker(false);
  baker.SetBakedData(Budgets({{7, 14}, {8, 10}, {99, 5}}), Array<BakedSplineInstancer>());
  int steps = 0;
  while (!baker.SetSplineAtomsBudgets()) ASSERT_LT(++steps, 20);
  EXPECT_EQ(growing.m_iReserved, 14);
  EXPECT_EQ(growing.m_aSteps, (std::vector<int>{8, 13, 14}));
  EXPECT_EQ(shrinking.m_aSteps, std::vector<int>{10});
  // Three reserve steps, then 3 + 1 + 1 grow steps, the last one finishing.
  EXPECT_EQ(steps + 1, 8);
}

TEST_F(LevelBakerSteps, BakeModeAndEditModeLeaveLoadingAlone) {
  LevelBaker baking(true);
  baking.SetBakedData(Budgets({{1, 4}}), Array<BakedSplineInstancer>());
  bool ready = true;
  EXPECT_EQ(baking.OnBeginActorLoad(&m_oContext, nullptr), 0);
  EXPECT_EQ(baking.OnUpdateTillReady(&m_oContext, nullptr, ready), 0);
  EXPECT_TRUE(ready);
  EXPECT_EQ(baking.GetBudgets().size(), 1);
  EXPECT_FALSE(baking.Bake());  // no current level
  LevelBaker playing(false);
  EXPECT_FALSE(playing.Bake());
  // Without a level the load reads nothing and succeeds.
  EXPECT_EQ(playing.OnBeginActorLoad(&m_oContext, nullptr), 0);
  EXPECT_TRUE(playing.GetBudgets().empty());
  EXPECT_EQ(playing.OnUpdateTillReady(nullptr, nullptr, ready), 0);
}

class TestInstancer final : public IBakedSplineInstancer {
 public:
  explicit TestInstancer(uint32_t uid, int extraResult = 0) : m_uiUID(uid), m_iExtraResult(extraResult) {}
  uint32_t GetOwnerUID() const override { return m_uiUID; }
  LevelChunk* GetLevelChunk() const override { return nullptr; }
  void SetInstancesM34(const Array<Math::Matrix34>& instances) override { m_iInstances = instances.size(); }
  void SetCookedData(Physics::CookedData* data) override { m_xCooked = data; }
  int DeserializeExtraData(Core::MemoryFile*) override {
    ++m_iExtraCalls;
    return m_iExtraResult;
  }
  uint32_t m_uiUID;
  int m_iExtraResult;
  int m_iInstances = -1;
  int m_iExtraCalls = 0;
  Core::StrongPtr<Physics::CookedData> m_xCooked;
};

TEST_F(LevelBakerSteps, RecordsReachTheirInstancersAndMismatchesAreReported) {
  const auto records = []() {
    Parsed parsed = Parse(SsbWriter().Header(9).Budgets({}, 6).U32(3).Record(10, 0, "C", "").Record(20, 0, "", "X").Record(
        30, 0, "", ""));
    return static_cast<Array<BakedSplineInstancer>&&>(parsed.aInstancers);
  };
  const struct {
    const char* name;
    std::vector<uint32_t> uids;
    int extraResult;
    int result;
  } cases[] = {
      {"every instancer has its record", {10, 20}, 0, 0},
      {"an instancer between two records", {10, 15}, 0, 0x10000},
      {"extra data refused", {20}, 1, 0x10000},
      {"no instancer: records released", {}, 0, 0},
  };
  for (const auto& c : cases) {
    std::vector<TestInstancer> instancers;
    instancers.reserve(c.uids.size());
    for (uint32_t uid : c.uids) instancers.emplace_back(uid, c.extraResult);
    g_aInstancers.clear();
    for (TestInstancer& instancer : instancers) g_aInstancers.push_back(&instancer);
    LevelBaker baker(false);
    baker.SetBakedData(Array<SplineAtomBudget>(), records());
    LogCapture log;
    EXPECT_EQ(baker.ApplySplineInstancers(), c.result) << c.name;
    EXPECT_EQ(log.Errors().size(), c.result == 0 ? 0u : 1u) << c.name;
    for (const BakedSplineInstancer& record : baker.GetBakedInstancers()) {
      EXPECT_EQ(record.xCookedData.Get(), nullptr) << c.name;
      EXPECT_EQ(record.xExtraData.Get(), nullptr) << c.name;
    }
    for (const TestInstancer& instancer : instancers) {
      const bool hasRecord = instancer.m_uiUID % 10 == 0;
      EXPECT_EQ(instancer.m_iInstances, hasRecord ? 1 : -1) << c.name << " " << instancer.m_uiUID;
      EXPECT_EQ(instancer.m_xCooked.Get() != nullptr, instancer.m_uiUID == 10) << c.name;
      EXPECT_EQ(instancer.m_iExtraCalls, instancer.m_uiUID == 20 ? 1 : 0) << c.name;
    }
  }
}

}  // namespace
}  // namespace Arvenne::Game
