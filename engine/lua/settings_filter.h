// The gate in front of settings texts that come from outside the game's data:
// the user's settings file and the setting lines of the command line.
//
// Such a text may only set values. Each statement must be an assignment of a
// literal (number, possibly negative, string, boolean, nil, or a table
// constructor made of those) to a dotted path of names, optionally with
// bracketed string or number keys:
//     Engine.Renderer.Shadow.LightCount = 80;
//     Engine["Odd name"].Split.X = "text";
// Anything else (calls, expressions, control flow, locals, functions) is
// refused: the statement is dropped with a logged error naming its line, and
// reading resumes on the next line. Accepted statements are returned as
// their own source text, one per entry, to be run one by one.
//
// The text is read by Lua 5.1's own lexical rules (a line ends at "\n",
// "\r", "\r\n" or "\n\r", comments and long brackets end where Lua ends
// them), so a statement means to the filter what it means to Lua. Lua itself
// has the last word: IsConstantStoreChunk looks at a statement's compiled
// code, and the host runs a statement only when that code does nothing but
// store constants.
#pragma once

#include "engine/core/array.h"
#include "engine/core/string.h"

struct lua_State;

namespace Arvenne::Core {

struct SettingsStatement {
  String sText;     // the statement's source, without the trailing ';'
  int iLine = 0;    // 1-based line on which it starts
};

class SettingsFilter {
 public:
  // Table constructors nest at most this deep.
  static constexpr int c_iMaxNesting = 32;

  // Splits `text` into accepted statements; returns the number of refused ones.
  static int Filter(const String& text, Array<SettingsStatement>& accepted);

  // Whether the compiled chunk on top of the stack does nothing but store
  // constants (nil, booleans, numbers, strings and tables built of them) in
  // globals or in fields of dotted paths of globals, keyed by strings or
  // numbers. When it does something else, `why` (when given) says what.
  static bool IsConstantStoreChunk(lua_State* L, String* why = nullptr);
};

}  // namespace Arvenne::Core
