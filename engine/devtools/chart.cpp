#include "engine/devtools/chart.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/core/log.h"
#include "engine/memory/memory.h"

namespace Arvenne::Core {

namespace {
constexpr uint32_t c_uiCoreTag = Memory::MakeTag(Memory::OT_CoreLib);
}

String DataKey::GetText() const {
  String text(m_sName.c_str());
  if (!m_sVariant.empty()) {
    text.append("-");
    text.append(m_sVariant.c_str());
  }
  return text;
}

// ---- Chart -----------------------------------------------------------------

Chart::Chart(const DataKey& key, const Graduation& x, const Graduation& y, bool drawAll, bool frameIncrement)
    : m_oKey(key), m_oGraduationY(y), m_bFrameIncrement(frameIncrement), m_bDrawAll(drawAll) {
  m_oGraduationX = x;
  SetGraduationX(x.m_fMin, x.m_fMax);
}

Chart::~Chart() { RemoveDatas(); }

ChartData* Chart::AddData(const DataKey& key, float* samples, int* cursor, Color32 colour, float* tracked) {
  ChartData* data = QV_NEW(c_uiCoreTag) ChartData();
  data->m_pSamples = samples;
  data->m_pCursor = cursor;
  data->m_oColor = colour;
  data->m_oColor.m_uiAlpha = 255;
  data->m_pTrackedValue = tracked;
  m_oDatas.insert(key, data);
  return data;
}

ChartData* Chart::CreateData(const DataKey& key, Color32 colour) {
  if (m_oDatas.ContainsKey(key)) {
    QV_LOG_ERROR(LOG_COMMON, "Chart::CreateData", "Data \"%s\" Already exists in chart \"%s\"", key.GetText().c_str(),
                 m_oKey.GetText().c_str());
    return nullptr;
  }
  return TrackData(key, nullptr, colour);
}

ChartData* Chart::TrackData(const DataKey& key, float* value, Color32 colour) {
  if (ChartData* existing = GetData(key)) return existing;
  const int size = m_iSize > 0 ? m_iSize : 1;
  float* samples = QV_NEW(c_uiCoreTag) float[size];
  for (int i = 0; i < size; ++i) samples[i] = c_fUndefinedSample;
  return AddData(key, samples, &m_iCursor, colour, value);
}

ChartData* Chart::RegisterData(const DataKey& key, float* samples, int* cursor, Color32 colour) {
  if (ChartData* existing = GetData(key)) return existing;
  return AddData(key, samples, cursor, colour, nullptr);
}

ChartData* Chart::GetData(const DataKey& key) const {
  ChartData* const* data = m_oDatas.GetValue(key);
  return data != nullptr ? *data : nullptr;
}

void Chart::EnableData(const DataKey& key, bool enable) {
  if (ChartData* data = GetData(key)) data->m_bEnabled = enable;
}

void Chart::UpdateData(const DataKey& key, float value) { TryUpdateData(key, value); }

bool Chart::TryUpdateData(const DataKey& key, float value) {
  ChartData* data = GetData(key);
  if (data == nullptr) return false;
  data->m_fValue = data->m_bUpdated ? data->m_fValue + value : value;
  data->m_bUpdated = true;
  return true;
}

void Chart::FreeData(ChartData* data, const int* ownCursor) {
  if (data->m_pCursor == ownCursor) delete[] data->m_pSamples;
  delete data;
}

void Chart::RemoveData(const DataKey& key) {
  const int index = m_oDatas.FindIndex(key);
  if (index < 0) return;
  FreeData(m_oDatas[index].second, &m_iCursor);
  m_oDatas.RemoveAt(index);
}

void Chart::RemoveDatas() {
  for (auto& pair : m_oDatas) FreeData(pair.second, &m_iCursor);
  m_oDatas.clear();
}

void Chart::Increment() {
  for (auto& pair : m_oDatas) {
    ChartData* data = pair.second;
    if (data->m_pCursor == &m_iCursor && m_iSize > 0) {
      if (!data->m_bUpdated) data->m_fValue = data->m_pTrackedValue != nullptr ? *data->m_pTrackedValue : c_fUndefinedSample;
      data->m_pSamples[m_iCursor % m_iSize] = data->m_fValue;
    }
    data->m_bUpdated = false;
  }
  ++m_iCursor;
}

void Chart::SetGraduationX(float minimum, float maximum) {
  m_oGraduationX.m_fMin = minimum;
  m_oGraduationX.m_fMax = maximum;
  m_fOriginX = minimum;
  m_iSize = int(maximum - minimum + 1.0f);
}

void Chart::SetGraduationY(float minimum, float maximum) {
  m_oGraduationY.m_fMin = minimum;
  m_oGraduationY.m_fMax = maximum;
}

void Chart::SetSize(int samples) {
  m_oGraduationX.m_fMin = float(1 - samples);
  m_fOriginX = m_oGraduationX.m_fMin;
  m_oGraduationX.m_fMax = 0.0f;
  m_iSize = samples;
}

int Chart::GetVisibleCount() const { return std::abs(int(m_oGraduationX.m_fMax) - int(m_oGraduationX.m_fMin)); }

int Chart::GetVisibleStart() const {
  return std::abs(int(m_fOriginX) - int(m_oGraduationX.m_fMin)) % std::max(m_iSize - 1, 1);
}

float Chart::GetVisibleSample(const ChartData* data, int index) const {
  if (m_iSize <= 0) return c_fUndefinedSample;
  return data->m_pSamples[unsigned(*data->m_pCursor + GetVisibleStart() + index) % unsigned(m_iSize)];
}

float Chart::GetVisibleAverage(const ChartData* data) const {
  float total = 0.0f;
  int defined = 0;
  for (int i = 0; i <= GetVisibleCount(); ++i) {
    const float v = GetVisibleSample(data, i);
    if (v == c_fUndefinedSample) continue;
    total += v;
    ++defined;
  }
  return defined > 0 ? total / float(defined) : 0.0f;
}

float Chart::RoundTwoDecimals(float value) {
  value += 0.005f;
  const float whole = std::trunc(value);
  return whole + std::trunc((value - whole) * 100.0f) / 100.0f;
}

void Chart::GetDrawRangeY(bool stacked, float& minimum, float& maximum) const {
  minimum = m_oGraduationY.m_fMin;
  maximum = m_oGraduationY.m_fMax;
  if (maximum != FLT_MAX && minimum != -FLT_MAX) return;
  const int columns = GetVisibleCount() + 1;
  Array<float> sums(columns, 0.0f);
  float dataMax = -FLT_MAX, dataMin = FLT_MAX;
  bool firstEnabled = true;
  for (const auto& pair : m_oDatas) {
    const ChartData* data = pair.second;
    if (!data->m_bEnabled) continue;
    for (int i = 0; i < columns; ++i) {
      const float v = GetVisibleSample(data, i);
      if (v == c_fUndefinedSample) continue;
      const float rounded = RoundTwoDecimals(v);
      dataMax = std::max(dataMax, rounded);
      if (!stacked || firstEnabled) dataMin = std::min(dataMin, rounded);
      if (v >= 0.0f) sums[i] += v;
    }
    firstEnabled = false;
  }
  if (stacked) {
    for (float sum : sums) dataMax = std::max(dataMax, RoundTwoDecimals(sum));
  }
  if (maximum == FLT_MAX && dataMax != -FLT_MAX) maximum = dataMax;
  if (minimum == -FLT_MAX && dataMin != FLT_MAX) minimum = dataMin;
  if (maximum < 0.0f) maximum = 1.0f;
  if (maximum == minimum) maximum += 1.0f;
}

int Chart::GetReferenceLines(float minimum, float maximum, float* lines) {
  static const float s_aFrameTimes[c_iReferenceLineCount] = {8.333333f, 16.666666f, 33.333332f};
  int count = 0;
  for (float value : s_aFrameTimes) {
    if (value > minimum && value < maximum) lines[count++] = value;
  }
  return count;
}

void Chart::ZoomIn(int visibleIndex) {
  const float d = float(m_iSize) / float(1 << (m_iZoomLevel + 1));
  if (d <= 2.0f) return;
  const float g = float(visibleIndex) / (2.0f * d - 1.0f);
  const int left = int(g * d + 0.5f);
  int right = int((1.0f - g) * d + 0.5f);
  if (left + right != int(d)) right = int(d - float(left));
  m_oZoomStack.push_back(m_oGraduationX);
  ++m_iZoomLevel;
  m_oGraduationX.m_fMin += float(left);
  m_oGraduationX.m_fMax -= float(right);
}

void Chart::ZoomOut() {
  if (m_iZoomLevel == 0 || m_oZoomStack.empty()) return;
  m_oGraduationX = m_oZoomStack.back();
  m_oZoomStack.pop_back();
  --m_iZoomLevel;
}

// ---- ChartManager: singleton and charts ------------------------------------

int ChartManager::CreateInstance() {
  if (s_pSingletonInstance != nullptr) return 0x10000;
  s_pSingletonInstance = QV_NEW(c_uiCoreTag) ChartManager();
  return 0;
}

int ChartManager::DestroyInstance() {
  if (s_pSingletonInstance == nullptr) return 0x10000;
  delete s_pSingletonInstance;
  s_pSingletonInstance = nullptr;
  return 0;
}

int ChartManager::ReplaceInstance(ChartManager* manager) {
  if (s_pSingletonInstance == nullptr) return 0x10000;
  s_pSingletonInstance = manager;
  return 0;
}

ChartManager::~ChartManager() {
  for (auto& pair : m_oCharts) delete pair.second;
  for (auto& main : m_oMainDatas) {
    for (auto& child : *main.second) delete child.second;
    delete main.second;
  }
}

Chart* ChartManager::CreateChart(const DataKey& key, const Graduation& x, const Graduation& y, bool drawAll,
                                 bool frameIncrement) {
  if (m_oCharts.ContainsKey(key)) return nullptr;
  Chart* chart = QV_NEW(c_uiCoreTag) Chart(key, x, y, drawAll, frameIncrement);
  m_oCharts.insert(key, chart);
  return chart;
}

Chart* ChartManager::CreateChart(const DataKey& key, int minimum, int maximum, const char* label, bool drawAll,
                                 bool frameIncrement) {
  const Graduation x{String("Frame"), 0.0f, 50.0f, true};
  const Graduation y{String(label != nullptr ? label : ""), float(minimum), float(maximum), true};
  return CreateChart(key, x, y, drawAll, frameIncrement);
}

Chart* ChartManager::CreateChart(const DataKey& key, float minimum, float maximum, const char* label, bool drawAll,
                                 bool frameIncrement) {
  const Graduation x{String("Frame"), 0.0f, 50.0f, true};
  const Graduation y{String(label != nullptr ? label : ""), minimum, maximum, false};
  return CreateChart(key, x, y, drawAll, frameIncrement);
}

Chart* ChartManager::GetChart(const DataKey& key, bool) const {
  Chart* const* chart = m_oCharts.GetValue(key);
  return chart != nullptr ? *chart : nullptr;
}

SortedPairVector<DataKey, ChartData*>* ChartManager::GetDatas(const DataKey& key) {
  Chart* chart = GetChart(key);
  return chart != nullptr ? &chart->GetDatas() : nullptr;
}

void ChartManager::Increment(const DataKey& key) {
  if (Chart* chart = GetChart(key)) chart->Increment();
}

void ChartManager::SetGraduationX(const DataKey& key, float minimum, float maximum) {
  if (Chart* chart = GetChart(key)) chart->SetGraduationX(minimum, maximum);
}

void ChartManager::SetGraduationY(const DataKey& key, float minimum, float maximum) {
  if (Chart* chart = GetChart(key)) chart->SetGraduationY(minimum, maximum);
}

bool ChartManager::Draw(const DataKey& key, const Math::Vector2& size, int& selection, bool stacked) {
  Chart* chart = GetChart(key);
  return chart != nullptr && chart->Draw(size, selection, stacked);
}

bool ChartManager::Draw(const DataKey& key, const Math::Vector2& size, bool stacked) {
  int selection = 0;
  return Draw(key, size, selection, stacked);
}

void ChartManager::FrameIncrement() {
  for (auto& pair : m_oCharts) {
    if (pair.second->IsFrameIncrement()) pair.second->Increment();
  }
}

// ---- ChartManager: series --------------------------------------------------

ChartData* ChartManager::CreateData(const DataKey& chart, const DataKey& data, Color32 colour) {
  Chart* owner = GetChart(chart);
  return owner != nullptr ? owner->CreateData(data, colour) : nullptr;
}

int ChartManager::RegisterData(const DataKey& chart, const DataKey& data, float* samples, int* cursor, int count,
                               Color32 colour) {
  Chart* owner = GetChart(chart);
  if (owner == nullptr || count != owner->GetSize()) return 0x10000;
  owner->RegisterData(data, samples, cursor, colour);
  return 0;
}

ChartData* ChartManager::GetData(const DataKey& chart, const DataKey& data) const {
  Chart* owner = GetChart(chart);
  return owner != nullptr ? owner->GetData(data) : nullptr;
}

float ChartManager::GetDataValue(const DataKey& chart, const DataKey& data) const {
  Chart* owner = GetChart(chart);
  ChartData* series = owner != nullptr ? owner->GetData(data) : nullptr;
  if (series == nullptr || owner->GetSize() <= 0) return c_fUndefinedSample;
  const unsigned size = unsigned(owner->GetSize());
  if (series->m_pCursor == owner->GetCursorPointer()) {
    // The chart's own cursor has already moved past the last advance: the
    // slot it points at holds the oldest sample, the current value sits one
    // slot behind.
    const int cursor = *series->m_pCursor;
    return cursor > 0 ? series->m_pSamples[unsigned(cursor - 1) % size] : c_fUndefinedSample;
  }
  return series->m_pSamples[unsigned(*series->m_pCursor) % size];
}

void ChartManager::UpdateData(const DataKey& chart, const DataKey& data, float value) {
  TryUpdateData(chart, data, value);
}

bool ChartManager::TryUpdateData(const DataKey& chart, const DataKey& data, float value) {
  Chart* owner = GetChart(chart);
  return owner != nullptr && owner->TryUpdateData(data, value);
}

void ChartManager::EnableData(const DataKey& chart, const DataKey& data, bool enable) {
  if (Chart* owner = GetChart(chart)) owner->EnableData(data, enable);
}

void ChartManager::RemoveData(const DataKey& chart, const DataKey& data) {
  if (Chart* owner = GetChart(chart)) owner->RemoveData(data);
}

void ChartManager::RemoveDatas(const DataKey& chart) {
  if (Chart* owner = GetChart(chart)) owner->RemoveDatas();
}

void ChartManager::TrackValue(const DataKey& data, float* value, Color32 colour) {
  const DataKey key(StringId(s_pValueTrackerChart, StringId::ST_Static), StringId());
  Chart* chart = GetChart(key);
  if (chart == nullptr) chart = CreateChart(key, -FLT_MAX, FLT_MAX, "Value", false, true);
  chart->TrackData(data, value, colour);
}

void ChartManager::CreateChildData(const DataKey& chart, const DataKey& main, const DataKey& child, Color32 colour) {
  ChartData* data = CreateData(chart, child, colour);
  if (data == nullptr) return;
  SortedPairVector<DataKey, MainChartData*>* children = GetMainDatas(main);
  if (children == nullptr) {
    children = QV_NEW(c_uiCoreTag) SortedPairVector<DataKey, MainChartData*>();
    m_oMainDatas.insert(main, children);
  }
  MainChartData* entry = GetMainData(main, child);
  if (entry == nullptr) {
    entry = QV_NEW(c_uiCoreTag) MainChartData();
    children->insert(child, entry);
  }
  entry->push_back(data);
}

SortedPairVector<DataKey, MainChartData*>* ChartManager::GetMainDatas(const DataKey& main) {
  auto* const* children = m_oMainDatas.GetValue(main);
  return children != nullptr ? *children : nullptr;
}

MainChartData* ChartManager::GetMainData(const DataKey& main, const DataKey& child) {
  SortedPairVector<DataKey, MainChartData*>* children = GetMainDatas(main);
  if (children == nullptr) return nullptr;
  MainChartData* const* entry = children->GetValue(child);
  return entry != nullptr ? *entry : nullptr;
}

void ChartManager::EnableMainData(const DataKey& main, const DataKey& child, bool enable) {
  if (MainChartData* entry = GetMainData(main, child)) {
    for (ChartData* data : *entry) data->m_bEnabled = enable;
  }
}

// ---- ChartManager: events --------------------------------------------------

void ChartManager::SetFrameHistorySize(int count) {
  if (count < 0) count = 0;
  m_oEvents.resize(count);
}

void ChartManager::NotifyEvent(const char* name, const char* value) {
  if (m_oEvents.empty()) return;
  ChartManagerEvent event{String(name != nullptr ? name : ""), String(value != nullptr ? value : "")};
  m_oEvents[unsigned(m_iEventCursor) % unsigned(m_oEvents.size())].push_back(event);
}

void ChartManager::IncrementEventCursor() {
  ++m_iEventCursor;
  if (!m_oEvents.empty()) m_oEvents[unsigned(m_iEventCursor) % unsigned(m_oEvents.size())].clear();
}

const Array<ChartManagerEvent>* ChartManager::GetEvents(int framesAgo) const {
  const int size = m_oEvents.size();
  if (size == 0 || framesAgo < 0 || framesAgo > size) return nullptr;
  return &m_oEvents[int((unsigned(m_iEventCursor) + unsigned(size - framesAgo)) % unsigned(size))];
}

}  // namespace Arvenne::Core
