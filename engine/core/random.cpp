#include "engine/core/random.h"

#include <bit>
#include <cstdio>
#include <ctime>

namespace Arvenne::Core {

constinit Random Random::s_oInstance;

namespace {

// One step above 2^-24, so that the largest 24-bit draw maps to 1 and scales
// to a full byte.
const float c_fUnitScale = std::bit_cast<float>(0x33800001u);

const bool g_bInstanceSeeded = [] {
  Random::s_oInstance.SetState(static_cast<uint64_t>(std::time(nullptr)));
  return true;
}();

uint64_t RandomByte(Random& generator) {
  return static_cast<uint64_t>(static_cast<uint32_t>(generator.NextFloat() * 255.0f)) & 0xFFu;
}

}  // namespace

float Random::ToUnitFloat(uint64_t state) {
  return static_cast<float>(static_cast<uint32_t>(state) >> 8) * c_fUnitScale;
}

uint64_t Random::MakeUniqueId(uint64_t seconds, Random& generator) {
  uint64_t id = (seconds & 0xFFFFFFFFFFFFull) << 8;
  id |= RandomByte(generator) << 56;
  id |= RandomByte(generator) << 48;
  id |= RandomByte(generator);
  return id;
}

bool Random::UniqueId(char* text, size_t size) {
  if (text == nullptr || size <= c_uiUniqueIdLength) return false;
  const uint64_t id = MakeUniqueId(static_cast<uint64_t>(std::time(nullptr)), s_oInstance);
  std::snprintf(text, size, "0x%08X%08X", static_cast<unsigned>(id >> 32), static_cast<unsigned>(id));
  return true;
}

void Random::UniqueId(Basic_string<char>& text) {
  char buffer[c_uiUniqueIdLength + 1];
  UniqueId(buffer, sizeof buffer);
  text = buffer;
}

}  // namespace Arvenne::Core
