// Presets: named sets of binds for one kind of device. The bindings file
// brings the defaults per device family ("DefaultXInputPad", "LogitechPC"),
// presets made for one product, and the players' own presets (user presets,
// which the options screens edit and the profile keeps). Applying a preset to
// a player's layer binds its actions to the device the player uses
// (InputManager::ApplyPresetToLayer).
//
// The profile stores user presets as PresetBind records (Serialize): 282
// little-endian bytes each, whatever the machine.
#pragma once

#include <cstdint>

#include "engine/core/array.h"
#include "engine/core/string.h"
#include "engine/core/string_id.h"
#include "engine/input/input_enums.h"

namespace Arvenne::Core {
class VirtualFile;
}

namespace Arvenne::Input {

// How a bound control's raw value is shaped.
struct ActionFiltering {
  uint8_t Invert = 0;
  uint8_t Rescale = 0;  // a -1..1 axis read as 0..1
  float DeadzoneMin = 0.05f;
  float DeadzoneMax = 1.0f;
  float Sensitivity = 0.0f;  // response curve exponent control; 0 is linear

  void Reset() { *this = ActionFiltering(); }
  friend bool operator==(const ActionFiltering& a, const ActionFiltering& b) {
    return (a.Invert != 0) == (b.Invert != 0) && (a.Rescale != 0) == (b.Rescale != 0) &&
           a.DeadzoneMin == b.DeadzoneMin && a.DeadzoneMax == b.DeadzoneMax && a.Sensitivity == b.Sensitivity;
  }

  // The record: Invert and Rescale bytes (any non-zero byte reads true),
  // then the three floats, little-endian. Writes when `reading` is false.
  // 0, or the first failure of the file; a short read keeps what was read.
  static constexpr uint32_t c_uiSerializeSize = 14;
  static uint32_t GetSerializeSize(int version) { return c_uiSerializeSize; }
  int Serialize(Core::VirtualFile* file, bool reading, int version);
};

// A named integer of a layer or preset ("MaxWheelAngle").
struct LayerParam {
  String Name;
  int32_t Value = 0;

  friend bool operator==(const LayerParam& a, const LayerParam& b) { return a.Name == b.Name && a.Value == b.Value; }
};

// Any product or instance.
constexpr uint32_t c_uiAnyGUID = 0xFFFFFFFFu;
// The product ids drivers give the system keyboard and mouse.
constexpr uint32_t c_uiSystemKeyboardProductId = 0x10000001u;
constexpr uint32_t c_uiSystemMouseProductId = 0x10000002u;

// A wheel's maker, from the USB vendor id in the product id's low 16 bits.
WheelFamily WheelFamilyFromProductId(uint32_t productId);

// One bind of a preset.
struct PresetBind {
  StringId Name;  // the action
  // The control; -1 for none. 16 as constructed (the bindings file gives a
  // bind without a control -1).
  int32_t ControllerInputId = 16;
  uint32_t ProductGUID = c_uiAnyGUID;   // any: the preset's
  uint32_t InstanceGUID = c_uiAnyGUID;  // any: the preset's
  ActionFiltering Filtering;

  // The record: the action name zero-filled to 256 bytes, control, product
  // and instance, then the filtering record; little-endian. A name that
  // does not fit (or, read, has no zero in its 256 bytes) is refused.
  static constexpr uint32_t c_uiNameSize = 256;
  static constexpr uint32_t c_uiSerializeSize = c_uiNameSize + 12 + ActionFiltering::c_uiSerializeSize;
  static uint32_t GetSerializeSize(int version) { return c_uiSerializeSize; }
  int Serialize(Core::VirtualFile* file, bool reading, int version);
};

struct Preset {
  uint32_t ProductGUID = c_uiAnyGUID;
  uint32_t InstanceGUID = c_uiAnyGUID;
  String Name;  // identity within its list
  Array<PresetBind> Binds;
  Array<LayerParam> Params;  // copied onto the layer the preset is applied to
  StringId StringID;         // localisation key of the display name
  int32_t CustomID = -1;     // shown after a custom preset's name
  bool IsCustom = false;     // a player-made preset
  // Applying it exchanges "ACTION_MENU_VALIDATE" and "ACTION_MENU_CANCEL".
  bool SwapValidateCancel = false;

  // Equal identity and counts, every bind of this one whose action the other
  // has equal to the other's first bind of that action, and no parameter
  // name common to both with two values. What only one of them holds does
  // not count when the counts agree.
  bool IsSameAs(const Preset& other) const;
};

// A group of actions the remapping menus present together (the bindings
// file's "InputKeyBindings").
struct KeyBindingGroup {
  // Groups are listed by Id; a group without one comes last.
  static constexpr int32_t c_iNoId = 0x7FFFFFFF;
  int32_t Id = c_iNoId;
  String Name;
  Array<StringId> Actions;
};

}  // namespace Arvenne::Input
