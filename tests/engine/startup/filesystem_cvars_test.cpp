// The file system's console variable switches the checksum check of
// streamed package entries.
#include <gtest/gtest.h>

#include "engine/cvar/cvar.h"
#include "engine/cvar/cvar_manager.h"
#include "engine/filesystem/package_plugin.h"

using namespace Arvenne::Core;

TEST(StartupFileSystemCVars, CheckPackageCrcSwitchesTheStreamedCheck) {
  auto* variable = dynamic_cast<CVar<bool>*>(CVarManager::FindCVar("Engine.FileSystem.CheckPackageCrc"));
  ASSERT_NE(variable, nullptr);
#ifdef NDEBUG
  EXPECT_FALSE(variable->Get());
#else
  EXPECT_TRUE(variable->Get());
#endif
  EXPECT_EQ(QkgFile::GetStreamedCrcCheck(), variable->Get());
  ASSERT_EQ(CVarManager::InitManager("Engine.FileSystem.CheckPackageCrc = false", ""), 0);
  EXPECT_FALSE(QkgFile::GetStreamedCrcCheck());
  *variable = true;
  EXPECT_TRUE(QkgFile::GetStreamedCrcCheck());
  CVarManager::DestroyManager();
}
