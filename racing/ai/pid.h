// Tz5Pid - the controller behind the AI driver's speed, brake, speed-limit and
// border-prediction loops.
//
// Unlike a textbook PID, the integral covers a sliding time window held in a
// ring of samples (so an old error stops pushing once it has been corrected),
// errors pass a dead zone, and the derivative is a four-sample difference
// smoothed exponentially to ride over noisy, unevenly spaced frames. The ring
// is sized once at construction: adding samples never allocates.
#pragma once

#include "engine/core/array.h"

namespace Arvenne::Racing {

class Tz5Pid {
 public:
  // A ring size below 1 is refused (logged) and 1 is used.
  Tz5Pid(float fKp, float fKi, float fKd, int iSize);
  virtual ~Tz5Pid() = default;

  // Error in the controlled unit, delta in seconds; a delta <= 0 is ignored.
  virtual void AddSample(float fError, float fDelta);
  virtual void Reset() { Reset(true); }
  // Unforced, a controller that never received a sample is left alone.
  virtual void Reset(bool bForce);
  virtual float Compute();

  float GetError() const;
  float GetDerivative();

  void SetDeadZone(float fDeadZone) { m_fDeadZone = fDeadZone; }
  // The integral window (seconds), restarted from its full length.
  void SetWindow(float fSeconds) {
    m_fWindow = fSeconds;
    m_fWindowLeft = fSeconds;
  }
  void SetGains(float fKp, float fKi, float fKd) {
    m_fKp = fKp;
    m_fKi = fKi;
    m_fKd = fKd;
  }
  float GetIntegral() const { return m_fIntegral; }
  float GetLastP() const { return m_fLastP; }
  float GetLastI() const { return m_fLastI; }
  float GetLastD() const { return m_fLastD; }
  bool IsWindowFull() const { return m_bWindowFull; }
  int GetSize() const { return m_iSize; }

 protected:
  float m_fLastP = 0.0f;
  float m_fLastI = 0.0f;
  float m_fLastD = 0.0f;
  Array<float> m_afErrors;
  Array<float> m_afDeltas;
  int m_iSize;
  int m_iWindowCount = 0;
  int m_iHead = -1;
  int m_iPrevHead = -1;
  int m_iFilled = 0;
  float m_fIntegral = 0.0f;
  float m_fWindowLeft = 0.3f;
  bool m_bWindowFull = false;
  int m_iSinceStart = 0;
  bool m_bRestart = false;
  float m_fAbsErrorSum = 0.0f;
  float m_fDeadZone = 0.0f;
  float m_fDerivativeSmoothing = 0.2f;
  float m_fSmoothedDerivative = 0.0f;
  float m_fKp;
  float m_fKi;
  float m_fKd;
  float m_fWindow = 0.3f;

 private:
  // The four newest errors in time order (newest first) and the newest
  // delta. The ring restarts at slot 0 at each window end and its window
  // shrink moves the head, so slot order is not time order: the error and
  // the derivative read these instead.
  float m_afRecentErrors[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  float m_fNewestDelta = 0.0f;
  int m_iRecentCount = 0;
};

}  // namespace Arvenne::Racing
