-- Debris of the sample rally car: one burst of six small pieces, no
-- particle effect.
BreakablesFX = {
  Shards = {
    Model = "DATA:/VEHICLES/SAMPLE_RALLY/DEBRIS.QMD",
    ParticleMeshes = { "shard_1", "shard_2", "shard_3", "shard_4", "shard_5", "shard_6" },
    FX = "",
    MinSizeFactor = 0.5,
    MaxSizeFactor = 1.0,
    MinWeightFactor = 0.2,
    MaxWeightFactor = 0.6,
    MinForce = 100,
    MaxForce = 500,
  },
}
