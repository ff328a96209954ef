// Keeps the computer-driven cars within reach of the human players. Each
// frame of the running race the Run state measures the spread of the field
// (ComputeSpread), adapts the distance steps to it (UpdateStep) and, for each
// car not driven by a human, writes a catch-up handicap derived from the
// car's playable remaining distance (ApplyHandicap). The handicap curve is a
// table of five (distance, factor, AI factor) rows set in the level; only the
// distance and AI factor columns shape the curve.
#pragma once

#include <cstdint>

#include "engine/gameservices/component.h"

namespace Arvenne::Racing {

class Tz5Vehicle;
class Tz5VehicleRaceStats;

// One entrant as the spread scan sees it: its rank (0 for the leader), its
// playable remaining distance and whether a human drives it.
struct Tz5CatchUpEntry {
  int32_t m_iPosition = 0;
  float m_fRemainingDistance = 0.0f;
  bool m_bHuman = false;
};

class Tz5CatchUp : public GameServices::Component {
  QV_MEMBER_REGISTRY(Tz5CatchUp);

 public:
  static constexpr int c_iRowCount = 5;
  static constexpr int c_iMaxEntries = 50;
  // A distance not found by the spread scan.
  static constexpr float c_fNotFound = -1.0f;

  struct Row {
    float m_fDistance = 0.0f;
    float m_fFactor = 0.0f;
    float m_fAIFactor = 0.0f;
  };

  Tz5CatchUp(GameServices::Actor& owner, GameServices::CreationDesc& desc);
  // Takes the seven debug menu entries away.
  ~Tz5CatchUp() override;

  // The spread of the field, from at most 50 entries in table order;
  // `vehicleCount` is the race manager's number of cars (the last place is
  // vehicleCount - 1).
  void ComputeSpread(const Tz5CatchUpEntry* entries, int count, int vehicleCount);
  // The same from the race's statistics by entrant (50 slots, read up to the
  // first empty one): each entrant's position, playable remaining distance
  // and whether a human drives its car; the last place is the race manager's
  // number of cars - 1 (the number of entrants read without a manager).
  void ComputeSpread(Tz5VehicleRaceStats* const* statsByEntrant);
  // While active: replaces the distances by five equal steps over the gap
  // between the last and the leading car when the gap exceeds the last
  // distance in force, and puts the configured rows back on the first frame
  // it does not.
  void UpdateStep();
  // While active: the car's catch-up handicap from its playable remaining
  // distance `x`, unless its drive's AI boost is set.
  void ApplyHandicap(Tz5Vehicle* vehicle, float x);
  // The rows' interpolation at x >= 0 (0 for a distance that is no number).
  float Curve(float x) const;
  // The handicap ApplyHandicap writes for distance x (before the boost test).
  float ComputeHandicap(float x) const;

  bool IsActive() const { return m_bActive; }
  void SetActive(bool active) { m_bActive = active; }
  // The configured row i (0 to 4): the rows in force take it too.
  void SetRow(int i, float distance, float factor, float aiFactor);
  const Row& GetRow(int i) const { return m_aRows[i < 0 ? 0 : (i >= c_iRowCount ? c_iRowCount - 1 : i)]; }
  const Row& GetSavedRow(int i) const {
    return m_aSavedRows[i < 0 ? 0 : (i >= c_iRowCount ? c_iRowCount - 1 : i)];
  }
  bool IsDynamicStep() const { return m_bDynamicStep; }
  bool IsRestored() const { return m_bRestored; }
  bool GetUseBoost() const { return m_bUseBoost; }
  bool GetOnlyPlayerHandicap() const { return m_bOnlyPlayerHandicap; }
  void SetOnlyPlayerHandicap(bool only) { m_bOnlyPlayerHandicap = only; }
  float GetLastAIDistance() const { return m_fLastAIDistance; }
  float GetLeadAIDistance() const { return m_fLeadAIDistance; }
  float GetLastHumanDistance() const { return m_fLastHumanDistance; }
  float GetLeadHumanDistance() const { return m_fLeadHumanDistance; }
  float GetAverageHumanDistance() const { return m_fAverageHumanDistance; }
  float GetAIHandicapMultiplier() const { return m_fAIHandicapMultiplier; }
  void SetAIHandicapMultiplier(float value) { m_fAIHandicapMultiplier = value; }
  float GetPlayerHandicapMultiplier() const { return m_fPlayerHandicapMultiplier; }
  void SetPlayerHandicapMultiplier(float value) { m_fPlayerHandicapMultiplier = value; }
  float GetGlobalHandicapMultiplier() const { return m_fGlobalHandicapMultiplier; }
  void SetGlobalHandicapMultiplier(float value) { m_fGlobalHandicapMultiplier = value; }

  // The debug menu's folders: the game's name, then these two.
  static constexpr const char* c_pMenuFolder = "AI";
  static constexpr const char* c_pMenuSubFolder = "CatchUp";

 protected:
  // Fails (0x10000) on an actor without parent.
  int PostObjectInit(GameServices::CreationDesc& desc) override;

 private:
  // Accessors of the reflected row values: a write goes to the saved row and the live one.
  template <int I, float Row::*Field>
  float ReadRowValue() const {
    return m_aSavedRows[I].*Field;
  }
  template <int I, float Row::*Field>
  void WriteRowValue(float value) {
    m_aSavedRows[I].*Field = value;
    m_aRows[I].*Field = value;
  }
  bool ReadActive() const { return m_bActive; }
  void WriteActive(bool active) { m_bActive = active; }

  template <int I>
  static void DeclareRow(Core::MemberMap& map);
  void AddMenuEntries();
  void RemoveMenuEntries();
  // Opens the game's, "AI" and "CatchUp" folders; false (nothing left open)
  // when the debug menu is not there.
  static bool OpenMenuFolder();
  static void CloseMenuFolder();

  bool m_bActive = false;
  Row m_aRows[c_iRowCount];
  Row m_aSavedRows[c_iRowCount];
  bool m_bDynamicStep = true;
  bool m_bRestored = true;
  bool m_bUseBoost = true;
  bool m_bOnlyPlayerHandicap = true;
  float m_fLastAIDistance = c_fNotFound;
  float m_fLeadAIDistance = c_fNotFound;
  float m_fLastHumanDistance = c_fNotFound;
  float m_fLeadHumanDistance = c_fNotFound;
  float m_fAverageHumanDistance = c_fNotFound;
  float m_fAIHandicapMultiplier = 1.0f;
  float m_fPlayerHandicapMultiplier = 1.25f;
  float m_fGlobalHandicapMultiplier = 1.0f;
};

}  // namespace Arvenne::Racing

QV_DECLARE_TYPE_INFO(Arvenne::Racing::Tz5CatchUp)
