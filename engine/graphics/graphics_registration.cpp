#include "engine/graphics/graphics_registration.h"

#include <cstring>

#include "engine/core/log.h"
#include "engine/graphics/bounded_volume.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/graph_node.h"
#include "engine/graphics/graph_node_rsc_data.h"
#include "engine/graphics/scene_graph.h"
#include "engine/graphics/scene_manager.h"
#include "engine/graphics/shader_program.h"
#include "engine/graphics/vertex_shader_table.h"
#include "engine/graphics/video_device.h"
#include "engine/memory/memory.h"
#include "engine/reflection/class_registry.h"
#include "engine/renderer/graphics_object_pool.h"
#include "engine/renderer/render_layer.h"
#include "engine/renderer/render_target.h"

namespace Arvenne::Graphics {

namespace {

using Core::ClassRegistry;

struct ClassRow {
  const TYPE_INFO* (*pfnRecord)();
  Core::Reference* (*pfnCreate)();  // null: abstract, or made by a driver's class
  bool bOverload;                   // the class stands in for its parent
};

template <class T>
const TYPE_INFO* Record() {
  return Core::TypeInfoTraits<T>::GetTypeInfo();
}

// The device-independent classes that exist so far, in the registration
// order of the whole graphics layer.
const ClassRow c_aClasses[] = {
    {&Record<VideoDevice>, nullptr, false},
    {&Record<VideoAdapter>, &Core::CreateClassInstance<VideoAdapter>, false},
    {&Record<RenderLayer>, nullptr, false},
    {&Record<VideoMode>, &Core::CreateClassInstance<VideoMode>, false},
    {&Record<VertexDeclaration>, nullptr, false},
    {&Record<VertexBuffer>, nullptr, false},
    {&Record<IndexBuffer>, nullptr, false},
    {&Record<RenderTarget>, nullptr, false},
    {&Record<GraphNode>, &Core::CreateClassInstance<GraphNode>, false},
    {&Record<SceneGraph>, &Core::CreateClassInstance<SceneGraph>, false},
    {&Record<SceneManager>, nullptr, false},
    {&Record<BoundedVolume>, nullptr, false},
    {&Record<Camera>, &Core::CreateClassInstance<Camera>, false},
    {&Record<IShaderProgram>, nullptr, false},
    {&Record<PixelShaderProgram>, nullptr, false},
    {&Record<VertexShaderProgram>, nullptr, false},
    {&Record<ComputeShaderProgram>, nullptr, false},
    {&Record<ShaderConstantTable>, nullptr, false},
    {&Record<Window>, &Core::CreateClassInstance<Window>, false},
    {&Record<SamplerStates>, &Core::CreateClassInstance<SamplerStates>, false},
    {&Record<GraphNodeRscData>, &Core::CreateClassInstance<GraphNodeRscData>, false},
};

constexpr SharedConstantBufferRow c_aSharedBuffers[] = {
    {"cbSceneStd", 256, 0, 0},
    {"cbViewportStd", 96, 1, 0},
    {"cbCameraStd", 288, 2, 1},
    {"cbVSObjectStd", 48, 9, 0},
    {"cbVSObjectInstanced", 1536, 9, 0},
    {"cbVSObjectInstancedMotionVector", 3072, 9, 0},
    {"cbVSLightInstanced", 1664, 9, 0},
    {"cbVSObjectSkinned", 2880, 9, 0},
    {"cbVSObjectSkinnedLastFrame", 2880, 10, 0},
    {"cbPSCascadedShadows", 528, 4, 0},
    {"cbPSStdShadows", 80, 4, 0},
    {"cbPSStdEnvLight", 6256, 5, 0},
    {"cbPSDecal", 144, 9, 0},
    {"cbPSZBufferRead", 48, 3, 0},
    {"cbSpeedTreePerView", 80, 3, 0},
    {"cbSpeedTreeBillboard", 224, 9, 0},
    {"cbVSSpeedTreeObject", 2048, 8, 0},
    {"cbVSTreeBillboardObject", 9600, 8, 0},
    {"cbPSPerInstanceData", 512, 9, 0},
    {"cbPSBillboardTint", 1600, 9, 0},
    {"cbPSTint", 1024, 9, 0},
    {"cbPSEffector", 352, 9, 0},
    {"cbSpeedTreeWind", 208, 10, 0},
    {"cbVSObjectTireMesh", 160, 9, 0},
    {"cbVSObjectSuspensionMesh", 112, 9, 0},
    {"cbStaticShadowTerrain", 32, 9, 0},
    {"cbMeshTexAnim", 512, 10, 0},
    {"cbVSCameraLastFrameStd", 80, 3, 1},
    {"cbParticlesRendererParam", 96, 10, 0},
    {"cbPSPassWire", 16, 4, 0},
    {"cbVSObjectInstancedInverse", 1536, 10, 0},
    {"cbPSFarMeshPass", 32, 8, 0},
    {"g_ASSAOConsts", 256, 3, 0},
    {"cbSSRParam", 320, 9, 0},
    {"cbCSLightCullingData", 16032, 4, 0},
    {"cbCSLightData", 57840, 7, 0},
    {"cbCSLightDataSwitch", 57840, 1, 0},
    {"cbPSLightExtraData", 80, 10, 0},
    {"cbOceanParams", 48, 10, 0},
    {"cbOceanRenderingData", 1360, 9, 0},
    {"cbFFTParams", 16, 9, 0},
    {"cbMeshPainterParam", 160, 9, 0},
    {"cbProbeFilteringParam", 528, 9, 0},
    {"cbSkyParam", 240, 3, 0},
    {"cbFarShadowHeightParam", 96, 3, 0},
    {"cbWaterDrop", 40960, 9, 0},
    {"cbFroxelParam", 384, 6, 0},
    {"cbTrenchRoadData", 176, 0, 0},
};

constexpr int c_iMaxDrivers = 8;
struct DriverTable {
  GraphicsDriver aDrivers[c_iMaxDrivers];
  int iCount = 0;
};
DriverTable& Drivers() {
  static DriverTable s_oTable;
  return s_oTable;
}

}  // namespace

int RegisterGraphics(bool registering) {
  ClassRegistry* registry = ClassRegistry::GetInstance();
  // Without a registry nothing is registered, so nothing is left to remove.
  if (registry == nullptr) return registering ? 0x10000 : 0;
  for (const ClassRow& row : c_aClasses) {
    const TYPE_INFO* record = row.pfnRecord();
    if (row.pfnCreate != nullptr) record->SetCreator(row.pfnCreate);
    int result = registering ? registry->Register(record) : registry->Unregister(record);
    if (result != 0 && result != ClassRegistry::c_iResultAlreadyRegistered) return result;
    if (registering && row.bOverload && record->GetParent() != nullptr) {
      result = registry->Overload(record->GetParent()->GetTypeId(), record->GetTypeId());
      if (result != 0 && result != ClassRegistry::c_iResultAlreadyRegistered) return result;
    }
  }
  return 0;
}

int UnregisterGraphics() { return RegisterGraphics(false); }

const SharedConstantBufferRow* GetSharedConstantBufferRows(int& count) {
  count = static_cast<int>(sizeof(c_aSharedBuffers) / sizeof(c_aSharedBuffers[0]));
  return c_aSharedBuffers;
}

int CreateGraphicsCommon(const GraphicsDesc& desc) {
  int result = GraphicsObjectPool::CreateInstance();
  if (result != 0) return result;
  RenderTargetManager::Desc targets;
  targets.m_iSplitMode = desc.m_iSplitMode;
  result = RenderTargetManager::CreateInstance(targets);
  if (result != 0) return result;
  result = CreateVideoDevice();
  if (result != 0) return result;
  VideoDevice* device = GetVideoDevice();
  result = device->Create(desc);
  if (result != 0) return result;
  result = CreateVertexShaderEntityTable();
  if (result != 0) return result;
  result = device->CreateRenderLayer();
  if (result != 0) return result;
  RenderLayer* layer = device->GetRenderLayer();
  for (const SharedConstantBufferRow& row : c_aSharedBuffers) {
    ConstantBuffer::Desc buffer;
    buffer.m_sName = StringId(row.pName);
    buffer.m_uiSize = row.uiSize;
    buffer.m_iSlot = row.iSlot;
    buffer.m_uiFlag = row.uiFlag;
    buffer.m_uiShader = 0;
    layer->CreateSharedCB(buffer);
  }
  int declarations = 0;
  for (int32_t type = 0; type < E_VERTEX_DECLARATION_FIXED_COUNT; ++type)
    declarations += device->GetVertexDeclaration(type) != nullptr ? 1 : 0;
  const ConstantBuffer* camera = layer->GetSharedCB(StringId("cbCameraStd"));
  QV_LOG_INFO(Core::LOG_GRAPHICS, "Arvenne::Graphics::CreateGraphicsCommon",
              "Graphics ready: %s device, %d vertex declarations, %d sampler states, %d shared constant buffers "
              "(cbCameraStd: %u bytes in slot %d)",
              device->GetPlatformName().c_str(), declarations, device->GetSamplerStatesCount(),
              layer->GetSharedCBCount(), camera != nullptr ? camera->GetSize() : 0u,
              camera != nullptr ? camera->GetSlot() : -1);
  return 0;
}

int DestroyGraphicsCommon() {
  UnregisterGraphics();
  if (ClassRegistry* registry = ClassRegistry::GetInstance();
      registry != nullptr && registry->FindClass(Record<VideoDevice>()->GetTypeId()) == nullptr)
    QV_LOG_INFO(Core::LOG_GRAPHICS, "Arvenne::Graphics::DestroyGraphicsCommon", "Graphics classes unregistered");
  if (GetVertexShaderEntityTable() != nullptr) DestroyVertexShaderEntityTable();
  if (VideoDevice* device = GetVideoDevice()) {
    device->Destroy();
    DestroyVideoDevice();
  }
  RenderTargetManager::DestroyInstance();
  return GraphicsObjectPool::DestroyInstance();
}

bool RegisterGraphicsDriver(const GraphicsDriver& driver) {
  DriverTable& table = Drivers();
  const bool unusable = driver.pName == nullptr || driver.pName[0] == '\0' || driver.pfnCreate == nullptr ||
                        driver.pfnDestroy == nullptr;
  if (unusable || FindGraphicsDriver(driver.pName) != nullptr ||
      (driver.iDirectXVersion != 0 && FindGraphicsDriverByVersion(driver.iDirectXVersion) != nullptr) ||
      table.iCount == c_iMaxDrivers) {
    QV_LOG_ERROR(Core::LOG_GRAPHICS, "Arvenne::Graphics::RegisterGraphicsDriver",
                 "Graphics driver \"%s\" cannot be registered", driver.pName != nullptr ? driver.pName : "");
    return false;
  }
  table.aDrivers[table.iCount++] = driver;
  return true;
}

const GraphicsDriver* FindGraphicsDriver(const char* name) {
  if (name == nullptr) return nullptr;
  const DriverTable& table = Drivers();
  for (int i = 0; i < table.iCount; ++i)
    if (std::strcmp(table.aDrivers[i].pName, name) == 0) return &table.aDrivers[i];
  return nullptr;
}

const GraphicsDriver* FindGraphicsDriverByVersion(int32_t directXVersion) {
  if (directXVersion == 0) return nullptr;
  const DriverTable& table = Drivers();
  for (int i = 0; i < table.iCount; ++i)
    if (table.aDrivers[i].iDirectXVersion == directXVersion) return &table.aDrivers[i];
  return nullptr;
}

}  // namespace Arvenne::Graphics
