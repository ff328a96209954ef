// A driver for input tests: slots from the default table (or a given one),
// devices placed by hand, values written straight into the sample each
// update, and counts of what the driver was asked.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <utility>

#include "engine/core/result.h"
#include "engine/input/input_driver.h"

namespace Arvenne::Input::Testing {

class TestDriver : public InputDriver {
 public:
  int Initialize() override { return c_iResultOk; }

  // Creates over the default table.
  int CreateDefault() {
    InputDriverDesc desc;
    return Create(desc);
  }

  bool Update(float deltaMs) override {
    m_fLastAskedDeltaMs = deltaMs;
    m_iUpdates.fetch_add(1);
    if (m_bFail) return false;
    return InputDriver::Update(deltaMs);
  }

  // Places a device: family, product and instance ids, name.
  void Plug(uint32_t slot, uint32_t family, uint32_t productId = 0x1234, uint32_t instanceId = 1,
            const char* name = "Test device") {
    ControllerIdentity identity;
    identity.m_uiFamily = family;
    identity.m_uiProductId = productId;
    identity.m_uiInstanceId = instanceId;
    identity.m_pName = name;
    ConnectController(slot, identity);
  }
  void Unplug(uint32_t slot) { DisconnectController(slot); }

  // Values written into every sample until changed.
  void Hold(uint32_t slot, uint32_t input, float value) { m_xHeld[{slot, input}] = value; }

  // Called in each update after the held values are written.
  std::function<void(TestDriver&)> m_xOnUpdate;
  bool m_bFail = false;
  float m_fLastAskedDeltaMs = -1.0f;
  std::atomic<int> m_iUpdates{0};

  using InputDriver::m_pControllers;
  using InputDriver::m_uiFrameCounter;

 protected:
  void UpdateControllers() override {
    for (const auto& [key, value] : m_xHeld) {
      Controller* controller = GetController(key.first);
      if (controller != nullptr && key.second < controller->m_uiInputCount)
        controller->m_pCurrentState[key.second] = value;
    }
    if (m_xOnUpdate) m_xOnUpdate(*this);
  }

 private:
  std::map<std::pair<uint32_t, uint32_t>, float> m_xHeld;
};

}  // namespace Arvenne::Input::Testing
