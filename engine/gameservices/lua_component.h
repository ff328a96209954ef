// The component through which a level attaches a script to an actor: the
// script's type name, the file it comes from and the names of the functions
// that manage the actor each frame and draw its debug view. Running them
// belongs to the script engine; the component keeps what the level says.
#pragma once

#include "engine/core/string.h"
#include "engine/gameservices/component.h"

namespace Arvenne::GameServices {

class LUAComponent : public Component {
  QV_MEMBER_REGISTRY(LUAComponent);

 public:
  LUAComponent(Actor& owner, CreationDesc& desc);
  ~LUAComponent() override;

  const String& GetScriptTypeName() const { return m_sTypeName; }
  const String& GetLuaFile() const { return m_sLuaFile; }
  const String& GetManageFunction() const { return m_sManageFunction; }
  const String& GetRenderDebugFunction() const { return m_sRenderDebugFunction; }

 private:
  String m_sTypeName;
  String m_sLuaFile;
  String m_sManageFunction;
  String m_sRenderDebugFunction;
};

}  // namespace Arvenne::GameServices

QV_DECLARE_TYPE_INFO(Arvenne::GameServices::LUAComponent)
