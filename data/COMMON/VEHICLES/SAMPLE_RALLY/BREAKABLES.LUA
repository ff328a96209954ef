-- Breakable parts of the sample rally car. Node names are the car's child
-- actors. Locations: 2 front, 3 rear, 4 front left, 5 front right.
-- State types: 0 Clean, 1 Break, 2 Physic.
Breakables = {
  Bumper_F = {
    VehicleRoot = "SampleRaceCar",
    VehicleAnchors = { "Bumper_F_Anchor_L", "Bumper_F_Anchor_Right" },
    CollisionLocation = 2,
    RepairPriorityIndex = 0,
    ChassisImpacted = true,
    States = {
      { Type = 0, ElementName = "Bumper_F", BreakElementName = "Bumper_F_Break", MaxLife = 100, DeformationBreak = 0.15 },
      { Type = 1, ElementName = "Bumper_F", BreakElementName = "Bumper_F_Break", MaxLife = 100,
        BreakInterpolationFactor = 1.5, DeformationBreak = 0.15 },
      { Type = 2, ElementName = "Bumper_F", MaxLife = 60, JointType = 1, Mass = 6, LimitPair = { -10, 10 },
        JointBreakForce = 4000, JointBreakTime = 2, JointBreakLife = true, DeformationBreak = 0.15 },
    },
  },
  Bumper_R = {
    VehicleRoot = "SampleRaceCar",
    VehicleAnchors = { "Bumper_R_Anchor_L", "Bumper_R_Anchor_Right" },
    CollisionLocation = 3,
    RepairPriorityIndex = 1,
    ChassisImpacted = true,
    States = {
      { Type = 0, ElementName = "Bumper_R", BreakElementName = "Bumper_R_Break", MaxLife = 100, DeformationBreak = 0.15 },
      { Type = 1, ElementName = "Bumper_R", BreakElementName = "Bumper_R_Break", MaxLife = 100, DeformationBreak = 0.15 },
      { Type = 2, ElementName = "Bumper_R", MaxLife = 60, JointType = 1, Mass = 5, LimitPair = { -10, 10 },
        JointBreakForce = 4000, JointBreakTime = 2, JointBreakLife = true, DeformationBreak = 0.15 },
    },
  },
  Spoiler = {
    VehicleRoot = "SampleRaceCar",
    VehicleAnchors = { "Spoiler_Anchor" },
    CollisionLocation = 3,
    RepairPriorityIndex = 2,
    States = {
      { Type = 0, ElementName = "Spoiler", MaxLife = 80 },
      { Type = 2, ElementName = "Spoiler", MaxLife = 40, JointType = 6, Mass = 3,
        Swing1 = { -5, 5 }, Swing2 = { -5, 5 }, Twist = { -3, 3 }, JointBreakForce = 2500 },
    },
  },
  Optics_FL = {
    VehicleRoot = "SampleRaceCar",
    CollisionLocation = 4,
    RepairPriorityIndex = 3,
    States = {
      { Type = 0, ElementName = "Optics_FL", MaxLife = 30 },
      { Type = 2, ElementName = "Optics_FL", MaxLife = 10, JointType = 0, Mass = 1.5 },
    },
  },
  Optics_FR = {
    VehicleRoot = "SampleRaceCar",
    CollisionLocation = 5,
    RepairPriorityIndex = 4,
    States = {
      { Type = 0, ElementName = "Optics_FR", MaxLife = 30 },
      { Type = 2, ElementName = "Optics_FR", MaxLife = 10, JointType = 0, Mass = 1.5 },
    },
  },
}
