// A registration that nothing in any test program refers to. It lives in the
// test support library, which is linked whole like the layer libraries; the
// start-up registration tests find it to show that such an object file is
// kept by the linker and runs before main.
#include "engine/core/startup_registration.h"
#include "engine/cvar/cvar.h"

namespace {

Arvenne::Core::CVar<int> s_iLinkedValue("Value", "LinkedLibrary.Fixture", Arvenne::Core::E_CVAR_FLAG_SETTING, 17);

QV_STARTUP_FUNCTION(RegisterLinkedLibraryFixture) {}

}  // namespace
