#include "engine/resource/riff.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engine/resource/resource_test_files.h"
#include "tests/support/log_capture.h"

using namespace Arvenne;
using namespace Arvenne::Core;
using namespace Arvenne::Test;

namespace {

const FourCC c_oABCD('A', 'B', 'C', 'D');

}  // namespace

TEST(RIFF, PlainChunkIsPaddedToEvenAndSizeCountsThePadding) {
  auto file = NewWritableFile();
  RIFF riff(RIFF::ACCESS_WRITE);
  ASSERT_EQ(riff.BeginWritingChunk(file.Get(), c_oABCD, RIFF::CHUNK_PLAIN), 0);
  const uint8_t data[3] = {7, 8, 9};
  file->Write(data, 3, nullptr);
  ASSERT_EQ(riff.EndWritingChunk(file.Get()), 0);
  EXPECT_EQ(riff.GetChunkLevel(), 0u);
  EXPECT_EQ(ContentOf(file.Get()), (Bytes{0x41, 0x42, 0x43, 0x44, 4, 0, 0, 0, 7, 8, 9, 0}));

  auto read = NewReadableFile(ContentOf(file.Get()));
  RIFF reader;
  RIFF::ChunkHeader header;
  ASSERT_EQ(reader.BeginReadingChunk(read.Get(), header), 0);
  EXPECT_EQ(header.eType, RIFF::CHUNK_PLAIN);
  EXPECT_EQ(header.oId, c_oABCD);
  EXPECT_EQ(header.uiSize, 4u);
  EXPECT_TRUE(header.bPlainData);
  EXPECT_EQ(reader.GetChunkLevel(), 1u);
  ASSERT_EQ(reader.EndReadingChunk(read.Get()), 0);
  EXPECT_EQ(read->Tell(), 12u);
  EXPECT_EQ(reader.GetChunkLevel(), 0u);
}

TEST(RIFF, ListContainerHoldsItsTypeAndChildren) {
  auto file = NewWritableFile();
  RIFF riff(RIFF::ACCESS_WRITE);
  const FourCC type = FourCC::FromText("TYPE");
  ASSERT_EQ(riff.BeginWritingChunk(file.Get(), type, RIFF::CHUNK_LIST), 0);
  ASSERT_EQ(riff.BeginWritingChunk(file.Get(), c_oABCD, RIFF::CHUNK_PLAIN), 0);
  file->Write(uint64_t(0x0807060504030201ull));
  ASSERT_EQ(riff.EndWritingChunk(file.Get()), 0);
  ASSERT_EQ(riff.EndWritingChunk(file.Get()), 0);

  Bytes expected;
  Append(expected, "LIST");
  Append32(expected, 20);
  Append(expected, "TYPE");
  Append(expected, "ABCD");
  Append32(expected, 8);
  for (uint8_t b = 1; b <= 8; ++b) expected.push_back(b);
  EXPECT_EQ(ContentOf(file.Get()), expected);

  auto read = NewReadableFile(expected);
  RIFF reader;
  RIFF::ChunkHeader list, child;
  ASSERT_EQ(reader.BeginReadingChunk(read.Get(), list), 0);
  EXPECT_EQ(list.eType, RIFF::CHUNK_LIST);
  EXPECT_EQ(list.oId, type);
  EXPECT_EQ(list.uiSize, 16u);
  EXPECT_FALSE(list.bPlainData);
  ASSERT_FALSE(reader.IsEndOfChunk(read.Get()));
  ASSERT_EQ(reader.BeginReadingChunk(read.Get(), child), 0);
  EXPECT_EQ(child.uiSize, 8u);
  EXPECT_EQ(reader.GetChunkLevel(), 2u);
  ASSERT_EQ(reader.EndReadingChunk(read.Get()), 0);
  EXPECT_TRUE(reader.IsEndOfChunk(read.Get()));
  ASSERT_EQ(reader.EndReadingChunk(read.Get()), 0);
}

TEST(RIFF, RiffContainerWritesItsCodeThenTheFormType) {
  auto file = NewWritableFile();
  RIFF riff;
  ASSERT_EQ(riff.BeginWritingChunk(file.Get(), FourCC::FromText("QTEX"), RIFF::CHUNK_RIFF), 0);
  ASSERT_EQ(riff.EndWritingChunk(file.Get()), 0);
  Bytes expected;
  Append(expected, "RIFF");
  Append32(expected, 4);
  Append(expected, "QTEX");
  EXPECT_EQ(ContentOf(file.Get()), expected);
}

TEST(RIFF, ByteSwappedTreeReadsBack) {
  // Written by a big-endian writer: the chunk headers stay little-endian, the
  // data follows the writer's byte order.
  auto file = NewWritableFile();
  file->SetWriteBigEndian(true);
  RIFF riff;
  riff.BeginWritingChunk(file.Get(), FourCC::FromText("MESH"), RIFF::CHUNK_RIFF);
  riff.BeginWritingChunk(file.Get(), FourCC::FromText("VERT"), RIFF::CHUNK_PLAIN);
  file->Write(uint32_t(0x01020304u));
  file->Write(uint16_t(0x0A0B));
  file->Write(uint8_t(0x7F));
  riff.EndWritingChunk(file.Get());
  riff.BeginWritingChunk(file.Get(), FourCC::FromText("NAME"), RIFF::CHUNK_PLAIN);
  file->Write(String("car"), nullptr);
  riff.EndWritingChunk(file.Get());
  ASSERT_EQ(riff.EndWritingChunk(file.Get()), 0);
  const Bytes bytes = ContentOf(file.Get());
  EXPECT_EQ(Bytes(bytes.begin() + 20, bytes.begin() + 24), (Bytes{1, 2, 3, 4}));

  auto read = NewReadableFile(bytes, true);
  RIFFChunkDispatcher dispatcher;
  uint32_t word = 0;
  uint16_t half = 0;
  uint8_t byte = 0;
  String name;
  dispatcher.SetHandler(FourCC::FromText("VERT"), [&](VirtualFile* f, const RIFF::ChunkHeader& header) {
    EXPECT_EQ(header.uiSize, 8u);
    int result = f->Read(word);
    if (result == 0) result = f->Read(half);
    if (result == 0) result = f->Read(byte);
    return result;
  });
  dispatcher.SetHandler(FourCC::FromText("NAME"), [&](VirtualFile* f, const RIFF::ChunkHeader&) {
    return f->Read(name, nullptr);
  });
  ASSERT_EQ(dispatcher.Read(read.Get()), 0);
  EXPECT_EQ(word, 0x01020304u);
  EXPECT_EQ(half, 0x0A0B);
  EXPECT_EQ(byte, 0x7F);
  EXPECT_EQ(name, String("car"));
  EXPECT_EQ(read->Tell(), read->GetSize());
}

TEST(RIFF, EndOfChunkStepsOverPaddingThatTheSizeLeavesOut) {
  // A tree whose odd chunk sizes do not count the padding byte.
  Bytes bytes;
  Append(bytes, "LIST");
  Append32(bytes, 4 + 12 + 10);
  Append(bytes, "PAIR");
  Append(bytes, "ODD1");
  Append32(bytes, 3);
  Append(bytes, "abc");
  bytes.push_back(0);
  Append(bytes, "EVEN");
  Append32(bytes, 2);
  Append(bytes, "de");
  std::vector<std::string> seen;
  RIFFChunkDispatcher dispatcher;
  for (const char* code : {"ODD1", "EVEN"}) {
    dispatcher.SetHandler(FourCC(String(code)), [&seen](VirtualFile* f, const RIFF::ChunkHeader& header) {
      std::string data(header.uiSize, '\0');
      f->Read(data.data(), header.uiSize, nullptr);
      seen.push_back(data);
      return 0;
    });
  }
  auto file = NewReadableFile(bytes);
  ASSERT_EQ(dispatcher.Read(file.Get()), 0);
  EXPECT_EQ(seen, (std::vector<std::string>{"abc", "de"}));
}

TEST(RIFF, TreeStartingAtAnOddPositionReadsBack) {
  auto file = NewWritableFile();
  file->Write(uint8_t(0xEE));  // a header of odd length
  RIFF riff;
  riff.BeginWritingChunk(file.Get(), FourCC::FromText("FORM"), RIFF::CHUNK_RIFF);
  for (const char* data : {"a", "bc", "def"}) {
    riff.BeginWritingChunk(file.Get(), FourCC::FromText("TEXT"), RIFF::CHUNK_PLAIN);
    file->WriteText(String(data), nullptr);
    riff.EndWritingChunk(file.Get());
  }
  riff.BeginWritingChunk(file.Get(), FourCC::FromText("NONE"), RIFF::CHUNK_LIST);
  riff.EndWritingChunk(file.Get());
  ASSERT_EQ(riff.EndWritingChunk(file.Get()), 0);

  std::vector<std::string> seen;
  int emptyLists = 0;
  RIFFChunkDispatcher dispatcher;
  dispatcher.SetHandler(FourCC::FromText("TEXT"), [&seen](VirtualFile* f, const RIFF::ChunkHeader& header) {
    std::string data(header.uiSize, '\0');
    f->Read(data.data(), header.uiSize, nullptr);
    seen.push_back(data.c_str());
    return 0;
  });
  dispatcher.SetHandler(FourCC::FromText("NONE"), [&emptyLists](VirtualFile*, const RIFF::ChunkHeader&) {
    ++emptyLists;
    return 0;
  });
  auto read = NewReadableFile(ContentOf(file.Get()));
  read->Seek(1, VirtualFile::FROM_START);
  ASSERT_EQ(dispatcher.Read(read.Get()), 0);
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "bc", "def"}));
  EXPECT_EQ(emptyLists, 1);
}

TEST(RIFF, DispatcherCallsContainerHandlersAroundChildrenAndSkipsUnknownChunks) {
  auto file = NewWritableFile();
  RIFF riff;
  riff.BeginWritingChunk(file.Get(), FourCC::FromText("FORM"), RIFF::CHUNK_RIFF);
  riff.BeginWritingChunk(file.Get(), FourCC::FromText("SKIP"), RIFF::CHUNK_PLAIN);
  file->Write(uint32_t(99));
  riff.EndWritingChunk(file.Get());
  riff.BeginWritingChunk(file.Get(), FourCC::FromText("GRUP"), RIFF::CHUNK_LIST);
  for (uint32_t i = 1; i <= 2; ++i) {
    riff.BeginWritingChunk(file.Get(), FourCC::FromText("ITEM"), RIFF::CHUNK_PLAIN);
    file->Write(i);
    file->Write(uint32_t(0xDEAD));  // left unread by the handler
    riff.EndWritingChunk(file.Get());
  }
  riff.EndWritingChunk(file.Get());
  riff.EndWritingChunk(file.Get());

  std::vector<std::string> events;
  RIFFChunkDispatcher dispatcher;
  auto log = [&events](const char* what) {
    return [&events, what](VirtualFile*, const RIFF::ChunkHeader&) {
      events.emplace_back(what);
      return 0;
    };
  };
  dispatcher.SetHandler(FourCC::FromText("FORM"), log("form"), log("/form"));
  dispatcher.SetHandler(FourCC::FromText("GRUP"), log("group"), log("/group"));
  dispatcher.SetHandler(FourCC::FromText("ITEM"), [&events](VirtualFile* f, const RIFF::ChunkHeader&) {
    events.push_back("item" + std::to_string(f->Read32u()));
    return 0;
  });
  auto read = NewReadableFile(ContentOf(file.Get()));
  ASSERT_EQ(dispatcher.Read(read.Get()), 0);
  EXPECT_EQ(events, (std::vector<std::string>{"form", "group", "item1", "item2", "/group", "/form"}));
}

TEST(RIFF, HandlerFailureEndsTheWalkWithEveryChunkClosed) {
  auto file = NewWritableFile();
  RIFF writer;
  writer.BeginWritingChunk(file.Get(), FourCC::FromText("OUTR"), RIFF::CHUNK_LIST);
  writer.BeginWritingChunk(file.Get(), c_oABCD, RIFF::CHUNK_PLAIN);
  writer.EndWritingChunk(file.Get());
  writer.EndWritingChunk(file.Get());
  auto read = NewReadableFile(ContentOf(file.Get()));
  RIFFChunkDispatcher dispatcher;
  dispatcher.SetHandler(c_oABCD, [](VirtualFile*, const RIFF::ChunkHeader&) { return 0x10042; });
  RIFF riff;
  EXPECT_EQ(dispatcher.ReadChunk(read.Get(), riff), 0x10042);
  EXPECT_EQ(riff.GetChunkLevel(), 0u);
}

TEST(RIFF, EndingWithNoChunkOpenFails) {
  auto file = NewWritableFile();
  RIFF riff;
  EXPECT_EQ(riff.EndReadingChunk(file.Get()), 0x1000A);
  EXPECT_EQ(riff.EndWritingChunk(file.Get()), 0x10000);
}

// Damaged and hostile trees: each fails with 0x1000A and a logged error,
// leaves nothing open and never reads past the data.
TEST(RIFF, BadChunkHeadersAreRefused) {
  struct Case {
    const char* name;
    Bytes bytes;
    int chunksBefore;  // well-formed containers to open first
  };
  auto chunk = [](const char* code, uint32_t size, const Bytes& tail = Bytes()) {
    Bytes bytes;
    Append(bytes, code);
    Append32(bytes, size);
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    return bytes;
  };
  Bytes childPastParent;
  Append(childPastParent, "LIST");
  Append32(childPastParent, 4 + 8 + 2);
  Append(childPastParent, "OUTR");
  const Bytes child = chunk("ABCD", 6, Bytes(6, 0));
  childPastParent.insert(childPastParent.end(), child.begin(), child.end());

  const std::vector<Case> cases = {
      {"six bytes", Bytes{'A', 'B', 'C', 'D', 1, 0}, 0},
      {"empty file", Bytes(), 0},
      {"size past the file", chunk("ABCD", 100, Bytes(10, 0)), 0},
      {"size near 4 GiB", chunk("ABCD", 0xFFFFFFF8u, Bytes(8, 0)), 0},
      {"container without room for its type", chunk("LIST", 2, Bytes{'X', 'Y'}), 0},
      {"container type cut off", chunk("RIFF", 4, Bytes{'X', 'Y'}), 0},
      {"child past its parent", childPastParent, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    auto file = NewReadableFile(c.bytes);
    RIFF riff;
    RIFF::ChunkHeader header;
    for (int i = 0; i < c.chunksBefore; ++i) ASSERT_EQ(riff.BeginReadingChunk(file.Get(), header), 0);
    EXPECT_EQ(riff.BeginReadingChunk(file.Get(), header), 0x1000A);
    EXPECT_EQ(riff.GetChunkLevel(), static_cast<unsigned>(c.chunksBefore));
    EXPECT_EQ(log.Errors().size(), 1u);
    EXPECT_LE(file->Tell(), c.bytes.size() + 4);
  }
}

TEST(RIFF, NestingIsBounded) {
  // A thousand nested lists, each claiming the rest of the file.
  constexpr int c_iDepth = 1000;
  Bytes bytes;
  for (int i = 0; i < c_iDepth; ++i) {
    Append(bytes, "LIST");
    Append32(bytes, static_cast<uint32_t>((c_iDepth - i) * 12 - 8));
    Append(bytes, "DEEP");
  }
  LogCapture log;
  auto file = NewReadableFile(bytes);
  RIFFChunkDispatcher dispatcher;
  int opened = 0;
  dispatcher.SetHandler(FourCC::FromText("DEEP"), [&opened](VirtualFile*, const RIFF::ChunkHeader&) {
    ++opened;
    return 0;
  });
  EXPECT_EQ(dispatcher.Read(file.Get()), 0x1000A);
  EXPECT_EQ(opened, static_cast<int>(RIFF::c_uiMaxChunkLevel));
  EXPECT_EQ(log.Errors().size(), 1u);
}

TEST(RIFF, TruncatedTreeFailsInTheDispatcher) {
  auto file = NewWritableFile();
  RIFF writer;
  writer.BeginWritingChunk(file.Get(), FourCC::FromText("FORM"), RIFF::CHUNK_RIFF);
  for (int i = 0; i < 3; ++i) {
    writer.BeginWritingChunk(file.Get(), c_oABCD, RIFF::CHUNK_PLAIN);
    file->Write(uint32_t(i));
    writer.EndWritingChunk(file.Get());
  }
  writer.EndWritingChunk(file.Get());
  const Bytes whole = ContentOf(file.Get());
  for (size_t cut = 1; cut < whole.size(); ++cut) {
    SCOPED_TRACE(cut);
    LogCapture log;
    const Bytes part(whole.begin(), whole.begin() + cut);
    auto read = NewReadableFile(part);
    RIFFChunkDispatcher dispatcher;
    EXPECT_EQ(dispatcher.Read(read.Get()), 0x1000A);
    EXPECT_FALSE(log.Errors().empty());
  }
}
