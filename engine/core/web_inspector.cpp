#include "engine/core/web_inspector.h"

#include "engine/core/result.h"
#include "engine/memory/memory.h"

namespace Arvenne::Core {

WebInspector* WebInspector::s_pSingletonInstance = nullptr;

int WebInspector::CreateInstance() {
  if (s_pSingletonInstance != nullptr) return c_iResultFail;
  s_pSingletonInstance = QV_NEW(Memory::OT_CoreLib) WebInspector();
  return 0;
}

int WebInspector::DestroyInstance() {
  if (s_pSingletonInstance == nullptr) return c_iResultFail;
  WebInspector* inspector = s_pSingletonInstance;
  s_pSingletonInstance = nullptr;
  for (WebInspectorObject* object : inspector->m_xObjects) delete object;
  delete inspector;
  return 0;
}

int WebInspector::ReplaceInstance(WebInspector* inspector) {
  if (s_pSingletonInstance == nullptr) return c_iResultFail;
  s_pSingletonInstance = inspector;
  return 0;
}

void WebInspector::Adopt(WebInspectorObject* object) {
  if (object != nullptr) m_xObjects.push_back(object);
}

}  // namespace Arvenne::Core
