#include "drivers/input/controller_device_pc.h"

#include "drivers/input/input_driver_pc_rules.h"

namespace Arvenne::Input {

namespace {
constexpr float c_fLogitechFirstLight = 0.1f;
constexpr float c_fLogitechRedLine = 0.99f;
constexpr uint32_t c_uiMaxRevLights = 64;
constexpr uint32_t c_uiMaxDisplayDigits = 8;
}  // namespace

ControllerDeviceDInput::ControllerDeviceDInput(Platform::InputAdapter* adapter, Platform::DeviceId device, Kind kind,
                                               Controller* owner)
    : ControllerDeviceGeneric(E_TYPE_DINPUT, owner), m_pAdapter(adapter), m_iDevice(device), m_eKind(kind) {}

ControllerDeviceDInput::~ControllerDeviceDInput() { SetChannel(nullptr); }

void ControllerDeviceDInput::SetChannel(WheelChannel* channel) {
  if (m_pChannel == channel) return;
  if (m_pChannel != nullptr) m_pChannel->Close();
  delete m_pChannel;
  m_pChannel = channel;
}

void ControllerDeviceDInput::CreateEffects() {
  if (m_pAdapter != nullptr && m_iDevice != Platform::c_iNoDevice) m_pAdapter->CreateEffects(m_iDevice);
}

void ControllerDeviceDInput::StopForces() {
  if (m_bStopped) return;
  if (HasForceFeedback()) {
    StoreForces(ControllerForces());
    MarkPending();
    if (m_pAdapter != nullptr && m_iDevice != Platform::c_iNoDevice) m_pAdapter->StopEffects(m_iDevice);
  }
  if (m_pChannel != nullptr) {
    bool off[c_uiMaxRevLights] = {};
    const uint32_t lights = m_pChannel->GetRevLightCount();
    if (lights > 0) m_pChannel->SendRevLights(off, lights < c_uiMaxRevLights ? lights : c_uiMaxRevLights);
    const uint32_t digits = m_pChannel->GetDisplayDigitCount();
    if (digits > 0) {
      WheelDisplayDigit blank[c_uiMaxDisplayDigits] = {};
      m_pChannel->SendDisplay(blank, digits < c_uiMaxDisplayDigits ? digits : c_uiMaxDisplayDigits);
    }
    if (m_pChannel->HasWheelRumble()) m_pChannel->SendWheelRumble(0, 0);
    if (m_pChannel->HasPedalRumble()) m_pChannel->SendPedalRumble(0, 0);
    if (GetWheelFamily().GetIntValue() == 1 && m_pChannel->IsOpen())
      m_pChannel->PlayLeds(0.0f, c_fLogitechFirstLight, c_fLogitechRedLine);
  }
  MarkPending();
  m_bStopped = 1;
}

void ControllerDeviceDInput::RestartForces() {
  if (!m_bStopped) return;
  if (HasForceFeedback() && m_pAdapter != nullptr && m_iDevice != Platform::c_iNoDevice)
    m_pAdapter->StartEffects(m_iDevice);
  MarkPending();
  m_bStopped = 0;
}

void ControllerDeviceDInput::ApplyForces() {
  // The mark is taken before the values are read: a change the game makes
  // meanwhile stays pending for the next poll.
  if (!TakePending()) return;
  const ControllerForces forces = GetForces();
  if (HasForceFeedback() && m_pAdapter != nullptr && m_iDevice != Platform::c_iNoDevice)
    m_pAdapter->UpdateEffects(m_iDevice, ComputeForceEffects(forces));
  if (m_pChannel != nullptr) {
    uint32_t motors[2];
    if (m_pChannel->HasWheelRumble()) {
      WheelRumbleMotors(forces, motors);
      m_pChannel->SendWheelRumble(motors[0], motors[1]);
    }
    if (m_pChannel->HasPedalRumble()) {
      PedalRumbleMotors(forces, motors);
      m_pChannel->SendPedalRumble(motors[0], motors[1]);
    }
  }
  UpdateLights();
}

void ControllerDeviceDInput::UpdateLights() {
  if (m_pChannel == nullptr) return;
  const float ratio = GetLightRatio();
  const uint32_t lights = m_pChannel->GetRevLightCount();
  if (lights > 0) {
    const uint32_t count = lights < c_uiMaxRevLights ? lights : c_uiMaxRevLights;
    bool lit[c_uiMaxRevLights] = {};
    for (uint32_t i = 0; i < count; ++i) lit[i] = IsLightLit(i, count, ratio);
    m_pChannel->SendRevLights(lit, count);
  }
  const uint32_t digits = m_pChannel->GetDisplayDigitCount();
  if (digits > 0) {
    WheelDisplayDigit shown[c_uiMaxDisplayDigits] = {};
    shown[0] = WheelDisplayFirstDigit(GetDisplayValue());
    m_pChannel->SendDisplay(shown, digits < c_uiMaxDisplayDigits ? digits : c_uiMaxDisplayDigits);
  }
  if (GetWheelFamily().GetIntValue() == 1 && m_pChannel->IsOpen())
    m_pChannel->PlayLeds(ratio, c_fLogitechFirstLight, c_fLogitechRedLine);
}

}  // namespace Arvenne::Input
