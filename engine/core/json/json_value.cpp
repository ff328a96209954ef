#include "engine/core/json/json_value.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <new>
#include <system_error>

#include "engine/core/json/json_text.h"
#include "engine/core/utf.h"
#include "engine/memory/memory.h"

namespace JsonStthm {

namespace {

namespace Text = Arvenne::Core::Json::Text;

constexpr uint32_t c_uiTag = Arvenne::Memory::MakeTag(Arvenne::Memory::OT_CoreLib);

char* CopyText(const char* text) {
  const size_t length = std::strlen(text);
  auto* copy = static_cast<char*>(QV_ALLOC(length + 1, 16, c_uiTag));
  if (!copy) throw std::bad_alloc();
  std::memcpy(copy, text, length + 1);
  return copy;
}

}  // namespace

// ---- Text buffer ---------------------------------------------------------------

namespace Internal {

template <typename T, int N>
void Buffer<T, N>::Reserve(int count) {
  if (count <= m_iCapacity) return;
  int capacity = m_iCapacity;
  while (capacity < count) {
    if (capacity > std::numeric_limits<int>::max() / 2) throw std::bad_alloc();
    capacity *= 2;
  }
  if (capacity < N) {
    m_iCapacity = capacity;  // still inside the inline storage
    return;
  }
  T* data;
  if (IsOnHeap()) {
    data = static_cast<T*>(Arvenne::Memory::ReAllocAlignedInfo(m_pData, sizeof(T) * uint64_t(capacity), 16,
                                                               c_uiTag, __FILE__, __LINE__));
    if (!data) throw std::bad_alloc();
  } else {
    data = static_cast<T*>(QV_ALLOC(sizeof(T) * uint64_t(capacity), 16, c_uiTag));
    if (!data) throw std::bad_alloc();
    std::memcpy(data, m_aInline, sizeof(T) * m_iSize);
  }
  m_pData = data;
  m_iCapacity = capacity;
}

template <typename T, int N>
T* Buffer<T, N>::Take() {
  Append(T(0));
  T* result;
  if (IsOnHeap()) {
    result = m_pData;
  } else {
    result = static_cast<T*>(QV_ALLOC(sizeof(T) * uint64_t(m_iSize), 16, c_uiTag));
    if (!result) throw std::bad_alloc();
    std::memcpy(result, m_aInline, sizeof(T) * m_iSize);
  }
  m_pData = m_aInline;
  m_iSize = 0;
  m_iCapacity = 8;
  return result;
}

template <typename T, int N>
void Buffer<T, N>::Free() {
  if (IsOnHeap()) QV_FREE(m_pData);
  m_pData = m_aInline;
  m_iSize = 0;
  m_iCapacity = 8;
}

template class Buffer<char, 1024>;

}  // namespace Internal

// ---- Value ---------------------------------------------------------------------

constinit JsonValue JsonValue::INVALID{ConstTag{}};

JsonValue::JsonValue(const JsonValue& other) { CopyContentFrom(other); }
JsonValue::JsonValue(const Arvenne::Basic_string<char>& text) { SetString(text.c_str()); }
JsonValue::JsonValue(const char* text) { SetString(text); }
JsonValue::JsonValue(double value) { SetFloat(value); }
JsonValue::JsonValue(int64_t value) { SetInteger(value); }
JsonValue::JsonValue(bool value) { SetBoolean(value); }

JsonValue::~JsonValue() {
  FreePayload();
  if (m_pName) QV_FREE(m_pName);
}

void JsonValue::FreePayload() {
  if (IsContainer()) {
    // Siblings are released in a loop: only nesting costs stack.
    JsonValue* child = m_pFirstChild;
    while (child) {
      JsonValue* next = child->m_pNext;
      delete child;
      child = next;
    }
    m_pLastChild = nullptr;
  } else if (IsString()) {
    QV_FREE(m_pString);
  }
  m_iValue = 0;
  m_eType = E_TYPE_NULL;
}

void JsonValue::SetName(const char* name) {
  if (m_pName) QV_FREE(m_pName);
  m_pName = name ? CopyText(name) : nullptr;
}

void JsonValue::Append(JsonValue* child) {
  if (m_pLastChild) m_pLastChild->m_pNext = child;
  else m_pFirstChild = child;
  m_pLastChild = child;
}

void JsonValue::CopyContentFrom(const JsonValue& other) {
  switch (other.m_eType) {
    case E_TYPE_NULL: break;
    case E_TYPE_STRING: m_pString = CopyText(other.m_pString); break;
    case E_TYPE_OBJECT:
    case E_TYPE_ARRAY:
      m_pFirstChild = m_pLastChild = nullptr;
      for (const JsonValue* child = other.m_pFirstChild; child; child = child->m_pNext) {
        auto* copy = QV_NEW(c_uiTag) JsonValue(*child);
        copy->SetName(child->m_pName);
        m_eType = other.m_eType;  // set early, so a throw still frees the copies made
        Append(copy);
      }
      break;
    default: m_iValue = other.m_iValue; break;
  }
  m_eType = other.m_eType;
}

JsonValue& JsonValue::operator=(const JsonValue& other) {
  if (m_bReadOnly || &other == this) return *this;
  if (other.IsContainer()) {
    // The source may live inside this value (or contain it): copy it whole
    // before anything here changes.
    JsonValue copy(other);
    if (m_eType != other.m_eType) InitType(other.m_eType);
    JsonValue* first = copy.m_pFirstChild;
    if (first) {
      Append(first);
      m_pLastChild = copy.m_pLastChild;
      copy.m_pFirstChild = copy.m_pLastChild = nullptr;
    }
    return *this;
  }
  if (other.IsString()) {
    char* text = CopyText(other.m_pString);
    FreePayload();
    m_pString = text;
    m_eType = E_TYPE_STRING;
    return *this;
  }
  FreePayload();
  m_iValue = other.m_iValue;
  m_eType = other.m_eType;
  return *this;
}

JsonValue& JsonValue::operator=(const Arvenne::Basic_string<char>& text) {
  SetString(text.c_str());
  return *this;
}
JsonValue& JsonValue::operator=(const char* text) {
  SetString(text);
  return *this;
}
JsonValue& JsonValue::operator=(double value) {
  SetFloat(value);
  return *this;
}
JsonValue& JsonValue::operator=(int64_t value) {
  SetInteger(value);
  return *this;
}
JsonValue& JsonValue::operator=(bool value) {
  SetBoolean(value);
  return *this;
}

void JsonValue::SetString(const char* text) {
  if (m_bReadOnly) return;
  // Copied first: the text may belong to this value.
  char* copy = text ? CopyText(text) : nullptr;
  FreePayload();
  if (copy) {
    m_pString = copy;
    m_eType = E_TYPE_STRING;
  }
}

void JsonValue::SetFloat(double value) {
  if (m_bReadOnly) return;
  FreePayload();
  m_fValue = value;
  m_eType = E_TYPE_FLOAT;
}

void JsonValue::SetInteger(int64_t value) {
  if (m_bReadOnly) return;
  FreePayload();
  m_iValue = value;
  m_eType = E_TYPE_INTEGER;
}

void JsonValue::SetBoolean(bool value) {
  if (m_bReadOnly) return;
  FreePayload();
  m_bValue = value;
  m_eType = E_TYPE_BOOLEAN;
}

void JsonValue::InitType(EType type) {
  if (m_bReadOnly || m_eType == type) return;
  FreePayload();
  if (type == E_TYPE_STRING) {
    m_pString = CopyText("");
  } else if (type == E_TYPE_OBJECT || type == E_TYPE_ARRAY) {
    m_pFirstChild = m_pLastChild = nullptr;
  }
  m_eType = type;
}

void JsonValue::Reset() {
  if (!m_bReadOnly) FreePayload();
}

// ---- Look-up -------------------------------------------------------------------

JsonValue& JsonValue::operator[](int index) {
  if (m_bReadOnly || index < 0) return INVALID;
  if (IsNull()) InitType(E_TYPE_ARRAY);
  if (!IsContainer()) return INVALID;
  int i = 0;
  for (JsonValue* child = m_pFirstChild; child; child = child->m_pNext, ++i)
    if (i == index) return *child;
  if (IsObject()) return INVALID;
  for (; i <= index; ++i) Append(QV_NEW(c_uiTag) JsonValue());
  return *m_pLastChild;
}

JsonValue& JsonValue::operator[](const char* key) {
  if (m_bReadOnly || !key || !*key) return INVALID;
  if (IsNull()) InitType(E_TYPE_OBJECT);
  if (!IsObject()) return INVALID;
  for (JsonValue* child = m_pFirstChild; child; child = child->m_pNext)
    if (std::strcmp(child->m_pName, key) == 0) return *child;
  auto* member = QV_NEW(c_uiTag) JsonValue();
  member->SetName(key);
  Append(member);
  return *member;
}

const JsonValue& JsonValue::operator[](int index) const {
  if (!IsContainer() || index < 0) return INVALID;
  int i = 0;
  for (const JsonValue* child = m_pFirstChild; child; child = child->m_pNext, ++i)
    if (i == index) return *child;
  return INVALID;
}

const JsonValue& JsonValue::operator[](const char* key) const {
  if (!IsObject() || !key || !*key) return INVALID;
  for (const JsonValue* child = m_pFirstChild; child; child = child->m_pNext)
    if (std::strcmp(child->m_pName, key) == 0) return *child;
  return INVALID;
}

JsonValue& JsonValue::operator+=(const JsonValue& other) {
  if (m_bReadOnly) return *this;
  if (IsArray()) {
    Append(QV_NEW(c_uiTag) JsonValue(other));
  } else if (IsString() && other.IsString()) {
    const size_t a = std::strlen(m_pString), b = std::strlen(other.m_pString);
    auto* text = static_cast<char*>(QV_ALLOC(a + b + 1, 16, c_uiTag));
    if (!text) throw std::bad_alloc();
    std::memcpy(text, m_pString, a);
    std::memcpy(text + a, other.m_pString, b + 1);
    QV_FREE(m_pString);
    m_pString = text;
  }
  return *this;
}

bool JsonValue::operator==(const JsonValue& other) const {
  if (m_eType != other.m_eType) return false;
  switch (m_eType) {
    case E_TYPE_NULL: return true;
    case E_TYPE_STRING: return std::strcmp(m_pString, other.m_pString) == 0;
    case E_TYPE_BOOLEAN: return m_bValue == other.m_bValue;
    case E_TYPE_INTEGER: return m_iValue == other.m_iValue;
    case E_TYPE_FLOAT: return std::bit_cast<uint64_t>(m_fValue) == std::bit_cast<uint64_t>(other.m_fValue);
    case E_TYPE_OBJECT:
      for (const JsonValue* child = m_pFirstChild; child; child = child->m_pNext) {
        // A missing member compares as null. Found by walking rather than
        // through operator[], which refuses the empty name.
        const JsonValue* match = &INVALID;
        for (const JsonValue* o = other.m_pFirstChild; o; o = o->m_pNext) {
          if (std::strcmp(o->m_pName, child->m_pName) == 0) {
            match = o;
            break;
          }
        }
        if (*child != *match) return false;
      }
      return true;
    case E_TYPE_ARRAY: {
      const JsonValue* a = m_pFirstChild;
      const JsonValue* b = other.m_pFirstChild;
      for (; a && b; a = a->m_pNext, b = b->m_pNext)
        if (*a != *b) return false;
      return !a && !b;
    }
  }
  return false;
}

int JsonValue::GetMemberCount() const {
  int count = 0;
  for (const JsonValue* child = GetFirstChild(); child; child = child->m_pNext) ++count;
  return count;
}

int64_t JsonValue::ToInteger() const {
  if (IsInteger()) return m_iValue;
  if (!IsFloat() || std::isnan(m_fValue)) return 0;
  // The conversion of a double outside the 64-bit range is undefined.
  if (m_fValue >= 9223372036854775808.0) return std::numeric_limits<int64_t>::max();
  if (m_fValue < -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(m_fValue);
}

double JsonValue::ToFloat() const {
  if (IsFloat()) return m_fValue;
  if (IsInteger()) return static_cast<double>(m_iValue);
  return 0.0;
}

// ---- Reading -------------------------------------------------------------------

// Recursive descent over a zero-terminated text. Every step stops at the
// terminator, so no input reads past the end of the text.
class JsonReader {
 public:
  JsonReader(const char* text, bool strict) : m_pText(text), m_p(text), m_bStrict(strict) {}

  bool ReadValue(JsonValue& out, int depth);
  // 1-based line of the current position: line feeds and carriage returns
  // are counted apart, so both LF and CRLF (and CR) texts give the right line.
  int GetLine() const;
  // Byte offset of the current position.
  int64_t GetOffset() const { return int64_t(m_p - m_pText); }
  // Strict rules: white space and then the end of the text.
  bool AtEnd(int64_t length) {
    SkipSpace();
    return !m_bStrict || (*m_p == '\0' && (length < 0 || GetOffset() == length));
  }

 private:
  void SkipSpace() {
    if (m_bStrict) {
      while (Text::IsStrictSpace(*m_p)) ++m_p;
    } else {
      while (Text::IsSpace(*m_p)) ++m_p;
    }
  }
  bool Match(const char* literal);
  bool ReadText(char** out);
  bool ReadNumber(JsonValue& out);
  bool ReadContainer(JsonValue& out, int depth);

  const char* m_pText;
  const char* m_p;
  Internal::TextBuffer m_xBuffer;
  bool m_bStrict;
};

bool JsonReader::Match(const char* literal) {
  const size_t n = std::strlen(literal);
  if (std::strncmp(m_p, literal, n) != 0) return false;
  m_p += n;
  return true;
}

int JsonReader::GetLine() const {
  int lf = 1, cr = 1;
  for (const char* p = m_pText; p < m_p; ++p) {
    if (*p == '\n') ++lf;
    else if (*p == '\r') ++cr;
  }
  return lf > cr ? lf : cr;
}

bool JsonReader::ReadValue(JsonValue& out, int depth) {
  SkipSpace();
  const char c = *m_p;
  if (c == '"') {
    char* text = nullptr;
    if (!ReadText(&text)) return false;
    out.m_pString = text;
    out.m_eType = JsonValue::E_TYPE_STRING;
    return true;
  }
  if (c == '{' || c == '[') return ReadContainer(out, depth);
  if (!m_bStrict && Match("-Infinity")) {
    out.SetFloat(-std::numeric_limits<double>::infinity());
    return true;
  }
  if (Text::IsDigit(c) || c == '-') return ReadNumber(out);
  if (Match("true")) {
    out.SetBoolean(true);
  } else if (Match("false")) {
    out.SetBoolean(false);
  } else if (Match("null")) {
    out.Reset();
  } else if (!m_bStrict && Match("NaN")) {
    out.SetFloat(std::numeric_limits<double>::quiet_NaN());
  } else if (!m_bStrict && Match("Infinity")) {
    out.SetFloat(std::numeric_limits<double>::infinity());
  } else {
    return false;
  }
  return true;
}

bool JsonReader::ReadNumber(JsonValue& out) {
  const char* start = m_p;
  const char* fail = start;
  const char* const end = Text::ScanNumber(start, fail, m_bStrict);
  if (!end) {
    m_p = fail;
    return false;
  }
  const char* digits = start + (*start == '-');
  const char* digitsEnd = digits;
  while (Text::IsDigit(*digitsEnd)) ++digitsEnd;

  double value = 0.0;
  const std::from_chars_result r = std::from_chars(start, end, value, std::chars_format::general);
  if (r.ec == std::errc::result_out_of_range) {
    // Beyond the range of a double: the C conversion gives the infinity or
    // the zero that the decimal text stands for.
    Arvenne::String number(start, uint64_t(end - start));
    value = std::strtod(number.c_str(), nullptr);
  }
  m_p = end;
  if (end > digitsEnd) {
    out.SetFloat(value);
    return true;
  }
  // Built digit by digit; a run too long for 64 bits keeps the double.
  const bool negative = *start == '-';
  uint64_t magnitude = 0;
  const uint64_t limit = negative ? uint64_t(1) << 63 : (uint64_t(1) << 63) - 1;
  bool overflow = false;
  for (const char* p = digits; p < digitsEnd && !overflow; ++p) {
    const uint64_t d = uint64_t(*p - '0');
    if (magnitude > (limit - d) / 10) overflow = true;
    else magnitude = magnitude * 10 + d;
  }
  if (overflow) out.SetFloat(value);
  else out.SetInteger(negative ? int64_t(0 - magnitude) : int64_t(magnitude));
  return true;
}

bool JsonReader::ReadText(char** out) {
  ++m_p;  // opening quote
  m_xBuffer.Clear();
  for (;;) {
    const unsigned char c = static_cast<unsigned char>(*m_p);
    if (c == '"') {
      ++m_p;
      *out = m_xBuffer.Take();
      return true;
    }
    // The terminator included; RFC 8259 takes 0x7F raw, the older form not.
    if (c < 0x20 || (c == 0x7F && !m_bStrict)) return false;
    if (c != '\\') {
      m_xBuffer.Append(char(c));
      ++m_p;
      continue;
    }
    ++m_p;
    char escaped;
    switch (*m_p) {
      case '"': escaped = '"'; break;
      case '/': escaped = '/'; break;
      case '\\': escaped = '\\'; break;
      case 'b': escaped = '\b'; break;
      case 'f': escaped = '\f'; break;
      case 'n': escaped = '\n'; break;
      case 'r': escaped = '\r'; break;
      case 't': escaped = '\t'; break;
      case 'u': {
        ++m_p;
        const int code = Text::ReadHex4(m_p);
        if (code < 0) return false;
        uint32_t cp = uint32_t(code);
        if (Text::IsLowSurrogate(cp)) {
          m_p -= 4;
          return false;
        }
        if (Text::IsHighSurrogate(cp)) {
          if (m_p[0] != '\\' || m_p[1] != 'u') return false;
          m_p += 2;
          const int low = Text::ReadHex4(m_p);
          if (low < 0) return false;
          if (!Text::IsLowSurrogate(uint32_t(low))) {
            m_p -= 4;
            return false;
          }
          cp = Text::CombineSurrogates(cp, uint32_t(low));
        }
        char utf8[4];
        const char* end = Arvenne::Utf::EncodeUtf8(cp, utf8);
        m_xBuffer.Append(utf8, int(end - utf8));
        continue;
      }
      default: return false;
    }
    m_xBuffer.Append(escaped);
    ++m_p;
  }
}

bool JsonReader::ReadContainer(JsonValue& out, int depth) {
  if (depth >= JsonValue::c_iMaxReadDepth) return false;
  const bool object = *m_p == '{';
  const char close = object ? '}' : ']';
  out.InitType(object ? JsonValue::E_TYPE_OBJECT : JsonValue::E_TYPE_ARRAY);
  ++m_p;
  SkipSpace();
  if (*m_p == close) {
    ++m_p;
    return true;
  }
  for (;;) {
    auto* child = QV_NEW(c_uiTag) JsonValue();
    out.Append(child);
    if (object) {
      SkipSpace();
      if (*m_p != '"' || !ReadText(&child->m_pName)) return false;
      SkipSpace();
      if (*m_p != ':') return false;
      ++m_p;
    }
    if (!ReadValue(*child, depth + 1)) return false;
    SkipSpace();
    if (*m_p == close) {
      ++m_p;
      return true;
    }
    if (*m_p != ',') return false;
    ++m_p;
  }
}

namespace {

int ReadWith(JsonValue& value, const char* text, int64_t length, JsonValue::EReadMode mode, int64_t* errorOffset) {
  JsonReader reader(text, mode != JsonValue::E_READ_LENIENT);
  if (reader.ReadValue(value, 0) && reader.AtEnd(length)) return 0;
  if (errorOffset) *errorOffset = reader.GetOffset();
  return reader.GetLine();
}

}  // namespace

int JsonValue::ReadString(const char* text, EReadMode mode, int64_t* errorOffset) {
  if (errorOffset) *errorOffset = -1;
  if (m_bReadOnly) return -1;
  Reset();
  if (!text) return -1;
  return ReadWith(*this, text, -1, mode, errorOffset);
}

int JsonValue::ReadString(const char* text, size_t length, EReadMode mode, int64_t* errorOffset) {
  if (errorOffset) *errorOffset = -1;
  if (m_bReadOnly) return -1;
  Reset();
  if (!text) return -1;
  // The reader stops at a zero byte: the text goes through a terminated copy.
  Internal::TextBuffer copy;
  copy.Append(text, int(length));
  copy.Append('\0');
  return ReadWith(*this, copy.Data(), int64_t(length), mode, errorOffset);
}

int JsonValue::ReadFile(const char* path, EReadMode mode) {
  if (!path) return -1;
  std::FILE* file = std::fopen(path, "rb");
  if (!file) return -1;
  Internal::TextBuffer text;
  char chunk[4096];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) text.Append(chunk, int(n));
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) return -1;
  const size_t size = size_t(text.Size());
  text.Append('\0');
  return ReadString(text.Data(), size, mode);
}

// ---- Writing -------------------------------------------------------------------

void JsonValue::WriteEscaped(Internal::TextBuffer& out, const char* text) {
  static const char c_aHex[] = "0123456789abcdef";
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  const auto* end = p + std::strlen(text);
  auto writeUnit = [&out](uint32_t unit) {
    const char escape[6] = {'\\', 'u', c_aHex[unit >> 12 & 0xF], c_aHex[unit >> 8 & 0xF],
                            c_aHex[unit >> 4 & 0xF], c_aHex[unit & 0xF]};
    out.Append(escape, 6);
  };
  out.Append('"');
  while (p < end) {
    const unsigned char c = *p;
    if (c >= 0x80) {
      // Well-formed UTF-8 becomes \u escapes (a surrogate pair outside the
      // basic plane); a broken sequence, including one cut short by the end
      // of the text, becomes U+FFFD.
      const uint32_t cp = Arvenne::Utf::DecodeUtf8(p, end);
      if (cp >= 0x10000) {
        writeUnit(0xD800 + ((cp - 0x10000) >> 10));
        writeUnit(0xDC00 + ((cp - 0x10000) & 0x3FF));
      } else {
        writeUnit(cp);
      }
      continue;
    }
    ++p;
    switch (c) {
      case '\b': out.Append("\\b", 2); break;
      case '\t': out.Append("\\t", 2); break;
      case '\n': out.Append("\\n", 2); break;
      case '\f': out.Append("\\f", 2); break;
      case '\r': out.Append("\\r", 2); break;
      case '"': out.Append("\\\"", 2); break;
      case '\\': out.Append("\\\\", 2); break;
      default:
        // Other control characters are escaped too: the reader refuses them
        // raw, and written text must read back.
        if (c < 0x20 || c == 0x7F) writeUnit(c);
        else out.Append(char(c));
        break;
    }
  }
  out.Append('"');
}

void JsonValue::Write(Internal::TextBuffer& out, int depth, bool compact) const {
  switch (m_eType) {
    case E_TYPE_NULL: out.Append("null", 4); return;
    case E_TYPE_BOOLEAN:
      if (m_bValue) out.Append("true", 4);
      else out.Append("false", 5);
      return;
    case E_TYPE_INTEGER: {
      char text[32];
      const int n = std::snprintf(text, sizeof text, "%lld", static_cast<long long>(m_iValue));
      out.Append(text, n);
      return;
    }
    case E_TYPE_FLOAT: {
      if (std::isnan(m_fValue)) {
        out.Append("NaN", 3);
      } else if (std::isinf(m_fValue)) {
        out.Append(m_fValue > 0 ? "Infinity" : "-Infinity");
      } else {
        char text[40];
        int n = std::snprintf(text, sizeof text, "%.17g", m_fValue);
        // A float with no fraction would read back as an integer.
        if (!std::strpbrk(text, ".eE")) {
          text[n++] = '.';
          text[n++] = '0';
        }
        out.Append(text, n);
      }
      return;
    }
    case E_TYPE_STRING: WriteEscaped(out, m_pString); return;
    case E_TYPE_OBJECT:
    case E_TYPE_ARRAY: {
      const bool object = IsObject();
      out.Append(object ? '{' : '[');
      for (const JsonValue* child = m_pFirstChild; child; child = child->m_pNext) {
        if (child != m_pFirstChild) out.Append(',');
        if (!compact) {
          out.Append('\n');
          for (int i = 0; i <= depth; ++i) out.Append('\t');
        }
        if (object) {
          WriteEscaped(out, child->m_pName ? child->m_pName : "");
          out.Append(':');
          if (!compact) out.Append(' ');
        }
        child->Write(out, depth + 1, compact);
      }
      if (!compact) {
        out.Append('\n');
        for (int i = 0; i < depth; ++i) out.Append('\t');
      }
      out.Append(object ? '}' : ']');
      return;
    }
  }
}

char* JsonValue::WriteString(bool compact) const {
  Internal::TextBuffer text;
  Write(text, 0, compact);
  return text.Take();
}

void JsonValue::WriteString(Arvenne::Basic_string<char>& out, bool compact) const {
  Internal::TextBuffer text;
  Write(text, 0, compact);
  out.assign(text.Data(), uint64_t(text.Size()));
}

bool JsonValue::WriteFile(const char* path, bool compact) const {
  if (!path) return false;
  std::FILE* file = std::fopen(path, "wb");
  if (!file) return false;
  Internal::TextBuffer text;
  Write(text, 0, compact);
  const bool written = std::fwrite(text.Data(), 1, size_t(text.Size()), file) == size_t(text.Size());
  // Buffered bytes reach the file only at the close, which can fail too.
  const bool closed = std::fclose(file) == 0;
  return written && closed;
}

}  // namespace JsonStthm
