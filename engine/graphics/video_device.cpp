#include "engine/graphics/video_device.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/logger.h"
#include "engine/core/thread.h"
#include "engine/cvar/cvar_manager.h"
#include "engine/cvar/menu_debug.h"
#include "engine/devtools/stats_window.h"
#include "engine/memory/memory.h"
#include "engine/reflection/class_registry.h"
#include "engine/renderer/render_layer.h"
#include "engine/renderer/render_target.h"

QV_DEFINE_TYPE_INFO(Arvenne::Graphics::Window, "Arvenne::Graphics::Window", Arvenne::Core::Reference)
QV_DEFINE_TYPE_INFO(Arvenne::Graphics::VideoDevice, "Arvenne::Graphics::VideoDevice", Arvenne::Core::Reference)

namespace Arvenne::Graphics {

Core::StatCounter* g_pGraphicsStatCounter = nullptr;

namespace {

VideoDevice* s_pVideoDevice = nullptr;

constexpr const char* c_szRenderTargetStats = "Render target stats";
constexpr const char* c_szRenderStats = "Render Stats";
constexpr const char* c_aszFilteringPaths[4] = {
    "Engine.Renderer.TextureFiltering.TextureFilteringQualityHigh",
    "Engine.Renderer.TextureFiltering.TextureFilteringQualityMedium",
    "Engine.Renderer.TextureFiltering.MaxAnisoQualityHigh",
    "Engine.Renderer.TextureFiltering.MaxAnisoQualityMedium"};
constexpr const char* c_szSmartVSyncPath = "Engine.Device.SmartVSync";

template <class T>
T* FindVariable(const char* path) {
  return dynamic_cast<T*>(Core::CVarManager::FindCVar(String(path)));
}

int32_t ResolveFilter(const char* path) {
  const auto* variable = FindVariable<Core::CVarEnum<TextureFilterSetting>>(path);
  if (variable == nullptr) return -1;
  const Core::StringEnumerator* entry = variable->Get().GetEnumerator();
  // The terminator row names no setting.
  if (entry == nullptr || variable->Get().GetIndex() + 1 >= TextureFilterSetting::GetCount()) return -1;
  return entry->m_iValue;
}

Core::Reference* NewByClass(const TYPE_INFO* record) {
  Core::ClassRegistry* registry = Core::ClassRegistry::GetInstance();
  return registry != nullptr ? registry->New(record->GetTypeId()) : nullptr;
}

}  // namespace

// ---- Window -------------------------------------------------------------------------

const TYPE_INFO* Window::GetTypeInfo() const { return Core::TypeInfoTraits<Window>::GetTypeInfo(); }

void Window::MakeCurrent() {
  if (VideoDevice* device = GetVideoDevice()) device->SetCurrentWindow(this);
}

// ---- construction ---------------------------------------------------------------------

VideoDevice::VideoDevice() { BindCVarCallbacks(true); }

VideoDevice::~VideoDevice() {
  VideoDevice::Destroy();
  BindCVarCallbacks(false);
  for (Core::StrongPtr<VertexDeclaration>& declaration : m_axFixedDeclarations) declaration = nullptr;
  m_aCustomDeclarations.clear();
}

const TYPE_INFO* VideoDevice::GetTypeInfo() const { return Core::TypeInfoTraits<VideoDevice>::GetTypeInfo(); }

void VideoDevice::BindCVarCallbacks(bool bind) {
  // One listener serves the four filtering variables; the biases are read
  // when the entries are rebuilt.
  if (bind) {
    m_xFilteringListener = NewCallback<Core::ICVar*>([this](Core::ICVar* variable) {
      return CVarCallbackUpdateTextureFiltering(Core::CVarInfo{variable, 0});
    });
    m_xSmartVSyncListener = NewCallback<Core::ICVar*>(
        [this](Core::ICVar* variable) { return CVarCallbackUpdateSmartVSync(Core::CVarInfo{variable, 0}); });
    for (const char* path : c_aszFilteringPaths)
      if (Core::ICVar* variable = Core::CVarManager::FindCVar(String(path)))
        variable->GetEventOnChange().Add(m_xFilteringListener.Get());
    if (Core::ICVar* variable = Core::CVarManager::FindCVar(String(c_szSmartVSyncPath)))
      variable->GetEventOnChange().Add(m_xSmartVSyncListener.Get());
    return;
  }
  // The variables outlive every device: nothing may call into this one once
  // it is gone.
  for (const char* path : c_aszFilteringPaths)
    if (Core::ICVar* variable = Core::CVarManager::FindCVar(String(path)))
      variable->GetEventOnChange().Remove(m_xFilteringListener.Get());
  if (Core::ICVar* variable = Core::CVarManager::FindCVar(String(c_szSmartVSyncPath)))
    variable->GetEventOnChange().Remove(m_xSmartVSyncListener.Get());
  m_xFilteringListener = nullptr;
  m_xSmartVSyncListener = nullptr;
}

// ---- Create / Destroy -----------------------------------------------------------------

int VideoDevice::Create(const GraphicsDesc& desc) {
  m_sShaderOutputPath = desc.m_sShaderOutputPath;
  m_uiRenderThreadId = GetCurrentThreadID();
  m_iVSyncInterval = desc.m_iVSyncInterval;
  int result = EnumerateVideoAdapters();
  if (result != 0) return result;
  if (g_pGraphicsStatCounter == nullptr)
    g_pGraphicsStatCounter = QV_NEW(Memory::MakeTag(Memory::OT_GraphicsLib)) Core::StatCounter();
  AddDebugEntries();
  if (m_aiStatsCategories[0] < 0)
    m_aiStatsCategories[0] =
        Core::StatsWindow::RegisterNewStatsCategory(c_szRenderTargetStats, &RenderRenderTargetsStats, nullptr);
  if (m_aiStatsCategories[1] < 0)
    m_aiStatsCategories[1] = Core::StatsWindow::RegisterNewStatsCategory(c_szRenderStats, &RenderStatSlotsStats,
                                                                          g_pGraphicsStatCounter);
  result = m_oSamplerStatesLock.Create();
  return result != 0 ? 0x10000 : 0;
}

int VideoDevice::Destroy() {
  if (m_oSamplerStatesLock.IsCreated()) {
    const int result = m_oSamplerStatesLock.Destroy();
    if (result != 0) return result;
  }
  UnsetResources();
  for (int i = 0; i < c_iMaxSamplerStates; ++i) {
    SamplerStates* states = m_apSamplerStates[i];
    if (states == nullptr) continue;
    for (int j = i + 1; j < c_iMaxSamplerStates; ++j)
      if (m_apSamplerStates[j] == states) m_apSamplerStates[j] = nullptr;
    delete states;
    m_apSamplerStates[i] = nullptr;
  }
  m_iSamplerStatesCount = 0;
  for (Window* window : m_aWindows) delete window;
  m_aWindows.clear();
  m_pCurrentWindow = nullptr;
  if (m_xRenderLayer) m_xRenderLayer->Destroy();
  m_xRenderLayer = nullptr;
  m_xCurrentAdapter = nullptr;
  while (!m_aAdapters.empty()) {
    VideoAdapter* adapter = m_aAdapters.back();
    m_aAdapters.pop_back();
    adapter->Release();
  }
  RemoveDebugEntries();
  for (int& id : m_aiStatsCategories) {
    if (id >= 0) Core::StatsWindow::UnregisterStatsCategory(id);
    id = -1;
  }
  delete g_pGraphicsStatCounter;
  g_pGraphicsStatCounter = nullptr;
  return 0;
}

void VideoDevice::AddDebugEntries() {
  if (m_bDebugEntriesAdded || !Core::MenuDebug::OpenDirectory("Graphic")) return;
  if (Core::MenuDebug::OpenDirectory("Sync")) {
    m_bDebugEntriesAdded = Core::MenuDebug::AddInt("VSync Interval", &m_iVSyncInterval, 0, 3, 1);
    Core::MenuDebug::CloseDirectory();
  }
  Core::MenuDebug::CloseDirectory();
}

// The entry points into the device: it goes with the device.
void VideoDevice::RemoveDebugEntries() {
  if (!m_bDebugEntriesAdded) return;
  m_bDebugEntriesAdded = false;
  if (!Core::MenuDebug::OpenDirectory("Graphic")) return;
  if (Core::MenuDebug::OpenDirectory("Sync")) {
    Core::MenuDebug::Remove("VSync Interval");
    Core::MenuDebug::CloseDirectory();
  }
  Core::MenuDebug::CloseDirectory();
}

// ---- adapters -------------------------------------------------------------------------

VideoAdapter* VideoDevice::CreateVideoAdapter() {
  auto* adapter = static_cast<VideoAdapter*>(NewByClass(Core::TypeInfoTraits<VideoAdapter>::GetTypeInfo()));
  if (adapter == nullptr) return nullptr;
  adapter->AddRef();
  m_aAdapters.push_back(adapter);
  return adapter;
}

VideoAdapter* VideoDevice::GetVideoAdapter(int index) const {
  if (index < 0 || index >= m_aAdapters.size()) {
    QV_LOG_ERROR(Core::LOG_GRAPHICS, "Arvenne::Graphics::VideoDevice::GetVideoAdapter",
                 "Video adapter %d asked of a device listing %d", index, m_aAdapters.size());
    return nullptr;
  }
  return m_aAdapters[index];
}

void VideoDevice::PostFlip() { m_aNewRenderTargets.clear(); }

// ---- render thread --------------------------------------------------------------------

uint32_t VideoDevice::GetCurrentThreadID() { return Core::Thread::GetCurrentID(); }

bool VideoDevice::ValidThread() const { return GetCurrentThreadID() == m_uiRenderThreadId; }

// ---- windows ---------------------------------------------------------------------------

Window* VideoDevice::AddWindow(RenderTarget* target) {
  auto* window = static_cast<Window*>(NewByClass(Core::TypeInfoTraits<Window>::GetTypeInfo()));
  if (window == nullptr) return nullptr;
  window->SetBackBufferRenderTarget(target);
  window->SetSplitRenderTarget(nullptr);
  if (target != nullptr) {
    window->SetSize(target->GetWidth(), target->GetHeight());
    target->SetWindow(window);
  }
  m_aWindows.push_back(window);
  m_pCurrentWindow = window;
  return window;
}

void VideoDevice::RemoveWindow(Window* window) {
  for (int i = 0; i < m_aWindows.size(); ++i) {
    if (m_aWindows[i] != window) continue;
    m_aWindows.erase(m_aWindows.begin() + i);
    if (RenderTarget* target = window->GetBackBufferRenderTarget(); target != nullptr && target->GetWindow() == window)
      target->SetWindow(nullptr);
    delete window;
    break;
  }
  if (m_pCurrentWindow == window) m_pCurrentWindow = nullptr;
}

void VideoDevice::RegisterWindowResizeCallback(const Core::StrongPtr<WindowResizeCallback>& callback) {
  if (callback) m_aWindowResizeCallbacks.push_back(callback);
}

int VideoDevice::OnWindowResized(Window* window) {
  for (const Core::StrongPtr<WindowResizeCallback>& callback : m_aWindowResizeCallbacks) {
    const int result = callback->Call(window);
    if (result != 0) return result;
  }
  return 0;
}

// ---- render targets ----------------------------------------------------------------------

void VideoDevice::RegisterRenderTarget(RenderTarget* target) {
  m_aRenderTargets.push_back(target);
  m_aNewRenderTargets.push_back(target);
}

void VideoDevice::UnregisterRenderTarget(RenderTarget* target) {
  for (RenderTargets* list : {&m_aRenderTargets, &m_aNewRenderTargets}) {
    for (int i = 0; i < list->size(); ++i) {
      if ((*list)[i] == target) {
        list->erase(list->begin() + i);
        break;
      }
    }
  }
}

RenderTarget* VideoDevice::GetRenderTarget(int index) const {
  if (index < 0 || index >= m_aRenderTargets.size()) {
    QV_LOG_ERROR(Core::LOG_GRAPHICS, "Arvenne::Graphics::VideoDevice::GetRenderTarget",
                 "Render target %d asked of a device listing %d", index, m_aRenderTargets.size());
    return nullptr;
  }
  return m_aRenderTargets[index];
}

// ---- render layer ------------------------------------------------------------------------

int VideoDevice::CreateRenderLayer() {
  if (m_xRenderLayer) return 0;
  auto* layer = static_cast<RenderLayer*>(NewByClass(Core::TypeInfoTraits<RenderLayer>::GetTypeInfo()));
  if (layer == nullptr) {
    QV_LOG_ERROR(Core::LOG_GRAPHICS, "Arvenne::Graphics::VideoDevice::CreateRenderLayer",
                 "No render layer class is registered");
    return 0x10000;
  }
  m_xRenderLayer = layer;
  return m_xRenderLayer->Create();
}

int VideoDevice::ScreenModeValue() const {
  const Core::StringEnumerator* entry = m_eScreenMode.GetEnumerator();
  if (entry == nullptr || m_eScreenMode.GetIndex() + 1 >= ScreenMode::GetCount()) return -1;
  return entry->m_iValue;
}

int VideoDevice::CVarCallbackUpdateSmartVSync(const Core::CVarInfo&) {
  const Core::CVar<bool>* smart = GetSmartVSyncCVar();
  if (smart != nullptr && smart->Get() && m_xRenderLayer) m_xRenderLayer->SetFrameFlipID(0);
  return 0;
}

Core::CVar<bool>* VideoDevice::GetVSyncCVar() { return FindVariable<Core::CVar<bool>>("Engine.Device.VSync"); }
Core::CVar<bool>* VideoDevice::GetSmartVSyncCVar() { return FindVariable<Core::CVar<bool>>(c_szSmartVSyncPath); }
Core::CVar<int>* VideoDevice::GetGpuProfilerThreadBlockCountCVar() {
  return FindVariable<Core::CVar<int>>("Engine.Device.GpuProfilerThreadBlockCount");
}
Core::CVar<int>* VideoDevice::GetGpuAsyncProfilerThreadBlockCountCVar() {
  return FindVariable<Core::CVar<int>>("Engine.Device.GpuAsyncProfilerThreadBlockCount");
}

int32_t VideoDevice::GetHighQualityFilter() { return ResolveFilter(c_aszFilteringPaths[0]); }
int32_t VideoDevice::GetMediumQualityFilter() { return ResolveFilter(c_aszFilteringPaths[1]); }
int32_t VideoDevice::GetMaxAnisoHigh() {
  const auto* variable = FindVariable<Core::CVar<int>>(c_aszFilteringPaths[2]);
  return variable != nullptr ? variable->Get() : 4;
}
int32_t VideoDevice::GetMaxAnisoMedium() {
  const auto* variable = FindVariable<Core::CVar<int>>(c_aszFilteringPaths[3]);
  return variable != nullptr ? variable->Get() : 1;
}
float VideoDevice::GetMipLodBiasHigh() {
  const auto* variable =
      FindVariable<Core::CVar<float>>("Engine.Renderer.TextureFiltering.MipLodBiasQualityHigh");
  return variable != nullptr ? variable->Get() : 0.0f;
}
float VideoDevice::GetMipLodBiasMedium() {
  const auto* variable =
      FindVariable<Core::CVar<float>>("Engine.Renderer.TextureFiltering.MipLodBiasQualityMedium");
  return variable != nullptr ? variable->Get() : 0.0f;
}

Array<VideoDevice::RenderTargetStatsRow> VideoDevice::CollectRenderTargetStats(bool bySize, uint64_t& total) const {
  Array<RenderTargetStatsRow> rows;
  total = 0;
  for (const RenderTarget* target : m_aRenderTargets) {
    const uint64_t bytes = target != nullptr ? target->ComputeByteSize() : 0;
    rows.push_back(RenderTargetStatsRow{target, bytes});
    total += bytes;
  }
  if (bySize)
    std::stable_sort(rows.begin(), rows.end(),
                     [](const RenderTargetStatsRow& a, const RenderTargetStatsRow& b) { return a.uiBytes > b.uiBytes; });
  return rows;
}

// ---- the singleton ------------------------------------------------------------------------

VideoDevice* GetVideoDevice() { return s_pVideoDevice; }

bool IsVideoDeviceInit() { return s_pVideoDevice != nullptr; }

int CreateVideoDevice() {
  Core::LogIndenter indent(Core::LOG_GRAPHICS, "VideoDevice Create");
  if (s_pVideoDevice != nullptr) return 0x10000;
  auto* device = static_cast<VideoDevice*>(NewByClass(Core::TypeInfoTraits<VideoDevice>::GetTypeInfo()));
  if (device == nullptr) {
    QV_LOG_ERROR(Core::LOG_GRAPHICS, "Arvenne::Graphics::CreateVideoDevice", "No video device class is registered");
    return 0x10000;
  }
  device->AddRef();
  s_pVideoDevice = device;
  return 0;
}

void DestroyVideoDevice() {
  Core::LogIndenter indent(Core::LOG_GRAPHICS, "VideoDevice Destroy");
  if (s_pVideoDevice == nullptr) {
    QV_LOG_WARNING(Core::LOG_GRAPHICS, "Arvenne::Graphics::DestroyVideoDevice", "Trying to destroy a null videodevice");
    return;
  }
  VideoDevice* device = s_pVideoDevice;
  s_pVideoDevice = nullptr;
  device->Release();
}

}  // namespace Arvenne::Graphics
