// Creation over a driver, the per-frame update and the input thread.
#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/core/result.h"
#include "engine/core/thread.h"
#include "engine/core/thread_config.h"
#include "engine/input/input_driver.h"
#include "engine/input/input_handler.h"
#include "engine/input/input_manager.h"
#include "engine/input/input_script.h"
#include "engine/lua/lua_script.h"
#include "engine/memory/memory.h"

namespace Arvenne::Input {

namespace {

constexpr const char* c_szCreate = "Arvenne::Input::InputManager::Create";
// Events kept between two frames while the thread samples; beyond it the
// state changes of the oldest samples give way (plugs always stay).
constexpr int c_iMaxPendingFrameEvents = 512;

}  // namespace

int InputManager::Create(InputDriver* driver) {
  bool threaded = false;
  float period = -1.0f;
  Core::LuaScript* script = Core::LuaScript::GetInstance();
  if (script != nullptr && script->OpenMultiTable("Engine.Input")) {
    script->GetBoolean("UseThreadedUpdate", threaded);
    if (threaded && script->GetType("SamplingFrequencyMs") == Core::LuaScript::E_VAR_NUMBER)
      script->GetNumber("SamplingFrequencyMs", period);
    script->CloseTable();
  }
  return Create(driver, threaded, period);
}

int InputManager::Create(InputDriver* driver, bool useThreadedUpdate, float samplingFrequencyMs) {
  if (Core::GetEnumScriptHost() != nullptr) ActionType::LuaRegister();
  m_pDriver = driver;
  m_fSamplingFrequencyMs = -1.0f;
  m_bUseThreadedUpdate = false;
  m_bThreadRunning = false;
  m_bQuitThread = false;
  m_uiThreadSamples = 0;
  if (useThreadedUpdate) {
    // Without a period the thread would sample back to back and keep a
    // processor busy for nothing: sample with the frame instead.
    if (samplingFrequencyMs > 0.0f) {
      m_bUseThreadedUpdate = true;
      m_fSamplingFrequencyMs = samplingFrequencyMs;
    } else {
      QV_LOG_WARNING(Core::LOG_COMMON, c_szCreate,
                     "UseThreadedUpdate needs a SamplingFrequencyMs above 0: input is sampled once per frame");
    }
  }
  if (m_oMutex.Create() != c_iResultOk) return c_iResultFail;
  if (m_bUseThreadedUpdate) {
    const int result = m_oCondition.Create(m_oMutex);
    if (result != c_iResultOk) {
      m_bUseThreadedUpdate = false;
      return result;
    }
    m_bConditionCreated = true;
    const CoreThreadConfig& config = GetArvenneThreadConfig()->m_oInputs;
    m_pThread = QV_NEW(Memory::OT_InputLib) Core::Thread(config.m_iProcessor, &ThreadFunc, "InputsThread", this);
    if (config.m_iPriority != 0) m_pThread->SetPriority(config.m_iPriority);
    Core::Thread::Sleep(0);
  }
  m_iFreeDeviceCount = 0;
  return c_iResultOk;
}

int InputManager::Destroy() {
  if (m_pThread != nullptr) {
    m_bQuitThread = true;
    m_bThreadRunning = false;
    {
      Core::Lock lock(m_oMutex);
      m_oCondition.NotifyAll();
    }
    m_pThread->Join();
    delete m_pThread;
    m_pThread = nullptr;
  }
  m_bUseThreadedUpdate = false;
  if (m_bConditionCreated) {
    m_oCondition.Destroy();
    m_bConditionCreated = false;
  }
  if (m_oMutex.IsCreated()) m_oMutex.Destroy();
  m_pDriver = nullptr;
  for (uint8_t p = 0; p < c_iPlayerCount; ++p) UnbindLayers(p);
  m_aThreadFrameEvents.clear();
  m_aFrameEvents.clear();
  return c_iResultOk;
}

int InputManager::UpdateDriver() {
  Core::Lock lock(m_oMutex);
  if (m_bUseThreadedUpdate) {
    if (!m_bThreadRunning && !m_bQuitThread) {
      m_bThreadRunning = true;
      m_oCondition.NotifyOne();
    }
    m_aFrameEvents.swap(m_aThreadFrameEvents);
    m_aThreadFrameEvents.clear();
  } else {
    const Core::Clock* clock = Core::GetClock();
    const float deltaMs = clock != nullptr ? clock->GetLastDeltaTime() * 1000.0f : 0.0f;
    if (m_pDriver == nullptr || !m_pDriver->Update(deltaMs)) return c_iResultFail;
    if (m_pRecorder != nullptr) m_pRecorder->Record(*m_pDriver);
    m_aFrameEvents = m_pDriver->GetFrameEvents();
  }
  UpdateActions();
  InputHandler::ActivateCurrentHandler();
  return c_iResultOk;
}

int InputManager::FixedUpdateDriver() {
  if (m_pDriver == nullptr || !m_pDriver->Update(m_fSamplingFrequencyMs)) return c_iResultFail;
  if (m_pRecorder != nullptr) m_pRecorder->Record(*m_pDriver);
  return c_iResultOk;
}

void InputManager::SampleOnThread() {
  if (m_pDriver == nullptr) return;
  // A failing sample is skipped; the thread keeps its period.
  if (m_pDriver->Update(m_fSamplingFrequencyMs)) {
    if (m_pRecorder != nullptr) m_pRecorder->Record(*m_pDriver);
    const Array<FrameEvent>& events = m_pDriver->GetFrameEvents();
    for (const FrameEvent& event : events) {
      if (m_aThreadFrameEvents.size() >= c_iMaxPendingFrameEvents && event.m_eType == FrameEvent::E_STATE_CHANGE)
        continue;
      m_aThreadFrameEvents.push_back(event);
    }
  }
  m_uiThreadSamples.fetch_add(1, std::memory_order_relaxed);
}

void InputManager::ThreadFunc(void* argument) {
  InputManager& manager = *static_cast<InputManager*>(argument);
  if (manager.m_bQuitThread) return;
  {
    Core::Lock lock(manager.m_oMutex);
    while (!manager.m_bThreadRunning && !manager.m_bQuitThread) manager.m_oCondition.Wait();
  }
  const uint64_t period = static_cast<uint64_t>(static_cast<double>(manager.m_fSamplingFrequencyMs) * 1.0e6);
  uint64_t deadline = Core::GetMonotonicNanoseconds();
  while (!manager.m_bQuitThread) {
    {
      Core::Lock lock(manager.m_oMutex);
      if (manager.m_bQuitThread) break;
      manager.SampleOnThread();
    }
    // The next sample is due one period after the last one was due, so the
    // rate holds whatever each sample took; after a stall longer than a
    // period the schedule restarts instead of catching up in a burst.
    deadline += period;
    const uint64_t now = Core::GetMonotonicNanoseconds();
    if (deadline + period < now) deadline = now;
    Core::Lock lock(manager.m_oMutex);
    while (!manager.m_bQuitThread && Core::GetMonotonicNanoseconds() < deadline) {
      if (!manager.m_oCondition.WaitUntil(deadline)) break;
    }
  }
}

}  // namespace Arvenne::Input
