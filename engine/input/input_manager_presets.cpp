// Presets: choosing the best one for a controller, applying it to a player's
// layer, turning a layer back into a preset, and the user presets.
#include "engine/core/string_functions.h"
#include "engine/input/input_driver.h"
#include "engine/input/input_manager.h"
#include "engine/locale/locale_manager.h"

namespace Arvenne::Input {

namespace {

const char* const c_szValidate = "ACTION_MENU_VALIDATE";
const char* const c_szCancel = "ACTION_MENU_CANCEL";

}  // namespace

WheelFamily WheelFamilyFromProductId(uint32_t productId) {
  switch (productId & 0xFFFFu) {
    case 0x044F: return WheelFamily(2);  // THRUSTMASTER
    case 0x046D: return WheelFamily(1);  // LOGITECH
    case 0x0EB7: return WheelFamily(3);  // FANATEC
    case 0x16D0:
    case 0xF055: return WheelFamily(6);  // SIMUCUBE
    case 0x1DD2: return WheelFamily(5);  // LEOBODNAR
    case 0x1FC9: return WheelFamily(4);  // SIMXPERIENCE
    default: return WheelFamily(0);      // UNKNOWN
  }
}

// ---- choosing ---------------------------------------------------------------------------------------------------

bool InputManager::PlayerHoldsController(uint8_t player, uint32_t controller) const {
  return player <= c_uiAllPlayersSlot && controller < c_uiNoController && m_aPlayerDevices[player].Contains(controller);
}

Preset* InputManager::FindPresetByProductGUID(uint8_t player, uint32_t productId, uint32_t instanceId,
                                              bool searchUserPresets, bool searchPresets) {
  if (m_pDriver == nullptr) return nullptr;
  DriverAccess access(*this);
  Preset* best = nullptr;
  int bestScore = 0;
  auto consider = [&](Array<Preset>& list) {
    for (Preset& preset : list) {
      // How well the preset's own device fits the one asked for.
      bool matched = false;
      int deviceScore;
      if (preset.ProductGUID == productId && (preset.InstanceGUID == instanceId || preset.InstanceGUID == c_uiAnyGUID)) {
        matched = true;
        deviceScore = 2;
      } else if (preset.ProductGUID == c_uiAnyGUID) {
        deviceScore = 0;
      } else {
        // A preset for another product still counts when the player holds an
        // active device of it (a wheel's pedals).
        Array<uint32_t> active;
        m_pDriver->RetrieveActiveDeviceIdsWithGUIDProduct(preset.ProductGUID, active);
        deviceScore = -1;
        for (uint32_t controller : active)
          if (PlayerHoldsController(player, controller)) {
            deviceScore = 1;
            break;
          }
      }
      int sum = 0;
      for (const PresetBind& bind : preset.Binds) {
        if (bind.ControllerInputId == -1) continue;
        if (bind.ProductGUID == productId && bind.InstanceGUID == instanceId) {
          matched = true;
          sum += deviceScore;
        }
        if (bind.ProductGUID == c_uiAnyGUID) {
          if (deviceScore == 2) matched = true;
          sum += deviceScore;
        } else {
          const uint32_t controller = m_pDriver->FindControllerByGUID(bind.ProductGUID, bind.InstanceGUID);
          sum += PlayerHoldsController(player, controller) && bind.InstanceGUID == instanceId ? 1 : -1;
        }
      }
      const int score = matched ? sum : 0;
      // Ties keep the earlier preset, so user presets, searched first, win.
      if (score > bestScore) {
        bestScore = score;
        best = &preset;
      }
    }
  };
  if (searchUserPresets) consider(m_aUserPresets);
  if (searchPresets) consider(m_aPresets);
  return best;
}

Preset* InputManager::FindPresetByName(const String& name) {
  Preset* found = nullptr;
  for (Preset& preset : m_aPresets)
    if (preset.Name == name) found = &preset;
  for (Preset& preset : m_aUserPresets)
    if (preset.Name == name) found = &preset;
  return found;
}

const char* InputManager::GetFamilyDefaultPresetName(const Controller& controller) {
  switch (controller.m_uiFamily) {
    case 1: return "DefaultKeyboard";
    case 4: return controller.m_iXInputUser < 0 ? "DefaultDirectInputPad" : "DefaultXInputPad";
    case 8: return "SwitchLeftJoyCon";
    case 16: return "SwitchRightJoyCon";
    case 32:
      switch (WheelFamilyFromProductId(controller.m_uiProductId).GetIntValue()) {
        case 1: return "LogitechPC";
        case 2: return "ThrustmasterPC";
        case 3: return "FanatecPC";
        default: return "SteeringWheelPC";
      }
    case 256: return "SwitchFullKey";
    case 512: return "SwitchHandheld";
    default: return nullptr;
  }
}

Array<Preset*> InputManager::FindBestMatchingPreset(uint8_t player, const Controller* controller) {
  Array<Preset*> found;
  if (controller == nullptr) return found;
  Preset* preset = FindPresetByProductGUID(player, controller->m_uiProductId, controller->m_uiInstanceId, true, false);
  if (preset == nullptr)
    preset = FindPresetByProductGUID(player, controller->m_uiProductId, controller->m_uiInstanceId, false, true);
  if (preset != nullptr) {
    found.push_back(preset);
  } else if (const char* name = GetFamilyDefaultPresetName(*controller)) {
    if (Preset* fallback = FindPresetByName(String(name))) {
      // A family default applies to whichever device it is given.
      fallback->ProductGUID = c_uiAnyGUID;
      fallback->InstanceGUID = c_uiAnyGUID;
      found.push_back(fallback);
    }
  }
  // The system keyboard brings the mouse's binds with it.
  if (controller->m_uiProductId == c_uiSystemKeyboardProductId) {
    if (Preset* pointer = FindPresetByName(String("DefaultPointer"))) found.push_back(pointer);
  }
  return found;
}

// ---- applying ---------------------------------------------------------------------------------------------------

void InputManager::ApplyPresetToLayer(const Preset& preset, PlayerIndex player, uint32_t controller, int layer) {
  if (player < E_PLAYER_INDEX_1 || player > E_PLAYER_INDEX_4 || layer < 0 || layer >= m_iLayerCount[player] ||
      m_pDriver == nullptr)
    return;
  PlayerLayers& record = m_aPlayerLayers[player];
  const StringId validate(c_szValidate, StringId::ST_Static);
  const StringId cancel(c_szCancel, StringId::ST_Static);
  for (const PresetBind& bind : preset.Binds) {
    uint32_t product = bind.ProductGUID == c_uiAnyGUID ? preset.ProductGUID : bind.ProductGUID;
    const uint32_t instance = bind.InstanceGUID == c_uiAnyGUID ? preset.InstanceGUID : bind.InstanceGUID;
    uint32_t target = controller;
    {
      DriverAccess access(*this);
      if (product == c_uiAnyGUID && instance == c_uiAnyGUID) {
        product = m_pDriver->GetControllerGUIDProduct(controller);
      } else if (product != c_uiAnyGUID && instance != c_uiAnyGUID) {
        // A preset written for one instance of a product applies to the
        // instance the player uses.
        target = m_pDriver->FindControllerByGUID(product, instance);
        const uint32_t used = m_pDriver->FindControllerByGUID(product, m_pDriver->GetControllerGUIDInstance(controller));
        if (target != used && m_pDriver->GetControllerGUIDProduct(controller) == product) target = used;
      }
    }
    Array<uint32_t>& products = record.LayerProductGUIDs[layer];
    if (!products.Contains(product)) {
      if (target < c_uiNoController && IsDeviceAlreadyBound(target) == c_uiAllPlayersSlot)
        BindDevice(static_cast<uint8_t>(player), target);
      products.push_back(product);
    }
    StringId action = bind.Name;
    if (preset.SwapValidateCancel) {
      if (action == validate)
        action = cancel;
      else if (action == cancel)
        action = validate;
    }
    ActionBind actionBind;
    actionBind.Controller = target;
    actionBind.ControllerInputId = static_cast<uint32_t>(bind.ControllerInputId);
    actionBind.Filtering = bind.Filtering;
    BindActionTo(action, actionBind, player, layer);
  }
  record.LayerParams[layer] = preset.Params;
  Array<WString>& names = record.LayerPresetNames[layer];
  names.push_back(preset.IsCustom ? ConvertUTF8ToWideChar(GetPresetName(preset.StringID, preset.CustomID, true))
                                  : ConvertUTF8ToWideChar(preset.Name));
  if (names.size() == 1) {
    record.LayerPresetStringId[layer] = preset.StringID;
    record.LayerPresetCustomId[layer] = preset.CustomID;
    record.LayerIsCustom[layer] = preset.IsCustom;
  }
}

void InputManager::BindPlayerPreset(uint8_t player, const Preset* preset, uint32_t controller) {
  if (preset == nullptr || player >= c_iPlayerCount) return;
  const int layer = AddNewLayer(player);
  if (layer < 0) return;
  ApplyPresetToLayer(*preset, static_cast<PlayerIndex>(player), controller, layer);
  NotifyLayerListeners(player, static_cast<uint32_t>(layer));
}

int InputManager::BindPlayerPresets(uint8_t player) {
  if (player >= c_iPlayerCount || m_pDriver == nullptr) return -1;
  int layer = -1;
  const Array<uint32_t> devices = m_aPlayerDevices[player];
  for (uint32_t controller : devices) {
    const Controller* slot;
    {
      DriverAccess access(*this);
      slot = m_pDriver->GetController(controller);
    }
    if (slot == nullptr || HasThisDeviceOnCurrentLayers(player, slot->m_uiProductId, slot->m_uiInstanceId)) continue;
    // Every preset of this call shares one new layer: a keyboard and its
    // mouse end on one.
    for (Preset* preset : FindBestMatchingPreset(player, slot)) {
      if (preset == nullptr) continue;
      if (layer < 0) layer = AddNewLayer(player);
      if (layer >= 0) ApplyPresetToLayer(*preset, static_cast<PlayerIndex>(player), controller, layer);
    }
    if (layer >= 0) NotifyLayerListeners(player, static_cast<uint32_t>(layer));
  }
  return layer;
}

// ---- presets from layers and user presets ------------------------------------------------------------------

Preset InputManager::ConvertPlayerBindsToPreset(const String& name, PlayerIndex player, int layer) const {
  Preset preset;
  preset.Name = name;
  if (player < E_PLAYER_INDEX_1 || player > E_PLAYER_INDEX_4 || layer < 0 || layer >= m_iLayerCount[player])
    return preset;
  DriverAccess access(*this);
  uint32_t largestFamily = 0;
  for (const Action& action : m_aActions) {
    const ActionBind& bind = action.Binds[player][layer];
    if (bind.IsEmpty()) continue;
    PresetBind converted;
    converted.Name = action.Name;
    converted.ControllerInputId = static_cast<int32_t>(bind.ControllerInputId);
    converted.ProductGUID = m_pDriver != nullptr ? m_pDriver->GetControllerGUIDProduct(bind.Controller) : 0;
    converted.InstanceGUID = m_pDriver != nullptr ? m_pDriver->GetControllerGUIDInstance(bind.Controller) : 0;
    converted.Filtering = bind.Filtering;
    preset.Binds.push_back(converted);
    // The preset is for the most specific device bound (a wheel's add-on
    // over the wheel).
    const uint32_t family = m_pDriver != nullptr ? m_pDriver->GetControllerFamily(bind.Controller) : 0;
    if (family > largestFamily) {
      largestFamily = family;
      preset.ProductGUID = converted.ProductGUID;
      preset.InstanceGUID = converted.InstanceGUID;
    }
  }
  preset.Params = m_aPlayerLayers[player].LayerParams[layer];
  return preset;
}

bool InputManager::MergeUserPreset(const Preset& preset) {
  for (int i = 0; i < m_aUserPresets.size(); ++i) {
    if (m_aUserPresets[i].Name != preset.Name) continue;
    const Preset copy = preset;  // the preset may be this very entry
    m_aUserPresets.RemoveAt(i);
    m_aUserPresets.push_back(copy);
    return true;
  }
  m_aUserPresets.push_back(preset);
  return false;
}

bool InputManager::HasUserPresetBeenChanged(const Preset& preset) const {
  for (const Preset& user : m_aUserPresets)
    if (user.Name == preset.Name) return !user.IsSameAs(preset);
  return true;
}

bool InputManager::IsPresetNameAlreadyUsed(const String& name) const {
  for (const Preset& user : m_aUserPresets)
    if (user.Name == name) return true;
  return false;
}

String InputManager::GetPresetName(const StringId& stringId, int32_t customId, bool isCustom) {
  String name = isCustom ? String("* ") : String();
  const Core::LocaleManager* locale = Core::LocaleManager::GetInstance();
  const char16_t* text = locale != nullptr ? locale->GetString16(stringId) : nullptr;
  name += text != nullptr ? ConvertWideCharToUTF8(WString(text)) : String(stringId.c_str());
  if (customId > 0) name += Sprintf(" (%d)", customId);
  return name;
}

void InputManager::AddPlayerParamsToPreset(Preset* preset, const String& name, int32_t value) {
  if (preset == nullptr) return;
  for (LayerParam& param : preset->Params)
    if (param.Name == name) {
      param.Value = value;
      return;
    }
  preset->Params.push_back(LayerParam{name, value});
}

}  // namespace Arvenne::Input
