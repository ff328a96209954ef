// Records the performance of an automated level test. While it exists, each
// Update writes ten values into the chart ("UnitTest", "Performance") of the
// chart manager, and the frame-value logger, when there is one, logs the same
// ten series as "Perfs_<level>": the camera's x and y, whether the tile under
// the camera is loaded, the CPU and GPU frame rates, the draw-call and
// instance counters and the memory in use of the three memory kinds. The
// start and end of a test, and of each time set of a test, become log lines
// and chart events.
//
// No code of the engine calls it: a test driver creates it when the test's
// level is set, updates it once per frame and destroys it at the end.
#pragma once

#include <cstdint>

#include "engine/core/array.h"
#include "engine/core/string.h"
#include "engine/devtools/chart.h"

namespace Arvenne {

namespace Core {
struct CMUnitTestDesc;
}
namespace Math {
struct Vector3;
}

namespace Game {

class GameEngine;

class UnitTestsManager {
 public:
  struct Desc {
    // The test; only its level name is read here. May be null.
    const Core::CMUnitTestDesc* pTestDesc = nullptr;
    // Handed unchanged to the frame-value log (FrameValueLogger::LogFlags).
    int32_t iLogFlags = 0;
  };

  // Rows of the chart, in the order of the series.
  enum Row : int {
    E_ROW_CAMERA_POS_X = 0,
    E_ROW_CAMERA_POS_Y,
    E_ROW_TILE_LOADED,
    E_ROW_FPS_CPU,
    E_ROW_FPS_GPU,
    E_ROW_DRAW_CALLS,
    E_ROW_INSTANCES,
    E_ROW_MAIN_RAM,
    E_ROW_DX_RAM,
    E_ROW_PHYSICAL_RAM,
    E_ROW_COUNT
  };
  static constexpr int c_iFirstMemoryRow = E_ROW_MAIN_RAM;
  static constexpr int c_iMemoryKindCount = 3;

  // ---- Singleton
  // 0x10000 when the instance exists; otherwise a new manager becomes the
  // instance and the result of its Create (0) is returned.
  static int CreateInstance(const Desc& desc);
  // 0x10000 without instance; a failing Destroy keeps the instance.
  static int DestroyInstance();
  static UnitTestsManager* GetInstance() { return s_pSingletonInstance; }
  static bool IsNull() { return s_pSingletonInstance == nullptr; }
  // The instance pointer becomes `manager` (the old one is not destroyed);
  // 0x10000 without instance.
  static int ReplaceInstance(UnitTestsManager* manager);

  UnitTestsManager() = default;
  // Copies share the chart and its series.
  UnitTestsManager(const UnitTestsManager&) = default;
  UnitTestsManager& operator=(const UnitTestsManager&) = default;
  ~UnitTestsManager() = default;

  // Sets up the chart, the series and the performance log of a test with a
  // level name: dynamic resolution off, the advanced frame-rate panel and
  // the frame-value logger on (each store only where the variable allows
  // it, each change announced). Without a level name, or without a chart
  // manager (warned), nothing is set up; a chart already there leaves the
  // manager without one. 0 in every case.
  int Create(const Desc& desc);
  // Takes the ten series out of the chart; the chart stays. 0.
  int Destroy();
  // Records one value per series from the engine (nothing without a chart).
  // Rows 1 to 3 only while the first view has a camera. 0.
  int Update(GameEngine* engine);
  // Rows 1 to 3 for a camera at `position`: its x and y, and 1 when the tile
  // under it is loaded (GameEngine::IsLevelLoaderLoading), else 0.
  void RecordCameraPosition(const Math::Vector3& position, const GameEngine& engine);

  // Log lines and chart events around a test and its time sets. Time-set
  // labels are "%.02d:%.02d" of the two numbers, at most 15 characters.
  void StartTest(const char* testName);
  void StopTest(const char* testName);
  void StartTimeset(int first, int second);
  void StopTimeset(int first, int second);

  Core::Chart* GetChart() const { return m_pChart; }
  // The series of a row; null when not set up.
  Core::ChartData* GetRowData(int row) const;

  // The keys of the chart and of each row's series.
  static const Core::DataKey& GetChartKey();
  static const Core::DataKey& GetRowKey(int row);
  // The performance log's name for a level: "Perfs_" and the level name,
  // in which "/", "\", ":" and ".." become "_" so that the log always lands
  // in the logger's own folder.
  static String MakeLogName(const String& levelName);
  // The time-set label of two numbers.
  static String MakeTimesetText(int first, int second);

  static inline const char* s_pSingletonName = "UnitTestsManager";

 private:
  // Records a value as Chart::UpdateData does: the series' pending value, or
  // added to it when one is pending. Nothing for a null series.
  static void Record(Core::ChartData* data, float value);

  Core::Chart* m_pChart = nullptr;
  Core::ChartData* m_pCameraPosX = nullptr;
  Core::ChartData* m_pCameraPosY = nullptr;
  Core::ChartData* m_pTileLoaded = nullptr;
  Core::ChartData* m_pFpsCpu = nullptr;
  Core::ChartData* m_pFpsGpu = nullptr;
  Core::ChartData* m_pDrawCalls = nullptr;
  Core::ChartData* m_pInstances = nullptr;
  Array<Core::ChartData*> m_oMemoryDatas;

  static inline UnitTestsManager* s_pSingletonInstance = nullptr;
};

}  // namespace Game
}  // namespace Arvenne
