// Text functions on plain path strings that use "/" as separator, for code
// that builds names from configuration and data rather than holding Path
// objects. Every function returns a new text; none touches the disk.
#pragma once

#include <cstdint>

#include "engine/core/string.h"

namespace Arvenne::Core {

class PathTool {
 public:
  static char GetSeparator() { return '/'; }
  // "\" becomes "/" and doubled separators collapse.
  static String ConvertSeparator(const String& text);
  static String NormalizePhysicalPath(const String& text) { return ConvertSeparator(text); }
  // Upper case, "/" separators, doubled separators collapsed.
  static String NormalizeVirtualPath(const String& text);
  static String Combine(const String& a, const String& b);
  // Everything up to and including the last separator.
  static String GetDirectoryName(const String& text);
  static String GetFilename(const String& text);
  static String GetFilenameWithoutExtension(const String& text);
  static String GetExtension(const String& text);
  static bool HasExtension(const String& text);
  // An extension without "." gets one; an empty extension removes it.
  static String ChangeExtension(const String& text, const String& extension);
  // False when any component of the path is longer than `maximum`.
  static bool CheckPathLength(const String& text, uint32_t maximum);
  // A drive, its separator and at least one more character.
  static bool IsPathAbsolute(const String& text);
  static bool IsPathRooted(const String& text);
  // A drive name of one or more characters followed by ":/".
  static bool IsPathVirtual(const String& text);
  static String GetPathRooted(const String& text);
};

}  // namespace Arvenne::Core
