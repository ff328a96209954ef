// Reflected tuning values of the car components: a property bound to one
// field of the component (often inside one of its drive records) whose setter
// clamps by a fixed rule and then lets the component react (copy the value to
// the linked wheels, re-apply a record to the drive, rebuild the vehicle).
//
// The component class C provides
//   void StoreTuning(T* field, const T& value, int followUp);
// which stores and reacts; the traits apply the clamp first. Tuning members
// carry flag 0x200, the flag the vehicle physics files save.
#pragma once

#include <cmath>
#include <cstdint>

#include "engine/core/log.h"
#include "engine/math/vector.h"
#include "engine/reflection/member_makers.h"

namespace Arvenne::Racing {

constexpr uint32_t c_uiTuningMemberFlag = 0x200;
// Tuning members kept out of the property inspector.
constexpr uint32_t c_uiHiddenMemberFlag = 0x8;

// How a tuning setter treats a float.
struct TuningClamp {
  enum Kind : uint8_t { E_AS_IS, E_AT_LEAST, E_RANGE };

  Kind m_eKind = E_AS_IS;
  float m_fLow = 0.0f;
  float m_fHigh = 0.0f;

  static constexpr TuningClamp AsIs() { return {}; }
  static constexpr TuningClamp AtLeast(float low) { return {E_AT_LEAST, low, 0.0f}; }
  static constexpr TuningClamp Range(float low, float high) { return {E_RANGE, low, high}; }

  // The stored value: at least low (a NaN is low); within [low, high] (a NaN
  // is low); as is, but a non-finite value is refused (false).
  bool Apply(float value, float& out) const {
    switch (m_eKind) {
      case E_AT_LEAST:
        out = value >= m_fLow ? value : m_fLow;
        return true;
      case E_RANGE:
        out = value > m_fLow ? (value < m_fHigh ? value : m_fHigh) : m_fLow;
        return true;
      default:
        out = value;
        return std::isfinite(value);
    }
  }
  // Each component; a NaN component becomes the lower bound.
  Math::Vector3 Apply(const Math::Vector3& v) const {
    Math::Vector3 out;
    for (int i = 0; i < 3; ++i) Apply(v[i], out[i]);
    return out;
  }
};

template <class C, class T>
class TuningMemberTraits final : public Core::TypedMemberTraits<T> {
 public:
  using Locate = T* (*)(C&);

  TuningMemberTraits(StringId name, uint32_t flags, Locate locate, TuningClamp clamp, int followUp)
      : Core::TypedMemberTraits<T>(name, flags), m_fnLocate(locate), m_oClamp(clamp), m_iFollowUp(followUp) {}

  void* GetValuePtr(Core::MemberRegistry*) const override { return nullptr; }

 protected:
  T Load(const Core::MemberRegistry* object) const override {
    return *m_fnLocate(*static_cast<C*>(const_cast<Core::MemberRegistry*>(object)));
  }
  void Store(Core::MemberRegistry* object, const T& value) override {
    C& owner = *static_cast<C*>(object);
    T* field = m_fnLocate(owner);
    if constexpr (std::is_same_v<T, float>) {
      float clamped;
      if (!m_oClamp.Apply(value, clamped)) {
        QV_LOG_WARNING(Core::LOG_COMMON, "TuningMemberTraits::Store", "%s: a value that is not finite; kept %g",
                       this->name.c_str(), static_cast<double>(*field));
        return;
      }
      owner.StoreTuning(field, clamped, m_iFollowUp);
    } else if constexpr (std::is_same_v<T, Math::Vector3>) {
      if (m_oClamp.m_eKind == TuningClamp::E_AS_IS && !value.IsValid()) {
        QV_LOG_WARNING(Core::LOG_COMMON, "TuningMemberTraits::Store", "%s: a vector that is not finite; kept",
                       this->name.c_str());
        return;
      }
      owner.StoreTuning(field, m_oClamp.Apply(value), m_iFollowUp);
    } else {
      owner.StoreTuning(field, value, m_iFollowUp);
    }
  }

 private:
  Locate m_fnLocate;
  TuningClamp m_oClamp;
  int m_iFollowUp;
};

// A tuning member of type T at the field `locate` finds (a captureless
// lambda); flags default to 0x200.
template <class C, class T>
Core::MemberTraitsInterface* MakeTuningMember(const char* name, T* (*locate)(C&), TuningClamp clamp, int followUp,
                                              uint32_t flags = c_uiTuningMemberFlag) {
  return QV_NEW(Core::c_uiMemberTraitsTag)
      TuningMemberTraits<C, T>(StringId(name), flags, locate, clamp, followUp);
}

// A switch stored as a 32-bit word of a drive record (0 or 1).
template <class C>
class TuningWordTraits final : public Core::TypedMemberTraits<bool> {
 public:
  using Locate = uint32_t* (*)(C&);

  TuningWordTraits(StringId name, uint32_t flags, Locate locate, int followUp)
      : Core::TypedMemberTraits<bool>(name, flags), m_fnLocate(locate), m_iFollowUp(followUp) {}

  void* GetValuePtr(Core::MemberRegistry*) const override { return nullptr; }

 protected:
  bool Load(const Core::MemberRegistry* object) const override {
    return *m_fnLocate(*static_cast<C*>(const_cast<Core::MemberRegistry*>(object))) != 0;
  }
  void Store(Core::MemberRegistry* object, const bool& value) override {
    C& owner = *static_cast<C*>(object);
    owner.StoreTuning(m_fnLocate(owner), value ? 1u : 0u, m_iFollowUp);
  }

 private:
  Locate m_fnLocate;
  int m_iFollowUp;
};

template <class C>
Core::MemberTraitsInterface* MakeTuningWordMember(const char* name, uint32_t* (*locate)(C&), int followUp,
                                                  uint32_t flags = c_uiTuningMemberFlag) {
  return QV_NEW(Core::c_uiMemberTraitsTag) TuningWordTraits<C>(StringId(name), flags, locate, followUp);
}

}  // namespace Arvenne::Racing
