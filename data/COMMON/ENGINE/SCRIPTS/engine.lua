-- Engine scripts run at start-up, before the game's (COMMON/SCRIPTS).
-- Helpers shared by the game's scripts.

Engine.Script = Engine.Script or {}

-- The value of a dotted settings path ("Engine.Device.PC.Width"), or nil.
function GetSetting(path)
  local value = _G
  for key in string.gmatch(path, "[^%.]+") do
    if type(value) ~= "table" then return nil end
    value = value[key]
  end
  return value
end
