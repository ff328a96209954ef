// The second source file of the start-up registration tests: its variables
// share folders with those of startup_registration_test.cpp, and one of them
// is reached from there through a deferred handle.
#include "engine/cvar/cvar.h"

namespace StartupTesting {

using namespace Arvenne::Core;

// A folder reference is built before the variables of its file that use it.
CVarFolderRef g_xSharedFolder("Startup.Shared");
CVar<int> g_iOtherValue("OtherValue", static_cast<ICVar*>(g_xSharedFolder), E_CVAR_FLAG_SETTING, 2);
CVar<bool> g_bOtherFlag("OtherFlag", "Startup.Shared.Deeper", E_CVAR_FLAG_USER_SETTING, true);

}  // namespace StartupTesting
