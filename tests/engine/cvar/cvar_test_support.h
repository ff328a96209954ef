// Shared pieces of the console-variable tests: a fixture that leaves the
// manager as it found it, and a small name table for enumeration variables.
#pragma once

#include <gtest/gtest.h>

#include "engine/core/string_enumeration.h"
#include "engine/cvar/cvar.h"
#include "engine/cvar/cvar_manager.h"

namespace CVarTesting {

class Fixture : public ::testing::Test {
 protected:
  void TearDown() override {
    Arvenne::Core::CVarManager::ChangeSplit(false);
    Arvenne::Core::CVarManager::DestroyManager();
  }
};

class Quality : public Arvenne::Core::StaticStringEnum<Quality> {
 public:
  using StaticStringEnum::StaticStringEnum;
  static constexpr const char* c_pClassName = "Quality";
  static const Arvenne::Core::StringEnumerator* GetStart() {
    static const Arvenne::Core::StringEnumerator s_aTable[] = {
        {0, "low"}, {1, "medium"}, {2, "high"}, {3, Arvenne::Core::c_pStringEnumEndName}};
    return s_aTable;
  }
  static uint32_t GetCount() { return 4; }
};

}  // namespace CVarTesting
