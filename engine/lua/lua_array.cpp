// Reading of Lua-like table text into a LuaArray, and its two text forms.
// The reader backtracks: every rule that may fail restores the position and
// the current node it started from. Nodes it selected on the way stay, so a
// failed rule can leave named children behind, as a failed parse does.
#include "engine/lua/lua_array.h"

#include <cstdio>
#include <cstring>

#include "engine/core/array.h"
#include "engine/core/intrusive.h"
#include "engine/core/string_functions.h"
#include "engine/filesystem/file_system_controller.h"
#include "engine/filesystem/host_path.h"
#include "engine/filesystem/virtual_file.h"

namespace Arvenne::Game {

namespace {

constexpr int c_iFail = 0x10000;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool IsNameStart(char c) { return c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsNameChar(char c) { return IsNameStart(c) || (c >= '0' && c <= '9'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A name: its first run of name characters after the leading blanks.
String NormalizeName(const char* s, size_t n) {
  size_t i = 0;
  while (i < n && IsBlank(s[i])) ++i;
  size_t end = i;
  while (end < n && IsNameChar(s[end])) ++end;
  return String(s + i, end - i);
}

// A value: without leading blanks, a comment that follows it (outside its
// string literals) and trailing blanks.
String NormalizeValue(const String& value) {
  const char* s = value.c_str();
  const size_t n = value.size();
  size_t i = 0;
  while (i < n && IsBlank(s[i])) ++i;
  size_t end = i;
  char quote = 0;
  bool longString = false;
  for (; end < n; ++end) {
    const char c = s[end];
    if (longString) {
      if (c == ']' && end + 1 < n && s[end + 1] == ']') {
        longString = false;
        ++end;
      }
    } else if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '[' && end + 1 < n && s[end + 1] == '[') {
      longString = true;
      ++end;
    } else if (c == '-' && end + 1 < n && s[end + 1] == '-') {
      break;
    }
  }
  if (end > n) end = n;
  while (end > i && IsBlank(s[end - 1])) --end;
  return String(s + i, end - i);
}

}  // namespace

const LuaArray LuaArray::s_oEmptyArray;

class LuaArrayParser {
 public:
  LuaArrayParser(LuaArray& root, const String& text) : m_xRoot(root), m_pText(text.c_str()), m_uLength(text.size()) {}

  bool Parse() {
    for (;;) {
      Skip();
      if (m_uPos >= m_uLength) return true;
      if (!Statement()) return false;
    }
  }

 private:
  // Blanks and "--" comments up to the line end.
  void Skip() {
    while (m_uPos < m_uLength) {
      const char c = m_pText[m_uPos];
      if (IsBlank(c)) {
        ++m_uPos;
      } else if (c == '-' && m_uPos + 1 < m_uLength && m_pText[m_uPos + 1] == '-') {
        while (m_uPos < m_uLength && m_pText[m_uPos] != '\n') ++m_uPos;
      } else {
        break;
      }
    }
  }
  bool Char(char wanted) {
    Skip();
    if (m_uPos < m_uLength && m_pText[m_uPos] == wanted) {
      ++m_uPos;
      return true;
    }
    return false;
  }
  bool CharIf(bool (*test)(char)) {
    Skip();
    if (m_uPos < m_uLength && test(m_pText[m_uPos])) {
      ++m_uPos;
      return true;
    }
    return false;
  }
  bool Peek(bool (*test)(char)) {
    Skip();
    return m_uPos < m_uLength && test(m_pText[m_uPos]);
  }
  bool Fail(size_t position) {
    m_uPos = position;
    return false;
  }

  bool Name(String& name) {
    const size_t start = m_uPos;
    if (!CharIf(IsNameStart)) return Fail(start);
    while (CharIf(IsNameChar)) {
    }
    name = NormalizeName(m_pText + start, m_uPos - start);
    return true;
  }

  // A dotted path from base; selects (and creates) the nodes as it reads.
  bool NamePath(LuaArray& base, LuaArray*& node, int& count) {
    const size_t start = m_uPos;
    String name;
    if (!Name(name)) return Fail(start);
    node = &base[name];
    count = 1;
    for (;;) {
      const size_t save = m_uPos;
      if (!Char('.') || !Name(name)) {
        m_uPos = save;
        return true;
      }
      node = &(*node)[name];
      ++count;
    }
  }

  bool Number() {
    const size_t start = m_uPos;
    Char('-');
    Skip();
    if (m_uPos >= m_uLength) return Fail(start);
    int dots = m_pText[m_uPos] == '.' ? 1 : 0;
    if (!IsDigit(m_pText[m_uPos]) && !dots) return Fail(start);
    ++m_uPos;
    for (;;) {
      Skip();
      if (m_uPos >= m_uLength) break;
      const char c = m_pText[m_uPos];
      if (c == '.') {
        if (++dots > 1) return Fail(start);
      } else if (!IsDigit(c)) {
        break;
      }
      ++m_uPos;
    }
    return true;
  }
  bool Integer() {
    const size_t start = m_uPos;
    Char('-');
    if (!CharIf(IsDigit)) return Fail(start);
    while (CharIf(IsDigit)) {
    }
    return true;
  }
  bool Expression() {
    int items = 0;
    for (;;) {
      if (Number() || Integer() || CharIf([](char c) { return c != 0 && std::strchr("-+*/%()", c) != nullptr; })) {
        ++items;
        continue;
      }
      return items > 0;
    }
  }
  bool StringLiteral() {
    const size_t start = m_uPos;
    Char('L');
    Skip();
    if (m_uPos >= m_uLength) return Fail(start);
    const char quote = m_pText[m_uPos];
    if (quote == '"' || quote == '\'') {
      ++m_uPos;
      for (;;) {
        Skip();
        if (m_uPos >= m_uLength) return Fail(start);
        if (m_pText[m_uPos++] == quote) return true;
      }
    }
    if (!Char('[') || !Char('[')) return Fail(start);
    for (;;) {
      if (Char(']')) {
        if (Char(']')) return true;
        continue;
      }
      Skip();
      if (m_uPos >= m_uLength) return Fail(start);
      ++m_uPos;
    }
  }
  bool Word(const char* word) {
    const size_t start = m_uPos;
    for (const char* p = word; *p; ++p)
      if (!Char(*p)) return Fail(start);
    return true;
  }
  bool Value(String& captured) {
    const size_t start = m_uPos;
    if (Expression() || StringLiteral() || Word("true") || Word("false")) {
      captured.assign(m_pText + start, m_uPos - start);
      return true;
    }
    return Fail(start);
  }

  bool Table(LuaArray& node) {
    const size_t start = m_uPos;
    if (!Char('{')) return Fail(start);
    for (;;) {
      if (Char('}')) return true;
      if (!Entry(node)) return Fail(start);
      if (Char(',')) continue;
      if (Char('}')) return true;
      return Fail(start);
    }
  }

  bool Entry(LuaArray& table) {
    const size_t start = m_uPos;
    LuaArray* node = nullptr;
    int count = 0;
    String value;
    if (Peek(IsNameStart)) {
      if (NamePath(table, node, count) && Char('=') && Table(*node)) return true;
      m_uPos = start;
      if (NamePath(table, node, count) && count >= 2 && Char('=') && !Peek([](char c) { return c == '{'; }) &&
          Value(value)) {
        node->m_sValue = value;
        return true;
      }
      m_uPos = start;
      String name;
      if (Name(name) && Char('=') && Value(value)) {
        table.at(name).m_sValue = value;
        return true;
      }
      return Fail(start);
    }
    const int index = static_cast<int>(table.m_xIndexed.size());
    if (Peek([](char c) { return c == '{'; })) return Table(table.m_xIndexed[index]) || Fail(start);
    if (!Value(value)) return Fail(start);
    table.m_xIndexed[index].m_sValue = value;
    return true;
  }

  bool Statement() {
    const size_t start = m_uPos;
    LuaArray* node = &m_xRoot;
    int count = 0;
    String value;
    // A table, optionally named by a path.
    {
      bool named = true;
      if (Peek(IsNameStart)) named = NamePath(m_xRoot, node, count) && Char('=');
      if (named && Table(*node)) {
        Char(';');
        return true;
      }
    }
    m_uPos = start;
    if (NamePath(m_xRoot, node, count) && count >= 2 && Char('=') && !Peek([](char c) { return c == '{'; }) &&
        Value(value) && Char(';')) {
      node->m_sValue = value;
      return true;
    }
    m_uPos = start;
    String name;
    if (Name(name) && Char('=') && Value(value) && Char(';')) {
      m_xRoot.at(name).m_sValue = value;
      return true;
    }
    return Fail(start);
  }

  LuaArray& m_xRoot;
  const char* m_pText;
  size_t m_uLength;
  size_t m_uPos = 0;
};

LuaArray::LuaArray(const LuaArray& other)
    : m_xIndexed(other.m_xIndexed), m_xNamed(other.m_xNamed), m_sValue(other.m_sValue) {}

LuaArray& LuaArray::operator=(const LuaArray& other) {
  if (this != &other) {
    // Copies first: other may be a descendant of this node.
    std::map<int, LuaArray> indexed(other.m_xIndexed);
    std::map<String, LuaArray> named(other.m_xNamed);
    String value(other.m_sValue);
    m_xIndexed.swap(indexed);
    m_xNamed.swap(named);
    m_sValue.swap(value);
  }
  return *this;
}

LuaArray& LuaArray::operator[](const String& name) {
  LuaArray& child = m_xNamed[name];
  if (child.m_sValue.empty()) child.m_sValue = name;
  return child;
}

const LuaArray& LuaArray::at(const String& name) const {
  const auto it = m_xNamed.find(name);
  return it == m_xNamed.end() ? s_oEmptyArray : it->second;
}

const LuaArray& LuaArray::at(int index) const {
  const auto it = m_xIndexed.find(index);
  return it == m_xIndexed.end() ? s_oEmptyArray : it->second;
}

void LuaArray::Clean() {
  m_sValue.clear();
  m_xIndexed.clear();
  m_xNamed.clear();
}

void LuaArray::Normalize() {
  for (auto& [index, child] : m_xIndexed) child.Normalize();
  for (auto& [name, child] : m_xNamed) child.Normalize();
  if (!m_sValue.empty()) m_sValue = NormalizeValue(m_sValue);
}

bool LuaArray::operator==(const LuaArray& other) const {
  return m_sValue == other.m_sValue && m_xIndexed == other.m_xIndexed && m_xNamed == other.m_xNamed;
}

int LuaArray::Build(const String& text) {
  // The reader selects and creates nodes as it goes; a text it cannot read
  // must not leave half of itself in the tree, so it works on a copy.
  LuaArray built(*this);
  LuaArrayParser parser(built, text);
  m_bValid = parser.Parse();
  if (!m_bValid) return c_iFail;
  built.Normalize();
  m_xIndexed.swap(built.m_xIndexed);
  m_xNamed.swap(built.m_xNamed);
  m_sValue.swap(built.m_sValue);
  return 0;
}

int LuaArray::Build(const Core::VirtualPath& path) {
  Core::FileSystemController* controller = Core::FileSystemController::GetInstance();
  if (!controller) return c_iFail;
  Core::StrongPtr<Core::VirtualFile> file;
  Core::OpenFileDesc desc;
  desc.bWarnOutsideLoading = true;
  if (controller->OpenFile(path, file, desc) != 0 || !file) return c_iFail;
  String text;
  char chunk[4096] = {};
  for (;;) {
    uint32_t read = 0;
    if (file->Read(chunk, sizeof(chunk) - 1, &read) != 0 || read == 0) break;
    chunk[read] = 0;
    text.append(chunk, std::strlen(chunk));
  }
  file->Close();
  return Build(text);
}

int LuaArray::BuildFromFile(const WString& path) {
  String text;
  const String host = Core::HostPath::Resolve(Core::PhysicalPath(ConvertWideCharToUTF8(path)));
  if (std::FILE* f = std::fopen(host.c_str(), "rb")) {
    for (int c; (c = std::fgetc(f)) != EOF;)
      if (c != 0) text.push_back(static_cast<char>(c));
    std::fclose(f);
  }
  return Build(text);
}

void LuaArray::AddTabs(String& out, int n) { out.append(static_cast<uint64_t>(n > 0 ? n : 0), '\t'); }

// The children of a table, as "{", the entries one level deeper and "}".
void LuaArray::AppendTable(String& out, int depth) const {
  out += "{\n";
  AppendChildren(out, depth + 1);
  AddTabs(out, depth);
  out += "}";
}

// Every entry is written in a form the reader takes back as it was:
// - a named child without children whose value is its own name (or empty)
//   is an empty table, since that is what the reader makes of "name = {}";
// - a named child with children and a value other than its name gets a
//   second entry "name = value" after its table, which sets the value again;
// - at the top level a plain assignment needs its semicolon, the last one
//   too, and positional children are one table statement of their own.
void LuaArray::AppendChildren(String& out, int depth) const {
  const bool top = depth == 0;
  const char* separator = top ? ";" : ",";
  struct Entry {
    const String* pName;
    const LuaArray* pChild;
    bool bTable;
  };
  Array<Entry> entries;
  for (const auto& [name, child] : m_xNamed) {
    const bool table = !child.Empty() || child.m_sValue.empty() || child.m_sValue == name;
    entries.push_back(Entry{&name, &child, table});
    if (!child.Empty() && !child.m_sValue.empty() && child.m_sValue != name)
      entries.push_back(Entry{&name, &child, false});
  }
  int left = static_cast<int>(entries.size());
  for (const Entry& entry : entries) {
    AddTabs(out, depth);
    out += *entry.pName;
    out += " = ";
    if (entry.bTable) {
      out += "\n";
      AddTabs(out, depth);
      entry.pChild->AppendTable(out, depth);
    } else {
      out += entry.pChild->m_sValue;
    }
    // A separator between entries (positional ones following included); at
    // the top level a plain assignment always ends with its semicolon.
    if (--left > 0 || !m_xIndexed.empty() || (top && !entry.bTable)) out += separator;
    out += "\n";
  }
  if (m_xIndexed.empty()) return;
  if (top) {
    out += "{\n";
    AppendIndexed(out, 1);
    out += "}\n";
  } else {
    AppendIndexed(out, depth);
  }
}

void LuaArray::AppendIndexed(String& out, int depth) const {
  int left = static_cast<int>(m_xIndexed.size());
  for (const auto& [index, child] : m_xIndexed) {
    AddTabs(out, depth);
    if (child.Empty() && !child.m_sValue.empty()) {
      out += child.m_sValue;
    } else {
      // A table (an empty value without children is an empty table; a
      // table's own value has no place in this form).
      child.AppendTable(out, depth);
    }
    if (--left > 0) out += ",";
    out += "\n";
  }
}

String LuaArray::Dump() const {
  String out;
  Dump(out);
  return out;
}

void LuaArray::Dump(String& out) const {
  const bool named = !m_sValue.empty();
  if (named) {
    out += m_sValue;
    out += " = \n{\n";
  }
  if (!Empty()) AppendChildren(out, named ? 1 : 0);
  if (named) out += "}\n";
}

void LuaArray::LineDump(String& out) const { LineDump(out, m_sValue); }

void LuaArray::LineDump(String& out, const String& prefix) const {
  if (!m_xNamed.empty()) {
    for (const auto& [name, child] : m_xNamed)
      child.LineDump(out, prefix.empty() ? name : prefix + "." + name);
    return;
  }
  if (m_xIndexed.empty() && !m_sValue.empty()) {
    out += prefix;
    out += " = ";
    out += m_sValue;
    out += ";\n";
  }
}

}  // namespace Arvenne::Game
