#include "engine/filesystem/stream_file.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "tests/engine/filesystem/log_capture.h"
#include "tests/engine/filesystem/temp_folder.h"
#include "tests/engine/filesystem/zip_entry.h"

namespace Arvenne::Core {
namespace {

using Bytes = std::vector<uint8_t>;
using Testing::LogCapture;
using Testing::TempFolder;

Bytes Pattern(size_t size) {
  Bytes bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = uint8_t((i * 7) ^ (i >> 9));
  return bytes;
}

int OpenStream(const PhysicalPath& path, uint32_t blockSize, StrongPtr<StreamFile>& stream) {
  stream = StreamFile::New();
  PhysicalFile::Desc desc;
  desc.oRealPath = path;
  desc.uiBufferingSize = blockSize;
  return stream->Create(&desc);
}

// Reads the whole stream in uneven pieces.
Bytes ReadAll(StreamFile& stream, int* result) {
  Bytes out(stream.GetSize());
  uint32_t at = 0, piece = 1;
  *result = 0;
  while (at < out.size()) {
    uint32_t got = 0;
    *result = stream.Read(out.data() + at, std::min<uint32_t>(piece, uint32_t(out.size()) - at), &got);
    if (*result != 0) break;
    at += got;
    piece = piece * 3 + 1;
  }
  out.resize(at);
  return out;
}

bool ThreadNamed(const char* name) {
  DIR* tasks = opendir("/proc/self/task");
  bool found = false;
  while (dirent* entry = readdir(tasks)) {
    std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
    std::string text;
    std::getline(comm, text);
    found = found || text == name;
  }
  closedir(tasks);
  return found;
}

Bytes Enciphered(const Bytes& payload) {
  Bytes file(16, 0);
  std::memcpy(file.data(), "ENCR", 4);
  file.insert(file.end(), payload.begin(), payload.end());
  VirtualFile::EncryptDecrypt(reinterpret_cast<char*>(file.data()), reinterpret_cast<char*>(file.data()),
                              file.size(), 0);
  return file;
}

TEST(StreamFile, ReadsPlainAndEncipheredStreamsAhead) {
  TempFolder folder;
  const Bytes payload = Pattern(1000);
  struct Case {
    const char* name;
    Bytes file;
    uint32_t blockSize;
  };
  const Case cases[] = {
      {"plain", payload, 64},
      {"whole blocks", Pattern(1024), 64},  // the last block read is empty
      {"one block", payload, 0},            // the default block size
      {"enciphered", Enciphered(payload), 64},
      {"enciphered, small blocks", Enciphered(payload), 16},
  };
  for (const Case& c : cases) {
    folder.Put("s.bin", c.file);
    StrongPtr<StreamFile> stream;
    ASSERT_EQ(OpenStream(folder.Path("s.bin"), c.blockSize, stream), 0) << c.name;
    // Blocks far smaller than the file keep the thread waiting to read ahead.
    if (c.blockSize != 0) {
      EXPECT_TRUE(ThreadNamed("ReadThread")) << c.name;
    }
    const Bytes& expected = c.file.size() == 1024 ? c.file : payload;
    EXPECT_EQ(stream->GetSize(), expected.size()) << c.name;
    int result = 0;
    EXPECT_EQ(ReadAll(*stream, &result), expected) << c.name;
    EXPECT_EQ(result, 0) << c.name;
    EXPECT_EQ(stream->Tell(), expected.size()) << c.name;
    uint32_t got = 7;
    EXPECT_EQ(stream->Read(nullptr, 10, &got), 0);
    EXPECT_EQ(got, 0u);
  }
}

TEST(StreamFile, InflatesPackedEntriesThroughTheWindow) {
  TempFolder folder;
  const Bytes payload = Pattern(600000);  // more than two windows
  const Bytes entry = Testing::MakeZipEntry(payload, "TRACK.BIN");
  for (const Bytes& file : {entry, Enciphered(entry)}) {
    folder.Put("p.bin", file);
    LogCapture log;
    StrongPtr<StreamFile> stream;
    ASSERT_EQ(OpenStream(folder.Path("p.bin"), 4096, stream), 0);
    EXPECT_EQ(log.Count("StreamFile: Open packed stream, depacking"), 1);
    EXPECT_EQ(stream->GetSize(), payload.size());
    int result = 0;
    EXPECT_TRUE(ReadAll(*stream, &result) == payload);
    EXPECT_EQ(result, 0);
  }
}

TEST(StreamFile, BrokenPackedStreamsEndWithAnError) {
  TempFolder folder;
  const Bytes payload = Pattern(50000);
  struct Case {
    const char* name;
    Bytes file;
    int create;
  };
  Bytes longer = Testing::MakeZipEntry(payload, "A");
  longer[22] += 100;  // declares 100 more bytes than the data holds
  Bytes cut = Testing::MakeZipEntry(payload, "A");
  const uint32_t half = (uint32_t(cut.size()) - 31) / 2;
  cut.resize(31 + half);  // the data ends mid-stream, as the header says
  for (int i = 0; i < 4; ++i) cut[18 + i] = uint8_t(half >> (8 * i));
  Bytes corrupt = Testing::MakeZipEntry(payload, "A");
  for (size_t i = 200; i < 260; ++i) corrupt[i] ^= 0x5A;
  const Case cases[] = {
      {"declared longer", longer, 0}, {"cut short", cut, 0}, {"corrupt from the start", corrupt, 0x10010}};
  for (const Case& c : cases) {
    folder.Put("b.bin", c.file);
    LogCapture log;
    StrongPtr<StreamFile> stream;
    ASSERT_EQ(OpenStream(folder.Path("b.bin"), 512, stream), c.create) << c.name;
    EXPECT_EQ(log.Count("Damaged deflate data"), c.create != 0 ? 1 : 0) << c.name;
    if (c.create != 0) continue;
    int result = 0;
    const Bytes got = ReadAll(*stream, &result);
    EXPECT_EQ(result, 0x10010) << c.name;
    EXPECT_LT(got.size(), stream->GetSize()) << c.name;
    stream = nullptr;
    EXPECT_EQ(log.Count("Stream file has not been read till the end !"), 1) << c.name;
  }

  Bytes stored = Testing::MakeZipEntry(payload, "A", 0);
  folder.Put("s.bin", stored);
  StrongPtr<StreamFile> stream;
  EXPECT_EQ(OpenStream(folder.Path("s.bin"), 512, stream), 0x10009);
  {
    LogCapture log;
    Bytes bad = Testing::MakeZipEntry(payload, "A");
    bad[21] = 0x40;  // packed size far past the file
    folder.Put("d.bin", bad);
    EXPECT_EQ(OpenStream(folder.Path("d.bin"), 512, stream), 0x10010);
    EXPECT_EQ(log.Count("Damaged packed stream"), 1);
  }
  // Thirty bytes or fewer are never taken for a packed stream.
  Bytes tiny = Testing::MakeZipEntry(Bytes(), "");
  tiny.resize(30);
  folder.Put("t.bin", tiny);
  ASSERT_EQ(OpenStream(folder.Path("t.bin"), 512, stream), 0);
  EXPECT_EQ(stream->GetSize(), 30u);
}

TEST(StreamFile, ForwardSeeksWritesAndTheOldCipher) {
  TempFolder folder;
  Bytes payload = Pattern(10000);
  Bytes file = payload;
  VirtualFile::OldEncryptDecrypt(reinterpret_cast<char*>(file.data()), reinterpret_cast<char*>(file.data()),
                                 file.size(), 0);
  folder.Put("o.bin", file);
  StrongPtr<StreamFile> stream;
  ASSERT_EQ(OpenStream(folder.Path("o.bin"), 1024, stream), 0);
  stream->SetEncrypted(true);
  LogCapture log;
  EXPECT_EQ(stream->Seek(-10, VirtualFile::FROM_END), 0u);
  EXPECT_EQ(stream->Seek(100, VirtualFile::FROM_START), 100u);
  EXPECT_EQ(log.Count("Performance Issue"), 0);
  EXPECT_EQ(stream->Seek(4096, VirtualFile::FROM_START), 4196u);
  EXPECT_EQ(log.Count("[StreamFile::Seek] Performance Issue, seek of 4096 bytes emulated with a READ command!"), 1);
  uint8_t bytes[4];
  ASSERT_EQ(stream->Read(bytes, 4, nullptr), 0);
  EXPECT_EQ(std::memcmp(bytes, payload.data() + 4196, 4), 0);
  int value = 0;
  EXPECT_EQ(stream->Read(value), 0);  // typed reads go through the stream
  EXPECT_EQ(std::memcmp(&value, payload.data() + 4200, 4), 0);
  EXPECT_EQ(stream->Write(bytes, 4, nullptr), 0x10000);
}

}  // namespace
}  // namespace Arvenne::Core
