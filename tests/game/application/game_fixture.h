// A runtime folder for the game engine's tests: the engine's small test
// folder, with the game's English texts, the voice folders a case asks for
// and the game settings a case adds. Every case runs in its own process.
#pragma once

#include <filesystem>
#include <sstream>
#include <string>

#include "game/application/hyl_game_engine.h"
#include "tests/engine/game/engine_fixture.h"

namespace GameFixture {

namespace fs = std::filesystem;

// A localisation file of `count` strings, string i being "<prefix><i>".
inline std::string MakeLocalisation(int count, const std::string& prefix) {
  std::string file("\xFF\xFE", 2);
  for (int i = 0; i < count; ++i) {
    for (const char c : prefix + std::to_string(i)) {
      file.push_back(c);
      file.push_back('\0');
    }
    file.append(2, '\0');
  }
  return file;
}

// A text of the basic Latin letters, narrowed for comparisons.
inline std::string Narrow(const char16_t* text) {
  std::string out;
  for (; text != nullptr && *text != 0; ++text) out.push_back(char(*text));
  return out;
}

class GameTest : public EngineFixture::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The texts load with the start-up batch, as the sample data's do.
    // The game database: the sample tuning files, in the start-up batch as
    // the sample data has them.
    std::string batch = std::string(EngineFixture::c_szStartupBatch) + "COMMON:/LOCALISATION/LOCALISATION_EN.QLOC\n";
    const fs::path sample = fs::path(ARVENNE_DATA_DIR) / "COMMON";
    fs::copy(sample / "TUNING", m_oRoot / "COMMON/TUNING",
             fs::copy_options::recursive | fs::copy_options::skip_existing);
    std::istringstream sampleBatch(EngineFixture::ReadFile(sample / "QACLOG/CUSTOMPAC/GAME.QACLOG"));
    for (std::string line; std::getline(sampleBatch, line);)
      if (line.rfind("TUNING:/", 0) == 0 && batch.find(line + "\n") == std::string::npos) batch += line + "\n";
    EngineFixture::WriteFile(m_oRoot / "COMMON/QACLOG/CUSTOMPAC/GAME.QACLOG", batch);
    EngineFixture::WriteFile(m_oRoot / "COMMON/LOCALISATION/LOCALISATION_EN.QLOC", MakeLocalisation(8, "EN "));
    // The game's defines run after the engine's managers; without them the
    // engine does not start.
    EngineFixture::WriteFile(m_oRoot / "COMMON/TUNING/OPTIONS/DEFINES.cfg", "TEST_DEFINE = 7\n");
  }

  // A voice folder "DATA:/SOUNDS/VOICE/<language>".
  void AddVoiceFolder(const char* language) {
    EngineFixture::WriteFile(m_oRoot / "COMMON/SOUNDS/VOICE" / language / "README.txt", "voice\n");
  }
};

}  // namespace GameFixture
