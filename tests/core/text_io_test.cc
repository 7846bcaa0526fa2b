#include "core/text_io.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/faulty_files.h"
#include "support/test_computer.h"

namespace px {
namespace {

class TextIoTest : public ::testing::Test {
 protected:
  void SetUp() override { path = pc.Path("text.dat"); }

  std::unique_ptr<File> Open(FileSystem& fs, OpenMode mode) {
    std::unique_ptr<File> file;
    EXPECT_EQ(kIoOk, fs.Open(path, mode, &file));
    return file;
  }

  // Every line LineReader returns, with a buffer of `bufferSize` bytes.
  std::vector<std::string> ReadLines(size_t bufferSize, IoStatus* end = nullptr) {
    auto file = Open(*pc.files, OpenMode::Read);
    LineReader reader(*file, bufferSize);
    std::vector<std::string> lines;
    std::string_view line;
    IoStatus status;
    while ((status = reader.Next(&line)) == kIoOk) lines.emplace_back(line);
    if (end) *end = status;
    return lines;
  }

  TestComputer pc;
  std::string path;
};

// Lines longer than the buffer are carried over several reads; a CR LF may be split between two
// reads. Every buffer size from one byte up must give the same lines.
TEST_F(TextIoTest, LinesComeOutWholeWithAnyBufferSize) {
  const std::string longLine(40, 'L');
  WriteTestFile(path, "first\r\n\r\nlone LF\n" + longLine + "\r\n" + longLine +
                          "X\nkeeps a CR\r\r\nshort\r\n" + longLine + "Y");
  const std::vector<std::string> expected = {
      "first", "", "lone LF", longLine, longLine + "X", "keeps a CR\r", "short", longLine + "Y"};
  for (size_t size = 1; size <= 50; ++size) {
    IoStatus end = kIoOk;
    EXPECT_EQ(expected, ReadLines(size, &end)) << "buffer of " << size;
    EXPECT_EQ(kIoEndOfFile, end);
  }
}

TEST_F(TextIoTest, EmptyFileAndLoneLineEnds) {
  const struct {
    const char* text;
    std::vector<std::string> lines;
  } cases[] = {
      {"", {}},
      {"\r\n", {""}},
      {"\n\n", {"", ""}},
      {"no line end", {"no line end"}},
      {"ends in CR\r", {"ends in CR"}},
  };
  for (const auto& c : cases) {
    WriteTestFile(path, c.text);
    for (size_t size : {size_t(4), size_t(1) << 16}) EXPECT_EQ(c.lines, ReadLines(size)) << c.text;
  }
}

TEST_F(TextIoTest, ReadErrorReachesTheCaller) {
  WriteTestFile(path, std::string(100, 'a') + "\r\nb\r\n");
  FaultyFileSystem faulty(pc.files.get());
  faulty.FailAfterBytes(FileCall::Read, 20, kIoReadError);
  auto file = Open(faulty, OpenMode::Read);
  LineReader reader(*file, 8);
  std::string_view line;
  EXPECT_EQ(kIoReadError, reader.Next(&line));
}

TEST_F(TextIoTest, WriterTrimsLinesAndWritesThroughItsBuffer) {
  auto file = Open(*pc.files, OpenMode::CreateTruncate);
  BufferedWriter writer(*file, 16);
  writer.WriteLine("one   ");
  writer.Write("two");
  writer.WriteLine("");
  writer.WriteLine(std::string(40, 'z'));  // larger than the buffer
  writer.WriteLine("  lead");
  EXPECT_EQ(kIoOk, writer.Flush());
  EXPECT_EQ(kIoOk, file->Close());
  EXPECT_EQ("one\r\ntwo\r\n" + std::string(40, 'z') + "\r\n  lead\r\n", ReadTestFile(path));
}

// A writer that fails after N bytes: the first failure is kept, later writes are dropped, and
// what reached the file is a prefix of what was written.
TEST_F(TextIoTest, WriterKeepsTheFirstFailureAtEveryByte) {
  std::string all;
  for (int i = 0; i < 10; ++i) all += "line " + std::to_string(i) + "\r\n";
  for (int64_t cut = 0; cut < int64_t(all.size()); ++cut) {
    SCOPED_TRACE(cut);
    FaultyFileSystem faulty(pc.files.get());
    faulty.FailAfterBytes(FileCall::Write, cut, kIoDiskFull, "", -1);
    auto file = Open(faulty, OpenMode::CreateTruncate);
    BufferedWriter writer(*file, 16);
    for (int i = 0; i < 10; ++i) writer.WriteLine("line " + std::to_string(i));
    EXPECT_EQ(kIoDiskFull, writer.Flush());
    EXPECT_EQ(kIoDiskFull, writer.status());
    EXPECT_EQ(kIoOk, file->Close());
    EXPECT_EQ(all.substr(0, size_t(cut)), ReadTestFile(path));
  }
}

}  // namespace
}  // namespace px
