#include "engine/core/json/in_place_parser.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

void* Arena::AllocateInNewBlock(size_t size) {
  if (size > std::numeric_limits<size_t>::max() - sizeof(BlockHeader) - c_uiMaxBlockSize) return nullptr;
  // What would not fit a first block gets a block of its own, however large
  // the regular blocks have grown.
  const bool own = size + sizeof(BlockHeader) > c_uiBlockSize;
  const size_t blockSize = own ? size + sizeof(BlockHeader) : m_uiNextSize;
  auto* block = static_cast<BlockHeader*>(
      QV_ALLOC(blockSize, 16, Memory::MakeTag(Memory::OT_CoreLib)));
  if (!block) return nullptr;
  block->uiUsed = size + sizeof(BlockHeader);
  if (own && m_pHead) {
    // An oversized block is full at once: keep filling the current head.
    block->pNext = m_pHead->pNext;
    m_pHead->pNext = block;
  } else {
    block->pNext = m_pHead;
    m_pHead = block;
    m_uiHeadSize = blockSize;
    if (!own && m_uiNextSize < c_uiMaxBlockSize) m_uiNextSize *= 2;
  }
  return block + 1;
}

void Arena::Free() {
  while (m_pHead) {
    BlockHeader* next = m_pHead->pNext;
    QV_FREE(m_pHead);
    m_pHead = next;
  }
  m_uiHeadSize = 0;
  m_uiNextSize = c_uiBlockSize;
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

template <bool Strict>
inline bool IsSpaceBy(char c) {
  return Strict ? Text::IsStrictSpace(c) : IsSpace(c);
}

template <bool Strict>
inline bool IsDelimiter(char c) {
  return IsSpaceBy<Strict>(c) || c == ',' || c == ':' || c == ']' || c == '}' || c == '\0';
}

// The first byte at or after `p` that a string cannot take as it stands: a
// quote, a backslash, a control character (the terminator and the tab among
// them) or 0x7F. Sixteen bytes are tested at once. Loads are aligned to 16,
// so they never cross into a page the text does not reach, and the scan stops
// in the block that holds the terminator; the bytes of that block past the
// terminator are read but play no part (hence no address checking here).
#if defined(__SSE2__)
__attribute__((no_sanitize("address"))) inline uint32_t StringStops(const char* block) {
  const __m128i c = _mm_load_si128(reinterpret_cast<const __m128i*>(block));
  const __m128i special = _mm_or_si128(
      _mm_or_si128(_mm_cmpeq_epi8(c, _mm_set1_epi8('"')), _mm_cmpeq_epi8(c, _mm_set1_epi8('\\'))),
      _mm_or_si128(_mm_cmpeq_epi8(c, _mm_set1_epi8(0x7F)),
                   _mm_cmpeq_epi8(_mm_min_epu8(c, _mm_set1_epi8(0x1F)), c)));
  return uint32_t(_mm_movemask_epi8(special));
}

inline char* FindStringStop(char* p) {
  const uintptr_t skip = uintptr_t(p) & 15;
  char* block = p - skip;
  uint32_t mask = StringStops(block) >> skip << skip;
  while (mask == 0) {
    block += 16;
    mask = StringStops(block);
  }
  return block + std::countr_zero(mask);
}
#else
inline char* FindStringStop(char* p) {
  for (;; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c == '"' || c == '\\' || c < 0x20 || c == 0x7F) return p;
  }
}
#endif

// `p` is at the opening quote. The decoded text is written over the source
// (it is never longer) and terminated where the decoding ends: nothing moves
// until the first escape, after which each run of plain bytes is moved down
// in one copy. On return `p` is just past the closing quote, or at the
// failing character.
template <bool Strict>
int ParseString(char*& p, char** text) {
  char* s = p + 1;
  char* w = s;
  *text = s;
  for (;;) {
    char* const stop = FindStringStop(s);
    if (w != s) std::memmove(w, s, size_t(stop - s));
    w += stop - s;
    s = stop;
    const unsigned char c = static_cast<unsigned char>(*s);
    if (c == '"') {
      *w = '\0';
      ++s;
      p = s;
      return IsDelimiter<Strict>(*s) ? PE_Ok : PE_BadString;
    }
    if (c == '\0') {
      p = s;
      return PE_TextEnded;
    }
    // The lenient rules take a raw tab and refuse 0x7F; RFC 8259 does the
    // opposite.
    if (c == (Strict ? 0x7F : '\t')) {
      *w++ = char(c);
      ++s;
      continue;
    }
    if (c != '\\') {
      p = s;
      return PE_BadString;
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

// Powers of ten that a double holds exactly.
constexpr double c_afExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                           1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                           1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The exact rounding of the number from `mantissa` (past any minus) to
// `end`, by the library's conversion. Returns `end`, or where the
// conversion stopped when it did not take the whole text.
const char* ConvertExactly(const char* mantissa, const char* end, double* value) {
  const std::from_chars_result r = std::from_chars(mantissa, end, *value);
  if (r.ec == std::errc::result_out_of_range) {
    // Too large or too small for a double: the decimal exponent of the
    // leading significant digit tells which.
    *value = DecimalMagnitude(mantissa, end) > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    return end;
  }
  return r.ec == std::errc() ? r.ptr : mantissa;
}

// `p` is at '-' or a digit. On return `p` is past the number, or at the
// failing character. The grammar is Text::ScanNumber's; the digits are
// gathered while it is checked. A number of at most 19 digits whose value
// and decimal exponent a double holds exactly (up to 2^53 and 10^22) is one
// correctly rounded multiplication or division; any other goes to the
// library's exact conversion.
template <bool Strict>
int ParseNumber(char*& p, double* number) {
  char* s = p;
  const bool negative = *s == '-';
  if (negative) ++s;
  char* const mantissa = s;
  // Every digit, leading zeros included, is gathered: past 19 of them the
  // gathered value has wrapped and the library converts instead.
  uint64_t digits = 0;
  int count = 0;
  int exponent = 0;  // decimal exponent of the gathered digits

  if (*s == '0') {
    if (IsDigit(*++s)) {
      p = s;
      return PE_BadNumber;
    }
  } else if (IsDigit(*s)) {
    char* const first = s;
    do {
      digits = digits * 10 + unsigned(*s - '0');
      ++s;
    } while (IsDigit(*s));
    count = int(s - first);
  } else if (Strict || !(negative && *s == '.')) {
    p = s;
    return PE_BadNumber;
  }
  if (*s == '.') {
    ++s;
    if (!IsDigit(*s)) {
      p = s;
      return PE_BadNumber;
    }
    char* const first = s;
    do {
      digits = digits * 10 + unsigned(*s - '0');
      ++s;
    } while (IsDigit(*s));
    count += int(s - first);
    exponent = -int(s - first);
  }
  if (*s == 'e' || *s == 'E') {
    ++s;
    const bool negativeExponent = *s == '-';
    if (*s == '+' || *s == '-') ++s;
    if (!IsDigit(*s)) {
      p = s;
      return PE_BadNumber;
    }
    int written = 0;
    do {
      if (written < 100000) written = written * 10 + (*s - '0');
      ++s;
    } while (IsDigit(*s));
    exponent += negativeExponent ? -written : written;
  }
  if (!IsDelimiter<Strict>(*s)) {
    p = s;
    return PE_BadNumber;
  }

  double value;
  if (digits == 0 && count <= 19) {
    value = 0.0;
  } else if (count <= 19 && digits <= (uint64_t(1) << 53) && exponent >= -22 && exponent <= 22) {
    value = exponent < 0 ? double(digits) / c_afExactPowersOfTen[-exponent]
                         : double(digits) * c_afExactPowersOfTen[exponent];
  } else if (const char* stop = ConvertExactly(mantissa, s, &value); stop != s) {
    p = mantissa + (stop - mantissa);
    return PE_BadNumber;
  }
  *number = negative ? -value : value;
  p = s;
  return PE_Ok;
}

// `p` is at the literal's first letter.
template <bool Strict>
int ParseLiteral(char*& p, const char* word) {
  for (; *word; ++word, ++p)
    if (*p != *word) return PE_BadIdentifier;
  return IsDelimiter<Strict>(*p) ? PE_Ok : PE_BadIdentifier;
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

template <bool Strict>
int Parse(char* text, char** end, Value* root, Arena& arena) {
  Level stack[c_iMaxDepth];
  int depth = 0;
  char* p = text;
  int error = PE_Ok;

  if (!text) {
    *end = text;
    return PE_TextEnded;
  }

  for (;;) {
    while (IsSpaceBy<Strict>(*p)) ++p;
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
        // A comma before the bracket: a list that waits for its next entry.
        if (Strict && top->pHead != nullptr && top->eState != LS_AfterValue) {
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
          error = ParseString<Strict>(p, &s);
          value = Value(VT_String, s);
        } else if (*p == 't') {
          error = ParseLiteral<Strict>(p, "true");
          value = Value(VT_True, nullptr);
        } else if (*p == 'f') {
          error = ParseLiteral<Strict>(p, "false");
          value = Value(VT_False, nullptr);
        } else if (*p == 'n') {
          error = ParseLiteral<Strict>(p, "null");
        } else {
          double number = 0.0;
          error = ParseNumber<Strict>(p, &number);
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

}  // namespace

int ParseInPlace(char* text, char** end, Value* root, Arena& arena, ParseRules rules) {
  return rules == PR_Strict ? Parse<true>(text, end, root, arena) : Parse<false>(text, end, root, arena);
}

}  // namespace Arvenne::Core::Json
