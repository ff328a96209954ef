#include "engine/core/json/in_place_parser.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>

#include "engine/core/json/json_text.h"
#include "engine/core/utf.h"
#include "engine/memory/memory.h"

namespace Arvenne::Core::Json {

Value::Value(double number)
    : m_uiBits(std::isnan(number) ? c_uiNanBits : std::bit_cast<uint64_t>(number)) {}

double Value::GetNumber() const { return std::bit_cast<double>(m_uiBits); }

const Member* Value::FindMember(const char* key) const {
  if (GetTag() != VT_Object) return nullptr;
  for (const Member* m = GetFirstMember(); m; m = m->pNext)
    if (std::strcmp(m->pKey, key) == 0) return m;
  return nullptr;
}

void* Arena::Allocate(size_t size) {
  size = (size + 7) & ~size_t(7);
  if (m_pHead && m_pHead->uiUsed + size <= c_uiBlockSize) {
    void* p = reinterpret_cast<uint8_t*>(m_pHead) + m_pHead->uiUsed;
    m_pHead->uiUsed += size;
    return p;
  }
  if (size > std::numeric_limits<size_t>::max() - sizeof(BlockHeader) - c_uiBlockSize) return nullptr;
  const size_t blockSize = size + sizeof(BlockHeader) > c_uiBlockSize ? size + sizeof(BlockHeader)
                                                                      : c_uiBlockSize;
  auto* block = static_cast<BlockHeader*>(
      QV_ALLOC(blockSize, 16, Memory::MakeTag(Memory::OT_CoreLib)));
  if (!block) return nullptr;
  block->uiUsed = size + sizeof(BlockHeader);
  if (blockSize > c_uiBlockSize && m_pHead) {
    // An oversized block is full at once: keep filling the current head.
    block->pNext = m_pHead->pNext;
    m_pHead->pNext = block;
  } else {
    block->pNext = m_pHead;
    m_pHead = block;
  }
  return block + 1;
}

void Arena::Free() {
  while (m_pHead) {
    BlockHeader* next = m_pHead->pNext;
    QV_FREE(m_pHead);
    m_pHead = next;
  }
}

const char* GetErrorText(int error) {
  switch (error) {
    case PE_Ok: return "ok";
    case PE_BadNumber: return "bad number";
    case PE_BadString: return "bad string";
    case PE_BadIdentifier: return "bad identifier";
    case PE_StackOverflow: return "stack overflow";
    case PE_StackUnderflow: return "stack underflow";
    case PE_MismatchBracket: return "mismatch bracket";
    case PE_UnexpectedCharacter: return "unexpected character";
    case PE_UnquotedKey: return "unquoted key";
    case PE_TextEnded: return "breaking bad";
    case PE_OutOfMemory: return "out of memory";
    default: return "unknown";
  }
}

namespace {

using Text::IsDigit;
using Text::IsSpace;
using Text::ReadHex4;

// The decimal exponent of the leading significant digit of a scanned
// number plus one (positive for values of 1 and up), for numbers out of the
// range of a double.
long DecimalMagnitude(const char* p, const char* end) {
  long integerDigits = 0, leadingFractionZeros = 0, exponent = 0;
  bool nonZero = false;
  for (; p < end && Text::IsDigit(*p); ++p) {
    if (*p != '0') nonZero = true;
    if (nonZero) ++integerDigits;
  }
  if (p < end && *p == '.') {
    for (++p; p < end && Text::IsDigit(*p); ++p) {
      if (*p != '0') nonZero = true;
      if (!nonZero) ++leadingFractionZeros;
    }
  }
  if (p < end && (*p == 'e' || *p == 'E')) {
    ++p;
    const bool negativeExponent = *p == '-';
    if (*p == '+' || *p == '-') ++p;
    for (; p < end; ++p)
      if (exponent < 1000000) exponent = exponent * 10 + (*p - '0');
    if (negativeExponent) exponent = -exponent;
  }
  return integerDigits > 0 ? integerDigits + exponent : exponent - leadingFractionZeros;
}

inline bool IsDelimiter(char c) {
  return IsSpace(c) || c == ',' || c == ':' || c == ']' || c == '}' || c == '\0';
}

// `p` is at the opening quote. The decoded text is written over the source
// (it is never longer) and terminated where the decoding ends. On return `p`
// is just past the closing quote, or at the failing character.
int ParseString(char*& p, char** text) {
  char* s = p + 1;
  char* w = s;
  *text = s;
  for (;;) {
    const unsigned char c = static_cast<unsigned char>(*s);
    if (c == '"') {
      *w = '\0';
      ++s;
      p = s;
      return IsDelimiter(*s) ? PE_Ok : PE_BadString;
    }
    if (c == '\0') {
      p = s;
      return PE_TextEnded;
    }
    if ((c < 0x20 && c != '\t') || c == 0x7F) {
      p = s;
      return PE_BadString;
    }
    if (c != '\\') {
      *w++ = char(c);
      ++s;
      continue;
    }
    ++s;
    switch (*s) {
      case '"': case '/': case '\\': *w++ = *s++; break;
      case 'b': *w++ = '\b'; ++s; break;
      case 'f': *w++ = '\f'; ++s; break;
      case 'n': *w++ = '\n'; ++s; break;
      case 'r': *w++ = '\r'; ++s; break;
      case 't': *w++ = '\t'; ++s; break;
      case 'u': {
        ++s;
        int code = ReadHex4(s);
        if (code < 0) {
          p = s;
          return PE_BadString;
        }
        uint32_t cp = uint32_t(code);
        if (cp >= 0xD800 && cp <= 0xDFFF) {
          // A high surrogate followed by a low one is one character outside
          // the basic plane. A lone half has no UTF-8 form: the string is
          // refused, as the tree reader refuses it.
          char* q = s + 2;
          const int low = Text::IsHighSurrogate(cp) && s[0] == '\\' && s[1] == 'u' ? ReadHex4(q) : -1;
          if (low < 0 || !Text::IsLowSurrogate(uint32_t(low))) {
            p = s - 4;
            return PE_BadString;
          }
          cp = Text::CombineSurrogates(cp, uint32_t(low));
          s = q;
        }
        w = Utf::EncodeUtf8(cp, w);
        break;
      }
      case '\0':
        p = s;
        return PE_TextEnded;
      default:
        p = s;
        return PE_BadString;
    }
  }
}

// `p` is at '-' or a digit. On return `p` is past the number, or at the
// failing character.
int ParseNumber(char*& p, double* number) {
  char* fail = p;
  char* const end = Text::ScanNumber(p, fail);
  if (!end) {
    p = fail;
    return PE_BadNumber;
  }
  if (!IsDelimiter(*end)) {
    p = end;
    return PE_BadNumber;
  }
  const bool negative = *p == '-';
  char* const mantissa = p + (negative ? 1 : 0);
  double value = 0.0;
  const std::from_chars_result r = std::from_chars(mantissa, end, value);
  if (r.ec == std::errc::result_out_of_range) {
    // Too large or too small for a double: the decimal exponent of the
    // leading significant digit tells which.
    value = DecimalMagnitude(mantissa, end) > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  } else if (r.ec != std::errc() || r.ptr != end) {
    p = mantissa + (r.ptr - mantissa);
    return PE_BadNumber;
  }
  *number = negative ? -value : value;
  p = end;
  return PE_Ok;
}

// `p` is at the literal's first letter.
int ParseLiteral(char*& p, const char* word) {
  for (; *word; ++word, ++p)
    if (*p != *word) return PE_BadIdentifier;
  return IsDelimiter(*p) ? PE_Ok : PE_BadIdentifier;
}

enum LevelState : uint8_t {
  LS_ExpectValue,  // after '[' or ',' in an array, after ':' in an object
  LS_ExpectKey,    // after '{' or ',' in an object
  LS_ExpectColon,  // after a key
  LS_AfterValue,
};

struct Level {
  bool bObject;
  LevelState eState;
  const char* pKey;
  void* pHead;
  void* pTail;
};

}  // namespace

int ParseInPlace(char* text, char** end, Value* root, Arena& arena) {
  Level stack[c_iMaxDepth];
  int depth = 0;
  char* p = text;
  int error = PE_Ok;

  if (!text) {
    *end = text;
    return PE_TextEnded;
  }

  for (;;) {
    while (IsSpace(*p)) ++p;
    Level* top = depth > 0 ? &stack[depth - 1] : nullptr;
    char* const start = p;
    Value value;

    switch (*p) {
      case '\0':
        *end = p;
        return PE_TextEnded;
      case ',':
        if (!top || top->eState != LS_AfterValue) {
          *end = p;
          return PE_UnexpectedCharacter;
        }
        top->eState = top->bObject ? LS_ExpectKey : LS_ExpectValue;
        ++p;
        continue;
      case ':':
        if (!top || top->eState != LS_ExpectColon) {
          *end = p;
          return PE_UnexpectedCharacter;
        }
        top->eState = LS_ExpectValue;
        ++p;
        continue;
      case ']':
      case '}': {
        const bool closesObject = *p == '}';
        if (!top) {
          *end = p;
          return PE_StackUnderflow;
        }
        if (top->bObject != closesObject) {
          *end = p;
          return PE_MismatchBracket;
        }
        if (top->bObject && (top->eState == LS_ExpectColon || top->eState == LS_ExpectValue)) {
          *end = p;
          return PE_UnexpectedCharacter;
        }
        value = Value(top->bObject ? VT_Object : VT_Array, top->pHead);
        --depth;
        ++p;
        break;
      }
      case '"': case '-': case '0': case '1': case '2': case '3': case '4': case '5': case '6':
      case '7': case '8': case '9': case 't': case 'f': case 'n': case '[': case '{': {
        if (top && (top->eState == LS_AfterValue || top->eState == LS_ExpectColon)) {
          *end = p;
          return PE_UnexpectedCharacter;
        }
        if (top && top->eState == LS_ExpectKey && *p != '"') {
          *end = p;
          return PE_UnquotedKey;
        }
        if (*p == '[' || *p == '{') {
          if (depth == c_iMaxDepth) {
            *end = p;
            return PE_StackOverflow;
          }
          stack[depth++] = Level{*p == '{', *p == '{' ? LS_ExpectKey : LS_ExpectValue, nullptr,
                                 nullptr, nullptr};
          ++p;
          continue;
        }
        if (*p == '"') {
          char* s = nullptr;
          error = ParseString(p, &s);
          value = Value(VT_String, s);
        } else if (*p == 't') {
          error = ParseLiteral(p, "true");
          value = Value(VT_True, nullptr);
        } else if (*p == 'f') {
          error = ParseLiteral(p, "false");
          value = Value(VT_False, nullptr);
        } else if (*p == 'n') {
          error = ParseLiteral(p, "null");
        } else {
          double number = 0.0;
          error = ParseNumber(p, &number);
          value = Value(number);
        }
        if (error != PE_Ok) {
          *end = p;
          return error;
        }
        break;
      }
      default:
        *end = p;
        return PE_UnexpectedCharacter;
    }

    // A value is complete.
    top = depth > 0 ? &stack[depth - 1] : nullptr;
    if (!top) {
      *root = value;
      *end = p;
      return PE_Ok;
    }
    if (top->eState == LS_ExpectKey) {
      top->pKey = value.GetString();
      top->eState = LS_ExpectColon;
      continue;
    }
    void* node = arena.Allocate(top->bObject ? sizeof(Member) : sizeof(Element));
    if (!node) {
      *end = start;
      return PE_OutOfMemory;
    }
    if (top->bObject) {
      auto* m = static_cast<Member*>(node);
      *m = Member{value, nullptr, top->pKey};
      if (top->pTail) static_cast<Member*>(top->pTail)->pNext = m;
      else top->pHead = m;
    } else {
      auto* e = static_cast<Element*>(node);
      *e = Element{value, nullptr};
      if (top->pTail) static_cast<Element*>(top->pTail)->pNext = e;
      else top->pHead = e;
    }
    top->pTail = node;
    top->pKey = nullptr;
    top->eState = LS_AfterValue;
  }
}

}  // namespace Arvenne::Core::Json
