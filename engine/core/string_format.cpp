// printf-style formatting into engine strings and caller buffers.
//
// Narrow text goes through the C library's vsnprintf. Wide (char16_t) text has
// no C library formatter on this platform, so it has its own: the format is
// parsed here, numbers are rendered by snprintf and widened, and text
// arguments are copied or decoded from UTF-8 directly.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "engine/core/log.h"
#include "engine/core/string_functions.h"
#include "engine/core/utf.h"

namespace Arvenne {

namespace {

thread_local char s_sFormatBuffer[c_uiFormatBufferSize];
thread_local char16_t s_wsFormatBuffer[c_uiFormatBufferSize];

void ReportInvalidParameter(const char* function, const char* what) {
  QV_LOG_ERROR(Core::LOG_COMMON, function, "invalid parameter: %s", what);
}

// ---- Wide formatter ------------------------------------------------------------

// Receives the output: stores the first `limit` units and counts them all, so
// one pass both fills a buffer and measures the full length.
class WideSink {
 public:
  WideSink(char16_t* out, uint64_t limit) : m_pOut(out), m_uiLimit(out ? limit : 0) {}
  void Put(char16_t c) {
    if (m_uiCount < m_uiLimit) m_pOut[m_uiCount] = c;
    ++m_uiCount;
  }
  void Fill(char16_t c, int64_t n) {
    if (n <= 0) return;
    uint64_t room = m_uiCount < m_uiLimit ? m_uiLimit - m_uiCount : 0;
    for (uint64_t i = 0; i < room && i < static_cast<uint64_t>(n); ++i) m_pOut[m_uiCount + i] = c;
    m_uiCount += static_cast<uint64_t>(n);
  }
  uint64_t Count() const { return m_uiCount; }

 private:
  char16_t* m_pOut;
  uint64_t m_uiLimit;
  uint64_t m_uiCount = 0;
};

enum class LengthModifier { None, HH, H, L, LL, J, Z, T, BigL };

const char* ModifierText(LengthModifier m) {
  switch (m) {
    case LengthModifier::HH: return "hh";
    case LengthModifier::H: return "h";
    case LengthModifier::L: return "l";
    case LengthModifier::LL: return "ll";
    case LengthModifier::J: return "j";
    case LengthModifier::Z: return "z";
    case LengthModifier::T: return "t";
    case LengthModifier::BigL: return "L";
    default: return "";
  }
}

struct ConversionSpec {
  bool bLeft = false, bPlus = false, bSpace = false, bHash = false, bZero = false;
  int64_t iWidth = 0;
  int64_t iPrecision = -1;
  LengthModifier eLength = LengthModifier::None;
  char16_t cConversion = 0;
};

// Precision beyond this is refused rather than rendered through a huge buffer.
constexpr int64_t c_iMaxPrecision = 4096;

// Renders one number with the C library (flags and precision only; width is
// applied by the caller) into `local`, or into `big` when it does not fit.
template <typename T>
const char* RenderNumber(const ConversionSpec& spec, T value, char (&local)[512], String& big,
                         int& length) {
  char format[32];
  int n = 0;
  format[n++] = '%';
  if (spec.bPlus) format[n++] = '+';
  if (spec.bSpace) format[n++] = ' ';
  if (spec.bHash) format[n++] = '#';
  if (spec.iPrecision >= 0) n += std::snprintf(format + n, sizeof format - n, ".%d", int(spec.iPrecision));
  n += std::snprintf(format + n, sizeof format - n, "%s%c", ModifierText(spec.eLength),
                     static_cast<char>(spec.cConversion));
  length = std::snprintf(local, sizeof local, format, value);
  if (length < 0) return nullptr;
  if (static_cast<size_t>(length) < sizeof local) return local;
  big.resize(static_cast<uint64_t>(length));
  std::snprintf(big.data(), big.size() + 1, format, value);
  return big.c_str();
}

void EmitNumberText(WideSink& sink, const ConversionSpec& spec, const char* text, int length) {
  int64_t pad = spec.iWidth - length;
  if (spec.bLeft) {
    for (int i = 0; i < length; ++i) sink.Put(static_cast<unsigned char>(text[i]));
    sink.Fill(u' ', pad);
    return;
  }
  // Zero padding goes after the sign and any 0x prefix, and only on finite
  // numbers whose precision does not already fix the digit count.
  int prefix = 0;
  if (length > 0 && (text[0] == '-' || text[0] == '+' || text[0] == ' ')) prefix = 1;
  if (length > prefix + 1 && text[prefix] == '0' && (text[prefix + 1] == 'x' || text[prefix + 1] == 'X'))
    prefix += 2;
  const bool isInteger = std::strchr("diouxX", static_cast<char>(spec.cConversion)) != nullptr;
  const bool finite = prefix < length && ((text[prefix] >= '0' && text[prefix] <= '9') || text[prefix] == '.');
  const bool zeroPad = spec.bZero && finite && !(isInteger && spec.iPrecision >= 0);
  if (!zeroPad) sink.Fill(u' ', pad);
  for (int i = 0; i < prefix; ++i) sink.Put(static_cast<unsigned char>(text[i]));
  if (zeroPad) sink.Fill(u'0', pad);
  for (int i = prefix; i < length; ++i) sink.Put(static_cast<unsigned char>(text[i]));
}

template <typename T>
bool EmitNumber(WideSink& sink, const ConversionSpec& spec, T value) {
  char local[512];
  String big;
  int length = 0;
  const char* text = RenderNumber(spec, value, local, big, length);
  if (!text) return false;
  EmitNumberText(sink, spec, text, length);
  return true;
}

void EmitWideText(WideSink& sink, const ConversionSpec& spec, const char16_t* text) {
  if (!text) text = u"(null)";
  int64_t n = 0;
  while ((spec.iPrecision < 0 || n < spec.iPrecision) && text[n] != 0) ++n;
  if (!spec.bLeft) sink.Fill(u' ', spec.iWidth - n);
  for (int64_t i = 0; i < n; ++i) sink.Put(text[i]);
  if (spec.bLeft) sink.Fill(u' ', spec.iWidth - n);
}

int Utf8SequenceLength(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 1;
}

// Narrow text is UTF-8. A precision counts source bytes, as with narrow
// printf, and never splits a character.
void EmitNarrowText(WideSink& sink, const ConversionSpec& spec, const char* text) {
  if (!text) text = "(null)";
  const uint64_t bytes =
      spec.iPrecision < 0 ? std::strlen(text) : strnlen(text, static_cast<size_t>(spec.iPrecision));
  const auto* begin = reinterpret_cast<const unsigned char*>(text);
  const unsigned char* end = begin;
  while (end != begin + bytes && Utf8SequenceLength(*end) <= begin + bytes - end)
    end += Utf8SequenceLength(*end);
  int64_t units = 0;
  for (const unsigned char* p = begin; p != end;) units += Utf::Utf16Length(Utf::DecodeUtf8(p, end));
  if (!spec.bLeft) sink.Fill(u' ', spec.iWidth - units);
  char16_t pair[2];
  for (const unsigned char* p = begin; p != end;) {
    const char16_t* last = Utf::EncodeUtf16(Utf::DecodeUtf8(p, end), pair);
    for (const char16_t* q = pair; q != last; ++q) sink.Put(*q);
  }
  if (spec.bLeft) sink.Fill(u' ', spec.iWidth - units);
}

void EmitUnit(WideSink& sink, const ConversionSpec& spec, char16_t unit) {
  if (!spec.bLeft) sink.Fill(u' ', spec.iWidth - 1);
  sink.Put(unit);
  if (spec.bLeft) sink.Fill(u' ', spec.iWidth - 1);
}

// Reads a decimal count; false when it exceeds INT_MAX.
bool ParseCount(const char16_t*& f, int64_t& value) {
  value = 0;
  while (*f >= u'0' && *f <= u'9') {
    value = value * 10 + (*f++ - u'0');
    if (value > INT_MAX) return false;
  }
  return true;
}

bool ParseSpec(const char16_t*& f, va_list& ap, ConversionSpec& spec) {
  for (;; ++f) {
    if (*f == u'-') spec.bLeft = true;
    else if (*f == u'+') spec.bPlus = true;
    else if (*f == u' ') spec.bSpace = true;
    else if (*f == u'#') spec.bHash = true;
    else if (*f == u'0') spec.bZero = true;
    else break;
  }
  if (*f == u'*') {
    ++f;
    const int w = va_arg(ap, int);
    if (w < 0) spec.bLeft = true;
    spec.iWidth = w < 0 ? -static_cast<int64_t>(w) : w;
  } else if (!ParseCount(f, spec.iWidth)) {
    return false;
  }
  if (*f == u'.') {
    ++f;
    if (*f == u'*') {
      ++f;
      const int p = va_arg(ap, int);
      spec.iPrecision = p < 0 ? -1 : p;
    } else if (!ParseCount(f, spec.iPrecision)) {
      return false;
    }
  }
  if (spec.iPrecision > c_iMaxPrecision) return false;
  switch (*f) {
    case u'h':
      ++f;
      spec.eLength = *f == u'h' ? (++f, LengthModifier::HH) : LengthModifier::H;
      break;
    case u'l':
      ++f;
      spec.eLength = *f == u'l' ? (++f, LengthModifier::LL) : LengthModifier::L;
      break;
    case u'w': ++f; spec.eLength = LengthModifier::L; break;
    case u'j': ++f; spec.eLength = LengthModifier::J; break;
    case u'z': ++f; spec.eLength = LengthModifier::Z; break;
    case u't': ++f; spec.eLength = LengthModifier::T; break;
    case u'L': ++f; spec.eLength = LengthModifier::BigL; break;
    case u'I':  // I64 / I32 / I as written in code from the platform the engine came from
      ++f;
      if (f[0] == u'6' && f[1] == u'4') {
        f += 2;
        spec.eLength = LengthModifier::LL;
      } else if (f[0] == u'3' && f[1] == u'2') {
        f += 2;
      } else {
        spec.eLength = LengthModifier::Z;
      }
      break;
    default: break;
  }
  spec.cConversion = *f;
  if (*f != 0) ++f;
  return true;
}

bool EmitConversion(WideSink& sink, const ConversionSpec& spec, va_list& ap) {
  using LM = LengthModifier;
  const LM m = spec.eLength;
  switch (spec.cConversion) {
    case u'd':
    case u'i':
      if (m == LM::L) return EmitNumber(sink, spec, va_arg(ap, long));
      if (m == LM::LL) return EmitNumber(sink, spec, va_arg(ap, long long));
      if (m == LM::J) return EmitNumber(sink, spec, va_arg(ap, intmax_t));
      if (m == LM::Z || m == LM::T) return EmitNumber(sink, spec, va_arg(ap, std::ptrdiff_t));
      if (m == LM::BigL) return false;
      return EmitNumber(sink, spec, va_arg(ap, int));
    case u'u':
    case u'o':
    case u'x':
    case u'X':
      if (m == LM::L) return EmitNumber(sink, spec, va_arg(ap, unsigned long));
      if (m == LM::LL) return EmitNumber(sink, spec, va_arg(ap, unsigned long long));
      if (m == LM::J) return EmitNumber(sink, spec, va_arg(ap, uintmax_t));
      if (m == LM::Z || m == LM::T) return EmitNumber(sink, spec, va_arg(ap, std::size_t));
      if (m == LM::BigL) return false;
      return EmitNumber(sink, spec, va_arg(ap, unsigned int));
    case u'f':
    case u'F':
    case u'e':
    case u'E':
    case u'g':
    case u'G':
    case u'a':
    case u'A':
      if (m == LM::BigL) return EmitNumber(sink, spec, va_arg(ap, long double));
      if (m != LM::None && m != LM::L) return false;
      return EmitNumber(sink, spec, va_arg(ap, double));
    case u'p': {
      ConversionSpec plain = spec;
      plain.eLength = LM::None;
      return EmitNumber(sink, plain, va_arg(ap, void*));
    }
    case u'c':
    case u'C': {
      const int value = va_arg(ap, int);
      const bool narrow = m == LM::H || (spec.cConversion == u'C' && m != LM::L);
      // A narrow character is a single byte; bytes above 0x7F are taken as Latin-1.
      EmitUnit(sink, spec, narrow ? char16_t(static_cast<unsigned char>(value)) : char16_t(value));
      return true;
    }
    case u's':
    case u'S': {
      const bool narrow = m == LM::H || (spec.cConversion == u'S' && m != LM::L);
      if (narrow) EmitNarrowText(sink, spec, va_arg(ap, const char*));
      else EmitWideText(sink, spec, va_arg(ap, const char16_t*));
      return true;
    }
    default:
      return false;  // includes %n, which would write through an argument
  }
}

// Writes at most `limit` units to out (no terminator) and returns the length
// of the whole output, or -1 when the format is in error or the output would
// exceed INT_MAX units.
int64_t FormatWide(char16_t* out, uint64_t limit, const char16_t* format, va_list args) {
  if (!format) return -1;
  va_list ap;
  va_copy(ap, args);
  WideSink sink(out, limit);
  bool ok = true;
  for (const char16_t* f = format; ok && *f != 0;) {
    if (*f != u'%') {
      sink.Put(*f++);
      continue;
    }
    ++f;
    if (*f == u'%') {
      sink.Put(u'%');
      ++f;
      continue;
    }
    ConversionSpec spec;
    ok = ParseSpec(f, ap, spec) && EmitConversion(sink, spec, ap);
    if (sink.Count() > INT_MAX) ok = false;
  }
  va_end(ap);
  return ok ? static_cast<int64_t>(sink.Count()) : -1;
}

// ---- Formatting into strings ----------------------------------------------------

// Shared steps of SprintfArgs and WSprintfArgs: format into the thread's
// scratch buffer; when the output does not fit there, format again into a
// buffer of exactly the needed size. The second pass never writes into the
// target's old buffer, so an argument that points into the target is safe.
template <typename S, typename C, typename Format>
int FormatIntoString(S& out, C* scratch, const C* format, va_list args, Format formatFn) {
  va_list second;
  va_copy(second, args);
  const int64_t length = formatFn(scratch, c_uiFormatBufferSize, format, args);
  if (length < 0) {
    va_end(second);
    out.clear();
    return -1;
  }
  if (static_cast<uint64_t>(length) < c_uiFormatBufferSize) {
    va_end(second);
    out.assign(scratch, 0, static_cast<uint64_t>(length));
    return static_cast<int>(length);
  }
  S full;
  full.resize(static_cast<uint64_t>(length));
  const int64_t written = formatFn(full.data(), full.size() + 1, format, second);
  va_end(second);
  if (written != length) {
    out.clear();
    return -1;
  }
  if (out.capacity() >= full.size()) out.assign(full);
  else out = static_cast<S&&>(full);
  return static_cast<int>(length);
}

// vsnprintf-like adaptors: `size` units of room including the terminator.
int64_t NarrowFormat(char* buffer, uint64_t size, const char* format, va_list args) {
  va_list ap;
  va_copy(ap, args);
  const int n = std::vsnprintf(buffer, size, format, ap);
  va_end(ap);
  return n;
}

int64_t WideFormat(char16_t* buffer, uint64_t size, const char16_t* format, va_list args) {
  const int64_t n = FormatWide(buffer, size - 1, format, args);
  buffer[n < 0 ? 0 : (static_cast<uint64_t>(n) < size ? n : size - 1)] = 0;
  return n;
}

}  // namespace

int SprintfArgs(String& out, const char* format, va_list args) {
  if (!format) {
    out.clear();
    return -1;
  }
  return FormatIntoString(out, s_sFormatBuffer, format, args, NarrowFormat);
}

int Sprintf(String& out, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int n = SprintfArgs(out, format, args);
  va_end(args);
  return n;
}

String Sprintf(const char* format, ...) {
  String out;
  va_list args;
  va_start(args, format);
  SprintfArgs(out, format, args);
  va_end(args);
  return out;
}

int WSprintfArgs(WString& out, const char16_t* format, va_list args) {
  return FormatIntoString(out, s_wsFormatBuffer, format, args, WideFormat);
}

int WSprintf(WString& out, const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  const int n = WSprintfArgs(out, format, args);
  va_end(args);
  return n;
}

WString WSprintf(const char16_t* format, ...) {
  WString out;
  va_list args;
  va_start(args, format);
  WSprintfArgs(out, format, args);
  va_end(args);
  return out;
}

int WSNprintf(char16_t* buffer, uint64_t count, const char16_t* format, ...) {
  if (!buffer && count != 0) {
    ReportInvalidParameter("WSNprintf", "null buffer");
    return -1;
  }
  va_list args;
  va_start(args, format);
  const int64_t n = FormatWide(buffer, count, format, args);
  va_end(args);
  if (n < 0 || static_cast<uint64_t>(n) > count) return -1;
  if (static_cast<uint64_t>(n) < count) buffer[n] = 0;
  return static_cast<int>(n);
}

// ---- Formatting into buffers ------------------------------------------------------

int Detail::SprintfLenArgs(const char* format, va_list args) {
  if (!format) return -1;
  va_list ap;
  va_copy(ap, args);
  const int n = std::vsnprintf(nullptr, 0, format, ap);
  va_end(ap);
  return n < 0 ? -1 : n;
}

int SprintfLen(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int n = Detail::SprintfLenArgs(format, args);
  va_end(args);
  return n;
}

bool Detail::SprintfOutArgs(char* buffer, uint64_t size, const char* format, va_list args) {
  if (!buffer || size == 0 || !format) {
    ReportInvalidParameter("SprintfOut", "null buffer or format, or size 0");
    return false;
  }
  va_list ap;
  va_copy(ap, args);
  const int n = std::vsnprintf(buffer, size, format, ap);
  va_end(ap);
  if (n < 0) buffer[0] = 0;
  return n >= 0 && static_cast<uint64_t>(n) < size;
}

bool SprintfOut(char* buffer, uint64_t size, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const bool ok = Detail::SprintfOutArgs(buffer, size, format, args);
  va_end(args);
  return ok;
}

int Detail::VSNPrintFArgs(char* buffer, uint64_t size, uint64_t maxCount, const char* format,
                          va_list args) {
  if (!buffer || size == 0 || !format) {
    if (buffer && size != 0) buffer[0] = 0;
    ReportInvalidParameter("Core::VSNPrintF", "null buffer or format, or size 0");
    return -1;
  }
  va_list ap;
  va_copy(ap, args);
  const int n = std::vsnprintf(buffer, size, format, ap);
  va_end(ap);
  if (n < 0) {
    buffer[0] = 0;
    return -1;
  }
  const uint64_t length = static_cast<uint64_t>(n);
  if (maxCount != Core::c_uiTruncate && maxCount < size) {
    if (length <= maxCount) return n;
    buffer[maxCount] = 0;
    return -1;
  }
  if (length < size) return n;
  if (maxCount == Core::c_uiTruncate) return -1;
  buffer[0] = 0;
  ReportInvalidParameter("Core::VSNPrintF", "buffer too small");
  return -1;
}

int Core::VSNPrintF(char* buffer, uint64_t size, uint64_t maxCount, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int n = Detail::VSNPrintFArgs(buffer, size, maxCount, format, args);
  va_end(args);
  return n;
}

int Core::VSPrintF(char* buffer, uint64_t size, const char* format, va_list args) {
  if (!buffer || size == 0 || !format) {
    if (buffer && size != 0) buffer[0] = 0;
    ReportInvalidParameter("Core::VSPrintF", "null buffer or format, or size 0");
    return -1;
  }
  va_list ap;
  va_copy(ap, args);
  const int n = std::vsnprintf(buffer, size, format, ap);
  va_end(ap);
  if (n >= 0 && static_cast<uint64_t>(n) < size) return n;
  buffer[0] = 0;
  if (n >= 0) ReportInvalidParameter("Core::VSPrintF", "buffer too small");
  return -1;
}

int Core::SPrintF(char* buffer, uint64_t size, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int n = VSPrintF(buffer, size, format, args);
  va_end(args);
  return n;
}

}  // namespace Arvenne
