// Uniform XML reading over the two XML libraries the engine depends on.
//
// XMLParser holds a DOM document with dotted-path value look-up and checked
// attribute getters that log precise, line-numbered messages; RapidXMLParser
// is an in-place document for the places where speed matters (level files),
// with slash-separated node paths and required-attribute getters. Both
// allocate with the XML tag, and neither lets a library error escape: bad
// text gives a logged error and a failure result.
//
// The libraries' own headers stay inside the two .cpp files; callers see the
// node types only as forward declarations.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/intrusive.h"
#include "engine/core/string.h"

class TiXmlDocument;
class TiXmlElement;

namespace rapidxml {
template <class Ch>
class xml_node;
}

namespace Arvenne::Core {

// Files come from the file system, which builds on this layer: the readers
// of files are defined beside it (engine/filesystem/document_files.cpp).
class VirtualPath;
class VirtualFile;

// Result codes of the file readers.
constexpr int c_iResultDocumentNotOpened = 0x10002;
constexpr int c_iResultElementNotFound = 0x1000A;

// Allocation hooks of the XML libraries: alignment 16, tag XML.
void* TinyXMLAlloc(size_t size);
void TinyXMLFree(void* block);

class XMLParser {
 public:
  XMLParser();
  ~XMLParser();
  XMLParser(const XMLParser&) = delete;
  XMLParser& operator=(const XMLParser&) = delete;

  // Opens the file through the file system controller ("XML: opening %s")
  // and reads it; 0x10002 when it cannot be opened.
  int OpenFile(const VirtualPath& path);
  // Parses the whole file; 0x10000 on a parse error, or the file's read error.
  int ReadFile(const StrongPtr<VirtualFile>& file);
  // Parses only the first element of that name from the file's position on;
  // 0x1000A when there is none or it is cut short.
  int ReadOneElementInFile(const StrongPtr<VirtualFile>& file, const char* element);
  // Scans from the file's position for "<name" (or "</name" when closing)
  // followed by a blank, "/" or ">"; `start` is the position after the "<",
  // `end` the one after the next ">", `selfClosing` whether a "/" came just
  // before it. 0x1000A when the file ends first.
  static int FindTag(uint32_t& start, uint32_t& end, bool& selfClosing, const StrongPtr<VirtualFile>& file,
                     const char* element, bool closing);

  // Parses `text` as the content of a file (a line end is appended as the
  // file reader does). 0, or 0x10000 with the library's error logged.
  int ReadFromString(const char* text, const char* name = "");
  // Marks the document as not loaded.
  void CloseFile() { m_bLoaded = false; }
  bool IsLoaded() const { return m_bLoaded; }
  bool IsOpened() const { return m_bLoaded; }
  TiXmlDocument& GetDocument() { return *m_pDocument; }
  const TiXmlDocument& GetDocument() const { return *m_pDocument; }

  // "Root.Child.Leaf": each segment selects the first child element of that
  // name (case-sensitive); the result is the value of the first child of
  // the last one (its text), or null when any step is missing.
  const char* GetStringValue(const char* path) const;
  bool IsNodeExisting(const char* path) const;
  // 0, or 0x10000 with `out` unchanged when the value is missing.
  int GetIntValue(const char* path, int& out) const;
  int GetFloatValue(const char* path, float& out) const;

  // Attribute getters return 0 or 0x10000; the messages they log start with
  // GetLineNumberString. Required getters log a missing attribute; an
  // unparsable number leaves `out` unchanged without a message.
  static int GetRequiredAttribute(const TiXmlElement* element, const char* name, int& out);
  static int GetRequiredAttribute(const TiXmlElement* element, const char* name, float& out);
  // "true" or "false" in any case.
  static int GetRequiredAttribute(const TiXmlElement* element, const char* name, bool& out);
  // `out` receives the attribute's text (null when missing) in every case.
  static int GetRequiredAttribute(const TiXmlElement* element, const char* name, const char*& out,
                                  bool allowEmpty);
  // A missing attribute gives 0 and leaves `out` unchanged (text: null).
  static int GetOptionalAttribute(const TiXmlElement* element, const char* name, int& out);
  static int GetOptionalAttribute(const TiXmlElement* element, const char* name, float& out);
  static int GetOptionalAttribute(const TiXmlElement* element, const char* name, const char*& out);
  // A missing attribute gives false and 0.
  static int GetOptionalBooleanAttribute(const TiXmlElement* element, const char* name, bool& out);
  // The first child element of that name; null and 0x10000 when none.
  static int GetChild(const TiXmlElement* element, const char* name, const TiXmlElement*& out);
  static int GetRequiredChild(const TiXmlElement* element, const char* name, const TiXmlElement*& out);
  // "XML parsing - line %d : " for the element.
  static String GetLineNumberString(const TiXmlElement* element);

 private:
  // Parses `length` bytes of `text`; a failure is logged at `level` and
  // returns `failure`.
  int Parse(const char* text, size_t length, const char* name, int level, int failure);

  TiXmlDocument* m_pDocument;
  bool m_bLoaded = false;
};

class RapidXMLParser {
 public:
  using Node = rapidxml::xml_node<char>;

  RapidXMLParser();
  ~RapidXMLParser();
  RapidXMLParser(const RapidXMLParser&) = delete;
  RapidXMLParser& operator=(const RapidXMLParser&) = delete;

  // Opens the file through the file system controller and reads it;
  // 0x10002 when it cannot be opened.
  int OpenFile(const VirtualPath& path);
  // 0, or 0x10000 ("Error parsing XML %s" follows the library's message), or
  // the file's read error.
  int ReadFile(const StrongPtr<VirtualFile>& file);
  // Parses a private copy of the text in place. 0, or 0x10000 after the
  // library's error was logged ("xml error: %s").
  int ReadFromString(const Basic_string<char>& text);
  // Detaches every node, clears the node pool and frees the text.
  void CloseFile();
  bool IsOpened() const { return m_bOpened; }
  // Parse errors are logged as errors when on (the default), else as
  // warnings.
  void SetFatalErrors(bool fatal) { m_bFatalErrors = fatal; }
  void SetFataError(bool fatal) { m_bFatalErrors = fatal; }
  bool IsFatalError() const { return m_bFatalErrors; }

  // "levelinfo/objects": each segment (1 to 1022 characters) selects the
  // first child element of that name; a final '/' is accepted; the empty
  // path gives the start node. A leading '/', an empty or over-long segment
  // or a missing child gives null.
  Node* SelectNodeByPath(const char* path) const;
  static Node* SelectNodeByPath(Node* node, const char* path);

  // 0, or 0x10000 when the attribute is missing (logged) or does not parse.
  static int GetRequiredAttribute(const Node* node, const char* name, int& out);
  static int GetRequiredAttribute(const Node* node, const char* name, float& out);
  static int GetRequiredAttribute(const Node* node, const char* name, bool& out);

 private:
  // Parses `size` bytes of `data` (a copy, with a line end and terminator).
  int Parse(const char* data, size_t size);

  static constexpr size_t c_uiDocumentStorage = 0x10000 + 256;

  // The library's document, built in place: its first 64 KiB of node pool
  // live inside this object.
  alignas(16) unsigned char m_aDocument[c_uiDocumentStorage];
  bool m_bOpened = false;
  char* m_pText = nullptr;
  bool m_bFatalErrors = true;
};

}  // namespace Arvenne::Core
