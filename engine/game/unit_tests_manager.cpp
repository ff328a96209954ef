#include "engine/game/unit_tests_manager.h"

#include <cfloat>
#include <cstdio>

#include "engine/core/color32.h"
#include "engine/core/log.h"
#include "engine/core/result.h"
#include "engine/core/string_functions.h"
#include "engine/cvar/cvar.h"
#include "engine/cvar/cvar_manager.h"
#include "engine/devtools/frame_value_logger.h"
#include "engine/game/game_context.h"
#include "engine/game/game_engine.h"
#include "engine/game/game_enums.h"
#include "engine/math/vector.h"
#include "engine/memory/budget.h"
#include "engine/memory/profiler.h"

namespace Arvenne::Game {

namespace {

constexpr const char* c_apRowNames[UnitTestsManager::E_ROW_COUNT] = {
    "CameraPosX", "CameraPosY", "TileLoaded", "FPS-CPU",  "FPS-GPU",
    "DrawCalls",  "Instances",  "MainRAM",    "DXRAM",    "PhysicalRAM",
};

// The frame-value logger's switch, and the variables the manager reaches by
// path because their owners keep them to themselves.
constexpr const char* c_pDynamicResolutionModePath = "Engine.Renderer.DynamicResolution.DynamicResolutionMode";
constexpr const char* c_pShowFpsPath = "Engine.ShowFPS";
constexpr int c_iAdvancedMaximumFps = 3;

// Stores the value where the variable allows it (a constant one only while
// the configuration loads) and announces the change in any case.
template <class Variable, class Value>
void SetAndAnnounce(Variable* variable, const Value& value) {
  if (variable != nullptr) *variable = value;
}

// The budget counter of a renderer group, 0 while the group is not made.
int64_t BudgetCounter(const char* groupName) {
  const Core::Budget::Group* group = Core::Budget::FindGroup(StringId(groupName, StringId::ST_Static));
  if (group == nullptr) return 0;
  return Core::Budget::GetCurrent(static_cast<int>(group - Core::Budget::GetGroup(0)));
}

// Bytes in use of one memory kind: its object-type slots added up (the
// pool's total and user-side records are left out).
uint64_t MemoryInUse(uint32_t kind) {
  uint64_t bytes = 0;
  for (uint32_t slot = 1; slot <= Memory::OT_Count; ++slot)
    bytes += Memory::RealTimeProfiler::GetSlot(kind, slot).m_uiCurrentBytes;
  return bytes;
}

}  // namespace

// ---- Singleton ----------------------------------------------------------------------

int UnitTestsManager::CreateInstance(const Desc& desc) {
  if (s_pSingletonInstance != nullptr) return c_iResultFail;
  s_pSingletonInstance = QV_NEW(Memory::MakeTag(Memory::OT_UnitTest)) UnitTestsManager();
  return s_pSingletonInstance->Create(desc);
}

int UnitTestsManager::DestroyInstance() {
  if (s_pSingletonInstance == nullptr) return c_iResultFail;
  if (const int result = s_pSingletonInstance->Destroy(); result != 0) return result;
  delete s_pSingletonInstance;
  s_pSingletonInstance = nullptr;
  return 0;
}

int UnitTestsManager::ReplaceInstance(UnitTestsManager* manager) {
  if (s_pSingletonInstance == nullptr) return c_iResultFail;
  s_pSingletonInstance = manager;
  return 0;
}

// ---- Keys and texts -------------------------------------------------------------------

const Core::DataKey& UnitTestsManager::GetChartKey() {
  static const Core::DataKey s_oKey(StringId("UnitTest", StringId::ST_Static),
                                    StringId("Performance", StringId::ST_Static));
  return s_oKey;
}

const Core::DataKey& UnitTestsManager::GetRowKey(int row) {
  static const Core::DataKey* const s_apKeys = [] {
    static Core::DataKey s_aKeys[E_ROW_COUNT];
    for (int i = 0; i < E_ROW_COUNT; ++i) s_aKeys[i] = Core::DataKey(StringId(c_apRowNames[i], StringId::ST_Static), StringId());
    return s_aKeys;
  }();
  return s_apKeys[row >= 0 && row < E_ROW_COUNT ? row : 0];
}

String UnitTestsManager::MakeLogName(const String& levelName) {
  String name("Perfs_");
  const char* text = levelName.c_str();
  for (int i = 0; text[i] != '\0'; ++i) {
    if (text[i] == '.' && text[i + 1] == '.') {
      name += '_';
      ++i;
    } else if (text[i] == '/' || text[i] == '\\' || text[i] == ':') {
      name += '_';
    } else {
      name += text[i];
    }
  }
  return name;
}

String UnitTestsManager::MakeTimesetText(int first, int second) {
  char text[16];
  std::snprintf(text, sizeof(text), "%.02d:%.02d", first, second);
  return String(text);
}

// ---- Set-up ---------------------------------------------------------------------------------

int UnitTestsManager::Create(const Desc& desc) {
  const String levelName = desc.pTestDesc != nullptr ? desc.pTestDesc->m_sLevelName : String();
  if (levelName.empty()) return 0;
  Core::ChartManager* charts = Core::ChartManager::GetInstance();
  if (charts == nullptr) {
    QV_LOG_WARNING(Core::LOG_COMMON, "Arvenne::Game::UnitTestsManager::Create",
                   "UnitTests: no chart manager: level %s is not recorded", levelName.c_str());
    return 0;
  }

  if (Core::ICVar* mode = Core::CVarManager::FindCVar(String(c_pDynamicResolutionModePath)))
    SetAndAnnounce(dynamic_cast<Core::CVarEnum<DynamicResolutionMode>*>(mode), DynamicResolutionMode(0));
  if (Core::ICVar* showFps = Core::CVarManager::FindCVar(String(c_pShowFpsPath)))
    SetAndAnnounce(dynamic_cast<Core::CVarEnum<FpsInfoLevel>*>(showFps), FpsInfoLevel(c_iAdvancedMaximumFps));

  charts->NotifyEvent("UnitTest#Level", levelName.c_str());
  m_pChart = charts->CreateChart(GetChartKey(), -FLT_MAX, FLT_MAX, "Value", true, true);
  if (m_pChart == nullptr) return 0;

  Core::ChartData** rows[] = {&m_pCameraPosX, &m_pCameraPosY, &m_pTileLoaded, &m_pFpsCpu,
                              &m_pFpsGpu,     &m_pDrawCalls,  &m_pInstances};
  for (int row = 0; row < c_iFirstMemoryRow; ++row) *rows[row] = m_pChart->CreateData(GetRowKey(row), Core::O_WHITE);
  for (int row = c_iFirstMemoryRow; row < E_ROW_COUNT; ++row)
    m_oMemoryDatas.push_back(m_pChart->CreateData(GetRowKey(row), Core::O_WHITE));

  SetAndAnnounce(&Core::FrameValueLogger::s_bActivateFrameValueLogger, true);

  if (Core::FrameValueLogger* logger = Core::FrameValueLogger::GetInstance()) {
    Core::FrameValueLogger::LogDesc log(MakeLogName(levelName), 0, desc.iLogFlags);
    for (int row = 0; row < E_ROW_COUNT; ++row) log.AddValue(GetChartKey(), GetRowKey(row));
    logger->AddLog(log, desc.pTestDesc);
  }
  return 0;
}

int UnitTestsManager::Destroy() {
  if (m_pChart == nullptr) return 0;
  if (Core::ChartManager* charts = Core::ChartManager::GetInstance()) {
    for (int row = 0; row < E_ROW_COUNT; ++row) charts->RemoveData(GetChartKey(), GetRowKey(row));
  }
  return 0;
}

// ---- Recording ------------------------------------------------------------------------------

Core::ChartData* UnitTestsManager::GetRowData(int row) const {
  switch (row) {
    case E_ROW_CAMERA_POS_X: return m_pCameraPosX;
    case E_ROW_CAMERA_POS_Y: return m_pCameraPosY;
    case E_ROW_TILE_LOADED: return m_pTileLoaded;
    case E_ROW_FPS_CPU: return m_pFpsCpu;
    case E_ROW_FPS_GPU: return m_pFpsGpu;
    case E_ROW_DRAW_CALLS: return m_pDrawCalls;
    case E_ROW_INSTANCES: return m_pInstances;
    default: break;
  }
  const int index = row - c_iFirstMemoryRow;
  return index >= 0 && index < m_oMemoryDatas.size() ? m_oMemoryDatas[index] : nullptr;
}

void UnitTestsManager::Record(Core::ChartData* data, float value) {
  if (data == nullptr) return;
  data->m_fValue = data->m_bUpdated ? data->m_fValue + value : value;
  data->m_bUpdated = true;
}

void UnitTestsManager::RecordCameraPosition(const Math::Vector3& position, const GameEngine& engine) {
  Record(m_pCameraPosX, position.x);
  Record(m_pCameraPosY, position.y);
  bool tileLoaded = false;
  (void)engine.IsLevelLoaderLoading(position, tileLoaded);
  Record(m_pTileLoaded, tileLoaded ? 1.0f : 0.0f);
}

int UnitTestsManager::Update(GameEngine* engine) {
  if (m_pChart == nullptr || engine == nullptr) return 0;
  // Rows 1 to 3 follow the first view's camera. The camera class comes with
  // the renderer; until then no view has one and the rows stay unset.

  if (const GameContext* context = engine->GetGameContext()) {
    Record(m_pFpsCpu, static_cast<float>(context->GetFpsCpu()));
    Record(m_pFpsGpu, static_cast<float>(context->GetFpsGpu()));
  }
  Record(m_pDrawCalls, static_cast<float>(BudgetCounter("DrawCalls")));
  Record(m_pInstances, static_cast<float>(BudgetCounter("Instances")));

  for (int kind = 0; kind < c_iMemoryKindCount && kind < m_oMemoryDatas.size(); ++kind) {
    if (m_oMemoryDatas[kind] == nullptr) continue;
    Record(m_oMemoryDatas[kind], static_cast<float>(MemoryInUse(static_cast<uint32_t>(kind))) * (1.0f / 1048576.0f));
  }
  return 0;
}

// ---- Test phases ----------------------------------------------------------------------------

void UnitTestsManager::StartTest(const char* testName) {
  const char* name = testName != nullptr ? testName : "";
  QV_LOG_INFO(Core::LOG_COMMON, "Arvenne::Game::UnitTestsManager::StartTest", "UnitTests: Start Test: %s", name);
  if (Core::ChartManager* charts = Core::ChartManager::GetInstance()) charts->NotifyEvent("UnitTest#Started", name);
}

void UnitTestsManager::StopTest(const char* testName) {
  const char* name = testName != nullptr ? testName : "";
  QV_LOG_INFO(Core::LOG_COMMON, "Arvenne::Game::UnitTestsManager::StopTest", "UnitTests: Stop Test: %s", name);
  if (Core::ChartManager* charts = Core::ChartManager::GetInstance()) charts->NotifyEvent("UnitTest#Finished", name);
}

void UnitTestsManager::StartTimeset(int first, int second) {
  if (GameEngine* engine = GameEngine::GetInstance()) engine->OnUnitTestTimeset(first, second);
  const String text = MakeTimesetText(first, second);
  QV_LOG_INFO(Core::LOG_COMMON, "Arvenne::Game::UnitTestsManager::StartTimeset", "UnitTests: Start Timeset: %s",
              text.c_str());
  if (Core::ChartManager* charts = Core::ChartManager::GetInstance())
    charts->NotifyEvent("UnitTest#Timeset#Started", text.c_str());
}

void UnitTestsManager::StopTimeset(int first, int second) {
  const String text = MakeTimesetText(first, second);
  QV_LOG_INFO(Core::LOG_COMMON, "Arvenne::Game::UnitTestsManager::StopTimeset", "UnitTests: Stop Timeset: %s",
              text.c_str());
  if (Core::ChartManager* charts = Core::ChartManager::GetInstance())
    charts->NotifyEvent("UnitTest#Timeset#Finished", text.c_str());
}

}  // namespace Arvenne::Game
