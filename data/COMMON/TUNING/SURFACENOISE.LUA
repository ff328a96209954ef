-- Surface noise: the random bumps the wheels feel through their suspension
-- and the driver through the steering, per road surface, and named presets
-- of the same parameters. A surface reaches its full noise at
-- ScaleNoiseOnSpeed × NoiseMaxSpeedKPH (0: whatever the speed).

SurfaceNoiseParams = {
	NoiseMaxSpeedKPH = 200,

	Surfaces = {
		TARMAC = {
			NoiseWheelSuspRatio = 0.2,
			NoiseAmplitude = 0.05,
			NoiseGranularity = 2.0,
			NoiseUpRatio = 0.5,
			ScaleNoiseOnSpeed = 0.5,
			SteeringNoiseAmplitude = 0.01,
			SteeringNoiseGranularity = 1.5,
			SteeringNoiseRatio = 0.2,
			SteeringNoiseScaleOnSpeed = 0.5,
		},
		GRAVEL = {
			NoiseWheelSuspRatio = 0.6,
			NoiseAmplitude = 0.3,
			NoiseGranularity = 4.0,
			NoiseUpRatio = 0.4,
			ScaleNoiseOnSpeed = 0.25,
			AllowNegativeNoise = true,
			NegativeNoiseScale = 0.5,
			SteeringNoiseAmplitude = 0.05,
			SteeringNoiseGranularity = 3.0,
			SteeringNoiseRatio = 0.5,
			SteeringNoiseScaleOnSpeed = 0.25,
		},
	},

	SurfacesPresets = {
		Default = {
			NoiseWheelSuspRatio = 0.3,
			NoiseAmplitude = 0.1,
			NoiseGranularity = 2.0,
			NoiseUpRatio = 0.5,
		},
		Rough = {
			NoiseWheelSuspRatio = 0.8,
			NoiseAmplitude = 0.5,
			NoiseGranularity = 5.0,
			NoiseUpRatio = 0.3,
			ScaleNoiseOnSpeed = 0.3,
			AllowNegativeNoise = true,
		},
	},
}
