#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/filesystem/file_system_controller.h"
#include "engine/filesystem/package_plugin.h"
#include "engine/filesystem/package_writer.h"
#include "tests/engine/filesystem/log_capture.h"
#include "tests/engine/filesystem/temp_folder.h"

namespace Arvenne::Core {
namespace {

using Bytes = std::vector<uint8_t>;
using Testing::LogCapture;
using Testing::TempFolder;

// Compressible, but not trivially: runs of a pattern broken by noise.
Bytes Content(size_t size, uint32_t seed) {
  Bytes bytes(size);
  uint32_t state = seed * 2654435761u + 1;
  for (size_t i = 0; i < size; ++i) {
    state = state * 1103515245u + 12345u;
    bytes[i] = (i / 64) % 3 == 0 ? uint8_t(state >> 24) : uint8_t("package"[i % 7] + (i >> 12));
  }
  return bytes;
}

struct Source {
  const char* name;
  size_t size;
  QkgCompression compression;
};

// Plain, zlib and LZ4 entries, from empty to several 256 KiB chunks, with the
// sizes where the decoders change buffers.
const Source c_aSources[] = {
    {"EMPTY.BIN", 0, QKG_STORED},
    {"SMALL.TXT", 11, QKG_STORED},
    {"DIR\\PLAIN.BIN", 700000, QKG_STORED},
    {"DIR\\Z_SMALL.BIN", 100, QKG_ZLIB},
    {"DIR\\Z_ONE.BIN", 0x3FFFF, QKG_ZLIB},
    {"DIR\\Z_EXACT.BIN", 0x40000, QKG_ZLIB},
    {"DIR\\Z_BIG.BIN", 900001, QKG_ZLIB},
    {"L4\\SMALL.BIN", 5, QKG_LZ4},
    {"L4\\BIG.BIN", 800003, QKG_LZ4},
};

class PackageTest : public ::testing::Test {
 protected:
  void Build(const std::string& host = "P.QKG") {
    PackageWriter writer;
    uint32_t seed = 1;
    for (const Source& s : c_aSources) {
      const Bytes bytes = Content(s.size, seed++);
      ASSERT_EQ(writer.AddFile(s.name, bytes.data(), bytes.size(), s.compression), 0) << s.name;
    }
    ASSERT_EQ(writer.WriteToHost(m_oFolder.Path(host)), 0);
  }

  int Parse(const std::string& host = "P.QKG") {
    m_xPlugin = QV_NEW(Memory::OT_FileSystem) PathPluginQkg();
    return m_xPlugin->Parse(m_oFolder.Path(host), E_DEFAULT);
  }

  int Open(const char* name, StrongPtr<VirtualFile>& file) {
    VirtualFAT fat;
    const int access = m_xPlugin->Access(VirtualPath("PKG:/X"), PhysicalPath(name), fat);
    if (access != 0) return access;
    return m_xPlugin->OpenFile(fat, file, OpenFileDesc());
  }

  static Bytes ReadAll(VirtualFile& file, uint32_t piece, int* result) {
    Bytes out(file.GetSize());
    uint32_t at = 0;
    *result = 0;
    while (at < out.size()) {
      uint32_t got = 0;
      *result = file.Read(out.data() + at, std::min<uint32_t>(piece, uint32_t(out.size()) - at), &got);
      if (*result != 0 || got == 0) break;
      at += got;
    }
    out.resize(at);
    return out;
  }

  Bytes Package(const std::string& host = "P.QKG") const {
    const std::string text = m_oFolder.Get(host);
    return Bytes(text.begin(), text.end());
  }
  void Store(const Bytes& bytes, const std::string& host = "P.QKG") const { m_oFolder.Put(host, bytes); }

  TempFolder m_oFolder;
  StrongPtr<PathPluginQkg> m_xPlugin;
};

TEST_F(PackageTest, EveryEntryReadsBackByteExactWholeInPiecesAndAfterSeekingBack) {
  Build();
  ASSERT_EQ(Parse(), 0);
  ASSERT_EQ(m_xPlugin->GetLookupTableEntries().size(), int(std::size(c_aSources)));
  uint32_t seed = 1;
  for (const Source& s : c_aSources) {
    SCOPED_TRACE(s.name);
    const Bytes expected = Content(s.size, seed++);
    StrongPtr<VirtualFile> file;
    ASSERT_EQ(Open(s.name, file), 0);
    ASSERT_EQ(file->GetSize(), s.size);
    int result = 0;
    EXPECT_EQ(ReadAll(*file, 0x100000, &result), expected);
    EXPECT_EQ(result, 0);

    // Back to a point inside the content, then odd-sized pieces to the end.
    const uint32_t back = uint32_t(s.size / 3);
    file->Seek(int(back), VirtualFile::FROM_START);
    Bytes tail = ReadAll(*file, 4099, &result);
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(std::equal(tail.begin(), tail.end(), expected.begin() + back) && tail.size() == s.size - back);

    // With the checksums checked, an intact entry reads the same.
    StrongPtr<VirtualFile> checked;
    ASSERT_EQ(Open(s.name, checked), 0);
    static_cast<QkgFile*>(checked.Get())->SetCrcCheck(true);
    EXPECT_EQ(ReadAll(*checked, 0x9000, &result), expected);
    EXPECT_EQ(result, 0);

    // A forward seek skips decoded bytes.
    if (s.size > 10) {
      file->Seek(0, VirtualFile::FROM_START);
      file->Seek(int(s.size - 10), VirtualFile::FROM_START);
      uint8_t last[10];
      uint32_t got = 0;
      EXPECT_EQ(file->Read(last, 10, &got), 0);
      EXPECT_EQ(got, 10u);
      EXPECT_EQ(0, std::memcmp(last, expected.data() + s.size - 10, 10));
    }
  }
}

TEST_F(PackageTest, LZ4EntryByteByByteEqualsWholeRead) {
  PackageWriter writer;
  const Bytes bytes = Content(70000, 9);
  ASSERT_EQ(writer.AddFile("A.BIN", bytes.data(), bytes.size(), QKG_LZ4), 0);
  ASSERT_EQ(writer.WriteToHost(m_oFolder.Path("P.QKG")), 0);
  ASSERT_EQ(Parse(), 0);
  StrongPtr<VirtualFile> file;
  ASSERT_EQ(Open("A.BIN", file), 0);
  int result = 0;
  EXPECT_EQ(ReadAll(*file, 1, &result), bytes);
  EXPECT_EQ(result, 0);
}

TEST_F(PackageTest, TwoOpenersOfOneEntryKeepTheirOwnPositions) {
  Build();
  ASSERT_EQ(Parse(), 0);
  StrongPtr<VirtualFile> a, b;
  ASSERT_EQ(Open("DIR\\Z_BIG.BIN", a), 0);
  ASSERT_EQ(Open("DIR\\Z_BIG.BIN", b), 0);
  ASSERT_NE(a.Get(), b.Get());
  uint8_t first[100], second[100];
  a->Seek(5000, VirtualFile::FROM_START);
  ASSERT_EQ(a->Read(first, 100, nullptr), 0);
  ASSERT_EQ(b->Read(second, 100, nullptr), 0);
  const Bytes expected = Content(900001, 7);
  EXPECT_EQ(0, std::memcmp(first, expected.data() + 5000, 100));
  EXPECT_EQ(0, std::memcmp(second, expected.data(), 100));
}

TEST_F(PackageTest, NamesAreFoundWithEitherSeparatorAndInAnyCaseAndTheFirstDuplicateWins) {
  PackageWriter writer;
  ASSERT_EQ(writer.AddFile("SUB/ONE.TXT", "first", 5, QKG_STORED), 0);
  ASSERT_EQ(writer.AddFile("SUB\\ONE.TXT", "second", 6, QKG_ZLIB), 0);
  ASSERT_EQ(writer.WriteToHost(m_oFolder.Path("P.QKG")), 0);
  ASSERT_EQ(Parse(), 0);
  for (const char* name : {"SUB\\ONE.TXT", "SUB/ONE.TXT", "sub\\one.txt"}) {
    const QkgLookupTableEntry* entry = m_xPlugin->GetLookupTableEntry(PhysicalPath(name));
    ASSERT_NE(entry, nullptr) << name;
    EXPECT_EQ(entry->m_uiSize, 5u) << name;
  }
  EXPECT_EQ(m_xPlugin->GetLookupTableEntry(PhysicalPath("SUB\\TWO.TXT")), nullptr);
  VirtualFAT fat;
  EXPECT_EQ(m_xPlugin->Access(VirtualPath("PKG:/X"), PhysicalPath("NOPE"), fat), 0x10017);
}

// Keys are upper-cased eight characters at a time, then one by one: only
// 'a' to 'z' change, whatever their place; the neighbours of both ranges and
// bytes of 0x80 and above stay as they are.
TEST_F(PackageTest, KeysOfAnyLengthAreUpperCasedLetterByLetter) {
  PackageWriter writer;
  ASSERT_EQ(writer.AddFile("DIR/@AZ[`{~\xC3\xA9" "ABCDEFGHIJKLMNOPQRSTUVWXYZ.BIN", "x", 1, QKG_STORED), 0);
  ASSERT_EQ(writer.AddFile("DIR/\xC3\x89.BIN", "y", 1, QKG_STORED), 0);
  ASSERT_EQ(writer.WriteToHost(m_oFolder.Path("P.QKG")), 0);
  ASSERT_EQ(Parse(), 0);
  struct Case {
    const char* key;
    bool found;
  } cases[] = {
      {"dir\\@az[`{~\xC3\xA9" "abcdefghijklmnopqrstuvwxyz.bin", true},
      {"Dir\\@aZ[`{~\xC3\xA9" "AbCdEfGhIjKlMnOpQrStUvWxYz.BiN", true},
      {"DIR\\@AZ[@[~\xC3\xA9" "ABCDEFGHIJKLMNOPQRSTUVWXYZ.BIN", false},  // '`' and '{' are not letters
      {"dir\\\xC3\xA9.bin", false},                                      // not the capital
      {"dir\\\xC3\x89.bin", true},
  };
  for (const Case& test : cases)
    EXPECT_EQ(m_xPlugin->GetLookupTableEntry(PhysicalPath(test.key)) != nullptr, test.found) << test.key;
}

TEST_F(PackageTest, EmptyPackageParsesAndHoldsNothing) {
  ASSERT_EQ(PackageWriter().WriteToHost(m_oFolder.Path("P.QKG")), 0);
  ASSERT_EQ(Parse(), 0);
  EXPECT_EQ(m_xPlugin->GetLookupTableEntry(PhysicalPath("A")), nullptr);
}

TEST_F(PackageTest, APackageThatCannotTakeItsPlaceIsAFailure) {
  m_oFolder.Put("P.QKG/keep.txt", "kept");  // a folder where the package goes
  LogCapture log;
  EXPECT_EQ(PackageWriter().WriteToHost(m_oFolder.Path("P.QKG")), 0x10012);
  EXPECT_EQ(m_oFolder.Get("P.QKG/keep.txt"), "kept");
}

TEST_F(PackageTest, ManyNamesAreAllFound) {
  PackageWriter writer;
  for (int i = 0; i < 3000; ++i) {
    const std::string name = "N\\" + std::to_string(i);
    ASSERT_EQ(writer.AddFile(name.c_str(), name.data(), name.size(), QKG_STORED), 0);
  }
  ASSERT_EQ(writer.WriteToHost(m_oFolder.Path("P.QKG")), 0);
  ASSERT_EQ(Parse(), 0);
  for (int i = 0; i < 3000; ++i) {
    const std::string name = "N\\" + std::to_string(i);
    const QkgLookupTableEntry* entry = m_xPlugin->GetLookupTableEntry(PhysicalPath(name.c_str()));
    ASSERT_NE(entry, nullptr) << name;
    EXPECT_EQ(entry->m_uiSize, name.size());
  }
}

TEST_F(PackageTest, CrcCheckRejectsADamagedStoredByte) {
  PackageWriter writer;
  const Bytes bytes = Content(5000, 3);
  ASSERT_EQ(writer.AddFile("A.BIN", bytes.data(), bytes.size(), QKG_STORED), 0);
  ASSERT_EQ(writer.WriteToHost(m_oFolder.Path("P.QKG")), 0);
  Bytes package = Package();
  package[package.size() - 100] ^= 0x55;  // inside the stored bytes
  Store(package);
  ASSERT_EQ(Parse(), 0);
  StrongPtr<VirtualFile> file;
  ASSERT_EQ(Open("A.BIN", file), 0);
  static_cast<QkgFile*>(file.Get())->SetCrcCheck(true);
  Bytes out(5000);
  EXPECT_EQ(file->Read(out.data(), 5000, nullptr), 0x10000);
}

// Offsets of the fields that the damaged packages below change.
constexpr size_t c_uiVersionAt = 4, c_uiCountAt = 8, c_uiTableSizeAt = 12;
constexpr size_t c_uiFirstEntry = 48;

void Put32(Bytes& b, size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); }
void Put64(Bytes& b, size_t at, uint64_t v) { std::memcpy(b.data() + at, &v, 8); }

TEST_F(PackageTest, WrongOrDamagedPackagesFailWithTheirCodes) {
  PackageWriter writer;
  const Bytes bytes = Content(3000, 5);
  ASSERT_EQ(writer.AddFile("A.BIN", bytes.data(), bytes.size(), QKG_ZLIB), 0);
  ASSERT_EQ(writer.WriteToHost(m_oFolder.Path("P.QKG")), 0);
  const Bytes good = Package();
  // The first entry's fields sit after its 4-byte length and 5-byte name.
  const size_t fields = c_uiFirstEntry + 4 + 5;
  const size_t offsetAt = fields + 4, storedAt = fields + 20, sizeAt = fields + 28, compressionAt = fields + 36;

  struct Case {
    const char* what;
    void (*damage)(Bytes&, size_t, size_t, size_t, size_t);
    int code;
  };
  const Case cases[] = {
      {"magic", [](Bytes& b, size_t, size_t, size_t, size_t) { b[0] = 'X'; }, 0x10014},
      {"version", [](Bytes& b, size_t, size_t, size_t, size_t) { Put32(b, c_uiVersionAt, 3); }, 0x10009},
      {"truncated header", [](Bytes& b, size_t, size_t, size_t, size_t) { b.resize(20); }, 0x10010},
      {"table beyond the file", [](Bytes& b, size_t, size_t, size_t, size_t) { Put32(b, c_uiTableSizeAt, 0xFFFFFF00u); },
       0x10010},
      {"more entries than the table holds",
       [](Bytes& b, size_t, size_t, size_t, size_t) { Put32(b, c_uiCountAt, 0x7FFFFFFF); }, 0x10010},
      {"entry cut by the table's end",
       [](Bytes& b, size_t, size_t, size_t, size_t) { Put32(b, c_uiTableSizeAt, 84); }, 0x10010},
      {"name longer than the table",
       [](Bytes& b, size_t, size_t, size_t, size_t) { Put32(b, c_uiFirstEntry, 0xFFFFFFF0u); }, 0x10010},
      {"offset beyond the file", [](Bytes& b, size_t o, size_t, size_t, size_t) { Put64(b, o, 1ull << 40); }, 0x10010},
      {"offset inside the table", [](Bytes& b, size_t o, size_t, size_t, size_t) { Put64(b, o, 10); }, 0x10010},
      {"stored size beyond the file",
       [](Bytes& b, size_t, size_t s, size_t, size_t) { Put64(b, s, ~0ull - 2); }, 0x10010},
      {"size the stream cannot hold",
       [](Bytes& b, size_t, size_t, size_t z, size_t) { Put64(b, z, 0xFFFFFFF0ull); }, 0x10010},
      {"size beyond 4 GiB", [](Bytes& b, size_t, size_t, size_t z, size_t) { Put64(b, z, 1ull << 33); }, 0x10010},
      {"unknown compression", [](Bytes& b, size_t, size_t, size_t, size_t c) { Put32(b, c, 7); }, 0x10010},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes bad = good;
    c.damage(bad, offsetAt, storedAt, sizeAt, compressionAt);
    Store(bad);
    LogCapture log;
    EXPECT_EQ(Parse(), c.code);
    if (c.code == 0x10010) {
      EXPECT_GE(log.Count("Damaged package"), 1);
    }
    // A package of another version is refused with the reason.
    if (c.code == 0x10009) {
      EXPECT_EQ(log.Count("refused: version 3, where this build reads version"), 1);
    }
    EXPECT_EQ(m_xPlugin->GetLookupTableEntry(PhysicalPath("A.BIN")), nullptr);
  }
}

TEST_F(PackageTest, BrokenGuardsOrStreamsFailOnOpenOrRead) {
  PackageWriter writer;
  const Bytes bytes = Content(300000, 5);
  ASSERT_EQ(writer.AddFile("Z.BIN", bytes.data(), bytes.size(), QKG_ZLIB), 0);
  ASSERT_EQ(writer.AddFile("L.BIN", bytes.data(), bytes.size(), QKG_LZ4), 0);
  ASSERT_EQ(writer.WriteToHost(m_oFolder.Path("P.QKG")), 0);
  const Bytes good = Package();
  ASSERT_EQ(Parse(), 0);
  const QkgLookupTableEntry z = *m_xPlugin->GetLookupTableEntry(PhysicalPath("Z.BIN"));
  const QkgLookupTableEntry l = *m_xPlugin->GetLookupTableEntry(PhysicalPath("L.BIN"));

  {  // a start or end guard that does not read "QKGB" / "QKGE"
    for (uint64_t at : {z.m_uiOffset, z.m_uiOffset + 4 + z.m_uiStoredSize}) {
      Bytes bad = good;
      bad[at + 1] ^= 1;
      Store(bad);
      ASSERT_EQ(Parse(), 0);
      LogCapture log;
      StrongPtr<VirtualFile> file;
      EXPECT_EQ(Open("Z.BIN", file), 0x10010);
      EXPECT_FALSE(file);
      EXPECT_EQ(log.Count("guards"), 1);
    }
  }
  // Garbage in the middle of either stream: the read fails, nothing is
  // over-read, and the file reports no more than it decoded.
  for (const QkgLookupTableEntry* entry : {&z, &l}) {
    Bytes bad = good;
    for (uint64_t i = 0; i < 64; ++i) bad[entry->m_uiOffset + 4 + entry->m_uiStoredSize / 2 + i] = uint8_t(i * 37);
    Store(bad);
    ASSERT_EQ(Parse(), 0);
    StrongPtr<VirtualFile> file;
    ASSERT_EQ(Open(entry->m_sName.c_str(), file), 0);
    int result = 0;
    const Bytes out = ReadAll(*file, 0x10000, &result);
    EXPECT_NE(result, 0) << entry->m_sName.c_str();
    EXPECT_LT(out.size(), bytes.size());
  }
}

// Damage to the stored bytes or to a size field of the table reads back as
// an error, never as other bytes: a file read whole is always checked, a
// streamed one while the streamed check is on.
TEST_F(PackageTest, DamagedEntriesReadBackAsErrors) {
  struct StreamedCheck {
    explicit StreamedCheck(bool on) : bPrevious(QkgFile::GetStreamedCrcCheck()) { QkgFile::SetStreamedCrcCheck(on); }
    ~StreamedCheck() { QkgFile::SetStreamedCrcCheck(bPrevious); }
    bool bPrevious;
  };
  const Bytes bytes = Content(30001, 11);
  const QkgCompression kinds[] = {QKG_STORED, QKG_ZLIB, QKG_LZ4};
  enum Damage { FLIP_STORED_BYTE, SIZE_0, SIZE_1, SIZE_LESS_ONE, SIZE_MORE_ONE };
  struct Case {
    const char* what;
    Damage damage;
    bool bCompressedOnly;
  };
  const Case cases[] = {
      {"a flipped stored byte", FLIP_STORED_BYTE, false},
      {"size lowered to 0", SIZE_0, true},
      {"size lowered to 1", SIZE_1, true},
      {"size one short", SIZE_LESS_ONE, true},
      {"size one more", SIZE_MORE_ONE, true},
  };
  for (const QkgCompression kind : kinds) {
    PackageWriter writer;
    ASSERT_EQ(writer.AddFile("A.BIN", bytes.data(), bytes.size(), kind), 0);
    ASSERT_EQ(writer.WriteToHost(m_oFolder.Path("P.QKG")), 0);
    const Bytes good = Package();
    ASSERT_EQ(Parse(), 0);
    const QkgLookupTableEntry entry = *m_xPlugin->GetLookupTableEntry(PhysicalPath("A.BIN"));
    const size_t sizeAt = c_uiFirstEntry + 4 + 5 + 28;
    for (const Case& c : cases) {
      if (c.bCompressedOnly && kind == QKG_STORED) continue;
      SCOPED_TRACE(testing::Message() << c.what << ", compression " << int(kind));
      Bytes bad = good;
      switch (c.damage) {
        case FLIP_STORED_BYTE: bad[entry.m_uiOffset + 4 + entry.m_uiStoredSize / 2] ^= 0x10; break;
        case SIZE_0: Put64(bad, sizeAt, 0); break;
        case SIZE_1: Put64(bad, sizeAt, 1); break;
        case SIZE_LESS_ONE: Put64(bad, sizeAt, bytes.size() - 1); break;
        case SIZE_MORE_ONE: Put64(bad, sizeAt, bytes.size() + 1); break;
      }
      Store(bad);
      ASSERT_EQ(Parse(), 0);
      for (const bool streamedCheck : {false, true}) {
        StreamedCheck check(streamedCheck);
        LogCapture log;
        StrongPtr<VirtualFile> whole;
        int result = Open("A.BIN", whole);
        if (result == 0) {
          Bytes out(whole->GetSize());
          result = whole->Read(out.data(), whole->GetSize(), nullptr);
        }
        EXPECT_EQ(result, 0x10000) << "read whole";
        EXPECT_GE(log.Count("Damaged package entry A.BIN"), 1);

        StrongPtr<VirtualFile> streamed;
        if (Open("A.BIN", streamed) != 0) continue;  // refused at once: nothing to stream
        ReadAll(*streamed, 1000, &result);
        const bool sizeDamage = c.damage != FLIP_STORED_BYTE;
        if (streamedCheck || sizeDamage) {
          EXPECT_EQ(result, 0x10000) << "streamed";
        }
      }
    }
  }
}

TEST_F(PackageTest, WritingToAPackageIsRefused) {
  Build();
  ASSERT_EQ(Parse(), 0);
  StrongPtr<VirtualFile> file;
  ASSERT_EQ(Open("SMALL.TXT", file), 0);
  uint32_t written = 1;
  EXPECT_EQ(file->Write("x", 1, &written), 0x1000F);
  EXPECT_EQ(written, 0u);
  EXPECT_FALSE(m_xPlugin->CanCreate(PhysicalPath("A")));
  EXPECT_EQ(m_xPlugin->NewFile(VirtualPath("PKG:/A"), PhysicalPath("A"), file, false), 0x1000B);
}

}  // namespace
}  // namespace Arvenne::Core

// The index on its own: it compares names exactly (the plug-in upper-cases
// keys, stored names keep their case), keeps the first entry of a name, and
// grows from empty without losing a name.
TEST(QkgIndexTest, ExactNamesFirstEntryWinsAndGrowthKeepsEverything) {
  Arvenne::Core::QkgIndex index;
  EXPECT_EQ(index.Find("A", 1), -1);
  std::vector<std::string> names;
  for (int i = 0; i < 300; ++i) names.push_back("DIR\\" + std::string(size_t(i % 5), 'X') + std::to_string(i));
  names.push_back("lower.txt");
  names.push_back("A");
  names.push_back("AB");
  names.push_back("");
  // Lengths beyond what a slot keeps of them are told apart by the record.
  names.push_back(std::string(70000, 'L'));
  names.push_back(std::string(70001, 'L'));
  for (size_t i = 0; i < names.size(); ++i) index.Insert(names[i].data(), uint32_t(names[i].size()), uint32_t(i));
  index.Insert("AB", 2, 999);  // a later entry of the same name is left out
  for (size_t i = 0; i < names.size(); ++i)
    EXPECT_EQ(index.Find(names[i].data(), uint32_t(names[i].size())), int(i)) << names[i];
  for (const char* absent : {"LOWER.TXT", "ABC", "DIR\\0 ", "DIR\\"})
    EXPECT_EQ(index.Find(absent, uint32_t(std::strlen(absent))), -1) << absent;
  const std::string longer(70002, 'L');
  EXPECT_EQ(index.Find(longer.data(), uint32_t(longer.size())), -1);
}

// Look-ups by the upper-case form of a key fold the key as they hash and
// compare it: every length around the eight-byte steps, letters of both
// cases, bytes above 0x7F (which stay) and names stored in lower case (which
// an upper-case key never finds).
TEST(QkgIndexTest, UpperKeysFindWhatTheirUpperCaseFormFinds) {
  Arvenne::Core::QkgIndex index;
  EXPECT_EQ(index.FindUpper("a", 1), -1);
  std::vector<std::string> stored;
  const char alphabet[] = "aBcDeFgHiJkLmNoPqRsTuVwXyZ\\._-09\xE9\xC9@[`{~";
  for (size_t length = 0; length <= 40; ++length) {
    std::string name;
    for (size_t i = 0; i < length; ++i) name.push_back(alphabet[(length * 7 + i * 13) % (sizeof alphabet - 1)]);
    stored.push_back(name);
  }
  stored.push_back("lower\\case.qsi");
  std::vector<std::string> upper;
  for (const std::string& name : stored) {
    std::string folded = name;
    for (char& c : folded)
      if (c >= 'a' && c <= 'z') c = char(c - 32);
    upper.push_back(folded);
  }
  for (size_t i = 0; i < upper.size(); ++i) index.Insert(upper[i].data(), uint32_t(upper[i].size()), uint32_t(i));
  index.Insert("lower\\case.qsi", 14, 500);
  for (size_t i = 0; i + 1 < stored.size(); ++i) {
    const std::string& key = stored[i];
    EXPECT_EQ(Arvenne::Core::QkgIndex::HashOfUpper(key.data(), uint32_t(key.size())),
              Arvenne::Core::QkgIndex::HashOfUpper(upper[i].data(), uint32_t(upper[i].size())))
        << key;
    EXPECT_EQ(index.FindUpper(key.data(), uint32_t(key.size())), int(i)) << key;
    EXPECT_EQ(index.FindUpper(upper[i].data(), uint32_t(upper[i].size())), int(i)) << key;
    EXPECT_EQ(index.Find(upper[i].data(), uint32_t(upper[i].size())), int(i)) << key;
  }
  // The lower-case name is found exactly, never by an upper-case key.
  EXPECT_EQ(index.Find("lower\\case.qsi", 14), 500);
  EXPECT_EQ(index.FindUpper("lower\\case.qsi", 14), int(stored.size() - 1));
  EXPECT_EQ(index.FindUpper("LOWER\\CASE.QSJ", 14), -1);
  // A byte above 0x7F is not folded: \xE9 and \xC9 stay apart.
  index.Insert("CAF\xE9.QSI", 8, 600);
  EXPECT_EQ(index.FindUpper("caf\xE9.qsi", 8), 600);
  EXPECT_EQ(index.FindUpper("caf\xC9.qsi", 8), -1);
}
