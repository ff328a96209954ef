// Work postponed to a safe point of the frame. Code running inside another
// system's callback (a network room event, a UI timeline, game code) queues a
// callback here; the frame runs the queue once, late, after physics has
// dispatched its collisions.
#pragma once

#include "engine/core/array.h"
#include "engine/core/callback.h"
#include "engine/core/intrusive.h"
#include "engine/core/string.h"

namespace Arvenne {

class DeferredCallback {
 public:
  static int CreateInstance();
  static int DestroyInstance();
  static int ReplaceInstance(DeferredCallback* queue);
  static DeferredCallback* GetInstance() { return s_pSingletonInstance; }
  static bool IsNull() { return s_pSingletonInstance == nullptr; }

  void Add(const Core::StrongPtr<CallbackBase>& callback);
  // Runs every queued callback, including those queued while running. The
  // first failure stops the pass and is returned; what has not run yet stays
  // queued for the next frame, what already succeeded is dropped so that it
  // never runs twice.
  int Call();
  int Destroy();
  int GetCount() const { return m_oCallbacks.size(); }

  static inline const char* s_pSingletonName = "DeferredCallback";

 private:
  Array<Core::StrongPtr<CallbackBase>> m_oCallbacks;
  static inline DeferredCallback* s_pSingletonInstance = nullptr;
};

// A callback whose action is a line of Lua run by the global script host.
class ScriptCallback : public CallbackBase {
 public:
  explicit ScriptCallback(const String& script) : m_sScript(script) {}
  // Null for an empty text: callers treat it as "no callback".
  static ScriptCallback* FromString(const String& script);
  int Call() override;
  const String& GetScript() const { return m_sScript; }

 private:
  String m_sScript;
};

}  // namespace Arvenne
