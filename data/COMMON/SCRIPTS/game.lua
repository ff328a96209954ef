-- Game scripts run at start-up, after the engine's.

local width = GetSetting("Engine.Device.PC.Width") or 0
local height = GetSetting("Engine.Device.PC.Height") or 0
print(string.format("Game scripts loaded, display %dx%d", width, height))
