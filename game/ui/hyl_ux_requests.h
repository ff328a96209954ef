// What the game's managers ask of the UX manager around a screen transition:
// run a request once the transition has started (so a screen can fade out
// before chunks unload under it), and close the loading transition once the
// work behind it is done. The UX manager implements it and installs itself
// while it exists; with nothing installed, callers act at once and there is
// no transition to finish.
#pragma once

#include "engine/core/callback.h"
#include "engine/core/intrusive.h"

class HylUxRequests {
 public:
  virtual ~HylUxRequests() = default;

  // Keeps a reference to the request and invokes it later (or releases it
  // unrun when no transition is there to carry it).
  virtual void AddDeferredRequest(const Arvenne::Core::StrongPtr<Arvenne::CallbackBase>& request) = 0;
  // The loading behind the current transition is finished.
  virtual void FinishTransition() = 0;

  // The installed one, or null.
  static HylUxRequests* GetInstance() { return s_pInstance; }
  // Installs `requests` (null uninstalls); the previous one is returned.
  static HylUxRequests* SetInstance(HylUxRequests* requests) {
    HylUxRequests* previous = s_pInstance;
    s_pInstance = requests;
    return previous;
  }

 private:
  static inline HylUxRequests* s_pInstance = nullptr;
};
