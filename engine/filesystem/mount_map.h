// A list of drive/folder pairs mounted and unmounted in one call.
//
// Folder texts are relative to the runtime root (what Runtime:/ resolves to)
// and may hold variables between percent signs ("%PlatForm%/SOUNDS") and a
// localisation wildcard ("COMMON/LOCALISATION/*" stands for the folder named
// after its parent's variable). Entries of one drive added later are searched
// first, as the controller searches a drive's newest alias first.
#pragma once

#include "engine/core/array.h"
#include "engine/core/sorted_pair_vector.h"
#include "engine/core/string.h"
#include "engine/filesystem/file_system_controller.h"

namespace Arvenne::Core {

struct MountPathStr {
  String m_sDrive;           // "DATA:/"
  String m_sPath;            // as given, with variables
  String m_sTranslatedPath;  // wildcard and variables replaced
  int m_eStorageDevice = -1; // -1: the device given to MountAll
};

using MountVariables = SortedPairVector<String, String>;

class MountMap {
 public:
  void MergeMountPath(const MountVariables& variables, const String& drive, const String& path,
                      const String& device);
  // With stopOnError the first failing entry ends the call (earlier ones stay
  // mounted); without, each failure logs a warning and the rest are tried.
  // An entry already mounted counts as success and still gets its alias.
  int MountAll(StorageDevice device, bool stopOnError);
  // From the last entry to the first; the first failure ends the call. A
  // folder that an entry sharing it already unmounted counts as success.
  int UnMountAll(StorageDevice device);
  // Forgets every entry.
  void Clear() { m_aPaths.clear(); }
  const Array<MountPathStr>& GetPathStrMap() const { return m_aPaths; }

  // "*" becomes "%NAME%", NAME being the folder holding it.
  static void TranslateLocalization(String& out, const String& text);
  // Replaces every "%KEY%" the map knows; unknown keys stay as written.
  static void Translate(String& out, const String& text, const MountVariables& variables);
  // The storage device a text names (exact case); -1 for anything else.
  static int StringToStorageDeviceType(const String& text);

 private:
  Array<MountPathStr> m_aPaths;
};

}  // namespace Arvenne::Core
