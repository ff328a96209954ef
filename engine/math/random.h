// The engine's general random number source: one process-wide SFMT-19937
// generator (SIMD-oriented Fast Mersenne Twister). It is not synchronised:
// draw from one thread at a time. Simulation code that must replay takes its
// own seeded generator rather than this one.
#pragma once

#include <cstdint>

namespace Arvenne::Math {

void init_gen_rand(uint32_t uiSeed);
void init_by_array(const uint32_t* pKey, int iLength);
uint32_t gen_rand32();
// Expects an even read index, as left by seeding, a fill or a 64-bit draw.
uint64_t gen_rand64();
// Bulk fills: iSize a multiple of 4 (of 2 for the 64-bit form) and at least 624
// (312) values; the next single draw regenerates the state. A size outside
// those bounds is refused with a logged error and nothing written.
void fill_array32(uint32_t* pArray, int iSize);
void fill_array64(uint64_t* pArray, int iSize);
const char* get_idstring();

}  // namespace Arvenne::Math
