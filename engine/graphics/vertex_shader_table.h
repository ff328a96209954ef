// Choosing the vertex shader of a draw. Materials choose their pixel shader;
// the vertex shader depends on what is drawn and with which layout. Per kind
// of renderable (a renderer type) a manager loads one effect of vertex-shader
// techniques grouped by the part of their name before the first "_", and
// picks the first of a group whose inputs the instance's declaration offers
// and whose outputs cover what the pixel shader reads. The entity table maps
// renderer-type names to their managers.
#pragma once

#include <cstdint>
#include <map>

#include "engine/core/array.h"
#include "engine/core/namable.h"
#include "engine/core/reference.h"
#include "engine/core/string.h"
#include "engine/core/string_id.h"
#include "engine/graphics/shader_program.h"

namespace Arvenne::Graphics {

class VertexDeclaration;

// A technique of an effect, as far as vertex-shader choice needs it.
class Technique : public Core::Reference {
 public:
  String m_sName;
  bool m_bShared = false;
  Core::StrongPtr<VertexShaderProgram> m_xVertexShader;
  Core::StrongPtr<PixelShaderProgram> m_xPixelShader;
  uint32_t m_uiUvCount = 0;

  const String& GetName() const { return m_sName; }
  bool IsShared() const { return m_bShared; }
  VertexShaderProgram* GetVertexShader() const { return m_xVertexShader.Get(); }
  PixelShaderProgram* GetPixelShader() const { return m_xPixelShader.Get(); }
  uint32_t GetNbUvs() const { return m_uiUvCount; }
};

class Effect : public Core::Namable {
 public:
  Array<Core::StrongPtr<Technique>> m_aTechniques;
  int GetTechniqueCount() const { return m_aTechniques.size(); }
  Technique* GetTechniqueByIndex(int index) const {
    return index >= 0 && index < m_aTechniques.size() ? m_aTechniques[index].Get() : nullptr;
  }
};

// What is drawn: its vertex-shader key for a technique.
class Renderable {
 public:
  virtual ~Renderable() = default;
  virtual StringId GetVertexShaderKey(const Technique* technique) const = 0;
};

struct RenderInstance {
  const Renderable* pRenderable = nullptr;
  const VertexDeclaration* pVertexDeclaration = nullptr;
  StringId sMaterialName;
  StringId sEffectName;
};

class TypedVertexShader : public Core::Reference {
 public:
  Core::StrongPtr<Technique> m_xTechnique;
  Core::StrongPtr<VertexShaderProgram> m_xVertexShader;
  uint32_t m_uiPixelProperties = 0;
  uint32_t m_uiVertexProperties = 0;
};

class VertexShaderManager : public Core::Reference {
 public:
  using Group = Array<Core::StrongPtr<TypedVertexShader>>;
  // Loads the effect of a path into `effect`; 0 or an error code.
  using EffectLoader = int (*)(const String& path, Core::StrongPtr<Effect>& effect);

  // (mask without bit 31) | UV bits << 22: 1 for one UV set, 3 for two, 7
  // for three, else 0.
  static uint32_t GetVertexProperties(uint32_t semanticMask, uint32_t uvCount);
  // (mask without bit 31) | extra << 22.
  static uint32_t GetPixelProperties(uint32_t semanticMask, uint32_t extra);
  // The effect loader Load uses (the effect resource manager's, once it
  // exists); null: Load fails.
  static void SetEffectLoader(EffectLoader loader) { s_pfnEffectLoader = loader; }
  static EffectLoader GetEffectLoader() { return s_pfnEffectLoader; }

  // Loads the effect and groups its techniques; a load error is returned and
  // the groups already built stay.
  int Load(const String& path);
  // Empties the groups, then loads the stored path again.
  int Reload();
  // The vertex shader for the instance and technique, or null (logged).
  TypedVertexShader* GetTypedVertexShader(const RenderInstance& instance, const Technique* technique) const;

  const String& GetEffectID() const { return m_sEffectPath; }
  int GetGroupCount() const { return m_aGroups.size(); }
  const Group* FindGroup(StringId key) const;
  StringId GetGroupKey(int index) const { return index >= 0 && index < m_aKeys.size() ? m_aKeys[index] : StringId(); }

 private:
  String m_sEffectPath;
  Core::StrongPtr<Effect> m_xEffect;
  Array<Group> m_aGroups;
  Array<StringId> m_aKeys;
  static inline EffectLoader s_pfnEffectLoader = nullptr;
};

class VertexShaderEntityTable : public Core::Reference {
 public:
  // Inserts or replaces the manager of the renderer type.
  void AddRendererType(StringId name, VertexShaderManager* manager);
  VertexShaderManager* FindRendererType(StringId name) const;
  // Reloads every manager of exactly that effect path, in map order.
  void Reload(const String& path);

 private:
  std::map<StringId, Core::StrongPtr<VertexShaderManager>> m_oManagers;
};

// The one table: 0x10000 when it exists already.
int CreateVertexShaderEntityTable();
VertexShaderEntityTable* GetVertexShaderEntityTable();
// A warning without a table.
void DestroyVertexShaderEntityTable();

}  // namespace Arvenne::Graphics
