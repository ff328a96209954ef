// Measures one step of a long job (a level read, an actor walk) and logs how
// long it took, so that slow loads show in the log without a profiler.
#pragma once

namespace Arvenne::Core {

class TimeLogger {
 public:
  // Starts measuring now, on the process's clock (the monotonic clock when
  // none is installed).
  explicit TimeLogger(const char* name, float thresholdSeconds = 0.0f);
  // Stops the measurement once and logs "--> %s time = %.3f s" (information,
  // category COMMON) when it reached the threshold. Later calls do nothing.
  void Stop();
  float GetElapsed() const { return m_fElapsed; }

 private:
  static double Now();

  const char* m_pName;
  double m_fStart;
  float m_fElapsed = 0.0f;
  float m_fThreshold;
  bool m_bStopped = false;
};

}  // namespace Arvenne::Core
