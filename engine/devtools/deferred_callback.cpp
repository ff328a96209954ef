#include "engine/devtools/deferred_callback.h"

#include "engine/lua/lua_script.h"
#include "engine/memory/memory.h"

namespace Arvenne {

namespace {
constexpr uint32_t c_uiCoreTag = Memory::MakeTag(Memory::OT_CoreLib);
}

int DeferredCallback::CreateInstance() {
  if (s_pSingletonInstance != nullptr) return 0x10000;
  s_pSingletonInstance = QV_NEW(c_uiCoreTag) DeferredCallback();
  return 0;
}

int DeferredCallback::DestroyInstance() {
  if (s_pSingletonInstance == nullptr) return 0x10000;
  s_pSingletonInstance->Destroy();
  delete s_pSingletonInstance;
  s_pSingletonInstance = nullptr;
  return 0;
}

int DeferredCallback::ReplaceInstance(DeferredCallback* queue) {
  if (s_pSingletonInstance == nullptr) return 0x10000;
  s_pSingletonInstance = queue;
  return 0;
}

void DeferredCallback::Add(const Core::StrongPtr<CallbackBase>& callback) { m_oCallbacks.push_back(callback); }

int DeferredCallback::Call() {
  // The count is read again after each call: a callback may queue more work,
  // which then runs in this same pass.
  for (int i = 0; i < m_oCallbacks.size(); ++i) {
    // Keep the callback alive across its call even if the array grows.
    Core::StrongPtr<CallbackBase> callback = m_oCallbacks[i];
    const int result = callback ? callback->Call() : 0;
    if (result != 0) {
      // Drop the ones that already ran, keep the failing one and the rest.
      m_oCallbacks.erase(m_oCallbacks.begin(), m_oCallbacks.begin() + i);
      return result;
    }
  }
  m_oCallbacks.clear();
  return 0;
}

int DeferredCallback::Destroy() {
  m_oCallbacks.clear();
  return 0;
}

ScriptCallback* ScriptCallback::FromString(const String& script) {
  if (script.empty()) return nullptr;
  return QV_NEW(c_uiCoreTag) ScriptCallback(script);
}

int ScriptCallback::Call() {
  Core::LuaScript* host = Core::LuaScript::GetInstance();
  if (host == nullptr) return 0x10000;
  return host->DoString(m_sScript);
}

}  // namespace Arvenne
