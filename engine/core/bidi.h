// Right-to-left text for labels that are drawn glyph by glyph from left to
// right (the HUD and the menus).
//
// BidiTransform cuts a text into lines and words, can replace the letters of
// Arabic and other joining scripts by their contextual presentation forms,
// and puts every line that holds a right-to-left character into visual order:
// words are regrouped into direction runs, right-to-left words are reversed
// and mirrored. This is a word-level layout of our own, deliberately simpler
// than the full Unicode bidirectional algorithm: a line with any right-to-left
// character is laid out as a right-to-left paragraph, any other line is left
// as it is.
#pragma once

#include <cstdint>

#include "engine/core/array.h"
#include "engine/core/string.h"

namespace Arvenne::Core::Unicode {

enum BidiWordType : int32_t {
  BWT_LeftToRight = 0,       // ordinary word
  BWT_RightToLeft = 1,       // ordinary word with a right-to-left character, or after a right-to-left separator
  BWT_WhiteSpace = 2,        // a run of white space
  BWT_Terminal = 3,          // one terminal punctuation character
  BWT_Opening = 4,           // one opening punctuation character
  BWT_Closing = 5,           // one closing punctuation character
  BWT_Custom = 6,            // the text between a custom expression's delimiters
};

class BidiWord {
 public:
  BidiWord() = default;
  BidiWord(const UString& text, BidiWordType type, int8_t value)
      : m_eType(type), m_sText(text), m_iValue(value) {}

  void Clear() {
    m_eType = BWT_LeftToRight;
    m_sText.clear();
    m_iValue = 0;
  }

  BidiWordType m_eType = BWT_LeftToRight;
  UString m_sText;
  int8_t m_iValue = 0;  // the custom expression's value for BWT_Custom, else 0
};

class BidiLine {
 public:
  void Clear() {
    m_uiRightToLeft = 0;
    m_xWords.clear();
    m_bCarriageReturn = false;
    m_bLineFeed = false;
  }

  uint32_t m_uiRightToLeft = 0;  // 1 when the line holds a right-to-left character
  Array<BidiWord> m_xWords;
  bool m_bCarriageReturn = false;  // the line ended with a carriage return
  bool m_bLineFeed = false;        // the line ended with a line feed
};

// Text between pStart and the next pEnd (both ASCII) becomes one word of its
// own, kept out of shaping decisions and reordering within: placeholders and
// markup in localised strings.
struct BidiCustomExpression {
  const char* pStart;
  const char* pEnd;
  int8_t iValue;
};

// Fills lines with the text's lines and words, shaped and reordered as asked.
// False for a null result or an expression without start or end text.
bool BidiTransform(Array<BidiLine>* lines, const UString& text, bool shape, bool reorder,
                   const BidiCustomExpression* expressions = nullptr, int expressionCount = 0);
bool BidiTransform(Array<BidiLine>* lines, const WString& text, bool shape, bool reorder,
                   const BidiCustomExpression* expressions = nullptr, int expressionCount = 0);

// The same on a whole string in place, line ends written back as they were.
bool BidiTransformString(UString* text, bool shape, bool reorder);
bool BidiTransformString(WString* text, bool shape, bool reorder);

// Replaces letters by their contextual presentation forms and ligatures.
bool WordShapingTransform(UString* text);

}  // namespace Arvenne::Core::Unicode
