#include "engine/reflection/runtime_platform.h"

#include <atomic>

namespace Arvenne::Core {

namespace {

struct RuntimeRow {
  RuntimePlatform::Value eFamily;
  Platform::Value ePlatform;
};

constexpr RuntimeRow c_aRuntimeRows[RuntimePlatform::Count] = {
    {RuntimePlatform::PC, Platform::PC},
    {RuntimePlatform::PS4, Platform::PS4},
    {RuntimePlatform::PS4, Platform::PS4},
    {RuntimePlatform::PS5, Platform::PS5},
    {RuntimePlatform::XBoxOne, Platform::XBOXONE},
    {RuntimePlatform::XBoxOne, Platform::XBOXONE},
    {RuntimePlatform::ScarlettLockhart, Platform::SCARLETT},
    {RuntimePlatform::ScarlettLockhart, Platform::SCARLETT},
    {RuntimePlatform::Switch, Platform::SWITCH},
};

// Read by settings code on any thread, written by tools.
std::atomic<int> g_iVirtualRuntimePlatform{RuntimePlatform::PC};
std::atomic<int> g_iVirtualPlatform{Platform::PC};

bool InRange(int runtime) { return runtime >= 0 && runtime < RuntimePlatform::Count; }

}  // namespace

const StringEnumerator* Platform::GetStart() {
  static const StringEnumerator s_aTable[Count + 1] = {
      {PC, "PC", "PC"},
      {PS4, "PS4", "PlayStation 4"},
      {XBOXONE, "XBOXONE", "Xbox One"},
      {SWITCH, "SWITCH", "Switch"},
      {PS5, "PS5", "PlayStation 5"},
      {SCARLETT, "SCARLETT", "Scarlett"},
      {Count, c_pStringEnumEndName},
  };
  return s_aTable;
}

const StringEnumerator* RuntimePlatform::GetStart() {
  static const StringEnumerator s_aTable[Count + 1] = {
      {PC, "PC", "PC"},
      {PS4, "PS4", "PlayStation 4"},
      {PS4Neo, "PS4Neo", "PlayStation 4 PRO"},
      {PS5, "PS5", "PlayStation 5"},
      {XBoxOne, "XBoxOne", "Xbox One"},
      {XBoxOneScorpio, "XBoxOneScorpio", "Xbox One X"},
      {ScarlettLockhart, "ScarlettLockhart", "Scarlett Lockhart"},
      {ScarlettAnaconda, "ScarlettAnaconda", "Scarlett Anaconda"},
      {Switch, "Switch", "Switch"},
      {Count, c_pStringEnumEndName},
  };
  return s_aTable;
}

Platform GetHardwarePlatform() { return Platform(); }
RuntimePlatform GetHardwareRuntimePlatform() { return RuntimePlatform(); }
RuntimePlatform GetHardwareRuntimePlatformFamily() { return ConvertToRuntimePlatformFamily(RuntimePlatform()); }

Platform ConvertToPlateform(RuntimePlatform runtime) {
  const int value = runtime.GetValue();
  return InRange(value) ? Platform(c_aRuntimeRows[value].ePlatform) : Platform(Platform::Count);
}

RuntimePlatform ConvertToRuntimePlatformFamily(RuntimePlatform runtime) {
  const int value = runtime.GetValue();
  return InRange(value) ? RuntimePlatform(c_aRuntimeRows[value].eFamily) : RuntimePlatform(RuntimePlatform::Count);
}

void SetVirtualRuntimePlatform(RuntimePlatform runtime) {
  g_iVirtualRuntimePlatform = runtime.GetValue();
  g_iVirtualPlatform = ConvertToPlateform(runtime).GetValue();
}

RuntimePlatform GetVirtualRuntimePlatform() {
  RuntimePlatform runtime;
  runtime.SetIndex(static_cast<uint32_t>(g_iVirtualRuntimePlatform.load()));
  return runtime;
}

Platform GetVirtualPlatform() {
  Platform platform;
  platform.SetIndex(static_cast<uint32_t>(g_iVirtualPlatform.load()));
  return platform;
}

RuntimePlatform GetVirtualRuntimePlatformFamily() { return ConvertToRuntimePlatformFamily(GetVirtualRuntimePlatform()); }

bool IsCurrentDefaultRuntimePlatform(RuntimePlatform runtime) {
  return ConvertToPlateform(runtime).GetValue() == g_iVirtualPlatform.load();
}

bool IsCurrentHardwarePlatform(Platform platform) { return platform.GetValue() == Platform::PC; }

}  // namespace Arvenne::Core
