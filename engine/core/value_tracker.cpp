#include "engine/core/value_tracker.h"

namespace Arvenne::Core {

ValueTracker::~ValueTracker() {
  for (Mutex& lock : m_aLocks) lock.Destroy();
}

int ValueTracker::CreateInstance() {
  if (s_pSingletonInstance != nullptr) return 0x10000;
  ValueTracker* tracker = QV_NEW(0x8000003D) ValueTracker();
  for (Mutex& lock : tracker->m_aLocks) lock.Create();
  s_pSingletonInstance = tracker;
  return 0;
}

int ValueTracker::DestroyInstance() {
  if (s_pSingletonInstance == nullptr) return 0x10000;
  delete s_pSingletonInstance;
  s_pSingletonInstance = nullptr;
  return 0;
}

int ValueTracker::ReplaceInstance(ValueTracker* tracker) {
  if (s_pSingletonInstance == nullptr) return 0x10000;
  s_pSingletonInstance = tracker;
  return 0;
}

TrackedGroup* ValueTracker::FindGroup(const String& group, E_TRACKED_FREQUENCY frequency) {
  Array<TrackedGroup>& groups = m_aGroups[frequency];
  for (int i = groups.size() - 1; i >= 0; --i)
    if (groups[i].m_sName == group) return &groups[i];
  return nullptr;
}

void ValueTracker::AddTrackedVar(TrackedVar* var, const String& group, E_TRACKED_FREQUENCY frequency) {
  Lock lock(m_aLocks[frequency]);
  TrackedGroup* target = FindGroup(group, frequency);
  if (target == nullptr) target = &m_aGroups[frequency].emplace_back(group.c_str());
  target->m_aVars.push_back(var);
}

void ValueTracker::AddVar(int* address, const String& group, const String& name, E_TRACKED_FREQUENCY frequency) {
  if (!IsEnabled() || address == nullptr) return;
  TrackedVar* var = QV_NEW(Memory::OT_CoreLib) TrackedVar(reinterpret_cast<float*>(address), name.c_str(), true);
  var->m_bIsInteger = true;
  AddTrackedVar(var, group, frequency);
}

void ValueTracker::AddVar(float* address, const String& group, const String& name, E_TRACKED_FREQUENCY frequency) {
  if (!IsEnabled() || address == nullptr) return;
  AddTrackedVar(QV_NEW(Memory::OT_CoreLib) TrackedVar(address, name.c_str(), true), group, frequency);
}

void ValueTracker::RemoveVar(const void* address) {
  if (!IsEnabled()) return;
  for (int f = 0; f < E_TRACKED_FREQUENCY_COUNT; ++f) {
    Lock lock(m_aLocks[f]);
    for (TrackedGroup& group : m_aGroups[f]) group.RemoveVar(address);
  }
}

void ValueTracker::CreateGroup(const String& group, E_TRACKED_FREQUENCY frequency) {
  if (!IsEnabled()) return;
  Lock lock(m_aLocks[frequency]);
  if (FindGroup(group, frequency) == nullptr) m_aGroups[frequency].emplace_back(group.c_str());
}

void ValueTracker::DestroyGroup(const String& group, E_TRACKED_FREQUENCY frequency) {
  if (!IsEnabled()) return;
  Lock lock(m_aLocks[frequency]);
  Array<TrackedGroup>& groups = m_aGroups[frequency];
  for (int i = groups.size() - 1; i >= 0; --i) {
    if (groups[i].m_sName == group) {
      groups.RemoveAt(i);
      return;
    }
  }
}

void ValueTracker::FrameUpdate(float seconds) {
  if (IsEnabled()) _Update(E_TRACKED_FRAME, seconds);
}
void ValueTracker::InputUpdate(float seconds) {
  if (IsEnabled()) _Update(E_TRACKED_INPUT, seconds);
}
void ValueTracker::PhysicStepUpdate(float seconds) {
  if (IsEnabled()) _Update(E_TRACKED_PHYSIC_STEP, seconds);
}

void ValueTracker::_Update(E_TRACKED_FREQUENCY frequency, float seconds) {
  if (!(seconds > 0.0f)) return;
  const double milliseconds = double(seconds) * 1000.0;
  // A step too large for the clock would wrap it: such a time is not a frame.
  if (milliseconds >= 1.8e19) return;
  m_auiClock[frequency] += static_cast<uint64_t>(milliseconds);
  for (TrackedGroup& group : m_aGroups[frequency]) group.Update(m_auiClock[frequency]);
}

TrackedVar* ValueTracker::GetTrackerVar(const String& group, const String& name) {
  Lock frame(m_aLocks[E_TRACKED_FRAME]);
  Lock input(m_aLocks[E_TRACKED_INPUT]);
  Lock physics(m_aLocks[E_TRACKED_PHYSIC_STEP]);
  for (int f = 0; f < E_TRACKED_FREQUENCY_COUNT; ++f) {
    TrackedGroup* found = FindGroup(group, E_TRACKED_FREQUENCY(f));
    if (found == nullptr) continue;
    for (TrackedVar* var : found->m_aVars)
      if (var->m_sName == name) return var;
    return nullptr;
  }
  return nullptr;
}

}  // namespace Arvenne::Core
