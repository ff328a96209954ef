-- Collision settings of the sample rally car's breakables.
BreakablesSetup = {
  MinForceDetection = 10,
  MaxForce = 1000,
  MaxSpeedHit = 170,
  MinTimeBetweenCollision = 0.25,
  MinDistBetweenCollision = 0.5,
  DynamicFactor = 0.025,
  RearFactor = 0.5,
  MassiveDynamicWeight = 1000,
  RadiusMin = 1,
  RadiusMax = 2,
  DamagesFactors = { 0.25, 0.5, 0.75, 1.0 },
}
