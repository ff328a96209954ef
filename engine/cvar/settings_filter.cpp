#include "engine/cvar/settings_filter.h"

#include <cctype>
#include <cstring>

#include "engine/core/log.h"
#include "engine/lua/lua_core.h"

namespace Arvenne::Core {

namespace {

enum TokenKind { T_END, T_NAME, T_NUMBER, T_STRING, T_LITERAL, T_KEYWORD, T_PUNCT, T_BAD };

struct Token {
  TokenKind eKind = T_END;
  char cPunct = 0;
  uint64_t uiStart = 0;
  uint64_t uiEnd = 0;
  int iLine = 1;
};

bool IsNameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Lua 5.1's words; true, false and nil are values, the rest are refused.
constexpr const char* c_aKeywords[] = {"and",   "break", "do",     "else", "elseif", "end",
                                       "for",   "function", "if",  "in",   "local",  "not",
                                       "or",    "repeat", "return", "then", "until", "while"};

class Lexer {
 public:
  explicit Lexer(const String& text) : m_sText(text) {}

  Token Next() {
    SkipBlanks();
    Token token;
    token.iLine = m_iLine;
    token.uiStart = m_uiPos;
    if (m_uiPos >= m_sText.size()) {
      token.eKind = T_END;
      token.uiEnd = m_uiPos;
      return token;
    }
    const char c = m_sText[m_uiPos];
    if (IsNameStart(c)) {
      while (m_uiPos < m_sText.size() && IsNameChar(m_sText[m_uiPos])) ++m_uiPos;
      const String word = m_sText.substr(token.uiStart, m_uiPos - token.uiStart);
      token.eKind = T_NAME;
      if (word == "true" || word == "false" || word == "nil") token.eKind = T_LITERAL;
      for (const char* keyword : c_aKeywords)
        if (word == keyword) token.eKind = T_KEYWORD;
    } else if (std::isdigit(static_cast<unsigned char>(c)) ||
               (c == '.' && m_uiPos + 1 < m_sText.size() &&
                std::isdigit(static_cast<unsigned char>(m_sText[m_uiPos + 1])))) {
      token.eKind = ReadNumber() ? T_NUMBER : T_BAD;
    } else if (c == '"' || c == '\'') {
      token.eKind = ReadShortString(c) ? T_STRING : T_BAD;
    } else if (c == '[' && LongBracketLevel() >= 0) {
      token.eKind = ReadLongBracket() ? T_STRING : T_BAD;
    } else if (std::strchr("=.;[]{},-", c) != nullptr) {
      token.eKind = T_PUNCT;
      token.cPunct = c;
      ++m_uiPos;
      // "==", ".." and "..." are operators, not the punctuation of a setting.
      if ((c == '=' || c == '.') && m_uiPos < m_sText.size() && m_sText[m_uiPos] == c) token.eKind = T_BAD;
    } else {
      token.eKind = T_BAD;
      ++m_uiPos;
    }
    token.uiEnd = m_uiPos;
    return token;
  }

  // Moves past the rest of the current line.
  void SkipLine() {
    while (m_uiPos < m_sText.size() && m_sText[m_uiPos] != '\n') ++m_uiPos;
  }

 private:
  void SkipBlanks() {
    while (m_uiPos < m_sText.size()) {
      const char c = m_sText[m_uiPos];
      if (c == '\n') {
        ++m_iLine;
        ++m_uiPos;
      } else if (c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f') {
        ++m_uiPos;
      } else if (c == '-' && m_uiPos + 1 < m_sText.size() && m_sText[m_uiPos + 1] == '-') {
        m_uiPos += 2;
        if (m_uiPos < m_sText.size() && m_sText[m_uiPos] == '[' && LongBracketLevel() >= 0) {
          if (!ReadLongBracket()) m_uiPos = m_sText.size();
        } else {
          SkipLine();
        }
      } else {
        return;
      }
    }
  }

  // As the Lua 5.1 reader: digits and points, an exponent with its sign, then
  // letters and digits; the whole must convert.
  bool ReadNumber() {
    const uint64_t start = m_uiPos;
    auto more = [&](auto test) {
      while (m_uiPos < m_sText.size() && test(m_sText[m_uiPos])) ++m_uiPos;
    };
    more([](char c) { return std::isdigit(static_cast<unsigned char>(c)) || c == '.'; });
    if (m_uiPos < m_sText.size() && (m_sText[m_uiPos] == 'e' || m_sText[m_uiPos] == 'E')) {
      ++m_uiPos;
      if (m_uiPos < m_sText.size() && (m_sText[m_uiPos] == '+' || m_sText[m_uiPos] == '-')) ++m_uiPos;
    }
    more([](char c) { return IsNameChar(c); });
    double value = 0.0;
    return LuaPlus::detail::StringToNumber(m_sText.data() + start, m_uiPos - start, &value);
  }

  bool ReadShortString(char quote) {
    ++m_uiPos;
    while (m_uiPos < m_sText.size()) {
      const char c = m_sText[m_uiPos++];
      if (c == quote) return true;
      if (c == '\n') {
        ++m_iLine;
        return false;
      }
      if (c == '\\' && m_uiPos < m_sText.size()) {
        if (m_sText[m_uiPos] == '\n') ++m_iLine;
        ++m_uiPos;
      }
    }
    return false;
  }

  // The level of a long bracket opening at the cursor ("[[" is 0, "[=[" 1), or -1.
  int LongBracketLevel() const {
    uint64_t p = m_uiPos + 1;
    int level = 0;
    while (p < m_sText.size() && m_sText[p] == '=') {
      ++level;
      ++p;
    }
    return p < m_sText.size() && m_sText[p] == '[' ? level : -1;
  }

  bool ReadLongBracket() {
    const int level = LongBracketLevel();
    m_uiPos += uint64_t(level) + 2;
    while (m_uiPos < m_sText.size()) {
      const char c = m_sText[m_uiPos++];
      if (c == '\n') ++m_iLine;
      if (c != ']') continue;
      uint64_t p = m_uiPos;
      int close = 0;
      while (p < m_sText.size() && m_sText[p] == '=') {
        ++close;
        ++p;
      }
      if (close == level && p < m_sText.size() && m_sText[p] == ']') {
        m_uiPos = p + 1;
        return true;
      }
    }
    return false;
  }

  const String& m_sText;
  uint64_t m_uiPos = 0;
  int m_iLine = 1;
};

class Parser {
 public:
  explicit Parser(const String& text) : m_sText(text), m_xLexer(text) { Advance(); }

  int Run(Array<SettingsStatement>& accepted) {
    int refused = 0;
    while (m_xToken.eKind != T_END) {
      if (IsPunct(';')) {
        Advance();
        continue;
      }
      const Token first = m_xToken;
      if (Statement()) {
        accepted.push_back({m_sText.substr(first.uiStart, m_uiLastEnd - first.uiStart), first.iLine});
        if (IsPunct(';')) Advance();
        continue;
      }
      ++refused;
      QV_LOG_ERROR(LOG_SCRIPT, "SettingsFilter::Filter",
                   "Settings line %d refused: only assignments of values are allowed", first.iLine);
      // Resume with the first token on a later line than the offending one.
      const int line = m_xToken.iLine;
      while (m_xToken.eKind != T_END && m_xToken.iLine <= line) Advance();
    }
    return refused;
  }

 private:
  void Advance() {
    m_uiLastEnd = m_xToken.uiEnd;
    m_xToken = m_xLexer.Next();
  }
  bool IsPunct(char c) const { return m_xToken.eKind == T_PUNCT && m_xToken.cPunct == c; }
  bool Accept(char c) {
    if (!IsPunct(c)) return false;
    Advance();
    return true;
  }

  // A bracketed key: '[' string-or-number ']'.
  bool BracketKey() {
    if (!Accept('[')) return false;
    if (m_xToken.eKind != T_STRING && m_xToken.eKind != T_NUMBER) return false;
    Advance();
    return Accept(']');
  }

  bool Statement() {
    if (m_xToken.eKind != T_NAME) return false;
    Advance();
    for (;;) {
      if (Accept('.')) {
        if (m_xToken.eKind != T_NAME) return false;
        Advance();
      } else if (IsPunct('[')) {
        if (!BracketKey()) return false;
      } else {
        break;
      }
    }
    if (!Accept('=')) return false;
    return Value(0);
  }

  bool Value(int depth) {
    bool ok = false;
    if (m_xToken.eKind == T_NUMBER || m_xToken.eKind == T_STRING || m_xToken.eKind == T_LITERAL) {
      Advance();
      ok = true;
    } else if (IsPunct('-')) {
      Advance();
      if (m_xToken.eKind != T_NUMBER) return false;
      Advance();
      ok = true;
    } else if (IsPunct('{')) {
      if (depth >= SettingsFilter::c_iMaxNesting) return false;
      Advance();
      ok = Table(depth + 1);
    }
    return ok;
  }

  bool Table(int depth) {
    while (!Accept('}')) {
      if (m_xToken.eKind == T_NAME) {
        Advance();
        if (!Accept('=')) return false;
        if (!Value(depth)) return false;
      } else if (IsPunct('[')) {
        if (!BracketKey() || !Accept('=') || !Value(depth)) return false;
      } else if (!Value(depth)) {
        return false;
      }
      if (!Accept(',') && !Accept(';')) {
        if (!Accept('}')) return false;
        break;
      }
    }
    return true;
  }

  const String& m_sText;
  Lexer m_xLexer;
  Token m_xToken;
  uint64_t m_uiLastEnd = 0;
};

}  // namespace

int SettingsFilter::Filter(const String& text, Array<SettingsStatement>& accepted) {
  Parser parser(text);
  return parser.Run(accepted);
}

}  // namespace Arvenne::Core
