// The label keys of the controls actions are bound to: fixed names for pad
// and wheel controls ("Button_Validate", "LStick_LeftRight"), the control's
// own display text for keys and mouse buttons. Prompts and the menus' input
// help show the glyph or text behind each key.
#include "engine/core/string_functions.h"
#include "engine/input/input_driver.h"
#include "engine/input/input_enums.h"
#include "engine/input/input_manager.h"

namespace Arvenne::Input {

namespace {

// Which stick an axis belongs to and which way it reads.
struct StickAxis {
  const char* whole;     // the whole axis, for REAL actions
  const char* negative;  // the direction of an inverted bind
  const char* positive;
};
constexpr StickAxis c_aLeftX = {"LStick_LeftRight", "LStick_Left", "LStick_Right"};
constexpr StickAxis c_aLeftY = {"LStick_UpDown", "LStick_Down", "LStick_Up"};
constexpr StickAxis c_aRightX = {"RStick_LeftRight", "RStick_Left", "RStick_Right"};
constexpr StickAxis c_aRightY = {"RStick_UpDown", "RStick_Down", "RStick_Up"};

// A row of a label table: a control and either a fixed label or a stick.
struct LabelRow {
  uint32_t control;
  const char* label;
  const StickAxis* stick;
};

// Pads in the controller layout and the console pad families.
constexpr LabelRow c_aPadLabels[] = {
    {0, nullptr, &c_aLeftX},           {1, nullptr, &c_aLeftY},           {2, nullptr, &c_aRightX},
    {3, nullptr, &c_aRightY},          {4, "Button_LT", nullptr},         {5, "Button_RT", nullptr},
    {16, "Button_Tertiary", nullptr},  {17, "Button_Cancel", nullptr},    {18, "Button_Validate", nullptr},
    {19, "Button_Secondary", nullptr}, {20, "Button_LB", nullptr},        {21, "Button_RB", nullptr},
    {22, "Button_Start", nullptr},     {23, "Button_Select", nullptr},    {24, "Button_L3", nullptr},
    {25, "Button_R3", nullptr},        {144, "Button_Up", nullptr},       {145, "Button_Right", nullptr},
    {146, "Button_Down", nullptr},     {147, "Button_Left", nullptr},
};

// Pads read as joysticks, whose buttons are numbered from 16.
constexpr LabelRow c_aJoystickPadLabels[] = {
    {0, nullptr, &c_aLeftX},           {1, nullptr, &c_aLeftY},          {2, nullptr, &c_aRightX},
    {5, nullptr, &c_aRightY},          {3, "Button_LT", nullptr},        {22, "Button_LT", nullptr},
    {4, "Button_RT", nullptr},         {23, "Button_RT", nullptr},       {16, "Button_Secondary", nullptr},
    {17, "Button_Validate", nullptr},  {18, "Button_Cancel", nullptr},   {19, "Button_Tertiary", nullptr},
    {20, "Button_LB", nullptr},        {21, "Button_RB", nullptr},       {24, "Button_Select", nullptr},
    {25, "Button_Start", nullptr},     {26, "Button_L3", nullptr},       {27, "Button_R3", nullptr},
    {144, "Button_Up", nullptr},       {145, "Button_Right", nullptr},   {146, "Button_Down", nullptr},
    {147, "Button_Left", nullptr},
};

// Steering wheels and their add-ons.
constexpr LabelRow c_aWheelLabels[] = {
    {0, "Axis_01", nullptr},    {1, "Axis_02", nullptr},      {2, "Axis_03", nullptr},     {3, "Axis_04", nullptr},
    {4, "Axis_05", nullptr},    {5, "Axis_06", nullptr},      {16, "Button_01", nullptr},  {17, "Button_02", nullptr},
    {18, "Button_03", nullptr}, {19, "Button_04", nullptr},   {20, "Button_05", nullptr},  {21, "Button_06", nullptr},
    {22, "Button_07", nullptr}, {23, "Button_08", nullptr},   {24, "Button_09", nullptr},  {25, "Button_10", nullptr},
    {144, "Button_Up", nullptr}, {145, "Button_Right", nullptr}, {146, "Button_Down", nullptr},
    {147, "Button_Left", nullptr},
};

template <size_t N>
const LabelRow* FindRow(const LabelRow (&rows)[N], uint32_t control) {
  for (const LabelRow& row : rows)
    if (row.control == control) return &row;
  return nullptr;
}

// The display text of a control-id table's entry of that value; "" when the
// table has none.
template <class E>
const char* DisplayText(uint32_t control) {
  if (control > 0x7FFFFFFFu) return "";
  const uint32_t count = E::GetCount();
  const uint32_t index = Core::StringEnumeration::GetIndex(E::GetStart(), count, static_cast<int>(control));
  // Not found, or the end marker, which is no control.
  if (count == 0 || index >= count - 1) return "";
  return E::GetStart()[index].m_Description.c_str();
}

const char* RowLabel(const LabelRow& row, const Action* action, const ActionFiltering& filtering) {
  if (row.stick == nullptr) return row.label;
  if (action != nullptr && action->Type.GetIntValue() == E_ACTIONTYPE_REAL) return row.stick->whole;
  return filtering.Invert != 0 ? row.stick->negative : row.stick->positive;
}

}  // namespace

WString InputManager::GetButtonNameForAction(const StringId& name, PlayerIndex player, int layer) const {
  const ActionBind* bind = GetPreferedBindingForAction(name, player, layer);
  if (bind == nullptr || bind->Controller >= c_uiNoController || bind->ControllerInputId == c_uiNoControllerInput ||
      m_pDriver == nullptr)
    return WString();
  uint32_t family;
  bool joystickPad = false;
  {
    DriverAccess access(*this);
    const Controller* controller = m_pDriver->GetController(bind->Controller);
    if (controller == nullptr) return WString();
    family = controller->m_uiFamily;
    // A pad without a user index is read as a joystick: it is named as a
    // wheel would be, with its own button layout.
    if (family == 4 && controller->m_iXInputUser < 0) {
      joystickPad = true;
      family = 32;
    }
  }
  const Action* action = GetAction(FindAction(name));
  const uint32_t control = bind->ControllerInputId;
  const LabelRow* row = nullptr;
  const char* label = nullptr;
  switch (family) {
    case 1:
      label = DisplayText<KeyboardDeviceControlId>(control);
      break;
    case 2:
      label = DisplayText<PointerDeviceControlId>(control);
      break;
    case 4:
    case 8:
    case 16:
    case 256:
    case 512:
      row = FindRow(c_aPadLabels, control);
      break;
    case 32:
    case 64:
      row = joystickPad ? FindRow(c_aJoystickPadLabels, control) : FindRow(c_aWheelLabels, control);
      break;
    default:
      break;
  }
  if (row != nullptr) label = RowLabel(*row, action, bind->Filtering);
  if (label == nullptr) label = DisplayText<GamePadDeviceControlId>(control);
  return ConvertASCIIToWideChar(String(label));
}

uint32_t InputManager::GetDeviceControlId(const StringId& name, uint32_t family) const {
  const Action* action = GetAction(FindAction(name));
  if (action == nullptr || m_pDriver == nullptr) return c_uiNoControllerInput;
  DriverAccess access(*this);
  for (int p = 0; p < c_iPlayerCount; ++p)
    for (const ActionBind& bind : action->Binds[p])
      if (bind.ControllerInputId != c_uiNoControllerInput && bind.Controller < c_uiNoController &&
          m_pDriver->GetControllerFamily(bind.Controller) == family)
        return bind.ControllerInputId;
  return c_uiNoControllerInput;
}

bool InputManager::HasLabelImage(const StringId& name, PlayerIndex player, int layer) const {
  const ActionBind* bind = GetPreferedBindingForAction(name, player, layer);
  return bind != nullptr && !bind->IsEmpty();
}

}  // namespace Arvenne::Input
