// Console variables of the file system: the checksum check of package
// entries that are streamed rather than read whole (files read whole are
// always checked). On by default in debug builds, where the cost of
// checksumming every decoded byte buys early word of damaged data.
#include "engine/core/startup_registration.h"
#include "engine/cvar/cvar.h"
#include "engine/filesystem/package_plugin.h"

namespace Arvenne::Core {
namespace {

QV_STARTUP_FUNCTION(RegisterFileSystemCVars) {
  static CVar<bool> s_bCheckPackageCrc("CheckPackageCrc", "Engine.FileSystem", E_CVAR_FLAG_SETTING,
                                       QkgFile::GetStreamedCrcCheck());
  s_bCheckPackageCrc.GetEventOnChange().Add(NewCallback<ICVar*>([](ICVar*) {
    QkgFile::SetStreamedCrcCheck(s_bCheckPackageCrc.Get());
    return 0;
  }));
}

}  // namespace
}  // namespace Arvenne::Core
