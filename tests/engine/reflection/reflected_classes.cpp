#include "reflected_classes.h"

QV_DEFINE_MEMBER_REGISTRY(ReflectionTest::Element, "ReflectionTest::Element", Arvenne::Core::MemberRegistry)
QV_DEFINE_MEMBER_REGISTRY(ReflectionTest::Base, "ReflectionTest::Base", Arvenne::Core::MemberRegistry)
QV_DEFINE_MEMBER_REGISTRY(ReflectionTest::Middle, "ReflectionTest::Middle", ReflectionTest::Base)
QV_DEFINE_MEMBER_REGISTRY(ReflectionTest::Derived, "ReflectionTest::Derived", ReflectionTest::Middle)
QV_DEFINE_MEMBER_REGISTRY(ReflectionTest::Other, "ReflectionTest::Other", Arvenne::Core::MemberRegistry)

namespace ReflectionTest {

void Element::DeclareMyMembers(MemberMap& map) {
  map.Add(MakeOffsetMember("Value", &Element::m_iValue));
  map.Add(MakeOffsetMember("Label", &Element::m_sLabel));
}

void Base::DeclareMyMembers(MemberMap& map) {
  map.Add(MakeOffsetMember("Speed", &Base::m_iSpeed));
  map.Add(MakeOffsetMember("Grip", &Base::m_fGrip));
  map.Add(MakeOffsetMember("On", &Base::m_bOn));
  map.Add(MakeOffsetMember("NoHash", &Base::m_iNoHash, MF_NoHash));
  map.Add(MakeOffsetMember("Transient", &Base::m_iTransient, MF_NoSerialize));
  map.Add(MakeOffsetMember("Range", &Base::m_Range));
  map.Add(MakeOffsetMember("Elements", &Base::m_Elements));
  map.Add(MakeOffsetMember("Nested", &Base::m_Nested));
}

void Middle::DeclareMyMembers(MemberMap&) {}

void Derived::DeclareMyMembers(MemberMap& map) {
  map.Add(MakeOffsetMember("Speed", &Derived::m_iSpeedOverride));
  map.Add(MakePropertyMember("Name", &Derived::GetName, &Derived::SetName));
  map.Add(MakeCallbackMember("Reset", &Derived::Press, MF_NoHash | 4));
  map.Add(MakePropertyMember("Laps", &Derived::GetLaps, &Derived::SetLaps));
}

void Other::DeclareMyMembers(MemberMap& map) { map.Add(MakeOffsetMember("Speed", &Other::m_iSpeed)); }

}  // namespace ReflectionTest
