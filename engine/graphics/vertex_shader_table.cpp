#include "engine/graphics/vertex_shader_table.h"

#include <algorithm>
#include <bit>

#include "engine/core/log.h"
#include "engine/filesystem/path_tool.h"
#include "engine/graphics/vertex_declaration.h"
#include "engine/memory/memory.h"

namespace Arvenne::Graphics {

namespace {

VertexShaderEntityTable* s_pEntityTable = nullptr;

uint32_t UvBits(uint32_t properties) { return uint32_t(std::popcount((properties >> 22) & 7u)); }

}  // namespace

uint32_t VertexShaderManager::GetVertexProperties(uint32_t semanticMask, uint32_t uvCount) {
  const uint32_t uvBits = uvCount == 1 ? 1u : uvCount == 2 ? 3u : uvCount == 3 ? 7u : 0u;
  return (semanticMask & 0x7FFFFFFFu) | uvBits << 22;
}

uint32_t VertexShaderManager::GetPixelProperties(uint32_t semanticMask, uint32_t extra) {
  return (semanticMask & 0x7FFFFFFFu) | extra << 22;
}

int VertexShaderManager::Load(const String& path) {
  m_sEffectPath = Core::PathTool::NormalizeVirtualPath(path);
  if (s_pfnEffectLoader == nullptr) {
    QV_LOG_ERROR(Core::LOG_GRAPHICS, "Arvenne::Graphics::VertexShaderManager::Load",
                 "No effect loader to read %s", m_sEffectPath.c_str());
    return 0x10000;
  }
  Core::StrongPtr<Effect> effect;
  const int result = s_pfnEffectLoader(m_sEffectPath, effect);
  if (result != 0) return result;
  if (!effect) return 0x10000;
  m_xEffect = effect;
  for (int i = 0; i < effect->GetTechniqueCount(); ++i) {
    Technique* technique = effect->GetTechniqueByIndex(i);
    if (technique == nullptr || technique->IsShared()) continue;
    VertexShaderProgram* shader = technique->GetVertexShader();
    if (shader == nullptr) {
      QV_LOG_WARNING(Core::LOG_GRAPHICS, "Arvenne::Graphics::VertexShaderManager::Load",
                     "No VertexShader in technique %s", technique->GetName().c_str());
      continue;
    }
    const String& name = technique->GetName();
    const uint64_t underscore = name.find('_');
    const StringId key(underscore == String::npos ? name : name.substr(0, underscore));
    int group = 0;
    while (group < m_aKeys.size() && !(m_aKeys[group] == key)) ++group;
    if (group == m_aKeys.size()) {
      m_aKeys.push_back(key);
      m_aGroups.push_back(Group());
    }
    Core::StrongPtr<TypedVertexShader> entry(QV_NEW(Memory::MakeTag(Memory::OT_Shader)) TypedVertexShader());
    entry->m_xTechnique = technique;
    entry->m_xVertexShader = shader;
    entry->m_uiPixelProperties =
        GetPixelProperties(shader->GetUsedOutputSemantic(), shader->GetOutputTexcoord0ComponentCount());
    entry->m_uiVertexProperties = GetVertexProperties(shader->GetUsedInputSemantic(), technique->GetNbUvs());
    m_aGroups[group].push_back(entry);
  }
  for (Group& group : m_aGroups) {
    std::sort(group.begin(), group.end(),
              [](const Core::StrongPtr<TypedVertexShader>& a, const Core::StrongPtr<TypedVertexShader>& b) {
                const VertexShaderProgram* x = a->m_xVertexShader.Get();
                const VertexShaderProgram* y = b->m_xVertexShader.Get();
                if (x->GetOutputSemanticCount() != y->GetOutputSemanticCount())
                  return x->GetOutputSemanticCount() < y->GetOutputSemanticCount();
                if (x->GetInputSemanticCount() != y->GetInputSemanticCount())
                  return x->GetInputSemanticCount() > y->GetInputSemanticCount();
                return UvBits(a->m_uiVertexProperties) > UvBits(b->m_uiVertexProperties);
              });
  }
  return 0;
}

int VertexShaderManager::Reload() {
  m_aGroups.clear();
  m_aKeys.clear();
  const String path = m_sEffectPath;
  return Load(path);
}

const VertexShaderManager::Group* VertexShaderManager::FindGroup(StringId key) const {
  for (int i = 0; i < m_aKeys.size(); ++i)
    if (m_aKeys[i] == key) return &m_aGroups[i];
  return nullptr;
}

TypedVertexShader* VertexShaderManager::GetTypedVertexShader(const RenderInstance& instance,
                                                             const Technique* technique) const {
  if (instance.pRenderable == nullptr || instance.pVertexDeclaration == nullptr || technique == nullptr)
    return nullptr;
  const StringId key = instance.pRenderable->GetVertexShaderKey(technique);
  const VertexDeclaration* declaration = instance.pVertexDeclaration;
  const uint32_t offered = GetVertexProperties(declaration->GetUsedSemantic(), declaration->GetNbUvs());
  const PixelShaderProgram* pixel = technique->GetPixelShader();
  const uint32_t needed =
      pixel != nullptr ? GetPixelProperties(pixel->m_uiUsedInputSemantic, pixel->m_uiInputTexcoord0ComponentCount) : 0;
  if (const Group* group = FindGroup(key)) {
    for (const Core::StrongPtr<TypedVertexShader>& entry : *group) {
      if ((entry->m_uiVertexProperties & ~offered) == 0 && (needed & ~entry->m_uiPixelProperties) == 0)
        return entry.Get();
    }
  }
  QV_LOG_INFO(Core::LOG_GRAPHICS, "Arvenne::Graphics::VertexShaderManager::GetTypedVertexShader",
              "Vertex Shader not found in %s for technique %s in material %s, using effect %s", m_sEffectPath.c_str(),
              technique->GetName().c_str(), instance.sMaterialName.c_str() ? instance.sMaterialName.c_str() : "",
              instance.sEffectName.c_str() ? instance.sEffectName.c_str() : "");
  return nullptr;
}

void VertexShaderEntityTable::AddRendererType(StringId name, VertexShaderManager* manager) {
  m_oManagers[name] = manager;
}

VertexShaderManager* VertexShaderEntityTable::FindRendererType(StringId name) const {
  const auto found = m_oManagers.find(name);
  return found != m_oManagers.end() ? found->second.Get() : nullptr;
}

void VertexShaderEntityTable::Reload(const String& path) {
  for (auto& [name, manager] : m_oManagers)
    if (manager && manager->GetEffectID() == path) manager->Reload();
}

int CreateVertexShaderEntityTable() {
  if (s_pEntityTable != nullptr) return 0x10000;
  s_pEntityTable = QV_NEW(Memory::MakeTag(Memory::OT_Shader)) VertexShaderEntityTable();
  s_pEntityTable->AddRef();
  return 0;
}

VertexShaderEntityTable* GetVertexShaderEntityTable() { return s_pEntityTable; }

void DestroyVertexShaderEntityTable() {
  if (s_pEntityTable == nullptr) {
    QV_LOG_WARNING(Core::LOG_COMMON, "Arvenne::Graphics::DestroyVertexShaderEntityTable",
                   "Trying to destroy a null VertexShaderEntityTable");
    return;
  }
  VertexShaderEntityTable* table = s_pEntityTable;
  s_pEntityTable = nullptr;
  table->Release();
}

}  // namespace Arvenne::Graphics
