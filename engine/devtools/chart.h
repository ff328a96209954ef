// Per-frame line charts for the debug UI. A chart keeps, for each of its
// series, a ring of samples written once per advance; code anywhere can add
// values to a series for the current frame or track a float by pointer. The
// manager owns every chart by key, groups series across charts under main
// keys, and keeps a ring of per-frame event lists that the frame value
// logger reads.
#pragma once

#include <cfloat>
#include <cstdint>

#include "engine/core/array.h"
#include "engine/core/color32.h"
#include "engine/core/sorted_pair_vector.h"
#include "engine/core/string.h"
#include "engine/core/string_id.h"
#include "engine/math/vector.h"

namespace Arvenne::Core {

// A name and an optional variant; ordered by interned handle, which is stable
// for a run but not alphabetical.
struct DataKey {
  StringId m_sName;
  StringId m_sVariant;

  DataKey() = default;
  explicit DataKey(const char* name, const char* variant = nullptr) : m_sName(name), m_sVariant(variant) {}
  DataKey(StringId name, StringId variant) : m_sName(name), m_sVariant(variant) {}

  // "name" or "name-variant".
  String GetText() const;
  bool operator==(const DataKey& other) const { return m_sName == other.m_sName && m_sVariant == other.m_sVariant; }
  bool operator<(const DataKey& other) const {
    if (m_sName.c_str() != other.m_sName.c_str()) return m_sName.c_str() < other.m_sName.c_str();
    return m_sVariant.c_str() < other.m_sVariant.c_str();
  }
};

struct Graduation {
  String m_sLabel;
  float m_fMin = 0.0f;
  float m_fMax = 0.0f;
  bool m_bDiscrete = false;
};

// Sample value meaning "nothing recorded"; also the "fit to data" marker of a
// Y minimum (with FLT_MAX for the maximum).
constexpr float c_fUndefinedSample = -FLT_MAX;

struct ChartData {
  float* m_pSamples = nullptr;
  int* m_pCursor = nullptr;
  Color32 m_oColor;
  bool m_bEnabled = true;
  bool m_bUpdated = false;
  float m_fValue = 0.0f;
  float* m_pTrackedValue = nullptr;
};

class Chart {
 public:
  Chart(const DataKey& key, const Graduation& x, const Graduation& y, bool drawAll, bool frameIncrement);
  ~Chart();
  Chart(const Chart&) = delete;
  Chart& operator=(const Chart&) = delete;

  ChartData* CreateData(const DataKey& key, Color32 colour);
  ChartData* TrackData(const DataKey& key, float* value, Color32 colour);
  ChartData* RegisterData(const DataKey& key, float* samples, int* cursor, Color32 colour);
  ChartData* GetData(const DataKey& key) const;
  ChartData* TryGetData(const DataKey& key) const { return GetData(key); }
  SortedPairVector<DataKey, ChartData*>& GetDatas() { return m_oDatas; }
  void EnableData(const DataKey& key, bool enable);
  void UpdateData(const DataKey& key, float value);
  bool TryUpdateData(const DataKey& key, float value);
  void RemoveData(const DataKey& key);
  void RemoveDatas();
  void Increment();

  void SetGraduationX(float minimum, float maximum);
  void SetGraduationY(float minimum, float maximum);
  void SetGraduationMinY(float minimum) { m_oGraduationY.m_fMin = minimum; }
  void SetGraduationMaxY(float maximum) { m_oGraduationY.m_fMax = maximum; }
  void SetSize(int samples);
  int GetSize() const { return m_iSize; }
  int GetCursor() const { return m_iCursor; }
  const int* GetCursorPointer() const { return &m_iCursor; }
  bool IsFrameIncrement() const { return m_bFrameIncrement; }
  bool IsDrawAllEnabled() const { return m_bDrawAll; }
  const DataKey& GetKey() const { return m_oKey; }
  const Graduation& GetGraduationX() const { return m_oGraduationX; }
  const Graduation& GetGraduationY() const { return m_oGraduationY; }
  int GetZoomLevel() const { return m_iZoomLevel; }

  // The visible window of the ring: `count` intervals (count + 1 samples)
  // starting `start` samples after the cursor.
  int GetVisibleCount() const;
  int GetVisibleStart() const;
  float GetVisibleSample(const ChartData* data, int index) const;
  // Mean of the defined visible samples; 0 when none is defined.
  float GetVisibleAverage(const ChartData* data) const;
  // The Y range a draw uses: the axis's range, fitted to the visible data of
  // the enabled series where the axis asks for it.
  void GetDrawRangeY(bool stacked, float& minimum, float& maximum) const;
  // The frame-time lines (120, 60 and 30 frames per second, in ms) that lie
  // strictly inside the range; returns how many were written.
  static constexpr int c_iReferenceLineCount = 3;
  static int GetReferenceLines(float minimum, float maximum, float* lines);
  // Values are compared and drawn at two decimals.
  static float RoundTwoDecimals(float value);

  void ZoomIn(int visibleIndex);
  void ZoomOut();
  // Draws into the current debug-UI window; true when a click selected a
  // frame (written to `selection`).
  bool Draw(const Math::Vector2& size, int& selection, bool stacked);

 private:
  ChartData* AddData(const DataKey& key, float* samples, int* cursor, Color32 colour, float* tracked);
  static void FreeData(ChartData* data, const int* ownCursor);

  DataKey m_oKey;
  int m_iSize = 0;
  int m_iCursor = 0;
  SortedPairVector<DataKey, ChartData*> m_oDatas;
  Graduation m_oGraduationX;
  Graduation m_oGraduationY;
  bool m_bFrameIncrement = false;
  bool m_bDrawAll = false;
  int m_iZoomLevel = 0;
  float m_fOriginX = 0.0f;
  Array<Graduation> m_oZoomStack;
};

using MainChartData = Array<ChartData*>;

struct ChartManagerEvent {
  String m_sName;
  String m_sValue;
};

class ChartManager {
 public:
  static int CreateInstance();
  static int DestroyInstance();
  static int ReplaceInstance(ChartManager* manager);
  static ChartManager* GetInstance() { return s_pSingletonInstance; }
  static bool IsNull() { return s_pSingletonInstance == nullptr; }
  int Create() { return 0; }
  int Destroy() { return 0; }
  ~ChartManager();

  Chart* CreateChart(const DataKey& key, const Graduation& x, const Graduation& y, bool drawAll, bool frameIncrement);
  Chart* CreateChart(const DataKey& key, int minimum, int maximum, const char* label, bool drawAll,
                     bool frameIncrement);
  Chart* CreateChart(const DataKey& key, float minimum, float maximum, const char* label, bool drawAll,
                     bool frameIncrement);
  // With `test`, null when absent; without, the key is expected to exist
  // (null all the same when it does not).
  Chart* GetChart(const DataKey& key, bool test = true) const;
  SortedPairVector<DataKey, ChartData*>* GetDatas(const DataKey& chart);
  void Increment(const DataKey& chart);
  void SetGraduationX(const DataKey& chart, float minimum, float maximum);
  void SetGraduationY(const DataKey& chart, float minimum, float maximum);
  bool Draw(const DataKey& chart, const Math::Vector2& size, int& selection, bool stacked);
  bool Draw(const DataKey& chart, const Math::Vector2& size, bool stacked);
  void DrawAll(const Math::Vector2& size);
  void FrameIncrement();

  ChartData* CreateData(const DataKey& chart, const DataKey& data, Color32 colour);
  int RegisterData(const DataKey& chart, const DataKey& data, float* samples, int* cursor, int count, Color32 colour);
  ChartData* GetData(const DataKey& chart, const DataKey& data) const;
  // The series' latest sample: for a series the chart fills, the one the last
  // advance stored; for a registered series, the one at the caller's cursor.
  // Undefined when the series is absent or nothing was recorded yet.
  float GetDataValue(const DataKey& chart, const DataKey& data) const;
  void UpdateData(const DataKey& chart, const DataKey& data, float value);
  bool TryUpdateData(const DataKey& chart, const DataKey& data, float value);
  void EnableData(const DataKey& chart, const DataKey& data, bool enable);
  void RemoveData(const DataKey& chart, const DataKey& data);
  void RemoveDatas(const DataKey& chart);
  void TrackValue(const DataKey& data, float* value, Color32 colour);

  void CreateChildData(const DataKey& chart, const DataKey& main, const DataKey& child, Color32 colour);
  SortedPairVector<DataKey, MainChartData*>* GetMainDatas(const DataKey& main);
  MainChartData* GetMainData(const DataKey& main, const DataKey& child);
  void EnableMainData(const DataKey& main, const DataKey& child, bool enable);

  void SetFrameHistorySize(int count);
  void NotifyEvent(const char* name, const char* value);
  void IncrementEventCursor();
  // Null when there is no history or `framesAgo` lies outside it.
  const Array<ChartManagerEvent>* GetEvents(int framesAgo) const;

  static inline const char* s_pSingletonName = "ChartManager";
  static inline const char* s_pValueTrackerChart = "ValueTracker";

 private:
  ChartManager() = default;

  SortedPairVector<DataKey, Chart*> m_oCharts;
  SortedPairVector<DataKey, SortedPairVector<DataKey, MainChartData*>*> m_oMainDatas;
  Array<Array<ChartManagerEvent>> m_oEvents;
  int m_iEventCursor = 0;

  static inline ChartManager* s_pSingletonInstance = nullptr;
};

}  // namespace Arvenne::Core
