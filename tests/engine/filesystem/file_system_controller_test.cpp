#include "engine/filesystem/file_system_controller.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/core/thread.h"
#include "engine/filesystem/memory_file.h"
#include "engine/filesystem/package_writer.h"
#include "engine/filesystem/path_plugin.h"
#include "engine/filesystem/virtual_file.h"
#include "tests/engine/filesystem/log_capture.h"
#include "tests/engine/filesystem/temp_folder.h"

namespace Arvenne::Core {
namespace {

using Testing::LogCapture;
using Testing::TempFolder;

// A started controller installed for the test, in a fresh folder that is also
// the working directory (package names are relative to it).
class ControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
    m_sPreviousDirectory = cwd;
    ASSERT_EQ(chdir(m_oFolder.Host().c_str()), 0);
    ASSERT_EQ(FileSystemController::CreateInstance(), 0);
    m_pController = FileSystemController::GetInstance();
  }
  void TearDown() override {
    EXPECT_EQ(FileSystemController::DestroyInstance(), 0);
    EXPECT_EQ(chdir(m_sPreviousDirectory.c_str()), 0);
  }

  // Mounts a folder of the test folder (made when missing) and aliases
  // `drive` to it.
  void MountFolder(const char* drive, const std::string& folder) {
    std::filesystem::create_directories(m_oFolder.Host(folder));
    ASSERT_EQ(m_pController->Mount(m_oFolder.Path(folder), E_DEFAULT), 0) << folder;
    ASSERT_EQ(m_pController->AddAlias(VirtualPath(drive), m_oFolder.Path(folder)), 0);
  }

  std::string Read(const char* path) {
    StrongPtr<VirtualFile> file;
    if (m_pController->OpenFile(VirtualPath(path), file, OpenFileDesc()) != 0) return "<none>";
    std::string text(file->GetSize(), '\0');
    uint32_t got = 0;
    file->Read(text.data(), uint32_t(text.size()), &got);
    text.resize(got);
    return text;
  }

  TempFolder m_oFolder;
  FileSystemController* m_pController = nullptr;
  std::string m_sPreviousDirectory;
};

TEST_F(ControllerTest, TheFolderAliasedLastWinsAndListingsHoldEachFileOnce) {
  m_oFolder.Put("A/SHARED.TXT", "from A");
  m_oFolder.Put("A/ONLY_A.TXT", "a");
  m_oFolder.Put("B/shared.txt", "from B");
  m_oFolder.Put("B/.hidden", "h");
  MountFolder("DATA:/", "A");
  MountFolder("DATA:/", "B");
  EXPECT_EQ(Read("DATA:/SHARED.TXT"), "from B");
  EXPECT_EQ(Read("DATA:/ONLY_A.TXT"), "a");
  EXPECT_TRUE(m_pController->Exists(VirtualPath("DATA:/ONLY_A.TXT"), false));
  EXPECT_TRUE(m_pController->IsRegularFile(VirtualPath("DATA:/ONLY_A.TXT")));

  const Array<VirtualPath> files = m_pController->GetFileList(VirtualPath("DATA:/"), false, false, false, true);
  ASSERT_EQ(files.size(), 2);
  EXPECT_STREQ(files[0].c_str(), "DATA:/ONLY_A.TXT");
  EXPECT_STREQ(files[1].c_str(), "DATA:/SHARED.TXT");

  // Removing B's alias uncovers A's copy.
  EXPECT_EQ(m_pController->RemoveAlias(VirtualPath("DATA:/"), m_oFolder.Path("B")), 0);
  EXPECT_EQ(Read("DATA:/SHARED.TXT"), "from A");
}

TEST_F(ControllerTest, MountCodes) {
  m_oFolder.Put("A/X.TXT", "x");
  LogCapture log;
  EXPECT_EQ(m_pController->Mount(m_oFolder.Path("A"), E_DEFAULT), 0);
  EXPECT_EQ(m_pController->Mount(m_oFolder.Path("A"), E_DEFAULT), 0x10015);
  EXPECT_EQ(m_pController->UnMount(m_oFolder.Path("NEVER"), E_DEFAULT), 0x10016);
  EXPECT_EQ(m_pController->Mount(m_oFolder.Path("MISSING"), E_DEFAULT), 0x10014);
  EXPECT_EQ(log.Count("Failed to mount \""), 1);
  EXPECT_EQ(m_pController->Mount(m_oFolder.Path("A/X.TXT"), E_DEFAULT), 0x10014);
  // A virtual path that names no package mounts nothing.
  EXPECT_EQ(m_pController->Mount(VirtualPath("DATA:/X.TXT"), E_DEFAULT), 0);
  EXPECT_EQ(m_pController->GetPluginVector().size(), 1);
  EXPECT_EQ(m_pController->UnMount(m_oFolder.Path("A"), E_DEFAULT), 0);
  EXPECT_EQ(m_pController->UnMount(m_oFolder.Path("A"), E_DEFAULT), 0x10016);
}

// A host folder named the way this system names folders, "/tmp/...", is
// rooted: mounting and aliasing it take it as it is, not under the working
// directory.
TEST_F(ControllerTest, FoldersGivenAsPlainPosixPathsMountAndAlias) {
  m_oFolder.Put("POSIX/SUB/X.TXT", "posix");
  const PhysicalPath folder(m_oFolder.Host("POSIX").c_str());  // no conversion: "/tmp/..."
  ASSERT_FALSE(folder.IsAbsolute());
  EXPECT_EQ(m_pController->Mount(folder, E_DEFAULT), 0);
  EXPECT_EQ(m_pController->AddAlias(VirtualPath("POSIX:/"), folder), 0);
  EXPECT_EQ(Read("POSIX:/SUB/X.TXT"), "posix");
  EXPECT_EQ(m_pController->UnMount(folder, E_DEFAULT), 0);
}

TEST_F(ControllerTest, UnresolvedPathsFailAndLog) {
  MountFolder("DATA:/", "A");
  LogCapture log;
  StrongPtr<VirtualFile> file;
  EXPECT_EQ(m_pController->OpenFile(VirtualPath("DATA:/NONE.TXT"), file, OpenFileDesc()), 0x1000C);
  EXPECT_EQ(m_pController->OpenFile(VirtualPath("NODRIVE:/A.TXT"), file, OpenFileDesc()), 0x1000C);
  EXPECT_EQ(log.Count("not accessible"), 2);
  EXPECT_FALSE(file);
  EXPECT_FALSE(m_pController->Exists(VirtualPath("DATA:/NONE.TXT"), true));
  EXPECT_TRUE(m_pController->GetRealPath(VirtualPath("DATA:/NONE.TXT")).IsNull());
}

TEST_F(ControllerTest, PathsCannotClimbOutOfAMountedFolder) {
  m_oFolder.Put("SECRET.TXT", "secret");
  m_oFolder.Put("A/IN.TXT", "in");
  MountFolder("DATA:/", "A");
  EXPECT_EQ(Read("DATA:/IN.TXT"), "in");
  EXPECT_EQ(Read("DATA:/../SECRET.TXT"), "<none>");
  EXPECT_EQ(Read("DATA:/SUB/../../SECRET.TXT"), "<none>");
}

TEST_F(ControllerTest, MountsRequestedAsynchronouslyCompleteInOrder) {
  m_oFolder.Put("A/X.TXT", "a");
  m_oFolder.Put("C/X.TXT", "c");
  LogCapture log;
  const int first = m_pController->MountAsync(m_oFolder.Path("A"), E_DEFAULT);
  const int second = m_pController->MountAsync(m_oFolder.Path("MISSING"), E_DEFAULT);
  const int third = m_pController->MountAsync(m_oFolder.Path("C"), E_DEFAULT);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  EXPECT_EQ(third, 2);
  while (!m_pController->IsMounted(third)) Thread::Sleep(1);
  EXPECT_TRUE(m_pController->IsMounted(first));
  EXPECT_TRUE(m_pController->IsMounted(second));
  EXPECT_EQ(log.Count("Error mounting QKG"), 1);
  // Mounted in request order: the last one is asked first.
  const Array<StrongPtr<PathPlugin>> plugins = m_pController->GetPluginVector();
  ASSERT_EQ(plugins.size(), 2);
  EXPECT_TRUE(plugins[0]->Equals(m_oFolder.Path("C")));
  EXPECT_TRUE(plugins[1]->Equals(m_oFolder.Path("A")));
}

TEST_F(ControllerTest, LookUpsRunWhileTheWorkerMounts) {
  // The worker grows the plug-in list while this thread resolves paths
  // through it; both sides take the controller's lock.
  m_oFolder.Put("BASE/X.TXT", "x");
  MountFolder("DATA:/", "BASE");
  int last = 0;
  for (int i = 0; i < 40; ++i) {
    const std::string folder = "M" + std::to_string(i);
    std::filesystem::create_directories(m_oFolder.Host(folder));
    last = m_pController->MountAsync(m_oFolder.Path(folder), E_DEFAULT);
  }
  int reads = 0;
  while (!m_pController->IsMounted(last) || reads < 10) {
    EXPECT_EQ(Read("DATA:/X.TXT"), "x");
    EXPECT_FALSE(m_pController->Exists(VirtualPath("DATA:/NONE.TXT"), true));
    ++reads;
  }
  EXPECT_EQ(m_pController->GetPluginVector().size(), 41);
}

TEST_F(ControllerTest, APackageMountedAfterAFolderHidesTheFolderCopy) {
  m_oFolder.Put("DATA/FILE.TXT", "folder");
  m_oFolder.Put("DATA/OTHER.TXT", "other");
  PackageWriter writer;
  ASSERT_EQ(writer.AddFile("DATA\\FILE.TXT", "package", 7, QKG_LZ4), 0);
  ASSERT_EQ(writer.AddFile("DATA\\SUB\\PACKED.TXT", "packed", 6, QKG_ZLIB), 0);
  m_oFolder.Put("PACKS/.keep", "");
  ASSERT_EQ(writer.WriteToHost(m_oFolder.Path("PACKS/DATA.QKG")), 0);
  MountFolder("DATA:/", "DATA");
  MountFolder("PACKS:/", "PACKS");
  EXPECT_EQ(Read("DATA:/FILE.TXT"), "folder");

  ASSERT_EQ(m_pController->Mount(VirtualPath("PACKS:/DATA.QKG"), E_DEFAULT), 0);
  EXPECT_EQ(m_pController->Mount(VirtualPath("PACKS:/DATA.QKG"), E_DEFAULT), 0x10015);
  EXPECT_EQ(Read("DATA:/FILE.TXT"), "package");
  EXPECT_EQ(Read("DATA:/OTHER.TXT"), "other");
  EXPECT_EQ(Read("DATA:/SUB/PACKED.TXT"), "packed");
  EXPECT_TRUE(m_pController->IsRegularFile(VirtualPath("DATA:/SUB/PACKED.TXT")));
  const Array<VirtualPath> sub = m_pController->GetFileList(VirtualPath("DATA:/SUB"), false, false, false, true);
  ASSERT_EQ(sub.size(), 1);
  EXPECT_STREQ(sub[0].c_str(), "DATA:/SUB/PACKED.TXT");

  // A file stays readable after its package is unmounted.
  StrongPtr<VirtualFile> held;
  ASSERT_EQ(m_pController->OpenFile(VirtualPath("DATA:/FILE.TXT"), held, OpenFileDesc()), 0);
  ASSERT_EQ(m_pController->UnMount(VirtualPath("PACKS:/DATA.QKG"), E_DEFAULT), 0);
  EXPECT_EQ(Read("DATA:/FILE.TXT"), "folder");
  char text[8] = {};
  EXPECT_EQ(held->Read(text, 7, nullptr), 0);
  EXPECT_STREQ(text, "package");
}

TEST_F(ControllerTest, CachedFilesGiveEachOpenerItsOwnPosition) {
  StrongPtr<MemoryFile> cached(MemoryFile::New());
  MemoryFile::Desc desc;
  desc.oPath = VirtualPath("DATA:/CACHED.BIN");
  desc.pData = const_cast<char*>("0123456789");
  desc.uiSize = 10;
  ASSERT_EQ(cached->Create(&desc), 0);
  EXPECT_TRUE(m_pController->AddCachedFileEntry("DATA:/CACHED.BIN", StrongPtr<VirtualFile>(cached.Get())));
  EXPECT_FALSE(m_pController->AddCachedFileEntry("DATA:/CACHED.BIN", StrongPtr<VirtualFile>(cached.Get())));

  StrongPtr<VirtualFile> a, b;
  ASSERT_EQ(m_pController->OpenFile(VirtualPath("DATA:/CACHED.BIN"), a, OpenFileDesc()), 0);
  ASSERT_EQ(m_pController->OpenFile(VirtualPath("DATA:/CACHED.BIN"), b, OpenFileDesc()), 0);
  char four[5] = {}, two[3] = {};
  ASSERT_EQ(a->Read(four, 4, nullptr), 0);
  ASSERT_EQ(b->Read(two, 2, nullptr), 0);
  EXPECT_STREQ(four, "0123");
  EXPECT_STREQ(two, "01");
  EXPECT_EQ(a->Write("x", 1, nullptr), 0x1000F);  // the views share the bytes

  // While the loader owns file access, only cached files exist.
  m_oFolder.Put("A/DISK.TXT", "d");
  MountFolder("DATA:/", "A");
  m_pController->EnableAsyncLoaderWarning(true);
  EXPECT_TRUE(m_pController->IsAsyncLoaderWarningEnabled());
  EXPECT_TRUE(m_pController->Exists(VirtualPath("DATA:/CACHED.BIN"), false));
  EXPECT_FALSE(m_pController->Exists(VirtualPath("DATA:/DISK.TXT"), false));
  EXPECT_TRUE(m_pController->Exists(VirtualPath("DATA:/DISK.TXT"), true));
  m_pController->EnableAsyncLoaderWarning(false);

  // The purge keeps what someone still holds.
  cached = nullptr;
  m_pController->CachedFilePurge();
  StrongPtr<VirtualFile> found;
  EXPECT_TRUE(m_pController->GetCachedFileEntry("DATA:/CACHED.BIN", found));
  found = nullptr;
  a = nullptr;
  b = nullptr;
  m_pController->CachedFilePurge();
  EXPECT_FALSE(m_pController->GetCachedFileEntry("DATA:/CACHED.BIN", found));
}

TEST_F(ControllerTest, NewFilesAndFoldersAreMadeUnderTheMounts) {
  MountFolder("SAVE:/", "S");
  StrongPtr<VirtualFile> file;
  EXPECT_EQ(m_pController->NewFile(VirtualPath(), file, false), 0x1001B);
  EXPECT_EQ(m_pController->NewFile(VirtualPath("NOWHERE:/A"), file, false), 0x1000C);
  EXPECT_EQ(m_pController->NewFile(VirtualPath("SAVE:/NOFOLDER/A.TXT"), file, false), 0x1000D);
  ASSERT_EQ(m_pController->MakeDirectory(VirtualPath("SAVE:/ONE/TWO")), 0);
  EXPECT_TRUE(m_pController->IsDirectory(VirtualPath("SAVE:/ONE/TWO")));
  ASSERT_EQ(m_pController->NewFile(VirtualPath("SAVE:/ONE/TWO/A.TXT"), file, false), 0);
  ASSERT_EQ(file->WriteText("saved", nullptr), 0);
  file->Close();
  EXPECT_EQ(m_oFolder.Get("S/ONE/TWO/A.TXT"), "saved");
  EXPECT_EQ(Read("SAVE:/ONE/TWO/A.TXT"), "saved");

  // An existing folder is fine; 65 new levels at once are refused.
  EXPECT_EQ(m_pController->MakeDirectory(VirtualPath("SAVE:/ONE")), 0);
  std::string deep = "SAVE:";
  for (int i = 0; i < 65; ++i) deep += "/D";
  LogCapture log;
  EXPECT_EQ(m_pController->MakeDirectory(VirtualPath(deep.c_str())), 0x1000D);
  EXPECT_EQ(log.Count("wants to create too many sub directories"), 1);
  EXPECT_FALSE(std::filesystem::exists(m_oFolder.Host("S/D")));
}

TEST_F(ControllerTest, HostPathsMapBackToVirtualPaths) {
  MountFolder("DATA:/", "A");
  VirtualPath found = m_pController->FindFirstVirtualPath(m_oFolder.Path("A/SUB/X.TXT"));
  EXPECT_STREQ(found.c_str(), "DATA:/SUB/X.TXT");
  // A folder whose name merely starts like the alias is not under it.
  found = m_pController->FindFirstVirtualPath(m_oFolder.Path("AB/X.TXT"));
  EXPECT_TRUE(found.empty());
  Array<VirtualPath> all;
  MountFolder("OTHER:/", "A/SUB");
  m_pController->FindAllVirtualPaths(m_oFolder.Path("A/SUB/X.TXT"), &all);
  EXPECT_EQ(all.size(), 2);
}

// A plug-in that overrides nothing optional.
class BarePlugin final : public PathPlugin {
 public:
  bool Equals(const Path&) const override { return false; }
  bool CanRead(const Path&) const override { return false; }
  int Parse(const Path&, StorageDevice) override { return 0; }
  bool CanCreate(const PhysicalPath&) const override { return false; }
  int NewFile(const VirtualPath&, const PhysicalPath&, StrongPtr<VirtualFile>&, bool) override { return 0x10000; }
  bool CanCreateDirectory(const PhysicalPath&) const override { return false; }
  int MakeDirectory(const PhysicalPath&) override { return 0x10000; }
  int OpenFile(const VirtualFAT&, StrongPtr<VirtualFile>&, const OpenFileDesc&) override { return 0x10000; }
  int GetFileList(const PhysicalPath&, Array<PhysicalPath>&, bool, bool) override { return 0; }
  bool IsDirectory(const VirtualFAT&) const override { return true; }
};

TEST(PathPlugin, DefaultsOfTheBase) {
  BarePlugin plugin;
  plugin.SetIsOnStack();
  VirtualFAT fat;
  StrongPtr<VirtualDll> library;
  StrongPtr<VirtualFile> file;
  EXPECT_EQ(plugin.Access(VirtualPath("DATA:/A"), PhysicalPath("A"), fat), 0x10020);
  EXPECT_EQ(plugin.LoadLibraryFromFile(fat, library), 0x10020);
  EXPECT_EQ(plugin.OpenStreamFile(fat, file, 0), 0x10000);
  EXPECT_FALSE(plugin.IsRegularFile(fat));
  EXPECT_FALSE(plugin.IsPathPluginFolder());
  EXPECT_EQ(PathPlugin::Register(StrongPtr<PathPlugin>(&plugin)), 0x10000);  // no controller
}

TEST(FileSystemControllerInstance, SingletonRules) {
  EXPECT_TRUE(FileSystemController::IsNull());
  EXPECT_EQ(FileSystemController::DestroyInstance(), 0x10000);
  EXPECT_EQ(FileSystemController::ReplaceInstance(nullptr), 0x10000);
  ASSERT_EQ(FileSystemController::CreateInstance(), 0);
  EXPECT_EQ(FileSystemController::CreateInstance(), 0x10000);
  FileSystemController* first = FileSystemController::GetInstance();
  FileSystemController other;
  EXPECT_EQ(FileSystemController::ReplaceInstance(&other), 0);
  EXPECT_EQ(FileSystemController::GetInstance(), &other);
  EXPECT_EQ(FileSystemController::ReplaceInstance(first), 0);
  EXPECT_EQ(FileSystemController::DestroyInstance(), 0);
  EXPECT_TRUE(FileSystemController::IsNull());
}

}  // namespace
}  // namespace Arvenne::Core
