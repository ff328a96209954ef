// Lock-free counters shared between threads. Each operation is one locked
// instruction and a full barrier; the plain read and write exist so that code
// touching the same word reads uniformly (and race detectors see atomics).
#pragma once

#include <cstdint>

namespace Arvenne::Core {

// Returns the new value.
inline uint32_t InterlockIncrement(volatile uint32_t* value) {
  return __atomic_add_fetch(value, 1u, __ATOMIC_SEQ_CST);
}

// Returns the new value.
inline uint32_t InterlockDecrement(volatile uint32_t* value) {
  return __atomic_sub_fetch(value, 1u, __ATOMIC_SEQ_CST);
}

// Stores `exchange` and returns the previous value.
inline uint32_t InterlockSwap32(volatile uint32_t* value, uint32_t exchange) {
  return __atomic_exchange_n(value, exchange, __ATOMIC_SEQ_CST);
}

// Stores `exchange` only when the current value equals `comparand`; returns the
// value found either way. The comparand comes before the exchange value.
inline uint32_t InterlockCompareAndSwap32(volatile uint32_t* value, uint32_t comparand,
                                          uint32_t exchange) {
  uint32_t expected = comparand;
  __atomic_compare_exchange_n(value, &expected, exchange, false, __ATOMIC_SEQ_CST,
                              __ATOMIC_SEQ_CST);
  return expected;
}

inline uint32_t InterlockRead32(const volatile uint32_t* value) {
  return __atomic_load_n(value, __ATOMIC_RELAXED);
}

inline void InterlockWrite32(volatile uint32_t* value, uint32_t newValue) {
  __atomic_store_n(value, newValue, __ATOMIC_RELAXED);
}

}  // namespace Arvenne::Core
