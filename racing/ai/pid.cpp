#include "racing/ai/pid.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"

namespace Arvenne::Racing {

namespace {

int CheckedSize(int iSize) {
  if (iSize >= 1) return iSize;
  QV_LOG_ERROR(Core::LOG_GAME, "Tz5Pid::Tz5Pid", "Ring size %d refused: 1 used", iSize);
  return 1;
}

}  // namespace

Tz5Pid::Tz5Pid(float fKp, float fKi, float fKd, int iSize)
    : m_afErrors(CheckedSize(iSize)),
      m_afDeltas(CheckedSize(iSize)),
      m_iSize(CheckedSize(iSize)),
      m_fKp(fKp),
      m_fKi(fKi),
      m_fKd(fKd) {
  Reset(true);
}

void Tz5Pid::Reset(bool bForce) {
  if (!bForce && m_iHead == -1 && m_iFilled == 0) return;
  m_iHead = -1;
  m_fSmoothedDerivative = 0.0f;
  m_bWindowFull = false;
  m_iFilled = 0;
  m_iWindowCount = 0;
  m_iSinceStart = 0;
  m_bRestart = false;
  m_fAbsErrorSum = 0.0f;
  for (int i = 0; i < m_iSize; ++i) {
    m_afErrors[i] = 0.0f;
    m_afDeltas[i] = 0.0f;
  }
  m_fWindowLeft = m_fWindow;
  m_fLastP = 0.0f;
  m_fLastD = 0.0f;
  for (float& f : m_afRecentErrors) f = 0.0f;
  m_fNewestDelta = 0.0f;
  m_iRecentCount = 0;
}

void Tz5Pid::AddSample(float fError, float fDelta) {
  if (!(fDelta > 0.0f)) return;
  float e = std::fabs(fError) - m_fDeadZone;
  if (e < 0.0f)
    e = 0.0f;
  else if (fError < 0.0f)
    e = -e;

  m_iPrevHead = m_iHead;
  if (m_bRestart) {
    m_bRestart = false;
    m_iHead = -1;
  }
  m_iHead = (m_iHead + 1) % m_iSize;
  m_fWindowLeft -= fDelta;

  if (m_bWindowFull) m_fIntegral -= m_afErrors[m_iHead] * m_afDeltas[m_iHead];
  m_afErrors[m_iHead] = e;
  m_afDeltas[m_iHead] = fDelta;

  const float fWindow = m_fWindow;
  if (m_fWindowLeft > 0.0f) {
    m_fIntegral += e * fDelta;
    if (m_iSinceStart == m_iSize) {
      // The ring filled before the window elapsed: scale what it holds up to
      // the whole window.
      m_iWindowCount = m_iSize;
      m_fIntegral = m_fIntegral * fWindow / (fWindow - m_fWindowLeft);
      m_fWindowLeft = fWindow;
      m_iSinceStart = -1;
      m_bWindowFull = true;
    }
  } else if (m_fWindowLeft < 0.0f && m_iSinceStart <= m_iSize) {
    const int n = std::min(m_iSinceStart + 1, m_iSize);
    if (n < m_iWindowCount) {
      for (int i = n; i < m_iWindowCount; ++i) {
        m_iHead = (m_iHead + 1) % m_iSize;
        m_fIntegral -= m_afErrors[m_iHead] * m_afDeltas[m_iHead];
      }
      m_iWindowCount = n;
    }
    m_bRestart = true;
    m_fWindowLeft = fWindow;
    m_fIntegral += e * fDelta;
    m_iSinceStart = -1;
    m_bWindowFull = true;
  }

  m_iSinceStart += 1;
  m_iFilled = std::max(m_iFilled, m_iHead + 1);
  m_fAbsErrorSum += std::fabs(e);

  m_afRecentErrors[3] = m_afRecentErrors[2];
  m_afRecentErrors[2] = m_afRecentErrors[1];
  m_afRecentErrors[1] = m_afRecentErrors[0];
  m_afRecentErrors[0] = e;
  m_fNewestDelta = fDelta;
  m_iRecentCount = std::min(m_iRecentCount + 1, 4);
}

float Tz5Pid::GetError() const { return m_iFilled == 0 ? 0.0f : m_afRecentErrors[0]; }

float Tz5Pid::GetDerivative() {
  if (m_iFilled < 4 || m_iRecentCount < 4) return 0.0f;
  const float* e = m_afRecentErrors;
  const float fRaw = (e[0] + 3.0f * e[1] - 3.0f * e[2] - e[3]) / 6.0f;
  m_fSmoothedDerivative = m_fDerivativeSmoothing * fRaw + (1.0f - m_fDerivativeSmoothing) * m_fSmoothedDerivative;
  if (!(m_fNewestDelta > 0.0f)) return 0.0f;
  return m_fSmoothedDerivative / m_fNewestDelta;
}

float Tz5Pid::Compute() {
  m_fLastP = m_fKp * GetError();
  m_fLastI = m_fKi * m_fIntegral;
  m_fLastD = m_fKd * GetDerivative();
  return m_fLastP + m_fLastI + m_fLastD;
}

}  // namespace Arvenne::Racing
