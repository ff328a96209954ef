// The road mask: marking cells around a position, the tile walk over a 2 × 2
// grid of test tiles writing one raw file per tile, the cases that write
// nothing, failures that are logged while the save goes on, and the splines
// collected from networks and spline track parts.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/filesystem/file_system_controller.h"
#include "engine/game/terrain_tiles.h"
#include "engine/gameservices/spline/catmull_spline.h"
#include "racing/fastpath/fast_path.h"
#include "racing/fastpath/multi_path.h"
#include "racing/track/road_mask_save_callback.h"
#include "tests/engine/filesystem/temp_folder.h"
#include "tests/racing/track/track_fixture.h"
#include "tests/support/log_capture.h"

namespace Arvenne::Racing {
namespace {

using Math::Vector2;
using Math::Vector3;
using Mask = std::vector<uint8_t>;

constexpr int c_iSide = 16;  // a tile of 2048 units

struct Cell {
  int x, y;
  uint8_t value;
};

TEST(RoadMaskMarking, Cases) {
  struct Case {
    const char* name;
    std::vector<Vector2> positions;
    int overlap;
    std::vector<Cell> expected;
    int marked;  // cells not 0 afterwards
  } cases[] = {
      {"cell (0, 0)",
       {{10, 20}},
       0,
       {{0, 0, 255}, {0, 1, 255}, {1, 0, 255}, {1, 1, 254}, {4, 4, 254}, {2, 1, 254}, {0, 2, 0}, {2, 0, 0},
        {5, 5, 0}},
       3 + 16},
      {"middle cell (8, 8)",
       {{8 * 128 + 1, 8 * 128 + 127}},
       0,
       {{8, 8, 255}, {7, 8, 255}, {9, 8, 255}, {8, 7, 255}, {8, 9, 255}, {4, 4, 254}, {12, 12, 254},
        {8, 12, 0}, {12, 8, 0}, {7, 7, 254}},
       5 + 64},
      {"corner cell (15, 15)", {{15 * 128 + 5, 15 * 128 + 5}}, 0, {{15, 15, 255}, {14, 15, 255}, {11, 11, 254}}, 3 + 16},
      {"data overlap subtracted", {{64 + 130, 64 + 5}}, 64, {{1, 0, 255}, {0, 0, 255}, {2, 0, 255}, {1, 1, 255}}, 4 + 20},
      {"before the overlap: outside", {{10, 70}}, 64, {}, 0},
      {"past the tile: outside", {{16 * 128 + 600, 100}}, 0, {}, 0},
      {"near-road cell reached by the road", {{10, 10}, {1 * 128 + 10, 1 * 128 + 10}}, 0,
       {{1, 1, 255}, {0, 0, 255}, {2, 1, 255}}, 0},
      {"road cell never goes back to near-road", {{1 * 128 + 10, 1 * 128 + 10}, {10, 10}}, 0,
       {{1, 1, 255}, {0, 0, 255}, {1, 0, 255}}, 0},
  };
  for (const Case& c : cases) {
    Mask mask(c_iSide * c_iSide, 0);
    for (const Vector2& p : c.positions) Tz5RoadMaskSaveCallback::MarkTilePosition(mask.data(), c_iSide, p, c.overlap);
    for (const Cell& cell : c.expected)
      EXPECT_EQ(mask[cell.x + cell.y * c_iSide], cell.value) << c.name << " (" << cell.x << ", " << cell.y << ")";
    if (c.marked > 0 || c.expected.empty()) {
      int marked = 0;
      for (uint8_t value : mask) marked += value != 0;
      EXPECT_EQ(marked, c.marked) << c.name;
    }
  }
}

// A 2 × 2 grid of 2048-unit tiles from the world origin, one unit per metre;
// tile 3 has no identifier. Each tile's folder is MASKS:/<id>/.
class TestTiles : public Game::TerrainTiles {
 public:
  int GetTileCount() const override { return 4; }
  const char* GetTileId(int index) const override {
    static const char* const s_apIds[] = {"T0", "T1", "T2", nullptr};
    return index >= 0 && index < 4 ? s_apIds[index] : nullptr;
  }
  void FillTileDirectory(char* out, int size, const char* base, const char* id) const override {
    std::snprintf(out, static_cast<size_t>(size), "MASKS:/%s%s/", base, id);
  }
  int GetTileSize() const override { return 2048; }
  int GetDataOverlapSize() const override { return m_iOverlap; }
  float GetScale() const override { return 1.0f; }
  bool GetTileSamplingInfo(const Vector3& world, int& tile, Vector2& inTile) const override {
    const int tx = static_cast<int>(std::floor(world.x / 2048.0f));
    const int ty = static_cast<int>(std::floor(world.y / 2048.0f));
    if (tx < 0 || ty < 0 || tx > 1 || ty > 1) return false;
    tile = tx + 2 * ty;
    inTile = Vector2(world.x - 2048.0f * tx + m_iOverlap, world.y - 2048.0f * ty + m_iOverlap);
    return true;
  }
  int m_iOverlap = 0;
};

class RoadMaskSaveTest : public Test::TrackFixture {
 protected:
  void SetUp() override {
    TrackFixture::SetUp();
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
    m_sPreviousDirectory = cwd;
    ASSERT_EQ(chdir(m_oFolder.Host().c_str()), 0);
    ASSERT_EQ(Core::FileSystemController::CreateInstance(), 0);
    Core::FileSystemController* files = Core::FileSystemController::GetInstance();
    std::filesystem::create_directories(m_oFolder.Host("masks"));
    ASSERT_EQ(files->Mount(m_oFolder.Path("masks"), Core::E_DEFAULT), 0);
    ASSERT_EQ(files->AddAlias(Core::VirtualPath("MASKS:/"), m_oFolder.Path("masks")), 0);
    m_pPrevious = Game::TerrainTiles::SetInstance(&m_oTiles);
  }
  void TearDown() override {
    Game::TerrainTiles::SetInstance(m_pPrevious);
    EXPECT_EQ(Core::FileSystemController::DestroyInstance(), 0);
    EXPECT_EQ(chdir(m_sPreviousDirectory.c_str()), 0);
    TrackFixture::TearDown();
  }

  // A network whose first section is a straight from (x0, y) to (x1, y).
  void MakeRoad(float x0, float x1, float y) {
    GameServices::Actor* net = MakeActor("Net", {0, 0, 0});
    auto* network = Add<Tz5MultiPath>(net);
    GameServices::Actor* section = MakeActor("A", {0, 0, 0});
    Factory().LinkActorTo(section, net, nullptr, false, true, false);
    for (int i = 0; i <= 4; ++i) {
      GameServices::Actor* point = MakeActor("CP", {x0 + (x1 - x0) * 0.25f * static_cast<float>(i), y, 0});
      Factory().LinkActorTo(point, section, nullptr, false, true, false);
    }
    auto* first = Add<Tz5MultiPathSection>(section);
    network->SetLoop(false);
    ASSERT_EQ(network->AddSection(first, true), 0);
  }

  // Virtual paths are upper-case: the host file is named so.
  bool HasMask(const std::string& id) const {
    return std::filesystem::is_regular_file(m_oFolder.Host("masks/" + id + "/LOD0MASK.RAW"));
  }
  Mask ReadMask(const std::string& id) const {
    const std::string text = m_oFolder.Get("masks/" + id + "/LOD0MASK.RAW");
    return Mask(text.begin(), text.end());
  }
  static int Marked(const Mask& mask) {
    int marked = 0;
    for (uint8_t value : mask) marked += value == 255;
    return marked;
  }

  Core::Testing::TempFolder m_oFolder;
  std::string m_sPreviousDirectory;
  TestTiles m_oTiles;
  Game::TerrainTiles* m_pPrevious = nullptr;
};

TEST_F(RoadMaskSaveTest, OneFilePerTileWithAnIdentifier) {
  // A road along y = 100 from x = 1000 to 3000 crosses tiles 0 and 1.
  MakeRoad(1000.0f, 3000.0f, 100.0f);
  Tz5RoadMaskSaveCallback callback;
  Array<const GameServices::CatmullSpline*> splines;
  callback.CollectSplines(splines);
  ASSERT_EQ(splines.size(), 1);
  LogCapture log;
  EXPECT_EQ(callback.Save(), 0);
  EXPECT_EQ(log.Take(), "");
  for (const char* id : {"T0", "T1", "T2"}) {
    ASSERT_TRUE(HasMask(id)) << id;
    EXPECT_EQ(ReadMask(id).size(), static_cast<size_t>(c_iSide * c_iSide)) << id;
  }
  EXPECT_FALSE(std::filesystem::exists(m_oFolder.Host("masks/(null)")));
  const Mask t0 = ReadMask("T0"), t1 = ReadMask("T1"), t2 = ReadMask("T2");
  // Tile 0: cells 7 (x = 1000 / 128) to 15 on row 0 are road.
  EXPECT_EQ(t0[7 + 0 * c_iSide], 255);
  EXPECT_EQ(t0[15 + 0 * c_iSide], 255);
  EXPECT_EQ(t0[5 + 0 * c_iSide], 0);
  EXPECT_EQ(t0[7 + 1 * c_iSide], 255);
  EXPECT_EQ(t0[7 + 2 * c_iSide], 254);
  // Tile 1: from its start to x = 3000 - 2048 = 952, cell 7.
  EXPECT_EQ(t1[0], 255);
  EXPECT_EQ(t1[7], 255);
  EXPECT_EQ(t1[9], 0);
  EXPECT_EQ(Marked(t2), 0);
}

TEST_F(RoadMaskSaveTest, OverlapShiftsTheCells) {
  m_oTiles.m_iOverlap = 64;
  MakeRoad(10.0f, 500.0f, 10.0f);
  Tz5RoadMaskSaveCallback callback;
  EXPECT_EQ(callback.SaveRoadMask(), 0);
  const Mask t0 = ReadMask("T0");
  EXPECT_EQ(t0[0], 255);
  EXPECT_EQ(t0[3], 255);
  EXPECT_EQ(t0[5], 0);
}

TEST_F(RoadMaskSaveTest, NothingWrittenWithoutSplinesOrTiles) {
  Tz5RoadMaskSaveCallback callback;
  EXPECT_EQ(callback.Save(), 0);
  EXPECT_FALSE(HasMask("T0"));
  // Asked to save without splines: every tile gets an empty mask.
  callback.SetSaveWithoutSplines(true);
  EXPECT_EQ(callback.Save(), 0);
  ASSERT_TRUE(HasMask("T0"));
  EXPECT_EQ(Marked(ReadMask("T0")), 0);
  // Without the terrain tiles nothing is written.
  std::filesystem::remove_all(m_oFolder.Host("masks/T0"));
  Game::TerrainTiles::SetInstance(nullptr);
  EXPECT_EQ(callback.Save(), 0);
  EXPECT_FALSE(HasMask("T0"));
}

TEST_F(RoadMaskSaveTest, FailuresAreLoggedAndTheSaveGoesOn) {
  MakeRoad(100.0f, 500.0f, 100.0f);
  // Tile 0's folder is a file; tile 1's mask name is a folder.
  m_oFolder.Put("masks/T0", "not a folder");
  std::filesystem::create_directories(m_oFolder.Host("masks/T1/LOD0MASK.RAW"));
  LogCapture log;
  Tz5RoadMaskSaveCallback callback;
  EXPECT_EQ(callback.Save(), 0);
  const std::string text = log.Take();
  EXPECT_NE(text.find("MASKS:/T0/"), std::string::npos) << text;
  EXPECT_NE(text.find("MASKS:/T1/LOD0Mask.raw"), std::string::npos) << text;
  EXPECT_TRUE(HasMask("T2"));
  EXPECT_EQ(m_oFolder.Get("masks/T0"), "not a folder");
}

TEST_F(RoadMaskSaveTest, RewriteKeepsNoTemporaryFiles) {
  MakeRoad(100.0f, 500.0f, 100.0f);
  Tz5RoadMaskSaveCallback callback;
  EXPECT_EQ(callback.Save(), 0);
  EXPECT_EQ(callback.Save(), 0);
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(m_oFolder.Host("masks/T0"))) {
    (void)entry;
    ++files;
  }
  EXPECT_EQ(files, 1);
}

}  // namespace
}  // namespace Arvenne::Racing
