-- Body deformation of the sample rally car: the chassis box is the body
-- that dents; the lattice is 4 x 8 x 2 voxels over it, and the cabin is
-- kept from caving in by a sphere limiter.
MeshParts = {
  DeformableNodes = { "chassis_box" },
  DisplacedNodes = { },
}

DeformerSetup = {
  DeformationLimit = 0.058,
  ForceMultiplicator = 0.015,
  ImpactForceMin = 20,
  ImpactForceMax = 120,
  ForceDispersionPower = 9.065,
  MaxDisplacement = 0.209,
  ClothStiffness = 0.481,
  EnableBlendMesh = false,
  UpdateConvex = true,
  RegularGridXResolution = 4,
  RegularGridYResolution = 8,
  RegularGridZResolution = 2,
  SphereLimiters = {
    { PositionX = 0, PositionY = 0.2, PositionZ = 0.4, Radius = 0.9, MaxDeformationAtCenter = 0.01,
      ColorR = 0, ColorG = 160, ColorB = 255 },
  },
  BoxLimiters = { },
}
