#include "engine/physics/physics_engine.h"

#include "engine/cvar/menu_debug.h"
#include "engine/physics/physics_scene.h"

namespace Arvenne::Physics {

namespace {

constexpr const char* c_pMenuDirectory = "Physics";

}  // namespace

Engine::~Engine() { RemoveMenuEntries(); }

const TYPE_INFO* Engine::GetTypeInfo() const { return Core::TypeInfoTraits<Engine>::GetTypeInfo(); }

int Engine::Create(const EngineDesc*) {
  m_iDynamicStateFilter = E_STATE_ALL;
  m_iTypeFilter = E_SHOW_NONE;
  m_bShowStats = false;
  m_bUpdateStats = false;
  m_bOverrideActorDebugRender = false;
  m_bColorfulMesh = false;
  m_xCollisionGroupFilter = 0xFFFFFFFFu;
  AddMenuEntries();
  return 0;
}

void Engine::WaitWriteable(bool force) {
  for (Scene* scene : m_xScenes) scene->WaitWriteable(force);
}

void Engine::_RemoveScene(Scene* scene) {
  for (auto it = m_xScenes.begin(); it != m_xScenes.end(); ++it) {
    if (*it == scene) {
      m_xScenes.erase(it);
      return;
    }
  }
}

void Engine::AddMenuEntries() {
  if (m_bMenuEntriesAdded || !Core::MenuDebug::OpenDirectory(c_pMenuDirectory)) return;
  m_bMenuEntriesAdded = true;
  if (Core::MenuDebug::OpenDirectory("Render")) {
    if (Core::MenuDebug::Combo* combo = Core::MenuDebug::AddCombo("Show by Type", &m_iTypeFilter)) {
      for (const char* label : {"None", "Static", "Dynamic", "All"}) combo->AddEntry(label);
    }
    Core::MenuDebug::AddCustomGui("Filter by collision group", &DrawCollisionGroupFilter, this, false);
    if (Core::MenuDebug::Combo* combo = Core::MenuDebug::AddCombo("Filter Dynamic State", &m_iDynamicStateFilter)) {
      for (const char* label : {"All", "Awake", "Sleep"}) combo->AddEntry(label);
    }
    Core::MenuDebug::AddBool("Show Default Physical Materials", &m_bShowDefaultPhysicalMaterials);
    Core::MenuDebug::AddBool("Show Global Pose", &m_bShowGlobalPose);
    Core::MenuDebug::AddBool("Override Actor debug render", &m_bOverrideActorDebugRender);
    Core::MenuDebug::AddFloat("Physics display size", &m_fDisplaySize, 0.0f, 100000.0f, 1.0f);
    Core::MenuDebug::AddBool("Colorful Mesh", &m_bColorfulMesh);
    Core::MenuDebug::CloseDirectory();
  }
  if (Core::MenuDebug::OpenDirectory("Scene Stats")) {
    Core::MenuDebug::AddBool("Show Stats", &m_bShowStats);
    Core::MenuDebug::AddBool("Update Stats", &m_bUpdateStats);
    Core::MenuDebug::CloseDirectory();
  }
  Core::MenuDebug::CloseDirectory();
}

void Engine::RemoveMenuEntries() {
  if (!m_bMenuEntriesAdded) return;
  m_bMenuEntriesAdded = false;
  if (!Core::MenuDebug::IsInitialized() || !Core::MenuDebug::DirectoryExists(c_pMenuDirectory) ||
      !Core::MenuDebug::OpenDirectory(c_pMenuDirectory)) {
    return;
  }
  if (Core::MenuDebug::DirectoryExists("Render") && Core::MenuDebug::OpenDirectory("Render")) {
    for (const char* name : {"Show by Type", "Filter by collision group", "Filter Dynamic State",
                             "Show Default Physical Materials", "Show Global Pose", "Override Actor debug render",
                             "Physics display size", "Colorful Mesh"}) {
      Core::MenuDebug::Remove(name);
    }
    const bool empty = Core::MenuDebug::GetChildCount() == 0;
    Core::MenuDebug::CloseDirectory();
    if (empty) Core::MenuDebug::Remove("Render");
  }
  Core::MenuDebug::Remove("Scene Stats");
  const bool empty = Core::MenuDebug::GetChildCount() == 0;
  Core::MenuDebug::CloseDirectory();
  if (empty) Core::MenuDebug::Remove(c_pMenuDirectory);
}

}  // namespace Arvenne::Physics

QV_DEFINE_TYPE_INFO(Arvenne::Physics::Engine, "Arvenne::Physics::Engine", Arvenne::Core::Intrusive)
