#include "engine/filesystem/virtual_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/filesystem/memory_file.h"
#include "tests/engine/filesystem/log_capture.h"

namespace Arvenne::Core {
namespace {

using Bytes = std::vector<uint8_t>;

// A growable memory file to write into.
StrongPtr<MemoryFile> NewWritable(bool bigEndian = false) {
  StrongPtr<MemoryFile> file(MemoryFile::New());
  MemoryFile::Desc desc;
  desc.oPath = VirtualPath("QV_Memory:/T");
  desc.bWriteBigEndian = bigEndian;
  EXPECT_EQ(file->Create(&desc), 0);
  return file;
}

// A memory file over a copy of `bytes`.
StrongPtr<MemoryFile> NewReadable(const Bytes& bytes, bool swap = false) {
  StrongPtr<MemoryFile> file(MemoryFile::New());
  MemoryFile::Desc desc;
  desc.oPath = VirtualPath("QV_Memory:/R");
  desc.pData = const_cast<uint8_t*>(bytes.data());
  desc.uiSize = static_cast<uint32_t>(bytes.size());
  desc.bEndianSwap = swap;
  static uint8_t s_empty;
  if (bytes.empty()) desc.pData = &s_empty;
  EXPECT_EQ(file->Create(&desc), 0);
  return file;
}

Bytes Contents(MemoryFile& file) { return Bytes(file.GetMemBuffer(), file.GetMemBuffer() + file.GetSize()); }

// A file kind over a byte vector that counts its raw reads, for the read
// buffer's behaviour.
class CountingFile final : public VirtualFile {
 public:
  CountingFile(Bytes bytes, uint32_t buffering) : m_aBytes(std::move(bytes)) {
    Desc desc;
    desc.uiSize = static_cast<uint32_t>(m_aBytes.size());
    desc.uiBufferingSize = buffering;
    Create(&desc);
    SetIsOnStack();
  }
  int Write(const void*, uint32_t, uint32_t*) override { return 0x10000; }
  int iReads = 0;
  int iSeeks = 0;

 protected:
  int InternalRead(void* data, uint32_t length, uint32_t* read) override {
    ++iReads;
    const uint32_t n = m_uiCursor < m_aBytes.size() ? std::min<uint32_t>(length, m_aBytes.size() - m_uiCursor) : 0;
    if (n != 0) std::memcpy(data, m_aBytes.data() + m_uiCursor, n);
    m_uiCursor += n;
    *read = n;
    return 0;
  }
  int InternalSeek(uint32_t position, uint32_t*) override {
    ++iSeeks;
    m_uiCursor = position;
    return 0;
  }

 private:
  Bytes m_aBytes;
  uint32_t m_uiCursor = 0;
};

TEST(VirtualFile, TypedWritesLayOutBytes) {
  struct Case {
    const char* name;
    bool bigEndian;
    void (*write)(VirtualFile&);
    Bytes expected;
  };
  const Case cases[] = {
      {"narrow string", false, [](VirtualFile& f) { f.Write(String("abc"), nullptr); },
       {3, 0, 0, 0, 0x61, 0x62, 0x63}},
      {"wide string", false, [](VirtualFile& f) { f.Write(WString(u"ab"), nullptr); },
       {2, 0, 0, 0, 0x61, 0, 0x62, 0}},
      {"wide string big-endian", true, [](VirtualFile& f) { f.Write(WString(u"\u0102"), nullptr); },
       {0, 0, 0, 1, 1, 2}},
      {"empty string", false, [](VirtualFile& f) { f.Write(String(), nullptr); }, {0, 0, 0, 0}},
      {"uint16 big-endian", true, [](VirtualFile& f) { f.Write(uint16_t(0x0102)); }, {1, 2}},
      {"int big-endian", true, [](VirtualFile& f) { f.Write(int(0x01020304)); }, {1, 2, 3, 4}},
      {"uint64 big-endian", true, [](VirtualFile& f) { f.Write(uint64_t(0x0102030405060708ull)); },
       {1, 2, 3, 4, 5, 6, 7, 8}},
      {"little-endian word", true, [](VirtualFile& f) { f.WriteLittleEndian(0x01020304, nullptr); },
       {4, 3, 2, 1}},
      {"bool", false, [](VirtualFile& f) { f.Write(true), f.Write(false); }, {1, 0}},
      {"text", false, [](VirtualFile& f) { f.WriteText(String("hi"), nullptr); }, {'h', 'i'}},
  };
  for (const Case& c : cases) {
    StrongPtr<MemoryFile> file = NewWritable(c.bigEndian);
    c.write(*file);
    EXPECT_EQ(Contents(*file), c.expected) << c.name;
  }
  uint32_t written = 0;
  StrongPtr<MemoryFile> file = NewWritable();
  file->Write(String("abc"), &written);
  EXPECT_EQ(written, 7u);
  file->Write(WString(u"ab"), &written);
  EXPECT_EQ(written, 8u);
}

TEST(VirtualFile, TypedReadsSwapAndRoundTrip) {
  StrongPtr<MemoryFile> swapped = NewReadable({1, 2, 3, 4, 1, 2, 1, 2, 3, 4, 5, 6, 7, 8}, true);
  int i = 0;
  uint16_t s = 0;
  uint64_t w = 0;
  swapped->Read(i);
  swapped->Read(s);
  swapped->Read(w);
  EXPECT_EQ(i, 0x01020304);
  EXPECT_EQ(s, 0x0102);
  EXPECT_EQ(w, 0x0102030405060708ull);  // mirrors Write64

  // Whatever the switches, what is written big-endian reads back swapped.
  StrongPtr<MemoryFile> file = NewWritable(true);
  file->Write(String("road"), nullptr);
  file->Write(WString(u"\u00e9t\u00e9"), nullptr);
  file->Write(-5);
  file->Write(1.5f);
  StrongPtr<MemoryFile> back = NewReadable(Contents(*file), true);
  String text;
  WString wide;
  uint32_t read = 0;
  EXPECT_EQ(back->Read(text, &read), 0);
  EXPECT_EQ(read, 8u);
  EXPECT_EQ(text, "road");
  EXPECT_EQ(back->Read(wide, &read), 0);
  EXPECT_EQ(read, 10u);
  EXPECT_EQ(wide, WString(u"\u00e9t\u00e9"));
  EXPECT_EQ(back->Read32i(), -5);
  EXPECT_EQ(back->ReadFloat(), 1.5f);
  // At the end the presets show through.
  EXPECT_EQ(back->Read8u(), 0xFF);
  EXPECT_EQ(back->Read32u(), 0xFFFFFFFFu);
  EXPECT_EQ(back->Read32i(), -1);
  EXPECT_EQ(back->ReadFloat(), 0.0f);
}

TEST(VirtualFile, DamagedStringLengthsFailBeforeAllocating) {
  struct Case {
    const char* name;
    Bytes bytes;
    bool wide;
  };
  const Case cases[] = {
      {"huge narrow", {0xFF, 0xFF, 0xFF, 0xFF, 'a'}, false},
      {"one past the end", {3, 0, 0, 0, 'a', 'b'}, false},
      {"wide counts units", {2, 0, 0, 0, 'a', 0, 'b'}, true},
      {"huge wide", {0xFF, 0xFF, 0xFF, 0x7F, 0, 0}, true},
      {"short count", {1, 0}, false},
  };
  for (const Case& c : cases) {
    Testing::LogCapture log;
    StrongPtr<MemoryFile> file = NewReadable(c.bytes);
    String text("kept");
    WString wide(u"kept");
    const int result = c.wide ? file->Read(wide, nullptr) : file->Read(text, nullptr);
    EXPECT_EQ(result, c_iResultFileRead) << c.name;
    EXPECT_EQ(log.Count("Damaged string"), 1) << c.name;
  }
  StrongPtr<MemoryFile> exact = NewReadable({2, 0, 0, 0, 'a', 'b'});
  String text;
  EXPECT_EQ(exact->Read(text, nullptr), 0);
  EXPECT_EQ(text, "ab");
}

TEST(VirtualFile, ReadLineKeepsLineFeedsAndLongLines) {
  StrongPtr<MemoryFile> file = NewReadable({0x61, 0x0D, 0x0A, 0x62});
  String line;
  uint32_t length = 0;
  EXPECT_EQ(file->ReadLine(line, &length), 0);
  EXPECT_EQ(line, "a\r\n");
  EXPECT_EQ(length, 3u);
  EXPECT_EQ(file->ReadLine(line, &length), 0);
  EXPECT_EQ(line, "b");

  Bytes longLine(3000, 'x');
  longLine.push_back('\n');
  longLine.push_back('y');
  StrongPtr<MemoryFile> big = NewReadable(longLine);
  EXPECT_EQ(big->ReadLine(line, &length), 0);
  EXPECT_EQ(length, 3001u);
  EXPECT_EQ(line, String(3000, 'x') + "\n");

  StrongPtr<MemoryFile> wide = NewReadable({'a', 0, '\n', 0, 'b', 0});
  WString wideLine;
  EXPECT_EQ(wide->ReadLine(wideLine, &length), 0);
  EXPECT_EQ(wideLine, WString(u"a\n"));
  EXPECT_EQ(wide->ReadLine(wideLine, &length), 0);
  EXPECT_EQ(wideLine, WString(u"b"));
}

TEST(VirtualFile, ReadBufferWindow) {
  Bytes bytes(100);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i);
  CountingFile file(bytes, 16);
  uint8_t out[64];
  uint32_t read = 0;
  ASSERT_EQ(file.Read(out, 4, &read), 0);
  EXPECT_EQ(file.iReads, 1);
  EXPECT_EQ(file.Seek(0, VirtualFile::FROM_CURRENT), 4u);
  EXPECT_EQ(file.Seek(16, VirtualFile::FROM_START), 16u);  // the window's end keeps the buffer
  EXPECT_EQ(file.iSeeks, 0);
  ASSERT_EQ(file.Read(out, 20, &read), 0);  // runs over two refills
  EXPECT_EQ(read, 20u);
  EXPECT_EQ(out[0], 16);
  EXPECT_EQ(out[19], 35);
  EXPECT_EQ(file.iReads, 3);
  EXPECT_EQ(file.Seek(-10, VirtualFile::FROM_END), 90u);  // outside: raw seek
  EXPECT_EQ(file.iSeeks, 1);
  ASSERT_EQ(file.Read(out, 64, &read), 0);
  EXPECT_EQ(read, 10u);
  EXPECT_EQ(out[9], 99);
  EXPECT_EQ(file.Read(out, 8, &read), 0);
  EXPECT_EQ(read, 0u);
  file.Seek(500, VirtualFile::FROM_START);  // past the end reads nothing, safely
  EXPECT_EQ(file.Read(out, 8, &read), 0);
  EXPECT_EQ(read, 0u);

  CountingFile empty(Bytes(), 0);
  EXPECT_EQ(empty.Read(out, 1, &read), 0x10000);
  EXPECT_EQ(empty.Read(out, 0, &read), 0);
}

TEST(VirtualFile, CipherIsSymmetricAndKeyedByPosition) {
  char plain[45];
  for (int i = 0; i < 45; ++i) plain[i] = char(i * 7);
  char once[45], twice[45];
  for (int position : {0, 3, 8, 1000}) {
    VirtualFile::EncryptDecrypt(once, plain, sizeof(plain), position);
    VirtualFile::EncryptDecrypt(twice, once, sizeof(once), position);
    EXPECT_EQ(std::memcmp(plain, twice, sizeof(plain)), 0) << position;
    VirtualFile::OldEncryptDecrypt(once, plain, sizeof(plain), position);
    VirtualFile::OldEncryptDecrypt(twice, once, sizeof(once), position);
    EXPECT_EQ(std::memcmp(plain, twice, sizeof(plain)), 0) << position;
  }
  // Position 8 starts on the second key word: its first block equals the
  // second block of a run from position 0.
  char zeros[16] = {}, at0[16], at8[8];
  VirtualFile::EncryptDecrypt(at0, zeros, 16, 0);
  VirtualFile::EncryptDecrypt(at8, zeros, 8, 8);
  EXPECT_EQ(std::memcmp(at0 + 8, at8, 8), 0);
  EXPECT_NE(std::memcmp(at0, at8, 8), 0);

  // Enciphered writes and reads meet in the middle.
  StrongPtr<MemoryFile> file = NewWritable();
  file->SetEncrypted(true);
  file->WriteText(String("secret text"), nullptr);
  EXPECT_NE(std::memcmp(file->GetMemBuffer(), "secret", 6), 0);
  file->Seek(0, VirtualFile::FROM_START);
  char back[12] = {};
  file->Read(back, 11, nullptr);
  EXPECT_STREQ(back, "secret text");
}

}  // namespace
}  // namespace Arvenne::Core
