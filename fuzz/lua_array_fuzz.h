// The body of the LuaArray text fuzzer, shared with the seeded test that runs
// it in CI. Arbitrary text goes to Build on a tree that already holds
// something: a text that fails must leave that tree as it was; a text that
// reads must dump into text that reads back into an equal tree, which dumps
// the same text again.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/string.h"
#include "engine/lua/lua_array.h"

namespace LuaArrayFuzz {

using Arvenne::String;
using Arvenne::Game::LuaArray;

// False at the first broken promise.
inline bool RoundTrips(const uint8_t* data, size_t size) {
  LuaArray tree;
  if (tree.Build(String("held = 1; t = { 2, x = 'y' }")) != 0) return false;
  const LuaArray before(tree);
  const String text(reinterpret_cast<const char*>(data), uint64_t(size));
  if (tree.Build(text) != 0) return !tree.IsValid() && tree == before;
  if (!tree.IsValid()) return false;

  const String dump = tree.Dump();
  LuaArray back;
  if (back.Build(dump) != 0) return false;
  if (!(back == tree)) return false;
  if (back.Dump() != dump) return false;
  // The flat form never throws: every line it writes is a path assignment.
  String lines;
  tree.LineDump(lines);
  return true;
}

}  // namespace LuaArrayFuzz
