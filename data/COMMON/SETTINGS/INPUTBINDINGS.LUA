-- Input bindings: the actions the game reads, the presets that bind them per
-- device, and the groups the remapping menus show.
--
-- Action types: 0 REAL (-1..1), 1 REALPOSITIF (0..1), 2 JUSTPRESSED,
-- 3 JUSTRELEASED, 4 REPEAT, 5 DELAYEDPRESSED, 6 POINTER (mouse deltas).
-- Controls are the keyboard's scan codes, the mouse's control numbers
-- (0 X, 1 Y, 2 left, 3 right, 4 middle button) and the pad numbering
-- (0-15 axes, 16 and up buttons, 144-147 the hat). Filtering keys: Invert,
-- Rescale, DeadzoneMin, DeadzoneMax, Sensitivity.

local REAL, REALPOSITIF, JUSTPRESSED, JUSTRELEASED, REPEAT, POINTER = 0, 1, 2, 3, 4, 6

-- Driving, replay and camera actions.
InputActions = {
  ACTION_RACE_ACCELERATE = { Type = REALPOSITIF },
  ACTION_RACE_BRAKE = { Type = REALPOSITIF },
  ACTION_RACE_CLUTCH = { Type = REALPOSITIF },
  ACTION_RACE_HAND_BRAKE = { Type = REALPOSITIF },
  ACTION_RACE_GEAR_SHIFT_UP = { Type = JUSTPRESSED },
  ACTION_RACE_GEAR_SHIFT_DOWN = { Type = JUSTPRESSED },
  ACTION_RACE_GEAR_SHIFT_1 = { Type = JUSTPRESSED },
  ACTION_RACE_GEAR_SHIFT_2 = { Type = JUSTPRESSED },
  ACTION_RACE_GEAR_SHIFT_3 = { Type = JUSTPRESSED },
  ACTION_RACE_GEAR_SHIFT_4 = { Type = JUSTPRESSED },
  ACTION_RACE_GEAR_SHIFT_5 = { Type = JUSTPRESSED },
  ACTION_RACE_GEAR_SHIFT_6 = { Type = JUSTPRESSED },
  ACTION_RACE_GEAR_SHIFT_7 = { Type = JUSTPRESSED },
  ACTION_RACE_GEAR_SHIFT_R = { Type = JUSTPRESSED },
  ACTION_RACE_HONK = { Type = REALPOSITIF },
  ACTION_RACE_LIGHT_CALL = { Type = REALPOSITIF },
  ACTION_RACE_TOGGLE_HEADLIGHTS = { Type = JUSTPRESSED },
  ACTION_RACE_TOGGLE_WIPERS = { Type = JUSTPRESSED },
  ACTION_RACE_NEXT_VIEW = { Type = JUSTPRESSED },
  ACTION_RACE_PREV_VIEW = { Type = JUSTPRESSED },
  ACTION_RACE_REAR_VIEW = { Type = REALPOSITIF },
  ACTION_RACE_LEFT_VIEW = { Type = REALPOSITIF },
  ACTION_RACE_RIGHT_VIEW = { Type = REALPOSITIF },
  ACTION_RACE_ROTATE_CAMERA = { Type = REAL },
  ACTION_RACE_RESPAWN = { Type = JUSTPRESSED },
  ACTION_RACE_SKIP = { Type = JUSTPRESSED },
  ACTION_RACE_QUIT_TUTO = { Type = JUSTPRESSED },
  ACTION_RACE_LEAN_LEFT = { Type = REALPOSITIF },
  ACTION_RACE_LEAN_RIGHT = { Type = REALPOSITIF },
  ACTION_RACE_TUCK_IN = { Type = REALPOSITIF },
  ACTION_RACE_TUCK_OUT = { Type = REALPOSITIF },
  ACTION_RACE_TOGGLE_DAMAGES = { Type = JUSTPRESSED },
  ACTION_RACE_TOGGLE_GHOST_VIEW = { Type = JUSTPRESSED },
  ACTION_RACE_UP_DAMAGE = { Type = JUSTPRESSED },
  ACTION_RACE_DOWN_DAMAGE = { Type = JUSTPRESSED },
  ACTION_RACE_LEFT_DAMAGE = { Type = JUSTPRESSED },
  ACTION_RACE_RIGHT_DAMAGE = { Type = JUSTPRESSED },

  -- Steering: the whole axis, or one key per side.
  ACTION_MOVE_PLAYER_X = { Type = REAL },
  ACTION_MOVE_PLAYER_Y = { Type = REAL },
  ACTION_MOVE_PLAYER_LEFT = { Type = REALPOSITIF },
  ACTION_MOVE_PLAYER_RIGHT = { Type = REALPOSITIF },
  ACTION_MOVE_PLAYER_UP = { Type = REALPOSITIF },
  ACTION_MOVE_PLAYER_DOWN = { Type = REALPOSITIF },
  ACTION_MOVE_CAMERA_X = { Type = REAL },
  ACTION_MOVE_CAMERA_Y = { Type = REAL },

  ACTION_REPLAY_CAMERA_1 = { Type = JUSTPRESSED },
  ACTION_REPLAY_CAMERA_2 = { Type = JUSTPRESSED },
  ACTION_REPLAY_CAMERA_3 = { Type = JUSTPRESSED },
  ACTION_REPLAY_CAMERA_4 = { Type = JUSTPRESSED },
  ACTION_REPLAY_CAMERA_5 = { Type = JUSTPRESSED },
  ACTION_REPLAY_CAMERA_6 = { Type = JUSTPRESSED },
  ACTION_REPLAY_CAMERA_7 = { Type = JUSTPRESSED },
  ACTION_REPLAY_CAMERA_8 = { Type = JUSTPRESSED },
  ACTION_REPLAY_CHANGE_MAINCAMERA = { Type = JUSTPRESSED },
  ACTION_REPLAY_CHANGE_WHEEL = { Type = JUSTPRESSED },
  ACTION_REPLAY_CHANGE_WHEEL_STEERINGWHEEL = { Type = JUSTPRESSED },
  ACTION_REPLAY_PHOTO_MODE = { Type = JUSTPRESSED },
  ACTION_REPLAY_TOGGLE_HUD = { Type = JUSTPRESSED },
  ACTION_REPLAY_TOGGLE_MUSIC = { Type = JUSTPRESSED },
  ACTION_REPLAY_TOGGLE_WHEEL = { Type = JUSTPRESSED },

  ACTION_FREECAM_MOVE_FORWARD = { Type = REALPOSITIF },
  ACTION_FREECAM_MOVE_BACKWARD = { Type = REALPOSITIF },
  ACTION_FREECAM_MOVE_LEFT = { Type = REALPOSITIF },
  ACTION_FREECAM_MOVE_RIGHT = { Type = REALPOSITIF },
  ACTION_FREECAM_MOVE_UP = { Type = REALPOSITIF },
  ACTION_FREECAM_MOVE_DOWN = { Type = REALPOSITIF },
  ACTION_FREECAM_ROTATE_X = { Type = REAL },
  ACTION_FREECAM_ROTATE_Y = { Type = REAL },
  ACTION_FREECAM_MOVE_SPEED_UP = { Type = REPEAT },
  ACTION_FREECAM_MOVE_SPEED_DOWN = { Type = REPEAT },
  ACTION_FREECAM_ROTATE_SPEED_UP = { Type = REPEAT },
  ACTION_FREECAM_ROTATE_SPEED_DOWN = { Type = REPEAT },
  ACTION_FREECAM_LOCK_HIGHT = { Type = JUSTPRESSED },

  -- The driving AI's debug controls: held with ACTION_AI_SELECT, the
  -- previous-player key toggles the camera switching and the human-player
  -- key watches the player's car again; two toggles hand the watched car
  -- between the player and the AI.
  ACTION_AI_SELECT = { Type = REALPOSITIF },
  ACTION_AI_NEXT_PLAYER = { Type = JUSTPRESSED },
  ACTION_AI_PREVIOUS_PLAYER = { Type = JUSTPRESSED },
  ACTION_AI_TOGGLE = { Type = JUSTPRESSED },
  ACTION_AI_HUMAN_PLAYER = { Type = JUSTPRESSED },
}

-- Menu and pointer actions, shared by every screen.
InputCommonActions = {
  ACTION_MENU_VALIDATE = { Type = JUSTPRESSED },
  ACTION_MENU_CANCEL = { Type = JUSTPRESSED },
  ACTION_MENU_SECONDARY = { Type = JUSTPRESSED },
  ACTION_MENU_TERTIARY = { Type = JUSTPRESSED },
  ACTION_MENU_START = { Type = JUSTPRESSED },
  ACTION_MENU_SELECT = { Type = JUSTPRESSED },
  ACTION_MENU_NEXT = { Type = JUSTPRESSED },
  ACTION_MENU_PREVIOUS = { Type = JUSTPRESSED },
  ACTION_MENU_NEXT_PAGE = { Type = JUSTPRESSED },
  ACTION_MENU_PREVIOUS_PAGE = { Type = JUSTPRESSED },
  ACTION_MENU_LEFT_SHOULDER = { Type = JUSTPRESSED },
  ACTION_MENU_RIGHT_SHOULDER = { Type = JUSTPRESSED },
  ACTION_MENU_LEFT_TRIGGER = { Type = REALPOSITIF },
  ACTION_MENU_RIGHT_TRIGGER = { Type = REALPOSITIF },
  -- Directions are read held; the menus repeat them themselves.
  ACTION_MENU_UP = { Type = REALPOSITIF },
  ACTION_MENU_DOWN = { Type = REALPOSITIF },
  ACTION_MENU_LEFT = { Type = REALPOSITIF },
  ACTION_MENU_RIGHT = { Type = REALPOSITIF },
  ACTION_MENU_STICK_MOVE_UP = { Type = REALPOSITIF },
  ACTION_MENU_STICK_MOVE_DOWN = { Type = REALPOSITIF },
  ACTION_MENU_STICK_MOVE_LEFT = { Type = REALPOSITIF },
  ACTION_MENU_STICK_MOVE_RIGHT = { Type = REALPOSITIF },
  ACTION_MENU_STICK_LEFT = { Type = REAL },
  ACTION_MENU_STICK_RIGHT = { Type = REAL },
  ACTION_MENU_SCROLL = { Type = REAL },
  ACTION_MENU_ZOOM_IN = { Type = REALPOSITIF },
  ACTION_MENU_ZOOM_OUT = { Type = REALPOSITIF },
  ACTION_MENU_INVERT_X_AXIS = { Type = JUSTPRESSED },
  ACTION_MENU_INVERT_Y_AXIS = { Type = JUSTPRESSED },
  ACTION_MENU_FASTFORWARD = { Type = REALPOSITIF },
  ACTION_MENU_REWIND = { Type = REALPOSITIF },
  ACTION_MENU_SLOWMO_FORWARD = { Type = REALPOSITIF },
  ACTION_MENU_SLOWMO_BACKWARD = { Type = REALPOSITIF },
  ACTION_MENU_FOV_POS_CAMERA = { Type = REALPOSITIF },
  ACTION_MENU_FOV_NEG_CAMERA = { Type = REALPOSITIF },
  ACTION_MENU_ROLL_POS_CAMERA = { Type = REALPOSITIF },
  ACTION_MENU_ROLL_NEG_CAMERA = { Type = REALPOSITIF },
  ACTION_MENU_DOF_AUTO = { Type = JUSTPRESSED },
  ACTION_MENU_DOF_POS_DISTANCE = { Type = REALPOSITIF },
  ACTION_MENU_DOF_NEG_DISTANCE = { Type = REALPOSITIF },
  ACTION_MENU_DOF_POS_INTENSITY = { Type = REALPOSITIF },
  ACTION_MENU_DOF_NEG_INTENSITY = { Type = REALPOSITIF },

  ACTION_MOVE_POINTER_X = { Type = POINTER },
  ACTION_MOVE_POINTER_Y = { Type = POINTER },
  ACTION_MOVE_STICK_POINTER_X = { Type = REAL },
  ACTION_MOVE_STICK_POINTER_Y = { Type = REAL },
  ACTION_POINTER_LEFT_CLICK = { Type = REALPOSITIF },
  ACTION_POINTER_LEFT_CLICK_PRESSED = { Type = JUSTPRESSED, Parent = "ACTION_POINTER_LEFT_CLICK" },
  ACTION_POINTER_LEFT_CLICK_RELEASED = { Type = JUSTRELEASED, Parent = "ACTION_POINTER_LEFT_CLICK" },
  ACTION_POINTER_RIGHT_CLICK = { Type = REALPOSITIF },
  ACTION_POINTER_RIGHT_CLICK_PRESSED = { Type = JUSTPRESSED, Parent = "ACTION_POINTER_RIGHT_CLICK" },
  ACTION_POINTER_RIGHT_CLICK_RELEASED = { Type = JUSTRELEASED, Parent = "ACTION_POINTER_RIGHT_CLICK" },
}

-- Pedals read 1 at rest and -1 pressed: inverted, then mapped onto 0..1.
local PEDAL = { Invert = true, Rescale = true, DeadzoneMin = 0.02 }
local STEERING = { DeadzoneMin = 0.0 }
local STICK = { DeadzoneMin = 0.15 }
local INVERTED_STICK = { DeadzoneMin = 0.15, Invert = true }

InputPresets = {
  {
    Name = "DefaultKeyboard",
    StringID = 1001,
    Binds = {
      { Name = "ACTION_MENU_VALIDATE", ControllerInputId = 28 },       -- Enter
      { Name = "ACTION_MENU_CANCEL", ControllerInputId = 1 },          -- Esc
      { Name = "ACTION_MENU_SECONDARY", ControllerInputId = 14 },      -- Backspace
      { Name = "ACTION_MENU_TERTIARY", ControllerInputId = 15 },       -- Tab
      { Name = "ACTION_MENU_START", ControllerInputId = 1 },
      { Name = "ACTION_MENU_UP", ControllerInputId = 200 },
      { Name = "ACTION_MENU_DOWN", ControllerInputId = 208 },
      { Name = "ACTION_MENU_LEFT", ControllerInputId = 203 },
      { Name = "ACTION_MENU_RIGHT", ControllerInputId = 205 },
      { Name = "ACTION_MENU_PREVIOUS_PAGE", ControllerInputId = 201 }, -- Page up
      { Name = "ACTION_MENU_NEXT_PAGE", ControllerInputId = 209 },     -- Page down
      { Name = "ACTION_RACE_ACCELERATE", ControllerInputId = 200 },
      { Name = "ACTION_RACE_BRAKE", ControllerInputId = 208 },
      { Name = "ACTION_MOVE_PLAYER_LEFT", ControllerInputId = 203 },
      { Name = "ACTION_MOVE_PLAYER_RIGHT", ControllerInputId = 205 },
      { Name = "ACTION_RACE_HAND_BRAKE", ControllerInputId = 57 },     -- Space
      { Name = "ACTION_RACE_GEAR_SHIFT_UP", ControllerInputId = 42 },  -- Left Shift
      { Name = "ACTION_RACE_GEAR_SHIFT_DOWN", ControllerInputId = 29 }, -- Left Ctrl
      { Name = "ACTION_RACE_CLUTCH", ControllerInputId = 44 },         -- Z
      { Name = "ACTION_RACE_NEXT_VIEW", ControllerInputId = 46 },      -- C
      { Name = "ACTION_RACE_REAR_VIEW", ControllerInputId = 48 },      -- B
      { Name = "ACTION_RACE_TOGGLE_HEADLIGHTS", ControllerInputId = 38 }, -- L
      { Name = "ACTION_RACE_HONK", ControllerInputId = 35 },           -- H
      { Name = "ACTION_RACE_RESPAWN", ControllerInputId = 19 },        -- R
      { Name = "ACTION_FREECAM_MOVE_FORWARD", ControllerInputId = 17 }, -- W
      { Name = "ACTION_FREECAM_MOVE_BACKWARD", ControllerInputId = 31 }, -- S
      { Name = "ACTION_FREECAM_MOVE_LEFT", ControllerInputId = 30 },   -- A
      { Name = "ACTION_FREECAM_MOVE_RIGHT", ControllerInputId = 32 },  -- D
      { Name = "ACTION_FREECAM_MOVE_UP", ControllerInputId = 18 },     -- E
      { Name = "ACTION_FREECAM_MOVE_DOWN", ControllerInputId = 16 },   -- Q
      { Name = "ACTION_REPLAY_TOGGLE_HUD", ControllerInputId = 59 },   -- F1
      { Name = "ACTION_REPLAY_CAMERA_1", ControllerInputId = 2 },      -- 1
      { Name = "ACTION_REPLAY_CAMERA_2", ControllerInputId = 3 },      -- 2
      { Name = "ACTION_REPLAY_CAMERA_3", ControllerInputId = 4 },      -- 3
      { Name = "ACTION_REPLAY_CAMERA_4", ControllerInputId = 5 },      -- 4
      { Name = "ACTION_AI_SELECT", ControllerInputId = 63 },           -- F5
      { Name = "ACTION_AI_PREVIOUS_PLAYER", ControllerInputId = 64 },  -- F6
      { Name = "ACTION_AI_NEXT_PLAYER", ControllerInputId = 65 },      -- F7
      { Name = "ACTION_AI_TOGGLE", ControllerInputId = 66 },           -- F8
      { Name = "ACTION_AI_HUMAN_PLAYER", ControllerInputId = 67 },     -- F9
    },
  },
  {
    -- The system mouse (its product and instance), brought by the keyboard.
    Name = "DefaultPointer",
    StringID = 1002,
    ProductGUID = 0x10000002,
    InstanceGUID = 0,
    Binds = {
      { Name = "ACTION_MOVE_POINTER_X", ControllerInputId = 0 },
      { Name = "ACTION_MOVE_POINTER_Y", ControllerInputId = 1 },
      { Name = "ACTION_POINTER_LEFT_CLICK", ControllerInputId = 2 },
      { Name = "ACTION_POINTER_RIGHT_CLICK", ControllerInputId = 3 },
      { Name = "ACTION_MENU_SCROLL", ControllerInputId = 18 },
    },
  },
  {
    Name = "DefaultXInputPad",
    StringID = 1003,
    Binds = {
      { Name = "ACTION_MENU_VALIDATE", ControllerInputId = 18 },   -- A
      { Name = "ACTION_MENU_CANCEL", ControllerInputId = 17 },     -- B
      { Name = "ACTION_MENU_SECONDARY", ControllerInputId = 19 },  -- X
      { Name = "ACTION_MENU_TERTIARY", ControllerInputId = 16 },   -- Y
      { Name = "ACTION_MENU_START", ControllerInputId = 22 },
      { Name = "ACTION_MENU_SELECT", ControllerInputId = 23 },
      { Name = "ACTION_MENU_LEFT_SHOULDER", ControllerInputId = 20 },
      { Name = "ACTION_MENU_RIGHT_SHOULDER", ControllerInputId = 21 },
      { Name = "ACTION_MENU_LEFT_TRIGGER", ControllerInputId = 4 },
      { Name = "ACTION_MENU_RIGHT_TRIGGER", ControllerInputId = 5 },
      { Name = "ACTION_MENU_UP", ControllerInputId = 144 },
      { Name = "ACTION_MENU_RIGHT", ControllerInputId = 145 },
      { Name = "ACTION_MENU_DOWN", ControllerInputId = 146 },
      { Name = "ACTION_MENU_LEFT", ControllerInputId = 147 },
      { Name = "ACTION_MENU_STICK_MOVE_UP", ControllerInputId = 1, Filtering = STICK },
      { Name = "ACTION_MENU_STICK_MOVE_DOWN", ControllerInputId = 1, Filtering = INVERTED_STICK },
      { Name = "ACTION_MENU_STICK_MOVE_RIGHT", ControllerInputId = 0, Filtering = STICK },
      { Name = "ACTION_MENU_STICK_MOVE_LEFT", ControllerInputId = 0, Filtering = INVERTED_STICK },
      { Name = "ACTION_MOVE_STICK_POINTER_X", ControllerInputId = 2, Filtering = STICK },
      { Name = "ACTION_MOVE_STICK_POINTER_Y", ControllerInputId = 3, Filtering = STICK },
      { Name = "ACTION_MOVE_PLAYER_X", ControllerInputId = 0, Filtering = { DeadzoneMin = 0.1 } },
      { Name = "ACTION_MOVE_CAMERA_X", ControllerInputId = 2, Filtering = STICK },
      { Name = "ACTION_MOVE_CAMERA_Y", ControllerInputId = 3, Filtering = STICK },
      { Name = "ACTION_RACE_ACCELERATE", ControllerInputId = 5 },
      { Name = "ACTION_RACE_BRAKE", ControllerInputId = 4 },
      { Name = "ACTION_RACE_HAND_BRAKE", ControllerInputId = 18 },
      { Name = "ACTION_RACE_GEAR_SHIFT_UP", ControllerInputId = 21 },
      { Name = "ACTION_RACE_GEAR_SHIFT_DOWN", ControllerInputId = 20 },
      { Name = "ACTION_RACE_NEXT_VIEW", ControllerInputId = 16 },
      { Name = "ACTION_RACE_REAR_VIEW", ControllerInputId = 25 },
      { Name = "ACTION_RACE_HONK", ControllerInputId = 24 },
      { Name = "ACTION_RACE_RESPAWN", ControllerInputId = 23 },
      { Name = "ACTION_RACE_TOGGLE_HEADLIGHTS", ControllerInputId = 144 },
      { Name = "ACTION_REPLAY_TOGGLE_HUD", ControllerInputId = 16 },
      { Name = "ACTION_FREECAM_ROTATE_X", ControllerInputId = 2, Filtering = STICK },
      { Name = "ACTION_FREECAM_ROTATE_Y", ControllerInputId = 3, Filtering = STICK },
    },
  },
  {
    -- Pads read as joysticks: buttons from 16, the right stick on axes 2 and 5.
    Name = "DefaultDirectInputPad",
    StringID = 1004,
    Binds = {
      { Name = "ACTION_MENU_VALIDATE", ControllerInputId = 17 },
      { Name = "ACTION_MENU_CANCEL", ControllerInputId = 18 },
      { Name = "ACTION_MENU_SECONDARY", ControllerInputId = 16 },
      { Name = "ACTION_MENU_TERTIARY", ControllerInputId = 19 },
      { Name = "ACTION_MENU_START", ControllerInputId = 25 },
      { Name = "ACTION_MENU_SELECT", ControllerInputId = 24 },
      { Name = "ACTION_MENU_LEFT_SHOULDER", ControllerInputId = 20 },
      { Name = "ACTION_MENU_RIGHT_SHOULDER", ControllerInputId = 21 },
      { Name = "ACTION_MENU_UP", ControllerInputId = 144 },
      { Name = "ACTION_MENU_RIGHT", ControllerInputId = 145 },
      { Name = "ACTION_MENU_DOWN", ControllerInputId = 146 },
      { Name = "ACTION_MENU_LEFT", ControllerInputId = 147 },
      { Name = "ACTION_MENU_STICK_MOVE_UP", ControllerInputId = 1, Filtering = INVERTED_STICK },
      { Name = "ACTION_MENU_STICK_MOVE_DOWN", ControllerInputId = 1, Filtering = STICK },
      { Name = "ACTION_MENU_STICK_MOVE_RIGHT", ControllerInputId = 0, Filtering = STICK },
      { Name = "ACTION_MENU_STICK_MOVE_LEFT", ControllerInputId = 0, Filtering = INVERTED_STICK },
      { Name = "ACTION_MOVE_PLAYER_X", ControllerInputId = 0, Filtering = { DeadzoneMin = 0.1 } },
      { Name = "ACTION_MOVE_CAMERA_X", ControllerInputId = 2, Filtering = STICK },
      { Name = "ACTION_MOVE_CAMERA_Y", ControllerInputId = 5, Filtering = STICK },
      { Name = "ACTION_RACE_ACCELERATE", ControllerInputId = 23 },
      { Name = "ACTION_RACE_BRAKE", ControllerInputId = 22 },
      { Name = "ACTION_RACE_HAND_BRAKE", ControllerInputId = 17 },
      { Name = "ACTION_RACE_GEAR_SHIFT_UP", ControllerInputId = 21 },
      { Name = "ACTION_RACE_GEAR_SHIFT_DOWN", ControllerInputId = 20 },
      { Name = "ACTION_RACE_NEXT_VIEW", ControllerInputId = 19 },
    },
  },
  {
    Name = "SteeringWheelPC",
    StringID = 1005,
    Params = { MaxWheelAngle = 900 },
    Binds = {
      { Name = "ACTION_MOVE_PLAYER_X", ControllerInputId = 0, Filtering = STEERING },
      { Name = "ACTION_RACE_ACCELERATE", ControllerInputId = 1, Filtering = PEDAL },
      { Name = "ACTION_RACE_BRAKE", ControllerInputId = 2, Filtering = PEDAL },
      { Name = "ACTION_RACE_CLUTCH", ControllerInputId = 5, Filtering = PEDAL },
      { Name = "ACTION_RACE_GEAR_SHIFT_UP", ControllerInputId = 16 },
      { Name = "ACTION_RACE_GEAR_SHIFT_DOWN", ControllerInputId = 17 },
      { Name = "ACTION_RACE_HAND_BRAKE", ControllerInputId = 18 },
      { Name = "ACTION_RACE_NEXT_VIEW", ControllerInputId = 19 },
      { Name = "ACTION_MENU_VALIDATE", ControllerInputId = 20 },
      { Name = "ACTION_MENU_CANCEL", ControllerInputId = 21 },
      { Name = "ACTION_MENU_START", ControllerInputId = 25 },
      { Name = "ACTION_MENU_UP", ControllerInputId = 144 },
      { Name = "ACTION_MENU_RIGHT", ControllerInputId = 145 },
      { Name = "ACTION_MENU_DOWN", ControllerInputId = 146 },
      { Name = "ACTION_MENU_LEFT", ControllerInputId = 147 },
    },
  },
  {
    Name = "LogitechPC",
    StringID = 1006,
    OverrideWith = "SteeringWheelPC",
    Params = { MaxWheelAngle = 900 },
    Binds = {
      { Name = "ACTION_RACE_HAND_BRAKE", ControllerInputId = 22 },
      { Name = "ACTION_RACE_REAR_VIEW", ControllerInputId = 23 },
    },
  },
  {
    Name = "ThrustmasterPC",
    StringID = 1007,
    OverrideWith = "SteeringWheelPC",
    Params = { MaxWheelAngle = 900 },
    Binds = {
      { Name = "ACTION_RACE_REAR_VIEW", ControllerInputId = 24 },
    },
  },
  {
    Name = "FanatecPC",
    StringID = 1008,
    OverrideWith = "SteeringWheelPC",
    Params = { MaxWheelAngle = 900 },
    Binds = {
      { Name = "ACTION_RACE_CLUTCH", ControllerInputId = 3, Filtering = PEDAL },
      { Name = "ACTION_RACE_REAR_VIEW", ControllerInputId = 22 },
    },
  },
}

-- The players' own presets come from their profiles.
UserInputPresets = {}

-- What the controls menus let a player remap, in this order.
InputKeyBindings = {
  Menus = {
    Id = 1,
    Actions = {
      "ACTION_MENU_VALIDATE", "ACTION_MENU_CANCEL", "ACTION_MENU_SECONDARY", "ACTION_MENU_TERTIARY",
      "ACTION_MENU_UP", "ACTION_MENU_DOWN", "ACTION_MENU_LEFT", "ACTION_MENU_RIGHT", "ACTION_MENU_START",
    },
  },
  Driving = {
    Id = 2,
    Actions = {
      "ACTION_MOVE_PLAYER_X", "ACTION_MOVE_PLAYER_LEFT", "ACTION_MOVE_PLAYER_RIGHT", "ACTION_RACE_ACCELERATE",
      "ACTION_RACE_BRAKE", "ACTION_RACE_HAND_BRAKE", "ACTION_RACE_CLUTCH", "ACTION_RACE_GEAR_SHIFT_UP",
      "ACTION_RACE_GEAR_SHIFT_DOWN", "ACTION_RACE_NEXT_VIEW", "ACTION_RACE_REAR_VIEW", "ACTION_RACE_HONK",
      "ACTION_RACE_TOGGLE_HEADLIGHTS", "ACTION_RACE_RESPAWN",
    },
  },
  Cameras = {
    Id = 3,
    Actions = {
      "ACTION_FREECAM_MOVE_FORWARD", "ACTION_FREECAM_MOVE_BACKWARD", "ACTION_FREECAM_MOVE_LEFT",
      "ACTION_FREECAM_MOVE_RIGHT", "ACTION_FREECAM_MOVE_UP", "ACTION_FREECAM_MOVE_DOWN",
    },
  },
}
