// Tz5GripCircle - splits the AI driver's acceleration budget between the turn
// it is in and braking or accelerating along the car.
//
// The tyres give roughly one total acceleration in any direction; what the
// current turn's lateral demand uses is no longer available along the car.
// The driver's turn anticipation asks for the share that remains (a ratio of
// the budget, negative when the turn already asks for more than the budget).
#pragma once

namespace Arvenne::Racing {

class Tz5Vehicle;

class Tz5GripCircle {
 public:
  // The radius a car driving straight reports.
  static constexpr float c_fStraightRadius = 3.4028235e38f;

  Tz5GripCircle(Tz5Vehicle* pVehicle, bool bFixedBudget);

  // x: the requested longitudinal acceleration (m/s², > 0 to accelerate).
  // Gives the remaining ratio of the budget and returns the remaining
  // acceleration. Without a vehicle the car counts as standing still.
  float Compute(float fX, float& fRatio) const;

  // The same from explicit figures: the budget (m/s²), the speed (m/s) and
  // the current turning radius (m; 0 or the straight radius: no turn).
  static float ComputeFrom(float fBudget, float fSpeed, float fRadius, float fX, float& fRatio);

  float GetBudget() const;
  void SetBudget(float fBudget) { m_fBudget = fBudget; }

  bool m_bFixedBudget;
  float m_fBudget = 12.0f;
  float m_fBudgetScale = 1.2f;
  Tz5Vehicle* m_pVehicle;
};

}  // namespace Arvenne::Racing
