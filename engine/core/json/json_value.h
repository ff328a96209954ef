// The engine's editable JSON document: a tree of values read from text or a
// file, queried and changed by key and index, and written back as compact or
// indented text. Back-end requests, frame-value logs, the debug UI's window
// layout and the spawner tools build and read their JSON with it.
//
// Children hang off their parent as a singly linked list in insertion order,
// so look-ups are linear; documents here are small and mostly walked in order.
// Every failed look-up hands back the shared read-only null INVALID, which
// ignores writes, so chains such as doc["a"]["b"][3] never need checking on
// the way and simply read as null, false, 0 or a null text at the end.
#pragma once

#include <cstdint>
#include <cstring>
#include <new>

#include "engine/core/json/json_text.h"
#include "engine/core/string.h"

namespace JsonStthm {

namespace Internal {

// A growable byte buffer that keeps short texts in N bytes of inline storage.
// Capacity starts at 8 and doubles; the bytes move to the engine heap once N
// or more are needed, and a heap block can be handed over without a copy.
template <typename T, int N>
class Buffer {
 public:
  Buffer() = default;
  ~Buffer() { Free(); }
  Buffer(const Buffer&) = delete;
  Buffer& operator=(const Buffer&) = delete;

  void Append(T value) {
    if (m_iSize == m_iCapacity) Reserve(m_iSize + 1);
    m_pData[m_iSize++] = value;
  }
  void Append(const T* values, int count) {
    if (count <= 0) return;
    if (count > c_iMaxSize - m_iSize) throw std::bad_alloc();
    Reserve(m_iSize + count);
    std::memcpy(m_pData + m_iSize, values, sizeof(T) * count);
    m_iSize += count;
  }
  void Append(const char* text) { Append(text, static_cast<int>(std::strlen(text))); }
  void Clear() { m_iSize = 0; }
  int Size() const { return m_iSize; }
  const T* Data() const { return m_pData; }
  T* Data() { return m_pData; }
  bool IsOnHeap() const { return m_pData != m_aInline; }

  // Grows the capacity (by doubling) to at least `count` elements.
  void Reserve(int count);
  // Appends a zero and returns the content in a block of the engine heap that
  // the caller owns (release with QV_FREE); the buffer is left empty. A heap
  // block is handed over as it is, inline content is copied.
  T* Take();

 private:
  void Free();

  static constexpr int c_iMaxSize = 0x7FFFFFFF;

  T m_aInline[N];
  T* m_pData = m_aInline;
  int m_iSize = 0;
  int m_iCapacity = 8;
};

using TextBuffer = Buffer<char, 1024>;

}  // namespace Internal

class JsonValue {
 public:
  enum EType : int32_t {
    E_TYPE_NULL = 0,
    E_TYPE_OBJECT = 1,
    E_TYPE_ARRAY = 2,
    E_TYPE_STRING = 3,
    E_TYPE_BOOLEAN = 4,
    E_TYPE_INTEGER = 5,
    E_TYPE_FLOAT = 6,
  };

  // Containers nest at most this deep in text that ReadString accepts: the
  // reader recurses and must not be driven off the end of the stack, and it
  // accepts the nesting the in-place reader accepts.
  static constexpr int c_iMaxReadDepth = Arvenne::Core::Json::c_iMaxDepth;

  // Returned by every failed look-up; read-only and null for the whole
  // program.
  static JsonValue INVALID;

  JsonValue() = default;
  JsonValue(const JsonValue& other);
  JsonValue(const Arvenne::Basic_string<char>& text);  // NOLINT: implicit by design
  JsonValue(const char* text);                         // NOLINT
  JsonValue(double value);                             // NOLINT
  JsonValue(int64_t value);                            // NOLINT
  JsonValue(int value) : JsonValue(int64_t(value)) {}  // NOLINT
  JsonValue(bool value);                               // NOLINT
  ~JsonValue();

  JsonValue& operator=(const JsonValue& other);
  JsonValue& operator=(const Arvenne::Basic_string<char>& text);
  JsonValue& operator=(const char* text);
  JsonValue& operator=(double value);
  JsonValue& operator=(int64_t value);
  JsonValue& operator=(int value) { return *this = int64_t(value); }
  JsonValue& operator=(bool value);

  // A null text makes the value null.
  void SetString(const char* text);
  void SetFloat(double value);
  void SetInteger(int64_t value);
  void SetBoolean(bool value);
  // Becomes an empty value of `type` unless it already has that type.
  void InitType(EType type);
  // Frees payload and children and becomes null; the name stays.
  void Reset();

  // Modifying look-ups create what is missing (see the .cpp); the read-only
  // forms never create or convert and give INVALID instead.
  JsonValue& operator[](int index);
  JsonValue& operator[](const char* key);
  const JsonValue& operator[](int index) const;
  const JsonValue& operator[](const char* key) const;

  // Array: appends a deep copy. String with a string: appends its text.
  JsonValue& operator+=(const JsonValue& other);

  // Deep comparison. Objects compare every member of the left value with
  // the first member of the same name on the right, so {} equals
  // {"a": null} from the left side only.
  bool operator==(const JsonValue& other) const;
  bool operator!=(const JsonValue& other) const { return !(*this == other); }

  EType GetType() const { return m_eType; }
  const char* GetName() const { return m_pName; }
  // Children of an object or array, else 0.
  int GetMemberCount() const;
  bool IsNull() const { return m_eType == E_TYPE_NULL; }
  bool IsObject() const { return m_eType == E_TYPE_OBJECT; }
  bool IsArray() const { return m_eType == E_TYPE_ARRAY; }
  bool IsString() const { return m_eType == E_TYPE_STRING; }
  bool IsBoolean() const { return m_eType == E_TYPE_BOOLEAN; }
  bool IsInteger() const { return m_eType == E_TYPE_INTEGER; }
  bool IsFloat() const { return m_eType == E_TYPE_FLOAT; }
  bool IsNumeric() const { return IsInteger() || IsFloat(); }
  bool IsContainer() const { return IsObject() || IsArray(); }
  bool IsReadOnly() const { return m_bReadOnly; }

  // The string's text, or null for another type.
  operator const char*() const { return IsString() ? m_pString : nullptr; }
  // The boolean, or false for another type.
  operator bool() const { return IsBoolean() && m_bValue; }
  // Floats are truncated toward zero (saturating at the 64-bit limits, NaN
  // gives 0); other types give 0.
  int64_t ToInteger() const;
  double ToFloat() const;

  // Children in order: first child of a container, next sibling.
  JsonValue* GetFirstChild() const { return IsContainer() ? m_pFirstChild : nullptr; }
  JsonValue* GetNext() const { return m_pNext; }

  // How text is read. Strict (the default) is RFC 8259: one value and only
  // white space after it, white space being space, tab, line feed and
  // carriage return, no "-.5", any character from 0x20 up raw in a string.
  // Lenient is this reader's own older form, for text this writer wrote: the
  // literals NaN, Infinity and -Infinity, which the writer uses for floats
  // JSON cannot hold, white space 0x09 to 0x0D, a minus followed directly by
  // the fraction, no raw 0x7F in a string, and text after the value not
  // looked at.
  enum EReadMode : int32_t { E_READ_STRICT = 0, E_READ_LENIENT = 1 };

  // Parses one value from the start of `text` (the value is reset first).
  // Returns 0, -1 for a null text, or the 1-based line where reading failed;
  // the value keeps what was built. `errorOffset`, when given, receives the
  // byte offset where reading failed (-1 on success).
  int ReadString(const char* text, EReadMode mode = E_READ_STRICT, int64_t* errorOffset = nullptr);
  // The same over `length` bytes: under the strict rules a zero byte before
  // the end is out of place (the lenient rules stop reading there).
  int ReadString(const char* text, size_t length, EReadMode mode = E_READ_STRICT, int64_t* errorOffset = nullptr);
  // The file read whole and parsed as ReadString does; -1 when it cannot be
  // opened or read.
  int ReadFile(const char* path, EReadMode mode = E_READ_STRICT);

  // A zero-terminated text in a block of the engine heap; release it with
  // QV_FREE.
  char* WriteString(bool compact) const;
  void WriteString(Arvenne::Basic_string<char>& out, bool compact) const;
  // True when the file was opened and every byte reached it.
  bool WriteFile(const char* path, bool compact) const;
  // Appends this value's text at nesting depth `depth`.
  void Write(Internal::TextBuffer& out, int depth, bool compact) const;

 private:
  struct ConstTag {};
  constexpr explicit JsonValue(ConstTag) : m_bReadOnly(true) {}

  void FreePayload();
  void SetName(const char* name);
  void Append(JsonValue* child);
  // Deep copy of `other`'s payload and children into this null value.
  void CopyContentFrom(const JsonValue& other);
  static void WriteEscaped(Internal::TextBuffer& out, const char* text);

  friend class JsonReader;

  bool m_bReadOnly = false;
  EType m_eType = E_TYPE_NULL;
  char* m_pName = nullptr;
  JsonValue* m_pNext = nullptr;
  union {
    JsonValue* m_pFirstChild = nullptr;
    char* m_pString;
    bool m_bValue;
    int64_t m_iValue;
    double m_fValue;
  };
  JsonValue* m_pLastChild = nullptr;
};

static_assert(sizeof(JsonValue) == 40);

}  // namespace JsonStthm
