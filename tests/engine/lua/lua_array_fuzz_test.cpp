// The LuaArray text fuzzer's body (fuzz/lua_array_fuzz.h) on seeded inputs:
// the sample data's Lua and settings files, and texts put together from the
// reader's own tokens by a fixed-seed generator, so that CI runs the same
// cases every time.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "fuzz/lua_array_fuzz.h"

namespace {

bool RoundTrips(const std::string& text) {
  return LuaArrayFuzz::RoundTrips(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// A small fixed-seed generator (xorshift), the same on every machine, of
// texts shaped like the reader's grammar with some noise mixed in.
class Texts {
 public:
  explicit Texts(uint32_t seed) : m_uiState(seed) {}
  uint32_t Next() {
    m_uiState ^= m_uiState << 13;
    m_uiState ^= m_uiState >> 17;
    m_uiState ^= m_uiState << 5;
    return m_uiState;
  }
  template <size_t N>
  const char* Pick(const char* const (&list)[N]) {
    return list[Next() % N];
  }
  std::string Blank() {
    static const char* const c_apBlanks[] = {"", "", " ", "\n", " -- note\n", "\t"};
    return Pick(c_apBlanks);
  }
  std::string Name() {
    static const char* const c_apNames[] = {"a", "b", "B", "name", "t", "_u", "x y", "true", "Two words"};
    std::string name = Pick(c_apNames);
    if (Next() % 4 == 0) name += std::string(".") + Pick(c_apNames);
    return name;
  }
  std::string Value() {
    static const char* const c_apValues[] = {"0",     "1",         "-2",     "2.5",       "-.5",    "1 + 2 * (3)",
                                             "'s'",   "\"q r\"",   "[[l\nm]]", "L'w'",      "true",   "false",
                                             "\"a--b\n\"", "7 -- c\n", "4 % 3 / 2", "- 1"};
    return Pick(c_apValues);
  }
  std::string Table(int depth) {
    std::string text = "{" + Blank();
    const int entries = int(Next() % 4);
    for (int i = 0; i < entries; ++i) {
      if (i > 0) text += "," + Blank();
      switch (Next() % 4) {
        case 0: text += Value(); break;
        case 1: text += depth < 3 ? Table(depth + 1) : Value(); break;
        case 2: text += Name() + " = " + Value(); break;
        default: text += Name() + " =" + Blank() + (depth < 3 ? Table(depth + 1) : "{}"); break;
      }
    }
    if (Next() % 5 == 0) text += ",";
    return text + Blank() + "}";
  }
  std::string Text() {
    std::string text;
    const int statements = 1 + int(Next() % 4);
    for (int i = 0; i < statements; ++i) {
      switch (Next() % 4) {
        case 0: text += Name() + " = " + Value() + ";"; break;
        case 1: text += Name() + " = " + Table(0) + (Next() % 2 ? ";" : ""); break;
        case 2: text += Table(0); break;
        default: text += Name() + "." + Name() + " = " + Value() + ";"; break;
      }
      text += Blank() + "\n";
    }
    // Now and then a byte out of place.
    if (Next() % 8 == 0) text.insert(Next() % text.size(), 1, "{}=,;'\"[-"[Next() % 10]);
    return text;
  }

 private:
  uint32_t m_uiState;
};

}  // namespace

TEST(LuaArrayFuzzSeeds, SampleFilesRoundTrip) {
  for (const char* file : {"/COMMON/SETTINGS/SETTINGS.cfg", "/COMMON/SETTINGS/INPUTBINDINGS.LUA",
                           "/COMMON/TUNING/PHYSIC.LUA", "/COMMON/TUNING/SURFACENOISE.LUA"}) {
    SCOPED_TRACE(file);
    std::ifstream in(std::string(ARVENNE_DATA_DIR) + file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    ASSERT_FALSE(text.str().empty());
    EXPECT_TRUE(RoundTrips(text.str()));
  }
}

TEST(LuaArrayFuzzSeeds, GeneratedTextsRoundTrip) {
  Texts texts(0x5EED);
  int read = 0;
  for (int i = 0; i < 5000; ++i) {
    const std::string text = texts.Text();
    ASSERT_TRUE(RoundTrips(text)) << text;
    Arvenne::Game::LuaArray probe;
    if (probe.Build(Arvenne::String(text.c_str(), text.size())) == 0) ++read;
  }
  // Enough of them read to say something about the dump, enough fail to say
  // something about the failed builds.
  EXPECT_GT(read, 1000);
  EXPECT_LT(read, 4900);
}
