// Feeds arbitrary bytes to the SPLINES.SSB reader of the level baker. A
// damaged file must give a failure or partial lists, never a crash, an
// over-read, a leak or an allocation the file cannot back. The first byte
// picks the byte order: even bytes give a little-endian file (the rest
// follows "ENDI"), odd ones a byte-swapped one.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/log.h"
#include "engine/game/level_baker.h"

using namespace Arvenne;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool s_bQuiet = [] {
    UserLogCallback = nullptr;
    return true;
  }();
  (void)s_bQuiet;
  if (size == 0 || size > 0xFFFFFF) return 0;
  std::string bytes = (data[0] & 1) == 0 ? std::string("ENDI") : std::string("IDNE");
  bytes.append(reinterpret_cast<const char*>(data + 1), size - 1);
  Array<Game::SplineAtomBudget> budgets;
  Array<Game::BakedSplineInstancer> instancers;
  Game::LevelBaker::ParseSplinesFile(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), "COMMON:/FUZZ",
                                     Math::Vector3(1.0f, 2.0f, 3.0f), budgets, instancers);
  return 0;
}
