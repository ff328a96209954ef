// Feeds arbitrary text to both XML readers; neither may crash, read outside
// the input, overflow the stack or let a library error escape.
#include <cstdint>
#include <string>

#include "engine/core/log.h"
#include "engine/core/xml_parser.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Arvenne::UserLogCallback = nullptr;  // parse errors are expected by the thousand
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);

  Arvenne::Core::XMLParser dom;
  if (dom.ReadFromString(text.c_str()) == 0) {
    int i = 0;
    float f = 0;
    dom.GetIntValue("a.b", i);
    dom.GetFloatValue("a.b.c", f);
    dom.IsNodeExisting("a");
  }

  Arvenne::Core::RapidXMLParser rapid;
  if (rapid.ReadFromString(Arvenne::String(text.c_str(), text.size())) == 0) {
    if (Arvenne::Core::RapidXMLParser::Node* node = rapid.SelectNodeByPath("a/b")) {
      int i;
      float f;
      bool b;
      Arvenne::Core::RapidXMLParser::GetRequiredAttribute(node, "i", i);
      Arvenne::Core::RapidXMLParser::GetRequiredAttribute(node, "f", f);
      Arvenne::Core::RapidXMLParser::GetRequiredAttribute(node, "b", b);
    }
  }
  return 0;
}
