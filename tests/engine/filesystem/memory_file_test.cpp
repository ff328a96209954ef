#include "engine/filesystem/memory_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/filesystem/deflate.h"
#include "engine/filesystem/memory_buffer.h"
#include "tests/engine/filesystem/log_capture.h"
#include "tests/engine/filesystem/zip_entry.h"

namespace Arvenne::Core {
namespace {

using Bytes = std::vector<uint8_t>;

StrongPtr<MemoryFile> Over(Bytes& bytes, bool inPlace) {
  StrongPtr<MemoryFile> file(MemoryFile::New());
  MemoryFile::Desc desc;
  desc.oPath = MemoryFile::s_oMemoryDrive;
  desc.pData = bytes.data();
  desc.uiSize = static_cast<uint32_t>(bytes.size());
  desc.bInPlace = inPlace;
  EXPECT_EQ(file->Create(&desc), 0);
  return file;
}

TEST(MemoryFile, GrowsByDoubling) {
  StrongPtr<MemoryFile> file(MemoryFile::New());
  MemoryFile::Desc desc;
  ASSERT_EQ(file->Create(&desc), 0);
  EXPECT_EQ(file->GetCapacity(), 4096u);
  EXPECT_EQ(file->GetSize(), 0u);
  Bytes data(5000, 7);
  uint32_t written = 0;
  ASSERT_EQ(file->Write(data.data(), 5000, &written), 0);
  EXPECT_EQ(written, 5000u);
  EXPECT_EQ(file->GetCapacity(), 8192u);
  EXPECT_EQ(file->GetSize(), 5000u);
  ASSERT_EQ(file->Write(data.data(), 4000, &written), 0);  // past 2 x capacity's need: exact
  EXPECT_EQ(file->GetCapacity(), 16384u);
  // A seek past the end leaves a gap of zeros, never stale memory.
  file->Seek(10000, VirtualFile::FROM_START);
  file->Write(uint8_t(1));
  EXPECT_EQ(file->GetSize(), 10001u);
  EXPECT_EQ(file->GetMemBuffer()[9500], 0);
}

TEST(MemoryFile, InPlaceDataIsBoundedAndNeverFreed) {
  Bytes bytes = {1, 2, 3, 4};
  {
    StrongPtr<MemoryFile> file = Over(bytes, true);
    EXPECT_EQ(file->GetMemBuffer(), bytes.data());
    file->Seek(2, VirtualFile::FROM_START);
    const uint8_t two[2] = {9, 9};
    EXPECT_EQ(file->Write(two, 2, nullptr), 0);
    EXPECT_EQ(file->Write(two, 1, nullptr), 0x10012);
    EXPECT_EQ(file->GetSize(), 4u);
  }
  EXPECT_EQ(bytes, (Bytes{1, 2, 9, 9}));  // still the caller's, and alive

  Bytes copied = {5, 6};
  StrongPtr<MemoryFile> copy = Over(copied, false);
  EXPECT_NE(copy->GetMemBuffer(), copied.data());
  EXPECT_EQ(copy->Write(copied.data(), 3, nullptr), 0x10012);
  copy->Close();
  EXPECT_EQ(copy->Write(copied.data(), 1, nullptr), 0x1000E);
}

TEST(MemoryFile, CopiesASourceAndLeavesItsPosition) {
  Bytes bytes = {1, 2, 3, 4, 5};
  StrongPtr<MemoryFile> source = Over(bytes, true);
  source->Seek(3, VirtualFile::FROM_START);
  StrongPtr<MemoryFile> file(MemoryFile::New());
  MemoryFile::Desc desc;
  desc.pSource = source.Get();
  ASSERT_EQ(file->Create(&desc), 0);
  EXPECT_EQ(source->Tell(), 3u);
  EXPECT_EQ(file->GetSize(), 5u);
  EXPECT_EQ(std::memcmp(file->GetMemBuffer(), bytes.data(), 5), 0);
  EXPECT_EQ(file->Write(bytes.data(), 5, nullptr), 0);  // growable
}

TEST(MemoryFile, DepacksDeflatedEntries) {
  Bytes payload(70000);
  for (size_t i = 0; i < payload.size(); ++i) payload[i] = uint8_t((i * 31) ^ (i >> 7));
  Bytes entry = Testing::MakeZipEntry(payload, "LEVEL.BIN");
  StrongPtr<MemoryFile> packed = Over(entry, false);
  StrongPtr<VirtualFile> file(packed.Get());
  Testing::LogCapture log;
  ASSERT_EQ(packed->Depack(file), 0);
  EXPECT_NE(file.Get(), static_cast<VirtualFile*>(packed.Get()));
  ASSERT_TRUE(file->IsMemoryFile());
  EXPECT_EQ(file->GetSize(), payload.size());
  EXPECT_EQ(file->Tell(), 0u);
  Bytes out(payload.size());
  uint32_t read = 0;
  ASSERT_EQ(file->Read(out.data(), uint32_t(out.size()), &read), 0);
  EXPECT_EQ(out, payload);
  EXPECT_EQ(log.Count("MemoryFile: depacking"), 1);
}

TEST(MemoryFile, DepackRefusesOtherEntriesAndDamage) {
  const Bytes payload(1000, 'z');
  struct Case {
    const char* name;
    void (*damage)(Bytes&);
    int expected;
  };
  const Case cases[] = {
      {"stored method", [](Bytes& e) { e[8] = 0; }, 0x10009},
      {"other signature", [](Bytes& e) { e[2] = 5; }, 0x10009},
      {"too short for a header", [](Bytes& e) { e.resize(20); }, 0x10009},
      {"packed size past the end", [](Bytes& e) { e[21] = 0x7F; }, 0x10010},
      {"implausible unpacked size", [](Bytes& e) { e[25] = 0x7F; }, 0x10010},
      {"unpacked size too small", [](Bytes& e) { e[22] = 10, e[23] = 0; }, 0x10010},
      {"unpacked size too large", [](Bytes& e) { e[22] = 0xE9, e[23] = 3; }, 0x10010},
      {"corrupt deflate data", [](Bytes& e) { e[40] ^= 0xFF, e[41] ^= 0xFF, e[42] ^= 0xFF; }, 0x10010},
      {"truncated deflate data", [](Bytes& e) { e[18] = 4, e[19] = 0; }, 0x10010},
  };
  for (const Case& c : cases) {
    Bytes entry = Testing::MakeZipEntry(payload, "A");
    c.damage(entry);
    StrongPtr<MemoryFile> packed = Over(entry, false);
    StrongPtr<VirtualFile> file(packed.Get());
    EXPECT_EQ(packed->Depack(file), c.expected) << c.name;
    EXPECT_EQ(file.Get(), static_cast<VirtualFile*>(packed.Get())) << c.name;
  }
}

TEST(MemoryBuffer, HoldsATerminatedCopy) {
  MemoryBuffer buffer;
  EXPECT_EQ(buffer.CreateFromBuffer("abc", 3, false), 0);
  EXPECT_STREQ(buffer.GetBuffer(), "abc");
  EXPECT_EQ(buffer.GetSize(), 3u);

  Bytes empty;
  uint8_t none = 0;
  StrongPtr<MemoryFile> file(MemoryFile::New());
  MemoryFile::Desc desc;
  desc.pData = &none;
  desc.uiSize = 0;
  file->Create(&desc);
  EXPECT_EQ(buffer.ReadFile(file.Get()), 0);
  ASSERT_NE(buffer.GetBuffer(), nullptr);
  EXPECT_EQ(buffer.GetBuffer()[0], 0);
  EXPECT_EQ(buffer.GetSize(), 0u);

  Bytes four = {1, 2, 3, 4};
  StrongPtr<MemoryFile> small = Over(four, true);
  Testing::LogCapture log;
  EXPECT_EQ(buffer.ReadSizeFromFile(small.Get(), 0xFFFFFFF0u), 0x10010);
  EXPECT_EQ(buffer.ReadSizeFromFile(small.Get(), 4), 0);
  EXPECT_EQ(std::memcmp(buffer.GetBuffer(), four.data(), 4), 0);

  // No controller is installed here: the open fails and the buffer stays.
  MemoryBuffer fresh;
  EXPECT_NE(fresh.CreateFromFilename(VirtualPath("DATA:/NONE"), false, false), 0);
  EXPECT_EQ(fresh.GetBuffer(), nullptr);
}

}  // namespace
}  // namespace Arvenne::Core
