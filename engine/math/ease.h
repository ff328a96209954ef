// Easing functions for interface and camera transitions: a choice among the
// usual polynomial and bounce curves, picked by name in data files and
// editors, mapping a time in [tStart, tEnd] onto a value in [from, to].
#pragma once

#include <cstdint>

#include "engine/core/string.h"
#include "engine/core/string_enumeration.h"
#include "engine/core/type_info.h"

namespace Arvenne::Math {

class Ease {
 public:
  class EType : public Core::StaticStringEnum<EType> {
   public:
    enum Value : int {
      Linear, QuadIn, QuadOut, QuadInOut, CubicIn, CubicOut, CubicInOut,
      QuintIn, QuintOut, QuintInOut, BounceIn, BounceOut, BounceInOut, TheEnd
    };
    // Scripts know the kinds by this name.
    static constexpr const char* c_pClassName = "EType";

    EType() = default;
    EType(Value value) : StaticStringEnum(static_cast<int>(value)) {}  // NOLINT
    explicit EType(int value) : StaticStringEnum(value) {}
    EType(const EType&) = default;
    EType& operator=(const EType&) = default;
    // Takes the value of any other enumeration (its current entry's value,
    // or its position when it has no entry).
    EType& operator=(const Core::StringEnumeration& other);
    Value Get() const { return static_cast<Value>(GetIntValue()); }

    // The table needs no start-up check: its values are its positions.
    static void CheckSimpleStringEnum() {}
    static const bool ms_EnumChecker;

    // The name table, "Linear" to "Bounce InOut" and its closing row.
    static const Core::StringEnumerator* GetStart();
    static uint32_t GetCount();
  };

  Ease() = default;
  explicit Ease(EType type) : m_eType(type) {}
  Ease(const Ease& other) : m_eType(other.m_eType) {}
  Ease& operator=(const Ease& other) = default;
  virtual const TYPE_INFO* GetTypeInfo() const;
  virtual uint32_t SizeOf() const { return sizeof(Ease); }
  virtual ~Ease() = default;

  // from + (to - from) * f(p), p the position of t in [tStart, tEnd] clamped
  // to [0, 1]; an unknown type blends linearly.
  static float GetEase(EType type, float t, float from, float to, float tStart, float tEnd);
  float GetEase(float t, float from, float to, float tStart, float tEnd) const {
    return GetEase(m_eType, t, from, to, tStart, tEnd);
  }

  EType GetType() const { return m_eType; }
  void SetType(EType type) { m_eType = type; }

 protected:
  // The bouncing parabolas on [0, 1]: four arcs meeting 0 at 4/11, 8/11, 0.9
  // and rising to 1 at x = 1.
  static float Bounce(float x);

 private:
  EType m_eType;
};

// The type's name ("Quad InOut"); reading takes a name of the table.
bool SerializeEase(const Ease& ease, String& out);
bool DeserializeEase(Ease& ease, const char* text);

}  // namespace Arvenne::Math

namespace Arvenne::Core {
template <>
const TYPE_INFO* TypeInfoTraits<Math::Ease>::GetTypeInfo();
}  // namespace Arvenne::Core
