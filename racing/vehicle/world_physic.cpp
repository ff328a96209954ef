#include "racing/vehicle/world_physic.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/filesystem/path.h"
#include "engine/lua/lua_object.h"
#include "engine/lua/lua_script.h"
#include "engine/memory/memory.h"
#include "engine/reflection/member_makers.h"
#include "racing/registration/racing_components.h"
#include "racing/vehicle/surface_noise.h"

QV_DEFINE_MEMBER_REGISTRY(Arvenne::Racing::Tz5WorldPhysic, "Tz5WorldPhysic", Arvenne::GameServices::Component)
QV_RACING_COMPONENT(Arvenne::Racing::Tz5WorldPhysic)

namespace Arvenne::Racing {

Tz5WorldPhysic* Tz5WorldPhysic::s_pInstance = nullptr;
float Tz5WorldPhysic::s_fNoiseMaxSpeed = 200.0f / 3.6f;
Tz5WorldPhysic::Printf2DFunction Tz5WorldPhysic::s_pfnPrintf2D = nullptr;

void Tz5WorldPhysic::DeclareMyMembers(Core::MemberMap& map) {
  map.Add(Core::MakeOffsetMember("Surface Noise File", &Tz5WorldPhysic::m_sSurfaceNoiseFile));
}

Tz5WorldPhysic::Tz5WorldPhysic(GameServices::Actor& owner, GameServices::CreationDesc& desc)
    : Component(owner, desc) {
  // Before the cars, which ask it for their surfaces.
  m_iPriority = -1;
}

Tz5WorldPhysic::~Tz5WorldPhysic() {
  // A refused second instance never owned the pointer.
  if (s_pInstance == this) s_pInstance = nullptr;
  delete m_pPresetEnum;
  m_pPresetEnum = nullptr;
  for (auto* list : {&m_aSkidMarkRenderers, &m_aTrailMarkRenderers}) {
    for (Core::StrongPtr<Tz5SkidMarksRenderer>& renderer : *list)
      if (renderer) renderer->UnlinkFromSceneGraph();
    list->clear();
  }
}

float Tz5WorldPhysic::GetNoiseSpeedScale(float speed, float scaleOnSpeed) {
  const float full = scaleOnSpeed * s_fNoiseMaxSpeed;
  if (!(scaleOnSpeed > 0.0f) || !(s_fNoiseMaxSpeed > 0.0f)) return 1.0f;
  return std::clamp(std::fabs(speed) / full, 0.0f, 1.0f);
}

const Tz5SurfaceNoiseParams& Tz5WorldPhysic::GetSurfaceNoise(int index) const {
  if (index < 0 || index >= static_cast<int>(m_aSurfaces.size())) return m_oDefaultNoise;
  return m_aSurfaces[static_cast<size_t>(index)];
}

void Tz5WorldPhysic::GetSurfaceColor(Core::Color32& out, int) const { out = Core::Color32(255, 255, 255, 255); }

int Tz5WorldPhysic::GetFlagIndex(uint32_t flag) const { return flag == 0 ? -1 : __builtin_ctz(flag); }

void Tz5WorldPhysic::DrawSurfaceLabel(uint32_t surfaceTypeFlags, float x, float y) const {
  const int index = GetSurfaceIndex(surfaceTypeFlags);
  const char* name = GetSurfaceName(index);
  Core::Color32 color;
  GetSurfaceColor(color, index);
  const float rgba[4] = {color.m_uiRed / 255.0f, color.m_uiGreen / 255.0f, color.m_uiBlue / 255.0f,
                         color.m_uiAlpha / 255.0f};
  if (s_pfnPrintf2D != nullptr) s_pfnPrintf2D(name != nullptr ? name : "", x, y, rgba);
}

int Tz5WorldPhysic::PostUpdate(Game::GameContext&) {
  for (Core::StrongPtr<Tz5SkidMarksRenderer>& renderer : m_aSkidMarkRenderers)
    if (renderer) renderer->UpdateFrameSkidMarks();
  return 0;
}

int Tz5WorldPhysic::PostObjectInit(GameServices::CreationDesc& desc) {
  if (s_pInstance != nullptr) {
    QV_LOG_ERROR(Core::LOG_COMMON, "Tz5WorldPhysic::PostObjectInit", "Only one instance of Tz5WorldPhysic is allowed");
    return c_iErrorSecondInstance;
  }
  s_pInstance = this;

  if (!m_sSurfaceNoiseFile.empty()) {
    // The file is data: it runs in a settings host, which can only compute
    // and assign values, never in the game's script host.
    Core::LuaScript host(Core::LuaScript::E_ENV_SETTINGS);
    int result = host.Create();
    if (result == 0) result = host.DoFile(Core::VirtualPath(m_sSurfaceNoiseFile), c_pTempTableName);
    if (result == 0) result = LoadSettings(host.GetGlobal(c_pTempTableName));
    if (host.GetLuaState() != nullptr) host.DeleteVar(c_pTempTableName, true);
    if (result != 0) {
      QV_LOG_ERROR(Core::LOG_COMMON, "Tz5WorldPhysic::PostObjectInit", "Surface noise file %s not loaded (0x%x)",
                   m_sSurfaceNoiseFile.c_str(), static_cast<unsigned>(result));
      return result;
    }
  }

  _InitTrailMarkRenderers(desc);
  RegisterCallback(E_CALLBACK_POST_UPDATE);
  return 0;
}

int Tz5WorldPhysic::ReadRecord(const LuaPlus::LuaObject& record, Tz5SurfaceNoiseParams& out) {
  return ReadSurfaceNoiseParams(out, record);
}

int Tz5WorldPhysic::LoadSettings(const LuaPlus::LuaObject& table) {
  if (!table.IsTable()) return 0;
  const LuaPlus::LuaObject params = table.RawGetByName("SurfaceNoiseParams");
  if (!params.IsTable()) return 0;

  float maxSpeed = 200.0f;
  ReadOptionalNumber(params.RawGetByName("NoiseMaxSpeedKPH"), maxSpeed, 200.0f, "NoiseMaxSpeedKPH");
  s_fNoiseMaxSpeed = maxSpeed / 3.6f;

  const LuaPlus::LuaObject surfaces = params.RawGetByName("Surfaces");
  if (surfaces.IsTable()) {
    const int count = GetSurfaceCount();
    for (LuaPlus::LuaTableIterator it(surfaces); it; it.Next()) {
      const char* name = it.GetKey().GetString();
      if (name == nullptr) continue;
      if (it.GetKey().HasNulByte()) {
        QV_LOG_ERROR(Core::LOG_COMMON, "Tz5WorldPhysic::LoadSettings", "A surface name %s holds a NUL byte", name);
        return c_iErrorBadRecord;
      }
      const int index = _GetSurfaceIndexFromName(name);
      if (index == -1) continue;
      // The table grows only up to the surfaces the game declares.
      if (index < 0 || index >= count) {
        QV_LOG_ERROR(Core::LOG_COMMON, "Tz5WorldPhysic::LoadSettings", "Surface %s has index %d outside 0..%d", name,
                     index, count - 1);
        continue;
      }
      while (static_cast<int>(m_aSurfaces.size()) <= index) m_aSurfaces.push_back(m_oDefaultNoise);
      if (ReadRecord(it.GetValue(), m_aSurfaces[static_cast<size_t>(index)]) != 0) {
        QV_LOG_ERROR(Core::LOG_COMMON, "Tz5WorldPhysic::LoadSettings", "Surface %s lacks a required noise key", name);
        return c_iErrorBadRecord;
      }
    }
  }

  const LuaPlus::LuaObject presets = params.RawGetByName("SurfacesPresets");
  bool presetRead = false;
  if (presets.IsTable()) {
    for (LuaPlus::LuaTableIterator it(presets); it; it.Next()) {
      const char* name = it.GetKey().GetString();
      if (name == nullptr) continue;
      if (it.GetKey().HasNulByte()) {
        QV_LOG_ERROR(Core::LOG_COMMON, "Tz5WorldPhysic::LoadSettings", "A preset name %s holds a NUL byte", name);
        return c_iErrorBadRecord;
      }
      m_aPresets.push_back(m_oDefaultNoise);
      const int value = static_cast<int>(m_aPresets.size()) - 1;
      if (ReadRecord(it.GetValue(), m_aPresets.back()) != 0) {
        QV_LOG_ERROR(Core::LOG_COMMON, "Tz5WorldPhysic::LoadSettings", "Preset %s lacks a required noise key", name);
        return c_iErrorBadRecord;
      }
      m_aPresetNames.push_back(Core::StringEnumerator(value, 0, StringId(name, StringId::ST_Copy),
                                                      StringId(name, StringId::ST_Copy)));
      presetRead = true;
    }
  }
  if (presetRead) {
    delete m_pPresetEnum;
    m_pPresetEnum = QV_NEW(Memory::OT_RacingLib) Core::DynamicStringEnum(&m_aPresetNames);
    m_pPresetEnum->SetValue("Default");
  }
  return 0;
}

}  // namespace Arvenne::Racing
