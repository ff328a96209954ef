// The core library's web inspector: a singleton that owns the objects it
// exposes for inspection. It serves nothing yet; its life cycle and its
// ownership of the inspected objects are in place for the pages to come.
#pragma once

#include "engine/core/array.h"
#include "engine/memory/memory.h"

namespace Arvenne::Core {

// Anything the inspector owns; deleted with the inspector.
class WebInspectorObject {
 public:
  virtual ~WebInspectorObject() = default;
};

class WebInspector {
 public:
  static constexpr const char* s_pSingletonName = "WebInspector";

  // 0, or 0x10000 when an inspector exists.
  static int CreateInstance();
  // Deletes every owned object and the inspector; 0x10000 when there is none.
  static int DestroyInstance();
  // Installs an inspector made with QV_NEW; the old one is left alone.
  // 0x10000 when there is no inspector to replace.
  static int ReplaceInstance(WebInspector* inspector);
  static WebInspector* GetInstance() { return s_pSingletonInstance; }
  static bool IsNull() { return s_pSingletonInstance == nullptr; }

  int Create() { return 0; }
  int Destroy() { return 0; }
  int Manage() { return 0; }

  // Takes ownership of an object made with QV_NEW.
  void Adopt(WebInspectorObject* object);
  unsigned GetObjectCount() const { return static_cast<unsigned>(m_xObjects.size()); }

 private:
  Array<WebInspectorObject*, 0, Memory::OT_CoreLib> m_xObjects;
  static WebInspector* s_pSingletonInstance;
};

}  // namespace Arvenne::Core
