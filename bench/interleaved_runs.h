// Start-up shared by the benchmark programs that print a ratio to a reference
// measured in the same run.
#pragma once

#include <benchmark/benchmark.h>

#include <vector>

namespace Arvenne::Bench {

// Runs of the measured code and its reference alternate in random order, so
// load from other work on the machine falls on both alike.
inline void InitializeInterleaved(int argc, char** argv) {
  static char interleave[] = "--benchmark_enable_random_interleaving=true";
  static std::vector<char*> args;
  args.assign(argv, argv + argc);
  args.insert(args.begin() + 1, interleave);
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
}

}  // namespace Arvenne::Bench
