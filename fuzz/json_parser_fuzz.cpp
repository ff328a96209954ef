// Feeds arbitrary text to the in-place JSON reader through the document
// parser, then walks the tree with the typed look-ups.
#include <cstdint>
#include <string>

#include "engine/core/json/json_parser.h"
#include "engine/core/log.h"

namespace {

namespace Json = Arvenne::Core::Json;
using Arvenne::Core::JsonParser;

void Walk(const Json::Value& value, int depth) {
  if (depth > 64) return;
  if (value.GetTag() == Json::VT_Object) {
    for (const Json::Member* m = value.GetFirstMember(); m; m = m->pNext) {
      bool b;
      double d;
      float f;
      int i;
      Arvenne::String s;
      Arvenne::WString w;
      char buffer[8];
      tm t{};
      JsonParser::KeyValueAsBool(b, m->pKey, value);
      JsonParser::KeyValueAsDouble(d, m->pKey, value);
      JsonParser::KeyValueAsFloat(f, m->pKey, value);
      JsonParser::KeyValueAsInt(i, m->pKey, value);
      JsonParser::KeyValueAsString(s, m->pKey, value);
      JsonParser::KeyValueAsString(buffer, sizeof buffer, m->pKey, value);
      JsonParser::KeyValueAsString16(w, m->pKey, value);
      JsonParser::KeyValueAsTime(t, m->pKey, value);
      JsonParser::KeyValueAsArray(m->pKey, value);
      if (const Json::Member* o = JsonParser::KeyValueAsObject(m->pKey, value)) Walk(o->value, depth + 1);
      Walk(m->value, depth + 1);
    }
  } else if (value.GetTag() == Json::VT_Array) {
    for (const Json::Element* e = value.GetFirstElement(); e; e = e->pNext) Walk(e->value, depth + 1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Arvenne::UserLogCallback = nullptr;  // syntax warnings are expected by the thousand
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  JsonParser parser;
  if (parser.ReadFromString(text.c_str()) == 0) Walk(parser.GetRootObject(), 0);
  return 0;
}
