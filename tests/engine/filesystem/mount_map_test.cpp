#include "engine/filesystem/mount_map.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/filesystem/path_plugin.h"
#include "engine/filesystem/virtual_file.h"
#include "tests/engine/filesystem/log_capture.h"
#include "tests/engine/filesystem/temp_folder.h"

namespace Arvenne::Core {
namespace {

using Testing::LogCapture;
using Testing::TempFolder;

MountVariables Variables() {
  MountVariables variables;
  variables.insert(String("PlatForm"), String("Win32"));
  variables.insert(String("Region"), String("EU"));
  variables.insert(String("Nested"), String("A%Region%"));
  return variables;
}

TEST(MountMap, TranslatesVariables) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"%PlatForm%/X", "Win32/X"},
      {"%Missing%/X", "%Missing%/X"},
      {"100%", "100%"},
      {"%platform%/X", "%platform%/X"},  // keys are case-sensitive
      {"A/%Region%/%PlatForm%", "A/EU/Win32"},
      {"%Nested%", "AEU"},  // the scan goes on inside a value
      {"%%Region%", "%EU"},
      {"", ""},
  };
  const MountVariables variables = Variables();
  for (const Case& c : cases) {
    String out;
    MountMap::Translate(out, String(c.in), variables);
    EXPECT_STREQ(out.c_str(), c.out) << c.in;
  }
}

TEST(MountMap, TranslatesTheLocalisationWildcard) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"A/VOICES/*", "A/VOICES/%VOICES%"},
      {"A/*", "A/%A%"},
      {"*", "*"},
      {"COMMON/LOCALISATION/*/X/*", "COMMON/LOCALISATION/%LOCALISATION%/X/%X%"},
      {"*/A/*", "*/A/*"},  // a wildcard without a folder ends the replacements
  };
  for (const Case& c : cases) {
    String out;
    MountMap::TranslateLocalization(out, String(c.in));
    EXPECT_STREQ(out.c_str(), c.out) << c.in;
  }
}

TEST(MountMap, NamesStorageDevicesExactly) {
  EXPECT_EQ(MountMap::StringToStorageDeviceType("E_DEFAULT"), 0);
  EXPECT_EQ(MountMap::StringToStorageDeviceType("E_OPTICAL"), 4);
  EXPECT_EQ(MountMap::StringToStorageDeviceType("e_default"), -1);
  EXPECT_EQ(MountMap::StringToStorageDeviceType(""), -1);
}

class MountMapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(FileSystemController::CreateInstance(), 0);
    m_pController = FileSystemController::GetInstance();
    for (const char* folder : {"RUN/COMMON", "RUN/Win32", "RUN/COMMON/LOCALISATION/EU"})
      std::filesystem::create_directories(m_oFolder.Host(folder));
    m_oFolder.Put("RUN/COMMON/SHARED.TXT", "common");
    m_oFolder.Put("RUN/COMMON/ONLY.TXT", "only");
    m_oFolder.Put("RUN/Win32/SHARED.TXT", "platform");
    m_oFolder.Put("RUN/COMMON/LOCALISATION/EU/TEXT.TXT", "eu");
    // Runtime:/ resolves to the root the map's folders are relative to.
    ASSERT_EQ(m_pController->Mount(m_oFolder.Path("RUN"), E_DEFAULT), 0);
    ASSERT_EQ(m_pController->AddAlias(VirtualPath("Runtime:/"), m_oFolder.Path("RUN")), 0);
  }
  void TearDown() override { EXPECT_EQ(FileSystemController::DestroyInstance(), 0); }

  std::string Read(const char* path) {
    StrongPtr<VirtualFile> file;
    if (m_pController->OpenFile(VirtualPath(path), file, OpenFileDesc()) != 0) return "<none>";
    std::string text(file->GetSize(), '\0');
    file->Read(text.data(), uint32_t(text.size()), nullptr);
    return text;
  }

  TempFolder m_oFolder;
  FileSystemController* m_pController = nullptr;
};

TEST_F(MountMapTest, LaterEntriesOfADriveAreSearchedFirstAndUnmountingUndoesAll) {
  MountMap map;
  const MountVariables variables = Variables();
  map.MergeMountPath(variables, "DATA:/", "COMMON", "");
  map.MergeMountPath(variables, "COMMON:/", "COMMON", "");  // the same folder again
  map.MergeMountPath(variables, "DATA:/", "%PlatForm%", "");
  map.MergeMountPath(variables, "REGION:/", "COMMON/LOCALISATION/%Region%", "");
  ASSERT_EQ(map.GetPathStrMap().size(), 4);
  EXPECT_STREQ(map.GetPathStrMap()[2].m_sTranslatedPath.c_str(), "Win32");
  EXPECT_EQ(map.GetPathStrMap()[2].m_eStorageDevice, -1);

  ASSERT_EQ(map.MountAll(E_DEFAULT, true), 0);
  EXPECT_EQ(Read("DATA:/SHARED.TXT"), "platform");
  EXPECT_EQ(Read("DATA:/ONLY.TXT"), "only");
  EXPECT_EQ(Read("COMMON:/SHARED.TXT"), "common");
  EXPECT_EQ(Read("REGION:/TEXT.TXT"), "eu");

  ASSERT_EQ(map.UnMountAll(E_DEFAULT), 0);
  EXPECT_EQ(Read("DATA:/ONLY.TXT"), "<none>");
  EXPECT_EQ(Read("REGION:/TEXT.TXT"), "<none>");
  EXPECT_EQ(m_pController->GetPluginVector().size(), 1);  // Runtime:/ alone
  map.Clear();
  EXPECT_TRUE(map.GetPathStrMap().empty());
}

TEST_F(MountMapTest, FailuresStopOrWarnAsAsked) {
  MountMap map;
  const MountVariables variables;
  map.MergeMountPath(variables, "DATA:/", "COMMON", "");
  map.MergeMountPath(variables, "DATA:/", "MISSING1", "");
  map.MergeMountPath(variables, "COMMON:/", "COMMON", "");
  map.MergeMountPath(variables, "DATA:/", "MISSING2", "");
  {
    LogCapture log;
    EXPECT_EQ(map.MountAll(E_DEFAULT, true), 0x10014);
    EXPECT_EQ(log.Count("Mount failed"), 0);
    EXPECT_EQ(Read("DATA:/ONLY.TXT"), "only");    // the entry before stays
    EXPECT_EQ(Read("COMMON:/ONLY.TXT"), "<none>");  // the one after was not tried
  }
  LogCapture log;
  EXPECT_EQ(map.MountAll(E_DEFAULT, false), 0);
  EXPECT_EQ(log.Count("Mount failed : Path = <MISSING1>  Virtual Drive = <DATA:/>"), 1);
  EXPECT_EQ(log.Count("Mount failed : Path = <MISSING2>  Virtual Drive = <DATA:/>"), 1);
  EXPECT_EQ(Read("COMMON:/ONLY.TXT"), "only");
}

TEST(MountMapWithoutRoot, NothingToMount) {
  ASSERT_EQ(FileSystemController::CreateInstance(), 0);
  MountMap map;
  map.MergeMountPath(MountVariables(), "DATA:/", "COMMON", "");
  EXPECT_EQ(map.MountAll(E_DEFAULT, true), 0x10014);
  EXPECT_EQ(FileSystemController::DestroyInstance(), 0);
}

}  // namespace
}  // namespace Arvenne::Core
