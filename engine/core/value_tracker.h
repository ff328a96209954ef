// The value tracker keeps short histories of numeric debug values (an int or
// a float somewhere in memory) for the debug views to draw, sampled at one of
// three rates: once per frame, once per input update or once per physics
// step. Values are grouped by name per rate; each keeps its samples with the
// time they were taken, for the last 30 seconds at most.
//
// Tracking is switched off in this build: IsEnabled() is false, and adding,
// removing, grouping and the three update entry points return at once, so the
// many callers that register values cost nothing. The singleton, its storage
// and the sampling exist all the same.
#pragma once

#include <cstdint>

#include "engine/core/array.h"
#include "engine/core/mutex.h"
#include "engine/core/string.h"
#include "engine/core/tracked_value.h"

namespace Arvenne::Core {

class ValueTracker {
 public:
  enum E_TRACKED_FREQUENCY : int {
    E_TRACKED_FRAME = 0,
    E_TRACKED_INPUT = 1,
    E_TRACKED_PHYSIC_STEP = 2,
    E_TRACKED_FREQUENCY_COUNT = 3,
  };

  static constexpr const char* s_pSingletonName = "ValueTracker";

  ValueTracker() = default;
  ~ValueTracker();
  ValueTracker(const ValueTracker&) = delete;
  ValueTracker& operator=(const ValueTracker&) = delete;

  // 0x10000 when a tracker exists.
  static int CreateInstance();
  // 0x10000 when there is none.
  static int DestroyInstance();
  // Installs `tracker` without destroying the one it replaces; 0x10000 when there is none.
  static int ReplaceInstance(ValueTracker* tracker);
  static ValueTracker* GetInstance() { return s_pSingletonInstance; }
  static bool IsNull() { return s_pSingletonInstance == nullptr; }
  int Create() { return 0; }
  int Destroy() { return 0; }

  static bool IsEnabled() { return s_bTrackingEnabled; }
  static bool IsValueTrackingEnabled() { return s_bTrackingEnabled; }

  // Starts tracking the value at `address` in the named group of that rate
  // (the group is made when missing).
  void AddVar(int* address, const String& group, const String& name, E_TRACKED_FREQUENCY frequency);
  void AddVar(float* address, const String& group, const String& name, E_TRACKED_FREQUENCY frequency);
  // Stops tracking the address in every group of every rate.
  void RemoveVar(const void* address);
  void CreateGroup(const String& group, E_TRACKED_FREQUENCY frequency);
  void DestroyGroup(const String& group, E_TRACKED_FREQUENCY frequency);

  void FrameUpdate(float seconds);
  void InputUpdate(float seconds);
  void PhysicStepUpdate(float seconds);

  // No range check on the rate.
  Array<TrackedGroup>& GetGroups(E_TRACKED_FREQUENCY frequency) { return m_aGroups[frequency]; }
  uint64_t GetClock(E_TRACKED_FREQUENCY frequency) const { return m_auiClock[frequency]; }
  // In the first rate that has a group of that name, the last such group's
  // first variable of that name; null otherwise.
  TrackedVar* GetTrackerVar(const String& group, const String& name);

 private:
  friend struct ValueTrackerTestAccess;

  void _Update(E_TRACKED_FREQUENCY frequency, float seconds);
  void AddTrackedVar(TrackedVar* var, const String& group, E_TRACKED_FREQUENCY frequency);
  TrackedGroup* FindGroup(const String& group, E_TRACKED_FREQUENCY frequency);

  uint64_t m_auiClock[E_TRACKED_FREQUENCY_COUNT] = {};
  Array<TrackedGroup> m_aGroups[E_TRACKED_FREQUENCY_COUNT];
  Mutex m_aLocks[E_TRACKED_FREQUENCY_COUNT];

  static inline ValueTracker* s_pSingletonInstance = nullptr;
  static inline bool s_bTrackingEnabled = false;
};

}  // namespace Arvenne::Core
