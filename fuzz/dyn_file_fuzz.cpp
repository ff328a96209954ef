// Feeds arbitrary text to the vehicle physics file reader: a DYN file is XML
// whose "InstanceOf" names the file it inherits from and whose component
// elements (the car's, and each wheel actor's) hold a "props" list of named
// values. Every element at every depth is read into a component description
// as the loader reads it; a damaged file must give a failure or a partial
// description, never a crash, an over-read or a description that loses a
// property it took. Seeds: data/COMMON/VEHICLES/SAMPLE_RALLY/*.DYN.
#include <tinyxml.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/core/log.h"
#include "engine/core/xml_parser.h"
#include "engine/gameservices/component.h"
#include "racing/vehicle/vehicle_physic_editor.h"

using namespace Arvenne;

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

// Bounded so that a deeply nested file cannot drive the walk off the stack.
constexpr int c_iMaxDepth = 64;

void ReadElements(const TiXmlElement* element, int depth) {
  for (; element != nullptr && depth < c_iMaxDepth; element = element->NextSiblingElement()) {
    GameServices::ComponentDesc desc;
    const bool read = Racing::Tz5VehiclePhysicEditor::DeserializeComponentDescFromXml(desc, *element);
    if (read) {
      // Every named prop of the element is in the description (the last of
      // a repeated name counts).
      using Desc = Core::MemberRegistryDesc;
      const TiXmlElement* props = element->FirstChildElement(Desc::S_XML_MEMBER_PROPERTY_LIST_NODE);
      Check(props != nullptr);
      for (const TiXmlElement* prop = props->FirstChildElement(Desc::S_XML_MEMBER_PROPERTY_NODE); prop != nullptr;
           prop = prop->NextSiblingElement(Desc::S_XML_MEMBER_PROPERTY_NODE))
        if (const char* name = prop->Attribute(Desc::S_XML_MEMBER_PROPERTY_NAME_ATTRIBUTE))
          Check(desc.GetProperty(StringId(name)) != nullptr);
    }
    ReadElements(element->FirstChildElement(), depth + 1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  UserLogCallback = nullptr;  // damaged files are logged by the thousand
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 20) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  Core::XMLParser xml;
  if (xml.ReadFromString(text.c_str()) != 0) return 0;
  const TiXmlDocument& doc = xml.GetDocument();
  if (const TiXmlElement* instance = doc.FirstChildElement("InstanceOf")) {
    const char* value = instance->Attribute("value");
    const String ancestor = Racing::Tz5VehiclePhysicEditor::NormaliseAncestorPath(String(value != nullptr ? value : ""));
    Check(ancestor.find("RUNTIME:") != 0);
  }
  ReadElements(doc.FirstChildElement(), 0);
  return 0;
}
