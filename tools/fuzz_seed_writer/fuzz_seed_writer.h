// Valid inputs for the fuzzers of binary formats that the sample data does not
// hold: cooked collision meshes, physics chunks, physical materials and the
// spline fuzzer's byte script. A fuzzer that starts from inputs its reader
// accepts reaches the deep parts of the reader at once instead of spending
// its first hours guessing a header. Each seed is named and lists the fuzzer
// (fuzz/<fuzzer>.cpp) that takes it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Arvenne::Tools::FuzzSeeds {

struct Seed {
  std::string sFuzzer;  // the fuzzer's program name
  std::string sName;    // the seed's file name
  std::vector<uint8_t> aBytes;
};

// A cooked convex hull (a cube) and a cooked triangle mesh (a ramp), as the
// engine cooks them at run time.
std::vector<Seed> CookedMeshSeeds();
// One chunk for each of the physics chunk fuzzer's seven readers: the first
// byte picks the reader, the rest is the chunk body.
std::vector<Seed> PhysicsChunkSeeds();
// Material files of the old and the current layout: bare bodies and whole
// files behind the common resource header.
std::vector<Seed> MaterialSeeds();
// Byte scripts of the spline fuzzer: an open road, a closed loop, a climb
// with anchors at both ends.
std::vector<Seed> SplineSeeds();

std::vector<Seed> AllSeeds();

}  // namespace Arvenne::Tools::FuzzSeeds
