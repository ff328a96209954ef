// Element type for container tests: counts its constructions, copies, moves
// and destructions, so a test can tell that every element built was destroyed
// exactly once and which way a container relocated its elements.
#pragma once

namespace Arvenne::Test {

struct Counters {
  int constructed = 0;  // every constructor, copies and moves included
  int copied = 0;
  int moved = 0;
  int destroyed = 0;
  int Live() const { return constructed - destroyed; }
};

inline Counters g_xCounters;

// NothrowMove picks whether containers may move the element when they
// relocate it; without it they have to copy.
template <bool NothrowMove>
class CountedT {
 public:
  CountedT() : m_iValue(0) { ++g_xCounters.constructed; }
  CountedT(int value) : m_iValue(value) { ++g_xCounters.constructed; }  // NOLINT: implicit on purpose
  CountedT(const CountedT& other) : m_iValue(other.m_iValue) {
    ++g_xCounters.constructed;
    ++g_xCounters.copied;
  }
  CountedT(CountedT&& other) noexcept(NothrowMove) : m_iValue(other.m_iValue) {
    other.m_iValue = -1;
    ++g_xCounters.constructed;
    ++g_xCounters.moved;
  }
  CountedT& operator=(const CountedT& other) {
    m_iValue = other.m_iValue;
    return *this;
  }
  CountedT& operator=(CountedT&& other) noexcept(NothrowMove) {
    m_iValue = other.m_iValue;
    other.m_iValue = -1;
    return *this;
  }
  ~CountedT() {
    ++g_xCounters.destroyed;
    m_iValue = -2;
  }

  int Value() const { return m_iValue; }
  friend bool operator==(const CountedT& a, const CountedT& b) { return a.m_iValue == b.m_iValue; }
  friend bool operator==(const CountedT& a, int b) { return a.m_iValue == b; }

 private:
  int m_iValue;
};

using Counted = CountedT<true>;
using CountedMayThrowMove = CountedT<false>;

}  // namespace Arvenne::Test
