#include "engine/filesystem/physical_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/filesystem/file_system_controller.h"
#include "engine/filesystem/folder_iterator.h"
#include "engine/filesystem/memory_buffer.h"
#include "engine/filesystem/physical_file_system.h"
#include "engine/memory/memory.h"
#include "tests/engine/filesystem/log_capture.h"
#include "tests/engine/filesystem/temp_folder.h"

namespace Arvenne::Core {
namespace {

using Testing::LogCapture;
using Testing::TempFolder;

TEST(PhysicalFile, OpenFailuresAndEmptyFiles) {
  TempFolder folder;
  folder.Put("empty.bin", "");
  StrongPtr<VirtualFile> file;
  {
    LogCapture log;
    EXPECT_EQ(PhysicalFileSystem::OpenFile(folder.Path("missing.bin"), file), 0x1000C);
    EXPECT_FALSE(file);
    EXPECT_EQ(log.Count("returned error"), 1);
    EXPECT_EQ(log.Count("Could not open file"), 1);
  }
  {
    LogCapture log;  // a folder is not a file
    EXPECT_EQ(PhysicalFileSystem::OpenFile(folder.Path(), file), 0x1000C);
  }
  LogCapture log;
  ASSERT_EQ(PhysicalFileSystem::OpenFile(folder.Path("empty.bin"), file), 0);
  EXPECT_EQ(log.Count("Opening a zero size file! "), 1);
  EXPECT_EQ(file->GetSize(), 0u);
  char byte;
  EXPECT_EQ(file->Read(&byte, 1, nullptr), 0x10000);
}

TEST(PhysicalFile, NamesResolveWithoutRegardToCase) {
  TempFolder folder;
  folder.Put("Levels/Stage1/track.LUA", "return 1");
  const PhysicalPath asked = folder.Path("LEVELS/stage1/TRACK.lua");
  for (int round = 0; round < 2; ++round) {  // the second is served by the cache
    StrongPtr<VirtualFile> file;
    ASSERT_EQ(PhysicalFileSystem::OpenFile(asked, file), 0);
    EXPECT_EQ(file->GetSize(), 8u);
  }
  EXPECT_TRUE(PhysicalFileSystem::Exists(asked));
  EXPECT_TRUE(PhysicalFileSystem::IsDirectory(folder.Path("levels/STAGE1")));
  // A new file lands in the existing folder, under the name asked for.
  ASSERT_EQ(PhysicalFileSystem::WriteAllText(folder.Path("LEVELS/NEW.TXT"), "x"), 0);
  EXPECT_EQ(folder.Get("Levels/NEW.TXT"), "x");
  // A moved file is found again rather than served stale from the cache.
  std::filesystem::rename(folder.Host("Levels/Stage1/track.LUA"), folder.Host("Levels/Stage1/Track.lua"));
  StrongPtr<VirtualFile> file;
  EXPECT_EQ(PhysicalFileSystem::OpenFile(asked, file), 0);
}

TEST(PhysicalFile, WritesReplaceTheOldFileOnlyWhenWhole) {
  TempFolder folder;
  folder.Put("save.dat", "old contents");
  {
    StrongPtr<VirtualFile> file;
    ASSERT_EQ(PhysicalFileSystem::NewFile(folder.Path("save.dat"), file, false), 0);
    EXPECT_TRUE(file->CanWrite());
    file->WriteText(String("new"), nullptr);
    EXPECT_EQ(folder.Get("save.dat"), "old contents");  // not yet closed
  }
  EXPECT_EQ(folder.Get("save.dat"), "new");
  EXPECT_EQ(folder.List(), std::vector<std::string>{"save.dat"});

  {
    LogCapture log;
    StrongPtr<VirtualFile> file;
    ASSERT_EQ(PhysicalFileSystem::NewFile(folder.Path("save.dat"), file, false), 0);
    file->WriteText(String("partial"), nullptr);
    // A write that cannot be whole (it would run past the 4 GiB a file holds).
    file->Seek(-8, VirtualFile::FROM_START);
    const char tail[16] = {};
    EXPECT_EQ(file->Write(tail, sizeof(tail), nullptr), 0x10012);
    EXPECT_EQ(file->Close(), 0x10012);
    EXPECT_EQ(log.Count("the previous file is kept"), 1);
  }
  EXPECT_EQ(folder.Get("save.dat"), "new");
  EXPECT_EQ(folder.List(), std::vector<std::string>{"save.dat"});

  StrongPtr<VirtualFile> reader;
  ASSERT_EQ(PhysicalFileSystem::OpenFile(folder.Path("save.dat"), reader), 0);
  EXPECT_EQ(reader->Write("x", 1, nullptr), 0x1000F);
  reader->Close();
  EXPECT_EQ(reader->Write("x", 1, nullptr), 0x1000E);
  EXPECT_EQ(reader->GetSize(), 0u);
}

TEST(PhysicalFile, AReplacementThatFailsIsReportedAndKeepsWhatWasThere) {
  TempFolder folder;
  // A folder stands where the file goes: the final rename over it fails.
  folder.Put("save.dat/inside.txt", "kept");
  {
    LogCapture log;
    StrongPtr<VirtualFile> file;
    ASSERT_EQ(PhysicalFileSystem::NewFile(folder.Path("save.dat"), file, false), 0);
    ASSERT_EQ(file->WriteText(String("new"), nullptr), 0);
    EXPECT_EQ(file->Close(), 0x10012);
    EXPECT_EQ(file->Close(), 0);  // nothing left to close
    EXPECT_EQ(log.Count("Could not replace"), 1);
  }
  {
    LogCapture log;
    EXPECT_EQ(PhysicalFileSystem::WriteAllText(folder.Path("save.dat"), "new"), 0x10012);
  }
  EXPECT_EQ(folder.Get("save.dat/inside.txt"), "kept");
  EXPECT_EQ(folder.List(), std::vector<std::string>{"save.dat"});  // no temporary file left
}

// The id of a process that has ended: a child that exits at once.
int DeadProcessId() {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  int status = 0;
  waitpid(child, &status, 0);
  return int(child);
}

// A save killed mid-write leaves "<target>.tmp<pid>_<n>" behind. The next save
// of that target, or the start-up sweep of a folder, removes the temporaries
// of processes that are gone and nothing else: never the previous file, never
// a live process's temporary, never a name of another form.
TEST(PhysicalFile, StaleTemporariesOfDeadProcessesAreRemoved) {
  TempFolder folder;
  const std::string dead = std::to_string(DeadProcessId());
  const std::string alive = std::to_string(getpid());
  const struct {
    const char* pName;
    bool bRemovedBySave;   // by the next save of save.dat
    bool bRemovedBySweep;  // by the sweep of the folder
  } cases[] = {
      {"save.dat", false, false},
      {"save.dat.tmp@_3", true, true},
      {"save.dat.tmp@_17", true, true},
      {"save.dat.tmp#_4", false, false},  // a live process: maybe still writing
      {"save.dat.tmp@", false, false},    // not the temporaries' form
      {"save.dat.tmp@_", false, false},
      {"save.dat.tmp@_3.bak", false, false},
      {"save.dat.tmpx_3", false, false},
      {"save.datx.tmp@_3", false, true},  // another target's
      {"other.dat.tmp@_1", false, true},
      {"sub/deep.cfg.tmp@_2", false, true},
  };
  const auto name = [&](const char* pattern) {
    std::string text = pattern;
    for (size_t at; (at = text.find('@')) != std::string::npos;) text.replace(at, 1, dead);
    for (size_t at; (at = text.find('#')) != std::string::npos;) text.replace(at, 1, alive);
    return text;
  };
  for (const auto& c : cases) folder.Put(name(c.pName), "old");

  {
    LogCapture log;
    ASSERT_EQ(PhysicalFileSystem::WriteAllText(folder.Path("save.dat"), "new"), 0);
  }
  EXPECT_EQ(folder.Get("save.dat"), "new");
  for (const auto& c : cases) {
    if (std::string(c.pName) == "save.dat") continue;
    SCOPED_TRACE(name(c.pName));
    EXPECT_EQ(std::filesystem::exists(folder.Host(name(c.pName))), !c.bRemovedBySave);
  }

  for (const auto& c : cases) folder.Put(name(c.pName), "old");
  {
    LogCapture log;
    EXPECT_EQ(PhysicalFile::RemoveStaleTemporariesIn(folder.Host().c_str()), 5);
  }
  EXPECT_EQ(folder.Get("save.dat"), "old");
  for (const auto& c : cases) {
    SCOPED_TRACE(name(c.pName));
    EXPECT_EQ(std::filesystem::exists(folder.Host(name(c.pName))), !c.bRemovedBySweep);
  }
  EXPECT_EQ(PhysicalFile::RemoveStaleTemporariesIn(""), 0);
  EXPECT_EQ(PhysicalFile::RemoveStaleTemporaries(String((folder.Host() + "/missing/x.dat").c_str())), 0);
}

TEST(PhysicalFile, TypedDataRoundTripsThroughDisk) {
  TempFolder folder;
  {
    StrongPtr<VirtualFile> file;
    ASSERT_EQ(PhysicalFileSystem::NewFile(folder.Path("data.bin"), file, true), 0);
    file->SetEncrypted(true);
    std::vector<uint8_t> big(5000);
    for (size_t i = 0; i < big.size(); ++i) big[i] = uint8_t(i);
    file->Write(String("car"), nullptr);
    file->Write(0x01020304);
    EXPECT_EQ(file->Write(big.data(), uint32_t(big.size()), nullptr), 0);  // several cipher chunks
    EXPECT_EQ(file->GetSize(), 7u + 4u + 5000u);
  }
  StrongPtr<VirtualFile> file;
  ASSERT_EQ(PhysicalFileSystem::OpenFile(folder.Path("data.bin"), file), 0);
  file->SetEncrypted(true);
  file->SetEndianSwap(true);
  String text;
  ASSERT_EQ(file->Read(text, nullptr), 0);
  EXPECT_EQ(text, "car");
  EXPECT_EQ(file->Read32i(), 0x01020304);
  std::vector<uint8_t> big(5000);
  uint32_t read = 0;
  ASSERT_EQ(file->Read(big.data(), 5000, &read), 0);
  EXPECT_EQ(read, 5000u);
  EXPECT_EQ(big[4999], uint8_t(4999));
  MemoryBuffer buffer;
  ASSERT_EQ(PhysicalFileSystem::ReadAllMemoryBuffer(folder.Path("data.bin"), buffer), 0);
  EXPECT_EQ(buffer.GetSize(), 5011u);
}

int s_iBusyAttempts = 0;
int BusyFor(const char*, int attempt) { return attempt <= s_iBusyAttempts ? EBUSY : 0; }

TEST(PhysicalFile, BusyFilesAreRetried) {
  TempFolder folder;
  folder.Put("held.bin", "x");
  PhysicalFile::s_pOpenFaultHook = &BusyFor;
  PhysicalFile::s_uiBusyRetryDelayMs = 1;
  StrongPtr<VirtualFile> file;
  s_iBusyAttempts = 3;  // free on the last attempt
  EXPECT_EQ(PhysicalFileSystem::OpenFile(folder.Path("held.bin"), file), 0);
  s_iBusyAttempts = 4;
  {
    LogCapture log;
    EXPECT_EQ(PhysicalFileSystem::OpenFile(folder.Path("held.bin"), file), 0x1000C);
    EXPECT_EQ(log.Count("returned error"), 1);
  }
  PhysicalFile::s_pOpenFaultHook = nullptr;
}

// An asynchronous file through the back end's own creation path.
StrongPtr<PhysicalFile> OpenAsync(const PhysicalPath& path) {
  StrongPtr<PhysicalFile> file(PhysicalFile::New());
  PhysicalFile::Desc desc;
  desc.oRealPath = path;
  desc.bAsynchronous = true;
  EXPECT_EQ(file->Create(&desc), 0);
  return file;
}

TEST(PhysicalFile, AsynchronousRequests) {
  TempFolder folder;
  std::vector<uint8_t> bytes(17 * 512 + 100);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 13);
  folder.Put("pack.bin", bytes);
  StrongPtr<PhysicalFile> file = OpenAsync(folder.Path("pack.bin"));
  ASSERT_TRUE(file->CanUseAsyncReadRequest());
  EXPECT_EQ(file->GetAvailableReadRequestCount(), 16);

  uint8_t* buffer = static_cast<uint8_t*>(QV_ALLOC(18 * 512, 512, Memory::OT_UnitTest));
  int ids[16];
  for (int i = 0; i < 16; ++i) {
    ids[i] = file->AddReadRequest(buffer + i * 512, uint64_t(i) * 512, 512);
    EXPECT_EQ(ids[i], i);
  }
  EXPECT_EQ(file->AddReadRequest(buffer + 16 * 512, 16 * 512, 512), -1);  // all 16 in flight
  EXPECT_EQ(file->GetAvailableReadRequestCount(), 0);

  uint32_t read = 0;
  int first = ids[0];
  ASSERT_EQ(file->GetReadRequestResult(first, &read), 0);
  EXPECT_EQ(first, -1);
  EXPECT_EQ(read, 512u);
  EXPECT_FALSE(file->IsReadRequestValid(ids[0]));
  EXPECT_TRUE(file->IsReadRequestOver(ids[0]));
  // A freed slot takes a new request with the next identifier: the file's
  // tail, which comes back short.
  int tail = file->AddReadRequest(buffer + 16 * 512, 16 * 512, 1024);
  EXPECT_EQ(tail, 16);
  ASSERT_EQ(file->GetReadRequestResult(tail, &read), 0);
  EXPECT_EQ(read, 612u);
  EXPECT_EQ(std::memcmp(buffer + 16 * 512, bytes.data() + 16 * 512, 612), 0);
  for (int i = 1; i < 8; ++i) {
    ASSERT_EQ(file->GetReadRequestResult(ids[i], &read), 0);
    EXPECT_EQ(std::memcmp(buffer + i * 512, bytes.data() + i * 512, 512), 0) << i;
  }
  for (int i = 8; i < 16; ++i) EXPECT_EQ(file->DestroyReadRequest(ids[i]), 0);
  EXPECT_EQ(file->GetAvailableReadRequestCount(), 16);

  {
    LogCapture log;  // unaligned requests are refused as unbuffered reads would be
    EXPECT_EQ(file->AddReadRequest(buffer + 1, 0, 512), -1);
    EXPECT_EQ(file->AddReadRequest(buffer, 100, 512), -1);
    EXPECT_EQ(log.Count("Fail to read file with error"), 2);
  }
  // Requests still in flight when the file closes are cancelled safely.
  for (int i = 0; i < 4; ++i) file->AddReadRequest(buffer + i * 512, 0, 512);
  file->Close();
  QV_FREE(buffer);

  StrongPtr<VirtualFile> plain;
  ASSERT_EQ(PhysicalFileSystem::OpenFile(folder.Path("pack.bin"), plain), 0);
  PhysicalFile& sync = static_cast<PhysicalFile&>(*plain);
  int none = 0;
  EXPECT_EQ(sync.AddReadRequest(nullptr, 0, 512), -1);
  EXPECT_EQ(sync.GetReadRequestResult(none, &read), 0x10000);
  EXPECT_TRUE(sync.IsReadRequestOver(0));
  EXPECT_EQ(sync.GetAvailableReadRequestCount(), 0);
}

TEST(PhysicalFileSystem, FoldersListingsCopiesRenames) {
  TempFolder folder;
  ASSERT_EQ(PhysicalFileSystem::MakeDirectory(folder.Path("a/b/c"), true), 0);
  EXPECT_TRUE(PhysicalFileSystem::IsDirectory(folder.Path("a/b/c")));
  EXPECT_EQ(PhysicalFileSystem::MakeDirectory(folder.Path("a/b/c"), true), 0);  // already there
  {
    LogCapture log;
    EXPECT_EQ(PhysicalFileSystem::MakeDirectory(folder.Path("x/y"), false), 0x10000);
    EXPECT_EQ(log.Count("Error ENOENT on file"), 1);
  }

  folder.Put("a/one.txt", "1");
  folder.Put("a/b/two.TXT", "2");
  folder.Put("a/b/c/three.dds", "3");
  folder.Put("a/b.txt/four.txt", "4");  // a folder whose name matches
  auto names = [](const Array<PhysicalPath>& list) {
    std::vector<std::string> out;
    for (const PhysicalPath& p : list) out.push_back(p.GetName().c_str());
    std::sort(out.begin(), out.end());
    return out;
  };
  EXPECT_EQ(names(PhysicalFileSystem::GetFileList(folder.Path("a"), "*.txt", false)),
            std::vector<std::string>{"one.txt"});
  EXPECT_EQ(names(PhysicalFileSystem::GetFileList(folder.Path("a"), "*.txt", true)),
            (std::vector<std::string>{"four.txt", "one.txt"}));
  EXPECT_EQ(names(PhysicalFileSystem::GetFileList(folder.Path("a"), "*", true)),
            (std::vector<std::string>{"four.txt", "one.txt", "three.dds", "two.TXT"}));

  int entries = 0;
  for (FolderIterator it(folder.Path("a")); it.IsValid(); it.Next()) ++entries;
  EXPECT_EQ(entries, 5);  // ".", "..", b, b.txt, one.txt

  EXPECT_EQ(PhysicalFileSystem::Copy(folder.Path("a/one.txt"), folder.Path("copy.txt")), 0);
  EXPECT_EQ(folder.Get("copy.txt"), "1");
  EXPECT_EQ(PhysicalFileSystem::Copy(folder.Path("a/one.txt"), folder.Path("copy.txt")), 0x10000);
  EXPECT_EQ(PhysicalFileSystem::Rename(folder.Path("copy.txt"), folder.Path("a/one.txt")), 0x10000);
  EXPECT_EQ(PhysicalFileSystem::Rename(folder.Path("copy.txt"), folder.Path("moved.txt")), 0);
  EXPECT_TRUE(PhysicalFileSystem::Erase(folder.Path("moved.txt")));
  EXPECT_FALSE(PhysicalFileSystem::Exists(folder.Path("moved.txt")));

  FileAttributeData info;
  ASSERT_TRUE(PhysicalFileSystem::GetWin32FileInfo(&info, folder.Path("a/one.txt")));
  EXPECT_EQ(info.uiSize, 1u);
  EXPECT_FALSE(info.bDirectory);
  const FileTime older{5, 1}, newer{2, 2};
  EXPECT_TRUE(PhysicalFileSystem::FileAOlderThanFileB(&older, &newer));
  EXPECT_FALSE(PhysicalFileSystem::FileAOlderThanFileB(&newer, &older));
}

// Links that loop back, a second link to one folder, a pipe and a broken
// link: each regular file is listed once, the rest skipped with a warning,
// and the walk ends.
TEST(PhysicalFileSystem, ListingsSkipLinkLoopsAndWhatIsNotAFile) {
  TempFolder folder;
  folder.Put("top/one.txt", "1");
  folder.Put("top/sub/two.txt", "2");
  std::filesystem::create_directory_symlink(folder.Host("top"), folder.Host("top/sub/loop"));
  std::filesystem::create_directory_symlink(folder.Host("top/sub"), folder.Host("top/again"));
  std::filesystem::create_symlink(folder.Host("top/missing"), folder.Host("top/broken"));
  std::filesystem::create_symlink(folder.Host("top/one.txt"), folder.Host("top/alias.txt"));
  ASSERT_EQ(mkfifo(folder.Host("top/pipe").c_str(), 0600), 0);

  LogCapture log;
  std::vector<std::string> names;
  for (const PhysicalPath& p : PhysicalFileSystem::GetFileList(folder.Path("top"), "*", true))
    names.push_back(p.GetName().c_str());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"alias.txt", "one.txt", "two.txt"}));
  EXPECT_EQ(log.Count("already listed"), 2);  // the loop, and the second way into sub
  EXPECT_EQ(log.Count("not a file or a folder"), 1);
  EXPECT_EQ(log.Count("leads nowhere"), 1);

  EXPECT_EQ(PhysicalFileSystem::GetHostEntry(folder.Path("top/pipe")), PhysicalFileSystem::HOST_OTHER);
  EXPECT_EQ(PhysicalFileSystem::GetHostEntry(folder.Path("top/alias.txt")), PhysicalFileSystem::HOST_FILE);
  EXPECT_EQ(PhysicalFileSystem::GetHostEntry(folder.Path("top/again")), PhysicalFileSystem::HOST_FOLDER);
  EXPECT_EQ(PhysicalFileSystem::GetHostEntry(folder.Path("top/broken")), PhysicalFileSystem::HOST_MISSING);
}

TEST(PhysicalFileSystem, FoldersOfAPathRootedWithoutADriveAreMadeWhereItPoints) {
  TempFolder folder, elsewhere;
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(elsewhere.Host());
  const int made = PhysicalFileSystem::MakeDirectory(PhysicalPath(folder.Host("p/../q/r").c_str()), true);
  std::filesystem::current_path(previous);
  EXPECT_EQ(made, 0);
  EXPECT_TRUE(folder.Has("q/r"));
  EXPECT_EQ(folder.List(), std::vector<std::string>{"q"});
  EXPECT_TRUE(elsewhere.List().empty());  // nothing under the working folder
}

TEST(PhysicalFileSystem, PathsOfTheHost) {
  struct Reduce {
    const char* in;
    const char* out;
  };
  const Reduce reductions[] = {
      {"C:/x/y/../z", "C:\\x\\z"}, {"C:/x/../../y", "C:\\y"}, {"C:\\", "C:\\"}, {"a\\b\\..\\c", "a\\c"},
      {"/x/y/../z", "\\x\\z"},   {"/x/../../y", "\\y"},
  };
  for (const Reduce& r : reductions) {
    PhysicalPath p(r.in);
    PhysicalFileSystem::Reduce(p);
    EXPECT_STREQ(p.c_str(), r.out) << r.in;
  }
  const PhysicalPath cwd = FileSystemController::GetStorageDeviceName(E_DEFAULT);
  EXPECT_TRUE(cwd.IsAbsolute());
  EXPECT_TRUE(FileSystemController::GetStorageDeviceName(E_OPTICAL).empty());
  EXPECT_FALSE(FileSystemController::IsStorageWritable(E_OPTICAL));
  EXPECT_TRUE(FileSystemController::IsStorageWritable(E_REMOVABLE));
  EXPECT_STREQ(PhysicalFileSystem::MakeAbsolute(PhysicalPath("rel")).c_str(),
               PhysicalPath::Combine(cwd, PhysicalPath("rel")).c_str());
  EXPECT_STREQ(PhysicalFileSystem::MakeAbsolute(PhysicalPath("/tmp/x")).c_str(), "C:\\tmp\\x");
  EXPECT_STREQ(PhysicalFileSystem::MakeAbsolute(PhysicalPath("D:/x")).c_str(), "D:\\x");
  EXPECT_EQ(PhysicalFileSystem::GetExecutablePath().GetName(), "test_engine_filesystem");
}

// Records what the back end asks of the controller.
class FakeController final : public FileSystemController {
 public:
  int OpenFile(const VirtualPath&, StrongPtr<VirtualFile>&, const OpenFileDesc&) override { return 0x1000C; }
  PathProxy GetRealPath(const VirtualPath& path) override {
    if (path == "DATA:/KNOWN") return PathProxy(PhysicalPath(sReal.c_str()));
    return PathProxy();
  }
  VirtualPath FindFirstVirtualPath(const PhysicalPath& host) override {
    return host.AsString().starts_with("C:\\data") ? VirtualPath("DATA:/X") : VirtualPath();
  }
  int Mount(const Path& path, StorageDevice) override {
    ++iMounts;
    return 0;
  }
  int UnMount(const Path&, StorageDevice) override {
    ++iUnmounts;
    return 0;
  }
  int AddAlias(const VirtualPath& drive, const PhysicalPath&) override {
    sAlias = drive.c_str();
    return 0;
  }
  int RemoveAlias(const VirtualPath&, const PhysicalPath&) override { return 0; }
  int iMounts = 0, iUnmounts = 0;
  std::string sAlias, sReal;
};

TEST(PhysicalFileSystem, TranslatesHostPathsThroughTheController) {
  VirtualPath result;
  EXPECT_EQ(PhysicalFileSystem::TranslateToVirtualPath(PhysicalPath("C:\\x"), result), 0x10000);

  FakeController controller;
  FileSystemController::SetInstance(&controller);
  ASSERT_EQ(PhysicalFileSystem::TranslateToVirtualPath(PhysicalPath("C:\\data\\a"), result), 0);
  EXPECT_STREQ(result.c_str(), "DATA:/X");
  EXPECT_EQ(controller.iMounts, 0);
  ASSERT_EQ(PhysicalFileSystem::TranslateToVirtualPath(PhysicalPath("C:\\music\\song.ogg"), result), 0);
  EXPECT_STREQ(result.c_str(), "QV_TRANSLATED_PATH_C:/MUSIC/SONG.OGG");
  EXPECT_EQ(controller.sAlias, "QV_TRANSLATED_PATH_C:/");
  ASSERT_EQ(PhysicalFileSystem::TranslateToVirtualPath(PhysicalPath("C:\\other"), result), 0);
  EXPECT_EQ(controller.iMounts, 1);  // the drive is mounted once

  TempFolder folder;
  folder.Put("known.txt", "k");
  controller.sReal = folder.Path("known.txt").c_str();
  bool exists = false;
  EXPECT_EQ(PhysicalFileSystem::Exists(VirtualPath("DATA:/KNOWN"), exists), 0);
  EXPECT_TRUE(exists);
  EXPECT_EQ(PhysicalFileSystem::Exists(VirtualPath("DATA:/UNKNOWN"), exists), 0x10000);
  EXPECT_FALSE(exists);

  PhysicalFileSystem::Shutdown();
  EXPECT_EQ(controller.iUnmounts, 1);
  FileSystemController::SetInstance(nullptr);
}

}  // namespace
}  // namespace Arvenne::Core
