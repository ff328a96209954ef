// Guard for the recursive XML libraries the engine reads with: both descend
// one call level per nested element and would run off the end of the stack
// on hostile text. The scan follows tags, comments, character data and
// declarations closely enough never to see less nesting than those parsers
// would.
#pragma once

namespace Arvenne::Core {

// Elements nest at most this deep in text the XML readers accept.
constexpr int c_iMaxXmlDepth = 256;

// False when elements in the zero-terminated `text` nest deeper than
// `maxDepth`.
bool IsXmlNestingWithin(const char* text, int maxDepth = c_iMaxXmlDepth);

}  // namespace Arvenne::Core
