// Writes the seed inputs of the fuzzers whose formats the sample data does
// not hold (see tools/fuzz_seed_writer): one folder per fuzzer under OUTPUT,
// each ready to be passed to that fuzzer as its corpus.
//
//   fuzz_seeds OUTPUT
//
// Each file is written to a temporary name and renamed over the old one, so
// a failed run leaves the previous seeds as they were.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "tools/fuzz_seed_writer/fuzz_seed_writer.h"

namespace {

bool MakeFolder(const std::string& path) { return mkdir(path.c_str(), 0755) == 0 || errno == EEXIST; }

bool WriteWhole(const std::string& path, const std::vector<uint8_t>& bytes) {
  const std::string temporary = path + ".tmp" + std::to_string(getpid());
  std::FILE* file = std::fopen(temporary.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed || std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_seeds OUTPUT\n");
    return 2;
  }
  const std::string output = argv[1];
  if (!MakeFolder(output)) {
    std::fprintf(stderr, "fuzz_seeds: cannot make %s\n", output.c_str());
    return 1;
  }
  int count = 0;
  for (const Arvenne::Tools::FuzzSeeds::Seed& seed : Arvenne::Tools::FuzzSeeds::AllSeeds()) {
    const std::string folder = output + "/" + seed.sFuzzer;
    const std::string path = folder + "/" + seed.sName;
    if (!MakeFolder(folder) || !WriteWhole(path, seed.aBytes)) {
      std::fprintf(stderr, "fuzz_seeds: cannot write %s\n", path.c_str());
      return 1;
    }
    ++count;
  }
  std::printf("%d seeds written to %s\n", count, output.c_str());
  return 0;
}
