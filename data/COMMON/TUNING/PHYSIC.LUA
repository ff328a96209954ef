-- Which collision groups collide. Physic.SetCollisionGroupPair(a, b, true)
-- makes groups a and b collide, both ways; a pair never enabled does not.
-- Shapes flagged as triggers report overlaps whatever their group.

local Default = 0
local RigidBody = 1
local Player = 2
local BreakableNoPlayer = 3
local Breakable = 5
local Terrain = 6
local Spline = 7
local BreakableRigidBody = 16
local BreakableRigidBodyNoInter = 17
-- None (12) collides with nothing.

local solid = {
	Default, RigidBody, Player,
	BreakableNoPlayer, Breakable, BreakableRigidBody, BreakableRigidBodyNoInter,
	Terrain, Spline,
}

for i = 1, #solid do
	for j = i, #solid do
		Physic.SetCollisionGroupPair(solid[i], solid[j], true)
	end
end
