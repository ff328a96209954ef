// A JSON document read from text (and, through the virtual file system, from
// a file) with the in-place reader: the parser owns one copy of the text, the
// values point into it, and the nodes live in the parser's arena. Typed
// look-ups of object members work on any object value of the tree, so nested
// objects are read with the same static functions.
//
// Everything handed out lives until the parser's next read or its
// destruction.
#pragma once

#include <cstdint>
#include <ctime>

#include "engine/core/json/in_place_parser.h"
#include "engine/core/string.h"

namespace Arvenne::Core {

class VirtualPath;

class JsonParser {
 public:
  JsonParser() = default;
  ~JsonParser();
  JsonParser(const JsonParser&) = delete;
  JsonParser& operator=(const JsonParser&) = delete;

  // Reads the file through the file system controller (defined beside it,
  // in engine/filesystem/document_files.cpp); 0x10002 when it cannot be
  // opened, the read's failure, or the parse's result.
  int ReadFromFile(const VirtualPath& path);
  // Parses a private copy of `text`. 0, or 0x10000 (logged as a warning with
  // the error and its byte offset) when the text is not one JSON value by
  // RFC 8259 (no trailing comma, no "-.5", no raw control character in a
  // string, only space, tab, line feed and carriage return as white space,
  // nothing but white space after the value).
  int ReadFromString(const char* text);
  // The whole string: a zero byte inside it is refused like any other
  // character out of place.
  int ReadFromString(const Basic_string<char>& text);
  // Parses the caller's buffer, which is overwritten and must stay alive and
  // unchanged while the values are used.
  int ReadFromStringInPlace(char* text);

  // Byte offset in the text where the last read failed; -1 after a read
  // that succeeded (and before any read).
  int GetErrorOffset() const { return m_iErrorOffset; }

  // Null after construction and after a failed read.
  const Json::Value& GetRootObject() const { return m_xRoot; }

  // Each look-up returns false (or null) when `value` is not an object, the
  // key is absent or the member has another type, and writes its output only
  // on success. With repeated keys the first member counts.
  //
  // The member's node when it holds an object; pass node->value on to read
  // its members.
  static const Json::Member* KeyValueAsObject(const char* key, const Json::Value& value);
  // First element of the member's array (the rest follow through pNext);
  // null for an empty array.
  static const Json::Element* KeyValueAsArray(const char* key, const Json::Value& value);
  static bool KeyValueAsBool(bool& out, const char* key, const Json::Value& value);
  static bool KeyValueAsDouble(double& out, const char* key, const Json::Value& value);
  // Numbers beyond the float range give the infinity of their sign.
  static bool KeyValueAsFloat(float& out, const char* key, const Json::Value& value);
  // Truncated toward zero; a number outside the int range is refused.
  static bool KeyValueAsInt(int& out, const char* key, const Json::Value& value);
  static bool KeyValueAsString(Basic_string<char>& out, const char* key, const Json::Value& value);
  // Copies the text into `buffer` of `size` bytes; refused (buffer untouched)
  // when the text and its terminator do not fit.
  static bool KeyValueAsString(char* buffer, int size, const char* key, const Json::Value& value);
  static bool KeyValueAsString16(Basic_string<char16_t>& out, const char* key, const Json::Value& value);
  // The member's string as a UTC date and time; daylight saving is left to
  // be determined (-1).
  static bool KeyValueAsTime(tm& out, const char* key, const Json::Value& value);
  static bool JsonValueToString(Basic_string<char>& out, const Json::Value& value);
  static bool JsonValueToString16(Basic_string<char16_t>& out, const Json::Value& value);

 private:
  static const Json::Member* KeyValue(const char* key, const Json::Value& value);
  // `length` is the text's size when known (a zero byte before it is out of
  // place), else -1.
  int Parse(char* text, int64_t length = -1);
  void ReleaseText();

  Json::Value m_xRoot;
  Json::Arena m_xArena;
  char* m_pText = nullptr;
  int m_iErrorOffset = -1;
};

}  // namespace Arvenne::Core
