#include "engine/core/bidi.h"

#include <algorithm>
#include <utility>

#include "engine/core/unicode.h"
#include "engine/core/unicode_table.h"

namespace Arvenne::Core::Unicode {

namespace T = UnicodeTable;

namespace {

constexpr uint32_t c_uiCarriageReturn = 13;
constexpr uint32_t c_uiLineFeed = 10;

inline uint32_t Flags(uint32_t glyph) {
  const T::GlyphRecord* record = T::FindGlyph(glyph);
  return record ? record->uiFlags : 0;
}

inline bool IsTransparent(uint32_t glyph) { return Flags(glyph) & T::GF_JoinTransparent; }

// Whether text[at..] begins with the ASCII text, compared code point by byte.
bool MatchesAscii(const UString& text, uint64_t at, const char* ascii) {
  for (uint64_t i = 0; ascii[i] != 0; ++i) {
    if (at + i >= text.size() || text[at + i] != static_cast<unsigned char>(ascii[i])) return false;
  }
  return true;
}

uint64_t AsciiLength(const char* ascii) {
  uint64_t n = 0;
  while (ascii[n] != 0) ++n;
  return n;
}

// First position at or after from where the ASCII text begins, or npos.
uint64_t FindAscii(const UString& text, uint64_t from, const char* ascii) {
  for (uint64_t at = from; at < text.size() || (at == text.size() && ascii[0] == 0); ++at)
    if (MatchesAscii(text, at, ascii)) return at;
  return UString::npos;
}

// Builds lines word by word.
class LineCutter {
 public:
  explicit LineCutter(Array<BidiLine>* lines) : m_pLines(lines) {}

  void CloseWord() {
    if (m_xWord.m_sText.empty()) return;
    m_xLine.m_xWords.push_back(std::move(m_xWord));
    m_xWord.Clear();
  }

  void AddWord(UString text, BidiWordType type, int8_t value = 0) {
    CloseWord();
    m_xLine.m_xWords.emplace_back(BidiWord());
    BidiWord& word = m_xLine.m_xWords.back();
    word.m_sText = std::move(text);
    word.m_eType = type;
    word.m_iValue = value;
  }

  void Append(uint32_t glyph) { m_xWord.m_sText.push_back(glyph); }

  void MarkRightToLeft() {
    m_xLine.m_uiRightToLeft = 1;
    m_xWord.m_eType = BWT_RightToLeft;
  }

  void EndLine(bool carriageReturn, bool lineFeed) {
    CloseWord();
    m_xLine.m_bCarriageReturn = carriageReturn;
    m_xLine.m_bLineFeed = lineFeed;
    m_pLines->push_back(std::move(m_xLine));
    m_xLine.Clear();
    m_xWord.Clear();
  }

  void Finish() {
    CloseWord();
    if (!m_xLine.m_xWords.empty()) m_pLines->push_back(std::move(m_xLine));
  }

 private:
  Array<BidiLine>* m_pLines;
  BidiLine m_xLine;
  BidiWord m_xWord;
};

void CutIntoLines(Array<BidiLine>* lines, const UString& text,
                  const BidiCustomExpression* expressions, int expressionCount) {
  LineCutter cutter(lines);
  uint64_t at = 0;
  const uint64_t size = text.size();
  while (at < size) {
    bool matched = false;
    for (int e = 0; e < expressionCount && !matched; ++e) {
      const BidiCustomExpression& expression = expressions[e];
      if (!MatchesAscii(text, at, expression.pStart)) continue;
      const uint64_t inner = at + AsciiLength(expression.pStart);
      const uint64_t close = FindAscii(text, inner, expression.pEnd);
      if (close == UString::npos) continue;
      cutter.AddWord(text.substr(inner, close - inner), BWT_Custom, expression.iValue);
      at = close + AsciiLength(expression.pEnd);
      matched = true;
    }
    if (matched) continue;

    const uint32_t glyph = text[at];
    const uint32_t flags = Flags(glyph);
    if (glyph == c_uiCarriageReturn || glyph == c_uiLineFeed) {
      const bool pair = glyph == c_uiCarriageReturn && at + 1 < size && text[at + 1] == c_uiLineFeed;
      cutter.EndLine(glyph == c_uiCarriageReturn, glyph == c_uiLineFeed || pair);
      at += pair ? 2 : 1;
      continue;  // a new line starts with no right-to-left mark
    }
    if (flags & T::GF_WhiteSpace) {
      uint64_t runEnd = at + 1;
      while (runEnd < size && text[runEnd] != c_uiCarriageReturn && text[runEnd] != c_uiLineFeed &&
             (Flags(text[runEnd]) & T::GF_WhiteSpace))
        ++runEnd;
      cutter.AddWord(text.substr(at, runEnd - at), BWT_WhiteSpace);
      at = runEnd;
    } else if (flags & (T::GF_OpenPunctuation | T::GF_ClosePunctuation)) {
      cutter.AddWord(UString(1, glyph), (flags & T::GF_OpenPunctuation) ? BWT_Opening : BWT_Closing);
      ++at;
    } else if (flags & T::GF_TerminalPunctuation) {
      cutter.AddWord(UString(1, glyph), BWT_Terminal);
      ++at;
    } else {
      cutter.Append(glyph);
      ++at;
    }
    if (flags & T::GF_RightToLeft) cutter.MarkRightToLeft();
  }
  cutter.Finish();
}

struct Run {
  BidiWordType eType;
  int iFirst;
  int iCount;
};

void ReorderLine(BidiLine& line) {
  Array<BidiWord>& words = line.m_xWords;
  for (BidiWord& word : words) {
    if (word.m_eType != BWT_RightToLeft && word.m_eType != BWT_Opening &&
        word.m_eType != BWT_Closing)
      continue;
    std::reverse(word.m_sText.begin(), word.m_sText.end());
    for (uint32_t& glyph : word.m_sText) glyph = ToMirror(glyph);
  }
  if (words.empty()) return;

  // Separators (white space, terminal punctuation) lean towards the current
  // direction: they join the run they are in when the next word continues
  // it or is a separator of the same kind, and stand alone otherwise.
  Array<Run> runs;
  runs.push_back({words[0].m_eType, 0, 1});
  BidiWordType direction = words[0].m_eType;
  for (int i = 1; i < words.size(); ++i) {
    const BidiWordType type = words[i].m_eType;
    bool stays;
    if (type == BWT_WhiteSpace || type == BWT_Terminal) {
      const bool last = i + 1 == words.size();
      stays = !last && (words[i + 1].m_eType == type || words[i + 1].m_eType == direction);
    } else {
      stays = runs.back().eType == type;
      if (!stays) direction = type;
    }
    if (stays)
      ++runs.back().iCount;
    else
      runs.push_back({type, i, 1});
  }

  Array<BidiWord> ordered;
  ordered.reserve(words.size());
  for (int r = runs.size() - 1; r >= 0; --r) {
    const Run& run = runs[r];
    if (run.eType == BWT_LeftToRight) {
      for (int i = 0; i < run.iCount; ++i) ordered.push_back(std::move(words[run.iFirst + i]));
    } else {
      for (int i = run.iCount - 1; i >= 0; --i) ordered.push_back(std::move(words[run.iFirst + i]));
    }
  }
  words = std::move(ordered);
}

bool ExpressionsValid(const BidiCustomExpression* expressions, int count) {
  if (count > 0 && expressions == nullptr) return false;
  for (int e = 0; e < count; ++e) {
    // An empty start text would match everywhere without moving on.
    if (expressions[e].pStart == nullptr || expressions[e].pStart[0] == 0 ||
        expressions[e].pEnd == nullptr)
      return false;
  }
  return true;
}

inline bool JoinsFollowing(uint32_t flags) { return flags & T::GF_JoinsFollowing; }
inline bool JoinsPreceding(uint32_t flags) { return flags & T::GF_JoinsPreceding; }
inline bool JoinCausing(uint32_t flags) { return flags & T::GF_JoinCausing; }

// Whether a character joins the one after it.
bool Joined(uint32_t before, uint32_t after) {
  const uint32_t a = Flags(before);
  const uint32_t b = Flags(after);
  return (JoinsFollowing(a) && JoinsPreceding(b)) || (JoinCausing(a) && JoinsPreceding(b)) ||
         (JoinCausing(b) && JoinsFollowing(a));
}

}  // namespace

bool WordShapingTransform(UString* text) {
  if (text == nullptr) return false;
  const UString& source = *text;
  const uint64_t size = source.size();
  UString shaped;
  shaped.reserve(size);
  UString pending;  // transparent characters waiting for the next character written
  bool hasPrevious = false;
  uint32_t previous = 0;

  auto write = [&](uint32_t glyph) {
    shaped.append(pending);
    pending.clear();
    shaped.push_back(glyph);
  };

  uint64_t at = 0;
  while (at < size) {
    const uint32_t glyph = source[at];
    if (IsTransparent(glyph)) {
      pending.push_back(glyph);
      ++at;
      continue;
    }
    const bool joinedBefore = hasPrevious && Joined(previous, glyph);
    const T::GlyphRecord* record = T::FindGlyph(glyph);
    bool replaced = false;
    if (record && record->uiCandidateCount) {
      const uint32_t* candidates = T::g_auiSequenceTable + record->uiCandidateIndex;
      for (uint32_t c = 0; c < record->uiCandidateCount && !replaced; ++c) {
        const uint32_t form = candidates[c];
        const T::GlyphRecord& formRecord = T::g_axGlyphTable[form];
        const uint32_t* base = T::g_auiSequenceTable + formRecord.uiFormIndex;
        const uint32_t length = formRecord.uiFormLength;
        if (at + length > size || !std::equal(base, base + length, source.data() + at)) continue;

        uint32_t lastSolid = glyph;
        for (uint32_t i = 0; i < length; ++i)
          if (!IsTransparent(base[i])) lastSolid = base[i];
        uint64_t next = at + length;
        while (next < size && IsTransparent(source[next])) ++next;
        const bool joinedAfter = next < size && Joined(lastSolid, source[next]);

        const uint32_t wanted = joinedBefore ? (joinedAfter ? T::GF_FormMedial : T::GF_FormFinal)
                                             : (joinedAfter ? T::GF_FormInitial : T::GF_FormIsolated);
        if (!(formRecord.uiFlags & wanted)) continue;
        write(form);
        previous = lastSolid;
        hasPrevious = true;
        at += length;
        replaced = true;
      }
    }
    if (!replaced) {
      write(glyph);
      previous = glyph;
      hasPrevious = true;
      ++at;
    }
  }
  shaped.append(pending);
  *text = std::move(shaped);
  return true;
}

bool BidiTransform(Array<BidiLine>* lines, const UString& text, bool shape, bool reorder,
                   const BidiCustomExpression* expressions, int expressionCount) {
  if (lines == nullptr || !ExpressionsValid(expressions, expressionCount)) return false;
  lines->clear();
  CutIntoLines(lines, text, expressions, expressionCount);
  if (shape) {
    for (BidiLine& line : *lines)
      for (BidiWord& word : line.m_xWords) WordShapingTransform(&word.m_sText);
  }
  if (reorder) {
    for (BidiLine& line : *lines)
      if (line.m_uiRightToLeft) ReorderLine(line);
  }
  return true;
}

bool BidiTransform(Array<BidiLine>* lines, const WString& text, bool shape, bool reorder,
                   const BidiCustomExpression* expressions, int expressionCount) {
  UString utf32;
  UTF16ToUnicode(&text, &utf32);
  return BidiTransform(lines, utf32, shape, reorder, expressions, expressionCount);
}

bool BidiTransformString(UString* text, bool shape, bool reorder) {
  if (text == nullptr) return false;
  Array<BidiLine> lines;
  BidiTransform(&lines, *text, shape, reorder);
  UString rebuilt;
  rebuilt.reserve(text->size());
  for (const BidiLine& line : lines) {
    for (const BidiWord& word : line.m_xWords) rebuilt.append(word.m_sText);
    if (line.m_bCarriageReturn) rebuilt.push_back(c_uiCarriageReturn);
    if (line.m_bLineFeed) rebuilt.push_back(c_uiLineFeed);
  }
  *text = std::move(rebuilt);
  return true;
}

bool BidiTransformString(WString* text, bool shape, bool reorder) {
  if (text == nullptr) return false;
  UString utf32;
  UTF16ToUnicode(text, &utf32);
  BidiTransformString(&utf32, shape, reorder);
  UnicodeToUTF16(&utf32, text);
  return true;
}

}  // namespace Arvenne::Core::Unicode
