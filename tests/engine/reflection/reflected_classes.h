// Small reflected classes shared by the reflection tests: an element class
// for arrays and holders, a base with every kind of member, a middle class
// without members and a derived class that hides one base member and adds
// accessor, callback and dynamic members.
#pragma once

#include <map>
#include <string>

#include "engine/core/ranged_float.h"
#include "engine/reflection/member_makers.h"
#include "engine/reflection/member_registry.h"

namespace ReflectionTest {

using namespace Arvenne;
using namespace Arvenne::Core;

class Element : public MemberRegistry {
  QV_MEMBER_REGISTRY(Element);

 public:
  int m_iValue = 0;
  String m_sLabel;
};

class Base : public MemberRegistry {
  QV_MEMBER_REGISTRY(Base);

 public:
  Base() : m_Elements(MemberRegistryWrapper<Element>::Get()), m_Nested(&m_oNested) { m_oNested.SetIsOnStack(); }

  void OnPropertyModified(const StringId& name, bool flag) override {
    ++m_iNotified;
    m_LastNotified = name;
  }

  int m_iSpeed = 1;
  float m_fGrip = 0.5f;
  bool m_bOn = false;
  int m_iNoHash = 0;     // flag bit 0
  int m_iTransient = 0;  // flag bit 1
  RangedFloat m_Range{1.0f, 0.0f, 2.0f};
  MemberRegistryArray m_Elements;
  Element m_oNested;
  MemberRegistryHolder m_Nested;

  int m_iNotified = 0;
  StringId m_LastNotified;
};

class Middle : public Base {
  QV_MEMBER_REGISTRY(Middle);
};

class Derived : public Middle {
  QV_MEMBER_REGISTRY(Derived);

 public:
  Derived() : m_Laps(MemberRegistryWrapper<Element>::Get()) {}

  const String& GetName() const { return m_sName; }
  MemberRegistryArray GetLaps() const { return m_Laps; }
  void SetLaps(const MemberRegistryArray& laps) { m_Laps = laps; }
  void SetName(const String& name) { m_sName = name; }
  void Press() { ++m_iPressed; }

  void GetDynamicMembers(Array<StringId>* names) const override {
    for (const auto& [name, value] : m_Dynamic) names->push_back(StringId(name.c_str()));
  }
  Variant GetDynamicMemberValue(const StringId& name) const override {
    auto it = m_Dynamic.find(name.c_str());
    return it != m_Dynamic.end() ? it->second : Variant();
  }
  bool SetDynamicMemberValue(const StringId& name, const Variant& value) override {
    m_Dynamic[name.c_str()] = value;
    return true;
  }

  int m_iSpeedOverride = 7;  // hides the base's "Speed"
  String m_sName;
  MemberRegistryArray m_Laps;  // reached through accessors
  int m_iPressed = 0;
  std::map<std::string, Variant> m_Dynamic;
};

// A class of its own, unrelated to Base.
class Other : public MemberRegistry {
  QV_MEMBER_REGISTRY(Other);

 public:
  int m_iSpeed = 1;
};

}  // namespace ReflectionTest

QV_DECLARE_TYPE_INFO(ReflectionTest::Element)
QV_DECLARE_TYPE_INFO(ReflectionTest::Base)
QV_DECLARE_TYPE_INFO(ReflectionTest::Middle)
QV_DECLARE_TYPE_INFO(ReflectionTest::Derived)
QV_DECLARE_TYPE_INFO(ReflectionTest::Other)
