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

  // Places a device: family, product and instance ids, name, and the user
  // index of a pad in the controller layout (-1: read as a joystick).
  void Plug(uint32_t slot, uint32_t family, uint32_t productId = 0x1234, uint32_t instanceId = 1,
            const char* name = "Test device", int8_t xinputUser = -1) {
    ControllerIdentity identity;
    identity.m_iXInputUser = xinputUser;
    identity.m_uiFamily = family;
    identity.m_uiProductId = productId;
    identity.m_uiInstanceId = instanceId;
    identity.m_pName = name;
    ConnectController(slot, identity);
  }
  void Unplug(uint32_t slot) { DisconnectController(slot); }

  // Values written into every sample until changed.
  void Hold(uint32_t slot, uint32_t input, float value) { m_xHeld[{slot, input}] = value; }

  // With m_bWheelAngles, wheels take angles from m_uiMinAngle to
  // m_uiMaxAngle; the angle applied to all is kept.
  bool GetWheelAngles(uint32_t& minimum, uint32_t& maximum, uint32_t& current) const override {
    if (!m_bWheelAngles) return false;
    minimum = m_uiMinAngle;
    maximum = m_uiMaxAngle;
    current = m_uiAppliedAngle;
    return true;
  }
  void SetAllControllerMaxWheelAngle(uint32_t angle) override { m_uiAppliedAngle = angle; }
  bool m_bWheelAngles = false;
  uint32_t m_uiMinAngle = 40;
  uint32_t m_uiMaxAngle = 540;
  uint32_t m_uiAppliedAngle = 0;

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
