// The hardware the engine runs on, named by two enumerations: the platform
// family (Platform) and the concrete hardware model (RuntimePlatform). The
// process always runs on the PC here; tools switch the process-wide
// "virtual" runtime platform to preview the settings of another target, and
// settings files pick their platform sub-tables by these names.
#pragma once

#include "engine/core/string_enumeration.h"

namespace Arvenne::Core {

class Platform : public StaticStringEnum<Platform> {
 public:
  enum Value : int { PC = 0, PS4, XBOXONE, SWITCH, PS5, SCARLETT, Count };
  static constexpr const char* c_pClassName = "Platform";

  Platform() = default;
  Platform(Value value) : StaticStringEnum(value) {}  // NOLINT: values pass as enumerators
  int GetValue() const { return GetIntValue(); }

  static const StringEnumerator* GetStart();
  static uint32_t GetCount() { return Count + 1; }
};

class RuntimePlatform : public StaticStringEnum<RuntimePlatform> {
 public:
  enum Value : int {
    PC = 0,
    PS4,
    PS4Neo,
    PS5,
    XBoxOne,
    XBoxOneScorpio,
    ScarlettLockhart,
    ScarlettAnaconda,
    Switch,
    Count
  };
  static constexpr const char* c_pClassName = "RuntimePlatform";

  RuntimePlatform() = default;
  RuntimePlatform(Value value) : StaticStringEnum(value) {}  // NOLINT
  int GetValue() const { return GetIntValue(); }

  static const StringEnumerator* GetStart();
  static uint32_t GetCount() { return Count + 1; }
};

Platform GetHardwarePlatform();
RuntimePlatform GetHardwareRuntimePlatform();
RuntimePlatform GetHardwareRuntimePlatformFamily();

// The platform of a runtime platform; out of range gives Platform::Count.
Platform ConvertToPlateform(RuntimePlatform runtime);
// The base model of the runtime platform's generation; out of range gives
// RuntimePlatform::Count.
RuntimePlatform ConvertToRuntimePlatformFamily(RuntimePlatform runtime);

// Also sets the virtual platform to the runtime platform's family platform.
void SetVirtualRuntimePlatform(RuntimePlatform runtime);
RuntimePlatform GetVirtualRuntimePlatform();
Platform GetVirtualPlatform();
RuntimePlatform GetVirtualRuntimePlatformFamily();

// The runtime platform belongs to the virtual platform.
bool IsCurrentDefaultRuntimePlatform(RuntimePlatform runtime);
bool IsCurrentHardwarePlatform(Platform platform);

}  // namespace Arvenne::Core
