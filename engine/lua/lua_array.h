// A tree of text values read from Lua-like table text without running it:
// configuration data that tools and the game layer inspect and write back.
// Every value is kept as the source text that produced it (quotes, signs and
// operators included); children are keyed by name or by position.
//
// Accepted text: statements "name.path = { ... }" (the semicolon optional),
// "name.path = value;" and "name = value;", where a table holds entries
// "name = value", "name.path = value", "name = { ... }", "{ ... }" and bare
// values separated by commas, and a value is an arithmetic expression of
// numbers, a string literal ("...", '...', [[...]], optionally prefixed by L)
// or true/false. Blanks and "--" comments may stand anywhere, even inside
// tokens. Names come out cut at their first blank; values lose their
// leading blanks, a trailing comment and trailing blanks.
#pragma once

#include <cstdint>
#include <map>

#include "engine/core/string.h"
#include "engine/filesystem/path.h"

namespace Arvenne::Game {

class LuaArray {
 public:
  LuaArray() = default;
  // Deep copies; the target keeps its own valid flag (a new object reads false).
  LuaArray(const LuaArray& other);
  LuaArray& operator=(const LuaArray& other);
  LuaArray& operator=(const String& value) {
    m_sValue = value;
    return *this;
  }

  // The named child, created when missing; a child with an empty value
  // takes its name as value.
  LuaArray& operator[](const String& name);
  // The named child, created when missing, value untouched.
  LuaArray& at(const String& name) { return m_xNamed[name]; }
  LuaArray& operator[](int index) { return m_xIndexed[index]; }
  LuaArray& at(int index) { return m_xIndexed[index]; }
  // The child, or the shared empty instance; nothing is created.
  const LuaArray& operator[](const String& name) const { return at(name); }
  const LuaArray& at(const String& name) const;
  const LuaArray& operator[](int index) const { return at(index); }
  const LuaArray& at(int index) const;

  String& Value() { return m_sValue; }
  const String& Value() const { return m_sValue; }
  operator const String&() const { return m_sValue; }  // NOLINT: reads like its value

  // No children (the value does not count).
  bool Empty() const { return m_xNamed.empty() && m_xIndexed.empty(); }
  bool IsValid() const { return m_bValid; }
  // Empties the value and the children; the valid flag stays.
  void Clean();
  int GetNamedCount() const { return static_cast<int>(m_xNamed.size()); }
  int GetIndexedCount() const { return static_cast<int>(m_xIndexed.size()); }
  const std::map<String, LuaArray>& GetNamed() const { return m_xNamed; }
  const std::map<int, LuaArray>& GetIndexed() const { return m_xIndexed; }

  // Same values and the same children (the valid flag does not count).
  bool operator==(const LuaArray& other) const;
  bool operator!=(const LuaArray& other) const { return !(*this == other); }

  // Parses text into this node, adding to what it holds: 0, or 0x10000 when
  // the text cannot be read, which leaves the node as it was before the
  // call. Sets the valid flag.
  int Build(const String& text);
  // A file of the virtual drives; 0x10000 without touching the node when it
  // does not open. A zero byte ends the text of its read chunk.
  int Build(const Core::VirtualPath& path);
  // A host file named by a wide path; zero bytes are dropped. A file that
  // does not open builds as empty text.
  int BuildFromFile(const WString& path);

  // The indented table form and the flat "a.b = value;" form. What Dump
  // writes of a tree that Build made, Build reads back into an equal tree.
  String Dump() const;
  void Dump(String& out) const;
  void LineDump(String& out) const;

  static const LuaArray s_oEmptyArray;

 private:
  friend class LuaArrayParser;
  void AppendChildren(String& out, int depth) const;
  void AppendIndexed(String& out, int depth) const;
  void AppendTable(String& out, int depth) const;
  void LineDump(String& out, const String& prefix) const;
  void Normalize();
  static void AddTabs(String& out, int n);

  std::map<int, LuaArray> m_xIndexed;
  std::map<String, LuaArray> m_xNamed;
  String m_sValue;
  bool m_bValid = false;
};

}  // namespace Arvenne::Game
