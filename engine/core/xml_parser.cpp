// The DOM reader over TinyXML. The library has no allocation hooks of its
// own; its nodes come through the global operator new, which already routes
// through the engine allocator.
#include "engine/core/xml_parser.h"

#include <tinyxml.h>

#include <cstring>

#include "engine/core/array.h"
#include "engine/core/log.h"
#include "engine/core/result.h"
#include "engine/core/string_functions.h"
#include "engine/core/string_reader.h"
#include "engine/core/xml_nesting.h"
#include "engine/memory/memory.h"

namespace Arvenne::Core {

void* TinyXMLAlloc(size_t size) { return QV_ALLOC(size, 16, Memory::MakeTag(Memory::OT_XML)); }

void TinyXMLFree(void* block) { Memory::FreeAlignedInfo(block); }

namespace {

// The element reached by a dotted path, or null.
const TiXmlElement* FindByDottedPath(const TiXmlDocument& document, const char* path) {
  if (!path) return nullptr;
  const TiXmlNode* node = &document;
  const char* segment = path;
  for (;;) {
    const char* dot = std::strchr(segment, '.');
    const size_t length = dot ? size_t(dot - segment) : std::strlen(segment);
    const TiXmlElement* found = nullptr;
    for (const TiXmlElement* e = node->FirstChildElement(); e; e = e->NextSiblingElement()) {
      const char* name = e->Value();
      if (std::strncmp(name, segment, length) == 0 && name[length] == '\0') {
        found = e;
        break;
      }
    }
    if (!found) return nullptr;
    if (!dot) return found;
    node = found;
    segment = dot + 1;
  }
}

const char* ElementName(const TiXmlElement* element) { return element->Value() ? element->Value() : ""; }

}  // namespace

XMLParser::XMLParser() : m_pDocument(QV_NEW(Memory::MakeTag(Memory::OT_XML)) TiXmlDocument()) {}

XMLParser::~XMLParser() {
  m_pDocument->Clear();
  delete m_pDocument;
}

int XMLParser::ReadFromString(const char* text, const char* name) {
  return Parse(text, text ? std::strlen(text) : 0, name, LOG_ERROR, c_iResultFail);
}

int XMLParser::Parse(const char* text, size_t length, const char* name, int level, int failure) {
  if (GetXmlParseBufferSize(length) > size_t(INT32_MAX)) return failure;
  Array<char, 0, Memory::OT_CoreLib> buffer(static_cast<int>(GetXmlParseBufferSize(length)));
  FillXmlParseBuffer(buffer.data(), text, length);

  m_pDocument->Clear();
  m_pDocument->ClearError();
  m_bLoaded = false;
  if (!IsXmlNestingWithin(buffer.data())) {
    QV_LOG(level, LOG_COMMON, "XMLParser::ReadFile",
           "Failed to parse an XML file (%s(%d,%d)). TinyXML returned the following error : %s.", name ? name : "", 0,
           0, "elements nested too deeply");
    return failure;
  }
  m_pDocument->Parse(buffer.data());
  m_bLoaded = !m_pDocument->Error();
  if (!m_bLoaded) {
    QV_LOG(level, LOG_COMMON, "XMLParser::ReadFile",
           "Failed to parse an XML file (%s(%d,%d)). TinyXML returned the following error : %s.", name ? name : "",
           m_pDocument->ErrorRow() + 1, m_pDocument->ErrorCol() + 1, m_pDocument->ErrorDesc());
    return failure;
  }
  return c_iResultOk;
}

const char* XMLParser::GetStringValue(const char* path) const {
  const TiXmlElement* element = FindByDottedPath(*m_pDocument, path);
  const TiXmlNode* child = element ? element->FirstChild() : nullptr;
  return child ? child->Value() : nullptr;
}

bool XMLParser::IsNodeExisting(const char* path) const { return FindByDottedPath(*m_pDocument, path) != nullptr; }

int XMLParser::GetIntValue(const char* path, int& out) const {
  const char* text = GetStringValue(path);
  if (!text) return c_iResultFail;
  // As the C library's atoi, without its undefined overflow: text that is
  // no number gives 0, a number too large saturates.
  int value = 0;
  if (!StringReader::ReadInt32(value, &text)) value = 0;
  out = value;
  return c_iResultOk;
}

int XMLParser::GetFloatValue(const char* path, float& out) const {
  const char* text = GetStringValue(path);
  if (!text) return c_iResultFail;
  StringReader::ReadFloat(out, &text);
  return c_iResultOk;
}

String XMLParser::GetLineNumberString(const TiXmlElement* element) {
  return Sprintf("XML parsing - line %d : ", element->Row() + 1);
}

namespace {

void LogMissingAttribute(const TiXmlElement* element, const char* name) {
  QV_LOG_ERROR(LOG_COMMON, "XMLParser::GetRequiredAttribute", "%sthe \"%s\" element has no \"%s\" attribute.",
               XMLParser::GetLineNumberString(element).c_str(), ElementName(element), name);
}

int ReadBoolAttribute(const TiXmlElement* element, const char* name, const char* text, bool& out) {
  const String lowered = ToLower(String(text));
  if (lowered == "true" || lowered == "false") {
    out = lowered == "true";
    return c_iResultOk;
  }
  QV_LOG_ERROR(LOG_COMMON, "XMLParser::GetRequiredAttribute",
               "%sthe value of the attribute \"%s\" should be either \"true\" or \"false\".",
               XMLParser::GetLineNumberString(element).c_str(), name);
  return c_iResultFail;
}

}  // namespace

int XMLParser::GetRequiredAttribute(const TiXmlElement* element, const char* name, int& out) {
  const char* text = element->Attribute(name);
  if (!text) {
    LogMissingAttribute(element, name);
    return c_iResultFail;
  }
  StringReader::ReadInt32(out, &text);
  return c_iResultOk;
}

int XMLParser::GetRequiredAttribute(const TiXmlElement* element, const char* name, float& out) {
  const char* text = element->Attribute(name);
  if (!text) {
    LogMissingAttribute(element, name);
    return c_iResultFail;
  }
  StringReader::ReadFloat(out, &text);
  return c_iResultOk;
}

int XMLParser::GetRequiredAttribute(const TiXmlElement* element, const char* name, bool& out) {
  const char* text = element->Attribute(name);
  if (!text) {
    LogMissingAttribute(element, name);
    return c_iResultFail;
  }
  return ReadBoolAttribute(element, name, text, out);
}

int XMLParser::GetRequiredAttribute(const TiXmlElement* element, const char* name, const char*& out,
                                    bool allowEmpty) {
  out = element->Attribute(name);
  if (!out) {
    LogMissingAttribute(element, name);
    return c_iResultFail;
  }
  if (!allowEmpty && !*out) {
    QV_LOG_ERROR(LOG_COMMON, "XMLParser::GetRequiredAttribute", "%sthe \"%s\" attribute is empty.",
                 GetLineNumberString(element).c_str(), name);
    return c_iResultFail;
  }
  return c_iResultOk;
}

int XMLParser::GetOptionalAttribute(const TiXmlElement* element, const char* name, int& out) {
  const char* text = element->Attribute(name);
  if (text) StringReader::ReadInt32(out, &text);
  return c_iResultOk;
}

int XMLParser::GetOptionalAttribute(const TiXmlElement* element, const char* name, float& out) {
  const char* text = element->Attribute(name);
  if (text) StringReader::ReadFloat(out, &text);
  return c_iResultOk;
}

int XMLParser::GetOptionalAttribute(const TiXmlElement* element, const char* name, const char*& out) {
  out = element->Attribute(name);
  return c_iResultOk;
}

int XMLParser::GetOptionalBooleanAttribute(const TiXmlElement* element, const char* name, bool& out) {
  const char* text = element->Attribute(name);
  if (!text) {
    out = false;
    return c_iResultOk;
  }
  return ReadBoolAttribute(element, name, text, out);
}

int XMLParser::GetChild(const TiXmlElement* element, const char* name, const TiXmlElement*& out) {
  out = element->FirstChildElement(name);
  return out ? c_iResultOk : c_iResultFail;
}

int XMLParser::GetRequiredChild(const TiXmlElement* element, const char* name, const TiXmlElement*& out) {
  if (GetChild(element, name, out) == c_iResultOk) return c_iResultOk;
  QV_LOG_ERROR(LOG_COMMON, "XMLParser::GetRequiredChild", "%sthe \"%s\" element has no \"%s\" child.",
               GetLineNumberString(element).c_str(), ElementName(element), name);
  return c_iResultFail;
}

}  // namespace Arvenne::Core
