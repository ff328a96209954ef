// Builds a localisation file (".QLOC") from its UTF-8 text:
//
//     locbuild -n COUNT INPUT.txt OUTPUT.QLOC
//
// COUNT is the number of strings the file holds (the game's key count). The
// output is written beside its final name and renamed over it, so a failed
// run never leaves a broken file.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/loc_writer/loc_writer.h"

int main(int argc, char** argv) {
  if (argc != 5 || std::string(argv[1]) != "-n") {
    std::fprintf(stderr, "usage: %s -n COUNT INPUT.txt OUTPUT.QLOC\n", argv[0]);
    return 2;
  }
  char* end = nullptr;
  const long count = std::strtol(argv[2], &end, 10);
  if (end == nullptr || *end != '\0' || count < 0 || count > 1000000) {
    std::fprintf(stderr, "locbuild: bad count %s\n", argv[2]);
    return 2;
  }
  std::ifstream in(argv[3], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "locbuild: cannot read %s\n", argv[3]);
    return 1;
  }
  std::stringstream text;
  text << in.rdbuf();
  std::vector<uint8_t> file;
  std::string error;
  if (!Arvenne::Tools::BuildLocalisation(text.str(), int32_t(count), file, error)) {
    std::fprintf(stderr, "locbuild: %s: %s\n", argv[3], error.c_str());
    return 1;
  }
  const std::filesystem::path output(argv[4]);
  const std::filesystem::path temporary = output.string() + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    if (!out) {
      std::fprintf(stderr, "locbuild: cannot write %s\n", temporary.c_str());
      return 1;
    }
  }
  std::error_code failure;
  std::filesystem::rename(temporary, output, failure);
  if (failure) {
    std::fprintf(stderr, "locbuild: cannot replace %s: %s\n", output.c_str(), failure.message().c_str());
    std::filesystem::remove(temporary, failure);
    return 1;
  }
  return 0;
}
