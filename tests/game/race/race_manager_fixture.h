// The race manager's tests: the factory tests' script host and "TUNING:/"
// drive, a race manager built as the game engine builds it, and a fixture
// drive that starts as a copy of the sample tuning folder so a test changes
// only the file it is about.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/core/intrusive.h"
#include "engine/game/base_object.h"
#include "engine/lua/lua_script.h"
#include "game/race/hyl_race_manager.h"
#include "tests/game/factory/factory_fixture.h"

namespace RaceManagerTest {

inline std::string SampleTuning() { return std::string(ARVENNE_DATA_DIR) + "/COMMON/TUNING"; }

inline std::string ReadSample(const std::string& name) {
  std::ifstream in(SampleTuning() + "/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class RaceManagerFixture : public FactoryTest::FactoryTest {
 protected:
  void TearDown() override {
    if (m_xManager) m_xManager->Destroy();
    m_xManager = Arvenne::Core::StrongPtr<HylRaceManager>();
    FactoryTest::TearDown();
  }

  // A fixture drive holding a copy of the sample tuning folder.
  void MountSampleCopy() {
    MountFixture();
    for (const auto& entry : std::filesystem::recursive_directory_iterator(SampleTuning())) {
      if (!entry.is_regular_file()) continue;
      const std::string relative = std::filesystem::relative(entry.path(), SampleTuning()).string();
      Put(relative, ReadSample(relative));
    }
  }

  // Builds and creates the manager; its result.
  int CreateManager() {
    m_xManager = Arvenne::Core::StrongPtr<HylRaceManager>(new HylRaceManager());
    const Arvenne::Game::BaseObject::Desc desc(Arvenne::StringId("HylRaceManager"),
                                               Arvenne::Game::E_STACK_LEVEL_GAME);
    return m_xManager->Create(nullptr, &desc);
  }

  HylRaceManager& Manager() { return *m_xManager; }

  // A number a script expression gives.
  static double Evaluate(const std::string& expression) {
    double value = -1.0;
    Arvenne::Core::LuaScript::GetInstance()->DoString(("return " + expression).c_str(), 1, value);
    return value;
  }
  static bool IsGlobalNil(const char* name) { return Arvenne::Core::LuaScript::GetInstance()->GetGlobal(name).IsNil(); }

  Arvenne::Core::StrongPtr<HylRaceManager> m_xManager;
};

}  // namespace RaceManagerTest
