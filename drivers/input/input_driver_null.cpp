#include "drivers/input/input_driver_null.h"

#include <cstring>

#include "engine/core/log.h"
#include "engine/core/result.h"
#include "engine/core/startup_registration.h"
#include "engine/memory/memory.h"

namespace Arvenne::Input {

namespace {

QV_STARTUP_FUNCTION(RegisterNullInputDriver) {
  InputDriver::RegisterDriverType("Null", []() -> InputDriver* { return QV_NEW(Memory::OT_InputLib) InputDriverNull(); });
}

}  // namespace

InputDriverNull::~InputDriverNull() { Destroy(); }

int InputDriverNull::Create(const InputDriverDesc& desc) {
  const int result = InputDriver::Create(desc);
  if (result != c_iResultOk) return result;
  // The same switches a platform applies to its keyboard and mouse.
  SetControllerParameter(c_uiKeyboardSlot, E_CONTROLLER_PARAM_EXCLUSIVE, desc.m_bKeyboardExclusive != 0);
  SetControllerParameter(c_uiMouseSlot, E_CONTROLLER_PARAM_EXCLUSIVE, desc.m_bMouseExclusive != 0);
  SetControllerParameter(c_uiKeyboardSlot, E_CONTROLLER_PARAM_READ_ENABLED, desc.m_bKeyboardMouseReadEnabled != 0);
  SetControllerParameter(c_uiMouseSlot, E_CONTROLLER_PARAM_READ_ENABLED, desc.m_bKeyboardMouseReadEnabled != 0);
  m_aHeld.clear();
  m_aHeld.resize(static_cast<int>(m_uiControllerCount));
  for (uint32_t slot = 0; slot < m_uiControllerCount; ++slot)
    m_aHeld[static_cast<int>(slot)].resize(static_cast<int>(GetControllerInputCount(slot)), 0.0f);
  m_sScriptPath = desc.m_sScript;
  return Initialize();
}

int InputDriverNull::Initialize() {
  StopScript();
  if (m_sScriptPath.empty()) return c_iResultOk;
  return LoadScript(Core::VirtualPath(m_sScriptPath));
}

int InputDriverNull::Destroy() {
  StopScript();
  m_aHeld.clear();
  return InputDriver::Destroy();
}

void InputDriverNull::StartScript(InputScript&& script) {
  m_oScript = static_cast<InputScript&&>(script);
  m_iCursor = 0;
  m_uiScriptBase = m_uiFrameCounter;
}

int InputDriverNull::SetScript(const char* text, size_t length, const char* sourceName) {
  InputScript script;
  const int result = script.Parse(text, length, sourceName, this);
  if (result != c_iResultOk) return result;
  StartScript(static_cast<InputScript&&>(script));
  return c_iResultOk;
}

int InputDriverNull::LoadScript(const Core::VirtualPath& path) {
  InputScript script;
  const int result = script.Load(path, this);
  if (result != c_iResultOk) return result;
  StartScript(static_cast<InputScript&&>(script));
  return c_iResultOk;
}

void InputDriverNull::StopScript() {
  m_oScript.Clear();
  m_iCursor = 0;
}

void InputDriverNull::UpdateControllers() {
  // The update being sampled, counted from the stream's start (0 first).
  const uint64_t update = m_uiFrameCounter - m_uiScriptBase - 1;
  const Array<InputScriptEntry>& entries = m_oScript.GetEntries();
  while (m_iCursor < entries.size() && entries[m_iCursor].m_uiUpdate <= update) {
    const InputScriptEntry& entry = entries[m_iCursor++];
    switch (entry.m_eKind) {
      case InputScriptEntry::E_PLUG: {
        ControllerIdentity identity;
        identity.m_uiFamily = entry.m_uiFamily;
        identity.m_uiProductId = entry.m_uiProductId;
        identity.m_uiInstanceId = entry.m_uiInstanceId;
        identity.m_iXInputUser = entry.m_iXInputUser;
        identity.m_pName = entry.m_sName.c_str();
        ConnectController(entry.m_uiSlot, identity);
        break;
      }
      case InputScriptEntry::E_UNPLUG:
        DisconnectController(entry.m_uiSlot);
        break;
      case InputScriptEntry::E_SET: {
        Array<float>& held = m_aHeld[static_cast<int>(entry.m_uiSlot)];
        if (static_cast<int>(entry.m_uiInput) < held.size()) held[static_cast<int>(entry.m_uiInput)] = entry.m_fValue;
        break;
      }
    }
  }
  for (uint32_t slot = 0; slot < m_uiControllerCount; ++slot) {
    const Array<float>& held = m_aHeld[static_cast<int>(slot)];
    if (!held.empty()) std::memcpy(m_pControllers[slot].m_pCurrentState, held.data(), held.Data_Size());
  }
}

}  // namespace Arvenne::Input
