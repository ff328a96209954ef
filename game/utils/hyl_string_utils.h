// Small text helpers of the game's configuration readers.
#pragma once

#include "engine/core/string.h"

namespace HylUtils {

// A copy of the text cut before the first (fromStart) or the last occurrence
// of the character; the whole text when it does not occur.
Arvenne::String TruncateAtChar(const Arvenne::String& text, char character, bool fromStart);

}  // namespace HylUtils
