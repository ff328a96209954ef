#include "engine/filesystem/path.h"

#include <gtest/gtest.h>

#include "tests/engine/filesystem/log_capture.h"

namespace Arvenne::Core {
namespace {

using Testing::LogCapture;

TEST(VirtualPath, NormalisesAndReportsOnlyWhatItRepairs) {
  struct Case {
    const char* in;
    const char* out;
    int errors;
  };
  const Case cases[] = {
      {"data:\\Levels\\Stage1\\", "DATA:/LEVELS/STAGE1", 0},
      {"DATA:/", "DATA:/", 0},
      {"DATA:", "DATA:", 1},  // kept, but reported as not valid
      {"DATA://A", "DATA:/A", 1},
      {"DATA:///A", "DATA://A", 2},  // one repair, and the result is still invalid
      {"", "", 0},
      {"qv_memory:/é", "QV_MEMORY:/é", 0},
  };
  for (const Case& c : cases) {
    LogCapture log;
    VirtualPath path(c.in);
    EXPECT_STREQ(path.c_str(), c.out) << c.in;
    EXPECT_EQ(static_cast<int>(log.events.size()), c.errors) << c.in;
    for (const auto& e : log.events) EXPECT_EQ(e.level, LOG_ERROR);
  }
  LogCapture log;
  VirtualPath doubled("DATA://A");
  ASSERT_EQ(log.events.size(), 1u);
  EXPECT_EQ(log.events[0].text, "Invalid '//' separator in path DATA://A");
}

TEST(VirtualPath, Validity) {
  const char* valid[] = {"DATA:/", "DATA:/A/B.TXT", "D:\\X"};
  const char* invalid[] = {":/A", "DA?A:/X", "DATA:/A?B", "DATA:/A:B", "DATA:/A ", "DATA", "DATA://A", ""};
  for (const char* t : valid) EXPECT_TRUE(VirtualPath::IsValid(t)) << t;
  for (const char* t : invalid) EXPECT_FALSE(VirtualPath::IsValid(t)) << t;
}

TEST(VirtualPath, NamesExtensionsAndParents) {
  const VirtualPath file("DATA:/A/B.TXT");
  EXPECT_EQ(file.GetName(), "B.TXT");
  EXPECT_EQ(file.GetExtension(), ".TXT");
  EXPECT_EQ(file.GetNameWithoutExtension(), "B");
  EXPECT_EQ(VirtualPath("DATA:/").GetName(), "");
  EXPECT_EQ(VirtualPath("DATA:/.CFG").GetExtension(), "");
  EXPECT_EQ(VirtualPath("DATA:/ARCHIVE.TAR.GZ").GetExtension(), ".GZ");
  EXPECT_EQ(Path::GetExtensionSeparatorPosition("..."), String::npos);
  EXPECT_EQ(Path::GetExtensionSeparatorPosition("a.b"), 1u);

  VirtualPath walk("DATA:/A/B");
  const char* chain[] = {"DATA:/A", "DATA:/", "DATA:/"};
  for (const char* expected : chain) {
    walk = walk.GetParent();
    EXPECT_STREQ(walk.c_str(), expected);
  }
  EXPECT_EQ(file.GetDrive().AsString(), "DATA:/");
  EXPECT_EQ(file.GetDriveRelative(), "A/B.TXT");
  EXPECT_EQ(file.Subtract(VirtualPath("DATA:/A")), "B.TXT");
}

TEST(VirtualPath, JoinAndChangeName) {
  struct Case {
    const char* base;
    const char* text;
    int result;
    const char* out;
  };
  const Case cases[] = {
      {"DATA:/", "a\\b", 0, "DATA:/A/B"},
      {"DATA:/A", "/b/", 0, "DATA:/A/B"},
      {"DATA:/A", "/", 0, "DATA:/A/"},
      {"DATA:/A", "COMMON:/X", 0, "COMMON:/X"},
      {"DATA:/A", "a:b", 0x1001A, "DATA:/A"},
      {"DATA:/A", "x*", 0x1001A, "DATA:/A"},
      {"DATA:/A", "", 0, "DATA:/A"},
  };
  for (const Case& c : cases) {
    VirtualPath p(c.base);
    EXPECT_EQ(p.Join(c.text), c.result) << c.base << " + " << c.text;
    EXPECT_STREQ(p.c_str(), c.out) << c.base << " + " << c.text;
  }

  struct Rename {
    const char* base;
    const char* name;
    int result;
    const char* out;
  };
  const Rename renames[] = {
      {"DATA:/A/b.txt", "c.dds", 0, "DATA:/A/C.DDS"},
      {"DATA:/A/B", "", 0x1001B, "DATA:/A/B"},
      {"DATA:/A/B", "x/y", 0x10019, "DATA:/A/B"},
      {"DATA:/", "X", 0x10000, "DATA:/"},
  };
  for (const Rename& r : renames) {
    VirtualPath p(r.base);
    EXPECT_EQ(p.ChangeNameTo(r.name), r.result) << r.base;
    EXPECT_STREQ(p.c_str(), r.out) << r.base;
  }
  VirtualPath p("DATA:/A/B.TXT");
  p.ChangeExtension(".dds");
  EXPECT_STREQ(p.c_str(), "DATA:/A/B.DDS");
}

TEST(VirtualPath, ParentsComparisonAndKinds) {
  struct Case {
    const char* parent;
    const char* child;
    bool expected;
  };
  const Case cases[] = {
      {"DATA:/", "DATA:/A", true},      {"DATA:/A", "DATA:/A/B", true}, {"DATA:/A", "DATA:/A", false},
      {"DATA:/A", "DATA:/AB", false},   {"DATA:/AB", "DATA:/ABC", false}, {"", "DATA:/A", false},
      {"DATA:/A", "COMMON:/A/B", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(VirtualPath(c.parent).IsParentOf(VirtualPath(c.child)), c.expected) << c.parent << " " << c.child;
  EXPECT_FALSE(VirtualPath("C:/").IsParentOf(PhysicalPath("C:\\A")));

  EXPECT_TRUE(VirtualPath("DATA:/A") == "data:\\a\\");
  EXPECT_TRUE(VirtualPath("DATA:/A").Equals("data:\\a\\"));
  const VirtualPath a("A:/B"), b("B:/A");
  const PhysicalPath pa("A:/B");
  EXPECT_FALSE(static_cast<const Path&>(VirtualPath("X")) == static_cast<const Path&>(PhysicalPath("X")));
  EXPECT_TRUE(a < b);
  EXPECT_TRUE(static_cast<const Path&>(pa) < static_cast<const Path&>(b));  // text only
}

TEST(PhysicalPath, NormaliseNamesParents) {
  struct Case {
    const char* in;
    const char* out;
    const char* name;
    const char* parent;
    bool absolute;
  };
  const Case cases[] = {
      {"C:/Data/", "C:\\Data", "Data", "C:\\", true},
      {"C:\\", "C:\\", "", "C:\\", true},
      {"C:\\A\\B.TXT", "C:\\A\\B.TXT", "B.TXT", "C:\\A", true},
      {"FILE.TXT", "FILE.TXT", "FILE.TXT", "", false},
      {"1:/X", "1:\\X", "X", "1:\\", true},
      {"C:", "C:", "C:", "", false},
      {"\\X", "\\X", "X", "", false},
      {"", "", "", "", false},
  };
  for (const Case& c : cases) {
    const PhysicalPath p(c.in);
    EXPECT_STREQ(p.c_str(), c.out) << c.in;
    EXPECT_EQ(p.GetName(), c.name) << c.in;
    EXPECT_STREQ(p.GetParent().c_str(), c.parent) << c.in;
    EXPECT_EQ(p.IsAbsolute(), c.absolute) << c.in;
  }
  EXPECT_FALSE(PhysicalPath::IsValid("C:\\/A"));
  EXPECT_FALSE(PhysicalPath::IsValid("C:\\A*"));
  EXPECT_TRUE(PhysicalPath::IsValid("C:\\A"));
  PhysicalPath p("C:\\A\\B");
  EXPECT_EQ(p.ChangeNameTo(""), 0x10000);
  EXPECT_EQ(p.ChangeNameTo("x:y"), 0x10019);
  EXPECT_EQ(p.ChangeNameTo("c"), 0);
  EXPECT_STREQ(p.c_str(), "C:\\A\\c");
}

TEST(PhysicalPath, JoinSubtractFlatten) {
  struct Join {
    const char* base;
    const char* text;
    int result;
    const char* out;
  };
  const Join joins[] = {
      {"C:\\A", "B\\C", 0, "C:\\A\\B\\C"}, {"", "B", 0, "B"},
      {"C:\\", "B", 0, "C:\\B"},           {"C:\\A", "D:\\X", 0, "D:\\X"},
      {"C:\\A", "X:Y", 0x1001A, "C:\\A"},  {"C:\\A", "D:\\X?", 0x1001A, "C:\\A"},
      {"C:\\A", "\\B", 0, "C:\\A\\\\B"},
  };
  for (const Join& j : joins) {
    PhysicalPath p(j.base);
    EXPECT_EQ(p.Join(j.text), j.result) << j.base << " + " << j.text;
    EXPECT_STREQ(p.c_str(), j.out) << j.base << " + " << j.text;
  }

  EXPECT_TRUE(PhysicalPath("C:\\DATA").IsParentOf(PhysicalPath("c:\\data\\x")));
  EXPECT_FALSE(PhysicalPath("C:\\DATA").IsParentOf(PhysicalPath("C:\\DATAX")));
  EXPECT_TRUE(PhysicalPath("").IsParentOf(PhysicalPath("A\\B")));
  EXPECT_FALSE(PhysicalPath("").IsParentOf(PhysicalPath("C:\\A")));
  EXPECT_FALSE(PhysicalPath("C:\\").IsParentOf(VirtualPath("C:/A")));

  struct Subtract {
    const char* path;
    const char* base;
    const char* out;
  };
  const Subtract subtracts[] = {
      {"C:\\DATA\\LEVELS", "C:\\DATA", "LEVELS"},
      {"C:\\DATA", "D:\\", "C:\\DATA"},
      {"C:\\A\\B", "C:\\", "A\\B"},
      {"C:\\A\\B", "c:\\a", "B"},
      {"C:\\A", "c:\\a", ""},
  };
  for (const Subtract& s : subtracts)
    EXPECT_EQ(PhysicalPath(s.path).Subtract(PhysicalPath(s.base)), s.out) << s.path << " - " << s.base;

  struct Flat {
    const char* in;
    const char* out;
  };
  const Flat flats[] = {
      {"C:\\A\\.\\B\\..\\C", "C:\\A\\C"}, {"C:\\..\\A", "C:\\A"}, {"..\\A", "..\\A"},
      {"A\\..\\..", ".."},                {"A\\..\\..\\B", "..\\B"}, {"C:\\A\\..", "C:\\"},
      // Rooted without a drive: the root stays, and ".." cannot climb above it.
      {"/tmp/./x/", "\\tmp\\x"},              {"\\A\\..\\..\\B", "\\B"}, {"\\A\\..", "\\"},
  };
  for (const Flat& f : flats) EXPECT_STREQ(PhysicalPath::Flatten(PhysicalPath(f.in)).c_str(), f.out) << f.in;
  EXPECT_TRUE(PhysicalPath("C:\\").IsRootPath());
  EXPECT_TRUE(PhysicalPath("C:\\A\\..").IsRootPath());
  EXPECT_TRUE(PhysicalPath("/A/..").IsRootPath());
  EXPECT_FALSE(PhysicalPath("/A").IsRootPath());
  EXPECT_FALSE(PhysicalPath("C:\\A").IsRootPath());
  EXPECT_FALSE(PhysicalPath("").IsRootPath());
}

TEST(PathProxy, HoldsCopiesOfEitherKind) {
  PathProxy empty;
  EXPECT_TRUE(empty.IsNull());
  PathProxy fromNull(empty);
  EXPECT_TRUE(fromNull.IsNull());

  PathProxy v(VirtualPath("data:/a"));
  PathProxy h(PhysicalPath("C:/a"));
  EXPECT_TRUE(v->IsVirtualPath());
  EXPECT_FALSE(h->IsVirtualPath());
  EXPECT_STREQ(static_cast<VirtualPath&>(v).c_str(), "DATA:/A");

  PathProxy copy(h);
  EXPECT_NE(copy.Get(), h.Get());
  EXPECT_TRUE(copy == h);
  copy = copy;  // self-assignment keeps the held path
  EXPECT_STREQ(copy->c_str(), "C:\\a");
  copy = v;
  EXPECT_TRUE(copy->IsVirtualPath());
  EXPECT_TRUE(copy != h);
  EXPECT_TRUE(copy != static_cast<const Path&>(PhysicalPath("DATA:/A")));
  const Path& base = VirtualPath("DATA:/B");
  copy = base;
  EXPECT_TRUE(copy->IsVirtualPath());
  EXPECT_TRUE(v < copy);
}

}  // namespace
}  // namespace Arvenne::Core
