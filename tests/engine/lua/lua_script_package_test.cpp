// Script folders are listed through the file system controller, so scripts
// stored in a mounted package run alongside those in host folders.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/filesystem/file_system_controller.h"
#include "engine/filesystem/package_writer.h"
#include "engine/lua/lua_script.h"
#include "tests/engine/filesystem/temp_folder.h"
#include "tests/engine/lua/script_host_support.h"

using namespace Arvenne::Core;

namespace {

// A started controller with COMMON:/ on a host folder, the working directory
// being the test folder (package entries are named relative to it).
class PackagedScripts : public ::testing::Test {
 protected:
  void SetUp() override {
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
    m_sPreviousDirectory = cwd;
    ASSERT_EQ(chdir(m_oFolder.Host().c_str()), 0);
    ASSERT_EQ(FileSystemController::CreateInstance(), 0);
    m_pController = FileSystemController::GetInstance();
    ASSERT_EQ(m_xHost.Create(), 0);
  }
  void TearDown() override {
    EXPECT_EQ(FileSystemController::DestroyInstance(), 0);
    EXPECT_EQ(chdir(m_sPreviousDirectory.c_str()), 0);
  }

  void MountFolder(const char* drive, const std::string& folder) {
    std::filesystem::create_directories(m_oFolder.Host(folder));
    ASSERT_EQ(m_pController->Mount(m_oFolder.Path(folder), E_DEFAULT), 0);
    ASSERT_EQ(m_pController->AddAlias(VirtualPath(drive), m_oFolder.Path(folder)), 0);
  }

  Testing::TempFolder m_oFolder;
  FileSystemController* m_pController = nullptr;
  std::string m_sPreviousDirectory;
  LuaScript m_xHost{LuaScript::E_ENV_GAME_SCRIPTS};
};

TEST_F(PackagedScripts, DoPathRunsPackagedAndLooseScriptsInPathOrder) {
  ScriptTest::LogRecord log;
  m_oFolder.Put("GAME/SCRIPTS/C.LUA", "Order = Order .. 'c'");
  m_oFolder.Put("GAME/SCRIPTS/A.LUA", "Order = Order .. 'a?'");  // the packaged copy wins
  PackageWriter writer;
  const std::string a = "Order = Order .. 'a'", b = "Order = Order .. 'b'", d = "Order = Order .. 'd'";
  ASSERT_EQ(writer.AddFile("GAME\\SCRIPTS\\A.LUA", a.data(), a.size(), QKG_LZ4), 0);
  ASSERT_EQ(writer.AddFile("GAME\\SCRIPTS\\B.LUA", b.data(), b.size(), QKG_ZLIB), 0);
  ASSERT_EQ(writer.AddFile("GAME\\SCRIPTS\\SUB\\D.LUA", d.data(), d.size(), QKG_LZ4), 0);
  m_oFolder.Put("PACKS/.keep", "");
  ASSERT_EQ(writer.WriteToHost(m_oFolder.Path("PACKS/SCRIPTS.QKG")), 0);
  MountFolder("COMMON:/", "GAME");
  MountFolder("PACKS:/", "PACKS");
  ASSERT_EQ(m_pController->Mount(VirtualPath("PACKS:/SCRIPTS.QKG"), E_DEFAULT), 0);

  ASSERT_EQ(m_xHost.DoString("Order = ''"), 0);
  EXPECT_EQ(m_xHost.DoPath(VirtualPath("COMMON:/SCRIPTS/"), false), 0);
  EXPECT_EQ(ScriptTest::Global(m_xHost, "Order"), "abc");
  ASSERT_EQ(m_xHost.DoString("Order = ''"), 0);
  EXPECT_EQ(m_xHost.DoPath(VirtualPath("COMMON:/SCRIPTS"), true), 0);
  EXPECT_EQ(ScriptTest::Global(m_xHost, "Order"), "abcd");

  // A folder only the package holds is found too.
  ASSERT_EQ(m_xHost.DoString("Order = ''"), 0);
  EXPECT_EQ(m_xHost.DoPath(VirtualPath("COMMON:/SCRIPTS/SUB"), false), 0);
  EXPECT_EQ(ScriptTest::Global(m_xHost, "Order"), "d");
}

}  // namespace
