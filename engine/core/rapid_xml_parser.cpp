// The in-place reader over rapidxml. The library is built without
// exceptions: it reports errors through parse_error_handler, which the engine
// supplies. The handler logs the error and then unwinds out of the library
// with a private exception that Parse catches, because the library cannot
// carry on safely after an error (it would read on past the bad spot).
#define RAPIDXML_NO_EXCEPTIONS
#include <rapidxml/rapidxml.hpp>

#include <cstring>
#include <new>

#include "engine/core/log.h"
#include "engine/core/result.h"
#include "engine/core/string_reader.h"
#include "engine/core/xml_nesting.h"
#include "engine/core/xml_parser.h"
#include "engine/memory/memory.h"

namespace Arvenne::Core {

namespace {

using Document = rapidxml::xml_document<char>;
static_assert(sizeof(Document) <= 0x10000 + 256 && alignof(Document) <= 16);

// Per-thread parse state: the current fatal-errors mode and whether the
// handler was called, so parsers on different threads never disturb each
// other.
thread_local bool s_bFatalErrors = true;
thread_local bool s_bErrorRaised = false;

struct ParseAborted {};

void* PoolAlloc(std::size_t size) {
  void* block = TinyXMLAlloc(size);
  if (!block) throw std::bad_alloc();  // the pool must never see null
  return block;
}

}  // namespace

}  // namespace Arvenne::Core

void rapidxml::parse_error_handler(const char* what, void* where) {
  using namespace Arvenne::Core;
  QV_LOG(s_bFatalErrors ? LOG_ERROR : LOG_WARNING, LOG_COMMON, "rapidxml::parse_error_handler", "xml error: %s",
         what);
  s_bErrorRaised = true;
  throw ParseAborted();
}

namespace Arvenne::Core {

namespace {

Document& Doc(unsigned char* storage) { return *std::launder(reinterpret_cast<Document*>(storage)); }
const Document& Doc(const unsigned char* storage) {
  return *std::launder(reinterpret_cast<const Document*>(storage));
}

}  // namespace

RapidXMLParser::RapidXMLParser() {
  Document* document = new (m_aDocument) Document();
  document->set_allocator(PoolAlloc, TinyXMLFree);
}

RapidXMLParser::~RapidXMLParser() {
  if (m_bOpened) CloseFile();
  if (m_pText) QV_FREE(m_pText);
  Doc(m_aDocument).~Document();
}

void RapidXMLParser::CloseFile() {
  Document& document = Doc(m_aDocument);
  document.remove_all_nodes();
  document.remove_all_attributes();
  document.clear();
  if (m_pText) QV_FREE(m_pText);
  m_pText = nullptr;
  m_bOpened = false;
}

int RapidXMLParser::ReadFromString(const Basic_string<char>& text) { return Parse(text.data(), text.size()); }

int RapidXMLParser::Parse(const char* data, size_t size) {
  // The nodes of an earlier document point into the old text.
  CloseFile();
  if (size > SIZE_MAX - GetXmlParseBufferSize(0)) return c_iResultFail;
  m_pText = static_cast<char*>(QV_ALLOC(GetXmlParseBufferSize(size), 16, Memory::MakeTag(Memory::OT_XML)));
  if (!m_pText) return c_iResultFail;
  FillXmlParseBuffer(m_pText, data, size);

  if (!IsXmlNestingWithin(m_pText)) {
    QV_LOG(m_bFatalErrors ? LOG_ERROR : LOG_WARNING, LOG_COMMON, "RapidXMLParser::ReadFile", "xml error: %s",
           "elements nested too deeply");
    CloseFile();
    return c_iResultFail;
  }

  s_bFatalErrors = m_bFatalErrors;
  s_bErrorRaised = false;
  try {
    Doc(m_aDocument).parse<rapidxml::parse_default>(m_pText);
  } catch (const ParseAborted&) {
  } catch (const std::bad_alloc&) {
    QV_LOG(m_bFatalErrors ? LOG_ERROR : LOG_WARNING, LOG_COMMON, "RapidXMLParser::ReadFile", "xml error: %s",
           "out of memory");
    s_bErrorRaised = true;
  }
  s_bFatalErrors = true;
  if (s_bErrorRaised) {
    s_bErrorRaised = false;
    CloseFile();
    return c_iResultFail;
  }
  m_bOpened = true;
  return c_iResultOk;
}

RapidXMLParser::Node* RapidXMLParser::SelectNodeByPath(const char* path) const {
  // The document is the root node of every path.
  return SelectNodeByPath(const_cast<Document*>(&Doc(m_aDocument)), path);
}

RapidXMLParser::Node* RapidXMLParser::SelectNodeByPath(Node* node, const char* path) {
  constexpr size_t c_uiMaxSegment = 1022;
  if (!node || !path) return nullptr;
  const char* segment = path;
  while (*segment) {
    const char* slash = std::strchr(segment, '/');
    const size_t length = slash ? size_t(slash - segment) : std::strlen(segment);
    if (length == 0 || length > c_uiMaxSegment) return nullptr;
    node = node->first_node(segment, length, true);
    if (!node) return nullptr;
    if (!slash) break;
    segment = slash + 1;
  }
  return node;
}

namespace {

const rapidxml::xml_attribute<char>* RequiredAttribute(const RapidXMLParser::Node* node, const char* name) {
  const rapidxml::xml_attribute<char>* attribute = node->first_attribute(name);
  if (!attribute) {
    QV_LOG_ERROR(LOG_COMMON, "RapidXMLParser::GetRequiredAttribute", "the \"%s\" element has no \"%s\" attribute.",
                 node->name_size() ? node->name() : "", name);
  }
  return attribute;
}

}  // namespace

int RapidXMLParser::GetRequiredAttribute(const Node* node, const char* name, int& out) {
  const auto* attribute = RequiredAttribute(node, name);
  const char* text = attribute ? attribute->value() : nullptr;
  return text && StringReader::ReadInt32(out, &text) ? c_iResultOk : c_iResultFail;
}

int RapidXMLParser::GetRequiredAttribute(const Node* node, const char* name, float& out) {
  const auto* attribute = RequiredAttribute(node, name);
  const char* text = attribute ? attribute->value() : nullptr;
  return text && StringReader::ReadFloat(out, &text) ? c_iResultOk : c_iResultFail;
}

int RapidXMLParser::GetRequiredAttribute(const Node* node, const char* name, bool& out) {
  const auto* attribute = RequiredAttribute(node, name);
  const char* text = attribute ? attribute->value() : nullptr;
  return text && StringReader::ReadBool(out, &text) ? c_iResultOk : c_iResultFail;
}

}  // namespace Arvenne::Core
