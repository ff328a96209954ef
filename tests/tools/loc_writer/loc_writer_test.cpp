// The localisation writer: the file's layout, the refused lines, and the
// sample's English file, which must be what the writer makes of its text.
#include "tools/loc_writer/loc_writer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

TEST(LocWriterTest, StringsInIndexOrderAfterTheByteOrderMark) {
  std::vector<uint8_t> file;
  std::string error;
  ASSERT_TRUE(Arvenne::Tools::BuildLocalisation("# comment\n\n2\tb\xC3\xA9\r\n0\tA\n", 4, file, error)) << error;
  const std::vector<uint8_t> expected = {0xFF, 0xFE, 'A', 0, 0, 0, 0, 0, 'b', 0, 0xE9, 0, 0, 0, 0, 0};
  EXPECT_EQ(file, expected);
  // Beyond the basic plane: a surrogate pair.
  ASSERT_TRUE(Arvenne::Tools::BuildLocalisation("0\t\xF0\x9F\x9A\x97\n", 1, file, error)) << error;
  EXPECT_EQ(file, (std::vector<uint8_t>{0xFF, 0xFE, 0x3D, 0xD8, 0x97, 0xDE, 0, 0}));
}

TEST(LocWriterTest, BadLinesAreRefusedWithTheirNumber) {
  const struct {
    const char* pText;
    const char* pError;
  } cases[] = {
      {"0 no tab\n", "line 1: "},
      {"x\ttext\n", "not a number"},
      {"-1\ttext\n", "not a number"},
      {"4\ttext\n", "not below 4"},
      {"1\ta\n1\tb\n", "line 2: the index 1 is given twice"},
      {"0\t\xC3\n", "not UTF-8"},
      {"0\t\xFF\n", "not UTF-8"},
      {"0\t\xED\xA0\x80\n", "not UTF-8"},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> file;
    std::string error;
    EXPECT_FALSE(Arvenne::Tools::BuildLocalisation(c.pText, 4, file, error)) << c.pText;
    EXPECT_NE(error.find(c.pError), std::string::npos) << c.pText << " -> " << error;
  }
}

TEST(LocWriterTest, TheSampleFileIsMadeFromItsText) {
  const std::string folder = ARVENNE_DATA_DIR "/COMMON/LOCALISATION/";
  std::vector<uint8_t> file;
  std::string error;
  ASSERT_TRUE(Arvenne::Tools::BuildLocalisation(ReadFile(folder + "LOCALISATION_EN.txt"), 4589, file, error)) << error;
  const std::string stored = ReadFile(folder + "LOCALISATION_EN.QLOC");
  EXPECT_EQ(std::string(file.begin(), file.end()), stored);
}
