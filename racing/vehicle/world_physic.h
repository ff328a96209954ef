// The level's single component that knows the road surfaces: per surface the
// parameters of the surface noise (the random bumps the wheels feel through
// their suspension and the driver through the steering), named presets of
// the same parameters, and the level's tyre-mark renderers.
//
// The framework answers every surface question with "unknown"; a game
// derives its own world physic, which maps surface types and names to
// indices, names, colours and flags and creates the mark renderers. The
// noise table is filled from the "Surface Noise File" settings file whatever
// the derived class is, through the name-to-index mapping it provides.
#pragma once

#include <cstdint>

#include "engine/core/array.h"
#include "engine/core/color32.h"
#include "engine/core/intrusive.h"
#include "engine/core/string.h"
#include "engine/core/string_enumeration.h"
#include "engine/gameservices/component.h"

namespace LuaPlus {
class LuaObject;
}

namespace Arvenne::Racing {

// Noise of one surface; file keys in quotes.
struct Tz5SurfaceNoiseParams {
  float m_fWheelSuspRatio = 0.0f;          // "NoiseWheelSuspRatio", 0..1
  float m_fAmplitude = 0.0f;               // "NoiseAmplitude", 0..1
  float m_fGranularity = 1.0f;             // "NoiseGranularity", 0.01..10
  float m_fUpRatio = 0.0f;                 // "NoiseUpRatio", 0..1
  float m_fScaleOnSpeed = 0.0f;            // "ScaleNoiseOnSpeed", 0..1 of the noise maximum speed
  bool m_bAllowNegative = false;           // "AllowNegativeNoise"
  float m_fNegativeScale = 1.0f;           // "NegativeNoiseScale"
  float m_fSteeringAmplitude = 0.0f;       // "SteeringNoiseAmplitude"
  float m_fSteeringGranularity = 1.0f;     // "SteeringNoiseGranularity"
  float m_fSteeringRatio = 0.0f;           // "SteeringNoiseRatio"
  float m_fSteeringScaleOnSpeed = 0.0f;    // "SteeringNoiseScaleOnSpeed"
};
static_assert(sizeof(Tz5SurfaceNoiseParams) == 44);

// A tyre-mark renderer of the level: a scene-graph node the world physic
// updates once per frame and unlinks when it goes.
class Tz5SkidMarksRenderer : public Core::Intrusive {
 public:
  virtual ~Tz5SkidMarksRenderer() = default;
  virtual void UpdateFrameSkidMarks() {}
  virtual void UnlinkFromSceneGraph() {}
};

class Tz5WorldPhysic : public GameServices::Component {
  QV_MEMBER_REGISTRY(Tz5WorldPhysic);

 public:
  static constexpr int c_iErrorSecondInstance = 0x10000;
  static constexpr int c_iErrorBadRecord = 0x10002;
  // Name of the global table the settings file's globals land in while it is
  // read; removed afterwards.
  static constexpr const char* c_pTempTableName = "TempTz5SurfaceNoiseData";

  Tz5WorldPhysic(GameServices::Actor& owner, GameServices::CreationDesc& desc);
  ~Tz5WorldPhysic() override;

  static Tz5WorldPhysic* GetInstance() { return s_pInstance; }
  // In m/s; "NoiseMaxSpeedKPH" / 3.6 of the last settings read (200 km/h
  // before any).
  static float GetNoiseMaxSpeed() { return s_fNoiseMaxSpeed; }
  static void SetNoiseMaxSpeed(float metresPerSecond) { s_fNoiseMaxSpeed = metresPerSecond; }
  // The factor a noise generator applies to a noise at `speed` (m/s):
  // clamp(|speed| / (scaleOnSpeed × maximum speed), 0, 1), or 1 when either
  // of those is not above 0.
  static float GetNoiseSpeedScale(float speed, float scaleOnSpeed);

  // The entry of the surface, or the defaults for an index outside the table.
  const Tz5SurfaceNoiseParams& GetSurfaceNoise(int index) const;
  const Tz5SurfaceNoiseParams& GetSurfaceNoiseParams(int index) const { return GetSurfaceNoise(index); }
  const Tz5SurfaceNoiseParams& GetDefaultNoise() const { return m_oDefaultNoise; }
  const Array<Tz5SurfaceNoiseParams>& GetSurfaces() const { return m_aSurfaces; }
  const Array<Tz5SurfaceNoiseParams>& GetPresets() const { return m_aPresets; }
  const Core::StringEnumeratorArray& GetPresetNames() const { return m_aPresetNames; }
  // Over the preset names once a preset was read; null before.
  const Core::DynamicStringEnum* GetPresetEnum() const { return m_pPresetEnum; }
  const String& GetSurfaceNoiseFile() const { return m_sSurfaceNoiseFile; }
  void SetSurfaceNoiseFile(const String& path) { m_sSurfaceNoiseFile = path; }

  Array<Core::StrongPtr<Tz5SkidMarksRenderer>>& GetSkidMarkRenderers() { return m_aSkidMarkRenderers; }
  Array<Core::StrongPtr<Tz5SkidMarksRenderer>>& GetTrailMarkRenderers() { return m_aTrailMarkRenderers; }

  // ---- the surface mapping a game supplies ----------------------------------
  virtual int GetSurfaceCount() const { return 1; }
  virtual void* GetSurfaceObject(int index) const { return nullptr; }
  virtual int GetSurfaceIndex(uint32_t surfaceTypeFlags) const { return -1; }
  virtual void GetSurfaceColor(Core::Color32& out, int index) const;
  virtual const char* GetSurfaceName(int index) const { return "UNKNOWN"; }
  virtual uint32_t GetSurfaceFlags(int index) const { return 0; }
  virtual void FillNameList(Core::StringEnumeratorArray& names) const {}
  virtual int GetSurfaceValue(const char* name) const { return 0; }
  // The tyre types of the world (the friction table's columns per axle):
  // how many, and the index of one by name (-1 when unknown).
  virtual int GetTyreTypeCount() const { return 1; }
  // The base friction of a surface for every tyre, before the tyre grips.
  virtual float GetSurfaceFriction(int /*index*/) const { return 1.0f; }
  // The surface's drag coefficient on a car, per (m/s)²; negative resists.
  virtual float GetSurfaceDrag(int /*index*/) const { return 0.0f; }
  virtual int GetTyreTypeIndex(const char* name) const { return -1; }
  // Index of the lowest set bit of the flag; -1 for 0.
  virtual int GetFlagIndex(uint32_t flag) const;
  // Prints the name of the surface of those flags at (x, y) in its colour,
  // through the debug text printer (nothing without one).
  virtual void DrawSurfaceLabel(uint32_t surfaceTypeFlags, float x, float y) const;
  // Reads a settings table (the globals of the settings file): 0, or
  // c_iErrorBadRecord.
  virtual int LoadSettings(const LuaPlus::LuaObject& table);

  // The debug text printer: text, position and colour (channels 0..1).
  using Printf2DFunction = void (*)(const char* text, float x, float y, const float rgba[4]);
  static void SetPrintf2D(Printf2DFunction function) { s_pfnPrintf2D = function; }

  int Manage(Game::GameContext&) override { return 0; }
  int PostUpdate(Game::GameContext& context) override;

 protected:
  int PostObjectInit(GameServices::CreationDesc& desc) override;
  int Start(Game::GameContext&) override { return 0; }
  int Stop(Game::GameContext&) override { return 0; }

  virtual void _InitTrailMarkRenderers(GameServices::CreationDesc& desc) {}
  virtual int _GetSurfaceIndexFromName(const char* name) const { return -1; }

 private:
  // Reads one record into `out`; c_iErrorBadRecord when a required key is
  // not a number (the values read before it stay).
  static int ReadRecord(const LuaPlus::LuaObject& record, Tz5SurfaceNoiseParams& out);

  String m_sSurfaceNoiseFile;
  Tz5SurfaceNoiseParams m_oDefaultNoise;
  Array<Tz5SurfaceNoiseParams> m_aSurfaces;
  Array<Tz5SurfaceNoiseParams> m_aPresets;
  Core::StringEnumeratorArray m_aPresetNames;
  Core::DynamicStringEnum* m_pPresetEnum = nullptr;
  Array<Core::StrongPtr<Tz5SkidMarksRenderer>> m_aSkidMarkRenderers;
  Array<Core::StrongPtr<Tz5SkidMarksRenderer>> m_aTrailMarkRenderers;

  static Tz5WorldPhysic* s_pInstance;
  static float s_fNoiseMaxSpeed;
  static Printf2DFunction s_pfnPrintf2D;
};

}  // namespace Arvenne::Racing
