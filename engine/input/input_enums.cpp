#include "engine/input/input_enums.h"

#include "engine/core/string_functions.h"

using Arvenne::Core::PlainNameTable;
using Arvenne::Core::StringEnumerator;

namespace Arvenne::Input {

QV_DEFINE_NAME_TABLE(GamePadDeviceControlId, [] {
  PlainNameTable table;
  static const char* const s_aapSticks[][2] = {
      {"I_ICI_GAMEPAD_LEFT_STICK_X", "Left X Axis"},   {"I_ICI_GAMEPAD_LEFT_STICK_Y", "Left Y Axis"},
      {"I_ICI_GAMEPAD_RIGHT_STICK_X", "Right X Axis"}, {"I_ICI_GAMEPAD_RIGHT_STICK_Y", "Right Y Axis"},
      {"I_ICI_GAMEPAD_TRIGGER_LEFT", "Left Trigger"},  {"I_ICI_GAMEPAD_TRIGGER_RIGHT", "Right Trigger"}};
  int value = 0;
  for (const auto& row : s_aapSticks) table.Add(StringEnumerator(value++, row[0], row[1]));
  for (int n = 1; n <= 16; ++n) table.Add(n - 1, Sprintf("I_ICI_GAMEPAD_AXIS%d", n), Sprintf("Axis_%02d", n));
  static const char* const s_aapButtons[][2] = {
      {"I_ICI_GAMEPAD_RIGHT_PAD_UP", "Y Button"},    {"I_ICI_GAMEPAD_RIGHT_PAD_RIGHT", "B Button"},
      {"I_ICI_GAMEPAD_RIGHT_PAD_DOWN", "A Button"},  {"I_ICI_GAMEPAD_RIGHT_PAD_LEFT", "X Button"},
      {"I_ICI_GAMEPAD_BUMPER_LEFT", "Left Shoulder"}, {"I_ICI_GAMEPAD_BUMPER_RIGHT", "Right Shoulder"},
      {"I_ICI_GAMEPAD_START", "Start"},               {"I_ICI_GAMEPAD_SELECT", "Select"},
      {"I_ICI_GAMEPAD_LEFT", "Left Thumb"},           {"I_ICI_GAMEPAD_RIGHT", "Right Thumb"}};
  value = 16;
  for (const auto& row : s_aapButtons) table.Add(StringEnumerator(value++, row[0], row[1]));
  for (int n = 1; n <= 128; ++n) table.Add(n + 15, Sprintf("I_ICI_GAMEPAD_BUTTON%d", n), Sprintf("Button_%02d", n));
  static const char* const s_aapDirections[][2] = {{"UP", "Up"}, {"RIGHT", "Right"}, {"DOWN", "Down"}, {"LEFT", "Left"}};
  value = 144;
  for (const auto& d : s_aapDirections) table.Add(value++, Sprintf("I_ICI_GAMEPAD_POV_%s", d[0]), Sprintf("DPad %s", d[1]));
  for (int k = 2; k <= 4; ++k)
    for (const auto& d : s_aapDirections)
      table.Add(value++, Sprintf("I_ICI_GAMEPAD_POV_%d_%s", k, d[0]), Sprintf("DPad %d %s", k, d[1]));
  table.Close();
  return table;
}())

QV_DEFINE_NAME_TABLE(KeyboardDeviceControlId, [] {
  struct Key {
    int code;
    const char* name;
    const char* display;
  };
  static const Key s_aKeys[] = {
      {0x01, "ESCAPE", "Esc"}, {0x02, "1", "1"}, {0x03, "2", "2"}, {0x04, "3", "3"}, {0x05, "4", "4"},
      {0x06, "5", "5"}, {0x07, "6", "6"}, {0x08, "7", "7"}, {0x09, "8", "8"}, {0x0A, "9", "9"}, {0x0B, "0", "0"},
      {0x0C, "MINUS", "Minus"}, {0x0D, "EQUALS", "Equal"}, {0x0E, "BACKSPACE", "Backspace"}, {0x0F, "TAB", "Tab"},
      {0x10, "Q", "Q"}, {0x11, "W", "W"}, {0x12, "E", "E"}, {0x13, "R", "R"}, {0x14, "T", "T"}, {0x15, "Y", "Y"},
      {0x16, "U", "U"}, {0x17, "I", "I"}, {0x18, "O", "O"}, {0x19, "P", "P"}, {0x1A, "LBRACKET", "Open Brace"},
      {0x1B, "RBRACKET", "Close Brace"}, {0x1C, "RETURN", "Enter"}, {0x1D, "LCONTROL", "Ctrl_L"}, {0x1E, "A", "A"},
      {0x1F, "S", "S"}, {0x20, "D", "D"}, {0x21, "F", "F"}, {0x22, "G", "G"}, {0x23, "H", "H"}, {0x24, "J", "J"},
      {0x25, "K", "K"}, {0x26, "L", "L"}, {0x27, "SEMICOLON", "Semicolon"}, {0x28, "APOSTROPHE", "Apostrophe"},
      {0x29, "GRAVE", "Grave"}, {0x2A, "LSHIFT", "Shift_L"}, {0x2B, "BACKSLASH", "Backslash"}, {0x2C, "Z", "Z"},
      {0x2D, "X", "X"}, {0x2E, "C", "C"}, {0x2F, "V", "V"}, {0x30, "B", "B"}, {0x31, "N", "N"}, {0x32, "M", "M"},
      {0x33, "COMMA", "Comma"}, {0x34, "PERIOD", "Period"}, {0x35, "SLASH", "Slash"}, {0x36, "RSHIFT", "Shift_R"},
      {0x37, "NUMPADSTAR", "Numpad_Asterisk"}, {0x38, "LALT", "Alt"}, {0x39, "SPACE", "Space"},
      {0x3A, "CAPSLOCK", "Caps Lock"}, {0x3B, "F1", "F1"}, {0x3C, "F2", "F2"}, {0x3D, "F3", "F3"},
      {0x3E, "F4", "F4"}, {0x3F, "F5", "F5"}, {0x40, "F6", "F6"}, {0x41, "F7", "F7"}, {0x42, "F8", "F8"},
      {0x43, "F9", "F9"}, {0x44, "F10", "F10"}, {0x45, "NUMLOCK", "Num Lock"}, {0x46, "SCROLL", "Scroll Lock"},
      {0x47, "NUMPAD7", "Numpad_7"}, {0x48, "NUMPAD8", "Numpad_8"}, {0x49, "NUMPAD9", "Numpad_9"},
      {0x4A, "NUMPADMINUS", "Numpad_Minus"}, {0x4B, "NUMPAD4", "Numpad_4"}, {0x4C, "NUMPAD5", "Numpad_5"},
      {0x4D, "NUMPAD6", "Numpad_6"}, {0x4E, "NUMPADPLUS", "Numpad_Plus"}, {0x4F, "NUMPAD1", "Numpad_1"},
      {0x50, "NUMPAD2", "Numpad_2"}, {0x51, "NUMPAD3", "Numpad_3"}, {0x52, "NUMPAD0", "Numpad_0"},
      {0x53, "NUMPADPERIOD", "Numpad_Period"}, {0x56, "OEM_102", "Angle Bracket"}, {0x57, "F11", "F11"},
      {0x58, "F12", "F12"}, {0x64, "F13", "F13"}, {0x65, "F14", "F14"}, {0x66, "F15", "F15"}, {0x70, "KANA", "Kana"},
      {0x73, "ABNT_C1", "ABNT C1"}, {0x79, "CONVERT", "Convert"}, {0x7B, "NOCONVERT", "Non Convert"},
      {0x7D, "YEN", "Yen"}, {0x7E, "ABNT_C2", "ABNT C2"}, {0x8D, "NUMPADEQUALS", "Numpad_Equal"},
      {0x90, "PREVTRACK", "Previous Track"}, {0x91, "AT", "At"}, {0x92, "COLON", "Colon"},
      {0x93, "UNDERLINE", "Underline"}, {0x94, "KANJI", "Kanji"}, {0x95, "STOP", "Stop"}, {0x96, "AX", "AX"},
      {0x97, "UNLABELED", "Unlabeled"}, {0x99, "NEXTTRACK", "Next Track"}, {0x9C, "NUMPADENTER", "Numpad_Enter"},
      {0x9D, "RCONTROL", "Ctrl_R"}, {0xA0, "MUTE", "Mute"}, {0xA1, "CALCULATOR", "Calculator"},
      {0xA2, "PLAYPAUSE", "Play"}, {0xA4, "MEDIASTOP", "Stop"}, {0xAE, "VOLUMEDOWN", "Volume Down"},
      {0xB0, "VOLUMEUP", "Volume Up"}, {0xB2, "WEBHOME", "Web"}, {0xB3, "NUMPADCOMMA", "Numpad_Comma"},
      {0xB5, "NUMPADSLASH", "Numpad_Slash"}, {0xB7, "SYSRQ", "System Request"}, {0xB8, "RALT", "AltGr"},
      {0xC5, "PAUSE", "Pause"}, {0xC7, "HOME", "Home"}, {0xC8, "UPARROW", "Up_arrow"}, {0xC9, "PGUP", "Pg_up"},
      {0xCB, "LEFTARROW", "Left_arrow"}, {0xCD, "RIGHTARROW", "Right_arrow"}, {0xCF, "END", "End"},
      {0xD0, "DOWNARROW", "Down_arrow"}, {0xD1, "PGDN", "Pg_down"}, {0xD2, "INSERT", "Insert"},
      {0xD3, "DELETE", "Delete"}, {0xDB, "LWIN", "Left Windows"}, {0xDC, "RWIN", "Right Windows"},
      {0xDD, "APPS", "App Menu"}, {0xDE, "POWER", "Power"}, {0xDF, "SLEEP", "Sleep"}, {0xE3, "WAKE", "Wake"},
      {0xE5, "WEBSEARCH", "Web Search"}, {0xE6, "WEBFAVORITES", "Web Favorites"}, {0xE7, "WEBREFRESH", "Web Refresh"},
      {0xE8, "WEBSTOP", "Web Stop"}, {0xE9, "WEBFORWARD", "Web Forward"}, {0xEA, "WEBBACK", "Web Back"},
      {0xEB, "MYCOMPUTER", "My Computer"}, {0xEC, "MAIL", "Mail"}, {0xED, "MEDIASELECT", "Media Select"}};
  PlainNameTable table;
  for (const Key& key : s_aKeys) table.Add(key.code, Sprintf("I_ICI_KEYBOARD_%s", key.name), key.display);
  table.Close();
  return table;
}())

QV_DEFINE_NAME_TABLE(PointerDeviceControlId, [] {
  PlainNameTable table;
  table.Add(StringEnumerator(0, "I_ICI_POINTER_MOUSE_X", "Mouse X"));
  table.Add(StringEnumerator(1, "I_ICI_POINTER_MOUSE_Y", "Mouse Y"));
  table.Add(StringEnumerator(2, "I_ICI_POINTER_LEFT_CLICK", "Left Click"));
  table.Add(StringEnumerator(3, "I_ICI_POINTER_RIGHT_CLICK", "Right Click"));
  table.Add(StringEnumerator(4, "I_ICI_POINTER_MIDDLE_CLICK", "Middle Click"));
  for (int n = 4; n <= 16; ++n) table.Add(n + 1, Sprintf("I_ICI_POINTER_BUTTON%d", n), Sprintf("Button_%02d", n));
  table.Add(StringEnumerator(18, "I_ICI_POINTER_SLIDER1", "Slider 1"));
  table.Add(StringEnumerator(19, "I_ICI_POINTER_SLIDER2", "Slider 2"));
  table.Close();
  return table;
}())

QV_DEFINE_NAME_TABLE(DirectInputState, [] {
  struct Field {
    const char* name;
    uint64_t offset;
  };
  static const Field s_aFields[] = {
      {"AxislX", 0},      {"AxislY", 4},      {"AxislZ", 8},        {"AxislRx", 12},      {"AxislRy", 16},
      {"AxislRz", 20},    {"rglSlider0", 24}, {"rglSlider1", 28},   {"AxislVX", 176},     {"AxislVY", 180},
      {"AxislVZ", 184},   {"AxislVRx", 188},  {"AxislVRy", 192},    {"AxislVRz", 196},    {"rglVSlider0", 200},
      {"rglVSlider1", 204}, {"AxislAX", 208}, {"AxislAY", 212},     {"AxislAZ", 216},     {"AxislARx", 220},
      {"AxislARy", 224},  {"AxislARz", 228},  {"rglASlider0", 232}, {"rglASlider1", 236}, {"AxislFX", 240},
      {"AxislFY", 244},   {"AxislFZ", 248},   {"AxislFRx", 252},    {"AxislFRy", 256},    {"AxislFRz", 260},
      {"rglFSlider0", 264}, {"rglFSlider1", 268}};
  PlainNameTable table;
  int value = 0;
  for (const Field& field : s_aFields) table.Add(StringEnumerator(value++, field.name, nullptr, field.offset));
  table.Close();
  return table;
}())

QV_DEFINE_NAME_TABLE(WheelFamily, QV_PLAIN_ROWS({0, "UNKNOWN"}, {1, "LOGITECH"}, {2, "THRUSTMASTER"}, {3, "FANATEC"},
                                                {4, "SIMXPERIENCE"}, {5, "LEOBODNAR"}, {6, "SIMUCUBE"}))
QV_DEFINE_NAME_TABLE(EnumDeviceFamily,
                     QV_PLAIN_ROWS({0, "I_ICF_NONE"}, {1, "I_ICF_KEYBOARD"}, {2, "I_ICF_POINTER"}, {4, "I_ICF_PAD"},
                                   {8, "I_ICF_SWITCH_SINGLE_PAD_LEFT"}, {16, "I_ICF_SWITCH_SINGLE_PAD_RIGHT"},
                                   {32, "I_ICF_STEERING_WHEEL"}, {64, "I_ICF_STEERING_WHEEL_ADDON"},
                                   {128, "I_ICF_DISPLAY_ADDON"}, {256, "I_ICF_SWITCH_FULL_KEY"},
                                   {512, "I_ICF_SWITCH_HANDHELD"}))
QV_DEFINE_NAME_TABLE(ActionType,
                     QV_PLAIN_ROWS({0, "E_ACTIONTYPE_REAL"}, {1, "E_ACTIONTYPE_REALPOSITIF"},
                                   {2, "E_ACTIONTYPE_JUSTPRESSED"}, {3, "E_ACTIONTYPE_JUSTRELEASED"},
                                   {4, "E_ACTIONTYPE_REPEAT"}, {5, "E_ACTIONTYPE_DELAYEDPRESSED"},
                                   {6, "E_ACTIONTYPE_POINTER"}))
QV_DEFINE_NAME_TABLE(BindState, QV_PLAIN_ROWS({0, "None"}, {1, "PressStart"}, {2, "Main"}, {3, "PressStartPlayer2"},
                                              {4, "ManualBind"}))

}  // namespace Arvenne::Input

QV_DEFINE_NAME_TABLE(CameraModeTransitionType,
                     QV_PLAIN_ROWS({0, "E_CAMERAMODE_LINEAR"}, {1, "E_CAMERAMODE_SINUSOIDAL"}))
