#include "engine/core/string_builder.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/core/writable_file.h"

using namespace Arvenne;
using Arvenne::Core::StringBuilder;

namespace {

std::string Text(const StringBuilder& builder) {
  String out;
  builder.Export(out);
  return std::string(out.c_str(), out.size());
}

// A pattern whose every byte depends on its position, so misplaced chunks show.
std::string Pattern(size_t length) {
  std::string s(length, ' ');
  for (size_t i = 0; i < length; ++i) s[i] = char('a' + (i * 7 + i / 26) % 26);
  return s;
}

class MemoryFile final : public Core::WritableFile {
 public:
  bool IsOpenForWriting() const override { return bWritable; }
  int Write(const void* data, uint32_t size, uint32_t& written) override {
    ++iWrites;
    written = size < uiShortAfter ? size : uiShortAfter;
    sContent.append(static_cast<const char*>(data), written);
    uiShortAfter -= written;
    return 0;
  }
  bool bWritable = true;
  uint32_t uiShortAfter = ~0u;  // bytes accepted before writes fall short
  int iWrites = 0;
  std::string sContent;
};

}  // namespace

TEST(StringBuilder, ValuesAreWrittenInTheirTextForms) {
  StringBuilder b;
  b += true;
  b += 12;
  b += 'x';
  EXPECT_EQ(Text(b), "112x");

  struct Case { void (*append)(StringBuilder&); const char* text; };
  const Case cases[] = {
      {[](StringBuilder& s) { s.Append(int64_t(5000000000)); }, "5000000000"},
      {[](StringBuilder& s) { s.Append(int64_t(INT64_MIN)); }, "-9223372036854775808"},
      {[](StringBuilder& s) { s.Append(uint64_t(UINT64_MAX)); }, "18446744073709551615"},
      {[](StringBuilder& s) { s.Append(-7); }, "-7"},
      {[](StringBuilder& s) { s.Append(4000000000u); }, "4000000000"},
      {[](StringBuilder& s) { s += 0.5f; }, "0.5"},
      {[](StringBuilder& s) { s.Append(1.25f, "%.3f"); }, "1.250"},
      {[](StringBuilder& s) { s.Append(false); }, "0"},
      {[](StringBuilder& s) { s += String("engine"); }, "engine"},
      {[](StringBuilder& s) { s.Append(static_cast<const char*>(nullptr)); }, ""},
      {[](StringBuilder& s) { s.AppendF("%s=%03d", "k", 7); }, "k=007"},
  };
  for (const Case& c : cases) {
    StringBuilder s;
    c.append(s);
    EXPECT_EQ(Text(s), c.text);
    EXPECT_EQ(s.GetLength(), int32_t(std::string(c.text).size()));
  }
}

TEST(StringBuilder, ChunksAreAllocatedOnDemandAndReusedAfterClear) {
  const std::string text = Pattern(2048);
  StringBuilder b;
  b.Append(text.c_str());
  EXPECT_EQ(b.GetChunkCount(), 1);
  b += 'z';
  EXPECT_EQ(b.GetChunkCount(), 2);
  EXPECT_EQ(Text(b), text + "z");

  b.Clear(false);
  EXPECT_EQ(b.GetLength(), 0);
  EXPECT_EQ(Text(b), "");
  EXPECT_EQ(b.GetChunkCount(), 2);
  const std::string again = Pattern(4000);
  b += String(again.c_str());
  EXPECT_EQ(b.GetChunkCount(), 2);
  EXPECT_EQ(Text(b), again);

  b.Clear(true);
  EXPECT_EQ(b.GetChunkCount(), 1);
  b.Append("after");
  EXPECT_EQ(Text(b), "after");
}

TEST(StringBuilder, LongTextsSurviveCopiesAndPiecewiseAppends) {
  // Pieces of awkward sizes straddle chunk borders in every way.
  const std::string text = Pattern(3 * 2048 + 777);
  StringBuilder b;
  for (size_t at = 0, step = 1; at < text.size(); at += step, step = step * 3 % 997 + 1)
    b.AppendInternal(text.data() + at, std::min(step, text.size() - at));
  EXPECT_EQ(Text(b), text);

  StringBuilder copy(b);
  copy += b;
  EXPECT_EQ(Text(copy), text + text);
  copy += copy;
  EXPECT_EQ(Text(copy), text + text + text + text);
  copy = b;
  EXPECT_EQ(Text(copy), text);

  // Export replaces whatever the string held, longer or shorter.
  String out("a much longer previous content that must not survive the export of a short text");
  StringBuilder small;
  small += "ab";
  small.Export(out);
  EXPECT_EQ(out, "ab");
  EXPECT_EQ(out.size(), 2u);
}

TEST(StringBuilder, AppendFHandlesOutputsLongerThanTheThreadBuffer) {
  for (size_t length : {4095u, 4096u, 5000u}) {
    const std::string text = Pattern(length);
    StringBuilder b;
    b += "<";
    b.AppendF("%s", text.c_str());
    b += ">";
    EXPECT_EQ(Text(b), "<" + text + ">") << length;
  }
  // Each thread formats in its own buffer.
  std::vector<std::thread> threads;
  std::vector<std::string> results(4);
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([t, &results] {
      StringBuilder b;
      for (int i = 0; i < 2000; ++i) b.AppendF("%d.%d;", t, i);
      results[t] = Text(b);
    });
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < 4; ++t) {
    std::string expected;
    for (int i = 0; i < 2000; ++i) expected += std::to_string(t) + "." + std::to_string(i) + ";";
    EXPECT_EQ(results[t], expected);
  }
}

TEST(StringBuilder, ExportToFileWritesEveryChunkOrFails) {
  const std::string text = Pattern(2048 * 2 + 5);
  StringBuilder b;
  b += text.c_str();

  MemoryFile file;
  EXPECT_TRUE(b.Export(&file));
  EXPECT_EQ(file.sContent, text);
  EXPECT_EQ(file.iWrites, 3);

  EXPECT_FALSE(b.Export(static_cast<Core::WritableFile*>(nullptr)));
  MemoryFile readOnly;
  readOnly.bWritable = false;
  EXPECT_FALSE(b.Export(&readOnly));
  EXPECT_EQ(readOnly.iWrites, 0);

  MemoryFile shortFile;
  shortFile.uiShortAfter = 3000;
  EXPECT_FALSE(b.Export(&shortFile));
  EXPECT_EQ(shortFile.iWrites, 2);

  StringBuilder empty;
  MemoryFile untouched;
  EXPECT_TRUE(empty.Export(&untouched));
  EXPECT_EQ(untouched.iWrites, 0);
}
