// Arbitrary text read as an object description by both XML readers and
// applied to a reflected object whose members nest arrays of their own
// class: a damaged description must give failures or be ignored, never a
// crash, an over-read or a runaway allocation. What was applied must write
// out and read back into an object of the same content.
#include <tinyxml.h>

#include <cstdint>
#include <cstdlib>

#include "engine/core/ranged_float.h"
#include "engine/core/log.h"
#include "engine/core/xml_parser.h"
#include "engine/reflection/member_makers.h"
#include "engine/reflection/member_registry_desc.h"
#include "engine/reflection/member_registry_serializer.h"

using namespace Arvenne;
using namespace Arvenne::Core;

namespace {

class Sample : public MemberRegistry {
  QV_MEMBER_REGISTRY(Sample);

 public:
  Sample() : m_Children(MemberRegistryWrapper<Sample>::Get()) {}
  int m_iCount = 0;
  float m_fRatio = 0.0f;
  String m_sName;
  RangedFloat m_Range;
  MemberRegistryArray m_Children;
};

}  // namespace

QV_DEFINE_MEMBER_REGISTRY(Sample, "Fuzz::Sample", Arvenne::Core::MemberRegistry)

void Sample::DeclareMyMembers(MemberMap& map) {
  map.Add(MakeOffsetMember("Count", &Sample::m_iCount));
  map.Add(MakeOffsetMember("Ratio", &Sample::m_fRatio));
  map.Add(MakeOffsetMember("Name", &Sample::m_sName));
  map.Add(MakeOffsetMember("Range", &Sample::m_Range));
  map.Add(MakeOffsetMember("Children", &Sample::m_Children));
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  UserLogCallback = nullptr;  // parse errors are expected by the thousand
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 0x10000) return 0;
  const String text(reinterpret_cast<const char*>(data), size);
  XMLParser tiny;
  RapidXMLParser rapid;
  rapid.SetFatalErrors(false);
  MemberRegistryDesc tinyDesc, rapidDesc;
  if (rapid.ReadFromString(text) == 0) rapidDesc.DeserializeFromXml(rapid.SelectNodeByPath("props"));
  if (tiny.ReadFromString(text.c_str()) != 0 ||
      tinyDesc.DeserializeFromXml(tiny.GetDocument().FirstChildElement("props")) != 0)
    return 0;

  SerializationContext context;
  Sample object;
  object.Deserialize(context, &rapidDesc);
  object.Deserialize(context, &tinyDesc);
  MemberRegistryDesc again;
  object.Serialize(context, again, nullptr);
  Sample copy;
  copy.Deserialize(context, &again);
  if (copy.GenerateHash64(context, 0) != object.GenerateHash64(context, 0)) std::abort();
  return 0;
}
