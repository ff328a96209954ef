#include "engine/filesystem/path_tool.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/filesystem/folder_iterator.h"
#include "engine/filesystem/host_path.h"

namespace Arvenne::Core {
namespace {

TEST(PathTool, CombineAndSplit) {
  struct Combine {
    const char* a;
    const char* b;
    const char* out;
  };
  const Combine combines[] = {
      {"a", "b", "a/b"},     {"a/", "b", "a/b"},         {"a", "/b", "/b"},  {"a", "c:/b", "c:/b"},
      {"a\\\\b", "c", "a/b/c"}, {"", "x\\\\y", "x/y"}, {"x\\", "", "x/"},
  };
  for (const Combine& c : combines) EXPECT_EQ(PathTool::Combine(c.a, c.b), c.out) << c.a << " + " << c.b;

  struct Split {
    const char* in;
    const char* directory;
    const char* file;
    const char* stem;
    const char* extension;
  };
  const Split splits[] = {
      {"a/b/c", "a/b/", "c", "c", ""},
      {"dir.x/file", "dir.x/", "file", "file", ""},
      {"file.txt", "", "file.txt", "file", ".txt"},
      {"c:file", "", "file", "file", ""},
      {"a\\b\\c.tar.gz", "a/b/", "c.tar.gz", "c.tar", ".gz"},
  };
  for (const Split& s : splits) {
    EXPECT_EQ(PathTool::GetDirectoryName(s.in), s.directory) << s.in;
    EXPECT_EQ(PathTool::GetFilename(s.in), s.file) << s.in;
    EXPECT_EQ(PathTool::GetFilenameWithoutExtension(s.in), s.stem) << s.in;
    EXPECT_EQ(PathTool::GetExtension(s.in), s.extension) << s.in;
    EXPECT_EQ(PathTool::HasExtension(s.in), *s.extension != 0) << s.in;
  }
  EXPECT_EQ(PathTool::ChangeExtension("a/b.txt", "dds"), "a/b.dds");
  EXPECT_EQ(PathTool::ChangeExtension("a/b.txt", ".dds"), "a/b.dds");
  EXPECT_EQ(PathTool::ChangeExtension("a/b.txt", ""), "a/b");
  EXPECT_EQ(PathTool::NormalizeVirtualPath("data:\\a//b/"), "DATA:/A/B/");
}

TEST(PathTool, RootsAndLengths) {
  EXPECT_FALSE(PathTool::CheckPathLength("a/bbbb/c", 3));
  EXPECT_TRUE(PathTool::CheckPathLength("a/bbbb/c", 4));
  struct Root {
    const char* in;
    bool absolute;
    bool rooted;
    bool isVirtual;
    const char* root;
  };
  const Root roots[] = {
      {"C:/A", true, true, true, "C:/"},   {"C:/", false, true, true, "C:/"},
      {"C:A", false, false, false, ""},    {"/x", false, true, false, "/"},
      {"x/y", false, false, false, ""},    {"DATA:\\X", false, true, false, "DATA:/"},
  };
  for (const Root& r : roots) {
    EXPECT_EQ(PathTool::IsPathAbsolute(r.in), r.absolute) << r.in;
    EXPECT_EQ(PathTool::IsPathRooted(r.in), r.rooted) << r.in;
    EXPECT_EQ(PathTool::IsPathVirtual(r.in), r.isVirtual) << r.in;
    EXPECT_EQ(PathTool::GetPathRooted(r.in), r.root) << r.in;
  }
}

TEST(HostPath, MapsDriveFormsOntoPosix) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"C:\\Data\\Levels", "/Data/Levels"}, {"d:/x", "/x"}, {"\\tmp\\a", "/tmp/a"},
      {"rel\\a", "rel/a"},                  {"C:\\", "/"},  {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(HostPath::ToPosix(PhysicalPath(c.in)), c.out) << c.in;
  EXPECT_STREQ(HostPath::FromPosix("/tmp/a").c_str(), "C:\\tmp\\a");
  EXPECT_STREQ(HostPath::FromPosix("rel/a").c_str(), "rel\\a");
}

TEST(HostPath, DocumentsFollowXdg) {
  struct Case {
    const char* data;
    const char* home;
    const char* expected;
  };
  const Case cases[] = {
      {"/srv/data", "/home/u", "C:\\srv\\data"},
      {nullptr, "/home/u", "C:\\home\\u\\.local\\share"},
      {"relative", "/home/u", "C:\\home\\u\\.local\\share"},
      {nullptr, nullptr, ""},
  };
  for (const Case& c : cases) {
    c.data ? setenv("XDG_DATA_HOME", c.data, 1) : unsetenv("XDG_DATA_HOME");
    c.home ? setenv("HOME", c.home, 1) : unsetenv("HOME");
    EXPECT_STREQ(HostPath::GetDocumentsFolder().c_str(), c.expected);
  }
}

TEST(FolderIterator, MissingFolderIsNotValid) {
  FolderIterator it(PhysicalPath("C:\\no\\such\\folder\\anywhere"));
  EXPECT_FALSE(it.IsValid());
  it.Next();
  EXPECT_FALSE(it.IsValid());
}

}  // namespace
}  // namespace Arvenne::Core
