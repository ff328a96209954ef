#include "engine/lua/settings_filter.h"

#include <cctype>
#include <cstdint>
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
  int iLine = 1;     // the line the token starts on
  int iEndLine = 1;  // the line it ends on (long strings span lines)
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
      token.iEndLine = m_iLine;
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
    token.iEndLine = m_iLine;
    return token;
  }

  // Moves up to the end of the current line (its line end not taken).
  void SkipLine() {
    while (m_uiPos < m_sText.size() && !IsNewline(m_sText[m_uiPos])) ++m_uiPos;
  }

 private:
  // Lua's line ends: "\n" or "\r", each alone or followed by the other.
  static bool IsNewline(char c) { return c == '\n' || c == '\r'; }

  // The cursor is on a line end: moves past it and counts the line.
  void ReadNewline() {
    const char first = m_sText[m_uiPos++];
    if (m_uiPos < m_sText.size() && IsNewline(m_sText[m_uiPos]) && m_sText[m_uiPos] != first) ++m_uiPos;
    ++m_iLine;
  }

  void SkipBlanks() {
    while (m_uiPos < m_sText.size()) {
      const char c = m_sText[m_uiPos];
      if (IsNewline(c)) {
        ReadNewline();
      } else if (c == ' ' || c == '\t' || c == '\v' || c == '\f') {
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

  // As Lua: a raw line end ends the string unfinished; an escaped one is
  // part of it (one line end, whichever pair it is written with).
  bool ReadShortString(char quote) {
    ++m_uiPos;
    while (m_uiPos < m_sText.size()) {
      const char c = m_sText[m_uiPos];
      if (IsNewline(c)) return false;
      ++m_uiPos;
      if (c == quote) return true;
      if (c == '\\' && m_uiPos < m_sText.size()) {
        if (IsNewline(m_sText[m_uiPos]))
          ReadNewline();
        else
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
      if (IsNewline(m_sText[m_uiPos])) {
        ReadNewline();
        continue;
      }
      const char c = m_sText[m_uiPos++];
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

  // A refused part takes back what it may belong to: the statements accepted
  // earlier on its line, and the statement right before it (no ';' between)
  // when it starts as an expression goes on, not as a statement begins. So
  // "A = 1 + 1", or "A = 1" with "+ 1" on the next line, leaves A alone
  // instead of setting it to 1 and refusing the rest.
  int Run(Array<SettingsStatement>& accepted) {
    int refused = 0;
    Array<int> endLines;  // the line each statement accepted here ends on
    bool lastOpen = false;  // the last statement accepted here has no ';' after it
    while (m_xToken.eKind != T_END) {
      if (IsPunct(';')) {
        Advance();
        lastOpen = false;
        continue;
      }
      const Token first = m_xToken;
      if (Statement()) {
        accepted.push_back({m_sText.substr(first.uiStart, m_uiLastEnd - first.uiStart), first.iLine});
        endLines.push_back(m_iLastEndLine);
        lastOpen = !Accept(';');
        continue;
      }
      ++refused;
      bool continuesLast = lastOpen && !BeginsStatement(first);
      while (!endLines.empty() && (continuesLast || endLines.back() >= first.iLine)) {
        endLines.pop_back();
        accepted.pop_back();
        ++refused;
        continuesLast = false;
      }
      lastOpen = false;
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
    m_iLastEndLine = m_xToken.iEndLine;
    m_xToken = m_xLexer.Next();
  }
  // Whether a token can begin a Lua statement (a name, '(' or a word such as
  // "local"); anything else after a value (an operator, "and", "or") goes on
  // with the expression.
  bool BeginsStatement(const Token& token) const {
    const String word = m_sText.substr(token.uiStart, token.uiEnd - token.uiStart);
    if (token.eKind == T_NAME) return true;
    if (token.eKind == T_KEYWORD) return word != "and" && word != "or";
    return word == "(";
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
  int m_iLastEndLine = 1;
};

}  // namespace

int SettingsFilter::Filter(const String& text, Array<SettingsStatement>& accepted) {
  Parser parser(text);
  return parser.Run(accepted);
}

// ---- the compiled chunk ------------------------------------------------------------

namespace {

// Reads the main function of a dumped Lua 5.1 chunk: its code, its constants
// and how many functions it holds. Only the stock layout is understood (the
// header names the sizes); anything else counts as unreadable.
class DumpReader {
 public:
  struct Constant {
    int iType = LUA_TNIL;
  };

  DumpReader(const uint8_t* data, size_t size) : m_pData(data), m_uiSize(size) {}

  bool Read() {
    static constexpr uint8_t c_aHeader[] = {0x1B, 'L', 'u', 'a', 0x51, 0, 1, 4, sizeof(size_t), 4, 8, 0};
    if (m_uiSize < sizeof(c_aHeader) || std::memcmp(m_pData, c_aHeader, sizeof(c_aHeader)) != 0) return false;
    m_uiPos = sizeof(c_aHeader);
    uint32_t ignored = 0;
    if (!SkipString() || !ReadInt(ignored) || !ReadInt(ignored)) return false;
    uint8_t header[4];  // upvalues, parameters, vararg flag, stack size
    if (!ReadBytes(header, 4)) return false;
    m_iStackSize = header[3];
    uint32_t count = 0;
    if (!ReadInt(count) || count > (m_uiSize - m_uiPos) / 4) return false;
    m_aCode.resize(int(count));
    if (count > 0 && !ReadBytes(m_aCode.data(), size_t(count) * 4)) return false;
    if (!ReadInt(count) || count > m_uiSize - m_uiPos) return false;
    m_aConstants.resize(int(count));
    for (Constant& constant : m_aConstants) {
      uint8_t type = 0;
      if (!ReadBytes(&type, 1)) return false;
      constant.iType = type;
      bool ok = true;
      switch (type) {
        case LUA_TNIL: break;
        case LUA_TBOOLEAN: ok = Skip(1); break;
        case LUA_TNUMBER: ok = Skip(8); break;
        case LUA_TSTRING: ok = SkipString(); break;
        default: ok = false; break;
      }
      if (!ok) return false;
    }
    return ReadInt(m_uiFunctionCount);
  }

  const Array<uint32_t>& GetCode() const { return m_aCode; }
  const Array<Constant>& GetConstants() const { return m_aConstants; }
  uint32_t GetFunctionCount() const { return m_uiFunctionCount; }
  int GetStackSize() const { return m_iStackSize; }

 private:
  bool ReadBytes(void* out, size_t n) {
    if (n > m_uiSize - m_uiPos) return false;
    std::memcpy(out, m_pData + m_uiPos, n);
    m_uiPos += n;
    return true;
  }
  bool Skip(size_t n) {
    if (n > m_uiSize - m_uiPos) return false;
    m_uiPos += n;
    return true;
  }
  bool ReadInt(uint32_t& out) { return ReadBytes(&out, 4); }
  bool SkipString() {
    size_t length = 0;
    return ReadBytes(&length, sizeof(length)) && Skip(length);
  }

  const uint8_t* m_pData;
  size_t m_uiSize;
  size_t m_uiPos = 0;
  Array<uint32_t> m_aCode;
  Array<Constant> m_aConstants;
  uint32_t m_uiFunctionCount = 0;
  int m_iStackSize = 0;
};

int CollectDump(lua_State*, const void* data, size_t size, void* out) {
  static_cast<String*>(out)->append(static_cast<const char*>(data), size);
  return 0;
}

// The Lua 5.1 instructions a store of constants is made of.
enum Opcode : uint32_t {
  OP_LOADK = 1,
  OP_LOADBOOL = 2,
  OP_LOADNIL = 3,
  OP_GETGLOBAL = 5,
  OP_GETTABLE = 6,
  OP_SETGLOBAL = 7,
  OP_SETTABLE = 9,
  OP_NEWTABLE = 10,
  OP_RETURN = 30,
  OP_SETLIST = 34,
};

uint32_t Op(uint32_t i) { return i & 0x3F; }
uint32_t ArgA(uint32_t i) { return (i >> 6) & 0xFF; }
uint32_t ArgB(uint32_t i) { return i >> 23; }
uint32_t ArgC(uint32_t i) { return (i >> 14) & 0x1FF; }
uint32_t ArgBx(uint32_t i) { return i >> 14; }
constexpr uint32_t c_uiConstantBit = 0x100;

// What a register holds while the chunk runs, as far as the check knows.
enum RegisterKind : uint8_t {
  RK_CONSTANT,  // nil (every register starts so), a boolean, a number or a string
  RK_NEW_TABLE,  // a table made by this chunk
  RK_PATH,      // a global or a field of one, reached by constant keys
};

class StoreCheck {
 public:
  explicit StoreCheck(const DumpReader& dump) : m_xDump(dump) {
    for (RegisterKind& kind : m_aRegisters) kind = RK_CONSTANT;
  }

  // Empty when the code only stores constants; otherwise what it does.
  const char* Run() {
    const Array<uint32_t>& code = m_xDump.GetCode();
    if (m_xDump.GetFunctionCount() != 0) return "it defines a function";
    for (int pc = 0; pc < code.size(); ++pc) {
      const uint32_t i = code[pc];
      const uint32_t a = ArgA(i);
      switch (Op(i)) {
        case OP_LOADK:
          if (!IsConstant(ArgBx(i))) return "it loads something other than a constant";
          Set(a, RK_CONSTANT);
          break;
        case OP_LOADBOOL:
          if (ArgC(i) != 0) return "it jumps";
          Set(a, RK_CONSTANT);
          break;
        case OP_LOADNIL:
          for (uint32_t r = a; r <= ArgB(i) && r < c_uiRegisters; ++r) Set(r, RK_CONSTANT);
          break;
        case OP_NEWTABLE:
          Set(a, RK_NEW_TABLE);
          break;
        case OP_GETGLOBAL:
          if (!IsStringConstant(ArgBx(i))) return "it reads a global by an odd name";
          Set(a, RK_PATH);
          break;
        case OP_GETTABLE:
          if (Kind(ArgB(i)) != RK_PATH || !IsKey(ArgC(i))) return "it reads a value that is not a dotted path";
          Set(a, RK_PATH);
          break;
        case OP_SETGLOBAL:
          if (!IsStringConstant(ArgBx(i)) || !IsValue(a)) return "it assigns something other than a constant";
          break;
        case OP_SETTABLE:
          if ((Kind(a) != RK_PATH && Kind(a) != RK_NEW_TABLE) || !IsKey(ArgB(i)) || !IsValue(ArgC(i)))
            return "it assigns something other than a constant";
          break;
        case OP_SETLIST: {
          const uint32_t count = ArgB(i);
          if (Kind(a) != RK_NEW_TABLE || count == 0) return "it fills a table with something other than constants";
          for (uint32_t r = a + 1; r <= a + count; ++r)
            if (!IsValue(r)) return "it fills a table with something other than constants";
          if (ArgC(i) == 0) ++pc;  // the block number follows as a raw word
          break;
        }
        case OP_RETURN:
          if (pc != code.size() - 1 || ArgB(i) != 1) return "it returns a value";
          break;
        default:
          return "it computes, calls or jumps";
      }
    }
    return nullptr;
  }

 private:
  static constexpr uint32_t c_uiRegisters = 256;

  RegisterKind Kind(uint32_t r) const { return r < c_uiRegisters ? m_aRegisters[r] : RK_PATH; }
  void Set(uint32_t r, RegisterKind kind) {
    if (r < c_uiRegisters) m_aRegisters[r] = kind;
  }
  bool IsConstant(uint32_t k) const { return k < uint32_t(m_xDump.GetConstants().size()); }
  bool IsStringConstant(uint32_t k) const {
    return IsConstant(k) && m_xDump.GetConstants()[int(k)].iType == LUA_TSTRING;
  }
  // A table key: a string or a number constant.
  bool IsKey(uint32_t rk) const {
    if (!(rk & c_uiConstantBit)) return false;
    const uint32_t k = rk & ~c_uiConstantBit;
    return IsConstant(k) && (m_xDump.GetConstants()[int(k)].iType == LUA_TSTRING ||
                             m_xDump.GetConstants()[int(k)].iType == LUA_TNUMBER);
  }
  // A stored value: any constant, or a register holding one or a new table.
  bool IsValue(uint32_t rk) const {
    if (rk & c_uiConstantBit) return IsConstant(rk & ~c_uiConstantBit);
    return Kind(rk) == RK_CONSTANT || Kind(rk) == RK_NEW_TABLE;
  }

  const DumpReader& m_xDump;
  RegisterKind m_aRegisters[c_uiRegisters];
};

}  // namespace

bool SettingsFilter::IsConstantStoreChunk(lua_State* L, String* why) {
  auto refuse = [why](const char* reason) {
    if (why) *why = reason;
    return false;
  };
  if (L == nullptr || !lua_isfunction(L, -1) || lua_iscfunction(L, -1)) return refuse("it is not a compiled chunk");
  String bytes;
  if (lua_dump(L, CollectDump, &bytes) != 0) return refuse("its code cannot be read");
  DumpReader dump(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  if (!dump.Read()) return refuse("its code cannot be read");
  StoreCheck check(dump);
  if (const char* reason = check.Run()) return refuse(reason);
  return true;
}

}  // namespace Arvenne::Core
