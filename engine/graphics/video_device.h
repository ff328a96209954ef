// The device-independent face of the graphics card. Exactly one device
// exists at a time; it is built through the class registry, so the class a
// driver registered in place of VideoDevice is the one made. The base owns
// what every driver shares: adapters and the current mode, windows and their
// back-buffer targets, the render-target registry, the render layer, the
// fixed and custom vertex declarations, the sampler-state table, the render
// thread, the v-sync interval and two statistics pages. A driver fills in
// adapter enumeration and activation and extends creation and destruction.
//
// Everything that renders reaches the device through GetVideoDevice.
#pragma once

#include <cstdint>

#include "engine/core/array.h"
#include "engine/core/callback.h"
#include "engine/core/color32.h"
#include "engine/core/intrusive.h"
#include "engine/core/mutex.h"
#include "engine/core/reference.h"
#include "engine/core/string.h"
#include "engine/cvar/cvar.h"
#include "engine/graphics/sampler_states.h"
#include "engine/graphics/vertex_declaration.h"
#include "engine/graphics/video_mode.h"
#include "engine/reflection/type_info_traits.h"
#include "engine/renderer/render_target.h"
#include "engine/renderer/graphics_enums.h"

namespace Arvenne::Core {
struct StatCounter;
}

namespace Arvenne::Graphics {

class RenderLayer;

// The statistics counter of the graphics layer, made by the device's Create.
extern Core::StatCounter* g_pGraphicsStatCounter;

class Window : public Core::Reference {
 public:
  const TYPE_INFO* GetTypeInfo() const override;
  uint32_t SizeOf() const override { return sizeof(Window); }
  // Makes this window the device's current window.
  virtual void MakeCurrent();

  RenderTarget* GetBackBufferRenderTarget() const { return m_xBackBuffer.Get(); }
  void SetBackBufferRenderTarget(RenderTarget* target) { m_xBackBuffer = target; }
  RenderTarget* GetSplitRenderTarget() const { return m_xSplitRenderTarget.Get(); }
  void SetSplitRenderTarget(RenderTarget* target) { m_xSplitRenderTarget = target; }
  int32_t GetWidth() const { return m_iWidth; }
  int32_t GetHeight() const { return m_iHeight; }
  void SetSize(int32_t width, int32_t height) {
    m_iWidth = width;
    m_iHeight = height;
  }
  float GetScale() const { return m_fScale; }
  void SetScale(float scale) { m_fScale = scale; }

 protected:
  Core::StrongPtr<RenderTarget> m_xBackBuffer;
  Core::StrongPtr<RenderTarget> m_xSplitRenderTarget;
  int32_t m_iWidth = 0;
  int32_t m_iHeight = 0;
  float m_fScale = 1.0f;
};

// Which driver family a device is; the drivers set it.
enum EVideoDevicePlatform : int32_t {
  E_VIDEO_DEVICE_PLATFORM_UNKNOWN = 0,
  E_VIDEO_DEVICE_PLATFORM_NULL = 1,
  E_VIDEO_DEVICE_PLATFORM_DX11 = 2,
  E_VIDEO_DEVICE_PLATFORM_DX12 = 3,
};

class VideoDevice : public Core::Reference {
 public:
  static constexpr int c_iMaxSamplerStates = 64;
  using WindowResizeCallback = Member1DynArgCallbackBase<Window*>;
  using RenderTargets = Array<RenderTarget*, 0, Memory::OT_RenderTarget>;
  using Windows = Array<Window*, 0, Memory::OT_GraphicsLib>;

  VideoDevice();
  ~VideoDevice() override;
  VideoDevice(const VideoDevice&) = delete;
  VideoDevice& operator=(const VideoDevice&) = delete;

  const TYPE_INFO* GetTypeInfo() const override;
  uint32_t SizeOf() const override { return sizeof(VideoDevice); }

  // ---- driver operations -------------------------------------------------------
  // Copies the shader output path and the v-sync interval, records the
  // calling thread as the render thread, enumerates the adapters (a failure
  // is returned), makes the statistics counter, the debug entry and the two
  // statistics pages, and creates the sampler-state lock.
  virtual int Create(const GraphicsDesc& desc);
  // Destroys the lock (a failure stops here), unbinds the resources, deletes
  // each sampler-state object once, the windows, the render layer, the
  // adapters and the statistics counter.
  virtual int Destroy();
  virtual int EnumerateVideoAdapters() = 0;
  int GetVideoAdapterCount() const { return m_aAdapters.size(); }
  // Null (logged) for an index outside the list.
  VideoAdapter* GetVideoAdapter(int index) const;
  VideoAdapter* GetCurrentVideoAdapter() const { return m_xCurrentAdapter.Get(); }
  virtual int EnableVideoAdapter() = 0;
  virtual int DisableVideoAdapter() = 0;
  // Unbinds every resource from the pipeline; nothing in the base.
  virtual void UnsetResources() {}
  virtual void BeginProfilingEvent(const char16_t* name, Core::Color32 color) {}
  virtual void EndProfilingEvent() {}
  // Empties the newly-created render-target list.
  virtual void PostFlip();

  // ---- render thread -----------------------------------------------------------
  bool ValidThread() const;
  uint32_t GetRenderThreadID() const { return m_uiRenderThreadId; }
  void SetRenderThreadID(uint32_t id) { m_uiRenderThreadId = id; }
  static uint32_t GetCurrentThreadID();

  // ---- windows -----------------------------------------------------------------
  // A new window (of the registered window class) presenting the target; it
  // becomes the current window. Null when no window can be made.
  Window* AddWindow(RenderTarget* target);
  // Deletes a listed window; the current window is cleared when it was that
  // pointer, listed or not.
  void RemoveWindow(Window* window);
  Window* GetCurrentWindow() const { return m_pCurrentWindow; }
  void SetCurrentWindow(Window* window) { m_pCurrentWindow = window; }
  const Windows& GetWindowsArray() const { return m_aWindows; }
  void RegisterWindowResizeCallback(const Core::StrongPtr<WindowResizeCallback>& callback);
  // Calls the listeners in order; the first non-zero result stops the walk.
  int OnWindowResized(Window* window);

  // ---- render targets ----------------------------------------------------------
  void RegisterRenderTarget(RenderTarget* target);
  // Removes the first occurrence from both lists; absent targets are ignored.
  void UnregisterRenderTarget(RenderTarget* target);
  const RenderTargets& GetRenderTargets() const { return m_aRenderTargets; }
  const RenderTargets& GetNewlyCreatedRenderTargets() const { return m_aNewRenderTargets; }
  int RenderTargetCount() const { return m_aRenderTargets.size(); }
  // Null (logged) for an index outside the list.
  RenderTarget* GetRenderTarget(int index) const;

  // ---- render layer ------------------------------------------------------------
  // Makes the render layer of the registered class and creates it; 0 at once
  // when one exists.
  int CreateRenderLayer();
  RenderLayer* GetRenderLayer() const { return m_xRenderLayer.Get(); }

  // ---- platform, mode and screen -----------------------------------------------
  const EVideoDevicePlatform& GetPlatformEnum() const { return m_ePlatform; }
  const String& GetPlatformName() const { return m_sPlatformName; }
  const String& GetShaderOutputPath() const { return m_sShaderOutputPath; }
  const VideoMode& GetCurrentVideoMode() const { return m_oCurrentVideoMode; }
  int32_t GetWidth() const { return m_oCurrentVideoMode.m_iWidth; }
  int32_t GetHeight() const { return m_oCurrentVideoMode.m_iHeight; }
  int32_t GetRefreshRate() const { return m_oCurrentVideoMode.m_iRefreshRate; }
  int32_t GetRefreshNumerator() const { return m_oCurrentVideoMode.m_iRefreshNumerator; }
  int32_t GetRefreshDenominator() const { return m_oCurrentVideoMode.m_iRefreshDenominator; }
  uint32_t GetScreenIndex() const { return m_uiScreenIndex; }
  const ScreenMode& GetScreenMode() const { return m_eScreenMode; }
  bool IsWindowed() const { return ScreenModeValue() == 0; }
  bool IsFullscreen() const { return ScreenModeValue() == 1; }
  bool IsBorderless() const { return ScreenModeValue() == 2; }
  int32_t GetVSyncInterval() const { return m_iVSyncInterval; }

  // ---- vertex declarations -----------------------------------------------------
  // Types 0 to 33: the fixed declaration (null before they are made); from
  // 34 the custom ones in creation order; anything else null.
  VertexDeclaration* GetVertexDeclaration(int32_t type) const;
  // The custom declaration of these elements and UV count, shared with
  // earlier callers; null when it cannot be made.
  VertexDeclaration* CreateCustomVertexDeclaration(const VertexElement* elements, uint32_t uvCount);
  int GetCustomVertexDeclarationCount() const { return m_aCustomDeclarations.size(); }

  // ---- sampler states ----------------------------------------------------------
  // Null (logged) for an index outside the table.
  SamplerStates* GetSamplerStates(int index) const;
  // Places an object in the table (the table does not hold a reference; the
  // device deletes each distinct object at Destroy). False (logged) for an
  // index outside the table.
  bool SetSamplerStates(int index, SamplerStates* states);
  int GetSamplerStatesCount() const { return m_iSamplerStatesCount; }
  // The index of an equal entry, made when none exists; 0 when the table is
  // full or the entry cannot be made (logged). Safe from any thread.
  int GetOrCreateSamplerStatesIndex(const SamplerAddressFilter& desc);
  void SetSamplerHighQuality(int32_t filter, int32_t anisotropy, float bias);
  void SetSamplerMediumQuality(int32_t filter, int32_t anisotropy, float bias);
  int CVarCallbackUpdateTextureFiltering(const Core::CVarInfo& info);
  // Sets the four quality variables, which rebuild the entries through
  // their callback.
  static void UpdateTextureFiltering(int32_t highFilter, int32_t mediumFilter, int32_t highAnisotropy,
                                     int32_t mediumAnisotropy);
  // The console variables' values; a filter setting that cannot be resolved
  // is -1.
  static int32_t GetHighQualityFilter();
  static int32_t GetMediumQualityFilter();
  static int32_t GetMaxAnisoHigh();
  static int32_t GetMaxAnisoMedium();
  static float GetMipLodBiasHigh();
  static float GetMipLodBiasMedium();

  int CVarCallbackUpdateSmartVSync(const Core::CVarInfo& info);

  // ---- statistics pages --------------------------------------------------------
  // One row of the render-target page.
  struct RenderTargetStatsRow {
    const RenderTarget* pTarget = nullptr;
    uint64_t uiBytes = 0;
  };
  // The registered targets in registration order, or by size (largest
  // first, ties in registration order); the total in `total`.
  Array<RenderTargetStatsRow> CollectRenderTargetStats(bool bySize, uint64_t& total) const;
  static void RenderRenderTargetsStats(void* userData);
  static void RenderStatSlotsStats(void* userData);

  // The device's console variables, found by path.
  static Core::CVar<bool>* GetVSyncCVar();
  static Core::CVar<bool>* GetSmartVSyncCVar();
  static Core::CVar<int>* GetGpuProfilerThreadBlockCountCVar();
  static Core::CVar<int>* GetGpuAsyncProfilerThreadBlockCountCVar();

 protected:
  // Appends a new adapter of the registered class (holding a reference);
  // null when none can be made.
  VideoAdapter* CreateVideoAdapter();
  void SetCurrentVideoAdapter(VideoAdapter* adapter) { m_xCurrentAdapter = adapter; }
  // Builds the fixed declarations in their creation order; the first
  // failure is returned and the later ones are not built.
  int CreateVertexDeclarations();
  // Builds the eleven fixed sampler entries (order 0-5, 10, 6-9).
  int CreateSamplerStates();
  // A new sampler object of the registered class, created from the
  // description; null (the object deleted) when its Create fails.
  SamplerStates* NewSamplerStates(const SamplerAddressFilter& desc, int* result = nullptr);

  int ScreenModeValue() const;

  String m_sShaderOutputPath;
  Core::StrongPtr<RenderLayer> m_xRenderLayer;
  RenderTargets m_aRenderTargets;
  RenderTargets m_aNewRenderTargets;
  Array<Core::StrongPtr<WindowResizeCallback>, 0, Memory::OT_GraphicsLib> m_aWindowResizeCallbacks;
  Array<VideoAdapter*, 0, Memory::OT_GraphicsLib> m_aAdapters;
  Core::StrongPtr<VideoAdapter> m_xCurrentAdapter;
  uint32_t m_uiRenderThreadId = 0;
  EVideoDevicePlatform m_ePlatform = E_VIDEO_DEVICE_PLATFORM_UNKNOWN;
  String m_sPlatformName;
  Window* m_pCurrentWindow = nullptr;
  Windows m_aWindows;
  Core::StrongPtr<VertexDeclaration> m_axFixedDeclarations[E_VERTEX_DECLARATION_FIXED_COUNT];
  Array<Core::StrongPtr<VertexDeclaration>, 0, Memory::OT_GraphicsLib> m_aCustomDeclarations;
  SamplerStates* m_apSamplerStates[c_iMaxSamplerStates] = {};
  int32_t m_iSamplerStatesCount = 0;
  Core::Mutex m_oSamplerStatesLock;
  int32_t m_iVSyncInterval = 1;
  VideoMode m_oCurrentVideoMode;
  uint32_t m_uiScreenIndex = 0;
  ScreenMode m_eScreenMode = ScreenMode(0);

 private:
  void BindCVarCallbacks(bool bind);
  void AddDebugEntries();
  void RemoveDebugEntries();
  int RebuildQualityEntries(int first, int32_t filter, int32_t anisotropy, float bias);

  // Listeners on the variables' change events (settings files and the
  // console both raise them).
  Core::StrongPtr<Member1DynArgCallbackBase<Core::ICVar*>> m_xFilteringListener;
  Core::StrongPtr<Member1DynArgCallbackBase<Core::ICVar*>> m_xSmartVSyncListener;
  bool m_bDebugEntriesAdded = false;
  int m_aiStatsCategories[2] = {-1, -1};
};

// ---- the device singleton ------------------------------------------------------
VideoDevice* GetVideoDevice();
bool IsVideoDeviceInit();
// Makes the device of the registered class (its Create is not called).
// 0x10000 when one exists or none can be made.
int CreateVideoDevice();
// Drops the device; a warning without one.
void DestroyVideoDevice();

}  // namespace Arvenne::Graphics

QV_DECLARE_TYPE_INFO(Arvenne::Graphics::Window)
QV_DECLARE_TYPE_INFO(Arvenne::Graphics::VideoDevice)
