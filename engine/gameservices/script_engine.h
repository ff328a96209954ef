// The script engine as the engine's components see it: a text runner with
// one process-wide default instance. The Lua engine (engine/game/lua_engine.h)
// is the one implementation; it installs itself while it exists.
#pragma once

#include "engine/core/string.h"

namespace Arvenne::GameServices {

class IScriptEngine {
 public:
  // Runs a text; 0, or the failure.
  virtual int ExecuteString(const String& text) = 0;
  virtual ~IScriptEngine() = default;

  // Null while no script engine exists.
  static IScriptEngine* GetDefaultInstance() { return s_pInstance; }

  static inline IScriptEngine* s_pInstance = nullptr;
};

}  // namespace Arvenne::GameServices
