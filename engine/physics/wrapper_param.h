// Arvenne::Physics::WrapperParam - an optional parameter of a physics
// description: a value, whether it was ever assigned, and a switch that makes
// readers take their own fallback instead.
//
// Descriptions are filled piecemeal (from files, components, code), so a
// reader never trusts a value nobody set: GetIfValid hands back the caller's
// fallback and says so in the log. A parameter deliberately left to the
// fallback (the use-fallback switch) reads silently.
#pragma once

#include "engine/math/matrix.h"

namespace Arvenne::Physics {

namespace Detail {
// Logs the one warning of an unset parameter; `function` names the instance.
void LogInvalidParameter(const char* function);

template <class T>
struct WrapperParamName;
template <>
struct WrapperParamName<float> {
  static constexpr const char* c_pFunction = "Arvenne::Physics::WrapperParam<float>::GetIfValid";
};
template <>
struct WrapperParamName<bool> {
  static constexpr const char* c_pFunction = "Arvenne::Physics::WrapperParam<bool>::GetIfValid";
};
template <>
struct WrapperParamName<Math::Matrix44> {
  static constexpr const char* c_pFunction = "Arvenne::Physics::WrapperParam<Arvenne::Math::Matrix44>::GetIfValid";
};
}  // namespace Detail

template <class T>
class WrapperParam {
 public:
  WrapperParam() : m_xValue() {}
  // An assigned parameter.
  WrapperParam(const T& value) : m_xValue(value), m_bValid(true) {}  // NOLINT: reads like the value
  WrapperParam(const WrapperParam&) = default;
  WrapperParam& operator=(const WrapperParam&) = default;
  virtual ~WrapperParam() = default;

  WrapperParam& operator=(const T& value) {
    Set(value);
    return *this;
  }

  // The stored value when it was assigned and readers are not told to use
  // their fallback; the fallback otherwise (an unassigned parameter logs).
  virtual const T& GetIfValid(const T& fallback) const {
    if (!m_bValid) {
      Detail::LogInvalidParameter(Detail::WrapperParamName<T>::c_pFunction);
      return fallback;
    }
    return m_bUseFallback ? fallback : m_xValue;
  }

  void Set(const T& value) {
    m_xValue = value;
    m_bValid = true;
  }
  // Back to "never assigned".
  void Invalidate() { m_bValid = false; }
  bool IsValid() const { return m_bValid; }
  void SetUseFallback(bool useFallback) { m_bUseFallback = useFallback; }
  bool GetUseFallback() const { return m_bUseFallback; }
  // The stored value as it is, assigned or not.
  const T& GetRaw() const { return m_xValue; }

 private:
  T m_xValue;
  bool m_bValid = false;
  bool m_bUseFallback = false;
};

}  // namespace Arvenne::Physics
