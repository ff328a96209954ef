// A small runtime folder for tests that start the engine: each case builds
// it under the temporary folder, works in a folder of its own (where the core
// module writes its log) and removes everything afterwards. Every case runs in
// its own process (CTest).
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/filesystem/host_path.h"
#include "engine/game/game_engine.h"

namespace EngineFixture {

namespace fs = std::filesystem;

// The settings every case starts from; a case appends its own lines.
constexpr const char* c_szBaseSettings =
    "Engine = {\n"
    "  UseQkg = false,\n"
    "  Locale = {\n"
    "    Region = \"EUROPE\",\n"
    "    SupportedLanguages = { { Region = \"EUROPE\", Languages = { \"EN\", \"FR\", \"GE\" } } },\n"
    "  },\n"
    "  Device = { PC = { Width = 1280, Height = 720 } },\n"
    "}\n";

constexpr const char* c_szStartupBatch =
    "COMMON:/ENGINE/SCRIPTS/ENGINE.LUA\nCOMMON:/SCRIPTS/GAME.LUA\nTUNING:/PHYSIC.LUA\n";

inline void WriteFile(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

inline std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class EngineTest : public testing::Test {
 protected:
  void SetUp() override {
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    m_oBase = fs::temp_directory_path() /
              ("arvenne_frame_" + std::to_string(getpid()) + "_" + info->test_suite_name() + "_" + info->name());
    fs::remove_all(m_oBase);
    m_oRoot = m_oBase / "runtime";
    m_oWork = m_oBase / "work";
    // The editor's drives (ASSETS, SETTINGS) are there too.
    for (const char* folder :
         {"COMMON/TUNING", "COMMON/ENGINE/ARCHETYPES", "COMMON/ARCHETYPES", "Win32", "ASSETS", "SETTINGS"})
      fs::create_directories(m_oRoot / folder);
    WriteFile(m_oRoot / "COMMON/ENGINE/SCRIPTS/engine.lua", "EngineScriptRan = true\n");
    // The physics scene reads its collision-group pairs at start-up.
    WriteFile(m_oRoot / "COMMON/TUNING/PHYSIC.LUA", "Physic.SetCollisionGroupPair(0, 0, true)\n");
    WriteFile(m_oRoot / "COMMON/SCRIPTS/game.lua", "GameScriptRan = true\n");
    // The start-up batch preloads the start-up scripts, as the sample data's does.
    WriteFile(m_oRoot / "COMMON/QACLOG/CUSTOMPAC/GAME.QACLOG", c_szStartupBatch);
    fs::create_directories(m_oWork);
    fs::create_directories(m_oBase / "documents");
    fs::current_path(m_oWork);
    setenv("XDG_DATA_HOME", (m_oBase / "documents").c_str(), 1);
    setenv("LC_ALL", "en_GB.UTF-8", 1);
    Arvenne::Game::GameEngine::SetName("HYL9");
    Arvenne::Game::GameEngine::SetVersionName("HYL9 v1.0");
    m_sSettings = c_szBaseSettings;
  }

  void TearDown() override {
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(m_oBase);
  }

  // Settings lines run after the base settings.
  void AddSettings(const std::string& lines) { m_sSettings += lines; }

  int Start(Arvenne::Game::GameEngine& engine, bool editor = false) {
    WriteFile(m_oRoot / "COMMON/SETTINGS/SETTINGS.cfg", m_sSettings);
    const Arvenne::String root = Arvenne::Core::HostPath::FromPosix(m_oRoot.c_str()).AsString();
    Arvenne::Game::GameEngine::CoreInitDesc core;
    core.pDefaultDevice = &root;
    core.bEditor = editor;
    Arvenne::Game::GameEngine::EngineInitDesc desc;
    desc.bEditor = editor;
    return engine.Create(core, desc);
  }

  std::string Log() const { return ReadFile(m_oWork / "HYL9.log"); }

  fs::path m_oBase;
  fs::path m_oRoot;
  fs::path m_oWork;
  std::string m_sSettings;
};

}  // namespace EngineFixture
